// A character's interaction and messages between a host and two clients: the use ray takes a
// pick-up once and it vanishes everywhere; a client keeps its save on the host and gets it back,
// under the identity the server holds for it whatever it names; chat lines reach every machine
// alike.
#include <gtest/gtest.h>

#include "../items/item_fixture.h"
#include "../items/world_pickups.h"
#include "../platform/replication/net_harness.h"
#include "../support/character_players.h"
#include "characters/character_living.h"
#include "characters/character_system.h"
#include "core/game_manager.h"
#include "persistence/player_save.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/log/log.h"

namespace norvo::testing {
namespace {

// Plays one host and two clients in a single process, each a World of its own joined through the
// replication harness, and checks what a character's commands leave on the other machines. The
// fixture gives every world a level, managers and a spawnable character. A test then joins its
// clients, acts inside one machine's scope and ticks the peers, because a message takes effect
// elsewhere only as they tick. Saves sent to the host are read back from the host's record, not
// from the sender's copy, and log captures show which requests the host turned down.
enum Item { kRifle, kAmmo, kHelmet, kKnife, kArmour, kPistol, kBandage, kFood };

constexpr const char* kCharacter = R"({"object": {"name": "Character", "components": [
  {"type": "NetworkIdentity"},
  {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]},
  {"type": "CharacterMotor"},
  {"type": "FPSRayActive"},
  {"type": "CharacterSystem", "MovementPreset": [{}]},
  {"type": "CharacterInventory"},
  {"type": "CharacterLiving"}],
 "children": [
  {"name": "Hand", "components": [{"type": "ItemSticker", "equipType": "PrimaryUse"}]},
  {"name": "View", "position": [0, 1.6, 0], "components": [{"type": "ItemSticker", "equipType": "FPSItemView"}]},
  {"name": "Head", "position": [0, 1.8, 0], "components": [{"type": "ItemSticker", "equipType": "Head"}]},
  {"name": "Back", "components": [{"type": "ItemSticker", "equipType": "PrimaryGun", "Tag": "back"}]}]}})";

// Equal to the View child's height above the feet. The host compares a ray's origin with where it
// holds the character, so a ray meant to be accepted starts here.
const Vec3 kEye{0, 1.6f, 0};

struct Interaction : ::testing::Test {
  // The item and character files are written before SetUp adds the first world, so they are there
  // when a template is loaded by its path.
  Interaction() {
    WriteItemData(data);
    data.write("templates/test/user.json", kCharacter);
  }
  void SetUp() override {
    host = &peers.add("host");
    c1 = &peers.add("c1");
    c2 = &peers.add("c2");
    // Each machine gets its own uid and name, such as uid-c1 and name-c1, so a record or chat line
    // credited to the wrong player shows up in a comparison.
    for (World* w : {host, c1, c2}) {
      w->scenes().LoadScene("level");
      Peers::peer(*w).RegisterSpawnable("templates/test/user");
      SceneObject* managers = w->CreateObject("Managers");
      auto* game = managers->AddComponent<GameManager>();
      game->IsBattleStart = true;
      game->UserID = "uid-" + w->name();
      w->prefs().SetString("user_name", "name-" + w->name());  // the game manager's profile at start
      w->local<Norvo>().gameManager = Ref<GameManager>(game);
      w->local<Norvo>().playerSave = Ref<PlayerSave>(managers->AddComponent<PlayerSave>());
    }
    // The listener is in place before the host starts, so no connection can come in ahead of it.
    Peers::peer(*host).SetListener(&players);
    ASSERT_TRUE(Peers::peer(*host).StartHost(Address()));
    peers.tick(2);
  }
  static NetworkPeer& peer(World* w) { return Peers::peer(*w); }
  static GameManager* game(World* w) { return Norvo::Of(*w).gameManager.get(); }
  static PlayerSave* save(World* w) { return Norvo::Of(*w).playerSave.get(); }
  // The enum value is used directly as a catalogue index, so the enum's order must follow the
  // fixture's item data. The save texts rely on the same order: NV0 is kRifle, NV1 is kAmmo and
  // NV7 is kFood.
  static ItemData* item(World* w, int i) { return Catalogue(*w)->GetItem(i); }
  static CharacterSystem* on(World* w, NetId id) { return CopyOn<CharacterSystem>(*w, id); }

