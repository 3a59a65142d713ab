// A callback held by value, for events and for functions passed down to a callee: a function
// object of up to six pointers that is copied byte by byte and needs no destruction, as a lambda
// capturing `this`, pointers or references is. Unlike std::function, it needs no code for copying
// and destroying what it holds, so each kind of lambda costs only the small function that calls
// it. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

template <typename Signature>
class Callback;

template <typename R, typename... Args>
class Callback<R(Args...)> {
public:
  Callback() noexcept = default;
  Callback(std::nullptr_t) noexcept {}

  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback> &&
                                                    std::is_invocable_r_v<R, std::decay_t<F>&, Args...>>>
  Callback(F&& function) noexcept {
    using Stored = std::decay_t<F>;
    static_assert(std::is_trivially_copyable_v<Stored> && std::is_trivially_destructible_v<Stored>,
                  "a callback holds only what can be copied byte by byte: capture pointers or references");
    static_assert(sizeof(Stored) <= sizeof(Storage) && alignof(Stored) <= alignof(Storage),
                  "a callback holds at most six pointers");
    ::new (static_cast<void*>(storage_.bytes)) Stored(std::forward<F>(function));
    call_ = [](Storage& storage, Args... args) -> R {
      return (*std::launder(reinterpret_cast<Stored*>(storage.bytes)))(std::forward<Args>(args)...);
    };
  }

  Callback& operator=(std::nullptr_t) noexcept {
    call_ = nullptr;
    return *this;
  }

  explicit operator bool() const noexcept { return call_ != nullptr; }

  // Only for a callback that is set.
  R operator()(Args... args) const { return call_(storage_, std::forward<Args>(args)...); }

private:
  // Aligned for a 64-bit number as well, which a 32-bit system aligns more than a pointer.
  struct Storage {
    alignas(8) alignas(void*) unsigned char bytes[6 * sizeof(void*)];
  };
  mutable Storage storage_{};
  R (*call_)(Storage&, Args...) = nullptr;
};
