// `doctor --refused`: the links the host refused lately, read back from its
// log, each with its code (link_refusal.h), so that "why did this not open"
// is answered without anyone pasting a link from a web page into a command.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link_refusal.h"

namespace docbridge::doctor {

struct RefusedLink {
  std::string when;                 // what the log line holds before the reason: process and time
  std::optional<LinkRefusal> code;  // nothing for a text this version does not know
  std::string reason;               // as the log gives it
};

// The last `limit` refusals in a host log's text, oldest first.
std::vector<RefusedLink> refusedLinksIn(std::string_view logText, std::size_t limit);

// The report: where the log is, then one line per refusal ("<when> <code>:
// <reason>"), or that there is none; every line escaped for a terminal.
std::vector<std::string> refusedLinksReport(const std::string& hostPath);

}  // namespace docbridge::doctor
