// Times native-messaging hosts side by side and prints one table, each figure
// with its ratio to the floor program (the first contender). Every contender
// is started, fed and read by the same code, so the driver's own cost is the
// same for all of them.
//
//   driver [--runs N] [--messages N] [--launches N] --work DIR --stand-in-dir DIR
//          NAME PROTOCOL PROGRAM [ARGS...] [-- NAME PROTOCOL PROGRAM [ARGS...]]...
//
// PROTOCOL is "docbridge" ({"type":"test"} answered with
// {"type":"success","payload":"v1"}, many messages per process, open-ms-link)
// or "browserpass" ({"action":"echo",...}, one message per process).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void die(const std::string& what) {
  std::cerr << "driver: " << what << "\n";
  std::exit(2);
}

[[noreturn]] void dieErrno(const std::string& what) { die(what + ": " + std::strerror(errno)); }

// printf-style formatting into a string (GCC 12 has no std::format).
template <class... Args>
std::string fmt(const char* format, Args... args) {
  int size = std::snprintf(nullptr, 0, format, args...);
  std::string out(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, args...);
  out.resize(static_cast<std::size_t>(size));
  return out;
}

double now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

enum class Protocol { docbridge, browserpass };

struct Contender {
  std::string name;
  Protocol protocol;
  std::vector<std::string> argv;
  std::string workDir;  // its own current directory: log files land there
};

std::string frame(const std::string& body) {
  std::string framed(4, '\0');
  const auto length = static_cast<std::uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) framed[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  return framed + body;
}

constexpr std::size_t oneMiB = 1024 * 1024;

// {"...":"xxxx"} grown to exactly `size` bytes of body.
std::string paddedBody(const std::string& before, std::size_t size) {
  const std::string after = "\"}";
  if (before.size() + after.size() > size) die("padding too small");
  return before + std::string(size - before.size() - after.size(), 'x') + after;
}

std::string testBody(Protocol p) {
  return p == Protocol::docbridge ? R"({"type":"test"})"
                                  : R"({"action":"echo","echoResponse":{"type":"success","payload":"v1"}})";
}

// A 1 MiB body whose reply is still the small success reply: the bulk sits in
// the payload (docbridge) or in a member the host ignores (browserpass).
std::string bigBody(Protocol p) {
  return p == Protocol::docbridge
             ? paddedBody(R"({"type":"test","payload":")", oneMiB)
             : paddedBody(R"({"action":"echo","echoResponse":{"type":"success","payload":"v1"},"padding":")", oneMiB);
}

const std::string launchBody = R"({"type":"open-ms-link","payload":"ms-word:ofe|u|file:///C:/Docs/report.docx"})";

bool isSuccessReply(const std::string& body) {
  return body.find("\"success\"") != std::string::npos &&
         (body.find("\"v1\"") != std::string::npos || body.find("opened") != std::string::npos);
}

// ---------------------------------------------------------------- processes

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      dieErrno("write to host");
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool readFull(int fd, char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The next reply's body, or nothing at end of output.
std::optional<std::string> readReply(int fd) {
  unsigned char header[4];
  if (!readFull(fd, reinterpret_cast<char*>(header), 4)) return std::nullopt;
  const std::uint32_t length = header[0] | header[1] << 8 | header[2] << 16 | static_cast<std::uint32_t>(header[3]) << 24;
  if (length > 64 * oneMiB) die("reply length out of range");
  std::string body(length, '\0');
  if (!readFull(fd, body.data(), length)) return std::nullopt;
  return body;
}

void drainToEnd(int fd) {
  char buffer[4096];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

int waitExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) dieErrno("waitpid");
  }
  return status;
}

