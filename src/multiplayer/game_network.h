#pragma once
// The network game manager: hosts a game on the local network or through the match-making
// service, lists and joins the service's matches, counts the lobby down into the play scene,
// begins the game on every client, kicks clients, spawns the match manager once the play scene
// has loaded, and makes every networked object and player character that comes into being. It
// is the game's lobby manager, survives scene loads and is reached through Norvo::gameNetwork.
//
// A level that can be opened on its own carries one too (LevelAlone): opened from the menu it
// steps aside; opened directly it plays the level as a single-player host at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/matchmaking/matchmaking_client.h"
#include "platform/replication/lobby_manager.h"

namespace norvo {

class PlayersManager;

class GameNetwork : public LobbyManager {
 public:
  // The game's own message types; every body is empty. A client told "full" or "host leaving"
  // before its connection closes can say why it closed.
  static constexpr MsgType MsgKicked = 48;
  static constexpr MsgType MsgBegin = 49;
  static constexpr MsgType MsgFull = 51;
  static constexpr MsgType MsgHostLeaving = 52;

  std::optional<std::vector<MatchInfo>> MatchListResponse;  // none after a failed list
  std::optional<MatchInfo> MatchSelected;                   // none: join by address
  Ref<SceneObject> NetworkGamePlay;  // the match manager template spawned in the play scene
  std::string HostPassword;          // of a match this device creates online
  std::string HostNameFillter;       // name filter of the match list
  std::string JoinPassword;          // the answer to a private match's password question
  std::string matchMakerAddress = "127.0.0.1:8899";  // HOST:PORT of the match-making service
  bool AutoStart = false;            // count down as soon as every lobby player is ready
  uint64_t currentMatchID = 0;
  bool isMatchMaking = false;
  bool startingServer = false;
  bool findingMatches = false;       // a match list request is under way
  bool singlePlayer = false;         // host for this device alone: loopback, one connection
  bool LevelAlone = false;           // a level's own: opened directly, it plays its level alone
  bool dedicated = false;            // a server with no player of its own

  virtual void HostGame(std::string levelname, bool online);
  // A dedicated server of the loaded level (online: registered with the match-making service).
  void ServeLevel(bool online);
  virtual void JoinGame();
  virtual void StartServerGame();
  void FindInternetMatch();
  void MatchSelect(MatchInfo match);
  // Drops the match-making service's client; the next request starts a new one.
  void StopMatchMaker();
  bool matchMakerRunning() const { return matchMaker_->get() != nullptr; }
  void DestroyMatch();
  void LeaveMatch();
  virtual void Disconnect();
  // Server: tells the client it is kicked and closes its connection (the client is not trusted
  // to leave).
  void KickPlayer(NetworkConnection& connection);
  void Begin(NetworkConnection& connection);
  bool IsOnLobby(const std::string& scenename) const { return IsOnLobbyScene(scenename); }
  void OnPlayersNumberModified(int /*count*/) {}

  // Server: objects of the game come into being through these, spawned on every client.
  SceneObject* RequestSpawnObject(SceneObject& original, Vec3 position, Quat rotation);
  SceneObject* RequestSpawnItem(SceneObject& original, int numtag, int num, Vec3 position, Quat rotation);
  // The position is not used: the player manager picks the spawn point. A connection that
  // already plays a character gets no second one.
  void RequestSpawnPlayer(Vec3 position, int connectid, std::string userid, std::string usename, int characterindex,
                          std::string characterkey, uint8_t team, int spawnpoint, NetworkConnection& connection);
  // The players list of the running match; none before the match manager exists.
  PlayersManager* playersManager() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // ---- the layer's events ----
  void OnStartHost() override;
  void OnClientConnect(NetworkConnection& conn) override;
  void OnClientDisconnect(NetworkConnection& conn) override;
  void OnClientError(NetworkConnection& conn, int errorCode) override;
  void OnServerConnect(NetworkConnection& conn) override;
  void OnServerAddPlayer(NetworkConnection& conn, int controllerId) override;
  void OnServerSceneChanged(const std::string& sceneName) override;
  SceneObject* OnLobbyServerCreateLobbyPlayer(NetworkConnection& conn, int controllerId) override;
  void OnLobbyServerPlayerRemoved(NetworkConnection& conn, int controllerId) override;
  void OnLobbyServerDisconnect(NetworkConnection& conn) override;
  void OnLobbyServerPlayersReady() override;
  void OnLobbyClientSceneChanged(NetworkConnection& conn) override;

 private:
  Routine ServerCountdown();
  Routine DisconnectSoon(int connectionId);
  Routine QuitSoon();
  void spawnMatchManager();
  void playLevelAlone();
  bool startServing();
  MatchmakingClient& matchMaker();
  void joinSelected(const std::string& password);
  void showConnecting();        // the menu's connecting indicator
  void backToPreviousPanel();   // the menu's page before the join or the lobby
  void onMatchCreated(const MatchmakingAnswer<CreatedMatch>& answer);
  void onMatchJoined(const MatchmakingAnswer<JoinInfo>& answer);
  void onMatchDestroyed();
  void heartbeat();
  // Why the connection to the host closed, as far as the host said before it did.
  enum class Closing { Unsaid, Full, HostLeft, Kicked };
  void tell(std::string text, std::string logLine, bool retryJoin);
  void tellConnectionClosed();
  void tellMatchMakerFailure(const std::string& what, int status);
  void tellClientsHostLeaves();
  TransportSettings servingSettings() const;
  bool steppedAside() const;
  PerInstance<std::unique_ptr<MatchmakingClient>> matchMaker_;
  PerInstance<std::string> hostToken_;
  PerInstance<double> nextHeartbeat_;
  PerInstance<Ref<SceneObject>> matchManager_;
  PerInstance<bool> steppedAside_;
  PerInstance<Closing> closing_;
  PerInstance<std::vector<int>> refused_;  // connections told "full", waiting to be closed
};

}  // namespace norvo
