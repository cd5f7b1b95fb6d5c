#pragma once
// Timed sequences as C++20 coroutines. A component starts one with StartCoroutine; inside,
// `co_await WaitSeconds{1.5f}`, `co_await NextFrame{}`, `co_await EndOfFrame{}`,
// `co_await NextFixedStep{}`, `co_await WaitUntil{[&]{ return ready; }}` or another Routine.
// Everything resumes on the world's thread; the routine's frame is destroyed when it ends or
// when its object is deactivated or destroyed.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace norvo {

using RoutineId = uint64_t;

class Routine {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if any
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto c = h.promise().continuation;
        return c ? c : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { destroy(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  std::coroutine_handle<promise_type> handle() const { return handle_; }

  // Awaiting a routine runs it inside the caller until it finishes.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
    handle_.promise().continuation = caller;
    return handle_;
  }
  void await_resume() noexcept {}

 private:
  void destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

namespace detail {
enum class WaitKind { Seconds, RealSeconds, NextFrame, EndOfFrame, FixedStep, Condition };
// Registers the suspended coroutine with the current world's scheduler.
void suspendCurrent(std::coroutine_handle<> h, WaitKind kind, double seconds, std::function<bool()> condition);
}  // namespace detail

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) { detail::suspendCurrent(h, detail::WaitKind::Seconds, seconds, {}); }
  void await_resume() const noexcept {}
};
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    detail::suspendCurrent(h, detail::WaitKind::RealSeconds, seconds, {});
  }
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) { detail::suspendCurrent(h, detail::WaitKind::NextFrame, 0, {}); }
  void await_resume() const noexcept {}
};
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) { detail::suspendCurrent(h, detail::WaitKind::EndOfFrame, 0, {}); }
  void await_resume() const noexcept {}
};
struct NextFixedStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) { detail::suspendCurrent(h, detail::WaitKind::FixedStep, 0, {}); }
  void await_resume() const noexcept {}
};
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(std::coroutine_handle<> h) {
    detail::suspendCurrent(h, detail::WaitKind::Condition, 0, condition);
  }
  void await_resume() const noexcept {}
};

}  // namespace norvo