struct Environment {
  std::vector<std::string> strings;
  std::vector<char*> pointers;
  explicit Environment(const std::string& standInDir, const std::string& home) {
    const char* path = std::getenv("PATH");
    strings.push_back("PATH=" + standInDir + ":" + (path ? path : "/usr/bin:/bin"));
    strings.push_back("HOME=" + home);
    strings.push_back("LANG=C.UTF-8");
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
};

Environment* environment = nullptr;

std::vector<char*> argvOf(const Contender& c) {
  std::vector<char*> argv;
  for (const auto& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// A running contender with pipes on its standard input and output; its
// standard error goes to /dev/null.
struct Session {
  pid_t pid = -1;
  int in = -1;   // we write
  int out = -1;  // we read

  void send(const std::string& bytes) const { writeAll(in, bytes.data(), bytes.size()); }
  void closeInput() {
    if (in >= 0) ::close(in);
    in = -1;
  }
  // Closes its input, drains its output and reaps it.
  int finish() {
    closeInput();
    drainToEnd(out);
    ::close(out);
    out = -1;
    return waitExit(pid);
  }
};

struct Pipes {
  int in[2];
  int out[2];
  Pipes() {
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) dieErrno("pipe");
  }
};

Session start(const Contender& c) {
  Pipes p;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, p.in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, p.out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, c.workDir.c_str());
  auto argv = argvOf(c);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment->pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    errno = rc;
    dieErrno("start " + c.argv[0]);
  }
  ::close(p.in[0]);
  ::close(p.out[1]);
  return Session{pid, p.in[1], p.out[0]};
}

std::string expectReply(Session& s, const Contender& c, const char* what) {
  auto reply = readReply(s.out);
  if (!reply) die(c.name + ": no reply to " + what);
  if (!isSuccessReply(*reply)) die(c.name + ": unexpected reply to " + what + ": " + reply->substr(0, 200));
  return *reply;
}

// --------------------------------------------------------------- statistics

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const double rank = p * static_cast<double>(v.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(rank));
  const auto hi = static_cast<std::size_t>(std::ceil(rank));
  return v[lo] + (v[hi] - v[lo]) * (rank - static_cast<double>(lo));
}
double median(std::vector<double> v) { return percentile(std::move(v), 0.5); }

// ------------------------------------------------------------- the figures

// Process start to the "test" reply read back, host exited.
double coldStart(const Contender& c) {
  const std::string request = frame(testBody(c.protocol));
  const double t0 = now();
  Session s = start(c);
  s.send(request);
  expectReply(s, c, "test");
  const int status = s.finish();
  const double t1 = now();
  if (!WIFEXITED(status)) die(c.name + ": did not exit normally");
  return t1 - t0;
}

// "test" messages through one host: a writer thread sends them all while the
// replies are read, so the host is never idle waiting for the driver.
double messagesPerSecond(const Contender& c, int count) {
  std::string all;
  const std::string one = frame(testBody(c.protocol));
  all.reserve(one.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) all += one;
  Session s = start(c);
  s.send(one);
  expectReply(s, c, "test");  // started and ready
  const double t0 = now();
  std::thread writer([&] { s.send(all); });
  for (int i = 0; i < count; ++i) expectReply(s, c, "test");
  const double t1 = now();
  writer.join();
  s.finish();
  return count / (t1 - t0);
}

// Round trip of a 1 MiB message minus that of a small one, in one host
// (medians of alternating runs).
double decodeOneMiB(const Contender& c, int reps) {
  const std::string small = frame(testBody(c.protocol));
  const std::string big = frame(bigBody(c.protocol));
  Session s = start(c);
  std::vector<double> smallTimes, bigTimes;
  for (int i = 0; i < reps + 3; ++i) {
    double t0 = now();
    s.send(small);
    expectReply(s, c, "test");
    double t1 = now();
    s.send(big);
    expectReply(s, c, "1 MiB test");
    double t2 = now();
    if (i >= 3) {  // the first rounds warm up
      smallTimes.push_back(t1 - t0);
      bigTimes.push_back(t2 - t1);
    }
  }
  s.finish();
  return median(bigTimes) - median(smallTimes);
}

// For one-message-per-process hosts: a fresh process with the 1 MiB message
// minus a fresh process with a small one (medians of alternating runs).
double decodeOneMiBCold(const Contender& c, int reps) {
  std::vector<double> smallTimes, bigTimes;
  const std::string big = frame(bigBody(c.protocol));
  for (int i = 0; i < reps; ++i) {
    smallTimes.push_back(coldStart(c));
    const double t0 = now();
    Session s = start(c);
    s.send(big);
    expectReply(s, c, "1 MiB test");
    s.finish();
    bigTimes.push_back(now() - t0);
  }
  return median(bigTimes) - median(smallTimes);
}

