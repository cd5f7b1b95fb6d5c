// The service's HTTP API, served in-process on a free loopback port with a clock the test moves.
// What a store decides runs against both stores (MatchmakingService/memory and /redis, on a
// redis-server the test starts); the HTTP layer's own behaviour runs once (MatchmakingHttp).
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>
#include <tuple>
#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/matchmaking/matchmaking_server.h"
#include "platform/matchmaking/redis_pipe.h"
#include "platform/matchmaking/secrets.h"
#include "../../support/redis_process.h"
#include "raw_http.h"
#include "redis_relay.h"

namespace norvo {
namespace {

using nlohmann::json;
using testing::Ask;
using testing::RawConnection;
using testing::RawReply;

// An HTTP answer taken apart. `status` stays 0 when none came, and `raw` keeps the text for
// failure messages when `body` could not be parsed.
struct Reply {
  int status = 0;
  json body;
  std::string raw;
};

// One Redis for all the tests of a process, emptied before each.
testing::RedisProcess& SharedRedis() {
  static testing::RedisProcess redis;
  return redis;
}

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { StartWith({}); }

  // (Re)starts the service with `options` on the test's clock and the test's store.
  void StartWith(MatchmakingServerOptions options) {
    options.clock = [this] { return now.load(); };
    options.store = store;
    if (!store.empty()) {
      ASSERT_TRUE(SharedRedis().running()) << "redis-server did not start";
      ASSERT_TRUE(SharedRedis().Flush());
    }
    server.reset();
    server = Serve(std::move(options));
    ASSERT_TRUE(server);
    http = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    http->set_connection_timeout(2);
    http->set_read_timeout(5);
  }

  // A further instance on the same clock and store (null when it does not start).
  std::unique_ptr<MatchmakingServer> Serve(MatchmakingServerOptions options) {
    options.clock = [this] { return now.load(); };
    options.store = store;
    auto s = std::make_unique<MatchmakingServer>(std::move(options));
    return s->Start("127.0.0.1", 0) ? std::move(s) : nullptr;
  }

  static Reply From(const httplib::Result& r) {
    Reply out;
    if (!r) return out;
    out.status = r->status;
    out.raw = r->body;
    // With exceptions switched off, text that is not JSON gives a discarded value, for which
    // is_object() is false. The empty body of a 204 ends up the same way.
    out.body = json::parse(r->body, nullptr, false);
    return out;
  }
  Reply Post(const std::string& path, const std::string& body) {
    return From(http->Post(path, body, "application/json"));
  }
  Reply Get(const std::string& pathAndQuery) { return From(http->Get(pathAndQuery)); }
  Reply Delete(const std::string& path, const std::string& token) {
    return From(http->Delete(path, {{"X-Host-Token", token}}));
  }

  // Creates a match and returns {id, token}.
  std::pair<uint64_t, std::string> Create(const std::string& name, const std::string& password = "",
                                          bool advertised = true, int size = 4) {
    Reply r = Post("/v1/matches", json{{"name", name}, {"size", size}, {"advertised", advertised},
                                       {"password", password}, {"address", "10.0.0.5"}, {"port", 7777}}
                                      .dump());
    EXPECT_EQ(r.status, 201) << r.raw;
    // The two values every later step needs: the id goes into the path, and the token proves to
    // the service that the caller is the host.
    return {r.body.value("id", uint64_t{0}), r.body.value("token", std::string())};
  }
  // The names in the order in which the service lists them, since the tests check order as well as
  // content.
  std::vector<std::string> ListedNames(const std::string& query) {
    Reply r = Get("/v1/matches" + query);
    EXPECT_EQ(r.status, 200) << r.raw;
    std::vector<std::string> names;
    for (const json& m : r.body["matches"]) names.push_back(m["name"]);
    return names;
  }
  static std::string Path(uint64_t id, const char* tail = "") { return "/v1/matches/" + std::to_string(id) + tail; }

  std::atomic<double> now{1000.0};
  std::string store;  // "" for memory
  std::unique_ptr<MatchmakingServer> server;
  std::unique_ptr<httplib::Client> http;
};

class MatchmakingService : public ServiceTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "redis") store = SharedRedis().url();
    ServiceTest::SetUp();
  }
};

