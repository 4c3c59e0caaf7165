#include "refusal.h"

#include <utility>

#include "error_markers.h"

namespace docbridge {

Error refusalError(Refusal why, std::string text) { return reasonError<Refusal, refusalCount>(why, std::move(text)); }

std::optional<Refusal> refusalOf(const Error& err) { return reasonOf<Refusal, refusalCount>(err); }

}  // namespace docbridge