// Median run time of the stand-in PowerShell started directly.
double standInRunTime(const std::string& standIn, int reps) {
  std::vector<double> times;
  char* argv[] = {const_cast<char*>(standIn.c_str()), const_cast<char*>("Start-Process"), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  for (int i = 0; i < reps; ++i) {
    const double t0 = now();
    pid_t pid = -1;
    if (int rc = posix_spawn(&pid, standIn.c_str(), &actions, nullptr, argv, environment->pointers.data()); rc != 0) {
      errno = rc;
      dieErrno("start the stand-in");
    }
    waitExit(pid);
    times.push_back(now() - t0);
  }
  posix_spawn_file_actions_destroy(&actions);
  return median(times);
}

// Median reply latency of open-ms-link in one host; the stand-in PowerShell
// exits at once.
double launchLatency(const Contender& c, int reps) {
  const std::string request = frame(launchBody);
  Session s = start(c);
  std::vector<double> times;
  for (int i = 0; i < reps + 3; ++i) {
    const double t0 = now();
    s.send(request);
    expectReply(s, c, "open-ms-link");
    if (i >= 3) times.push_back(now() - t0);
  }
  s.finish();
  return median(times);
}

// Peak resident memory (VmHWM) of the contender's own program image, read
// when its main thread exits. ru_maxrss from wait4 would not do: exec keeps
// the largest resident size of the forked driver in it.
struct PeakProbe {
  pid_t pid = -1;
  long peakKiB = -1;
  int status = 0;
};

long readVmHWM(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// `feed` writes the input and reads the output through the session while a
// tracer thread (the one that forked, as ptrace wants) lets the contender run.
long peakResidentKiB(const Contender& c, const std::function<void(Session&)>& feed) {
  Pipes p;
  auto argv = argvOf(c);
  PeakProbe probe;
  std::mutex m;
  std::condition_variable started;
  bool ready = false;
  std::thread tracer([&] {
    pid_t pid = ::fork();
    if (pid < 0) dieErrno("fork");
    if (pid == 0) {
      ::dup2(p.in[0], 0);
      ::dup2(p.out[1], 1);
      int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 2);
      if (::chdir(c.workDir.c_str()) != 0) ::_exit(126);
      ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
      ::execve(argv[0], argv.data(), environment->pointers.data());
      ::_exit(127);
    }
    {
      std::lock_guard lock(m);
      probe.pid = pid;
      ready = true;
    }
    started.notify_one();
    int status = 0;
    bool first = true;
    for (;;) {
      if (::waitpid(pid, &status, 0) < 0) {
        if (errno == EINTR) continue;
        dieErrno("waitpid (tracer)");
      }
      if (WIFEXITED(status) || WIFSIGNALED(status)) break;
      if (!WIFSTOPPED(status)) continue;
      int forward = 0;
      if (first && WSTOPSIG(status) == SIGTRAP) {
        // Stopped right after exec: from here on stop once more at exit.
        first = false;
        ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
      } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
        probe.peakKiB = readVmHWM(pid);
      } else {
        forward = WSTOPSIG(status);  // an ordinary signal: deliver it
      }
      ::ptrace(PTRACE_CONT, pid, nullptr, forward);
    }
    probe.status = status;
  });
  {
    std::unique_lock lock(m);
    started.wait(lock, [&] { return ready; });
  }
  ::close(p.in[0]);
  ::close(p.out[1]);
  Session s{probe.pid, p.in[1], p.out[0]};
  feed(s);
  s.closeInput();
  drainToEnd(s.out);
  ::close(s.out);
  tracer.join();
  if (WIFEXITED(probe.status) && WEXITSTATUS(probe.status) >= 126) die(c.name + ": could not be started");
  return probe.peakKiB;
}

long medianPeak(const Contender& c, int reps, const std::function<void(Session&)>& feed) {
  std::vector<double> peaks;
  for (int i = 0; i < reps; ++i) peaks.push_back(static_cast<double>(peakResidentKiB(c, feed)));
  return static_cast<long>(median(peaks));
}

// --------------------------------------------------------------- the table

struct Cell {
  std::optional<double> value;
  std::string note;  // shown instead of a value
};

struct Row {
  std::string figure;
  std::string unit;
  bool higherIsBetter = false;
  std::vector<Cell> cells;  // one per contender, the floor first
};

