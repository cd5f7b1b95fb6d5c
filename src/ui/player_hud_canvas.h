#pragma once
// The heads-up display while a character is played: its gauges (health, food, water, the
// healing reserve), the held item's information, the alive count, the kill feed, the map, a
// marker towards where the last hit came from, the aim hint at the screen point of what is aimed
// at and the three crosshair pictures, which the held item's Crosshair fills in; and the in-game
// pages (the pause menu, the scoreboard, the map, the inventories, the end of the match) as a
// panel switcher that starts with every page shut. The pointer is taken for looking while a
// character is played and no open page wants it free. With no character played and no camera
// left watching the level, the spectator's camera takes over, so that what the display says
// stands over the level, never over black.
#include <optional>
#include <string>
#include <string_view>

#include "platform/math/vector.h"
#include "ui/kit/panels_manager.h"

namespace norvo {

class CharacterInventory;
class CharacterSystem;
class KillFeedPopup;
class Minimap;
class UIImage;
class UIRect;
class UIText;
class ValueBar;

class PlayerHUDCanvas : public PanelsManager {
 public:
  Ref<SceneObject> Canvas;       // the display root
  Ref<ValueBar> HPbar;           // HP over HPmax
  Ref<ValueBar> WaterBar;        // the healing reserve: Pill over PillMax
  Ref<ValueBar> HungryBar;       // food
  Ref<ValueBar> ThirstBar;       // water
  Ref<SceneObject> MiniMap;      // the map's object, shown with the controls
  Ref<Minimap> Map;
  Ref<UIText> AmmoText;          // the held item's Info
  Ref<UIImage> Crosshair;
  Ref<UIImage> CrosshairHit;
  Ref<UIImage> CrosshairScope;
  Ref<KillFeedPopup> KillFeed;
  Ref<UIText> AliveText;         // the match's living players
  Ref<UIRect> HitMarker;         // points from the middle towards where the last hit came from
  Ref<UIText> Info;              // the aim hint: shown while something keeps asking for it
  bool isShowinfo = false;
  double timeInfo = 0;           // time of the last ShowInfo
  Ref<SceneObject> ProcessPopup; // the network game's "in progress" overlay
  Ref<SceneObject> MobileController;  // the on-screen controls
  Ref<UIImage> ImageDrag;        // the inventory screens' one drag icon

  // The inventory the trade or storage page shows, and how ("Stock", a box's type, ...).
  Ref<CharacterInventory> SecondInventory;
  std::string SecondInventoryType;

  static constexpr std::string_view kTradePage = "InventoryTrade";
  static constexpr std::string_view kInventoryPage = "Inventory";
  static constexpr float kHitMarkerSeconds = 1;

  // The aim hint `info` about the thing at `worldPosition`, for this frame and a moment after.
  void ShowInfo(std::string info, Vec3 worldPosition);
  // Where `worldPosition` is on the display, from the middle of its root rectangle; (0, 0)
  // without a main camera.
  Vec2 GetWorldSpaceUIposition(Vec3 worldPosition) const;
  // Closes every page; the worn slots of the inventory screens forget the stickers they showed.
  void ResetAllHud();
  // Opens the trade page on `inventory` (the page before it kept), or closes it when it is open;
  // the page's second list shows `inventory` with the cell type `type`.
  void OpenSecondInventory(CharacterInventory* inventory, std::string type,
                           std::string_view page = kTradePage);
  void CloseSecondInventory();

  void Awake() override;
  void Update() override;
  // Hides the three crosshair pictures.
  void HideCrosshairs();

 private:
  bool pageFreesPointer() const;  // an open page whose LockMouse is false
  void keepTheLevelInView();
  void showGauges(const CharacterSystem& playing);
  void showHitMarker(const CharacterSystem& playing);
  PerInstance<std::optional<bool>> controlsShown_;
  PerInstance<int> lastHP_;          // the played character's HP a frame ago; -1 for none
  PerInstance<double> hitShownAt_;
};

// Shows or hides the object of a picture of the display, when it exists.
void ShowImage(UIImage* image, bool shown);

}  // namespace norvo
