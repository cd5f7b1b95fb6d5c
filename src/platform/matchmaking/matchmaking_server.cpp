#include "platform/matchmaking/matchmaking_server.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/matchmaking/match_store.h"

namespace norvo {

namespace {

using nlohmann::json;

void Answer(HttpResponse& res, int status, const json& body) {
  res.status = status;
  res.body = body.dump();
}

// Replaces the whole response, so anything set on it earlier, headers included, is gone.
void Fail(HttpResponse& res, int status, std::string_view error) { res = ErrorResponse(status, error); }

// 429 with the whole seconds after which the same request may succeed.
void TooMany(HttpResponse& res, double waitSeconds, std::string_view what) {
  // Fail comes first because it overwrites the response; a header added before it would be lost.
  Fail(res, 429, what);
  // Rounded up, so that a client that waits as told does not come back too early, and never below
  // 1: a wait of 0.2 gives 1, a wait of 2.1 gives 3.
  res.headers.emplace_back("Retry-After", std::to_string(std::max<int64_t>(1, static_cast<int64_t>(std::ceil(waitSeconds)))));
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
      // An integer above 2^63-1 turns negative when read as int64_t and then fails the lower
      // bound, which is 0 or 1 for the callers here. 4.0 counts as a floating-point number and is
      // refused too.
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
    // After the first error each later read does nothing, so a handler can read its fields in a
    // row and check error() once at the end.
    if (!error_.empty()) return nullptr;
    auto it = j_.find(key);
    // An absent optional field leaves the caller's default untouched. A field that is present as
    // null is not absent: it goes on to the type check and fails there.
    if (it == j_.end()) {
      if (required) error_ = std::string(key) + " is missing";
      return nullptr;
    }
    return &*it;
  }
  void Wrong(const char* key, const std::string& what) { error_ = std::string(key) + " must be " + what; }

  // A reference, not a copy: the parsed body must outlive the Fields that reads it.
  const json& j_;
  std::string error_;
};

// The JSON object of a request body, or a 400 already answered.
bool ParseBody(const HttpRequest& req, HttpResponse& res, json& out) {
  // The false turns exceptions off, so malformed text comes back as a discarded value, which the
  // next line tests.
  out = json::parse(req.body, nullptr, false);
  if (out.is_discarded() || !out.is_object()) {
    Fail(res, 400, "body must be a JSON object");
    return false;
  }
  return true;
}

bool ParseId(std::string_view text, uint64_t& id) {
  // from_chars stops quietly at the first character it cannot use, so the end is compared as well:
  // "12x" would otherwise pass as 12.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  return ec == std::errc() && end == text.data() + text.size();
}

// A query integer: absent keeps the default; present must be plain decimal.
bool QueryInt(const HttpRequest& req, const char* key, int& out) {
  const std::string* v = req.Param(key);
  if (!v) return true;
  // A present but empty value fails here, as do "+5" and "5x". "-1" parses, so the range is left
  // to the caller.
  auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
  return ec == std::errc() && end == v->data() + v->size();
}

// "/v1/matches/{id}{tail}" with an id of 1-20 digits (it may still overflow: ParseId says so).
bool SplitMatchPath(std::string_view path, std::string_view& digits, std::string_view& tail) {
  constexpr std::string_view kPrefix = "/v1/matches/";
  if (path.substr(0, kPrefix.size()) != kPrefix) return false;
  path.remove_prefix(kPrefix.size());
  // For "/v1/matches/42/join" the digits are "42" and the tail is "/join". Both are views into the
  // caller's path and last only as long as it does. Twenty digits are enough for 2^64-1.
  const size_t n = std::find_if(path.begin(), path.end(), [](char c) { return c < '0' || c > '9'; }) - path.begin();
  if (n == 0 || n > 20) return false;
  digits = path.substr(0, n);
  tail = path.substr(n);
  return true;
}

// A JSON string: only what JSON must escape is escaped, the rest of the UTF-8 is kept as it is.
void AppendJsonString(std::string_view text, std::string& out) {
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// The listing's body, written straight into text: it is what the service answers most, and
// building a JSON document first cost it more than all the rest of the request.
std::string ListingJson(const std::vector<MatchInfo>& matches) {
  std::string out = R"({"matches":[)";
  out.reserve(16 + matches.size() * 96);
  for (const MatchInfo& m : matches) {
    if (&m != matches.data()) out += ',';
    out += R"({"current":)" + std::to_string(m.current) + R"(,"id":)" + std::to_string(m.id) +
           R"(,"max":)" + std::to_string(m.max) + R"(,"name":)";
    AppendJsonString(m.name, out);
    out += m.isPrivate ? R"(,"private":true})" : R"(,"private":false})";
  }
  out += "]}";
  return out;
}

// `wait`: how long a spent budget lasts, for TooMany.
void AnswerOutcome(HttpResponse& res, MatchOutcome outcome, double wait = 0, std::string_view tooMany = "") {
  switch (outcome) {
    case MatchOutcome::Ok: res.status = 204; return;
    case MatchOutcome::NotFound: return Fail(res, 404, "no such match");
    case MatchOutcome::Forbidden: return Fail(res, 403, "forbidden");
    case MatchOutcome::Invalid: return Fail(res, 400, "current must be 0-size");
    case MatchOutcome::Full: return Fail(res, 503, "too many matches");
    // Holding is freed by destroying a match or letting one expire.
    case MatchOutcome::OwnerFull: return TooMany(res, matchlimits::kExpirySeconds, "too many matches from this address");
    case MatchOutcome::TooMany: return TooMany(res, wait, tooMany);
    case MatchOutcome::Taken: break;  // the store draws another id; never answered
  }
  Fail(res, 500, "internal error");
}

}  // namespace

struct MatchmakingServer::Impl {
  explicit Impl(MatchmakingServerOptions o)
      : store(MakeMatchStore(o.store, std::move(o.clock), o.limits)),
        http(o.http, [this](HttpRequest req, HttpAnswer answer) { Serve(std::move(req), std::move(answer)); }) {}

