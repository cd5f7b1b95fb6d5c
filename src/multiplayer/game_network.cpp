#include "multiplayer/game_network.h"

#include <algorithm>
#include <cmath>

#include "core/first_instance.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "core/spawn_copy.h"
#include "items/item_data.h"
#include "multiplayer/player_connector.h"
#include "multiplayer/player_manager.h"
#include "multiplayer/players_manager.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/replication/network_identity.h"
#include "ui/kit/panels_manager.h"
#include "ui/kit/pop_up_password.h"
#include "ui/kit/popup.h"

namespace norvo {

NORVO_COMPONENT(GameNetwork, LobbyManager) {
  type.fields<&Self::NetworkGamePlay, &Self::HostPassword, &Self::HostNameFillter, &Self::matchMakerAddress,
              &Self::AutoStart, &Self::LevelAlone>()
      .methods<&Self::StartServerGame, &Self::JoinGame, &Self::Disconnect, &Self::FindInternetMatch,
               &Self::DestroyMatch, &Self::LeaveMatch>();
}
NORVO_REGISTRY_FILL(gameNetwork, GameNetwork);

// ---- life ----

// The first network manager lives for the whole run; a level's own steps aside for it.
void GameNetwork::Awake() {
  if (!IsFirstInstance(*this)) {
    *steppedAside_ = true;
    return;
  }
  LobbyManager::Awake();
  if (SceneObject* match = NetworkGamePlay.get()) RegisterSpawnable(*match);
}

bool GameNetwork::steppedAside() const { return *steppedAside_; }

void GameNetwork::Start() {
  // A server or client that is already running means the level was reached through a network game,
  // so it is not started a second time.
  if (!LevelAlone || steppedAside() || peer().isServer() || peer().isClient()) return;
  playLevelAlone();
}

void GameNetwork::OnDestroy() {
  if (steppedAside()) return;
  tellClientsHostLeaves();
  if (isMatchMaking && !hostToken_->empty() && *matchMaker_) {
    // The service forgets the match now rather than when its heartbeats stop.
    (*matchMaker_)->DestroyMatch(currentMatchID, *hostToken_, [](const MatchmakingAnswer<NoValue>&) {});
    hostToken_->clear();
  }
  LobbyManager::OnDestroy();
}

void GameNetwork::Update() {
  if (MatchmakingClient* client = matchMaker_->get()) client->Poll();
  // Without a host token there is no match to keep alive, so joined and offline games send no
  // heartbeat.
  if (!hostToken_->empty() && world().time.realtimeSinceStartup >= *nextHeartbeat_) heartbeat();
}

// A level opened directly is played at once by this device alone, its player's character at the
// first spawn point, from the first frame.
void GameNetwork::playLevelAlone() {
  // Must come before HostGame: with online false the server starts inside that call, and
  // startServing reads this flag to choose the loopback settings. The local connection asked for
  // below exists only if that start succeeded.
  singlePlayer = true;
  HostGame(world().scenes().activeSceneName(), false);
  NetworkConnection* me = peer().localConnection();
  if (!me) return;
  Norvo& registry = Norvo::Of(world());
  GameManager* game = registry.gameManager.get();
  if (!game) return;
  game->PlayerNetID = me->connectionId;
  // The list is there because HostGame was given the active scene as the play scene, so
  // startServing has already spawned the match manager. In a lobby scene, or without a template,
  // there may be none and the entry is skipped.
  if (PlayersManager* players = playersManager())
    players->UpdatePlayerInfo(me->connectionId, 0, 0, WithoutPlayersSeparators(game->UserName),
                              WithoutPlayersSeparators(game->Team), registry.GameKeyVersion, true);
  RequestSpawnPlayer(Vec3{}, me->connectionId, game->UserID, WithoutPlayersSeparators(game->UserName), 0,
                     game->CharacterKey, 0, 0, *me);
}

// ---- starting ----

// One connection more than the game holds, so that a player who comes when it is full is told
// so instead of waiting for an answer that never comes.
TransportSettings GameNetwork::servingSettings() const {
  TransportSettings s = settings();
  s.maxConnections = std::max(1, maxConnections) + 1;
  return s;
}

// A level already loaded is the play scene: its match begins at once.
bool GameNetwork::startServing() {
  bool started;
  if (dedicated) {
    started = peer().StartServer(servingSettings());
  } else if (singlePlayer) {
    TransportSettings alone = settings();
    alone.address = "127.0.0.1";
    alone.port = 0;
    alone.maxConnections = 1;
    started = peer().StartHost(alone);
  } else {
    started = peer().StartHost(servingSettings());
  }
  if (!started) {
    const std::string port = std::to_string(networkPort);
    tell("Could not host the game: port " + port +
             " is already in use on this computer (another game may be hosting there). Choose another port.",
         "Could not host: port " + port + " is in use", false);
    return false;
  }
  if (!IsOnLobbyScene() && world().scenes().activeSceneName() == playScene) spawnMatchManager();
  return started;
}

void GameNetwork::ServeLevel(bool online) {
  // Set before HostGame, because an offline start reads it during the call.
  dedicated = true;
  HostGame(world().scenes().activeSceneName(), online);
}

// Offline, the server is started by the time this returns. Online, only a request has been sent,
// and the server starts in onMatchCreated, so a refusal by the service leaves nothing running
// here.
void GameNetwork::HostGame(std::string levelname, bool online) {
  playScene = std::move(levelname);
  isMatchMaking = online;
  startingServer = false;
  if (!online) {
    startServing();
  } else {
    CreateMatchRequest request;
    request.name = matchName;
    request.size = maxConnections;
    request.advertised = true;
    request.password = HostPassword;
    request.port = static_cast<uint16_t>(networkPort);
    matchMaker().CreateMatch(request, [this](const MatchmakingAnswer<CreatedMatch>& a) { onMatchCreated(a); });
  }
  world().log().Info("Host game Max" + std::to_string(maxConnections));
}

void GameNetwork::onMatchCreated(const MatchmakingAnswer<CreatedMatch>& answer) {
  world().log().Info(std::string("On Match created!! ") + (answer.success ? "True" : "False"));
  if (!answer.success) {
    tellMatchMakerFailure("The match-making service did not create the room", answer.status);
    world().log().Warning("The match-making service refused the match: " + answer.error);
    return;
  }
  if (!startServing()) {
    (*matchMaker_)->DestroyMatch(answer.value.id, answer.value.token, [](const MatchmakingAnswer<NoValue>&) {});
    return;
  }
  currentMatchID = answer.value.id;
  *hostToken_ = answer.value.token;
  // The listing counts the host from the start, not only from the first timed heartbeat.
  heartbeat();
}

// The next due time counts from now and not from the missed one, so a long stall is followed by
// one heartbeat instead of a burst.
void GameNetwork::heartbeat() {
  *nextHeartbeat_ = world().time.realtimeSinceStartup + matchlimits::kHeartbeatSeconds;
  // The count reported is capped at the match size: 5 connections in a match of 4 are sent as 4.
  const int current = static_cast<int>(peer().connections().size());
  matchMaker().SendHeartbeat(currentMatchID, *hostToken_, std::min(current, maxConnections),
                             [](const MatchmakingAnswer<NoValue>&) {});
}

// A failed or ended join goes back to the page it was asked from.
void GameNetwork::JoinGame() {
  Logger& log = world().log();
  if (PanelsManager* menu = MenuPages::Of(world()).get()) menu->SetPreviousPanel(menu->currentPanel.get());
  if (!MatchSelected) {
    showConnecting();
    StartClient();
    log.Info("Connecting to IP : " + networkAddress);
    return;
  }
  if (MatchSelected->isPrivate) {
    log.Info("Need password");
    // A password given beforehand (the command line's) answers the question itself.
    if (!JoinPassword.empty()) {
      joinSelected(JoinPassword);
    } else if (Popup* popup = Popup::Pop(world())) {
      // The pop-up forgets both answers once either is given: OK pressed twice joins once.
      popup->AskingPassword(
          "need password ",
          [this, asked = Ref<Popup>(popup)] {
            Popup* p = asked.get();
            PopUpPassword* question = p ? p->PopupPasswordObject.get() : nullptr;
            const std::string password = question ? question->Password : "";
            if (p) p->HidePopupPassword();
            joinSelected(password);
          },
          [this, asked = Ref<Popup>(popup)] {
            LeaveMatch();
            if (Popup* p = asked.get()) p->HidePopupPassword();
          });
    }
    return;
  }
  joinSelected("");
  log.Info("Connecting to matchMaker");
}

void GameNetwork::showConnecting() {
  if (PanelsManager* menu = MenuPages::Of(world()).get()) menu->OpenPanelByNameNoPreviousSave("Connecting");
}

void GameNetwork::backToPreviousPanel() {
  if (PanelsManager* menu = MenuPages::Of(world()).get()) menu->OpenPreviousPanel();
}

// The password is a secret: the log says that one was given, never what it is.
void GameNetwork::joinSelected(const std::string& password) {
  if (!password.empty()) world().log().Info("Access with Password");
  isMatchMaking = true;
  showConnecting();
  matchMaker().JoinMatch(MatchSelected->id, password,
                         [this](const MatchmakingAnswer<JoinInfo>& a) { onMatchJoined(a); });
}

void GameNetwork::onMatchJoined(const MatchmakingAnswer<JoinInfo>& answer) {
  const std::string info = answer.success ? answer.value.address + ":" + std::to_string(answer.value.port) : "";
  world().log().Info(std::string("Connecting success ") + (answer.success ? "True" : "False") + " " + answer.error +
                     " " + info);
  if (!answer.success) {
    world().log().Warning("Unable to connect");
    backToPreviousPanel();
    if (answer.status == 403)
      tell("Unable to connect: wrong password for this room.", "The room refused the password", true);
    else if (answer.status == 404)
      tell("Unable to connect: this room is no longer open.", "The room is gone", false);
    else
      tellMatchMakerFailure("Unable to connect", answer.status);
    return;
  }
  networkAddress = answer.value.address;
  networkPort = answer.value.port;
  StartClient();
  world().log().Info("Connected!");
}

void GameNetwork::FindInternetMatch() {
  MatchListResponse.reset();
  ListMatchesRequest request;
  request.page = 0;
  request.size = 50;
  request.filter = HostNameFillter;
  request.includePrivate = true;
  findingMatches = true;
  matchMaker().ListMatches(request, [this](const MatchmakingAnswer<std::vector<MatchInfo>>& answer) {
    findingMatches = false;
    Logger& log = world().log();
    if (!answer.success) {
      log.Error("Couldn't connect to match maker");
      tellMatchMakerFailure("Could not list the rooms", answer.status);
      return;
    }
    MatchListResponse = answer.value;
    if (answer.value.empty()) {
      log.Info("No matches in requested room!");
      return;
    }
    log.Info("Server lists ");
    for (const MatchInfo& m : answer.value)
      log.Info("Game " + m.name + " " + std::to_string(m.current) + "/" + std::to_string(m.max) + " (Private)" +
               (m.isPrivate ? "True" : "False"));
  });
}

void GameNetwork::MatchSelect(MatchInfo match) {
  // The id is read before the match is moved into MatchSelected.
  currentMatchID = match.id;
  MatchSelected = std::move(match);
}

MatchmakingClient& GameNetwork::matchMaker() {
  // The client is created on first use with the address of that moment. A later change of
  // matchMakerAddress takes effect only after stopMatchMaker has dropped the client.
  if (!*matchMaker_) {
    MatchmakingClientSettings s;
    s.endpoint = matchMakerAddress;
    *matchMaker_ = std::make_unique<MatchmakingClient>(s);
  }
  return **matchMaker_;
}

void GameNetwork::StopMatchMaker() { matchMaker_->reset(); }

// ---- the countdown and the begin ----

void GameNetwork::StartServerGame() {
  // Empty slots are skipped, so a lobby without players counts as ready. The loop runs to its end
  // and logs one line for each player who is not ready. startingServer keeps a repeated call from
  // starting a second countdown.
  bool allReady = true;
  for (const Ref<LobbyPlayer>& slot : lobbySlots)
    if (LobbyPlayer* p = slot.get(); p && !p->readyToBegin()) {
      world().log().Info("Can't Start!, Some one not ready");
      allReady = false;
    }
  if (allReady && !startingServer) StartCoroutine(ServerCountdown());
}

// The lobby screens show the whole seconds left as they change.
Routine GameNetwork::ServerCountdown() {
  startingServer = true;
  // The wait is one second of game time, rounded up to a whole frame: with frames of 0.25 s,
  // remaining goes 0.75, 0.5, 0.25, 0 and the loop ends after the fourth.
  float remaining = 1.0f;
  while (remaining > 0) {
    co_await NextFrame{};
    remaining -= world().time.deltaTime;
  }
  // Slots are looked up again after the wait, since a player may have left during it. The begin
  // message is sent before the change of scene.
  for (const Ref<LobbyPlayer>& slot : lobbySlots)
    if (LobbyPlayer* p = slot.get())
      if (NetworkConnection* conn = p->connectionToClient()) Begin(*conn);
  startingServer = false;
  if (!playScene.empty()) ServerChangeScene(playScene);
}

void GameNetwork::Begin(NetworkConnection& connection) { connection.Send(MsgBegin); }

void GameNetwork::KickPlayer(NetworkConnection& connection) {
  connection.Send(MsgKicked);
  // Hands over the id and not the reference, because the connection may be gone by the time the
  // wait ends; DisconnectSoon looks it up again.
  StartCoroutine(DisconnectSoon(connection.connectionId));
}

// Long enough for the kick to arrive first; the connection goes whatever the client does.
Routine GameNetwork::DisconnectSoon(int connectionId) {
  co_await WaitSeconds{0.2f};
  if (NetworkConnection* conn = peer().connection(connectionId)) peer().disconnect(*conn);
  std::erase(*refused_, connectionId);
}

// ---- leaving ----

void GameNetwork::DestroyMatch() {
  tellClientsHostLeaves();
  if (isMatchMaking && !hostToken_->empty()) {
    matchMaker().DestroyMatch(currentMatchID, *hostToken_, [this](const MatchmakingAnswer<NoValue>&) {
      world().log().Info("On Destroy match");
      StopMatchMaker();
    });
    hostToken_->clear();
  }
  // The host stops whether or not the service answers.
  StopHost();
  backToPreviousPanel();
}

void GameNetwork::LeaveMatch() {
  MatchSelected.reset();
  StopClient();
  if (isMatchMaking) StopMatchMaker();
  backToPreviousPanel();
}

void GameNetwork::Disconnect() {
  MatchSelected.reset();
  startingServer = false;
  StopAllCoroutines();
  tellClientsHostLeaves();
  if (isMatchMaking && !hostToken_->empty()) DestroyMatch();
  StopHost();
  if (peer().isClient()) StopClient();
  if (!lobbyScene.empty() && world().scenes().activeSceneName() != lobbyScene) world().scenes().LoadScene(lobbyScene);
}

// ---- the layer's events ----

// A game for this device alone, or with no player here, has no lobby to show: it starts at once.
void GameNetwork::OnStartHost() {
  world().log().Info("On Start Host");
  if (!singlePlayer && !dedicated)
    if (PanelsManager* menu = MenuPages::Of(world()).get()) menu->OpenPanelByName("Lobby");
  world().log().Info("Received server info Hosting " + networkAddress);
}

void GameNetwork::OnClientConnect(NetworkConnection& conn) {
  LobbyManager::OnClientConnect(conn);
  *closing_ = Closing::Unsaid;
  conn.RegisterHandler(MsgKicked, [this](NetworkMessage& m) {
    world().log().Info("Kicked by Server");
    m.connection.Disconnect();
    backToPreviousPanel();  // closed from this side: no disconnect event follows
    *closing_ = Closing::Kicked;
    tellConnectionClosed();
  });
  // Closed from this side at once: a full game's scene is not loaded meanwhile.
  conn.RegisterHandler(MsgFull, [this](NetworkMessage& m) {
    m.connection.Disconnect();
    backToPreviousPanel();
    *closing_ = Closing::Full;
    tellConnectionClosed();
  });
  conn.RegisterHandler(MsgHostLeaving, [this](NetworkMessage&) { *closing_ = Closing::HostLeft; });
  conn.RegisterHandler(MsgBegin, [this](NetworkMessage&) {
    world().log().Info("Game is begin..");
    SendMessage("OnGameIsBegin");
  });
  if (peer().isServer()) return;
  if (PanelsManager* menu = MenuPages::Of(world()).get()) menu->OpenPanelByName("Lobby");
  world().log().Info("Received server info Client " + networkAddress);
}

void GameNetwork::OnClientDisconnect(NetworkConnection& conn) {
  LobbyManager::OnClientDisconnect(conn);
  backToPreviousPanel();
  tellConnectionClosed();
}

void GameNetwork::OnClientError(NetworkConnection& conn, int errorCode) {
  LobbyManager::OnClientError(conn, errorCode);
  backToPreviousPanel();
  world().log().Info("Cient error : " + std::to_string(errorCode));
  const std::string address = networkAddress + ":" + std::to_string(networkPort);
  tell("Could not connect to " + address + ": nothing answered there. Check the address and port, and that the "
       "game is being hosted.",
       "Could not connect to " + address, true);
}

// ---- what the player is told ----

// Every failure is said on the screen, with the way on, and in the log. "Back" leaves the player
// on the menu page the attempt was made from; "Retry" makes the same attempt again.
void GameNetwork::tell(std::string text, std::string logLine, bool retryJoin) {
  world().log().Warning(logLine);
  Popup::Notice notice;
  notice.text = std::move(text);
  if (retryJoin) notice.first = {"Retry", [this] { JoinGame(); }};
  else notice.first = {"OK", nullptr};
  if (!lobbyScene.empty() && !IsOnLobbyScene()) {
    // Met in a level: the way on is the menu. A level without a pop-up of its own goes there at
    // once, and the menu's pop-up says what happened.
    const bool shownHere = Popup::Pop(world()) != nullptr;
    notice.first = shownHere ? Popup::Answer{"Back to menu", [this] { StartCoroutine(QuitSoon()); }}
                             : Popup::Answer{"OK", nullptr};
    notice.second = {};
    Popup::Tell(world(), std::move(notice));
    if (!shownHere) StartCoroutine(QuitSoon());
    return;
  }
  if (retryJoin) notice.second = {"Back", nullptr};
  Popup::Tell(world(), std::move(notice));
}

void GameNetwork::tellConnectionClosed() {
  const Closing why = *closing_;
  *closing_ = Closing::Unsaid;
  switch (why) {
    case Closing::Full:
      return tell("The game is full. Try again later or join another game.", "The game is full", true);
    case Closing::HostLeft:
      return tell("The host left the game.", "The host left the game", false);
    case Closing::Kicked:
      return tell("The host removed you from the game.", "Removed from the game by the host", false);
    case Closing::Unsaid:
      return tell("The connection to the host was lost.", "The connection to the host was lost", false);
  }
}

// Status 0: the service was not reached at all.
void GameNetwork::tellMatchMakerFailure(const std::string& what, int status) {
  if (status == 0)
    tell(what + ": the match-making service at " + matchMakerAddress +
             " cannot be reached. Check its address in Settings.",
         "The match-making service at " + matchMakerAddress + " cannot be reached", false);
  else
    tell(what + ": the match-making service refused (status " + std::to_string(status) + "). Try again later.",
         "The match-making service refused with status " + std::to_string(status), false);
}

// Not inside the network event that brought the news: leaving stops the client that reports it.
Routine GameNetwork::QuitSoon() {
  co_await NextFrame{};
  if (GameManager* game = Norvo::Of(world()).gameManager.get()) game->QuitGame();
}

// The clients can then tell the host leaving from a lost connection.
void GameNetwork::tellClientsHostLeaves() {
  if (!peer().isServer()) return;
  for (NetworkConnection* conn : peer().connections())
    if (!conn->isLocal()) conn->Send(MsgHostLeaving);
}

// A player beyond the game's size is told so and let go; it gets no player meanwhile.
void GameNetwork::OnServerConnect(NetworkConnection& conn) {
  LobbyManager::OnServerConnect(conn);
  if (static_cast<int>(peer().connections().size()) > maxConnections) {
    world().log().Warning("Connection " + std::to_string(conn.connectionId) + " refused: the game is full");
    refused_->push_back(conn.connectionId);
    conn.Send(MsgFull);
    StartCoroutine(DisconnectSoon(conn.connectionId));
    return;
  }
  if (!hostToken_->empty()) *nextHeartbeat_ = world().time.realtimeSinceStartup;
}

void GameNetwork::OnServerAddPlayer(NetworkConnection& conn, int controllerId) {
  if (std::find(refused_->begin(), refused_->end(), conn.connectionId) != refused_->end()) return;
  LobbyManager::OnServerAddPlayer(conn, controllerId);
}

void GameNetwork::OnLobbyClientSceneChanged(NetworkConnection&) {}

SceneObject* GameNetwork::OnLobbyServerCreateLobbyPlayer(NetworkConnection&, int) {
  world().log().Info("On Lobby server create lobby player");
  SceneObject* templ = lobbyPlayerPrefab.get();
  return templ ? world().Instantiate(*templ) : nullptr;
}

void GameNetwork::OnLobbyServerPlayerRemoved(NetworkConnection&, int) {
  world().log().Info("On Lobby server remove lobby player");
}

// The player leaves the players list with the connection.
void GameNetwork::OnLobbyServerDisconnect(NetworkConnection& conn) {
  world().log().Info("On server disconnect");
  if (!hostToken_->empty()) *nextHeartbeat_ = world().time.realtimeSinceStartup;
  PlayersManager* players = playersManager();
  NetworkIdentity* player = conn.player(0);
  if (!players || !player) return;
  if (auto* connector = player->object().GetComponent<PlayerConnector>())
    players->RemovePlayer(connector->ConnectID);
  else if (auto* character = player->object().GetComponent<CharacterSystem>())
    players->RemovePlayer(character->NetID);
}

void GameNetwork::OnLobbyServerPlayersReady() {
  // StartServerGame checks the slots once more. With AutoStart off, the countdown waits for an
  // explicit call.
  if (AutoStart) StartServerGame();
}

void GameNetwork::OnServerSceneChanged(const std::string& sceneName) {
  LobbyManager::OnServerSceneChanged(sceneName);
  if (!IsOnLobbyScene(sceneName)) spawnMatchManager();
}

// One match manager per play scene: a second load event spawns none.
void GameNetwork::spawnMatchManager() {
  SceneObject* templ = NetworkGamePlay.get();
  // Clients return here and receive their copy through the server's Spawn.
  if (!peer().isServer() || !templ || matchManager_->get()) return;
  SceneObject* match = world().Instantiate(*templ, Vec3{}, Quat::identity());
  *matchManager_ = Ref<SceneObject>(match);
  peer().Spawn(match);
}

PlayersManager* GameNetwork::playersManager() const {
  // Only a server fills matchManager_, so a client always falls through to the search of the
  // world.
  if (SceneObject* match = matchManager_->get()) return match->GetComponent<PlayersManager>();
  return world().FindObjectOfType<PlayersManager>();
}

// ---- spawning ----

// None when the copy could not be spawned (off the server, or the peer refused it): a caller
// handed a copy that no machine knows would treat a failure as a spawned object.
SceneObject* GameNetwork::RequestSpawnObject(SceneObject& original, Vec3 position, Quat rotation) {
  return SpawnCopy(world(), original, position, rotation);
}

SceneObject* GameNetwork::RequestSpawnItem(SceneObject& original, int numtag, int num, Vec3 position, Quat rotation) {
  return SpawnCopy(world(), original, position, rotation, [numtag, num](SceneObject& copy) {
    if (auto* item = copy.GetComponent<ItemData>()) item->SetupDrop(numtag, num);
  });
}

void GameNetwork::RequestSpawnPlayer(Vec3 /*position*/, int connectid, std::string userid, std::string usename,
                                     int characterindex, std::string characterkey, uint8_t team, int spawnpoint,
                                     NetworkConnection& connection) {
  // Only a character in slot 0 blocks the request; a connector there is what the new character
  // replaces.
  if (NetworkIdentity* current = connection.player(0); current && current->object().GetComponent<CharacterSystem>()) {
    world().log().Warning("Connection " + std::to_string(connection.connectionId) +
                          " asked for a second character; it keeps its own");
    return;
  }
  PlayerManager* players = Norvo::Of(world()).playerManager.get();
  // characterkey is not moved as the other strings are, because the log line at the end still
  // needs it.
  SceneObject* player = players ? players->InstantiatePlayer(connectid, std::move(userid), std::move(usename),
                                                             characterkey, characterindex, team, spawnpoint)
                                : nullptr;
  if (!player) return;
  // If the connection does not accept the character it is destroyed, or it would stay in the world
  // with no player to drive it.
  if (!peer().ReplacePlayerForConnection(connection, player, 0)) {
    world().Destroy(player);
    return;
  }
  world().log().Info("Spawn player Net ID" + std::to_string(connectid) + " info " + std::to_string(characterindex) +
                     " key " + characterkey);
}

}  // namespace norvo
