// The display's widgets, each on a small scene: gauges, kill badges and the kill feed, the map
// with the zone, the scoreboard, the end of the match and its stored counters, the chat log, and
// which controls give way to which screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "../support/test_data.h"
#include "core/norvo.h"
#include "multiplayer/network_gameplay_manager.h"
#include "multiplayer/players_manager.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "ui/hud/chat_log.h"
#include "ui/hud/control_visibility.h"
#include "ui/hud/end_match_hud.h"
#include "ui/hud/kill_badges.h"
#include "ui/hud/kill_feed_popup.h"
#include "ui/hud/minimap.h"
#include "ui/hud/score_bars.h"
#include "ui/hud/value_bar.h"

namespace norvo::testing {
namespace {

struct Widgets : ::testing::Test {
  void load(const std::string& scene) {
    data.scene("s", scene);
    ASSERT_TRUE(world.scenes().LoadScene("s"));
    steps(1);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.Tick(0.02f);
  }
  template <class T>
  T& the() {
    return *world.FindObjectOfType<T>(true);
  }
  UIText& text(const std::string& name) { return *world.Find(name)->GetComponent<UIText>(); }
  // By its own name, shown or not.
  SceneObject& named(const std::string& name) {
    for (SceneObject* o : world.objects())
      if (o->name == name) return *o;
    throw std::runtime_error("no object " + name);
  }

  TestData data;
  World world{WorldOptions{}.withData(data.dir())};
  World::Scope scope{world};
};

// ---- gauges

TEST_F(Widgets, AGaugeCoversItsShareOfTheBackgroundAndAZeroMaximumLeavesItEmpty) {
  load(R"({"objects": [{"name": "Gauge", "components": [{"type": "ValueBar", "Bar": {"ref": "bar"},
      "BarBG": {"ref": "bg"}, "ValueText": {"ref": "value"}}], "children": [
    {"id": "bg", "name": "BG", "components": [{"type": "UIRect", "sizeDelta": [200, 10]}]},
    {"id": "bar", "name": "Bar", "components": [{"type": "UIRect", "sizeDelta": [200, 10]}]},
    {"id": "value", "name": "Value", "components": [{"type": "UIRect"}, {"type": "UIText"}]}]}]})");
  ValueBar& gauge = the<ValueBar>();
  UIRect& bar = *world.Find("Gauge/Bar")->GetComponent<UIRect>();
  struct Case {
    float value, max;
    std::string custom;
    float width;
    std::string shown;
  };
  for (const Case& c : std::vector<Case>{{50, 100, "", 100, "50"},
                                         {37, 40, "", 185, "37"},
                                         {10, 0, "", 0, "10"},
                                         {10, -5, "", 0, "10"},
                                         {0, 100, "Empty", 0, "Empty"}}) {
    gauge.Value = c.value;
    gauge.ValueMax = c.max;
    gauge.CustomText = c.custom;
    steps(1);
    EXPECT_FLOAT_EQ(bar.width(), c.width) << c.value << "/" << c.max;
    EXPECT_EQ(bar.height(), 10) << "the height stays";
    EXPECT_EQ(text("Gauge/Value").text, c.shown);
  }
}

// ---- kill badges and the kill feed

const char* kBadges = R"({"objects": [{"name": "Badges", "components": [{"type": "UIRect", "sizeDelta": [0, 0]},
    {"type": "GUIKillBadgeManager", "killBadge": {"ref": "badge"}, "ShowLimit": 2, "LifeTime": 4}], "children": [
  {"id": "badge", "name": "Badge", "active": false, "scale": [1.5, 1.5, 1], "components": [
    {"type": "UIRect", "sizeDelta": [300, 30]}, {"type": "UIText"},
    {"type": "GUIKillBadge", "KillText": {"ref": "badge"}}]}]}]})";

std::vector<std::string> BadgeTexts(const GUIKillBadgeManager& badges) {
  std::vector<std::string> out;
  for (const auto& b : badges.badgeList) out.push_back(b->KillText->text);
  return out;
}

