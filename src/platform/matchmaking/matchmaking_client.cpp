/*
 * Runs each call to the match maker as one blocking HTTP exchange on a thread of its own and
 * returns the result on the thread that calls Poll(). A public method prepares the request and
 * passes Launch() a piece of work; that work checks the status and the JSON, binds the answer to
 * the callback and leaves it in a queue guarded by the mutex. Poll() empties the queue, so
 * callbacks wait until the owner calls it. The public methods belong to one thread, because the
 * thread list and the pending count are not locked. Failures reach the same callback as successes.
 */
#include "platform/matchmaking/matchmaking_client.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <list>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

namespace norvo {

namespace {

using nlohmann::json;

struct HttpReply {
  // Stays 0 when no answer came, which matches none of the success codes the callers test for.
  int status = 0;
  std::string body;
  std::string error;  // set when no HTTP answer came
};

// The service's error text of a failed answer, or a description of the status.
std::string ErrorOf(const HttpReply& r) {
  if (!r.error.empty()) return r.error;
  // With exceptions off, a body that is not JSON gives a discarded value, which is no object. A
  // 502 with an HTML page thus reads "HTTP 502".
  json j = json::parse(r.body, nullptr, false);
  if (j.is_object() && j.contains("error") && j["error"].is_string()) return j["error"].get<std::string>();
  return "HTTP " + std::to_string(r.status);
}

template <typename T>
MatchmakingAnswer<T> Failure(const HttpReply& r) {
  MatchmakingAnswer<T> a;
  a.status = r.status;
  a.error = ErrorOf(r);
  return a;
}

// For an answer with the right status whose body lacks the expected fields; the status is kept.
template <typename T>
MatchmakingAnswer<T> Nonsense(int status) {
  MatchmakingAnswer<T> a;
  a.status = status;
  a.error = "unreadable answer from the match maker";
  return a;
}

// contains() is false for anything but an object, so these also take a discarded parse result or
// an array. The parser stores whole numbers from 0 up as unsigned, so -1 and 1.5 fail.
bool IsUInt(const json& j, const char* key) { return j.contains(key) && j[key].is_number_unsigned(); }
bool IsString(const json& j, const char* key) { return j.contains(key) && j[key].is_string(); }

}  // namespace

struct MatchmakingClient::Impl {
  MatchmakingClientSettings settings;
  std::string host;
  uint16_t port = 0;
  bool endpointValid = false;

  struct Running {
    std::thread thread;
    // Shared by the list entry and the thread, which may already run before the entry is in the
    // list.
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::list<Running> running;  // touched by the owner's thread only

  mutable std::mutex mutex;
  std::deque<std::function<void()>> done;  // finished answers, callback bound
  int pendingCount = 0;                    // owner's thread only

  // Runs one HTTP exchange; called on a request thread.
  HttpReply Exchange(const char* method, const std::string& path, const std::string& body,
                     const httplib::Headers& headers = {}, const httplib::Params& params = {}) const {
    HttpReply out;
    if (!endpointValid) {
      out.error = "bad match maker endpoint \"" + settings.endpoint + "\"";
      return out;
    }
    httplib::Client cli(host, port);
    // Keeps fractions of a second: 1.5 becomes 1500000 microseconds.
    auto us = [](double s) { return std::chrono::microseconds(static_cast<int64_t>(s * 1e6)); };
    cli.set_connection_timeout(us(settings.connectTimeout));
    cli.set_read_timeout(us(settings.requestTimeout));
    cli.set_write_timeout(us(settings.requestTimeout));
    // Query parameters go out with GET only and a body with POST only; any other method name is
    // sent as POST.
    httplib::Result r = std::string_view(method) == "GET"      ? cli.Get(path, params, headers)
                        : std::string_view(method) == "DELETE" ? cli.Delete(path, headers)
                                                               : cli.Post(path, headers, body, "application/json");
    if (!r) {
      out.error = "match maker unreachable (" + httplib::to_string(r.error()) + ")";
      return out;
    }
    out.status = r->status;
    out.body = r->body;
    return out;
  }

