// The host's main job: an "open-ms-link" message opens the linked Office
// document, an "open-folder" message opens a folder and a "show-in-folder"
// message shows a file selected in its folder; each is answered with
// "success", "error" or "timeout".
#pragma once

#include "message.h"
#include "session.h"

namespace docbridge {

// Each waits for its launch or the shell's answer up to the session's
// launchWaitLimit (openLinkWaitLimit).
void handleOpenMsLinkMsg(Session& session, const Message& msg);
// The payload is a file URL ending in "/"; the shell opens the folder
// (in a copy of the host started for it: session.shell).
void handleOpenFolderMsg(Session& session, const Message& msg);
// The payload is a file URL of any file; the shell shows it selected in its
// folder, never running it.
void handleShowInFolderMsg(Session& session, const Message& msg);

}  // namespace docbridge