std::string formatValue(double v, const std::string& unit) {
  if (unit == "ms") return fmt("%.2f ms", v * 1e3);
  if (unit == "us") return fmt("%.0f µs", v * 1e6);
  if (unit == "msg/s") return fmt("%.0f/s", v);
  if (unit == "MiB") return fmt("%.2f MiB", v / 1024.0);
  return fmt("%g", v);
}

void printTable(const std::vector<Contender>& contenders, const std::vector<Row>& rows) {
  std::cout << "| figure |";
  for (const auto& c : contenders) std::cout << ' ' << c.name << " |";
  std::cout << "\n|---|";
  for (std::size_t i = 0; i < contenders.size(); ++i) std::cout << "---|";
  std::cout << "\n";
  for (const auto& row : rows) {
    std::cout << "| " << row.figure << " |";
    const Cell& floor = row.cells.front();
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      const Cell& cell = row.cells[i];
      if (!cell.value) {
        std::cout << ' ' << cell.note << " |";
        continue;
      }
      std::cout << ' ' << formatValue(*cell.value, row.unit);
      if (i > 0 && floor.value && *floor.value > 0 && *cell.value > 0) {
        // Cost relative to the floor: above 1 is worse.
        const double ratio = row.higherIsBetter ? *floor.value / *cell.value : *cell.value / *floor.value;
        std::cout << fmt(" (%.2fx)", ratio);
      }
      std::cout << " |";
    }
    std::cout << "\n";
  }
}

