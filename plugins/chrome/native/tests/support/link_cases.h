// Links with the file-server policy in force and what the host decides:
// the open-link handler's test and doctor's test both go through this table,
// so the two are held to the same verdicts and reasons.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "file_server_policy.h"
#include "link_refusal.h"

namespace docbridge::test_support {

struct LinkCase {
  const char* name;
  std::string link;
  FileServerPolicy policy;
  // Empty: accepted. Otherwise the reason the log gives after
  // "Failed to validate url:", and its code.
  std::string refusal;
  std::optional<LinkRefusal> code = std::nullopt;
  // The log line about a policy that cannot be read, or empty.
  std::string unreadablePolicy = "";
};

inline std::vector<LinkCase> linkCases() {
  using State = FileServerPolicy::State;
  const FileServerPolicy none{};
  const FileServerPolicy listed{State::listed, {"files.corp.example"}, ""};
  const FileServerPolicy unreadable{State::unreadable, {}, "value 2 is not a REG_SZ string"};
  return {
      {"a local file, no policy", "ms-word:ofe|u|file:///C:/Docs/a.docx", none, ""},
      {"a server, no policy", "ms-word:ofe|u|file://srv/share/a.docx", none, ""},
      {"a listed server", "ms-excel:ofv|u|file://FILES.corp.example/share/b.xlsx", listed, ""},
      {"a listed server, escapes allowed", "ms-word:ofe|u|file://files.corp.example/J%C3%BCrgen%20P/a.docx", listed, ""},
      {"a server not listed", "ms-word:ofe|u|file://attacker.example/share/a.docx", listed,
       "file host is not allowed by policy: attacker.example", LinkRefusal::fileServerNotAllowed},
      {"a local file under a policy", "ms-word:ofe|u|file:///C:/Docs/a.docx", listed, ""},
      {"an unreadable policy refuses every server", "ms-word:ofe|u|file://files.corp.example/s/a.docx", unreadable,
       "file host is not allowed by policy: files.corp.example", LinkRefusal::fileServerPolicyUnreadable,
       "value 2 is not a REG_SZ string"},
      {"an unreadable policy leaves local files alone", "ms-word:ofe|u|file:///C:/a.docx", unreadable, "",
       std::nullopt, "value 2 is not a REG_SZ string"},
      {"a local path that climbs out, under a policy", "ms-word:ofe|u|file:///C:/..//evil/share/a.docx", listed,
       "file path is not allowed by policy: a segment is \"..\"", LinkRefusal::pathDotSegment},
      {"a spelling that is not plain, under a policy", "ms-word:ofe|u|file://localhost//evil/share/a.docx", listed,
       "file URL is not allowed by policy: only file://server/..., file:///X:/... and file://localhost/X:/... are",
       LinkRefusal::notAPlainFileUrl},
      {"not an Office link", "https://example.com/a.docx", listed, "received invalid protocol: https",
       LinkRefusal::schemeNotAllowed},
      {"a bad extension, the policy never asked", "ms-word:ofe|u|file://attacker.example/a.exe", unreadable,
       "URL must end with a valid office file extension", LinkRefusal::notAnOfficeExtension},
      {"an empty link", "", none, "url must not be empty", LinkRefusal::emptyLink},
  };
}

}  // namespace docbridge::test_support
