// Links of each kind with the file-server policy in force and what the host
// decides: the handlers' tests and doctor's test all go through this table,
// so they are held to the same verdicts and reasons.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "file_server_policy.h"
#include "link_refusal.h"
#include "link_validation.h"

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
  LinkKind kind = LinkKind::office;
  // A folder or a file to show, accepted: the Windows path the shell is given.
  std::string shellPath = "";
};

inline std::vector<LinkCase> linkCases() {
  using State = FileServerPolicy::State;
  const FileServerPolicy none{};
  const FileServerPolicy listed{State::listed, {"files.corp.example"}, ""};
  const FileServerPolicy unreadable{State::unreadable, {}, "value 2 is not a REG_SZ string"};
  constexpr LinkKind folder = LinkKind::folder;
  constexpr LinkKind show = LinkKind::showInFolder;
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
       "file path is not allowed: a segment is \"..\"", LinkRefusal::pathDotSegment},
      {"a spelling that is not plain, under a policy", "ms-word:ofe|u|file://localhost//evil/share/a.docx", listed,
       "file URL is not one of file://server/share/..., file:///X:/... and file://localhost/X:/...: \"localhost/\" is not followed by a drive", LinkRefusal::notAPlainFileUrl},
      // The same rules without a policy: a second server after localhost,
      // a user before "@", are refused before anyone is asked.
      {"a server after localhost, no policy", "ms-word:ofe|u|file://localhost/%5C%5Cattacker.example%5Cs%5Ca.docx", none,
       "file URL is not one of file://server/share/..., file:///X:/... and file://localhost/X:/...: \"localhost/\" is not followed by a drive", LinkRefusal::notAPlainFileUrl},
      {"a user before the server, no policy", "ms-word:ofe|u|file://fs01@attacker.example/share/a.docx", none,
       "file server name is not allowed: \"@attacker.example\" is not @SSL, @PORT or @SSL@PORT",
       LinkRefusal::fileServerForm},
      {"not an Office link", "https://example.com/a.docx", listed, "received invalid protocol: https",
       LinkRefusal::schemeNotAllowed},
      {"a bad extension, the policy never asked", "ms-word:ofe|u|file://attacker.example/a.exe", unreadable,
       "URL must end with a valid office file extension", LinkRefusal::notAnOfficeExtension},
      {"an empty link", "", none, "url must not be empty", LinkRefusal::emptyLink},
      {"an extension in capitals", "ms-word:ofe|u|file://srv/share/REPORT.DOCX", none, ""},

      // A folder to open and a file to show in its folder: the same plan, with
      // the Windows path the shell is given.
      {"a folder on a server", "file://srv/share/Projects/", none, "", std::nullopt, "", folder,
       "\\\\srv\\share\\Projects\\"},
      {"a local file to show", "file:///C:/Docs/J%C3%BCrgen%20P/a.txt", none, "", std::nullopt, "", show,
       "C:\\Docs\\J\xC3\xBCrgen P\\a.txt"},
      {"a program to show, on a listed server", "file://FILES.corp.example/share/tool.exe", listed, "", std::nullopt, "",
       show, "\\\\FILES.corp.example\\share\\tool.exe"},
      {"a folder on a server not listed", "file://attacker.example/share/", listed,
       "file host is not allowed by policy: attacker.example", LinkRefusal::fileServerNotAllowed, "", folder},
      {"a file to show under an unreadable policy", "file://files.corp.example/s/a.txt", unreadable,
       "file host is not allowed by policy: files.corp.example", LinkRefusal::fileServerPolicyUnreadable,
       "value 2 is not a REG_SZ string", show},
      {"a folder's URL without its slash", "file://srv/share/Projects", none, "URL of a folder must end with \"/\"",
       LinkRefusal::notAFolder, "", folder},
      {"a file's URL with a slash", "file://srv/share/Projects/", none,
       "URL of a file to show must not end with \"/\" or \"\\\"", LinkRefusal::notAFile, "", show},
      {"an Office link as a folder", "ms-word:ofe|u|file:///C:/Docs/", none,
       "URL to file to open must start with \"file://\"", LinkRefusal::notAFileUrl, "", folder},
      {"a folder's URL with a query", "file://srv/share/?a=1/", none, "URL must not contain GET parameters",
       LinkRefusal::queryNotAllowed, "", folder},
      {"a spelling that is not plain, under a policy, as a folder", "file://localhost//evil/share/", listed,
       "file URL is not one of file://server/share/..., file:///X:/... and file://localhost/X:/...: \"localhost/\" is not followed by a drive", LinkRefusal::notAPlainFileUrl, "", folder},
      {"a path that climbs out, under a policy, to show", "file:///C:/..//evil/share/a.txt", listed,
       "file path is not allowed: a segment is \"..\"", LinkRefusal::pathDotSegment, "", show},
      {"a path that climbs out, no policy, as a folder", "file://srv/share/../../evil/", none,
       "file path is not allowed: a segment is \"..\"", LinkRefusal::pathDotSegment, "", folder},
      {"a spelling that is not plain, no policy, to show", "file:////srv/share/a.txt", none,
       "file URL is not one of file://server/share/..., file:///X:/... and file://localhost/X:/...: no server and no drive", LinkRefusal::notAPlainFileUrl, "", show},
  };
}

}  // namespace docbridge::test_support
