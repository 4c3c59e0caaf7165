// zelvora-docbridge-install's main: its commands are install_tool.h's.
#include "flags.h"
#include "install_tool.h"
#include "platform.h"

int main(int argc, char** argv) {
  // doctor writes to hosts that may have ended: an error, not a signal.
  docbridge::platform::prepareProcess();
  return docbridge::runWithArguments("zelvora-docbridge-install", argc, argv, docbridge::install_tool::run);
}
