#pragma once
// Transport moves opaque messages between connections; it knows nothing of what they mean.
// Channel 0 is reliable and ordered, channel 1 unreliable and sequenced (a message may be lost,
// and one older than the newest already delivered on that connection is dropped). Nothing
// happens behind the caller's back: events queue up until Poll(), on the caller's thread.
// Implementations: ENet over UDP (enet_transport.h) and an in-process hub for tests
// (in_process_transport.h).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/net/wire.h"

namespace norvo {

using ConnectionId = uint32_t;  // never 0; unique for the lifetime of one transport

inline constexpr uint8_t kReliableChannel = 0;
inline constexpr uint8_t kUnreliableChannel = 1;
inline constexpr uint8_t kChannelCount = 2;

struct TransportSettings {
  std::string address = "localhost";  // listen: the interface ("" or "0.0.0.0" = all); connect: the host
  uint16_t port = 7777;               // listen on 0 for a free port, see Transport::port()
  int maxConnections = 4;             // connections a listening transport accepts at once
  uint32_t connectTimeoutMs = 5000;   // a connect that gets no answer ends in Disconnected
  size_t maxMessageBytes = kMaxMessageBytes;  // larger messages are refused on send and dropped on receipt
  // Shutdown() waits at most this long for the peers to acknowledge what was sent and the disconnect.
  uint32_t stopFlushMs = 3000;
};

struct TransportEvent {
  enum class Type { Connected, Disconnected, Data };
  Type type = Type::Data;
  ConnectionId connection = 0;
  uint8_t channel = 0;        // Data only
  std::vector<uint8_t> data;  // Data only
};

// `bytes*` count what went over the wire (headers, acknowledgements and control traffic
// included); `userBytes*` only the message payloads handed to Send() and delivered by Poll().
// `channels` splits the messages and their payload bytes by channel.
struct TransportCounters {
  uint64_t bytesOut = 0, bytesIn = 0;
  uint64_t userBytesOut = 0, userBytesIn = 0;
  struct Channel {
    uint64_t messagesOut = 0, messagesIn = 0;
    uint64_t userBytesOut = 0, userBytesIn = 0;
  };
  std::array<Channel, kChannelCount> channels{};

  void countOut(uint8_t channel, size_t bytes) {
    userBytesOut += bytes;
    ++channels[channel].messagesOut;
    channels[channel].userBytesOut += bytes;
  }
  void countIn(uint8_t channel, size_t bytes) {
    userBytesIn += bytes;
    ++channels[channel].messagesIn;
    channels[channel].userBytesIn += bytes;
  }
  TransportCounters& operator+=(const TransportCounters& o) {
    bytesOut += o.bytesOut;
    bytesIn += o.bytesIn;
    userBytesOut += o.userBytesOut;
    userBytesIn += o.userBytesIn;
    for (size_t c = 0; c < channels.size(); ++c) {
      channels[c].messagesOut += o.channels[c].messagesOut;
      channels[c].messagesIn += o.channels[c].messagesIn;
      channels[c].userBytesOut += o.channels[c].userBytesOut;
      channels[c].userBytesIn += o.channels[c].userBytesIn;
    }
    return *this;
  }
};

class Transport {
 public:
  virtual ~Transport() = default;

  // Accepts connections on settings.address:settings.port. False when the address is taken.
  virtual bool Listen(const TransportSettings& settings) = 0;
  // Starts connecting; the answer is a Connected or Disconnected event for the returned id.
  // 0 when the attempt cannot even start (address unknown, no room).
  virtual ConnectionId Connect(const TransportSettings& settings) = 0;
  // Queues a message. False (nothing sent) for an unknown connection, a bad channel or a
  // message above the size limit.
  virtual bool Send(ConnectionId connection, uint8_t channel, std::span<const uint8_t> bytes) = 0;
  // Closes one connection after what was queued on channel 0; both ends get Disconnected.
  virtual void Disconnect(ConnectionId connection) = 0;
  // Moves the next pending event into `out`; false when there is none. Also sends what is queued.
  virtual bool Poll(TransportEvent& out) = 0;
  // Sends what Send() queued now instead of at the next Poll (the end of a frame).
  virtual void Flush() = 0;
  // Closes every connection after what was queued on channel 0 has been delivered (waiting at
  // most settings.stopFlushMs for that) and stops listening; no events follow.
  virtual void Shutdown() = 0;

  // The port actually listened on (useful after listening on port 0); 0 when not listening.
  virtual uint16_t port() const = 0;
  virtual TransportCounters counters() const = 0;
};

}  // namespace norvo
