// zelvora-docbridge-install: registers the host with Chrome, Edge, Chromium
// and Firefox for the current user (or, with --system, for every user), and
// removes exactly that again with "uninstall".
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "installer.h"
#include "subprocess.h"
#include "utf8_path.h"

namespace docbridge {
namespace {

constexpr const char* usage =
    "usage: zelvora-docbridge-install install|uninstall [options]\n"
    "  --extension-id ID  a Chrome, Edge or Chromium extension that may use the host (repeat for more;\n"
    "                     give the ids from every store, Edge reads one manifest for all)\n"
    "  --firefox-id ID    a Firefox add-on that may use the host (repeat for more)\n"
    "  --browser NAME     chrome, chromium, edge or firefox (repeat; default: every browser the ids are for)\n"
    "  --host PATH        the host executable (default: zelvora-docbridge beside this program)\n"
    "  --dir FOLDER       write the manifest into FOLDER only, e.g. <user-data-dir>/NativeMessagingHosts\n"
    "  --name NAME        the host's name (default com.zelvora.docbridge)\n"
    "  --system           for every user of the machine (Windows: HKLM; needs administrator rights);\n"
    "                     the host must be under Program Files (Linux: in folders only root can change)\n"
    "  --force            replace a manifest file this installer did not write; with --system, register\n"
    "                     a host that is elsewhere\n";

std::string absolute(const std::string& path) {
  std::error_code ec;
  auto full = std::filesystem::absolute(pathFromUtf8(path), ec);
  return ec ? path : utf8FromPath(full);
}

int run(const std::vector<std::string>& args) {
  if (args.empty() || (args[0] != "install" && args[0] != "uninstall")) {
    std::fputs(usage, stderr);
    return 2;
  }
  const InstallAction action = args[0] == "install" ? InstallAction::install : InstallAction::uninstall;
  InstallRequest request;
  std::optional<std::string> host;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& flag = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (flag == "--system") {
      request.machineWide = true;
    } else if (flag == "--force") {
      request.force = true;
    } else if (flag == "--extension-id" || flag == "--firefox-id" || flag == "--browser" || flag == "--host" ||
               flag == "--dir" || flag == "--name") {
      auto v = value();
      if (!v) {
        std::fprintf(stderr, "zelvora-docbridge-install: %s needs a value\n", flag.c_str());
        return 2;
      }
      if (flag == "--extension-id") request.extensionIds.push_back(*v);
      if (flag == "--firefox-id") request.addonIds.push_back(*v);
      if (flag == "--host") host = absolute(*v);
      if (flag == "--dir") request.directory = absolute(*v);
      if (flag == "--name") request.name = *v;
      if (flag == "--browser") {
        auto browser = browserNamed(*v);
        if (!browser) {
          std::fprintf(stderr, "zelvora-docbridge-install: unknown browser \"%s\"\n", v->c_str());
          return 2;
        }
        request.browsers.push_back(*browser);
      }
    } else {
      std::fprintf(stderr, "zelvora-docbridge-install: unknown option \"%s\"\n%s", flag.c_str(), usage);
      return 2;
    }
  }
  if (!host) {
    auto found = platform::programBesideThisOne("zelvora-docbridge");
    if (!found) {
      std::fprintf(stderr, "zelvora-docbridge-install: %s\n", found.error().text().c_str());
      return 1;
    }
    host = *found;
  }
  request.hostPath = *host;
  if (action == InstallAction::install && !std::filesystem::exists(pathFromUtf8(*host))) {
    std::fprintf(stderr, "zelvora-docbridge-install: no host at %s\n", host->c_str());
    return 1;
  }

  auto complete = completeRequest(std::move(request), action);
  if (!complete) {
    std::fprintf(stderr, "zelvora-docbridge-install: %s\n", complete.error().text().c_str());
    return 2;
  }
  auto done = action == InstallAction::install ? install(*complete) : uninstall(*complete);
  if (!done) {
    std::fprintf(stderr, "zelvora-docbridge-install: %s\n", done.error().text().c_str());
    return 1;
  }
  for (const auto& line : *done) std::printf("%s\n", line.c_str());
  if (done->empty()) std::printf("nothing to do\n");
  return 0;
}

}  // namespace
}  // namespace docbridge

int main(int argc, char** argv) {
  return docbridge::run(docbridge::platform::commandLineArguments(argc, argv));
}
