#include <string_view>

#include "host.h"
#include "shell.h"

// The browser's arguments (the caller's origin, a window handle) change
// nothing here. Only the host itself starts a copy with the shell-call mode's
// first argument, for one call to the desktop shell.
int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == docbridge::platform::shellCallArgument) {
    return docbridge::runShellCall(argc, argv);
  }
  return docbridge::runHost();
}
