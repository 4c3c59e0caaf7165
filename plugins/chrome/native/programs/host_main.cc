#include "host.h"

// Command-line arguments are not read: the browser passes its own (the
// caller's origin, a window handle) and they change nothing here.
int main() { return docbridge::runHost(); }
