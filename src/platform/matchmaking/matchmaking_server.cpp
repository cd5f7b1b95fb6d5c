#include "platform/matchmaking/matchmaking_server.h"

#include <httplib.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/log/log.h"
#include "platform/matchmaking/match_store.h"

namespace norvo {

namespace {

using nlohmann::json;

void Answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void Fail(httplib::Response& res, int status, std::string_view error) {
  Answer(res, status, json{{"error", error}});
}

// Reads typed fields from a JSON body; the first problem sticks and becomes the 400 answer.
class Fields {
 public:
  explicit Fields(const json& j) : j_(j) {}
  void String(const char* key, std::string& out, bool required) {
    if (const json* v = Find(key, required)) {
      if (v->is_string()) out = v->get<std::string>();
      else Wrong(key, "a string");
    }
  }
  void Int(const char* key, int& out, int lo, int hi, bool required) {
    if (const json* v = Find(key, required)) {
      if (v->is_number_integer() && v->get<int64_t>() >= lo && v->get<int64_t>() <= hi) {
        out = static_cast<int>(v->get<int64_t>());
      } else {
        Wrong(key, "an integer " + std::to_string(lo) + "-" + std::to_string(hi));
      }
    }
  }
  void Bool(const char* key, bool& out, bool required) {
    if (const json* v = Find(key, required)) {
      if (v->is_boolean()) out = v->get<bool>();
      else Wrong(key, "true or false");
    }
  }
  const std::string& error() const { return error_; }

 private:
  const json* Find(const char* key, bool required) {
    if (!error_.empty()) return nullptr;
    auto it = j_.find(key);
    if (it == j_.end()) {
      if (required) error_ = std::string(key) + " is missing";
      return nullptr;
    }
    return &*it;
  }
  void Wrong(const char* key, const std::string& what) { error_ = std::string(key) + " must be " + what; }

