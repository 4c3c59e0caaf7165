#include "errors.h"

namespace docbridge {

Error Error::make(std::string text) {
  return Error(std::make_shared<const Node>(Node{std::move(text), nullptr}));
}

Error Error::wrap(std::string_view prefix, const Error& cause) {
  std::string text(prefix);
  text += cause.text();
  return Error(std::make_shared<const Node>(Node{std::move(text), std::make_shared<const Error>(cause)}));
}

bool isError(const Error& err, const Error& target) {
  for (const Error* e = &err; e != nullptr; e = e->cause()) {
    if (e->sameAs(target)) return true;
  }
  return false;
}

}  // namespace docbridge
