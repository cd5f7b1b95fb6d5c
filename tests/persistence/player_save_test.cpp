// The save component on the preference store: the exact keys of a record, the install's identity
// across two runs over one store file, identifiers, and the player and character lists.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "../support/test_data.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "persistence/player_save.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/prefs/preferences.h"

namespace norvo::testing {
namespace {

// Three groups of upper-case hex digits joined by hyphens, of no fixed length. It is used with
// regex_match, so nothing may stand before or after them.
const std::regex kIdentifier("[0-9A-F]+-[0-9A-F]+-[0-9A-F]+");

// A level named as the worked example's, with the managers and the save.
struct Store : ::testing::Test {
  // The world already exists when this body runs, but both scene files are written before the
  // first LoadScene asks for one. The second scene has no objects, so adding it later brings no
  // second set of managers.
  Store() {
    data.scene("wastefield", R"({"objects": [
      {"name": "NorvoManager", "components": [{"type": "NorvoManager"}]},
      {"name": "Managers", "components": [{"type": "GameManager"}, {"type": "PlayerSave"}]}]})");
    data.scene("ruins", R"({"objects": []})");
    EXPECT_TRUE(world.scenes().LoadScene("wastefield"));
  }
  PlayerSave& save() { return *Norvo::Of(world).playerSave; }
  Preferences& prefs() { return world.prefs(); }

  // The order of these members matters: the world takes its data folder from data, and the scope
  // takes the world.
  TestData data;
  World world{WorldOptions{}.withData(data.dir())};
  World::Scope scope{world};
};

// The braces follow the order of the struct, which is not that of the text: here the character key
// comes sixth, while in the text it is the last field.
PlayerSaveData Rook() {
  return {"5F1A2B3C-1E8480-3ADE68B1", "|||", "-1,-1,-1,", 0, "Rook", "5F1A2C10-2DC6C0-1B2E3F4A", "12.5,3.25,-40",
          "wastefield", 80, 65, 100};
}

TEST_F(Store, TheWorkedExampleGivesExactlyItsKeysAndText) {
  save().WriteData(Rook());
  // The suffix shared by the keys of one record: user, scene, character key and player name,
  // joined by "_".
  const std::string s = "5F1A2B3C-1E8480-3ADE68B1_wastefield_5F1A2C10-2DC6C0-1B2E3F4A_Rook";
  // Some prefixes end in "_" and others, such as POS and LEVELNAME, do not. Records are found by
  // these exact spellings, so a tidied prefix would lose what players have already stored.
  for (auto [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"PLAYER_", "5F1A2B3C-1E8480-3ADE68B1"}, {"NAME_", "Rook"},
           {"CHARACTERKEY_", "5F1A2C10-2DC6C0-1B2E3F4A"}, {"ITEM_", "|||"}, {"EQUIP_", "-1,-1,-1,"},
           {"POS", "12.5,3.25,-40"}, {"LEVELNAME", "wastefield"}})
    EXPECT_EQ(prefs().GetString(key + s), value) << key;
  for (auto [key, value] :
       std::vector<std::pair<std::string, int>>{{"FPSINDEX", 0}, {"FOOD", 80}, {"WATER", 65}, {"HEALTH", 100}}) {
    // The held index is 0 here, a value that might also stand for a missing key, so the key itself
    // is checked too.
    EXPECT_TRUE(prefs().HasKey(key + s)) << key;
    EXPECT_EQ(prefs().GetInt(key + s), value) << key;
  }
  const std::string text = "5F1A2B3C-1E8480-3ADE68B1^Rook^|||^-1,-1,-1,^0^12.5,3.25,-40^wastefield^80^65^100^"
                           "5F1A2C10-2DC6C0-1B2E3F4A";
  EXPECT_EQ(save().PlayerSaveDataText(Rook()), text);
  EXPECT_EQ(save().GetDataFromServer(s), text);
  EXPECT_EQ(save().GetSaveDataFromText(text), Rook());
  EXPECT_EQ(save().ReadData(s), Rook());
}