  const json& j_;
  std::string error_;
};

// The JSON object of a request body, or a 400 already answered.
bool ParseBody(const httplib::Request& req, httplib::Response& res, json& out) {
  out = json::parse(req.body, nullptr, false);
  if (out.is_discarded() || !out.is_object()) {
    Fail(res, 400, "body must be a JSON object");
    return false;
  }
  return true;
}

bool ParseId(const std::string& text, uint64_t& id) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  return ec == std::errc() && end == text.data() + text.size();
}

// A query integer: absent keeps the default; present must be plain decimal.
bool QueryInt(const httplib::Request& req, const char* key, int& out) {
  if (!req.has_param(key)) return true;
  const std::string v = req.get_param_value(key);
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  return ec == std::errc() && end == v.data() + v.size();
}

void AnswerOutcome(httplib::Response& res, MatchOutcome outcome) {
  switch (outcome) {
    case MatchOutcome::Ok: res.status = 204; return;
    case MatchOutcome::NotFound: return Fail(res, 404, "no such match");
    case MatchOutcome::Forbidden: return Fail(res, 403, "forbidden");
    case MatchOutcome::Invalid: return Fail(res, 400, "current must be 0-size");
    case MatchOutcome::Full: return Fail(res, 503, "too many matches");
  }
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

struct MatchmakingServer::Impl {
  explicit Impl(MatchmakingServerOptions o)
      : store(o.clock ? std::move(o.clock) : SteadySeconds, o.maxMatches) {
    http.new_task_queue = [] { return new httplib::ThreadPool(4); };
    http.set_payload_max_length(matchlimits::kBodyBytes);
    // httplib's default is SO_REUSEPORT, which lets a second service bind the same port and
    // silently take half the requests; SO_REUSEADDR alone only allows a quick restart.
    http.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http.set_read_timeout(5);
    http.set_write_timeout(5);
    // Every error answer is JSON, also the ones httplib makes itself (unknown path, body too large).
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
      if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
      Fail(res, res.status, res.status == 404 ? "no such resource" : res.status == 413 ? "body too large" : "bad request");
      return httplib::Server::HandlerResponse::Handled;
    }));
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      Log::Error("Match maker request failed inside the service");
      Fail(res, 500, "internal error");
    });
    Routes();
  }

  void Routes() {
    http.Post("/v1/matches", [this](const httplib::Request& req, httplib::Response& res) {
      json body;
      if (!ParseBody(req, res, body)) return;
      CreateMatchRequest m;
      int port = 0;
      Fields f(body);
      f.String("name", m.name, true);
      f.Int("size", m.size, 1, matchlimits::kMaxSize, true);
      f.Bool("advertised", m.advertised, false);
      f.String("password", m.password, false);
      f.String("address", m.address, false);
      f.Int("port", port, 1, 65535, true);
      m.port = static_cast<uint16_t>(port);
      if (m.address.empty()) m.address = req.remote_addr;  // the host asked from where players reach it
      std::string error = f.error().empty() ? ValidateCreate(m) : f.error();
      if (!error.empty()) return Fail(res, 400, error);
      CreatedMatch created;
      const MatchOutcome outcome = store.Create(m, created);
      if (outcome != MatchOutcome::Ok) return AnswerOutcome(res, outcome);
      Answer(res, 201, json{{"id", created.id}, {"token", created.token}});
    });

    http.Get("/v1/matches", [this](const httplib::Request& req, httplib::Response& res) {
      ListMatchesRequest q;
      int priv = 1;
      if (!QueryInt(req, "page", q.page) || !QueryInt(req, "size", q.size) || !QueryInt(req, "private", priv) ||
          (priv != 0 && priv != 1)) {
        return Fail(res, 400, "page, size and private must be integers (private 0 or 1)");
      }
      q.includePrivate = priv == 1;
      if (req.has_param("filter")) q.filter = req.get_param_value("filter");
      if (std::string error = ValidateList(q); !error.empty()) return Fail(res, 400, error);
      json list = json::array();
      for (const MatchInfo& m : store.List(q)) {
        list.push_back({{"id", m.id}, {"name", m.name}, {"current", m.current}, {"max", m.max},
                        {"private", m.isPrivate}});
      }
      Answer(res, 200, json{{"matches", std::move(list)}});
    });

    http.Post(R"(/v1/matches/(\d{1,20})/join)", [this](const httplib::Request& req, httplib::Response& res) {
      json body;
      if (!ParseBody(req, res, body)) return;
      std::string password;
      Fields f(body);
      f.String("password", password, false);
      if (!f.error().empty()) return Fail(res, 400, f.error());
      if (password.size() > matchlimits::kPasswordBytes) return AnswerOutcome(res, MatchOutcome::Forbidden);
      uint64_t id;
      JoinInfo join;
      const MatchOutcome outcome = ParseId(req.matches[1], id) ? store.Join(id, password, join) : MatchOutcome::NotFound;
      if (outcome != MatchOutcome::Ok) return AnswerOutcome(res, outcome);
      Answer(res, 200, json{{"address", join.address}, {"port", join.port}});
    });

    http.Post(R"(/v1/matches/(\d{1,20})/heartbeat)", [this](const httplib::Request& req, httplib::Response& res) {
      json body;
      if (!ParseBody(req, res, body)) return;
      std::string token;
      int current = 0;
      Fields f(body);
      f.String("token", token, true);
      f.Int("current", current, 0, matchlimits::kMaxSize, true);
      if (!f.error().empty()) return Fail(res, 400, f.error());
      uint64_t id;
      AnswerOutcome(res, ParseId(req.matches[1], id) ? store.Heartbeat(id, token, current) : MatchOutcome::NotFound);
    });

    http.Delete(R"(/v1/matches/(\d{1,20}))", [this](const httplib::Request& req, httplib::Response& res) {
      uint64_t id;
      const std::string token = req.get_header_value("X-Host-Token");
      AnswerOutcome(res, ParseId(req.matches[1], id) ? store.Destroy(id, token) : MatchOutcome::NotFound);
    });
  }

  MatchStore store;
  httplib::Server http;
  std::thread thread;
  std::atomic<bool> serving{false};  // true until listen_after_bind() has returned
  uint16_t port = 0;
};

MatchmakingServer::MatchmakingServer(MatchmakingServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

MatchmakingServer::~MatchmakingServer() { Stop(); }

bool MatchmakingServer::Start(const std::string& address, uint16_t port) {
  if (impl_->thread.joinable()) return false;
  int bound = port;
  if (port == 0) {
    bound = impl_->http.bind_to_any_port(address);
  } else if (!impl_->http.bind_to_port(address, port)) {
    bound = -1;
  }
  if (bound <= 0) {
    Log::Error("Match maker cannot listen on " + address + ":" + std::to_string(port));
    return false;
  }
  impl_->port = static_cast<uint16_t>(bound);
  impl_->serving = true;
  impl_->thread = std::thread([this] {
    impl_->http.listen_after_bind();
    impl_->serving = false;
  });
  return true;
}

void MatchmakingServer::Stop() {
  if (!impl_->thread.joinable()) return;
  // stop() does nothing until the accept loop runs, so a Stop() right after Start() repeats it.
  while (impl_->serving) {
    impl_->http.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  impl_->thread.join();
  impl_->port = 0;
}

uint16_t MatchmakingServer::port() const { return impl_->port; }

}  // namespace norvo
