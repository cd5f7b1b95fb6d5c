#include "platform/host/desktop_host.h"

namespace norvo {

void DesktopHost::Call(const std::string& method, const std::optional<std::string>& argument) {
  world_.log().Info("Host call: " + method + (argument ? "(" + *argument + ")" : ""));
  if (refusesAll_ || refused_.count(method)) throw HostError("the host has no method " + method);
  calls_.push_back({method, argument});
  auto it = rules_.find(method);
  if (it == rules_.end()) return;
  if (auto answer = it->second.responder(calls_.back()))
    pending_.push_back({world_.time.realtimeSinceStartup + it->second.delay, std::move(*answer)});
}

void DesktopHost::AnswerWith(const std::string& method, HostCallback callback, double delaySeconds) {
  Respond(
      method,
      [callback](const struct Call& call) {
        // Works on a copy, so the stored "{arg}" survives for the next call.
        HostCallback out = callback;
        if (out.message == "{arg}") out.message = call.argument.value_or("");
        return std::optional<HostCallback>(out);
      },
      delaySeconds);
}

void DesktopHost::Respond(const std::string& method, Responder responder, double delaySeconds) {
  rules_[method] = {std::move(responder), delaySeconds};
}

void DesktopHost::poll() {
  const double now = world_.time.realtimeSinceStartup;
  for (size_t i = 0; i < pending_.size();) {
    if (pending_[i].due <= now) {
      Answer(std::move(pending_[i].callback));
      // The next entry moves into slot i, so i stays put.
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace norvo