TEST_F(Store, RecordsAreKeptPerSceneAndOverwrittenInPlace) {
  PlayerSaveData d = Rook();
  d.PlayerName = "Rook_the_2nd";  // "_" inside a name: the suffix is only used whole
  save().SaveToLocal(save().PlayerSaveDataText(d));
  // The level in this suffix is the active scene, so what is active when a call is made decides
  // which record it touches.
  const std::string here = d.UID + "_wastefield_" + d.CharacterKey + "_" + d.PlayerName;
  d.Health = 7;
  // Same user, scene, key and name, so this second save lands on the first one and changes its
  // health from 100 to 7.
  save().SaveToServer(save().PlayerSaveDataText(d));
  EXPECT_EQ(save().ReadData(here), d);

  ASSERT_TRUE(world.scenes().LoadScene("ruins", LoadSceneMode::Additive));
  // Loading additively is not enough to move the record; the new scene has to be made the active
  // one before DeleteSave builds its key.
  ASSERT_TRUE(world.scenes().SetActiveScene(*world.scenes().GetSceneByName("ruins")));
  save().DeleteSave(d.UID, d.CharacterKey, d.PlayerName);
  EXPECT_EQ(save().ReadData(here), d) << "a blank in another scene leaves this one";
  const PlayerSaveData blank = save().ReadData(d.UID + "_ruins_" + d.CharacterKey + "_" + d.PlayerName);
  // Blanking writes a record instead of removing the keys: user, name and character key stay, the
  // texts become empty and the numbers 0.
  EXPECT_EQ(blank, (PlayerSaveData{d.UID, "", "", 0, d.PlayerName, d.CharacterKey, "", "", 0, 0, 0}));
  // Two saves and a blank for the same user leave a single entry.
  EXPECT_EQ(prefs().GetString("PLAYERS"), d.UID + ",");
}

TEST_F(Store, ATextOfFewerThanElevenFieldsWritesNothing) {
  const std::string text = save().PlayerSaveDataText(Rook());
  // Ten fields remain after the cut. The check below uses the full key of the record, so even a
  // partial write of the user would show.
  save().SaveToLocal(text.substr(0, text.rfind('^')));
  save().SaveToServer("");
  EXPECT_FALSE(prefs().HasKey("PLAYER_5F1A2B3C-1E8480-3ADE68B1_wastefield_5F1A2C10-2DC6C0-1B2E3F4A_Rook"));
  EXPECT_EQ(save().GetSaveDataFromText("a^b^c"), PlayerSaveData{});
}

TEST_F(Store, TheGameManagersRecordIsBlankedAndRegistered) {
  GameManager& gm = *Norvo::Of(world).gameManager;
  gm.UserName = "Ash";
  gm.CharacterKey = "K1";
  // Without arguments the user, key and name come from the game manager, as the suffix in the next
  // check shows.
  save().DeleteSave();
  EXPECT_EQ(save().ReadData(gm.UserID + "_wastefield_K1_Ash").UID, gm.UserID);
  EXPECT_EQ(prefs().GetString("PLAYERS"), gm.UserID + ",");
  save().DeleteSave("", "K1", "Ash");
  EXPECT_EQ(prefs().GetString("PLAYERS"), gm.UserID + ",") << "no user, no record";
}

TEST_F(Store, IdentifiersMadeInOneFrameAllDiffer) {
  std::set<std::string> made;
  // The world is not ticked inside the loop, so its clock gives the identifiers nothing to differ
  // by. They must be unique within a single frame.
  for (int i = 0; i < 1000; ++i) {
    const std::string id = save().GetUniqueID();
    ASSERT_TRUE(std::regex_match(id, kIdentifier)) << id;
    made.insert(id);
  }
  EXPECT_EQ(made.size(), 1000u);
}

TEST(InstallIdentity, IsMadeOnTheFirstRunAndReadOnTheNext) {
  TestData data;
  const std::string store = data.path("prefs.db");
  std::string uid;
  {
    World first(WorldOptions{}.withName("first").withPrefs(store));
    World::Scope scope(first);
    // The capture has to start before the scene loads, because the identity is settled and logged
    // during loading.
    LogCapture log(first.log());
    ASSERT_TRUE(first.scenes().LoadScene("boot"));  // the shipped game's first scene
    ASSERT_TRUE(Norvo::Of(first).playerSave);
    uid = Norvo::Of(first).gameManager->UserID;
    EXPECT_TRUE(std::regex_match(uid, kIdentifier)) << uid;
    EXPECT_EQ(log.count("UID is not assigned"), 1);
    EXPECT_EQ(log.count("UID is generated " + uid), 1);
    first.Tick(0.02f);
  }
  // The first world is gone by now, so the identity can reach this one only through the store
  // file.
  World second(WorldOptions{}.withName("second").withPrefs(store));
  World::Scope scope(second);
  LogCapture log(second.log());
  ASSERT_TRUE(second.scenes().LoadScene("boot"));
  EXPECT_EQ(Norvo::Of(second).gameManager->UserID, uid);
  EXPECT_EQ(log.count("UID is " + uid), 1);
  EXPECT_FALSE(log.contains("UID is generated " + uid));
}