INSTANTIATE_TEST_SUITE_P(Stores, MatchmakingService, ::testing::Values("memory", "redis"),
                         [](const auto& info) { return info.param; });

using MatchmakingHttp = ServiceTest;

TEST_P(MatchmakingService, ListsMatchesWithoutTheirPasswordsAndJoinsByPassword) {
  auto [openId, openToken] = Create(R"(Open "game" \ für alle)");
  auto [lockedId, lockedToken] = Create("Locked game", "s3cret-pw");
  EXPECT_NE(openId, lockedId);
  EXPECT_EQ(openToken.size(), 64u);
  EXPECT_NE(openToken, lockedToken);

  Reply list = Get("/v1/matches");
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.body, json::parse(R"({"matches":[
      {"id":)" + std::to_string(openId) + R"(,"name":"Open \"game\" \\ für alle","current":0,"max":4,"private":false},
      {"id":)" + std::to_string(lockedId) + R"(,"name":"Locked game","current":0,"max":4,"private":true}]})"));
  EXPECT_EQ(list.raw.find("s3cret"), std::string::npos);

  EXPECT_EQ(Post(Path(openId, "/join"), "{}").body, (json{{"address", "10.0.0.5"}, {"port", 7777}}));
  Reply right = Post(Path(lockedId, "/join"), R"({"password":"s3cret-pw"})");
  EXPECT_EQ(right.status, 200);
  EXPECT_EQ(right.body["port"], 7777);
  for (const char* wrong : {R"({"password":"s3cret-pW"})", R"({"password":""})", "{}"}) {
    Reply r = Post(Path(lockedId, "/join"), wrong);
    EXPECT_EQ(r.status, 403) << wrong;
    EXPECT_TRUE(r.body["error"].is_string());
  }
  EXPECT_EQ(Post(Path(lockedId + 100, "/join"), "{}").status, 404);
  EXPECT_EQ(Post("/v1/matches/99999999999999999999/join", "{}").status, 404);  // above 2^64
}

TEST_P(MatchmakingService, ListPagesFiltersAndLeavesOutWhatIsNotAdvertised) {
  for (const char* name : {"Alpha one", "beta", "ALPHA two", "gamma", "alphabet"}) Create(name);
  Create("alpha private", "pw");
  auto [hiddenId, hiddenToken] = Create("alpha hidden", "", false);

  using Names = std::vector<std::string>;
  EXPECT_EQ(ListedNames("?size=2"), (Names{"Alpha one", "beta"}));
  EXPECT_EQ(ListedNames("?size=2&page=1"), (Names{"ALPHA two", "gamma"}));
  EXPECT_EQ(ListedNames("?size=2&page=2"), (Names{"alphabet", "alpha private"}));
  EXPECT_EQ(ListedNames("?size=2&page=3"), Names{});
  EXPECT_EQ(ListedNames("?filter=alpha"), (Names{"Alpha one", "ALPHA two", "alphabet", "alpha private"}));
  EXPECT_EQ(ListedNames("?filter=alpha&private=0"), (Names{"Alpha one", "ALPHA two", "alphabet"}));
  EXPECT_EQ(ListedNames("?filter=ALPHA%20T"), Names{"ALPHA two"});
  EXPECT_EQ(ListedNames("?filter=alpha&size=1&page=2"), Names{"alphabet"});
  // Not listed, but whoever knows the id may join.
  EXPECT_EQ(Post(Path(hiddenId, "/join"), "{}").status, 200);
}

TEST_P(MatchmakingService, EmptyAddressMeansWhereTheHostAskedFrom) {
  Reply r = Post("/v1/matches", R"({"name":"lan","size":2,"port":7000})");
  ASSERT_EQ(r.status, 201);
  Reply join = Post(Path(r.body["id"], "/join"), "{}");
  EXPECT_EQ(join.body, (json{{"address", "127.0.0.1"}, {"port", 7000}}));
}

