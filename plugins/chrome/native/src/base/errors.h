// Errors are values: a message text and an optional cause. Wrapping keeps the
// cause, so a caller can ask whether a distinguished error sits anywhere in the
// chain (for example end of input, or the launch time-out).
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace docbridge {

class Error {
 public:
  // An error that carries text only.
  static Error make(std::string text);
  // An error whose text is `prefix` followed by the cause's text and which
  // keeps `cause` for isError().
  static Error wrap(std::string_view prefix, const Error& cause);

  const std::string& text() const { return node_->text; }
  // The wrapped error, or nullptr when there is none.
  const Error* cause() const { return node_->cause.get(); }

  // Identity, not text: two errors made separately with the same text differ.
  bool sameAs(const Error& other) const { return node_ == other.node_; }

 private:
  struct Node {
    std::string text;
    std::shared_ptr<const Error> cause;
  };
  explicit Error(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

  // Shared and immutable, so copies are cheap and keep their identity.
  std::shared_ptr<const Node> node_;
};

// True when `err` or any error in its cause chain is `target` itself.
bool isError(const Error& err, const Error& target);

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string text) {
  return std::unexpected(Error::make(std::move(text)));
}
inline std::unexpected<Error> fail(const Error& err) { return std::unexpected(err); }

namespace detail {
// What TRY gives back on success: a Result's value; nothing for a Status.
template <class T>
T succeeded(Result<T>&& result) {
  return std::move(*result);
}
inline void succeeded(Status&&) {}
}  // namespace detail

}  // namespace docbridge

// Returns the error of a failed Result or Status, as it is (the cause chain
// kept), from the enclosing function, which returns a Result or a Status;
// otherwise it is the value (nothing for a Status), as ccache's TRY:
//   std::wstring wide = TRY(toWide(path));
//   TRY(checkHostName(name));
// A GCC statement expression (clang has them too); __extension__ keeps
// -Wpedantic quiet about it. Not nested in itself (-Wshadow).
#define TRY(...)                                                                      \
  __extension__({                                                                     \
    auto docbridge_try_ = (__VA_ARGS__);                                              \
    if (!docbridge_try_) return ::docbridge::fail(docbridge_try_.error());            \
    ::docbridge::detail::succeeded(std::move(docbridge_try_));                        \
  })