TEST_F(Store, AnAssignedUserIdentityIsKept) {
  GameManager& gm = *Norvo::Of(world).gameManager;
  // The fixture's own PlayerSave has already stored an identity. The second component must leave
  // it in place when the game manager was given another one.
  const std::string stored = prefs().GetString("UID");
  gm.UserID = "GIVEN";
  LogCapture log(world.log());
  world.CreateObject("Another save")->AddComponent<PlayerSave>();
  EXPECT_EQ(gm.UserID, "GIVEN");
  // Compares the whole log, so a line about a missing or generated identity would fail here as
  // well.
  EXPECT_EQ(log.texts(), std::vector<std::string>{"UID is GIVEN"});
  EXPECT_EQ(prefs().GetString("UID"), stored);
}

TEST_F(Store, PlayersAreListedOnceEachWithATrailingComma) {
  struct Case {
    const char* before;
    const char* uid;
    bool added;
    const char* after;
  };
  // Entries are compared whole, so "u" is new beside "u1". "u1,u2" is refused because its comma
  // would make it read as two players. A list that already has the user is not rewritten, so the
  // empty entries in ",,u2," stay.
  for (const Case& c : {Case{"", "u1", true, "u1,"}, Case{"u1,", "u2", true, "u1,u2,"},
                        Case{"u1,u2,", "u1", false, "u1,u2,"}, Case{",,u2,", "u2", false, ",,u2,"},
                        Case{"u1,", "u", true, "u1,u,"}, Case{"u1,", "u1,u2", false, "u1,"}}) {
    SCOPED_TRACE(std::string(c.before) + " + " + c.uid);
    prefs().SetString("PLAYERS", c.before);
    EXPECT_EQ(save().PlayersRegister(c.uid), c.added);
    EXPECT_EQ(prefs().GetString("PLAYERS"), c.after);
  }
}

TEST_F(Store, CharactersAreCreatedUnderNewKeysAndRemovedFromTheList) {
  // The key passed in is empty; the result carries the one that was made.
  const CreateResult a = save().CreateCharacter({"Rook", "", 1});
  const CreateResult b = save().CreateCharacter({"Rook", "", 2});
  ASSERT_TRUE(a.IsSuccess && b.IsSuccess);
  EXPECT_NE(a.CharacterKey, b.CharacterKey);
  EXPECT_TRUE(std::regex_match(a.CharacterKey, kIdentifier));
  // This list puts its comma before each key, whereas PLAYERS puts it after each user.
  EXPECT_EQ(prefs().GetString("CHARACTERS"), "," + a.CharacterKey + "," + b.CharacterKey);
  EXPECT_EQ(prefs().GetString("CHARACTER_" + b.CharacterKey), "Rook");
  EXPECT_EQ(prefs().GetInt("CharacterIndex_" + b.CharacterKey), 2);

  // Saving and updating are split by the list: a character that is already there changes through
  // UpdateCharacter, which in turn refuses a key the list lacks.
  EXPECT_FALSE(save().SaveCharacter({"Other", a.CharacterKey, 5})) << "a listed key is not saved over";
  EXPECT_FALSE(save().UpdateCharacter({"Other", "NOKEY", 5})) << "an unlisted key is not updated";
  EXPECT_FALSE(prefs().HasKey("CHARACTER_NOKEY"));
  EXPECT_TRUE(save().UpdateCharacter({"Rook", a.CharacterKey, 3}));
  EXPECT_EQ(save().LoadCharacter(a.CharacterKey).CharacterIndex, 3);

  GameManager& gm = *Norvo::Of(world).gameManager;
  // Removing takes the key off the list, deletes the name and index entries and blanks the saved
  // record. That record was not written before in this test, so its PLAYER_ key appears here for
  // the first time.
  save().RemoveCharacter({"Rook", a.CharacterKey, 3});
  EXPECT_EQ(prefs().GetString("CHARACTERS"), "," + b.CharacterKey);
  EXPECT_FALSE(prefs().HasKey("CHARACTER_" + a.CharacterKey));
  EXPECT_FALSE(prefs().HasKey("CharacterIndex_" + a.CharacterKey));
  EXPECT_TRUE(prefs().HasKey("PLAYER_" + gm.UserID + "_wastefield_" + a.CharacterKey + "_Rook")) << "save blanked";
  save().RemoveCharacter({"Rook", b.CharacterKey, 2});
  // With the last key gone the list is an empty text, without a leftover comma.
  EXPECT_EQ(prefs().GetString("CHARACTERS"), "");
  EXPECT_TRUE(save().LoadAllCharacters().empty());
}

