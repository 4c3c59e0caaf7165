#include "install_location.h"

#include <filesystem>

#include "paths.h"
#include "refusal.h"
#include "utf8_path.h"

namespace docbridge {
namespace {

// The folder, then each parent up to the root.
std::vector<std::string> folderAndParents(const std::string& folder) {
  std::vector<std::string> chain;
  std::filesystem::path p = pathFromUtf8(folder);
  if (p.filename().empty() && p.has_relative_path()) p = p.parent_path();  // a trailing separator
  for (;;) {
    chain.push_back(utf8FromPath(p));
    std::filesystem::path parent = p.parent_path();
    if (parent == p || parent.empty()) return chain;
    p = parent;
  }
}

}  // namespace

Status checkMachineWideFolder(const std::string& folder, const LocationFacts& facts) {
  const std::vector<std::string> chain = folderAndParents(folder);
  if (!facts.programFolders.empty()) {
    // Whole components only: C:\Program Files Evil is not under C:\Program Files.
    for (const std::string& f : chain) {
      for (const std::string& programs : facts.programFolders) {
        if (facts.samePath(f, programs)) return {};
      }
    }
    std::string names;
    for (const std::string& programs : facts.programFolders) {
      names += (names.empty() ? "" : " or ") + programs;
    }
    return std::unexpected(refusalError(Refusal::machineWideHostExposed,
                                        "a host for every user needs a folder only administrators can change: " +
                                            folder + " is not under " + names));
  }
  for (const std::string& f : chain) {
    auto owner = facts.ownership(f);
    if (!owner) return fail(Error::wrap("a host for every user needs a folder only root can change: ", owner.error()));
    const char* problem = !owner->ownedBySuperuser          ? " is not owned by root"
                          : owner->writableByGroupOrOthers ? " is writable by group or others"
                                                           : nullptr;
    if (problem != nullptr) {
      const std::string which = f == folder ? f : f + ", a parent of " + folder + ",";
      return std::unexpected(refusalError(Refusal::machineWideHostExposed,
                                          "a host for every user needs a folder only root can change: " + which +
                                              problem));
    }
  }
  return {};
}

Status checkMachineWideHost(const std::string& hostPath) {
  const std::string folder = TRY(platform::fullPath(utf8FromPath(pathFromUtf8(hostPath).parent_path())));
  std::vector<std::string> programs = TRY(platform::machineProgramFolders());
  return checkMachineWideFolder(folder, {.programFolders = std::move(programs),
                                          .samePath = platform::sameFilePath,
                                          .ownership = platform::fileOwnership});
}

}  // namespace docbridge
