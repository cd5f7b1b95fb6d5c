#include "platform/matchmaking/http_server.h"

#include <sys/resource.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <unordered_map>

#include "platform/log/log.h"

namespace norvo {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// What a refused or broken request may still send after our answer is read and dropped for at
// most this long, so closing does not reset the connection before the client has read the answer.
constexpr double kDrainSeconds = 1;
constexpr size_t kDrainBytes = 64 * 1024;

std::chrono::steady_clock::duration Seconds(double s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes and '+' as a space; false for a broken escape.
bool DecodeUrl(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] != '%') {
      out += text[i];
    } else {
      if (i + 2 >= text.size()) return false;
      const int hi = HexValue(text[i + 1]);
      const int lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    }
  }
  return true;
}

// A request that broke HTTP's rules, as opposed to a connection that ended or timed out.
bool IsMalformed(error_code ec) {
  if (ec.category() != make_error_code(http::error::bad_method).category()) return false;
  return ec != http::error::end_of_stream && ec != http::error::partial_message && ec != http::error::short_read;
}

bool ParseQuery(std::string_view query, std::vector<std::pair<std::string, std::string>>& out) {
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    const size_t eq = part.find('=');
    std::string key, value;
    if (!DecodeUrl(part.substr(0, eq), key)) return false;
    if (eq != std::string_view::npos && !DecodeUrl(part.substr(eq + 1), value)) return false;
    out.emplace_back(std::move(key), std::move(value));
  }
  return true;
}

// Enough descriptors for every connection the limits allow, as far as the hard limit goes; the
// usual soft limit of 1024 would refuse connections long before the limits do.
void RaiseDescriptorLimit(size_t connections) {
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return;
  const rlim_t wanted = static_cast<rlim_t>(connections) + 64;
  if (lim.rlim_cur >= wanted) return;
  lim.rlim_cur = lim.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, lim.rlim_max);
  setrlimit(RLIMIT_NOFILE, &lim);
}