TEST_P(MatchmakingService, HeartbeatsNeedTheTokenAndKeepTheMatchAlive) {
  auto [id, token] = Create("kept");
  EXPECT_EQ(Post(Path(id, "/heartbeat"), json{{"token", token}, {"current", 3}}.dump()).status, 204);
  EXPECT_EQ(Get("/v1/matches").body["matches"][0]["current"], 3);

  EXPECT_EQ(Post(Path(id, "/heartbeat"), json{{"token", std::string(64, 'a')}, {"current", 1}}.dump()).status, 403);
  EXPECT_EQ(Post(Path(id, "/heartbeat"), json{{"token", token}, {"current", 5}}.dump()).status, 400);  // max is 4
  EXPECT_EQ(Post(Path(id + 1, "/heartbeat"), json{{"token", token}, {"current", 1}}.dump()).status, 404);
  EXPECT_EQ(Get("/v1/matches").body["matches"][0]["current"], 3);

  now = now + 29;
  EXPECT_EQ(Post(Path(id, "/heartbeat"), json{{"token", token}, {"current", 2}}.dump()).status, 204);
  now = now + 29;
  EXPECT_EQ(ListedNames(""), std::vector<std::string>{"kept"});
}

TEST_P(MatchmakingService, MatchWithoutHeartbeatsDisappearsAfterThirtySeconds) {
  auto [quiet, quietToken] = Create("quiet");
  now = now + 10;
  auto [fresh, freshToken] = Create("fresh");
  now = now + 19.9;
  EXPECT_EQ(ListedNames(""), (std::vector<std::string>{"quiet", "fresh"}));
  now = now + 0.1;  // 30 s since "quiet" was created
  EXPECT_EQ(ListedNames(""), std::vector<std::string>{"fresh"});
  EXPECT_EQ(Post(Path(quiet, "/join"), "{}").status, 404);
  EXPECT_EQ(Post(Path(quiet, "/heartbeat"), json{{"token", quietToken}, {"current", 1}}.dump()).status, 404);
  EXPECT_EQ(Delete(Path(quiet), quietToken).status, 404);
}

TEST_P(MatchmakingService, OnlyTheHostTokenDeletes) {
  auto [id, token] = Create("mine");
  auto [otherId, otherToken] = Create("theirs");
  EXPECT_EQ(Delete(Path(id), otherToken).status, 403);
  EXPECT_EQ(From(http->Delete(Path(id))).status, 403);  // no header at all
  EXPECT_EQ(ListedNames("").size(), 2u);
  EXPECT_EQ(Delete(Path(id), token).status, 204);
  EXPECT_EQ(ListedNames(""), std::vector<std::string>{"theirs"});
  EXPECT_EQ(Delete(Path(id), token).status, 404);
}

