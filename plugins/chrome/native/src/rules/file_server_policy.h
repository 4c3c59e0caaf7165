// Which servers a file URL of an accepted link may name, by the machine's
// policy. Windows reads many spellings of a file URL as a server share and
// may send the user's credentials to that server, so the URL is read
// narrowly: only a drive path is local, everything else names a server.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"

namespace docbridge {

// The policy in force, as its source found it.
struct FileServerPolicy {
  enum class State {
    absent,      // not set: every server is allowed
    listed,      // only the servers in `allowedServers`
    unreadable,  // set but not readable: no server at all, `reason` says why
  };
  State state = State::absent;
  std::vector<std::string> allowedServers;
  std::string reason;
};

// The server a file URL names, or nothing when it is a local drive path:
// "file:///C:/..." and "file://localhost/C:\..." are local; otherwise the
// server is the text after "file://" and every "/" or "\" that follows it, up
// to the next "/" or "\" ("srv@SSL" and "srv@8080" included). `fileUrl`
// starts with "file://".
std::optional<std::string_view> fileUrlServer(std::string_view fileUrl);

// Whether the policy lets a link name `server`: listed names compare ignoring
// ASCII case; a server holding "%" is never listed (escapes are not decoded,
// so it cannot be compared). Refusals carry their code (link_refusal.h):
// file-server-not-allowed, or file-server-policy-unreadable.
Status checkFileServer(const FileServerPolicy& policy, std::string_view server);

// While a policy is in force, the path of a file URL must read the same
// whoever resolves it, so that the server it names is the server reached:
// after its percent-escapes are decoded as UTF-8 it has no segment "." or
// "..", none made only of dots, spaces and characters like dots (U+2024,
// U+2025, U+FE52, U+FF0E), none that ends in a dot or a space (segments are
// split at "/" and "\\", either; the server is one), no encoded "/", "\\" or
// "%", no malformed escape, no control character (C0, DEL, C1; NUL
// included) and nothing that is not UTF-8. Escapes of anything else, such as
// "%20" or "%C3%9C", are allowed. `fileUrl` starts with "file://". Each
// refusal carries its code and a text that names this rule.
Status checkFileUrlPath(std::string_view fileUrl);

// What makes one decoded segment of a path read differently by different
// readers: "." or ".." (a climb), being made only of dots, spaces and
// characters like dots (U+2024, U+2025, U+FE52, U+FF0E), which a reader that
// folds look-alikes or trims may take for "..", or ending in a dot or a
// space, which Windows drops. An empty segment is none of these.
enum class SegmentFault { none, dotSegment, dotLike, trailingDotOrSpace };
SegmentFault segmentFault(std::string_view segment);

// While a policy is in force, a file URL must have one of the plain forms
// that every reader takes the same way: "file://SERVER/...", where SERVER
// holds no "\\" and is not "localhost" in any case, "file:///X:/..." or
// "file://localhost/X:/..." (a drive letter right after the slash, "X:\\"
// as well).
Status checkPlainFileUrlForm(std::string_view fileUrl);

// The policy's verdict on the file URL of a valid link, as the host applies
// it: with no policy every link passes; while one is in force (listed or
// unreadable) the URL must have a plain form (checkPlainFileUrlForm), its
// path must pass checkFileUrlPath, and the server it names, if any, must be
// allowed (none is while the policy is unreadable).
Status checkFileServerPolicy(const FileServerPolicy& policy, std::string_view fileUrl);

}  // namespace docbridge