TEST_F(Widgets, BadgesStackDownInPushOrderWithTheKillTypeInAmber) {
  load(kBadges);
  GUIKillBadgeManager& badges = the<GUIKillBadgeManager>();
  badges.PushKillText("Rook(3)", "Ada", "Kill");
  badges.PushText("second");
  steps(1);
  ASSERT_EQ(BadgeTexts(badges), (std::vector<std::string>{"Rook(3) <color='#F0C200FF'>Kill</color> Ada", "second"}));
  for (size_t i = 0; i < 2; ++i) {
    GUIKillBadge& badge = *badges.badgeList[i];
    EXPECT_EQ(badge.GetComponent<UIRect>()->anchoredPosition, (Vec2{-150, -(30.0f * i + 15)})) << i;
    EXPECT_EQ(badge.transform().localScale(), (Vec3{1.5f, 1.5f, 1})) << "the template's scale";
    EXPECT_TRUE(badge.object().activeSelf());
  }
}

TEST_F(Widgets, BadgesBeyondTheLimitPushTheOldestOutAtOnceAndTheRestAgeOut) {
  load(kBadges);
  GUIKillBadgeManager& badges = the<GUIKillBadgeManager>();
  for (const char* line : {"a", "b", "c"}) badges.PushText(line);
  steps(1);
  EXPECT_EQ(BadgeTexts(badges), (std::vector<std::string>{"b", "c"})) << "in the first seconds of the run too";
  steps(195);  // 3.9 s
  EXPECT_EQ(badges.badgeList.size(), 2u);
  steps(10);
  EXPECT_TRUE(badges.badgeList.empty()) << "older than LifeTime";
  EXPECT_EQ(world.Find("Badges")->transform().childCount(), 1) << "only the template is left";

  badges.ShowLimit = 0;
  badges.PushText("d");
  steps(1);
  EXPECT_TRUE(badges.badgeList.empty()) << "with no room every badge goes in the next frame";
}

TEST_F(Widgets, TheKillFeedShowsTheCountForItsDuration) {
  load(R"({"objects": [{"name": "Feed", "components": [{"type": "KillFeedPopup", "Frame": {"ref": "frame"},
      "KillCount": {"ref": "count"}, "Duration": 3}], "children": [
    {"id": "frame", "name": "Frame", "active": false},
    {"id": "count", "name": "Count", "components": [{"type": "UIRect"}, {"type": "UIText"}]}]}]})");
  the<KillFeedPopup>().Kill("Ada", "Rook", 4, "Kill");
  EXPECT_EQ(text("Feed/Count").text, "击杀数 4");
  SceneObject& frame = *world.Find("Feed/Frame");
  EXPECT_TRUE(frame.activeSelf());
  steps(145);
  EXPECT_TRUE(frame.activeSelf());
  steps(10);
  EXPECT_FALSE(frame.activeSelf());
}

// ---- the map and the zone

// The match manager draws its zone's two pictures (discs whose x and z scale are their
// diameters) from the values the server synchronises; the map reads them through the match.
const char* kMap = R"({"objects": [
  {"name": "Map", "components": [{"type": "Minimap", "WorldRealSize": [100, 200], "MiniMap": {"ref": "picture"},
      "SafeArea": {"ref": "safe"}, "DeadArea": {"ref": "dead"}, "PlayerIndicator": {"ref": "arrow"},
      "Player": {"ref": "walker"}}], "children": [
    {"id": "picture", "name": "Picture", "components": [{"type": "UIRect", "sizeDelta": [200, 300]}], "children": [
      {"id": "safe", "name": "Safe", "components": [{"type": "UIRect"}]},
      {"id": "dead", "name": "Dead", "components": [{"type": "UIRect"}]}]},
    {"id": "arrow", "name": "Arrow", "components": [{"type": "UIRect"}]}]},
  {"id": "walker", "name": "Walker", "position": [10, 0, -20], "rotation": [0, 30, 0]},
  {"id": "disc", "name": "Disc", "active": false},
  {"name": "Match", "components": [{"type": "NetworkIdentity"}, {"type": "PlayersManager"},
    {"type": "NetworkGameplayManager", "SafeArea": {"ref": "disc"}, "DeadArea": {"ref": "disc"}}]}]})";