// The open connections, counted in total and per remote address.
class ConnectionCount {
 public:
  explicit ConnectionCount(const HttpLimits& limits) : limits_(limits) {}
  // False when the address or the server is at its limit.
  bool Admit(const std::string& address) {
    std::lock_guard lock(mutex_);
    size_t& mine = perAddress_[address];
    if (total_ >= limits_.maxConnections || mine >= limits_.connectionsPerAddress) {
      if (mine == 0) perAddress_.erase(address);
      return false;
    }
    ++mine;
    ++total_;
    return true;
  }
  void Release(const std::string& address) {
    std::lock_guard lock(mutex_);
    --total_;
    if (auto it = perAddress_.find(address); it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
  }

 private:
  const HttpLimits& limits_;
  std::mutex mutex_;
  size_t total_ = 0;
  std::unordered_map<std::string, size_t> perAddress_;
};

// What every connection shares: the limits, the handler, the worker pool and the count.
struct Shared {
  HttpLimits limits;
  HttpServer::Handler handler;
  ConnectionCount count{limits};
  std::unique_ptr<asio::thread_pool> workers;
};

// An answer that let an exception out, wherever it ran.
HttpResponse InternalError() {
  Log::Error("Match maker request failed inside the service");
  return ErrorResponse(500, "internal error");
}

}  // namespace

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(tcp::socket socket, asio::io_context& loop, std::string address, Shared& shared)
      : stream_(std::move(socket)),
        buffer_(shared.limits.headerBytes + shared.limits.bodyBytes + 1024),
        loop_(loop),
        address_(std::move(address)),
        shared_(shared) {}
  ~HttpConnection() { shared_.count.Release(address_); }

  void Start() { WaitForRequest(); }
  asio::io_context& loop() const { return loop_; }
  Shared& shared() const { return shared_; }

  // The answer to the request read last; from any thread.
  void Answer(HttpResponse response) {
    asio::dispatch(loop_, [self = shared_from_this(), response = std::move(response)] {
      self->Write(response, self->keepAlive_, self->version_);
    });
  }

 private:
  // A keep-alive connection may stay quiet for the idle time; its request's deadline starts with
  // the request's first byte.
  void WaitForRequest() {
    if (buffer_.size() > 0) return ReadRequest();  // the next request came along with the last one
    stream_.expires_after(Seconds(shared_.limits.idleSeconds));
    stream_.async_read_some(buffer_.prepare(std::min<size_t>(1024, buffer_.max_size())),
                            [self = shared_from_this()](error_code ec, size_t n) {
                              if (ec) return self->Close();
                              self->buffer_.commit(n);
                              self->ReadRequest();
                            });
  }

  void ReadRequest() {
    parser_.emplace();
    parser_->header_limit(static_cast<uint32_t>(shared_.limits.headerBytes));
    parser_->body_limit(shared_.limits.bodyBytes);
    stream_.expires_after(Seconds(shared_.limits.requestSeconds));
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](error_code ec, size_t) { self->OnRequest(ec); });
  }

  void OnRequest(error_code ec) {
    if (ec == http::error::body_limit || (ec == http::error::buffer_overflow && parser_->is_header_done())) {
      return Refuse(ErrorResponse(413, "body too large"));
    }
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
      return Refuse(ErrorResponse(431, "headers too large"));
    }
    if (IsMalformed(ec)) {
      return Refuse(ErrorResponse(400, "malformed request"));
    }
    if (ec) return Close();  // gone, or too slow

    http::request<http::string_body> message = parser_->release();
    HttpRequest request;
    if (!Translate(message, request)) return Refuse(ErrorResponse(400, "malformed query"));
    // One request at a time per connection: the next is read only after this one's answer.
    keepAlive_ = message.keep_alive();
    version_ = message.version();
    try {
      shared_.handler(std::move(request), HttpAnswer(shared_from_this()));
    } catch (const std::exception&) {
      Answer(InternalError());
    }
  }

  bool Translate(const http::request<http::string_body>& message, HttpRequest& out) {
    out.method = std::string(message.method_string());
    const std::string_view target(message.target().data(), message.target().size());
    const size_t q = target.find('?');
    out.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos && !ParseQuery(target.substr(q + 1), out.query)) return false;
    for (const auto& field : message) {
      std::string name(field.name_string());
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.headers.emplace_back(std::move(name), std::string(field.value()));
    }
    out.body = message.body();
    out.remoteAddress = address_;
    return true;
  }

  void Write(const HttpResponse& r, bool keepAlive, unsigned version) {
    response_ = {};
    response_.version(version);
    response_.result(static_cast<unsigned>(r.status));
    for (const auto& [name, value] : r.headers) response_.set(name, value);
    if (!r.body.empty()) response_.set(http::field::content_type, "application/json");
    response_.body() = r.body;
    response_.keep_alive(keepAlive);
    response_.prepare_payload();
    stream_.expires_after(Seconds(shared_.limits.requestSeconds));
    // One write for header and body: with TCP_NODELAY the answer leaves at once.
    http::async_write(stream_, response_, [self = shared_from_this(), keepAlive](error_code ec, size_t) {
      if (ec) return self->Close();
      if (keepAlive) return self->WaitForRequest();
      // A client that asked to close and sent nothing more has nothing to reset our answer with:
      // closing at once spares it a wait for its own close.
      if (self->unread_ || self->buffer_.size() > 0) return self->Drain();
      self->Close();
    });
  }

  // Answers a request that cannot be read on and ends the connection.
  void Refuse(const HttpResponse& r) {
    unread_ = true;
    Write(r, false, parser_->is_header_done() ? parser_->get().version() : 11);
  }

  // Half-closes, then reads and drops what the client still sends, bounded in time and bytes.
  void Drain() {
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(Seconds(kDrainSeconds));
    DrainSome();
  }
  void DrainSome() {
    if (drained_ >= kDrainBytes) return Close();
    stream_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](error_code ec, size_t n) {
      if (ec) return self->Close();
      self->drained_ += n;
      self->DrainSome();
    });
  }

  void Close() {
    error_code ignored;
    stream_.socket().close(ignored);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  std::array<char, 4096> scratch_{};
  size_t drained_ = 0;
  bool unread_ = false;  // the request was refused before all of it was read
  bool keepAlive_ = true;
  unsigned version_ = 11;
  asio::io_context& loop_;
  std::string address_;
  Shared& shared_;
};

HttpAnswer::HttpAnswer(std::shared_ptr<HttpConnection> connection) : connection_(std::move(connection)) {}

asio::io_context& HttpAnswer::loop() const { return connection_->loop(); }

void HttpAnswer::Send(HttpResponse response) const { connection_->Answer(std::move(response)); }

void HttpAnswer::OnWorker(std::function<HttpResponse()> work) const {
  asio::post(*connection_->shared().workers, [connection = connection_, work = std::move(work)] {
    HttpResponse response;
    try {
      response = work();
    } catch (const std::exception&) {
      response = InternalError();
    }
    connection->Answer(std::move(response));
  });
}

const std::string* HttpRequest::Param(std::string_view name) const {
  for (const auto& [k, v] : query) {
    if (k == name) return &v;
  }
  return nullptr;
}

const std::string* HttpRequest::Header(std::string_view lowerName) const {
  for (const auto& [k, v] : headers) {
    if (k == lowerName) return &v;
  }
  return nullptr;
}

HttpResponse ErrorResponse(int status, std::string_view text) {
  return {status, nlohmann::json{{"error", text}}.dump(), {}};
}