  // Starts `work` on its own thread; what it returns is the call of the callback, run by Poll().
  void Launch(std::function<std::function<void()>()> work) {
    // Raised here and lowered by Poll(), so it also counts answers that are queued but not yet
    // delivered.
    ++pendingCount;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The answer is queued before the flag is set, so a thread seen as finished has nothing left
    // to hand over and its join is short.
    running.push_back(Running{std::thread([this, work = std::move(work), finished] {
                                std::function<void()> answer = work();
                                {
                                  std::lock_guard lock(mutex);
                                  done.push_back(std::move(answer));
                                }
                                *finished = true;
                              }),
                              finished});
  }

  // The closure owns both callback and answer, so it outlives the request thread. An empty
  // callback is allowed; its answer is dropped but still counted by Poll().
  template <typename T>
  static std::function<void()> Deliver(Callback<T> cb, MatchmakingAnswer<T> answer) {
    return [cb = std::move(cb), answer = std::move(answer)] {
      if (cb) cb(answer);
    };
  }
};

MatchmakingClient::MatchmakingClient(MatchmakingClientSettings settings) : impl_(std::make_unique<Impl>()) {
  impl_->settings = std::move(settings);
  // Port 0 cannot be connected to, so it counts as a bad endpoint. Nothing is reported here: each
  // later call gets the error through its callback.
  impl_->endpointValid = ParseHostPort(impl_->settings.endpoint, impl_->host, impl_->port) && impl_->port != 0;
}

MatchmakingClient::~MatchmakingClient() {
  // The request threads use a plain pointer to Impl, so they must end before it is freed. This can
  // block until their exchanges finish or time out. Answers still queued are discarded without
  // calling back.
  for (auto& r : impl_->running) r.thread.join();
}

void MatchmakingClient::CreateMatch(const CreateMatchRequest& request, Callback<CreatedMatch> done) {
  // By default dump() throws on text that is not valid UTF-8; the replace handler puts U+FFFD in
  // place of the bad bytes.
  const std::string body = json{{"name", request.name},         {"size", request.size},
                                {"advertised", request.advertised}, {"password", request.password},
                                {"address", request.address},   {"port", request.port}}
                               .dump(-1, ' ', false, json::error_handler_t::replace);
  impl_->Launch([impl = impl_.get(), body, done = std::move(done)] {
    const HttpReply r = impl->Exchange("POST", "/v1/matches", body);
    if (r.status != 201) return Impl::Deliver(done, Failure<CreatedMatch>(r));
    json j = json::parse(r.body, nullptr, false);
    if (!IsUInt(j, "id") || !IsString(j, "token")) return Impl::Deliver(done, Nonsense<CreatedMatch>(r.status));
    MatchmakingAnswer<CreatedMatch> a{true, r.status, "", {j["id"].get<uint64_t>(), j["token"].get<std::string>()}};
    return Impl::Deliver(done, std::move(a));
  });
}

void MatchmakingClient::ListMatches(const ListMatchesRequest& request, Callback<std::vector<MatchInfo>> done) {
  // Kept as raw values, since httplib encodes them when it builds the query.
  httplib::Params params{{"page", std::to_string(request.page)},
                         {"size", std::to_string(request.size)},
                         {"filter", request.filter},
                         {"private", request.includePrivate ? "1" : "0"}};
  impl_->Launch([impl = impl_.get(), params = std::move(params), done = std::move(done)] {
    using List = std::vector<MatchInfo>;
    const HttpReply r = impl->Exchange("GET", "/v1/matches", "", {}, params);
    if (r.status != 200) return Impl::Deliver(done, Failure<List>(r));
    json j = json::parse(r.body, nullptr, false);
    if (!j.is_object() || !j.contains("matches") || !j["matches"].is_array()) {
      return Impl::Deliver(done, Nonsense<List>(r.status));
    }
    MatchmakingAnswer<List> a{true, r.status, "", {}};
    for (const json& m : j["matches"]) {
      // One malformed entry rejects the whole answer, so a caller never gets a partial list.
      if (!IsUInt(m, "id") || !IsString(m, "name") || !IsUInt(m, "current") || !IsUInt(m, "max") ||
          !m.contains("private") || !m["private"].is_boolean()) {
        return Impl::Deliver(done, Nonsense<List>(r.status));
      }
      a.value.push_back({m["id"].get<uint64_t>(), m["name"].get<std::string>(), m["current"].get<int>(),
                         m["max"].get<int>(), m["private"].get<bool>()});
    }
    return Impl::Deliver(done, std::move(a));
  });
}

void MatchmakingClient::JoinMatch(uint64_t id, const std::string& password, Callback<JoinInfo> done) {
  const std::string body = json{{"password", password}}.dump(-1, ' ', false, json::error_handler_t::replace);
  impl_->Launch([impl = impl_.get(), id, body, done = std::move(done)] {
    const HttpReply r = impl->Exchange("POST", "/v1/matches/" + std::to_string(id) + "/join", body);
    if (r.status != 200) return Impl::Deliver(done, Failure<JoinInfo>(r));
    json j = json::parse(r.body, nullptr, false);
    // The range is checked before the cast to 16 bits, which would turn 70000 into 4464.
    if (!IsString(j, "address") || !IsUInt(j, "port") || j["port"].get<uint64_t>() > 65535) {
      return Impl::Deliver(done, Nonsense<JoinInfo>(r.status));
    }
    MatchmakingAnswer<JoinInfo> a{true, r.status, "",
                                  {j["address"].get<std::string>(), static_cast<uint16_t>(j["port"].get<uint64_t>())}};
    return Impl::Deliver(done, std::move(a));
  });
}

void MatchmakingClient::SendHeartbeat(uint64_t id, const std::string& token, int current, Callback<NoValue> done) {
  const std::string body = json{{"token", token}, {"current", current}}.dump();
  impl_->Launch([impl = impl_.get(), id, body, done = std::move(done)] {
    const HttpReply r = impl->Exchange("POST", "/v1/matches/" + std::to_string(id) + "/heartbeat", body);
    // 204 carries no body, so the status alone decides.
    if (r.status != 204) return Impl::Deliver(done, Failure<NoValue>(r));
    return Impl::Deliver(done, MatchmakingAnswer<NoValue>{true, r.status, "", {}});
  });
}

void MatchmakingClient::DestroyMatch(uint64_t id, const std::string& token, Callback<NoValue> done) {
  impl_->Launch([impl = impl_.get(), id, token, done = std::move(done)] {
    // The token travels in a header, as Exchange() sends no body with DELETE.
    const HttpReply r = impl->Exchange("DELETE", "/v1/matches/" + std::to_string(id), "", {{"X-Host-Token", token}});
    if (r.status != 204) return Impl::Deliver(done, Failure<NoValue>(r));
    return Impl::Deliver(done, MatchmakingAnswer<NoValue>{true, r.status, "", {}});
  });
}

int MatchmakingClient::Poll() {
  // Reaps threads before taking the queue. A thread that has queued its answer but not yet set the
  // flag is left for a later Poll().
  for (auto it = impl_->running.begin(); it != impl_->running.end();) {
    if (*it->finished) {
      it->thread.join();
      it = impl_->running.erase(it);
    } else {
      ++it;
    }
  }
  std::deque<std::function<void()>> ready;
  {
    std::lock_guard lock(impl_->mutex);
    // Swapping keeps the lock short and lets callbacks run without it, so request threads can
    // queue answers meanwhile.
    ready.swap(impl_->done);
  }
  // A callback may start new operations; those are answered by a later Poll().
  for (auto& answer : ready) {
    // Lowered first, so pending() called inside a callback no longer counts the operation being
    // answered.
    --impl_->pendingCount;
    answer();
  }
  return static_cast<int>(ready.size());
}

int MatchmakingClient::pending() const { return impl_->pendingCount; }

}  // namespace norvo
