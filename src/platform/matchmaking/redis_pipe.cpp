#include "platform/matchmaking/redis_pipe.h"

#include <hiredis/hiredis.h>

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>

namespace norvo {

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using Clock = std::chrono::steady_clock;

// As the blocking connections' limits: loopback or a nearby machine answers well inside them.
constexpr auto kConnectTimeout = std::chrono::milliseconds(500);
constexpr auto kCommandTimeout = std::chrono::seconds(1);
constexpr auto kRetryPause = std::chrono::milliseconds(100);

void AppendCommand(const std::vector<std::string>& args, std::string& out) {
  out += '*';
  out += std::to_string(args.size());
  out += "\r\n";
  for (const std::string& a : args) {
    out += '$';
    out += std::to_string(a.size());
    out += "\r\n";
    out += a;
    out += "\r\n";
  }
}

struct ReaderFree {
  void operator()(redisReader* r) const { redisReaderFree(r); }
};

class Pipe final : public RedisPipe {
 public:
  Pipe(asio::io_context& io, std::string host, uint16_t port)
      : io_(io), host_(std::move(host)), port_(port), socket_(io), resolver_(io), timer_(io) {}

  void Command(const std::vector<std::string>& args, Done done) override {
    if (state_ == State::Down) {
      if (Clock::now() < retryAt_) return done(std::nullopt);
      Connect();
    }
    AppendCommand(args, outgoing_);
    pending_.push_back({std::move(done), Clock::now() + kCommandTimeout});
    ArmTimer();
    if (state_ == State::Ready) ScheduleFlush();
  }

  void SharedRead(const std::vector<std::string>& args, Done done) override {
    std::string key;
    AppendCommand(args, key);
    if (auto it = unsent_.find(key); it != unsent_.end()) return it->second->push_back(std::move(done));
    auto askers = std::make_shared<std::vector<Done>>(1, std::move(done));
    Command(args, [askers](std::optional<RedisValue> reply) {
      for (Done& d : *askers) d(reply);
    });
    // Refused at once (Redis is away), it has answered its asker already: only a queued read is shared.
    if (state_ != State::Down) unsent_.emplace(std::move(key), std::move(askers));
  }

  // The io_context ends: nothing more may run, and no callback is called.
  void Close() {
    closed_ = true;
    error_code ignored;
    socket_.close(ignored);
    resolver_.cancel();
    timer_.cancel();
    pending_.clear();
    unsent_.clear();
  }

 private:
  enum class State { Down, Connecting, Ready };
  struct Pending {
    Done done;
    Clock::time_point deadline;
  };

  void Connect() {
    state_ = State::Connecting;
    connectDeadline_ = Clock::now() + kConnectTimeout;
    reader_.reset(redisReaderCreate());
    const uint64_t g = generation_;
    resolver_.async_resolve(host_, std::to_string(port_), [this, g](error_code ec, tcp::resolver::results_type found) {
      if (g != generation_ || closed_) return;
      if (ec) return Fail();
      asio::async_connect(socket_, found, [this, g](error_code e, const tcp::endpoint&) {
        if (g != generation_ || closed_) return;
        if (e) return Fail();
        error_code ignored;
        socket_.set_option(tcp::no_delay(true), ignored);
        state_ = State::Ready;
        Read();
        ScheduleFlush();
      });
    });
  }

  // Every command asked until the loop comes round leaves in the same write.
  void ScheduleFlush() {
    if (flushQueued_ || writing_ || outgoing_.empty()) return;
    flushQueued_ = true;
    asio::post(io_, [this, g = generation_] {
      if (g != generation_ || closed_) return;
      flushQueued_ = false;
      Flush();
    });
  }

  void Flush() {
    if (writing_ || outgoing_.empty()) return;
    writing_ = true;
    sending_.swap(outgoing_);
    outgoing_.clear();
    unsent_.clear();  // who asks from now on asks after these reads left
    asio::async_write(socket_, asio::buffer(sending_), [this, g = generation_](error_code ec, size_t) {
      if (g != generation_ || closed_) return;
      writing_ = false;
      if (ec) return Fail();
      Flush();  // what was asked while this write was on its way
    });
  }

