#include "ads/desktop_host_rules.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/host/desktop_host.h"

namespace norvo {

namespace {

std::string_view Trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

HostCallback ToFacade(std::string message) {
  return {"AdEmpty", "AdEmpty", "ReceiveRewardFromAndroid", std::move(message)};
}

}  // namespace

bool ApplyDesktopHostRules(DesktopHost& host, std::string_view rules, std::string& error) {
  std::vector<std::function<void()>> apply;
  while (!rules.empty()) {
    const size_t end = rules.find_first_of(";\n");
    const std::string_view entry = Trimmed(rules.substr(0, end));
    rules = end == std::string_view::npos ? std::string_view{} : rules.substr(end + 1);
    if (entry.empty()) continue;
    const size_t eq = entry.find('=');
    const std::string method(Trimmed(entry.substr(0, eq)));
    if (eq == std::string_view::npos || method.empty()) {
      error = "host rule \"" + std::string(entry) + "\" is not METHOD=ANSWER";
      return false;
    }
    std::string_view answer = Trimmed(entry.substr(eq + 1));
    double delay = 0;
    if (const size_t at = answer.find('@'); at != std::string_view::npos) {
      const std::string_view seconds = Trimmed(answer.substr(at + 1));
      const auto [ptr, ec] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), delay);
      if (ec != std::errc() || ptr != seconds.data() + seconds.size() || !std::isfinite(delay) || delay < 0) {
        error = "host rule \"" + std::string(entry) + "\": the delay is not a number of seconds";
        return false;
      }
      answer = Trimmed(answer.substr(0, at));
    }
    if (answer == "refuse") {
      apply.push_back([&host, method] { method == "*" ? host.RefuseAll() : host.Refuse(method); });
    } else if (method == "*") {
      error = "host rule \"" + std::string(entry) + "\": only refuse applies to every method";
      return false;
    } else if (answer == "reward") {
      apply.push_back([&host, method, delay] { host.AnswerWith(method, ToFacade("{arg}"), delay); });
    } else if (answer == "fail") {
      apply.push_back([&host, method, delay] { host.AnswerWith(method, ToFacade("fail"), delay); });
    } else if (answer != "silent") {
      error = "host rule \"" + std::string(entry) + "\": the answers are reward, fail, refuse and silent";
      return false;
    }
  }
  for (auto& step : apply) step();
  return true;
}

}  // namespace norvo
