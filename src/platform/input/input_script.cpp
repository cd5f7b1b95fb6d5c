#include "platform/input/input_script.h"

#include <charconv>
#include <cmath>

namespace norvo {

namespace {
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The words are views into the caller's text, not copies; the parser relies on this to recover a
// name with its inner spaces.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

std::optional<InputScriptEvent::Kind> PointerKind(std::string_view word) {
  using K = InputScriptEvent::Kind;
  if (word == "pointer") return K::Pointer;
  if (word == "click") return K::Click;
  if (word == "down") return K::Down;
  if (word == "up") return K::Up;
  return std::nullopt;
}

template <class T>
bool number(std::string_view s, T& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole word must be consumed, so "1x" is refused, and the finite check turns away "inf" and
  // "nan", which from_chars accepts.
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}
}  // namespace

std::optional<std::vector<InputScriptEvent>> ParseInputScript(std::string_view text, std::string_view source,
                                                              const std::function<bool(std::string_view)>& isKnownName,
                                                              std::string& error) {
  std::vector<InputScriptEvent> events;
  int lineNumber = 0;
  size_t pos = 0;
  auto fail = [&](const std::string& what) {
    error = std::string(source) + ":" + std::to_string(lineNumber) + ": " + what;
    return std::nullopt;
  };
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = trim(line);
    if (line.empty()) continue;

    auto w = words(line);
    if (w.size() < 3) return fail("expected TIME axis|button|key NAME VALUE");
    InputScriptEvent e;
    e.line = lineNumber;
    if (!number(w[0], e.time) || e.time < 0) return fail("bad time \"" + std::string(w[0]) + "\"");
    if (!events.empty() && e.time < events.back().time) return fail("time goes backwards");
    if (w[1] == "text") {
      e.kind = InputScriptEvent::Kind::Text;
      e.text = std::string(trim(line.substr(static_cast<size_t>(w[2].data() - line.data()))));
      events.push_back(std::move(e));
      continue;
    }
    if (auto pointerKind = PointerKind(w[1])) {
      e.kind = *pointerKind;
      if (w.size() != 4) return fail("expected TIME " + std::string(w[1]) + " X Y");
      if (!number(w[2], e.x) || !number(w[3], e.y))
        return fail("bad position \"" + std::string(w[2]) + " " + std::string(w[3]) + "\"");
      events.push_back(std::move(e));
      continue;
    }
    if (w.size() < 4) return fail("expected TIME axis|button|key NAME VALUE");
    // The name is everything between the kind and the value, as names may hold spaces.
    const char* nameBegin = w[2].data();
    const char* nameEnd = w[w.size() - 2].data() + w[w.size() - 2].size();
    e.name = std::string(nameBegin, nameEnd);
    std::string_view value = w.back();
    if (w[1] == "axis") {
      e.kind = InputScriptEvent::Kind::Axis;
      if (!number(value, e.value)) return fail("bad axis value \"" + std::string(value) + "\"");
    } else if (w[1] == "button" || w[1] == "key") {
      e.kind = w[1] == "key" ? InputScriptEvent::Kind::Key : InputScriptEvent::Kind::Button;
      if (value != "0" && value != "1") return fail("a " + std::string(w[1]) + " value is 0 or 1");
      e.value = value == "1" ? 1.0f : 0.0f;
    } else {
      return fail("unknown kind \"" + std::string(w[1]) + "\" (axis, button, key, pointer, click, down, up or text)");
    }
    if (e.kind == InputScriptEvent::Kind::Key) {
      auto key = KeyCodeFromName(e.name);
      if (!key || *key == KeyCode::None) return fail("unknown key \"" + e.name + "\"");
      e.key = *key;
    } else if (!isKnownName(e.name)) {
      return fail("unknown " + std::string(w[1]) + " \"" + e.name + "\"");
    }
    events.push_back(std::move(e));
  }
  return events;
}

}  // namespace norvo