TEST_F(Store, NamesAndKeysThatCannotBeReadBackAreRefused) {
  // K1 is listed and has index 0. The checks at the end read it again to show that the refused
  // calls, which ask for index 4, left it alone.
  prefs().SetString("CHARACTERS", ",K1");
  save().SaveCharacter({"Rook", "K1", 0});
  // "^" separates the fields of the save text and "," the keys of the list, so a name or key
  // containing one would come apart when read.
  for (const CharacterSaveData& c : std::vector<CharacterSaveData>{{"Ro^ok", "", 0}, {"Rook", "K^2", 0},
                                                                   {"Rook", "K,2", 0}}) {
    SCOPED_TRACE(c.PlayerName + " " + c.CharacterKey);
    const CreateResult created = save().CreateCharacter(c);
    EXPECT_EQ(created.IsSuccess, c.PlayerName == "Rook") << "create gives a key of its own";
    // Takes the new character off again, so that the list can be compared with its starting value
    // at the end.
    if (created.IsSuccess) save().RemoveCharacter({c.PlayerName, created.CharacterKey, 0});
    EXPECT_FALSE(save().SaveCharacter(c));
    // The case with the bad name has no key, so the listed K1 stands in. The refusal can then come
    // only from the name.
    EXPECT_FALSE(save().UpdateCharacter({c.PlayerName, c.CharacterKey.empty() ? "K1" : c.CharacterKey, 4}));
    EXPECT_FALSE(prefs().HasKey("CHARACTER_" + c.CharacterKey));
  }
  EXPECT_EQ(prefs().GetString("CHARACTERS"), ",K1");
  EXPECT_EQ(save().LoadCharacter("K1").PlayerName, "Rook");
  EXPECT_EQ(save().LoadCharacter("K1").CharacterIndex, 0);
}

TEST_F(Store, TheListSkipsEmptyEntriesAndMissingRecords) {
  struct Case {
    const char* list;
    std::vector<std::string> names;  // of the characters listed, in order
    const char* removing;
    const char* after;
  };
  // Removing rewrites the list in its regular form even when the key is not in it: ",a,,b,"
  // without "x" becomes ",a,b", and "b,a" without "b" becomes ",a". A key with no record, or with
  // an empty name, is not loaded but stays listed until it is removed itself.
  for (const Case& c : {Case{",a,b", {"Ash", "Bo"}, "a", ",b"}, Case{",a,,b,", {"Ash", "Bo"}, "x", ",a,b"},
                        Case{",gone,b", {"Bo"}, "gone", ",b"}, Case{",nameless,a", {"Ash"}, "a", ",nameless"},
                        Case{"b,a", {"Bo", "Ash"}, "b", ",a"}, Case{",a", {"Ash"}, "a", ""}}) {
    SCOPED_TRACE(c.list);
    // Saved again in each round, because the round before deleted the record it removed. The list
    // is set afterwards, so it holds the text of the case whatever saving did to it.
    for (const CharacterSaveData& record : std::vector<CharacterSaveData>{{"Ash", "a", 1}, {"Bo", "b", 2},
                                                                          {"", "nameless", 0}})
      save().SaveCharacter(record);
    prefs().SetString("CHARACTERS", c.list);
    std::vector<std::string> names;
    for (const CharacterSaveData& listed : save().LoadAllCharacters()) names.push_back(listed.PlayerName);
    EXPECT_EQ(names, c.names);
    // The name is left empty: the entry is found by its key.
    save().RemoveCharacter({"", c.removing, 0});
    EXPECT_EQ(prefs().GetString("CHARACTERS"), c.after);
  }
  // A missing record loads with an empty key, not the one asked for, which lets a caller tell it
  // from a real one.
  EXPECT_EQ(save().LoadCharacter("gone").CharacterKey, "");
}

}  // namespace
}  // namespace norvo::testing