std::string cpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("model name")) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 300;
  int messages = 20000;
  int launches = 200;
  std::string work, standInDir;
  std::string only = "cold,rate,decode,memory,launch";
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) die("missing value for " + a);
      return argv[++i];
    };
    if (a == "--runs") runs = std::stoi(value());
    else if (a == "--messages") messages = std::stoi(value());
    else if (a == "--launches") launches = std::stoi(value());
    else if (a == "--work") work = value();
    else if (a == "--stand-in-dir") standInDir = value();
    else if (a == "--only") only = "," + value() + ",";
    else break;
  }
  if (work.empty() || standInDir.empty()) die("--work and --stand-in-dir are required");

  std::vector<Contender> contenders;
  while (i < argc) {
    if (argc - i < 3) die("a contender needs NAME PROTOCOL PROGRAM");
    Contender c;
    c.name = argv[i++];
    const std::string protocol = argv[i++];
    if (protocol == "docbridge") c.protocol = Protocol::docbridge;
    else if (protocol == "browserpass") c.protocol = Protocol::browserpass;
    else die("unknown protocol " + protocol);
    while (i < argc && std::string(argv[i]) != "--") c.argv.push_back(argv[i++]);
    // Started in its own directory: a relative program or script path would
    // no longer name the same file there.
    for (auto& a : c.argv) {
      if (a.find('/') != std::string::npos && std::filesystem::exists(a)) a = std::filesystem::absolute(a).string();
    }
    if (i < argc) ++i;
    c.workDir = work + "/" + c.name;
    std::filesystem::create_directories(c.workDir);
    contenders.push_back(std::move(c));
  }
  if (contenders.empty()) die("no contenders");
  ::signal(SIGPIPE, SIG_IGN);
  Environment env(standInDir, work);
  environment = &env;
  const std::string standIn = standInDir + "/powershell";

  auto wanted = [&](const std::string& figure) { return only.find(figure) != std::string::npos; };
  auto progress = [](const std::string& what) { std::cerr << "  " << what << "\n"; };
  const std::size_t n = contenders.size();
  std::vector<Row> rows;

  if (wanted("cold")) {
  // Cold start: rounds over all contenders, so that a noisy moment hits all
  // of them alike, in a new order each round, so that none always follows
  // the same (heavy or light) neighbour.
  progress(fmt("cold start, %d runs each", runs));
  std::vector<std::vector<double>> cold(n);
  std::vector<std::size_t> order(n);
  for (std::size_t k = 0; k < n; ++k) order[k] = k;
  std::mt19937 shuffler(12345);
  for (int r = 0; r < runs + 5; ++r) {
    std::shuffle(order.begin(), order.end(), shuffler);
    for (std::size_t k : order) {
      double t = coldStart(contenders[k]);
      if (r >= 5) cold[k].push_back(t);
    }
  }
  Row coldMedian{"cold start, median", "ms", false, {}};
  Row coldP95{"cold start, 95th percentile", "ms", false, {}};
  for (std::size_t k = 0; k < n; ++k) {
    coldMedian.cells.push_back({median(cold[k]), ""});
    coldP95.cells.push_back({percentile(cold[k], 0.95), ""});
  }
  rows.push_back(coldMedian);
  rows.push_back(coldP95);
  }

  if (wanted("rate")) {
  progress(fmt("messages per second, %d \"test\" messages through one host", messages));
  Row rate{"\"test\" messages per second, one host", "msg/s", true, {}};
  for (const auto& c : contenders) {
    if (c.protocol == Protocol::browserpass) {
      rate.cells.push_back({std::nullopt, "n/a: one message per process"});
      continue;
    }
    std::vector<double> rates;
    for (int r = 0; r < 3; ++r) rates.push_back(messagesPerSecond(c, messages));
    rate.cells.push_back({median(rates), ""});
  }
  rows.push_back(rate);
  }

  if (wanted("decode")) {
  progress("decoding a 1 MiB message");
  Row decode{"1 MiB message, time over a small one", "ms", false, {}};
  for (const auto& c : contenders) {
    if (c.protocol == Protocol::browserpass) decode.cells.push_back({decodeOneMiBCold(c, 60), ""});
    else decode.cells.push_back({decodeOneMiB(c, 60), ""});
  }
  rows.push_back(decode);
  }

  if (wanted("memory")) {
  progress("peak resident memory");
  Row rssTest{"peak RSS, \"test\" exchange", "MiB", false, {}};
  Row rssBig{"peak RSS, 1 MiB message", "MiB", false, {}};
  Row rssHuge{"peak RSS, 4 GiB header then end of input", "MiB", false, {}};
  for (const auto& c : contenders) {
    const std::string small = frame(testBody(c.protocol));
    const std::string big = frame(bigBody(c.protocol));
    rssTest.cells.push_back({static_cast<double>(medianPeak(c, 5, [&](Session& s) {
                               s.send(small);
                               expectReply(s, c, "test");
                             })),
                             ""});
    rssBig.cells.push_back({static_cast<double>(medianPeak(c, 5, [&](Session& s) {
                              s.send(big);
                              expectReply(s, c, "1 MiB test");
                            })),
                            ""});
    rssHuge.cells.push_back({static_cast<double>(medianPeak(c, 5, [&](Session& s) {
                               s.send(std::string("\xFF\xFF\xFF\xFF", 4));
                             })),
                             ""});
  }
  rows.push_back(rssTest);
  rows.push_back(rssBig);
  rows.push_back(rssHuge);
  }

  double standInTime = NAN;
  if (wanted("launch")) {
  progress(fmt("open-ms-link, %d launches each", launches));
  standInTime = standInRunTime(standIn, launches);
  Row latency{"open-ms-link: reply latency, median", "us", false, {}};
  Row overhead{"open-ms-link: the host's own part (latency minus stand-in run time)", "us", false, {}};
  for (const auto& c : contenders) {
    if (c.protocol == Protocol::browserpass) {
      latency.cells.push_back({std::nullopt, "n/a"});
      overhead.cells.push_back({std::nullopt, "n/a"});
      continue;
    }
    const double t = launchLatency(c, launches);
    latency.cells.push_back({t, ""});
    overhead.cells.push_back({t - standInTime, ""});
  }
  rows.push_back(latency);
  rows.push_back(overhead);
  }

  utsname u{};
  ::uname(&u);
  std::cout << fmt("%u cores (%s), Linux %s\n", std::thread::hardware_concurrency(), cpuModel().c_str(), u.release);
  std::cout << fmt("%d cold starts, %d messages for the rate, 60 rounds of 1 MiB, 5 runs per memory figure, "
                   "%d launches; stand-in PowerShell run time %.0f µs\n\n",
                   runs, messages, launches, standInTime * 1e6);
  printTable(contenders, rows);
  std::cout << "\n(x) is the cost relative to " << contenders.front().name
            << " (for messages per second: its rate over the contender's); above 1 is slower or larger.\n";
  return 0;
}
