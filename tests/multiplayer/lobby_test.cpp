// The lobby with a host and clients in one process, on the game's own menu scene and lobby row:
// names and ready states agree on every peer, the host's controls are the host's alone, a kicked
// row goes everywhere, and the room list and password question against a real match-making
// service.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../platform/replication/net_harness.h"
#include "core/character_manager.h"
#include "core/game_manager.h"
#include "ui/main_menu_manager.h"
#include "core/norvo.h"
#include "multiplayer/game_lobby.h"
#include "multiplayer/game_network.h"
#include "ui/gui_game_room.h"
#include "ui/gui_game_room_loader.h"
#include "multiplayer/player_lobby.h"
#include "ui/kit/pop_up_password.h"
#include "platform/engine/scene_manager.h"
#include "platform/matchmaking/matchmaking_server.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "ui/kit/popup.h"

namespace norvo::testing {
namespace {

using Row = std::pair<std::string, std::string>;  // the row's shown name and status

struct LobbyGame : ::testing::Test {
  LobbyGame() : peers("") { host = &menuOf("host", "Host"); }

  // A player at the game's main menu, reached from its first scene.
  World& menuOf(const std::string& name, const std::string& user) {
    World& w = peers.add(name);
    {
      World::Scope scope(w);
      EXPECT_TRUE(w.scenes().LoadScene("boot"));
    }
    EXPECT_TRUE(peers.tickUntil([&] { return menu(w) && menu(w)->started(); }, 50));
    // The player has picked a saved character of that name: the start hands it to the game manager.
    Norvo::Of(w).characterManager->SelectedCharacter.PlayerName = user;
    Norvo::Of(w).gameManager->UserName = user;
    network(w).networkAddress = "127.0.0.1";
    network(w).networkPort = kPort;
    return w;
  }
  static GameNetwork& network(World& w) { return *Norvo::Of(w).gameNetwork; }
  static MainMenuManager* menu(World& w) { return MainMenuManager::menu(w); }
  static GameLobby& lobby(World& w) { return *GameLobby::instance(w); }

  // What the lobby screen shows, row by row in the list's order.
  static std::vector<Row> rows(World& w) {
    std::vector<Row> out;
    for (const Ref<PlayerLobby>& r : lobby(w).players())
      if (PlayerLobby* p = r.get()) out.emplace_back(p->Name->text, p->Status->text);
    return out;
  }
  static PlayerLobby* rowNamed(World& w, const std::string& name) {
    for (const Ref<PlayerLobby>& r : lobby(w).players())
      if (r && r->playerName == name) return r.get();
    return nullptr;
  }
  bool everyoneShows(const std::vector<World*>& worlds, const std::vector<Row>& expected, int frames = 200) {
    return peers.tickUntil([&] {
      for (World* w : worlds)
        if (rows(*w) != expected) return false;
      return true;
    }, frames);
  }
  void hostFromTheMenu() {
    World::Scope scope(*host);
    menu(*host)->HostGame();
  }
  World& joinFromTheMenu(const std::string& name, const std::string& user) {
    World& w = menuOf(name, user);
    World::Scope scope(w);
    menu(w)->OpenPanelByName("Join");
    menu(w)->ConnectIP();
    return w;
  }

