// The parts of subprocess.h that are the same on every system.
#include "subprocess.h"

#include <utility>

#include "utf8_path.h"

namespace docbridge::platform {

Process::Process(Process&& other) noexcept
    : handle_(std::exchange(other.handle_, invalidHandle)), id_(other.id_) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    closeHandle();
    handle_ = std::exchange(other.handle_, invalidHandle);
    id_ = other.id_;
  }
  return *this;
}

Process::~Process() { closeHandle(); }

Result<std::string> programBesideThisOne(std::string_view name) {
  const std::string self = TRY(currentExecutablePath());
  const std::string fileName = std::string(name) + std::string(executableSuffix);
  return utf8FromPath(pathFromUtf8(self).parent_path() / pathFromUtf8(fileName));
}

}  // namespace docbridge::platform
