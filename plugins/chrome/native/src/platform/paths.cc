#include "paths.h"

namespace docbridge::platform {

std::string joinPath(std::string_view base, std::string_view name) {
  std::string joined;
  joined.reserve(base.size() + 1 + name.size());
  std::size_t i = 0;
  if (leadingSeparatorPairNamesShare && base.size() >= 2 && isPathSeparator(base[0]) && isPathSeparator(base[1])) {
    joined.append(2, pathSeparator);
    i = 2;
  }
  for (; i < base.size(); ++i) {
    char c = base[i];
    if (isPathSeparator(c)) {
      if (joined.empty() || !isPathSeparator(joined.back())) joined.push_back(pathSeparator);
    } else {
      joined.push_back(c);
    }
  }
  if (!joined.empty() && !isPathSeparator(joined.back())) joined.push_back(pathSeparator);
  joined.append(name);
  return joined;
}

}  // namespace docbridge::platform