struct HttpServer::Impl {
  Shared shared;
  // Only between Start() and Stop(). Each I/O thread runs a context of its own with a listening
  // socket of its own on the same port (SO_REUSEPORT): the kernel deals new connections out among
  // them, so a connection wakes one thread, and it lives on that thread alone, sharing no queue
  // (and needing no strand). The acceptors go before the contexts that own their sockets.
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::vector<std::unique_ptr<tcp::acceptor>> acceptors;  // acceptors[i] on contexts[i]
  std::vector<std::unique_ptr<asio::steady_timer>> retryTimers;
  std::vector<tcp::endpoint> peers;  // where the connection acceptors[i] took last came from
  std::vector<std::thread> threads;
  uint16_t port = 0;

  void Accept(size_t i) {
    acceptors[i]->async_accept(peers[i], [this, i](error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted) return;
      if (ec) {
        // Out of descriptors, most likely: wait a moment instead of spinning on the error.
        retryTimers[i]->expires_after(std::chrono::milliseconds(50));
        retryTimers[i]->async_wait([this, i](error_code e) {
          if (!e) Accept(i);
        });
        return;
      }
      std::string address = peers[i].address().to_string();
      if (shared.count.Admit(address)) {
        std::make_shared<HttpConnection>(std::move(socket), *contexts[i], std::move(address), shared)->Start();
      }
      Accept(i);  // a refused socket closes as it goes out of scope
    });
  }
};

namespace {

// SO_REUSEPORT lets any socket of this user with it join the port: a plain bind first makes sure
// nothing holds the port already (a second service included), and picks the port for 0.
std::optional<tcp::endpoint> ClaimPort(asio::io_context& io, tcp::endpoint endpoint) {
  tcp::acceptor probe(io);
  error_code ec;
  probe.open(endpoint.protocol(), ec);
  if (!ec) probe.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) probe.bind(endpoint, ec);
  if (ec) return std::nullopt;
  return probe.local_endpoint(ec);
}

bool Listen(tcp::acceptor& acceptor, const tcp::endpoint& endpoint) {
  error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.set_option(asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>(true), ec);
  // Accepted sockets inherit it, so each answer leaves in one segment without a call per connection.
  if (!ec) acceptor.set_option(tcp::no_delay(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  return !ec;
}

}  // namespace

HttpServer::HttpServer(HttpLimits limits, Handler handler) : impl_(std::make_unique<Impl>()) {
  impl_->shared.limits = limits;
  impl_->shared.handler = std::move(handler);
}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(const std::string& address, uint16_t port) {
  if (!impl_->contexts.empty()) return false;
  RaiseDescriptorLimit(impl_->shared.limits.maxConnections);
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  for (int i = 0; i < std::max(1, impl_->shared.limits.ioThreads); ++i) {
    contexts.push_back(std::make_unique<asio::io_context>(1));
  }
  error_code ec;
  tcp::resolver resolver(*contexts.front());
  const auto endpoints = resolver.resolve(address, std::to_string(port), tcp::resolver::passive, ec);
  std::optional<tcp::endpoint> endpoint;
  if (!ec && !endpoints.empty()) endpoint = ClaimPort(*contexts.front(), endpoints.begin()->endpoint());
  std::vector<std::unique_ptr<tcp::acceptor>> acceptors;
  for (auto& context : contexts) {
    if (!endpoint) break;
    acceptors.push_back(std::make_unique<tcp::acceptor>(*context));
    if (!Listen(*acceptors.back(), *endpoint)) endpoint.reset();
  }
  if (!endpoint) {
    Log::Error("Match maker cannot listen on " + address + ":" + std::to_string(port));
    return false;
  }
  impl_->port = endpoint->port();
  impl_->shared.workers = std::make_unique<asio::thread_pool>(std::max(1, impl_->shared.limits.workerThreads));
  impl_->acceptors = std::move(acceptors);
  impl_->contexts = std::move(contexts);
  impl_->peers.resize(impl_->contexts.size());
  for (size_t i = 0; i < impl_->contexts.size(); ++i) {
    impl_->retryTimers.push_back(std::make_unique<asio::steady_timer>(*impl_->contexts[i]));
    impl_->Accept(i);
    impl_->threads.emplace_back([io = impl_->contexts[i].get()] { io->run(); });
  }
  return true;
}

void HttpServer::Stop() {
  if (impl_->contexts.empty()) return;
  for (auto& context : impl_->contexts) context->stop();
  for (std::thread& t : impl_->threads) t.join();
  impl_->threads.clear();
  // Handlers still running finish; what they post back is dropped with the contexts.
  impl_->shared.workers->join();
  impl_->acceptors.clear();
  impl_->retryTimers.clear();
  impl_->peers.clear();
  impl_->contexts.clear();  // destroys the connections still waiting on them
  impl_->shared.workers.reset();
  impl_->port = 0;
}

uint16_t HttpServer::port() const { return impl_->port; }

}  // namespace norvo