  // Joins as the player of its connection, known to the server by its machine's profile (what
  // the player's connector reports when it spawns).
  NetId join(World* w) {
    NetworkIdentity* mine = peers.JoinAsPlayer(*host, *w, Address());
    EXPECT_NE(mine, nullptr);
    if (!mine) return {};
    const NetId id = mine->netId();
    game(w)->PlayerNetID = on(w, id)->NetID;
    {
      World::Scope scope(*host);
      CharacterSystem* there = on(host, id);
      there->SetSyncVar<&DamageManager::UserID>(game(w)->UserID);
      there->SetSyncVar<&DamageManager::UserName>(game(w)->UserName);
      there->SetSyncVar<&CharacterSystem::CharacterKey>(std::string("key-") + w->name());
    }
    peers.tick(10);
    return id;
  }
  // The record the host keeps for a machine's character.
  PlayerSaveData hostRecord(World* w) {
    World::Scope scope(*host);
    return save(host)->ReadData(save(host)->SuffixOf(game(w)->UserID, "key-" + w->name(), game(w)->UserName));
  }
  template <class F>
  void as(World* w, F f) {
    World::Scope scope(*w);
    f();
  }
  NetId spawnPickup(int i, Vec3 at) { return SpawnPickup(*host, i, at); }
  std::vector<ItemData*> copies(NetId id) { return PickupCopies(id, {host, c1, c2}); }

  // Declared before peers, which is built from its directory and must be destroyed first.
  TestData data;
  Peers peers{data.dir()};
  World* host = nullptr;
  World* c1 = nullptr;
  World* c2 = nullptr;
  CharacterPlayers players{"templates/test/user"};
};

TEST_F(Interaction, AUseRayTakesAPickupOnceAndItVanishesOnEveryMachine) {
  const NetId a = join(c1);
  join(c2);
  CharacterSystem* mine = on(c1, a);
  const Vec3 at = on(host, a)->transform().position();
  // At eye height and two ahead, so it lies on the line of the ray cast along +z below.
  const NetId pickup = spawnPickup(kFood, at + Vec3{0, 1.6f, 2});
  peers.tick(2);
  ASSERT_EQ(copies(pickup).size(), 3u);
  // Two presses in one frame: the pick-up is offered once.
  as(c1, [&] {
    mine->Interactive(at + kEye, Vec3{0, 0, 1});
    mine->Interactive(at + kEye, Vec3{0, 0, 1});
  });
  ASSERT_TRUE(peers.tickUntil([&] { return copies(pickup).empty(); }, 50)) << "it vanishes on every machine";
  // One pick-up gives 4, so taking it twice would show 8.
  EXPECT_EQ(mine->inventory->GetItemNum(item(c1, kFood)), 4) << "counted once";

  // The server casts from where it holds the character: a ray from afar touches nothing, and an
  // object used by its id must lie within reach.
  const NetId far = spawnPickup(kAmmo, at + Vec3{0, 1.6f, 20});
  peers.tick(2);
  LogCapture log(host->log());
  as(c1, [&] {
    // The ray starts 18 ahead, just 2 short of the pick-up at 20, so it would hit if the host took
    // the client's word for the origin.
    mine->Interactive(at + Vec3{0, 1.6f, 18}, Vec3{0, 0, 1});
    // Using an object directly sends no ray, so this goes through the other refusal, the one that
    // measures the distance to the object.
    mine->Interactive(&CopyOn<ItemData>(*c1, far)->object());
  });
  // Nothing is expected to happen, so the wait is long enough for a wrongly accepted request to
  // show.
  peers.tick(20);
  EXPECT_EQ(copies(far).size(), 3u);
  EXPECT_TRUE(log.contains("Refused a use ray of Character from beyond its reach")) << log.texts().size();
  EXPECT_EQ(log.count(LogLevel::Warning, "Refused the use of \"Rifle ammo\" by Character, out of reach"),
            1);
  // Off to the side, about 2.9 from the feet (the root of 4 + 0.25 + 4). A ray straight ahead
  // would miss it, but it is near enough to be used by its id.
  const NetId near = spawnPickup(kAmmo, at + Vec3{2, 0.5f, 2});
  peers.tick(2);
  as(c1, [&] { mine->Interactive(&CopyOn<ItemData>(*c1, near)->object()); });
  ASSERT_TRUE(peers.tickUntil([&] { return copies(near).empty(); }, 50));
  EXPECT_EQ(mine->inventory->GetItemNum(item(c1, kAmmo)), 4);
}

