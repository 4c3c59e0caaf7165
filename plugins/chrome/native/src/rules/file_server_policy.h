// Which servers a file URL of an accepted link may name, by the machine's
// policy. Windows signs in to the server a link names with the user's
// account, so while a policy is in force only the servers it lists are
// reached; local drives are always allowed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "file_location.h"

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

// Whether the policy lets a link name `server` (FileLocation's spelling):
// listed names compare ignoring ASCII case, so "FS01" in the policy allows
// the server "fs01"; a WebDAV suffix is part of the name ("fs01@SSL" is
// listed on its own). Refusals carry their code (link_refusal.h):
// file-server-not-allowed, or file-server-policy-unreadable.
Status checkFileServer(const FileServerPolicy& policy, std::string_view server);

// The policy's verdict on where a valid link's file URL leads: a drive
// passes, a share's server must be allowed (none is while the policy is
// unreadable; every server is while there is none).
Status checkFileServerPolicy(const FileServerPolicy& policy, const FileLocation& location);

}  // namespace docbridge
