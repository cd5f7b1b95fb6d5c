/*
 * Calls go out to the installed host at once, while its answers come back through a locked queue.
 * Each frame the bridge polls the host, takes the whole queue and delivers every callback by
 * looking up object, component and method by name.
 */
#include "platform/host/host_bridge.h"

#include "platform/engine/reflection.h"
#include "platform/host/desktop_host.h"

namespace norvo {

void HostApplication::Answer(HostCallback callback) {
  if (bridge_) bridge_->Send(std::move(callback));
}

HostBridge::HostBridge(World& world) : WorldService(world) { setHost(std::make_unique<DesktopHost>(world)); }

HostBridge::~HostBridge() {
  // host_ is declared first and so destroyed last, after the queue and mutex; a detached host's
  // late answers are dropped instead of reaching them.
  if (host_) host_->attach(nullptr);
}

void HostBridge::setHost(std::unique_ptr<HostApplication> host) {
  // Keeps host_ non-null, which call and beginFrame rely on.
  if (!host) return;
  if (host_) host_->attach(nullptr);
  host_ = std::move(host);
  host_->attach(this);
}

void HostBridge::call(const std::string& method, const std::optional<std::string>& argument) {
  try {
    host_->Call(method, argument);
  } catch (const HostError& e) {
    world().log().Error("Host call " + method + " failed: " + e.what());
    throw;
  } catch (const std::exception& e) {
    world().log().Error("Host call " + method + " failed: " + e.what());
    // Other standard exceptions become HostError, so callers need to catch just that type.
    throw HostError(e.what());
  }
}

void HostBridge::Call(const std::string& method) { call(method, std::nullopt); }

void HostBridge::Call(const std::string& method, const std::string& argument) { call(method, argument); }

void HostBridge::Send(HostCallback callback) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(callback));
}

bool HostBridge::Deliver(const HostCallback& cb) {
  auto fail = [&](const std::string& why) {
    world().log().Warning("Host callback " + cb.object + "/" + cb.component + "." + cb.method + ": " + why);
    return false;
  };
  SceneObject* o = world().Find(cb.object);
  if (!o) return fail("no active object of that name");
  const TypeInfo* type = TypeRegistry::Instance().find(cb.component);
  Component* c = type ? o->GetComponent(*type) : nullptr;
  if (!c) return fail("the object has no such component");
  if (const MethodInfo* m = c->type().findMethod(cb.method, 1)) {
    const std::any arg = cb.message;
    // A one-argument method that rejects the string fails here, with no fallback to an overload
    // taking nothing.
    if (m->invoke(*c, std::span<const std::any>(&arg, 1))) return true;
    return fail("the method does not take a string");
  }
  if (const MethodInfo* m = c->type().findMethod(cb.method, 0)) return m->invoke(*c, {});
  return fail("the component has no such method");
}

void HostBridge::beginFrame() {
  host_->poll();
  std::deque<HostCallback> due;
  {
    std::lock_guard lock(mutex_);
    // Swapping under the lock lets delivery run without it, so a delivered method may Send again;
    // that callback waits for the next frame.
    due.swap(queue_);
  }
  for (const auto& cb : due) Deliver(cb);
}

}  // namespace norvo