TEST_P(MatchmakingService, MalformedRequestsGetAJsonError) {
  struct Case {
    const char* name;
    const char* path;
    const char* body;  // null: a GET of `path`
  };
  // 65 characters between quotes.
  std::string longName(67, 'n'), longPassword(67, 'p');
  longName.front() = longName.back() = longPassword.front() = longPassword.back() = '"';
  const std::string tooLongName = R"({"name":)" + longName + R"(,"size":4,"port":7777})";
  const std::string tooLongPassword = R"({"name":"a","size":4,"port":7777,"password":)" + longPassword + "}";
  const Case cases[] = {
      {"not JSON", "/v1/matches", "{name"},
      {"not an object", "/v1/matches", R"(["a",4])"},
      {"no name", "/v1/matches", R"({"size":4,"port":7777})"},
      {"empty name", "/v1/matches", R"({"name":"","size":4,"port":7777})"},
      {"name too long", "/v1/matches", tooLongName.c_str()},
      {"name with a control character", "/v1/matches", R"({"name":"a\u0007b","size":4,"port":7777})"},
      {"name not a string", "/v1/matches", R"({"name":5,"size":4,"port":7777})"},
      {"size zero", "/v1/matches", R"({"name":"a","size":0,"port":7777})"},
      {"size above 64", "/v1/matches", R"({"name":"a","size":65,"port":7777})"},
      {"size as text", "/v1/matches", R"({"name":"a","size":"4","port":7777})"},
      {"size fractional", "/v1/matches", R"({"name":"a","size":4.5,"port":7777})"},
      {"no port", "/v1/matches", R"({"name":"a","size":4})"},
      {"port zero", "/v1/matches", R"({"name":"a","size":4,"port":0})"},
      {"port above 65535", "/v1/matches", R"({"name":"a","size":4,"port":65536})"},
      {"password too long", "/v1/matches", tooLongPassword.c_str()},
      {"address with a path", "/v1/matches", R"({"name":"a","size":4,"port":1,"address":"h/../x"})"},
      {"advertised as text", "/v1/matches", R"({"name":"a","size":4,"port":1,"advertised":"yes"})"},
      {"join body not JSON", "/v1/matches/1/join", "password"},
      {"join password not a string", "/v1/matches/1/join", R"({"password":123})"},
      {"heartbeat without token", "/v1/matches/1/heartbeat", R"({"current":1})"},
      {"heartbeat current negative", "/v1/matches/1/heartbeat", R"({"token":"t","current":-1})"},
      {"list page negative", "/v1/matches?page=-1", nullptr},
      {"list page not a number", "/v1/matches?page=abc", nullptr},
      {"list size zero", "/v1/matches?size=0", nullptr},
      {"list size above 100", "/v1/matches?size=101", nullptr},
      {"list private 2", "/v1/matches?private=2", nullptr},
      {"list filter too long", "/v1/matches?filter=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", nullptr},
  };
  Create("present");  // so that a bad join or heartbeat is refused for its body, not a missing match
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reply r = c.body ? Post(c.path, c.body) : Get(c.path);
    EXPECT_EQ(r.status, 400) << r.raw;
    ASSERT_TRUE(r.body.is_object()) << r.raw;
    EXPECT_TRUE(r.body["error"].is_string());
  }
  EXPECT_EQ(ListedNames(""), std::vector<std::string>{"present"});

  Reply big = Post("/v1/matches", std::string(5000, ' '));
  EXPECT_EQ(big.status, 413);
  EXPECT_TRUE(big.body["error"].is_string());
  Reply unknown = Get("/v1/rooms");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_TRUE(unknown.body["error"].is_string());
}

