// How long doctor waits for what, each bound named once; its messages write
// a duration by durationText, so their words follow the constants.
#pragma once

#include <chrono>
#include <string>

namespace docbridge::doctor {

// The round trip: the host must answer a test message within this, as a
// browser gives a host about this long before the extension gives up.
inline constexpr std::chrono::milliseconds roundTripWait{2000};
// The PowerShell probe (Windows): long past the limit a link waits, so a
// PowerShell that has not answered by then is as good as blocked.
inline constexpr std::chrono::milliseconds powerShellProbeWait{30000};
// A PowerShell slower than this to answer the probe leaves links "timeout"
// replies (the host waits openLinkWaitLimit, session.h, for the whole launch).
inline constexpr std::chrono::milliseconds powerShellSlowAfter{1500};

// "2 s", "1.5 s", "0.123 s": seconds, with the milliseconds when there are any.
inline std::string durationText(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  std::string text = std::to_string(ms / 1000);
  if (long long rest = ms % 1000; rest != 0) {
    std::string fraction = std::to_string(1000 + rest).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + " s";
}

}  // namespace docbridge::doctor