TEST_F(Widgets, TheMapPlacesThePlayerAndSizesTheZoneByTheWorldItShows) {
  load(kMap);
  Minimap& map = the<Minimap>();
  EXPECT_EQ(map.WorldPositionToMap({200, 300}, {10, 5, -20}), (Vec2{20, -30}));
  EXPECT_EQ(map.resize({200, 300}, {100, 200}), (Vec2{2, 1.5f}));
  NetworkGameplayManager& match = the<NetworkGameplayManager>();
  match.IsBattleStart = true;
  match.CentreArea = {-25, 0, 50};
  match.Radius = 20;
  match.scaleTmp = {80, 1, 80};
  steps(2);
  UIRect& arrow = *world.Find("Map/Arrow")->GetComponent<UIRect>();
  EXPECT_EQ(arrow.anchoredPosition, (Vec2{20, -30}));
  EXPECT_NEAR(std::fmod(arrow.transform().localEulerAngles().z + 360, 360), 330, 1e-3) << "the negated yaw";
  UIRect& safe = *named("Safe").GetComponent<UIRect>();
  SceneObject& dead = named("Dead");
  EXPECT_FALSE(safe.object().activeSelf()) << "the zone's marks show only once its first ring is up";
  EXPECT_FALSE(dead.activeSelf());

  match.currentArea = 1;
  steps(2);
  EXPECT_TRUE(safe.object().activeSelf());
  EXPECT_EQ(safe.anchoredPosition, (Vec2{-50, 75}));
  EXPECT_EQ(safe.size(), (Vec2{80, 60})) << "the zone's diameter in map units on each axis";
  ASSERT_TRUE(dead.activeSelf());
  EXPECT_EQ(dead.GetComponent<UIRect>()->size(), (Vec2{160, 120})) << "the ring where the closing began";

  map.FixedPlayer = true;
  steps(1);
  EXPECT_EQ(world.Find("Map/Picture")->GetComponent<UIRect>()->anchoredPosition, (Vec2{-20, 30}));
  EXPECT_EQ(arrow.anchoredPosition, (Vec2{0, 0}));
}

TEST_F(Widgets, AMapWithoutASizeShowsTheLevelsBoundsAroundTheOrigin) {
  load(R"({"objects": [{"name": "Bounds", "components": [{"type": "WorldBounds", "min": [-50, -5, -100],
      "max": [30, 20, 40]}]},
    {"name": "Map", "components": [{"type": "Minimap", "MiniMap": {"ref": "picture"}}], "children": [
      {"id": "picture", "name": "Picture", "components": [{"type": "UIRect"}]}]}]})");
  EXPECT_EQ(the<Minimap>().WorldRealSize, (Vec2{100, 200}));
}

TEST_F(Widgets, ZoomingBelowOneRecentresTheMap) {
  load(kMap);
  Minimap& map = the<Minimap>();
  UIRect& picture = *world.Find("Map/Picture")->GetComponent<UIRect>();
  map.Zoom(1.5f);
  EXPECT_EQ(picture.transform().localScale(), (Vec3{2.5f, 2.5f, 1}));
  picture.anchoredPosition = {40, 40};
  map.Zoom(-3);
  EXPECT_EQ(map.MapScale, 1);
  EXPECT_EQ(picture.anchoredPosition, (Vec2{0, 0}));
  EXPECT_EQ(picture.transform().localScale(), (Vec3{1, 1, 1}));
}

// ---- the scoreboard