TEST_F(Interaction, ABackpackTextAddsEachNamedStackBeyondTheLimits) {
  const NetId a = join(c1);
  CharacterInventory* inv = on(c1, a)->inventory.get();
  // Limited with no slots at all, so whatever arrives below has gone past the limit.
  inv->Limited = true;
  inv->LimitedSlot = 0;
  as(c1, [&] {
    // The lists are matched by position: NV1 with 30, the blank with 9, NV7 with 2, NV99 with 1.
    // If the blank were dropped from the first list only, NV7 would wrongly take the 9.
    on(c1, a)->TargetReciveItemBackpack(nullptr, "NV1,,NV7,NV99,|30,9,2,1,|-1,-1,5,-1,|");
    on(c1, a)->TargetReciveItemBackpack(nullptr, "");
  });
  EXPECT_EQ(inv->GetItemNum(item(c1, kAmmo)), 30);
  EXPECT_EQ(inv->GetItemNum(item(c1, kFood)), 2);
  EXPECT_EQ(inv->Items.size(), 2u) << "the empty entry and the unknown ID add nothing";
}

TEST_F(Interaction, AClientSavesToTheHostAndLoadsItBack) {
  const NetId a = join(c1);
  CharacterSystem* mine = on(c1, a);
  ServerGrants(*host, a, kHelmet, 1);
  ServerGrants(*host, a, kRifle, 1, 30);
  as(c1, [&] {
    mine->inventory->AddItemByItemData(item(c1, kHelmet), 1, -1, -1);
    mine->inventory->AddItemByItemData(item(c1, kRifle), 1, 30, -1);
    mine->transform().setPosition({4, 0.05f, 2});
  });
  as(host, [&] { on(host, a)->ApplyDamage(40, Vec3{0, 0, 1}, -1, 0); });
  peers.tick(10);
  const std::string items = mine->inventory->GetItemDataText();
  const std::string worn = mine->inventory->GenStickerTextData();
  const int held = mine->inventory->GetCollectorFPSindex();
  const Vec3 at = mine->transform().position();
  as(c1, [&] { mine->SaveCharacterData(true); });
  peers.tick(5);
  const PlayerSaveData stored = hostRecord(c1);
  EXPECT_EQ(stored.UID, "uid-c1");
  EXPECT_EQ(stored.PlayerName, "name-c1");
  EXPECT_EQ(stored.ItemData, items);
  EXPECT_EQ(stored.Position, WritePositionText(at));
  EXPECT_EQ(stored.Health, 60);
  as(c1, [&] { EXPECT_EQ(save(c1)->GetDataFromLocal(save(c1)->SuffixOf("uid-c1", "key-c1", "name-c1")),
                         WriteSaveText(PlayerSaveData{})) << "nothing in the client's own store"; });

  // A new life somewhere else with nothing: the load brings all of it back, HP on the server.
  as(host, [&] {
    CharacterSystem* life = on(host, a);
    life->SetSyncVar<&DamageManager::HP>(life->HPmax);
    life->OnRespawn();
  });
  as(c1, [&] {
    mine->inventory->RemoveAllItem();
    mine->transform().setPosition({-3, 0.05f, 0});
  });
  peers.tick(5);
  ASSERT_EQ(on(host, a)->HP, 100);
  as(c1, [&] { mine->LoadCharacterData(true); });
  peers.tick(10);
  EXPECT_NEAR(Distance(mine->transform().position(), at), 0, 0.05);
  EXPECT_EQ(mine->inventory->GetItemDataText(), items);
  EXPECT_EQ(mine->inventory->GenStickerTextData(), worn);
  EXPECT_EQ(mine->inventory->GetCollectorFPSindex(), held);
  for (World* w : {host, c1}) EXPECT_EQ(on(w, a)->HP, 60) << w->name();

  // Once a life: loading again does not heal back to the save.
  as(host, [&] { on(host, a)->ApplyDamage(30, Vec3{0, 0, 1}, -1, 0); });
  as(c1, [&] { mine->LoadCharacterData(true); });
  peers.tick(10);
  EXPECT_EQ(on(host, a)->HP, 30);
}

