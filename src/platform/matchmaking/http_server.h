#pragma once
// The match-making service's HTTP/1.1 server, on Boost.Beast. It is built to keep answering while
// some clients are hostile: connections are event-driven (idle and slow ones cost a socket, not a
// thread), every request must arrive whole within a deadline, a body is refused past its limit
// however it is framed (before it is buffered), and the number of open connections is capped in
// total and per address. Each I/O thread has a listening socket of its own (the kernel deals new
// connections out among them) and serves its connections alone. The owner answers a request on
// its socket's thread when that is quick, waits for another server on that thread's loop, or hands
// slow work (a password hash, a blocking call) to a pool of worker threads, so no socket is ever
// held up. Errors it answers itself carry the API's JSON error body.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace norvo {

struct HttpLimits {
  size_t maxConnections = 10000;      // open at once; further ones are closed on accept
  size_t connectionsPerAddress = 64;  // open at once from one remote address
  double requestSeconds = 5;          // a whole request, from its first byte to its last
  double idleSeconds = 10;            // a connection waiting for its next request
  size_t headerBytes = 8192;          // request line and headers
  size_t bodyBytes = 4096;            // a body past this is answered 413
  int ioThreads = 2;                  // threads moving bytes
  int workerThreads = 4;              // threads running the handlers
};

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // without the query
  std::vector<std::pair<std::string, std::string>> query;    // decoded, in order
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  std::string remoteAddress;

  // The first value of query parameter / header `name`, or null.
  const std::string* Param(std::string_view name) const;
  const std::string* Header(std::string_view lowerName) const;
};

struct HttpResponse {
  int status = 200;
  std::string body;  // JSON, or empty
  std::vector<std::pair<std::string, std::string>> headers;
};

// An answer with the API's error body {"error": text}.
HttpResponse ErrorResponse(int status, std::string_view text);

class HttpConnection;

// How one request is answered: Send() exactly once, on the I/O thread the request came in on —
// at once, or later from that thread's loop(), e.g. when a reply from another server arrives
// there — or OnWorker() for work that blocks or computes for long.
class HttpAnswer {
 public:
  explicit HttpAnswer(std::shared_ptr<HttpConnection> connection);
  // The loop of the request's I/O thread, for work that waits there without blocking it.
  boost::asio::io_context& loop() const;
  void Send(HttpResponse response) const;
  // Runs `work` on a worker thread and sends what it returns.
  void OnWorker(std::function<HttpResponse()> work) const;

 private:
  std::shared_ptr<HttpConnection> connection_;
};

class HttpServer {
 public:
  // Called on the request's I/O thread, which it must not block. An exception it lets out, or
  // one from OnWorker's work, is answered 500.
  using Handler = std::function<void(HttpRequest request, HttpAnswer answer)>;

  HttpServer(HttpLimits limits, Handler handler);
  ~HttpServer();  // stops
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds address:port (0 = a free port) and starts serving. False when the address cannot be
  // resolved or bound (a port some other socket holds counts as bound), or the server already runs.
  bool Start(const std::string& address, uint16_t port);
  // Closes every connection; requests in progress are not answered.
  void Stop();
  uint16_t port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace norvo
