#pragma once
// Events that widgets raise (a click, a changed text) and what they call: component methods
// bound by name in data, then functions added by code. In data an event is a list of calls:
//
//   "onClick": [{"target": {"ref": "menu"}, "method": "OpenPanelByName", "args": ["Home"]}]
//
// `target` names an object (its first component with such a method answers) or a component
// id. "args" are converted to the method's parameters when the file is read. Without "args"
// the event's own arguments are passed (an input field's text) if the method takes them, else
// it is called without any. Copies of an object call the copies of the targets inside it.
#include <any>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/reflect.h"

namespace norvo {

struct PersistentCall {
  Ref<Component> target;
  const MethodInfo* method = nullptr;
  std::vector<std::any> args;
  bool staticArgs = false;  // `args` came from data
};

// A destroyed target is skipped; a method that refuses the arguments logs an error.
void InvokePersistentCall(const PersistentCall& call, std::span<const std::any> eventArgs);
// One call from data, for an event that passes `eventArity` arguments.
void ReadPersistentCall(PersistentCall& out, const DataValue& v, DataContext& ctx, int eventArity);
void WritePersistentCall(const PersistentCall& call, DataWriter& w);

template <class... Args>
class UIEvent {
 public:
  std::vector<PersistentCall> calls;

  // Listeners added by code belong to this instance: a copy of the widget starts without them.
  void AddListener(std::function<void(Args...)> listener) { listeners_->push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_->clear(); }
  int listenerCount() const { return static_cast<int>(listeners_->size()); }

  void Invoke(Args... args) {
    const std::vector<std::any> packed{std::any(args)...};
    // Copies: a listener may add or remove listeners while the event runs.
    const auto calls = this->calls;
    for (const auto& c : calls) InvokePersistentCall(c, packed);
    const auto listeners = *listeners_;
    for (const auto& l : listeners) l(args...);
  }

 private:
  PerInstance<std::vector<std::function<void(Args...)>>> listeners_;
};

using UIClickEvent = UIEvent<>;
using UITextEvent = UIEvent<std::string>;

namespace detail {
template <class... Args>
struct UIEventTraits {
  static void read(UIEvent<Args...>& out, const DataValue& v, DataContext& ctx) {
    if (!v.isArray()) ctx.fail("expected an array of calls");
    out.calls.assign(v.size(), {});
    for (size_t i = 0; i < v.size(); ++i) {
      DataContext::At at(ctx, i);
      ReadPersistentCall(out.calls[i], v[i], ctx, static_cast<int>(sizeof...(Args)));
    }
  }
  static void write(const UIEvent<Args...>& value, DataWriter& w) {
    w.BeginArray();
    for (const auto& c : value.calls) WritePersistentCall(c, w);
    w.EndArray();
  }
  static void remap(UIEvent<Args...>& value, RefRemap& r) {
    for (auto& c : value.calls) r.apply(c.target);
  }
  static std::string dataType() { return "event"; }
};
}  // namespace detail

template <>
struct FieldTraits<UIClickEvent> : detail::UIEventTraits<> {};
template <>
struct FieldTraits<UITextEvent> : detail::UIEventTraits<std::string> {};

}  // namespace norvo
