// Runs the built host as the browser would: pipes on its standard handles,
// input written and closed, replies and log lines collected.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "framing.h"
#include "logger.h"
#include "message.h"
#include "subprocess.h"
#include "support/scratch_dir.h"

namespace docbridge::test_support {

inline std::string frameOf(const Message& msg) { return frame(encodeMessage(msg)); }

// Everything up to the end of input; `heardFrom` is set at the first byte.
inline std::string drainNoting(platform::File file, std::atomic<bool>& heardFrom) {
  std::string data;
  char buffer[4096];
  for (;;) {
    auto got = platform::readSome(file.handle(), buffer);
    if (!got || *got == 0) return data;
    heardFrom = true;
    data.append(buffer, *got);
  }
}

inline std::string drain(platform::File file) {
  std::atomic<bool> heardFrom = false;
  return drainNoting(std::move(file), heardFrom);
}

// Under Wine 8 on a loaded machine a started program now and then does not
// start for minutes. One that has neither ended nor written a byte by
// startLimit has not started: the test says so on a line of its own that
// begins with stalledStartMark, which scripts/test looks for to run that
// test, and only that test, once more. Any other failure is the test's.
inline constexpr std::chrono::seconds startLimit{60};
inline constexpr std::string_view stalledStartMark = "[ STALLED  ] ";

// Watches one started program from its start until destroyed.
class StartWatch {
 public:
  StartWatch(std::string program, const std::atomic<bool>& heardFrom)
      : thread_([this, program = std::move(program), &heardFrom] {
          std::unique_lock lock(mutex_);
          if (ended_.wait_for(lock, startLimit, [this] { return done_; }) || heardFrom) return;
          std::printf("%s%s did not start within %lld s\n", stalledStartMark.data(), program.c_str(),
                      static_cast<long long>(startLimit.count()));
          std::fflush(stdout);
        }) {}
  StartWatch(const StartWatch&) = delete;
  StartWatch& operator=(const StartWatch&) = delete;
  ~StartWatch() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};


struct HostRun {
  std::string output;  // raw bytes the host wrote to standard output
  std::string errors;  // its standard error
  std::uint32_t exitCode = 0;
  std::uint32_t processId = 0;
};

struct HostOptions {
  std::string workingDirectory;
  // Closes the reading end of the host's output first, like a browser that
  // went away.
  bool outputClosed = false;
  // Starts the host through this program and its arguments, the host's path
  // last (a program that runs the host inside a job, say).
  std::vector<std::string> startedThrough = {};
};

// Starts `program` with `arguments`, writes `input`, closes the input and
// waits for the end.
inline HostRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& input, const HostOptions& options) {
  HostRun run;
  auto in = platform::makePipe();
  auto out = platform::makePipe();
  auto err = platform::makePipe();
  EXPECT_TRUE(in && out && err);
  if (!in || !out || !err) return run;
  platform::StartRequest request{program, arguments, in->read.handle(), out->write.handle(), err->write.handle(),
                                 options.workingDirectory};
  auto process = platform::startProcess(request);
  EXPECT_TRUE(process.has_value()) << (process ? "" : process.error().text());
  if (!process) return run;
  run.processId = process->id();
  in->read.close();
  out->write.close();
  err->write.close();
  if (options.outputClosed) out->read.close();

  std::string output, errors;
  std::atomic<bool> heardFrom = false;
  StartWatch watch(program, heardFrom);
  std::thread outReader([&] {
    if (out->read.isOpen()) output = drainNoting(std::move(out->read), heardFrom);
  });
  std::thread errReader([&] { errors = drainNoting(std::move(err->read), heardFrom); });
  // The host may end before it read everything (a closed output); a failed
  // write here is then expected.
  (void)platform::writeAll(in->write.handle(), input);
  in->write.close();
  auto code = process->wait();
  outReader.join();
  errReader.join();
  EXPECT_TRUE(code.has_value());
  run.exitCode = code.value_or(0xFFFFFFFF);
  run.output = std::move(output);
  run.errors = std::move(errors);
  return run;
}

// Starts the host built beside the tests, the same way.
inline HostRun runHost(const std::string& input, const HostOptions& options) {
  const std::string host = platform::programBesideThisOne("zelvora-docbridge").value();
  if (options.startedThrough.empty()) return runProgram(host, {}, input, options);
  std::vector<std::string> arguments(options.startedThrough.begin() + 1, options.startedThrough.end());
  arguments.push_back(host);
  return runProgram(options.startedThrough.front(), arguments, input, options);
}

// Splits the output into frames; a broken frame fails the test.
inline std::vector<std::string> framesIn(const std::string& output) {
  std::vector<std::string> bodies;
  std::size_t pos = 0;
  while (pos < output.size()) {
    EXPECT_GE(output.size() - pos, 4U) << "truncated header";
    if (output.size() - pos < 4) break;
    std::array<char, 4> header{};
    output.copy(header.data(), 4, pos);
    const std::uint32_t length = decodeLength(header);
    pos += 4;
    EXPECT_LE(length, output.size() - pos) << "truncated body";
    bodies.push_back(output.substr(pos, length));
    pos += length;
  }
  return bodies;
}

// The log's entries without their "[pid]date time " head, each entry's pid
// checked. A line without a stamp continues the entry before it (the
// logger's messages that span lines) and is joined to it by a line feed.
inline std::vector<std::string> logMessages(const std::string& log, std::uint32_t processId) {
  std::vector<std::string> messages;
  const std::string prefix = "[" + std::to_string(processId) + "]";
  std::size_t pos = 0;
  while (pos < log.size()) {
    std::size_t end = log.find('\n', pos);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(pos, end - pos);
    pos = end + 1;
    const std::size_t head = logEntryHeadLength(line);
    if (head == 0) {
      EXPECT_FALSE(messages.empty()) << "a first line without a stamp: " << line;
      if (messages.empty()) messages.emplace_back();
      messages.back().append("\n").append(line);
      continue;
    }
    EXPECT_TRUE(line.starts_with(prefix)) << line;
    messages.push_back(line.substr(head));
  }
  return messages;
}

}  // namespace docbridge::test_support
