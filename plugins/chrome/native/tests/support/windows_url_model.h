// How Windows turns a file URL into a path, modelled apart from the host's own
// reading so that a test can hold one against the other. Written from
// Microsoft's description of file URLs in Windows
// (https://learn.microsoft.com/archive/blogs/ie/file-uris-in-windows: after
// "file://" comes the host, empty or "localhost" for this machine; the path
// follows with its escapes decoded) and from what Wine's PathCreateFromUrlW
// does with the spellings that description leaves open: "localhost/" is
// dropped and whatever follows is the path, a second server included; four
// slashes are a share; every escape is decoded, "/" becomes "\"; a device
// path \\.\UNC\SERVER\... names SERVER.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ascii.h"

namespace docbridge::test_support {

struct ModelledPath {
  std::string path;
  std::optional<std::string> server;  // as written in the path; nothing for a drive
};

inline std::optional<ModelledPath> modelledWindowsPath(std::string_view fileUrl) {
  if (!startsWithIgnoringAsciiCase(fileUrl, "file://")) return std::nullopt;
  std::string_view rest = fileUrl.substr(7);
  std::string encoded;
  if (startsWithIgnoringAsciiCase(rest, "localhost/")) {
    encoded = rest.substr(10);  // what follows is the path, whatever it is
  } else if (rest.starts_with("//")) {
    encoded = rest;  // four slashes or more: a share spelled as a path
  } else if (rest.starts_with('/')) {
    encoded = rest.substr(1);  // no host: "C:/..."
  } else {
    encoded = "//" + std::string(rest);  // a host: \HOST\...
  }
  std::string path;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    if (c == '%' && i + 2 < encoded.size() && isAsciiHexDigit(encoded[i + 1]) && isAsciiHexDigit(encoded[i + 2])) {
      c = static_cast<char>(hexDigitValue(encoded[i + 1]) * 16 + hexDigitValue(encoded[i + 2]));
      i += 2;
    }
    path.push_back(c == '/' ? '\\' : c);
  }
  ModelledPath modelled{path, std::nullopt};
  if (!path.starts_with("\\\\")) return modelled;
  std::string_view components = std::string_view(path).substr(2);
  const auto next = [&]() {
    const std::size_t end = components.find('\\');
    const std::string_view component = components.substr(0, end);
    components = end == std::string_view::npos ? std::string_view() : components.substr(end + 1);
    return component;
  };
  std::string_view server = next();
  if ((server == "." || server == "?") && equalsIgnoringAsciiCase(next(), "UNC")) server = next();
  modelled.server = std::string(server);
  return modelled;
}

}  // namespace docbridge::test_support