  void Serve(HttpRequest req, HttpAnswer answer) {
    // The listing, what players ask most, never needs a thread of its own: the store waits for
    // Redis on the socket's own loop.
    if (req.path == "/v1/matches" && req.method == "GET") return List(req, answer);
    // Creates and joins may hash a password, which takes milliseconds; the rest only looks up,
    // unless the store is across the network.
    if (!store->Waits() && req.method != "POST") return answer.Send(Route(req));
    answer.OnWorker([this, req = std::move(req)] { return Route(req); });
  }

  // Said once per outage by the store; every answer until it is back is a plain 503.
  static HttpResponse Unavailable() { return ErrorResponse(503, "match store unavailable"); }

  HttpResponse Route(const HttpRequest& req) {
    HttpResponse res;
    try {
      RouteToStore(req, res);
    } catch (const StoreUnavailable&) {
      res = Unavailable();
    }
    return res;
  }

  void RouteToStore(const HttpRequest& req, HttpResponse& res) {
    std::string_view digits, tail;
    if (req.path == "/v1/matches") {
      if (req.method == "POST") return Create(req, res);
    } else if (SplitMatchPath(req.path, digits, tail)) {
      // 0 is no match's id; an id past 2^64 becomes it, and so names no match either.
      uint64_t id = 0;
      if (!ParseId(digits, id)) id = 0;
      if (tail == "/join" && req.method == "POST") return Join(req, id, res);
      if (tail == "/heartbeat" && req.method == "POST") return Heartbeat(req, id, res);
      if (tail.empty() && req.method == "DELETE") return Destroy(req, id, res);
    }
    Fail(res, 404, "no such resource");
  }

  void Create(const HttpRequest& req, HttpResponse& res) {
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
    if (m.address.empty()) m.address = req.remoteAddress;  // the host asked from where players reach it
    std::string error = f.error().empty() ? ValidateCreate(m) : f.error();
    if (!error.empty()) return Fail(res, 400, error);
    CreatedMatch created;
    double wait = 0;
    const MatchOutcome outcome = store->Create(m, req.remoteAddress, created, wait);
    if (outcome != MatchOutcome::Ok) return AnswerOutcome(res, outcome, wait, "too many matches created from this address");
    Answer(res, 201, json{{"id", created.id}, {"token", created.token}});
  }

  void List(const HttpRequest& req, const HttpAnswer& answer) {
    ListMatchesRequest q;
    int priv = 1;
    if (!QueryInt(req, "page", q.page) || !QueryInt(req, "size", q.size) || !QueryInt(req, "private", priv) ||
        (priv != 0 && priv != 1)) {
      return answer.Send(ErrorResponse(400, "page, size and private must be integers (private 0 or 1)"));
    }
    q.includePrivate = priv == 1;
    if (const std::string* filter = req.Param("filter")) q.filter = *filter;
    if (std::string error = ValidateList(q); !error.empty()) return answer.Send(ErrorResponse(400, error));
    store->ListOn(answer.loop(), q, [answer](std::optional<std::vector<MatchInfo>> matches) {
      answer.Send(matches ? HttpResponse{200, ListingJson(*matches), {}} : Unavailable());
    });
  }

  void Join(const HttpRequest& req, uint64_t id, HttpResponse& res) {
    json body;
    if (!ParseBody(req, res, body)) return;
    std::string password;
    Fields f(body);
    f.String("password", password, false);
    if (!f.error().empty()) return Fail(res, 400, f.error());
    JoinInfo join;
    double wait = 0;
    const MatchOutcome outcome = store->Join(id, password, req.remoteAddress, join, wait);
    if (outcome == MatchOutcome::Ok) return Answer(res, 200, json{{"address", join.address}, {"port", join.port}});
    AnswerOutcome(res, outcome, wait, "too many failed joins; wait before trying again");
  }

  void Heartbeat(const HttpRequest& req, uint64_t id, HttpResponse& res) {
    json body;
    if (!ParseBody(req, res, body)) return;
    std::string token;
    int current = 0;
    Fields f(body);
    f.String("token", token, true);
    f.Int("current", current, 0, matchlimits::kMaxSize, true);
    if (!f.error().empty()) return Fail(res, 400, f.error());
    AnswerOutcome(res, store->Heartbeat(id, secrets::Sha256(token), current));
  }

  void Destroy(const HttpRequest& req, uint64_t id, HttpResponse& res) {
    const std::string* token = req.Header("x-host-token");
    AnswerOutcome(res, store->Destroy(id, secrets::Sha256(token ? *token : std::string())));
  }

  std::unique_ptr<MatchStore> store;
  HttpServer http;  // last: its threads call into everything above
};

MatchmakingServer::MatchmakingServer(MatchmakingServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

MatchmakingServer::~MatchmakingServer() { Stop(); }

bool MatchmakingServer::Start(const std::string& address, uint16_t port) { return impl_->http.Start(address, port); }

// Touches the HTTP server only: the matches and budgets stay in the Impl until it is destroyed.
void MatchmakingServer::Stop() { impl_->http.Stop(); }

uint16_t MatchmakingServer::port() const { return impl_->http.port(); }

}  // namespace norvo
