#pragma once
// The real transport: ENet over UDP, two channels (0 reliable ordered, 1 unreliable sequenced).
// Settings give the address, port, peer limit and connect timeout; no ENet type leaves the
// implementation file.
//
// ENet's own reliability defaults suit a file transfer, not a game on a lossy link: its first
// resend waits 500 ms before a round trip is measured, each resend doubles the wait without end,
// and a stalled message holds up everything behind it on the ordered channel. The values below
// replace them (docs/protocol.md lists them for anyone writing a peer).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/net/transport.h"

namespace norvo {

namespace enet_tuning {
// The round trip assumed until one is measured: the first resend of a connect waits this long.
inline constexpr uint32_t kInitialRoundTripMs = 150;
// No resend of a reliable message waits longer than this, however often it was lost.
inline constexpr uint32_t kMaxResendIntervalMs = 400;
// A connected peer that acknowledges nothing for this long, while something waits for its
// acknowledgement, is dropped.
inline constexpr uint32_t kPeerTimeoutMs = 15000;
// Servicing the socket takes at most this long per frame (one round of Poll() calls until it
// returns false), so that a flood of datagrams cannot take the frame.
inline constexpr std::chrono::milliseconds kServiceBudget{4};
// Incoming connections from one address that have delivered nothing yet; one more is turned
// away at once, so that one machine opening connections cannot fill every slot.
inline constexpr size_t kWaitingPerAddress = 4;
// The listening socket's receive buffer, so that a burst does not push real datagrams out.
inline constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;
// An address without a connection that sends more datagrams than this in a second, or one that
// sends datagrams ENet cannot read, is junk: everything from it is dropped unread for a while.
inline constexpr int kJunkPerSecond = 64;
inline constexpr std::chrono::seconds kJunkDroppedFor{10};
// Bytes one peer may have waiting for delivery or reassembly; past it ENet stops acknowledging,
// so the sender slows down rather than the receiver growing.
inline constexpr size_t kMaxWaitingBytesPerPeer = 4 * kMaxMessageBytes;
}  // namespace enet_tuning

std::unique_ptr<Transport> CreateEnetTransport();

}  // namespace norvo
