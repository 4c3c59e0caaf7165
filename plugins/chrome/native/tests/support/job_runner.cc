// Runs a program inside a kill-on-close job object, the way some launchers,
// sandboxes and scheduled tasks run a browser and with it the host: every
// process in the job ends when this one does, unless it broke away.
//   job_runner [--breakaway-ok] PROGRAM [ARG...]
// The program gets this process's standard handles; the exit status is the
// program's. Windows only.
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "this_process.h"
#include "subprocess.h"

int main(int argc, char** argv) {
  using namespace docbridge;
  auto read = platform::commandLineArguments(argc, argv);
  if (!read) {
    std::fprintf(stderr, "job_runner: %s\n", read.error().text().c_str());
    return 2;
  }
  std::vector<std::string> args = std::move(*read);
  bool breakawayOk = false;
  if (!args.empty() && args.front() == "--breakaway-ok") {
    breakawayOk = true;
    args.erase(args.begin());
  }
  if (args.empty()) {
    std::fputs("usage: job_runner [--breakaway-ok] PROGRAM [ARG...]\n", stderr);
    return 2;
  }

  // Left open on purpose: the job closes, and kills what is left in it,
  // when this process ends.
  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | (breakawayOk ? JOB_OBJECT_LIMIT_BREAKAWAY_OK : 0);
  if (job == nullptr || !::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
      !::AssignProcessToJobObject(job, ::GetCurrentProcess())) {
    std::fprintf(stderr, "job_runner: cannot make the job: error %lu\n", ::GetLastError());
    return 3;
  }

  platform::StartRequest request;
  request.program = args.front();
  request.arguments.assign(args.begin() + 1, args.end());
  request.input = platform::standardInput();
  request.output = platform::standardOutput();
  request.error = platform::standardError();
  auto started = platform::startProcess(request);
  if (!started) {
    std::fprintf(stderr, "job_runner: %s\n", started.error().text().c_str());
    return 3;
  }
  auto status = started->wait();
  return status ? static_cast<int>(*status) : 3;
}
