// docbridge-manifests: writes the two host manifests that the Windows
// package installs beside the host, one for Chrome, Edge and Chromium and one
// for Firefox. Their "path" is the host's bare file name, which browsers on
// Windows resolve against the manifest's folder, so the files can be made
// when the package is built. The ids are checked like the installer's.
//
//   docbridge-manifests --out DIR --extension-id ID... --firefox-id ID...
//   docbridge-manifests --list-registry-keys
// The second lists the registry keys the installer writes for every user,
// each with the manifest it names, for the check of the package's keys.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "flags.h"
#include "host_manifest.h"
#include "installer.h"
#include "registry.h"
#include "subprocess.h"

namespace docbridge {
namespace {

constexpr const char* usage =
    "usage: docbridge-manifests --out FOLDER --extension-id ID... --firefox-id ID... [--host FILE]\n"
    "       docbridge-manifests --list-registry-keys\n"
    "  --out FOLDER       where to write the manifests\n"
    "  --extension-id ID  a Chrome, Edge or Chromium extension that may use the host (repeat for more)\n"
    "  --firefox-id ID    a Firefox add-on that may use the host (repeat for more)\n"
    "  --host FILE        the host's file name beside the manifests (default zelvora-docbridge.exe)\n"
    "  --list-registry-keys  print the keys the installer writes with --system (HKLM), a line each:\n"
    "                     the key, a tab and the file name of the manifest it names; write nothing\n";

struct Options {
  std::string out;
  std::string host = "zelvora-docbridge.exe";
  std::vector<std::string> extensionIds;
  std::vector<std::string> addonIds;
};

Status check(const Options& options) {
  if (options.out.empty()) return fail("--out is needed");
  // The ids and the host's name are checked as the manifests are written.
  // The package registers both manifests, so each needs somebody to allow.
  if (options.extensionIds.empty()) return fail("give at least one --extension-id");
  if (options.addonIds.empty()) return fail("give at least one --firefox-id");
  return {};
}

void listRegistryKeys() {
  for (const auto& owned : windowsHostKeys(hostName)) {
    std::printf("%s\t%s\n", platform::registryKeyText(platform::RegistryRoot::localMachine, owned.key).c_str(),
                manifestFileName(owned.kind, hostName).c_str());
  }
}

int run(const std::vector<std::string>& args) {
  auto parsed = parseFlags(args, {{"--out", true},
                                  {"--host", true},
                                  {"--extension-id", true},
                                  {"--firefox-id", true},
                                  {"--list-registry-keys", false}});
  if (auto status = helpOrUsageError(parsed, "docbridge-manifests", usage)) return *status;
  if (!parsed->words.empty()) {
    std::fprintf(stderr, "docbridge-manifests: unexpected \"%s\"\n%s", parsed->words.front().c_str(), usage);
    return 2;
  }
  if (parsed->has("--list-registry-keys")) {
    if (parsed->values.size() != 1) {
      std::fprintf(stderr, "docbridge-manifests: --list-registry-keys takes no other option\n%s", usage);
      return 2;
    }
    listRegistryKeys();
    return 0;
  }
  Options options;
  options.out = parsed->last("--out").value_or("");
  options.host = parsed->last("--host").value_or(options.host);
  options.extensionIds = parsed->all("--extension-id");
  options.addonIds = parsed->all("--firefox-id");
  if (auto ok = check(options); !ok) {
    std::fprintf(stderr, "docbridge-manifests: %s\n", ok.error().text().c_str());
    return 2;
  }
  auto written = writeManifestsBesideHost(options.out, options.host, options.extensionIds, options.addonIds,
                                          ReplaceForeign::yes);
  if (!written) {
    std::fprintf(stderr, "docbridge-manifests: %s\n", written.error().text().c_str());
    return 1;
  }
  for (const auto& line : *written) std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace
}  // namespace docbridge

int main(int argc, char** argv) {
  return docbridge::runWithArguments("docbridge-manifests", argc, argv, docbridge::run);
}
