#pragma once
// What a device remembers about its players, in the world's preference store: the install's user
// identity ("UID"), the list of created characters, and one play-state record per user, scene,
// character and name (see save_text.h for the record and its text form). A client keeping its
// save on the host sends that text; the host stores it in its own store and sends it back.
//
// Store layout, S being UID + "_" + active scene + "_" + CharacterKey + "_" + PlayerName:
//   "UID"                        this install's identity
//   "PLAYERS"                    every UID that saved here, each followed by ","   (u1,u2,)
//   "CHARACTERS"                 every character key, each preceded by ","         (,k1,k2)
//   "CHARACTER_"+key, "CharacterIndex_"+key      a character's name and preset index
//   "PLAYER_"/"NAME_"/"CHARACTERKEY_"/"ITEM_"/"EQUIP_" + S     the record's strings
//   "FPSINDEX"/"POS"/"LEVELNAME"/"FOOD"/"WATER"/"HEALTH" + S   the rest, joined with nothing
// Keys are never removed from a record: a blank record overwrites it.
//
// Names and keys are not escaped anywhere, so the character list refuses a name or key holding
// the save text's "^", and a key holding the list's ",". Every operation on a live character
// does nothing when the character (or, where it needs one, the game manager) is missing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/save_records.h"
#include "persistence/save_text.h"
#include "platform/engine/component.h"

namespace norvo {

class CharacterSystem;

class PlayerSave : public Component {
 public:
  PerInstance<Ref<CharacterSystem>> MainCharacter;  // the character last loaded with LoadPlayer

  // Settles the install's UID in the game manager: read from the store, or made and stored.
  void Awake() override;

  // A new identifier of this world (core/unique_id.h).
  std::string GetUniqueID();

  // ---- play-state records
  // Whether a record of this identity can be stored and read back: nothing holds the save text's
  // "^", and the UID holds no "," of the list of players.
  static bool RecordIdentityFits(const std::string& uid, const std::string& name, const std::string& characterKey);
  // The record key suffix in the active scene.
  std::string SuffixOf(const std::string& uid, const std::string& characterKey, const std::string& name);
  void WriteData(const PlayerSaveData& data);
  PlayerSaveData ReadData(const std::string& hasKey);
  std::string PlayerSaveDataText(const PlayerSaveData& data) const { return WriteSaveText(data); }
  // A blank record for a text of fewer than eleven fields; callers that act on a text use the
  // operations below, which refuse such a text.
  PlayerSaveData GetSaveDataFromText(const std::string& dataText) const;
  // The text of a record taken from the live character now; "" without a game manager.
  std::string GetPlayerSaveToText(CharacterSystem* character);
  // Both store the text's record in this machine's store; the name says which side calls.
  void SaveToLocal(const std::string& dataText);
  void SaveToServer(const std::string& dataText) { SaveToLocal(dataText); }
  // Both give the text of the record stored under the suffix.
  std::string GetDataFromLocal(const std::string& hasKey);
  std::string GetDataFromServer(const std::string& hasKey) { return GetDataFromLocal(hasKey); }
  void ReceiveDataAndApply(const std::string& datatext, CharacterSystem* character);
  // Position (when the record has one), HP clamped to HPmax, food and water, full values for a
  // blank record, the inventory over the starter items, worn items, and the stack in hand.
  void ApplyPlayerData(const PlayerSaveData& data, CharacterSystem* character);
  void ApplyPlayerData(const PlayerSaveData& data);
  // The live character's record written to and read from this machine's store directly.
  void SavePlayer(CharacterSystem* character);
  void LoadPlayer(CharacterSystem* character);
  // Overwrites the record of the active scene with a blank one; the keys stay.
  void DeleteSave();
  void DeleteSave(const std::string& userID, const std::string& characterKey, const std::string& userName);
  // True when the UID was added to "PLAYERS"; false when already there, or when it holds ",".
  bool PlayersRegister(const std::string& uid);

  // ---- the character list
  // Adds `character` under a new key; the result carries that key, also when it failed.
  CreateResult CreateCharacter(CharacterSaveData character);
  bool SaveCharacter(const CharacterSaveData& character);    // only a key not yet listed
  bool UpdateCharacter(const CharacterSaveData& character);  // only a key already listed
  void RemoveCharacter(const CharacterSaveData& character);
  CharacterSaveData LoadCharacter(const std::string& key);  // an empty record when absent
  std::vector<CharacterSaveData> LoadAllCharacters();         // in list order, named ones only

 private:
  std::optional<PlayerSaveData> TakeRecord(CharacterSystem* character);
  void WriteCharacter(const CharacterSaveData& character);

};

}  // namespace norvo
