// zelvora-docbridge-install: registers the host with Chrome, Edge, Chromium
// and Firefox for the current user (or, with --system, for every user), and
// removes exactly that again with "uninstall".
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "installer.h"
#include "platform.h"
#include "subprocess.h"
#include "utf8_path.h"

namespace docbridge {
namespace {

constexpr const char* usage =
    "usage: zelvora-docbridge-install install|uninstall [options]\n"
    "       zelvora-docbridge-install write-manifests --dir FOLDER [--extension-ids \"ID;ID\"]\n"
    "                                 [--firefox-ids \"ID;ID\"] [--log FILE]\n"
    "  write-manifests    only rewrite the manifests beside the host in FOLDER with these ids (an empty\n"
    "                     list keeps that manifest), and write what happened to FILE too (the package\n"
    "                     runs it at install time; it touches no registry key)\n"
    "       zelvora-docbridge-install check-ids [--extension-ids \"ID;ID\"] [--firefox-ids \"ID;ID\"] [--log FILE]\n"
    "  check-ids          check the ids as write-manifests would, and write nothing but FILE\n"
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

// write-manifests: files only, for the package's custom action, which runs
// as SYSTEM and whose output reaches no log: the outcome goes to --log too.
// check-ids: the same checks before the package changes anything.
Result<std::vector<std::string>> writeManifests(const std::vector<std::string>& args, std::string& log) {
  const bool checkOnly = args[0] == "check-ids";
  std::optional<std::string> dir, extensionIds, addonIds;
  for (std::size_t i = 1; i < args.size(); i += 2) {
    const std::string& flag = args[i];
    std::optional<std::string>* slot = flag == "--dir"             ? &dir
                                       : flag == "--extension-ids" ? &extensionIds
                                       : flag == "--firefox-ids"   ? &addonIds
                                                                   : nullptr;
    if (flag == "--log" && i + 1 < args.size()) {
      log = args[i + 1];
      continue;
    }
    if (slot == nullptr) return fail("unknown option \"" + flag + "\"");
    // Each once: a value that closed its quotes early cannot add a second folder.
    if (slot->has_value()) return fail(flag + " given twice");
    if (i + 1 >= args.size()) return fail(flag + " needs a value");
    *slot = args[i + 1];
  }
  if (checkOnly == dir.has_value()) return fail(checkOnly ? "check-ids takes no --dir" : "write-manifests needs --dir");
  const auto chromium = splitIdList(extensionIds.value_or(""));
  const auto firefox = splitIdList(addonIds.value_or(""));
  if (chromium.empty() && firefox.empty()) return fail("give --extension-ids or --firefox-ids");
  if (checkOnly) {
    if (auto ok = checkExtensionIds(chromium, firefox); !ok) return fail(ok.error());
    return std::vector<std::string>{"the ids are valid"};
  }
  const std::string host = "zelvora-docbridge" + std::string(platform::executableSuffix);
  return writeManifestsBesideHost(*dir, host, chromium, firefox, false);
}

int runWriteManifests(const std::vector<std::string>& args) {
  std::string log;
  auto done = writeManifests(args, log);
  std::string text;
  if (done) {
    for (const auto& line : *done) text += line + "\n";
  } else {
    text = "zelvora-docbridge-install: " + done.error().text() + "\n";
  }
  std::fputs(text.c_str(), done ? stdout : stderr);
  if (!log.empty()) {
    std::ofstream out(pathFromUtf8(log), std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) std::fprintf(stderr, "zelvora-docbridge-install: cannot write %s\n", log.c_str());
  }
  return done ? 0 : 2;
}

int run(const std::vector<std::string>& args) {
  if (!args.empty() && (args[0] == "write-manifests" || args[0] == "check-ids")) return runWriteManifests(args);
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