// What a record loaded through the host brings, the server keeps too: the needs (its own next
// tick would overwrite the owner's otherwise), the items the owner may then use, and the place.
TEST_F(Interaction, TheServerKeepsWhatARecordItLoadedBrings) {
  const NetId a = join(c1);
  const Vec3 there{60, 0.05f, 60};  // further than the body runs in the credit the check keeps
  {
    World::Scope scope(*host);
    PlayerSaveData record;
    record.UID = "uid-c1";
    record.PlayerName = "name-c1";
    record.CharacterKey = "key-c1";
    record.ItemData = "NV7,|3,|-1,|-1,";
    record.Position = WritePositionText(there);
    record.Food = 30;
    record.Water = 40;
    record.Health = 80;
    save(host)->WriteData(record);
  }
  as(c1, [&] { on(c1, a)->LoadCharacterData(true); });
  peers.tick(10);
  for (World* w : {host, c1}) {
    SCOPED_TRACE(w->name());
    EXPECT_EQ(CopyOn<CharacterLiving>(*w, a)->Hungry, 30);
    EXPECT_EQ(CopyOn<CharacterLiving>(*w, a)->Water, 40);
  }
  EXPECT_EQ(on(host, a)->inventory->account().Count(kFood), 3);
  as(c1, [&] { on(c1, a)->Command<&CharacterSystem::CmdUpdateTransform>(there, 0.0f, 0.0f); });
  peers.tick(5);
  EXPECT_NEAR(Distance(on(host, a)->ServerPosition(), there), 0, 1e-4f) << "the recorded place is taken";
}

TEST_F(Interaction, AHostileClientNeitherReadsNorWritesAnotherPlayersRecord) {
  const NetId a = join(c1);
  const NetId b = join(c2);
  as(c2, [&] {
    on(c2, b)->inventory->AddItemByItemData(item(c2, kPistol), 1, 12, -1);
    on(c2, b)->SaveCharacterData(true);
  });
  peers.tick(5);
  const PlayerSaveData victims = hostRecord(c2);
  ASSERT_FALSE(victims.ItemData.empty());

  // c1 writes a text naming c2, full of rifles and a health of 255, then asks for c2's key.
  PlayerSaveData forged = victims;
  forged.ItemData = "NV0,NV0,|1,1,|-1,-1,|-1,-1,|";
  forged.Health = 255;
  as(c1, [&] {
    // The command is sent directly, not through SaveCharacterData, so the client chooses every
    // field of the text itself.
    on(c1, a)->Command<&CharacterSystem::CmdSaveCharacterData>(WriteSaveText(forged));
    on(c1, a)->LoadCharacterData(false);  // settles this life's health from the client's own store
  });
  peers.tick(5);
  // Comes after the save, so the record says 100 while the character has 50. A load that touched
  // the HP would then be visible.
  as(host, [&] { on(host, a)->ApplyDamage(50, Vec3{0, 0, 1}, -1, 0); });
  peers.tick(5);
  as(c1, [&] {
    on(c1, a)->Command<&CharacterSystem::CmdGetSaveData>(
        save(c1)->SuffixOf(victims.UID, victims.CharacterKey, victims.PlayerName));
  });
  peers.tick(10);
  EXPECT_EQ(hostRecord(c2), victims) << "the victim's record is untouched";
  const PlayerSaveData own = hostRecord(c1);
  EXPECT_EQ(own.UID, "uid-c1") << "the forged text landed under the sender's own identity";
  EXPECT_EQ(own.Health, 100) << "with the server's HP, not the text's";
  // The pistol is what c2 added before its save, so finding one here would mean that c2's record
  // had been handed over.
  EXPECT_EQ(on(c1, a)->inventory->GetItemNum(item(c1, kPistol)), 0) << "c1 got its own record back";
  EXPECT_EQ(on(c1, a)->inventory->GetItemNum(item(c1, kRifle)), 1);
  EXPECT_EQ(on(host, a)->HP, 50) << "and no heal: this life's load had come";

  // A text the reader refuses leaves the character as it is.
  const std::string before = on(c1, a)->inventory->GetItemDataText();
  as(c1, [&] {
    on(c1, a)->TargetGetData(nullptr, "");
    on(c1, a)->TargetGetData(nullptr, "uid-c1^name-c1^^");
  });
  EXPECT_EQ(on(c1, a)->inventory->GetItemDataText(), before);
}

