#pragma once
// The saved characters of this device on the menu: a badge for each, the one selected standing
// as a live 3-D model at the preview spot, and the ways to create, re-dress (another preset),
// select and remove a character. The save (PlayerSave) holds the list; the character catalogue
// (CharacterManager) holds the presets and the selection that a game starts with.
#include <vector>

#include "core/save_records.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace norvo {

class CharacterManager;
class UIRect;

class CharacterCreatorCanvas : public Component {
 public:
  Ref<SceneObject> CharacterBadgePrefab;  // one saved character's entry; a CharacterBadge on its root
  Ref<UIRect> Canvas;                     // the badges' container
  std::vector<CharacterSaveData> Characters;
  int indexCharacter = 0;                 // the selected entry of Characters
  Ref<SceneObject> previewSpot;           // where the preview stands
  // The creation page's Back: shown only while there is a saved character to go back to, since
  // on a first start that page is the only way on.
  Ref<SceneObject> BackWithCharacters;
  PerInstance<Ref<SceneObject>> characterPreviewer;  // the live preview
  CharacterSaveData characterLoaded;

  void Start() override;

  void Setup();
  // Lists the saved characters again, selects the stored one and redraws the badges and preview.
  void RestartLoadCharacters();
  Routine LoadCharacters();
  void CreateCharacter();
  void ChangeCharacter(int index);
  void SelectCharacter(CharacterSaveData data);
  void SetCharacter();
  void SelectCreateCharacter(int index);
  void RemoveCharacter(int index);
  void DrawCharactersToCanvas();
  void ClearCanvas();

 private:
  CharacterManager* catalogue() const;
  void ShowPreview();
  PerInstance<RoutineId> loading_;
};

}  // namespace norvo
