// The service's HTTP API, served in-process on a free loopback port with a clock the test moves.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "platform/matchmaking/matchmaking_server.h"
#include "platform/matchmaking/secrets.h"

namespace norvo {
namespace {

using nlohmann::json;

struct Reply {
  int status = 0;
  json body;
  std::string raw;
};

class MatchmakingService : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<MatchmakingServer>(MatchmakingServerOptions{[this] { return now.load(); }});
    ASSERT_TRUE(server->Start("127.0.0.1", 0));
    http = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    http->set_connection_timeout(2);
    http->set_read_timeout(5);
  }

  static Reply From(const httplib::Result& r) {
    Reply out;
    if (!r) return out;
    out.status = r->status;
    out.raw = r->body;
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
    return {r.body.value("id", uint64_t{0}), r.body.value("token", std::string())};
  }
  std::vector<std::string> ListedNames(const std::string& query) {
    Reply r = Get("/v1/matches" + query);
    EXPECT_EQ(r.status, 200) << r.raw;
    std::vector<std::string> names;
    for (const json& m : r.body["matches"]) names.push_back(m["name"]);
    return names;
  }
  static std::string Path(uint64_t id, const char* tail = "") { return "/v1/matches/" + std::to_string(id) + tail; }

  std::atomic<double> now{1000.0};
  std::unique_ptr<MatchmakingServer> server;
  std::unique_ptr<httplib::Client> http;
};

TEST_F(MatchmakingService, ListsMatchesWithoutTheirPasswordsAndJoinsByPassword) {
  auto [openId, openToken] = Create("Open game");
  auto [lockedId, lockedToken] = Create("Locked game", "s3cret-pw");
  EXPECT_NE(openId, lockedId);
  EXPECT_EQ(openToken.size(), 64u);
  EXPECT_NE(openToken, lockedToken);

  Reply list = Get("/v1/matches");
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.body, json::parse(R"({"matches":[
      {"id":)" + std::to_string(openId) + R"(,"name":"Open game","current":0,"max":4,"private":false},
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

TEST_F(MatchmakingService, ListPagesFiltersAndLeavesOutWhatIsNotAdvertised) {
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

TEST_F(MatchmakingService, EmptyAddressMeansWhereTheHostAskedFrom) {
  Reply r = Post("/v1/matches", R"({"name":"lan","size":2,"port":7000})");
  ASSERT_EQ(r.status, 201);
  Reply join = Post(Path(r.body["id"], "/join"), "{}");
  EXPECT_EQ(join.body, (json{{"address", "127.0.0.1"}, {"port", 7000}}));
}

TEST_F(MatchmakingService, HeartbeatsNeedTheTokenAndKeepTheMatchAlive) {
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

TEST_F(MatchmakingService, MatchWithoutHeartbeatsDisappearsAfterThirtySeconds) {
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

TEST_F(MatchmakingService, OnlyTheHostTokenDeletes) {
  auto [id, token] = Create("mine");
  auto [otherId, otherToken] = Create("theirs");
  EXPECT_EQ(Delete(Path(id), otherToken).status, 403);
  EXPECT_EQ(From(http->Delete(Path(id))).status, 403);  // no header at all
  EXPECT_EQ(ListedNames("").size(), 2u);
  EXPECT_EQ(Delete(Path(id), token).status, 204);
  EXPECT_EQ(ListedNames(""), std::vector<std::string>{"theirs"});
  EXPECT_EQ(Delete(Path(id), token).status, 404);
}

TEST_F(MatchmakingService, MalformedRequestsGetAJsonError) {
  struct Case {
    const char* name;
    const char* path;
    const char* body;  // null: a GET of `path`
  };
  const std::string longName = "\"" + std::string(65, 'n') + "\"";
  const std::string longPassword = "\"" + std::string(65, 'p') + "\"";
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

TEST_F(MatchmakingService, StopsAndRestartsOnTheSamePort) {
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
  EXPECT_NE(a.salt, b.salt);
  EXPECT_NE(a.hash, b.hash);
  EXPECT_TRUE(secrets::CheckPassword(a, "hunter2"));
  EXPECT_TRUE(secrets::CheckPassword(b, "hunter2"));
  EXPECT_FALSE(secrets::CheckPassword(a, "hunter3"));
  EXPECT_FALSE(secrets::CheckPassword(a, ""));
  EXPECT_NE(secrets::NewToken(), secrets::NewToken());
}

}  // namespace
}  // namespace norvo
