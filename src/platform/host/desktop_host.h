#pragma once
// The host application on a desktop or in tests: it logs every call ("Host call: NAME" or
// "Host call: NAME(ARG)") and keeps it, and answers only what it has been told to. Told answers
// reach the game through the bridge's queue, like a phone's, at the next frame or after a delay.
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "platform/host/host_bridge.h"

namespace norvo {

class DesktopHost : public HostApplication {
 public:
  struct Call {
    std::string method;
    std::optional<std::string> argument;
  };
  // Decides the answer to one call; nullopt answers nothing.
  using Responder = std::function<std::optional<HostCallback>(const Call&)>;

  explicit DesktopHost(World& world) : world_(world) {}

  void Call(const std::string& method, const std::optional<std::string>& argument) override;

  // Answers every call of `method` with `callback`; a message "{arg}" is replaced by the call's
  // argument. `delaySeconds` of real time pass before the answer is queued.
  void AnswerWith(const std::string& method, HostCallback callback, double delaySeconds = 0);
  void Respond(const std::string& method, Responder responder, double delaySeconds = 0);
  // Makes `method` unknown to this host: calls to it raise HostError.
  void Refuse(const std::string& method) { refused_.insert(method); }
  // A host that has none of the methods the game calls.
  void RefuseAll() { refusesAll_ = true; }

  const std::vector<struct Call>& calls() const { return calls_; }
  // Queues the answers whose delay has passed.
  void poll() override;

 private:
  struct Rule {
    Responder responder;
    double delay;
  };
  struct Pending {
    double due;
    HostCallback callback;
  };
  World& world_;
  std::vector<struct Call> calls_;
  std::map<std::string, Rule> rules_;
  std::set<std::string> refused_;
  bool refusesAll_ = false;
  std::vector<Pending> pending_;
};

}  // namespace norvo
