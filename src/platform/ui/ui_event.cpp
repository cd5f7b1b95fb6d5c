/*
 * Turns the calls listed in an event's data into bound component methods and runs them when the
 * event fires. Names are looked up once, in ReadPersistentCall, which leaves a component reference
 * and a MethodInfo in the PersistentCall; InvokePersistentCall then only picks the argument list.
 * WritePersistentCall emits the same keys the reader accepts.
 */
#include "platform/ui/ui_event.h"

#include "platform/engine/world.h"

namespace norvo {

void InvokePersistentCall(const PersistentCall& call, std::span<const std::any> eventArgs) {
  Component* target = call.target.get();
  if (!target || !call.method) return;
  // A parameterless method gets an empty list even when the event carries a value, so a text event
  // can call it too.
  std::span<const std::any> args = call.staticArgs ? std::span<const std::any>(call.args)
                                   : call.method->arity == 0 ? std::span<const std::any>() : eventArgs;
  if (!call.method->invoke(*target, args))
    target->world().log().Error("Interface event: " + target->type().name() + "." + call.method->name +
                                " did not take the arguments it was given");
}

// Counts on ctx.fail not returning: object and m are dereferenced further down without another
// check.
void ReadPersistentCall(PersistentCall& out, const DataValue& v, DataContext& ctx, int eventArity) {
  if (!v.isObject() || !v.contains("target") || !v.contains("method"))
    ctx.fail("a call is {\"target\": <reference>, \"method\": \"<name>\", \"args\": [...]}");
  for (const auto& [key, value] : v.members())
    if (key != "target" && key != "method" && key != "args") {
      DataContext::At at(ctx, key);
      ctx.fail("unknown key \"" + key + "\" of a call");
    }
  std::string method;
  {
    DataContext::At at(ctx, "method");
    readValue(method, v["method"], ctx);
  }
  std::shared_ptr<Component> component;
  std::shared_ptr<SceneObject> object;
  {
    DataContext::At at(ctx, "target");
    const DataValue t = v["target"];
    // A component id wins over an object reference; object is looked up only when no component
    // answers.
    if (t.contains("ref") && t["ref"].isString()) component = ctx.componentById(t["ref"].asString());
    if (!component) object = ctx.resolveObject(t);
    if (!component && !object) ctx.fail("a call needs a target");
  }
  const bool hasArgs = v.contains("args");
  // -1 means no "args" key; a value that is not an array counts as one argument, so "Home" gives 1
  // and [] gives 0.
  const int arity = hasArgs ? (v["args"].isArray() ? static_cast<int>(v["args"].size()) : 1) : -1;
  auto pick = [&](const Component& c) -> const MethodInfo* {
    if (arity >= 0) return c.type().findMethod(method, arity);
    if (eventArity > 0)
      if (const MethodInfo* m = c.type().findMethod(method, eventArity)) return m;
    return c.type().findMethod(method, 0);
  };
  const MethodInfo* m = nullptr;
  if (component) {
    m = pick(*component);
  } else {
    for (const auto& c : object->components())
      if ((m = pick(*c))) {
        component = c;
        break;
      }
  }
  if (!m) {
    DataContext::At at(ctx, "method");
    const std::string who = component ? component->type().name() : "object \"" + object->name + "\"";
    ctx.fail("no method \"" + method + "\"" +
             (arity >= 0 ? " taking " + std::to_string(arity) + " argument(s)" : std::string()) + " on " + who);
  }
  out = {};
  out.target = Ref<Component>(std::weak_ptr<Component>(component));
  out.method = m;
  if (hasArgs) {
    DataContext::At at(ctx, "args");
    out.args = m->argsFromData(v["args"], ctx);
    out.staticArgs = true;
  }
}

void WritePersistentCall(const PersistentCall& call, DataWriter& w) {
  const Component* target = call.target.get();
  w.BeginObject();
  w.Key("target");
  w.Reference(target ? &target->object() : nullptr, target);
  w.Key("method");
  w.String(call.method ? call.method->name : std::string());
  // Written even when empty: "args": [] pins the method without parameters, while a missing key
  // lets a text event choose a one-parameter overload on the next read.
  if (call.staticArgs && call.method) {
    w.Key("args");
    call.method->argsToData(call.args, w);
  }
  w.EndObject();
}

}  // namespace norvo
