// What the host asks of the desktop shell besides opening Office documents:
// open a folder, or show a file selected in its folder (shell.h makes the
// call). Neither can run the file it is given.
#pragma once

#include <string>
#include <string_view>

namespace docbridge::platform {

enum class ShellAction { openFolder, showInFolder };

struct ShellRequest {
  ShellAction action;
  std::string path;  // a Windows path, UTF-8: \\server\share\... or X:\...

  bool operator==(const ShellRequest&) const = default;
};

// The action's word, as the request that asks for it is named.
constexpr std::string_view shellActionWord(ShellAction action) {
  return action == ShellAction::openFolder ? "open-folder" : "show-in-folder";
}

}  // namespace docbridge::platform
