// The bodies of zelvora-docbridge-install's commands, which its table of
// commands (install_tool.h) names: install and uninstall, doctor, and the
// package's actions check-ids and write-manifests.
#pragma once

#include "install_invocation.h"

namespace docbridge::install_tool {

// install or uninstall, as the invocation's command says.
int runInstall(const Invocation& invocation);
int runDoctor(const Invocation& invocation);
int runCheckIds(const Invocation& invocation);
int runWriteManifests(const Invocation& invocation);

}  // namespace docbridge::install_tool