struct Scoreboard : Widgets {
  Scoreboard() {
    load(R"({"objects": [{"name": "Match", "components": [{"type": "NetworkIdentity"}, {"type": "PlayersManager"}]},
      {"name": "Board", "active": false, "components": [{"type": "GUIScoreBarLoader", "Canvas": {"ref": "rows"},
          "GUIScorePrefab": {"ref": "score"}, "GUITeamPrefab": {"ref": "team"}}], "children": [
        {"id": "rows", "name": "Rows", "components": [{"type": "UIRect", "sizeDelta": [400, 0]}]},
        {"id": "score", "name": "Score", "active": false, "components": [{"type": "UIRect", "sizeDelta": [400, 20]},
          {"type": "GUIScoreBar", "Name": {"ref": "name"}, "Kills": {"ref": "kills"}, "Deads": {"ref": "deads"}}],
         "children": [{"id": "name", "name": "Name", "components": [{"type": "UIText", "enabled": false}]},
                      {"id": "kills", "name": "Kills", "components": [{"type": "UIText", "enabled": false}]},
                      {"id": "deads", "name": "Deads", "components": [{"type": "UIText", "enabled": false}]}]},
        {"id": "team", "name": "Team", "active": false, "components": [{"type": "UIRect", "sizeDelta": [400, 30]},
          {"type": "GUITeamBar", "TeamName": {"ref": "team"}}, {"type": "UIText"}]}]}]})");
    PlayersManager& players = the<PlayersManager>();
    players.TeamsList = {"", "Red", "Blue", ""};
    players.PlayerList = {{1, 3, "Red", 1, "Rook"}, {2, 0, "", 2, "Ada"}, {3, 5, "Red", 0, "Max"}};
  }
  // What the rows say, top down: "#Team" for a header, "name kills deaths" for a player.
  std::vector<std::string> rows() {
    std::vector<std::pair<float, std::string>> found;
    for (Transform* child : world.Find("Board/Rows")->transform().children()) {
      SceneObject& row = child->object();
      if (row.destroyed()) continue;
      const float y = row.GetComponent<UIRect>()->anchoredPosition.y;
      if (auto* team = row.GetComponent<GUITeamBar>()) found.push_back({y, "#" + team->TeamName->text});
      if (auto* bar = row.GetComponent<GUIScoreBar>())
        found.push_back({y, bar->Name->text + " " + bar->Kills->text + " " + bar->Deads->text +
                                (bar->Name->enabled() ? "" : " (hidden)")});
    }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (auto& [y, s] : found) out.push_back(s);
    return out;
  }
};

TEST_F(Scoreboard, TeamsInListOrderEachOverItsPlayersAndNoTeamUnderTheFirstEmptyName) {
  named("Board").SetActive(true);
  steps(1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Ada 0 2", "#Red", "Rook 3 1", "Max 5 0", "#Blue"}))
      << "a team nobody is in keeps its header; a name listed twice lists its players once";
  EXPECT_EQ(world.Find("Board/Rows")->GetComponent<UIRect>()->height(), 20 + 30 + 20 + 20 + 30);
  // Drawn again, the old rows give way to the new ones.
  the<PlayersManager>().PlayerList.pop_back();
  the<GUIScoreBarLoader>().DrawScoreboard();
  steps(1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Ada 0 2", "#Red", "Rook 3 1", "#Blue"}));
}

// ---- the end of the match

struct EndOfMatch : Widgets {
  EndOfMatch() {
    load(R"({"objects": [
      {"name": "Registry", "components": [{"type": "NorvoManager"}, {"type": "GameManager", "PlayerNetID": 7}]},
      {"name": "Match", "components": [{"type": "NetworkIdentity"}, {"type": "PlayersManager"},
        {"type": "NetworkGameplayManager"}]},
      {"name": "NextMatch", "active": false, "components": [{"type": "NetworkIdentity"}, {"type": "PlayersManager"},
        {"type": "NetworkGameplayManager"}]},
      {"name": "Lose", "active": false, "components": [{"type": "EndMatchHUD", "PlayerName": {"ref": "n"},
          "KillCount": {"ref": "k"}, "Rank": {"ref": "r"}, "Rank2": {"ref": "r2"}}], "children": [
        {"id": "n", "name": "N", "components": [{"type": "UIText"}]},
        {"id": "k", "name": "K", "components": [{"type": "UIText"}]},
        {"id": "r", "name": "R", "components": [{"type": "UIText"}]},
        {"id": "r2", "name": "R2", "components": [{"type": "UIText"}]}]}]})");
    page = &named("Lose");
    next = &named("NextMatch");
  }
  // The match as this machine knows it once the server has told it its rank.
  static NetworkGameplayManager& ranked(SceneObject& match, int rank) {
    auto& manager = *match.GetComponent<NetworkGameplayManager>();
    manager.playersManager->PlayerList = {{7, 4, "", 1, "Rook"}};
    manager.PlayersAliveMax = 9;
    manager.EndgameRanked = rank;
    return manager;
  }
  // The page shuts if it was up, then opens again.
  void show() {
    page->SetActive(false);
    steps(1);
    page->SetActive(true);
    steps(2);
  }
  int pref(const char* key) { return world.prefs().GetInt(key, -1); }

  SceneObject* page = nullptr;
  SceneObject* next = nullptr;
};

