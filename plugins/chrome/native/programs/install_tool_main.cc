// zelvora-docbridge-install's main: its commands are install_tool.h's.
#include "flags.h"
#include "install_tool.h"
#include "this_process.h"

int main(int argc, char** argv) {
  // doctor writes to hosts that may have ended: an error, not a signal.
  docbridge::platform::prepareProcess();
  return docbridge::runWithArguments(docbridge::install_tool::program, argc, argv, docbridge::install_tool::run);
}