TEST_F(MatchmakingHttp, BodiesPastTheLimitAreRefusedHoweverTheyAreFramed) {
  const std::string create = R"({"name":"chunked","size":2,"port":7000})";
  std::string tenKilobytes;
  for (int i = 0; i < 10; ++i) tenKilobytes += "400\r\n" + std::string(1024, ' ') + "\r\n";
  struct Case {
    const char* name;
    std::string headers;  // after the request line
    std::string body;
    int status;
  };
  const std::string chunked = "Transfer-Encoding: chunked\r\n";
  const Case cases[] = {
      // Only the head is sent: a 413 that arrives proves the body was not waited for.
      {"declared length past the limit", "Content-Length: 5000\r\n", "", 413},
      {"chunked body of 10 KB", chunked, tenKilobytes + "0\r\n\r\n", 413},
      {"chunk announcing 256 MiB", chunked, "10000000\r\n" + std::string(1024, ' '), 413},
      {"chunked body within the limit", chunked,
       "5\r\n" + create.substr(0, 5) + "\r\n" + (std::stringstream() << std::hex << create.size() - 5).str() +
           "\r\n" + create.substr(5) + "\r\n0\r\n\r\n",
       201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection conn(server->port());
    ASSERT_TRUE(conn.Send("POST /v1/matches HTTP/1.1\r\nHost: t\r\n" + c.headers + "\r\n" + c.body));
    RawReply r = conn.Read();
    EXPECT_EQ(r.status, c.status) << r.head << r.body;
    EXPECT_TRUE(json::parse(r.body, nullptr, false).is_object()) << r.body;
  }
  EXPECT_EQ(ListedNames(""), std::vector<std::string>{"chunked"});
}

TEST_F(MatchmakingHttp, KeepAliveAnswersPipelinedRequestsInOrder) {
  Create("one");
  RawConnection conn(server->port());
  ASSERT_TRUE(conn.Send(testing::RequestText("GET", "/v1/matches") + testing::RequestText("GET", "/v1/nothing") +
                        testing::RequestText("GET", "/v1/matches?size=1")));
  EXPECT_EQ(conn.Read().status, 200);
  EXPECT_EQ(conn.Read().status, 404);
  RawReply last = conn.Read();
  EXPECT_EQ(last.status, 200);
  EXPECT_EQ(json::parse(last.body)["matches"][0]["name"], "one");
}

TEST_F(MatchmakingHttp, SlowAndIdleConnectionsAreCutWhileOthersAreServed) {
  MatchmakingServerOptions o;
  o.http.requestSeconds = 0.4;
  o.http.idleSeconds = 0.4;
  o.http.ioThreads = 1;
  o.http.workerThreads = 1;
  StartWith(o);
  std::vector<std::unique_ptr<RawConnection>> idle, slow;
  for (int i = 0; i < 30; ++i) idle.push_back(std::make_unique<RawConnection>(server->port(), "127.0.0.2"));
  for (int i = 0; i < 8; ++i) slow.push_back(std::make_unique<RawConnection>(server->port(), "127.0.0.3"));
  const std::string head = testing::RequestText("GET", "/v1/matches");
  // Each slow client sends a byte of its head every 50 ms: never quiet, never done.
  bool served = true;
  for (size_t byte = 0; byte < 16; ++byte) {
    for (auto& c : slow) c->Send(head.substr(byte, 1));
    served = served && Get("/v1/matches").status == 200;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(served);
  for (auto& c : slow) EXPECT_TRUE(c->ClosedWithin(1.0));
  for (auto& c : idle) EXPECT_TRUE(c->ClosedWithin(1.0));
}

TEST_F(MatchmakingHttp, ConnectionsFromOneAddressAreCapped) {
  MatchmakingServerOptions o;
  o.http.connectionsPerAddress = 3;
  StartWith(o);
  std::vector<std::unique_ptr<RawConnection>> held;
  // Each is answered once, so it is surely accepted: the I/O threads accept in no set order.
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<RawConnection>(server->port(), "127.0.0.2"));
    ASSERT_TRUE(held.back()->Send(testing::RequestText("GET", "/v1/matches")));
    EXPECT_EQ(held.back()->Read().status, 200);
  }
  EXPECT_EQ(Ask(server->port(), "127.0.0.2", "GET", "/v1/matches").status, 0);  // the fourth is closed
  EXPECT_EQ(Ask(server->port(), "127.0.0.1", "GET", "/v1/matches").status, 200);
  ASSERT_TRUE(held[0]->Send(testing::RequestText("GET", "/v1/matches")));
  EXPECT_EQ(held[0]->Read().status, 200);  // the admitted ones are served
  held.pop_back();
  EXPECT_TRUE(testing::PollUntilTrue([&] { return Ask(server->port(), "127.0.0.2", "GET", "/v1/matches").status == 200; }));
}