  void Read() {
    socket_.async_read_some(asio::buffer(input_), [this, g = generation_](error_code ec, size_t n) {
      if (g != generation_ || closed_) return;
      if (ec || redisReaderFeed(reader_.get(), input_.data(), n) != REDIS_OK) return Fail();
      for (;;) {
        void* raw = nullptr;
        if (redisReaderGetReply(reader_.get(), &raw) != REDIS_OK) return Fail();
        if (!raw) break;
        std::unique_ptr<redisReply, void (*)(void*)> reply(static_cast<redisReply*>(raw), freeReplyObject);
        if (pending_.empty()) return Fail();  // a reply nobody asked for: not the Redis we know
        Done done = std::move(pending_.front().done);
        pending_.pop_front();
        done(ToRedisValue(*reply));
        if (g != generation_ || closed_) return;
      }
      Read();
    });
  }

  // Armed for the nearest deadline; a new connection's may come before the one armed for.
  void ArmTimer() {
    if (pending_.empty()) return;
    const Clock::time_point deadline = Deadline();
    if (timerArmed_ && armedFor_ <= deadline) return;
    timerArmed_ = true;
    armedFor_ = deadline;
    timer_.expires_at(deadline);  // an earlier wait ends as cancelled, and is stale
    timer_.async_wait([this, g = ++timerGeneration_](error_code ec) {
      if (g != timerGeneration_ || closed_) return;
      timerArmed_ = false;
      if (ec) return;
      if (!pending_.empty() && Clock::now() >= Deadline()) Fail();
      ArmTimer();
    });
  }

  Clock::time_point Deadline() const {
    const Clock::time_point command = pending_.front().deadline;
    return state_ == State::Connecting ? std::min(command, connectDeadline_) : command;
  }

  void Fail() {
    ++generation_;
    error_code ignored;
    socket_.close(ignored);
    resolver_.cancel();
    state_ = State::Down;
    retryAt_ = Clock::now() + kRetryPause;
    outgoing_.clear();
    sending_.clear();
    unsent_.clear();
    writing_ = flushQueued_ = false;
    std::deque<Pending> failed;
    failed.swap(pending_);
    for (Pending& p : failed) p.done(std::nullopt);
  }

  asio::io_context& io_;
  const std::string host_;
  const uint16_t port_;
  tcp::socket socket_;
  tcp::resolver resolver_;
  asio::steady_timer timer_;
  State state_ = State::Down;
  uint64_t generation_ = 0;  // one per connection: what finishes for an older one is stale
  bool closed_ = false;
  Clock::time_point retryAt_{};
  Clock::time_point connectDeadline_{};
  bool timerArmed_ = false;
  Clock::time_point armedFor_{};
  uint64_t timerGeneration_ = 0;
  bool flushQueued_ = false;
  bool writing_ = false;
  std::string outgoing_;  // asked, not yet written
  std::string sending_;   // being written
  std::deque<Pending> pending_;  // written or about to be, in the order Redis answers
  // The shared reads not yet written, by the command's bytes, with who asked for each.
  std::unordered_map<std::string, std::shared_ptr<std::vector<Done>>> unsent_;
  std::unique_ptr<redisReader, ReaderFree> reader_;
  std::array<char, 16 * 1024> input_{};
};

// The pipes of one io_context, which it ends with itself.
class PipeService : public asio::io_context::service {
 public:
  static inline asio::io_context::id id;

  explicit PipeService(asio::io_context& io) : asio::io_context::service(io) {
    // A context ends its services in the reverse order they began; the ones a pipe's socket,
    // resolver and timer use must still be there when the pipes end, so they begin first.
    tcp::socket socket(io);
    tcp::resolver resolver(io);
    asio::steady_timer timer(io);
  }

  Pipe& Get(const std::string& host, uint16_t port) {
    std::unique_ptr<Pipe>& pipe = pipes_[{host, port}];
    if (!pipe) pipe = std::make_unique<Pipe>(get_io_context(), host, port);
    return *pipe;
  }

 private:
  void shutdown() override {
    for (auto& entry : pipes_) entry.second->Close();
    pipes_.clear();
  }

  std::map<std::pair<std::string, uint16_t>, std::unique_ptr<Pipe>> pipes_;
};

}  // namespace

RedisPipe& RedisPipe::Of(asio::io_context& io, const std::string& host, uint16_t port) {
  return asio::use_service<PipeService>(io).Get(host, port);
}

}  // namespace norvo
