// A round trip with a host: started as the browser would, asked a test
// message, its reply read within roundTripWait (waits.h).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "finding_codes.h"

namespace docbridge::doctor {

// What came back and how long it took, or what went wrong. The host runs in
// a fresh temporary folder, removed afterwards, so that its log goes there.
struct RoundTrip {
  std::vector<Finding> findings;
  std::string reply;  // the reply's JSON when there was one
  std::chrono::milliseconds took{0};
};
RoundTrip roundTrip(const std::string& hostPath, const std::vector<std::string>& arguments);

}  // namespace docbridge::doctor