  Peers peers;
  World* host = nullptr;
};

TEST_F(LobbyGame, EveryPeerShowsTheSameNamedRowsAndReadyStates) {
  hostFromTheMenu();
  World& ann = joinFromTheMenu("ann", "Ann");
  ASSERT_TRUE(everyoneShows({host, &ann}, {{"Host1", "Ready"}, {"Ann2", "Waiting"}}))
      << "the host's own row is ready without pressing; a name is the user's and the row count";
  World& bob = joinFromTheMenu("bob", "Bob");
  ASSERT_TRUE(everyoneShows({host, &ann, &bob}, {{"Host1", "Ready"}, {"Ann2", "Waiting"}, {"Bob3", "Waiting"}}));
  for (World* w : {host, &ann, &bob}) EXPECT_TRUE(menu(*w)->IsPanelOpened("Lobby")) << w->name();

  {
    World::Scope scope(ann);
    lobby(ann).GetReady();
  }
  ASSERT_TRUE(everyoneShows({host, &ann, &bob}, {{"Host1", "Ready"}, {"Ann2", "Ready"}, {"Bob3", "Waiting"}}));
  // Each screen's controls are its player's: start and bots on the host, ready on a client.
  peers.tick();
  EXPECT_TRUE(lobby(*host).StartButton->activeSelf());
  EXPECT_FALSE(lobby(*host).ReadyButton->activeSelf());
  EXPECT_TRUE(lobby(*host).BotNumber->object().activeSelf());
  EXPECT_FALSE(lobby(ann).StartButton->activeSelf());
  EXPECT_TRUE(lobby(ann).ReadyButton->activeSelf());
  EXPECT_FALSE(lobby(ann).BotNumber->object().activeSelf());
  EXPECT_TRUE(lobby(ann).ReadyIcon->activeSelf());
  EXPECT_FALSE(lobby(bob).ReadyIcon->activeSelf());
  EXPECT_TRUE(lobby(*host).warningDirectPlayServer->activeSelf()) << "hosted without the match-making service";
  EXPECT_FALSE(lobby(ann).warningDirectPlayServer->activeSelf());
  // The remove buttons: the host kicks others; nobody's own row leaves by it; clients kick nobody.
  EXPECT_TRUE(rowNamed(*host, "Ann2")->RemoveButton->object().activeSelf());
  EXPECT_FALSE(rowNamed(*host, "Host1")->RemoveButton->interactable);
  EXPECT_FALSE(rowNamed(ann, "Host1")->RemoveButton->object().activeSelf());
  EXPECT_FALSE(rowNamed(ann, "Ann2")->RemoveButton->interactable);

  // Start and kick pressed on a client do nothing.
  {
    World::Scope scope(ann);
    lobby(ann).StartMatch();
    rowNamed(ann, "Bob3")->OnRemovePlayerClick();
  }
  peers.tick(60);
  EXPECT_FALSE(network(*host).startingServer);
  EXPECT_EQ(host->scenes().activeSceneName(), "mainmenu");
  EXPECT_EQ(rows(bob).size(), 3u);
}

TEST_F(LobbyGame, AKickedRowDisappearsOnEveryPeerAndTheKickedPlayerGoesBack) {
  hostFromTheMenu();
  World& ann = joinFromTheMenu("ann", "Ann");
  ASSERT_TRUE(everyoneShows({host, &ann}, {{"Host1", "Ready"}, {"Ann2", "Waiting"}}));
  World& bob = joinFromTheMenu("bob", "Bob");
  ASSERT_TRUE(everyoneShows({host, &ann, &bob}, {{"Host1", "Ready"}, {"Ann2", "Waiting"}, {"Bob3", "Waiting"}}));
  {
    World::Scope scope(*host);
    rowNamed(*host, "Ann2")->OnRemovePlayerClick();
  }
  ASSERT_TRUE(everyoneShows({host, &bob}, {{"Host1", "Ready"}, {"Bob3", "Waiting"}}));
  ASSERT_TRUE(peers.tickUntil([&] { return lobby(ann).players().empty(); }));
  EXPECT_FALSE(menu(ann)->IsPanelOpened("Lobby"));
  EXPECT_TRUE(menu(ann)->IsPanelOpened("Join")) << "back where the join was asked from";
  EXPECT_EQ(lobby(*host).playerListContentTransform->transform().childCount(), 3) << "two rows and the last row";
}

TEST_F(LobbyGame, TheHostsBotCountIsAWholeNumberFromNoneToTheMaximum) {
  GameManager& game = *Norvo::Of(*host).gameManager;
  game.BotNumber = 5;  // as `--host --bots 5` sets it before the lobby comes up
  hostFromTheMenu();
  ASSERT_TRUE(everyoneShows({host}, {{"Host1", "Ready"}}));
  peers.tick();
  EXPECT_EQ(game.BotNumber, 5) << "the lobby shows the count it was given, not its field's old text";
  EXPECT_EQ(lobby(*host).BotNumber->text, "5");
  ASSERT_EQ(game.BotMax, 20);
  struct Case {
    const char* typed;
    int bots;
  };
  for (const Case& c : {Case{"50", 20}, Case{"7", 7}, Case{"-3", 0}, Case{"ten", 0}, Case{"", 0}, Case{"20", 20}}) {
    lobby(*host).BotNumber->SetText(c.typed);
    peers.tick();
    EXPECT_EQ(game.BotNumber, c.bots) << c.typed;
    EXPECT_EQ(lobby(*host).BotNumber->text, std::to_string(c.bots)) << c.typed;
  }
}

TEST_F(LobbyGame, TheServerTakesANameOnlyFromItsRowsOwnerAndOnlyOneLineShort) {
  hostFromTheMenu();
  World& ann = joinFromTheMenu("ann", "Ann");
  World& bob = joinFromTheMenu("bob", "Bob");
  ASSERT_TRUE(everyoneShows({host, &ann, &bob}, {{"Host1", "Ready"}, {"Ann2", "Waiting"}, {"Bob3", "Waiting"}}));
  LogCapture log(host->log());
  {
    World::Scope scope(ann);
    // Ann's client renames Bob's row (which neither her client nor the server lets through),
    // then asks for a name of two lines.
    rowNamed(ann, "Bob3")->Command<&PlayerLobby::CmdNameChanged>(std::string("Bob is out"));
    rowNamed(ann, "Ann2")->Command<&PlayerLobby::CmdNameChanged>(std::string("Ann\nHost left"));
  }
  peers.tick(20);
  EXPECT_EQ(rows(*host), (std::vector<Row>{{"Host1", "Ready"}, {"Ann2", "Waiting"}, {"Bob3", "Waiting"}}));
  EXPECT_EQ(log.count(LogLevel::Warning, "Lobby player " + std::to_string(rowNamed(*host, "Ann2")->netId()) +
                                             " asked for a name with control characters; it keeps \"Ann2\""),
            1);
  {
    World::Scope scope(ann);
    rowNamed(ann, "Ann2")->Command<&PlayerLobby::CmdNameChanged>(std::string(30, 'a') + "\xE7\x8E\xA9\xE5\xAE\xB6");
  }
  const std::string cut = std::string(30, 'a');  // the first Chinese character would not fit whole
  ASSERT_TRUE(everyoneShows({host, &ann, &bob}, {{"Host1", "Ready"}, {cut, "Waiting"}, {"Bob3", "Waiting"}}));
}

// The service in this process, on a free loopback port; the players reach it as they would a
// remote one.
struct RoomList : LobbyGame {
  RoomList() {
    EXPECT_TRUE(service.Start("127.0.0.1", 0));
    useService(*host);
  }
  void useService(World& w) { network(w).matchMakerAddress = "127.0.0.1:" + std::to_string(service.port()); }
  // Frames with a pause for the service's answers, which come on other threads.
  bool waitFor(const std::function<bool()>& done, int frames = 1500) {
    for (int i = 0; i < frames && !done(); ++i) {
      peers.tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  static std::vector<GUIGameRoom*> entries(World& w) {
    std::vector<GUIGameRoom*> out;
    for (GUIGameRoom* room : w.FindObjectsOfType<GUIGameRoom>())
      if (room->object().activeInHierarchy()) out.push_back(room);
    return out;
  }
  static Popup& popup(World& w) { return *Popup::Pop(w); }

  MatchmakingServer service;
};

TEST_F(RoomList, APrivateRoomReadsAsPrivateAndAWrongPasswordCannotConnect) {
  {
    World::Scope scope(*host);
    network(*host).matchName = "Den";
    network(*host).HostPassword = "sesame";
    menu(*host)->HostGameOnline();
  }
  ASSERT_TRUE(waitFor([&] { return network(*host).peer().isServer() && !rows(*host).empty(); }));
  World& ann = menuOf("ann", "Ann");
  useService(ann);
  {
    World::Scope scope(ann);
    menu(ann)->FindInternetGame();
  }
  ASSERT_TRUE(waitFor([&] { return entries(ann).size() == 1; }));
  const std::string entry = entries(ann)[0]->RoomName->text;
  EXPECT_TRUE(entry.starts_with("Den Players ")) << entry;
  EXPECT_TRUE(entry.ends_with(" is Private")) << entry;

  LogCapture log(ann.log());
  {
    World::Scope scope(ann);
    entries(ann)[0]->JoinRoom();
  }
  PopUpPassword& question = *popup(ann).PopupPasswordObject;
  ASSERT_TRUE(question.object().activeSelf());
  EXPECT_EQ(question.HeaderText->text, "need password ");
  {
    World::Scope scope(ann);
    question.SetPassword("guess");
    question.Ok();
    question.Ok();  // a second press joins no second time
  }
  EXPECT_FALSE(question.object().activeSelf());
  PopUpInfo& notice = *popup(ann).PopupObject;
  ASSERT_TRUE(waitFor([&] { return notice.object().activeSelf(); }));
  EXPECT_EQ(notice.ContentText->text, "Unable to connect: wrong password for this room.");
  EXPECT_EQ(log.count("Access with Password"), 1);
  EXPECT_FALSE(log.contains("guess")) << "the password is never logged";
  EXPECT_TRUE(menu(ann)->IsPanelOpened("FindGame")) << "back on the room list";

  // The right password, asked again, reaches the host's lobby.
  ASSERT_TRUE(waitFor([&] { return entries(ann).size() == 1; })) << "the list comes again";
  {
    World::Scope scope(ann);
    notice.Ok();
    entries(ann)[0]->JoinRoom();
    question.SetPassword("sesame");
    question.Ok();
  }
  const std::vector<Row> both{{"Host1", "Ready"}, {"Ann2", "Waiting"}};
  ASSERT_TRUE(waitFor([&] { return rows(ann) == both && rows(*host) == both; }));
  EXPECT_TRUE(menu(ann)->IsPanelOpened("Lobby"));
  EXPECT_FALSE(lobby(*host).warningDirectPlayServer->activeSelf()) << "listed on the service";
}

}  // namespace
}  // namespace norvo::testing