TEST_P(MatchmakingService, FailedJoinsAreLimitedPerAddressAndPerMatch) {
  MatchmakingServerOptions o;
  o.limits.guessesPerAddress = 3;
  o.limits.guessesPerMatch = 5;
  StartWith(o);
  auto [id, token] = Create("vault", "right");
  const std::string join = Path(id, "/join");
  auto guess = [&](const char* from, const char* password) {
    return Ask(server->port(), from, "POST", join, json{{"password", password}}.dump());
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(guess("127.0.0.2", "wrong").status, 403);
  RawReply blocked = guess("127.0.0.2", "right");  // even the right password waits now
  EXPECT_EQ(blocked.status, 429);
  EXPECT_EQ(blocked.Header("Retry-After"), "20");  // 3 a minute: one back every 20 s
  EXPECT_TRUE(json::parse(blocked.body)["error"].is_string());

  // Other addresses share the match's budget of 5.
  EXPECT_EQ(guess("127.0.0.3", "wrong").status, 403);
  EXPECT_EQ(guess("127.0.0.4", "wrong").status, 403);
  EXPECT_EQ(guess("127.0.0.5", "right").status, 429);
  EXPECT_EQ(guess("127.0.0.1", "right").status, 429);
  // Leading zeros name the same match, and its budget.
  EXPECT_EQ(Ask(server->port(), "127.0.0.7", "POST", "/v1/matches/000" + std::to_string(id) + "/join",
                R"({"password":"wrong"})")
                .status,
            429);

  // Walking ids costs guesses too.
  for (uint64_t other : {id + 1, id + 2, id + 3}) {
    EXPECT_EQ(Ask(server->port(), "127.0.0.6", "POST", Path(other, "/join"), "{}").status, 404);
  }
  EXPECT_EQ(Ask(server->port(), "127.0.0.6", "POST", Path(id + 4, "/join"), "{}").status, 429);

  now = now + 20;
  EXPECT_EQ(guess("127.0.0.2", "right").status, 200);
  EXPECT_EQ(guess("127.0.0.2", "right").status, 200);  // a right password costs nothing
}

TEST_P(MatchmakingService, CreatesAndHeldMatchesAreLimitedPerAddress) {
  MatchmakingServerOptions o;
  o.limits.createsPerAddress = 4;
  o.limits.matchesPerAddress = 2;
  StartWith(o);
  auto create = [&](const char* from) {
    return Ask(server->port(), from, "POST", "/v1/matches", R"({"name":"m","size":2,"port":7000})");
  };
  RawReply first = create("127.0.0.2");
  ASSERT_EQ(first.status, 201);
  EXPECT_EQ(create("127.0.0.2").status, 201);
  RawReply held = create("127.0.0.2");
  EXPECT_EQ(held.status, 429);
  EXPECT_EQ(held.Header("Retry-After"), "30");
  EXPECT_EQ(create("127.0.0.3").status, 201);  // others are not held back

  const json created = json::parse(first.body);
  EXPECT_EQ(Ask(server->port(), "127.0.0.2", "DELETE", Path(created["id"]), "",
                "X-Host-Token: " + created["token"].get<std::string>() + "\r\n")
                .status,
            204);
  EXPECT_EQ(create("127.0.0.2").status, 201);
  RawReply tooFast = create("127.0.0.2");  // the fifth create within the minute
  EXPECT_EQ(tooFast.status, 429);
  EXPECT_EQ(tooFast.Header("Retry-After"), "15");
  EXPECT_EQ(ListedNames("").size(), 3u);
}

TEST_P(MatchmakingService, MatchIdsAreRandomAndListedInCreationOrder) {
  std::vector<uint64_t> ids;
  for (const char* name : {"a", "b", "c", "d", "e"}) ids.push_back(Create(name).first);
  std::vector<uint64_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 1; i < sorted.size(); ++i) EXPECT_GT(sorted[i] - sorted[i - 1], 1000u) << "ids close together";
  for (uint64_t id : ids) {
    EXPECT_LT(id, uint64_t{1} << 53);  // exact in every JSON reader
    EXPECT_EQ(Post(Path(id + 1, "/join"), "{}").status, 404);
  }
  EXPECT_EQ(ListedNames(""), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

// Requests that race for one thing, sent at once from many threads to the instances (one on
// memory, two sharing Redis): exactly as many win as the limit allows, and a match expires once.
TEST_P(MatchmakingService, RacingRequestsNeverPassALimit) {
  MatchmakingServerOptions o;
  o.limits.matchesPerAddress = 1;
  o.limits.createsPerAddress = 1000;
  o.limits.guessesPerMatch = 5;
  StartWith(o);
  std::vector<uint16_t> ports = {server->port()};
  std::unique_ptr<MatchmakingServer> second;
  if (GetParam() == "redis") {
    second = Serve(o);
    ASSERT_TRUE(second);
    ports.push_back(second->port());
  }
  constexpr int kRacers = 16;
  // The statuses of `kRacers` requests made at once; racer i asks instance i % instances.
  auto race = [&](const std::function<RawReply(int racer, uint16_t port)>& ask) {
    std::vector<int> statuses(kRacers);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int i = 0; i < kRacers; ++i) {
      threads.emplace_back([&, i] {
        ++ready;
        while (ready < kRacers) std::this_thread::yield();
        statuses[static_cast<size_t>(i)] = ask(i, ports[static_cast<size_t>(i) % ports.size()]).status;
      });
    }
    for (std::thread& t : threads) t.join();
    std::sort(statuses.begin(), statuses.end());
    return statuses;
  };
  auto expectWinners = [&](const std::vector<int>& statuses, int winStatus, int winners) {
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), winStatus), winners);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), kRacers - winners);
  };

  SCOPED_TRACE("the last match one address may hold");
  expectWinners(race([](int, uint16_t port) {
                  return Ask(port, "127.0.0.2", "POST", "/v1/matches", R"({"name":"last","size":2,"port":7000})");
                }),
                201, 1);

  SCOPED_TRACE("the last wrong guesses at one match");
  auto [id, token] = Create("vault", "right");
  expectWinners(race([&, id = id](int racer, uint16_t port) {
                  const std::string from = "127.0.1." + std::to_string(racer + 1);
                  return Ask(port, from.c_str(), "POST", Path(id, "/join"), R"({"password":"wrong"})");
                }),
                403, 5);

  SCOPED_TRACE("expiry");
  LogCapture log(Logger::Process());
  now = now + matchlimits::kExpirySeconds;
  const std::vector<int> lists = race([](int, uint16_t port) { return Ask(port, "127.0.0.1", "GET", "/v1/matches"); });
  EXPECT_EQ(std::count(lists.begin(), lists.end(), 200), kRacers);
  EXPECT_EQ(log.count("Match " + std::to_string(id) + " expired"), 1);
  // The expired match no longer counts against its owner.
  EXPECT_EQ(Ask(ports.back(), "127.0.0.2", "POST", "/v1/matches", R"({"name":"again","size":2,"port":7000})").status,
            201);
}

