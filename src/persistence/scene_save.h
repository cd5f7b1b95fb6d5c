#pragma once
// The placed objects of a level outlive the game: the server writes every spawned object with a
// placed identity (ObjectPlacing: item ID and unique identifier both set) into its own store,
// per scene, every SaveInterval seconds, and spawns them again through the catalogue when the
// level starts. A storage box's content is stored by the box under its identifier, which is
// what ties a restored box to it.
//
// Store keys, N being the active scene's name; each entry, the last included, ends with its
// separator, and entry i of every list belongs to the same object:
//   N+"OBJID"   item IDs, ","           N+"OBJUID"  unique identifiers, ","
//   N+"OBJPOS"  x,y,z then "|"          N+"OBJROT"  quaternion x,y,z,w then "|"
// Numbers in the general decimal form of up to 7 significant digits, "." as decimal point.
//
// Nothing is saved before a load has run on the server (a level started without its catalogue
// would otherwise overwrite what it never restored). A stored turn that is missing, zero or not
// finite restores as no turn; lists of different lengths restore the entries all four have.
#include "platform/replication/network_behaviour.h"

namespace norvo {

class SceneSave : public NetworkBehaviour {
 public:
  bool AutoSave = true;
  float SaveInterval = 3;       // seconds between saves
  bool ClearEveryplay = false;  // a start wipes the scene's stored placements instead of loading them
  float timeTemp = 0;           // time of the last save

  void Awake() override;
  void OnStartServer() override;
  void OnStartClient() override;
  void Update() override;

  void SaveObjectPlacing();    // server
  void LoadObjectPlacing();    // server, with a catalogue
  void ClearObjectPlacing();   // this machine's own store; the identifiers stay until the next save
  void LevelIsLoaded();
  // A load (or a clear) has run: from now on the server saves.
  bool loaded() const { return *loaded_; }

 private:
  // The level's start waits for the frame after the object starts on the network, when every
  // component of the level (the catalogue's spawnable templates among them) has started.
  PerInstance<bool> startPending_;
  PerInstance<bool> loaded_;
};

}  // namespace norvo