TEST_F(EndOfMatch, TheCountersTakeEachMatchInOnceItsRankIsKnown) {
  SceneObject& match = *world.Find("Match");
  ranked(match, 0);
  show();
  EXPECT_EQ(pref("Kills"), -1) << "no rank yet: nothing is counted";
  EXPECT_EQ(text("Lose/R").text, "") << "nor shown";
  ranked(match, 3);
  show();
  show();
  EXPECT_EQ(text("Lose/N").text, "Rook");
  EXPECT_EQ(text("Lose/K").text, "4");
  EXPECT_EQ(text("Lose/R").text, "#3");
  EXPECT_EQ(text("Lose/R2").text, "#3/9");
  EXPECT_EQ(pref("Kills"), 4) << "shown twice, counted once";
  EXPECT_EQ(pref("Win"), 0) << "created at 0";

  // The next match, won.
  next->SetActive(true);
  world.Destroy(&match);
  steps(1);
  ASSERT_EQ(Norvo::Of(world).NetworkGameplay.get(), next->GetComponent<NetworkGameplayManager>());
  ranked(*next, 1);
  show();
  EXPECT_EQ(pref("Kills"), 8);
  EXPECT_EQ(pref("Win"), 1);
}

// ---- the chat log

TEST_F(Widgets, TheChatLogKeepsItsNewestLinesAndShowsThemForAWhile) {
  load(R"({"objects": [{"name": "Match", "components": [{"type": "ChatLog", "ShowTextDuration": 5}]}]})");
  ChatLog& chat = the<ChatLog>();
  ASSERT_EQ(ChatCalls::Of(world), &chat) << "plugged in for the relay";
  for (int i = 1; i <= ChatLog::kShownLines + 3; ++i) ChatCalls::Of(world)->AddLog("line " + std::to_string(i));
  std::string expected;
  for (int i = 4; i <= ChatLog::kShownLines + 3; ++i) expected += "\nline " + std::to_string(i);
  EXPECT_EQ(chat.Log, expected);
  EXPECT_TRUE(chat.showLog);
  steps(245);
  EXPECT_TRUE(chat.showLog);
  steps(10);
  EXPECT_FALSE(chat.showLog);
  ChatCalls::Of(world)->Clear();
  EXPECT_EQ(chat.Log, "");
  world.Destroy(&chat.object());
  steps(1);
  EXPECT_EQ(ChatCalls::Of(world), nullptr);
}

// ---- controls giving way to screens

TEST_F(Widgets, TheTouchControlsAreHiddenOnlyWhileAllTheWatchedScreensAreUp) {
  std::string watched, objects;
  for (int i = 0; i < 6; ++i) {
    watched += std::string(i ? ", " : "") + "{\"ref\": \"w" + std::to_string(i) + "\"}";
    objects += ", {\"id\": \"w" + std::to_string(i) + "\", \"name\": \"W" + std::to_string(i) + "\", \"active\": false}";
  }
  load(R"({"objects": [{"name": "Controles-Mobile"}, {"name": "Watch", "components": [{"type": "EnableAndDisable",
       "watched": [)" + watched + "]}]}" + objects + "]}");
  SceneObject& controls = *world.Find("Controles-Mobile");
  std::vector<SceneObject*> screens;
  for (SceneObject* o : world.objects())
    if (o->name.size() == 2 && o->name[0] == 'W') screens.push_back(o);
  ASSERT_EQ(screens.size(), 6u);
  for (int up : {1, 5, 6, 3, 0}) {
    for (int i = 0; i < 6; ++i) screens[i]->SetActive(i < up);
    steps(1);
    EXPECT_EQ(controls.activeSelf(), up < 6) << up << " screens up";
  }
}

}  // namespace
}  // namespace norvo::testing
