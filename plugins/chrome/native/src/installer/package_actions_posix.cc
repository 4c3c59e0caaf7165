// Elsewhere the package and its registry values do not exist.
#include "package_actions.h"

namespace docbridge {

Result<IdLists> readKeptIdLists() { return fail("the package keeps its ids in the Windows registry"); }

}  // namespace docbridge