// An instance whose Redis goes away answers 503 with the error body, and serves again, with the
// matches Redis kept, once it is back; an instance started while Redis is down does the same.
TEST(MatchmakingRedis, AnswersUnavailableWhileRedisIsDownAndRecovers) {
  testing::RedisProcess redis;
  ASSERT_TRUE(redis.running()) << "redis-server did not start";
  MatchmakingServerOptions o;
  o.store = redis.url();
  MatchmakingServer first(o);
  ASSERT_TRUE(first.Start("127.0.0.1", 0));
  const RawReply created = Ask(first.port(), "127.0.0.1", "POST", "/v1/matches", R"({"name":"kept","size":2,"port":7000})");
  ASSERT_EQ(created.status, 201) << created.body;

  redis.Stop();
  MatchmakingServer late(o);
  ASSERT_TRUE(late.Start("127.0.0.1", 0));
  for (uint16_t port : {first.port(), late.port()}) {
    for (const auto& [method, path] : {std::pair{"GET", "/v1/matches"}, std::pair{"POST", "/v1/matches/1/join"}}) {
      const RawReply r = Ask(port, "127.0.0.1", method, path, method == std::string("POST") ? "{}" : "");
      EXPECT_EQ(r.status, 503) << method << " " << path;
      EXPECT_TRUE(json::parse(r.body, nullptr, false)["error"].is_string()) << r.body;
    }
  }

  ASSERT_TRUE(redis.Start());
  for (uint16_t port : {first.port(), late.port()}) {
    RawReply listed;
    EXPECT_TRUE(testing::PollUntilTrue([&] {
      listed = Ask(port, "127.0.0.1", "GET", "/v1/matches");
      return listed.status == 200;
    }));
    EXPECT_EQ(json::parse(listed.body, nullptr, false)["matches"][0]["name"], "kept") << listed.body;
  }
}

// Redis lost in the middle of a request, however it is lost, on the listing's way (which waits
// on the socket's own loop) and on a worker's: the request gets 503 with the error body within
// the second Redis has to answer, and the requests after it are served once Redis is back.
TEST(MatchmakingRedis, RequestsCutOffFromRedisMidwayAnswerUnavailableThenRecover) {
  testing::RedisProcess redis;
  ASSERT_TRUE(redis.running()) << "redis-server did not start";
  testing::RedisRelay relay(redis.port());
  MatchmakingServerOptions o;
  o.store = relay.url();
  MatchmakingServer server(o);
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  const RawReply created = Ask(server.port(), "127.0.0.1", "POST", "/v1/matches", R"({"name":"kept","size":2,"port":7000})");
  ASSERT_EQ(created.status, 201) << created.body;
  const std::string join = "/v1/matches/" + json::parse(created.body)["id"].dump() + "/join";

  using Mode = testing::RedisRelay::Mode;
  const std::pair<Mode, const char*> kCuts[] = {{Mode::HangUp, "hangs up"}, {Mode::Silent, "never answers"},
                                                {Mode::Garbage, "answers nonsense"}};
  const std::tuple<const char*, std::string, const char*> kRequests[] = {{"GET", "/v1/matches", ""},
                                                                         {"POST", join, "{}"}};
  for (const auto& [mode, what] : kCuts) {
    for (const auto& [method, path, body] : kRequests) {
      SCOPED_TRACE(std::string("Redis ") + what + ": " + method + " " + path);
      relay.Set(mode);
      const auto asked = std::chrono::steady_clock::now();
      const RawReply cut = Ask(server.port(), "127.0.0.1", method, path, body);
      EXPECT_EQ(cut.status, 503) << cut.body;
      EXPECT_EQ(json::parse(cut.body, nullptr, false)["error"], "match store unavailable") << cut.body;
      EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count(), 3);
      relay.Set(Mode::Relay);
      EXPECT_TRUE(testing::PollUntilTrue([&] { return Ask(server.port(), "127.0.0.1", method, path, body).status == 200; }));
    }
  }
}

