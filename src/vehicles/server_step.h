#pragma once
// A command that only the server may start. The server calls it on itself inside Run; the same
// command arriving from a client finds no step running and is refused, whatever it claims.
#include <utility>

namespace norvo {

class ServerStep {
 public:
  template <class F>
  void Run(F&& step) {
    const bool outer = running_;
    running_ = true;
    std::forward<F>(step)();
    running_ = outer;
  }
  bool running() const { return running_; }

 private:
  bool running_ = false;
};

}  // namespace norvo