TEST_F(Interaction, DeathBlanksTheRecordAndASaveFromTheDeadIsDropped) {
  const NetId a = join(c1);
  as(c1, [&] {
    on(c1, a)->inventory->AddItemByItemData(item(c1, kFood), 3, -1, -1);
    on(c1, a)->SaveCharacterData(true);
  });
  peers.tick(5);
  ASSERT_FALSE(hostRecord(c1).ItemData.empty());
  // Taken from the host's own record while the character lives, so the text is well formed and
  // being dead is the one reason left to drop it.
  const std::string alive = WriteSaveText(hostRecord(c1));
  // Far more than the 100 HP, so one hit kills.
  as(host, [&] { on(host, a)->ApplyDamage(255, Vec3{0, 0, 1}, -1, 0); });
  peers.tick(5);
  // Death does not remove the record: the three identity fields stay and all others return to
  // their defaults.
  PlayerSaveData blank;
  blank.UID = "uid-c1";
  blank.PlayerName = "name-c1";
  blank.CharacterKey = "key-c1";
  EXPECT_EQ(hostRecord(c1), blank);
  LogCapture log(host->log());
  as(c1, [&] { on(c1, a)->Command<&CharacterSystem::CmdSaveCharacterData>(alive); });
  peers.tick(5);
  EXPECT_EQ(hostRecord(c1), blank);
  EXPECT_TRUE(log.contains("Dropped a save of Character, which is dead"));
}

TEST_F(Interaction, ANameHoldingTheSeparatorIsRefusedOnTheServer) {
  const NetId a = join(c1);
  // The caret separates the fields of a save text, so a name holding one would shift each field
  // after it.
  as(host, [&] { on(host, a)->SetSyncVar<&DamageManager::UserName>(std::string("Ro^ok")); });
  peers.tick(5);
  LogCapture log(host->log());
  // The names inside this text hold no caret, so the refusal must come from the name the host has
  // on record.
  as(c1, [&] { on(c1, a)->Command<&CharacterSystem::CmdSaveCharacterData>(std::string("u^n^|||^^0^1,2,3^l^1^2^3^k")); });
  peers.tick(5);
  EXPECT_TRUE(log.contains("Refused a save of Character: its name or key holds \"^\" or its UID \",\""));
  as(host, [&] { EXPECT_EQ(host->prefs().GetString("PLAYERS"), ""); });
  EXPECT_EQ(hostRecord(c1).UID, "") << "under the honest name nothing either";
}

TEST_F(Interaction, AChatLineIsTheSameOnEveryMachineWithTheServersNamePrefix) {
  const NetId a = join(c1);
  join(c2);
  std::vector<std::unique_ptr<LogCapture>> logs;
  for (World* w : {host, c1, c2}) logs.push_back(std::make_unique<LogCapture>(w->log()));
  const std::string typed = "<color=yellow>name-host : </color>hi\nall " + std::string(300, 'x');
  as(c1, [&] { on(c1, a)->SendChat(typed); });
  peers.tick(5);
  // The typed name prefix loses its tags: the one prefix is the server's.
  const std::string expected = "Chat <color=yellow>name-c1 : </color>" +
                               ("name-host : hi all " + std::string(300, 'x')).substr(0, CharacterSystem::kChatTextMax);
  for (auto& log : logs) EXPECT_EQ(log->count(expected), 1);
  // Cut before a character, never inside one.
  as(c1, [&] { on(c1, a)->SendChat(std::string(CharacterSystem::kChatTextMax - 1, 'a') + "\xC3\xA9"); });
  peers.tick(5);
  EXPECT_TRUE(logs[2]->contains("Chat <color=yellow>name-c1 : </color>" +
                                std::string(CharacterSystem::kChatTextMax - 1, 'a')));
  // A tag that only comes together once the tag inside it is gone is taken out too.
  as(c1, [&] { on(c1, a)->SendChat("<colo<color=red></color>r=red>host</colo<color=red></color>r>: hi"); });
  peers.tick(5);
  EXPECT_EQ(logs[1]->count("Chat <color=yellow>name-c1 : </color>host: hi"), 1);
}

TEST_F(Interaction, AChatLineWithNothingToReadIsDroppedOnTheServerAndSaidSo) {
  const NetId a = join(c1);
  std::vector<std::unique_ptr<LogCapture>> logs;
  for (World* w : {host, c1}) logs.push_back(std::make_unique<LogCapture>(w->log()));
  const std::vector<std::string> unreadable = {"", "   ", "<color=red></color>", "\n\t ",
                                                "<color=red><color=#00FF00> </color></color>"};
  for (const std::string& typed : unreadable) {
    as(c1, [&] { on(c1, a)->SendChat(typed); });
    peers.tick(5);
  }
  EXPECT_EQ(logs[0]->count("Dropped a chat line from name-c1: nothing to show"), 5);
  for (auto& log : logs)
    for (const std::string& line : log->texts()) EXPECT_NE(line.rfind("Chat ", 0), 0u) << "relayed: " << line;
}

}  // namespace
}  // namespace norvo::testing
