// The parts of subprocess.h that are the same on every system.
#include "subprocess.h"

#include <algorithm>
#include <utility>

#include "paths.h"
#include "utf8_path.h"

namespace docbridge::platform {

// Moving leaves invalidHandle in the source, so its destructor lets go of nothing; id_ is copied
// to the new owner.
Process::Process(Process&& other) noexcept
    : handle_(std::exchange(other.handle_, invalidHandle)), id_(other.id_) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    // A process this object already held is let go of (closeHandle), not stopped, before it takes
    // the other's.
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
  // The name is joined to the running program's folder; with name "host" on Windows this gives
  // that folder plus "host.exe".
  return utf8FromPath(pathFromUtf8(self).parent_path() / pathFromUtf8(fileName));
}

std::optional<std::string> outputWithin(File output, Process process, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto written = readToEndWithin(output.handle(), limit);
  output.close();
  if (written && *written) {
    // Reading and waiting share one deadline: with a 300 ms limit and a read that took 250 ms, the
    // wait gets 50 ms. A negative remainder is clamped to zero, so the exit is still checked once
    // without blocking.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (auto ended = process.exitCodeWithin(std::max(left, std::chrono::milliseconds(0))); ended && *ended) {
      return std::move(**written);
    }
  }
  // A program that does not answer in time is not left running.
  if (process.terminate()) (void)process.wait();
  // A read error, a wait error or a timeout all return nullopt.
  return std::nullopt;
}

}  // namespace docbridge::platform