// Reads asked during one turn of a loop share one round trip: Redis sees one read for ten
// callers. A read already on its way is not shared with a caller that asks after a write ended.
TEST(MatchmakingRedis, SharedReadsCostOneRoundTripAndNeverAnswerFromBeforeTheAsking) {
  testing::RedisProcess redis;
  ASSERT_TRUE(redis.running()) << "redis-server did not start";
  boost::asio::io_context loop;
  RedisPipe& pipe = RedisPipe::Of(loop, "127.0.0.1", redis.port());
  auto runUntil = [&](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end) loop.run_one_for(std::chrono::milliseconds(50));
  };
  std::vector<std::string> seen;
  auto record = [&](std::optional<RedisValue> v) {
    seen.push_back(!v ? "unanswered" : v->kind == RedisValue::Kind::Nil ? "nil" : v->text);
  };
  for (int i = 0; i < 10; ++i) pipe.SharedRead({"GET", "k"}, record);
  runUntil([&] { return seen.size() == 10; });
  EXPECT_EQ(seen, std::vector<std::string>(10, "nil"));

  seen.clear();
  pipe.SharedRead({"GET", "k"}, record);
  loop.run_one_for(std::chrono::seconds(1));  // the loop's next step writes the read
  ASSERT_EQ(redis.Command("SET k v\r\n"), "+OK\r\n");
  pipe.SharedRead({"GET", "k"}, record);
  runUntil([&] { return seen.size() == 2; });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], "v");

  std::string stats;
  pipe.Command({"INFO", "commandstats"}, [&](std::optional<RedisValue> v) { stats = v ? v->text : "unanswered"; });
  runUntil([&] { return !stats.empty(); });
  EXPECT_NE(stats.find("cmdstat_get:calls=3,"), std::string::npos) << stats;
}

TEST_F(MatchmakingHttp, StopsAndRestartsOnTheSamePort) {
  const uint16_t port = server->port();
  server->Stop();
  EXPECT_FALSE(http->Get("/v1/matches"));
  MatchmakingServer again;
  ASSERT_TRUE(again.Start("127.0.0.1", port));
  MatchmakingServer clash;
  EXPECT_FALSE(clash.Start("127.0.0.1", port));
}

TEST(MatchmakingSecrets, PasswordsAreSaltedAndCheckedExactly) {
  const secrets::PasswordHash a = secrets::HashPassword("hunter2");
  const secrets::PasswordHash b = secrets::HashPassword("hunter2");
  // Equal passwords get different salts and therefore different hashes, so stored values do not
  // show that two matches use the same password.
  EXPECT_NE(a.salt, b.salt);
  EXPECT_NE(a.hash, b.hash);
  // Each hash is checked with the salt stored beside it, so both accept the password although they
  // differ.
  EXPECT_TRUE(secrets::CheckPassword(a, "hunter2"));
  EXPECT_TRUE(secrets::CheckPassword(b, "hunter2"));
  EXPECT_FALSE(secrets::CheckPassword(a, "hunter3"));
  EXPECT_FALSE(secrets::CheckPassword(a, ""));
  EXPECT_NE(secrets::NewToken(), secrets::NewToken());
}

}  // namespace
}  // namespace norvo
