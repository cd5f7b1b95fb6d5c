#pragma once
// An in-process network for tests: several transports in one process share an InProcessHub, which
// carries their messages with simulated latency, jitter, loss and reordering. Time is whatever
// the test says it is (SetTime), and all randomness comes from the hub's seed, so a run is
// exactly repeatable. Loss and reordering touch channel 1 only; channel 0 is delayed like every
// message but stays reliable and ordered, and channel 1 stays sequenced (a message overtaken
// by a newer one is dropped on arrival, as over ENet).
//
// Addresses are ports on one shared host: the address text is ignored. Wire bytes in the
// counters are payload plus kSimulatedHeaderBytes per packet (connect, accept and disconnect
// packets included), so they behave like a real transport's without depending on one.
// The hub must outlive its transports; everything runs on one thread.
#include <cstdint>
#include <memory>

#include "platform/net/transport.h"

namespace norvo {

struct LinkConditions {
  double latency = 0;        // seconds, one way
  double jitter = 0;         // extra one-way delay, uniform in [0, jitter]
  double loss = 0;           // chance that a channel-1 message is lost
  double reorder = 0;        // chance that a channel-1 message is held back and overtaken
  double reorderDelay = 0.05;  // how long a held-back message waits on top of its delay
};

class InProcessHub {
 public:
  static constexpr uint64_t kSimulatedHeaderBytes = 8;

  explicit InProcessHub(uint64_t seed = 1);
  ~InProcessHub();
  InProcessHub(const InProcessHub&) = delete;
  InProcessHub& operator=(const InProcessHub&) = delete;

  // Applies to messages sent from now on.
  void SetConditions(const LinkConditions& conditions);
  // The hub's clock in seconds; messages whose arrival time has come are delivered by Poll().
  // Never goes back: an earlier time is ignored.
  void SetTime(double seconds);
  double time() const;

  std::unique_ptr<Transport> CreateTransport();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace norvo
