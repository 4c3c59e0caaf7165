// The parts of registry.h that are plain text, the same on every system.
#include "registry.h"

namespace docbridge::platform {

std::string registryKeyText(RegistryRoot root, const std::string& key) {
  return (root == RegistryRoot::localMachine ? "HKLM\\" : "HKCU\\") + key;
}

std::string registryKeyText(RegistryRoot root, const std::string& key, RegistryView view) {
  switch (view) {
    case RegistryView::bits64: return registryKeyText(root, key) + " (64-bit view)";
    case RegistryView::bits32: return registryKeyText(root, key) + " (32-bit view)";
    case RegistryView::native: break;
  }
  return registryKeyText(root, key);
}

}  // namespace docbridge::platform
