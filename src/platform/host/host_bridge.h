#pragma once
// The bridge to the host application, the platform program that embeds the game (a phone's
// activity, or the desktop stand-in). The game calls host methods by name, with no argument or
// one string; the host answers later by naming an object, a component type and a method of the
// game, with one string. Answers are queued (a host may answer from its own thread) and
// delivered at the start of the next frame, on the world's thread.
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/engine/world.h"

namespace norvo {

// A host that lacks a method, or whose method failed.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A call back into the game: the method `method` of the component of type `component` on the
// active object named `object` (a path "a/b" walks children), given `message`.
struct HostCallback {
  std::string object;
  std::string component;
  std::string method;
  std::string message;
};

class HostBridge;

// What the bridge talks to. Call throws HostError when the host has no such method or the
// method fails.
class HostApplication {
 public:
  virtual ~HostApplication() = default;
  virtual void Call(const std::string& method, const std::optional<std::string>& argument) = 0;
  // Once per frame on the world's thread, before queued answers are delivered.
  virtual void poll() {}
  // Set by the bridge when the host is installed: where answers go.
  void attach(HostBridge* bridge) { bridge_ = bridge; }

 protected:
  // Queues an answer into the game (safe from any thread while the bridge lives).
  void Answer(HostCallback callback);

 private:
  HostBridge* bridge_ = nullptr;
};

class HostBridge : public WorldService {
 public:
  // Starts with a desktop host that logs every call and answers nothing.
  explicit HostBridge(World& world);
  ~HostBridge() override;

  // The host object that calls go to.
  HostApplication& currentActivity() { return *host_; }
  void setHost(std::unique_ptr<HostApplication> host);

  // Calls a host method. A host without the method, or whose method fails, raises HostError to
  // the caller after logging it; the bridge stays usable.
  void Call(const std::string& method);
  void Call(const std::string& method, const std::string& argument);

  // Queues a call into the game; also what the host's answers go through.
  void Send(HostCallback callback);
  // Delivers one callback now: false (with a warning) when the object, component or method is
  // not there. A method taking one string gets the message; one taking nothing is called too.
  bool Deliver(const HostCallback& callback);

  void beginFrame() override;

 private:
  void call(const std::string& method, const std::optional<std::string>& argument);
  std::unique_ptr<HostApplication> host_;
  std::mutex mutex_;  // the host's threads against the frame
  std::deque<HostCallback> queue_;
};

}  // namespace norvo
