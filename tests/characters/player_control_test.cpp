// The player's control of the survivor template on flat ground: move shaping, look sensitivity
// under a scope, the pointer lock, look limits, the view switch and the cameras it drives.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "../support/expect_vector.h"
#include "../support/test_data.h"
#include "characters/character_system.h"
#include "characters/fps_camera.h"
#include "characters/fps_controller.h"
#include "characters/fps_fly_camera.h"
#include "characters/mouse_looking.h"
#include "characters/mouse_lock.h"
#include "characters/orbit_camera.h"
#include "characters/player_view.h"
#include "characters/ragdoll_replace.h"
#include "characters/spectre_camera.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/render/camera.h"

namespace norvo::testing {

// Stands where the inventory will: it hears the view change to move the held item.
class ViewChangeListener : public Component {
 public:
  // Counts the calls since the level loaded, so a test can tell one view change from two. The
  // first-person start must leave it at 0.
  int heard = 0;
  void OnViewChanged() { ++heard; }
};
// The level creates this component by its type name, and nothing in these tests calls
// OnViewChanged directly, so both the type and the method have to be registered here.
NORVO_COMPONENT(ViewChangeListener, Component) { type.methods<&Self::OnViewChanged>(); }

namespace {

// One tick in seconds. Expected angles and distances are worked out from it, and the input scripts
// stop a motion at 0.02 to match, so changing it means redoing those numbers.
constexpr float kDt = 0.02f;

// PlayerNetID 1 pairs with the NetID the fixture gives the Survivor. The floor is 1 thick and
// centred at -0.5, so its top lies at 0 and both characters start 0.05 above it.
const char* kLevel = R"({"objects": [
  {"name": "Game", "components": [{"type": "GameManager", "PlayerNetID": 1}]},
  {"name": "NorvoManager", "components": [{"type": "NorvoManager"}]},
  {"name": "Floor", "layer": 8, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
  {"name": "Survivor", "template": "templates/characters/survivor", "position": [0, 0.05, 0],
   "components": [{"type": "ViewChangeListener"}]},
  {"name": "Other", "template": "templates/characters/survivor", "position": [5, 0.05, 0]},
  {"name": "Spectator", "components": [{"type": "SpectreCamera"}]},
  {"name": "PlayerInput", "components": [{"type": "PlayerInputController"}]}
]})";

struct Control : ::testing::Test {
  Control() {
    for (const char* name : {"templates/characters/survivor.json", "templates/characters/survivor_dead.json",
                             "templates/characters/free_camera.json", "templates/characters/survivor_bag.json",
                             "templates/items/impact.json",
                             "animation/survivor.json", "audio/step.wav"}) {
      const std::string file = name;
      std::filesystem::create_directories(std::filesystem::path(data.path(file)).parent_path());
      std::filesystem::copy_file(std::string(NORVO_DATA_DIR) + "/" + file, data.path(file));
    }
    data.scene("level", kLevel);
    world = std::make_unique<World>(WorldOptions{}.withData(data.dir()));
    EXPECT_TRUE(world->scenes().LoadScene("level"));
    hero = world->Find("Survivor");
    character = hero->GetComponent<CharacterSystem>();
    fps = hero->GetComponent<FPSController>();
    view = hero->GetComponent<PlayerView>();
    head = hero->GetComponentInChildren<FPSCamera>(true);
    character->NetID = 1;  // the local player's
    world->Find("Other")->GetComponent<CharacterSystem>()->NetID = 2;
    steps(10);  // settle on the floor
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world->Tick(kDt);
  }
  InputService& input() { return world->service<InputService>(); }
  void play(const std::string& script) {
    std::string error;
    ASSERT_TRUE(input().PlayScript(script, "test", &error)) << error;
  }
  // The pointer is taken for looking, as the display does while a character is played.
  void lockPointer() {
    MouseLock::Of(*world).SetMouseLocked(true);
    steps(1);
  }
  void press(KeyCode key) {
    input().InjectKey(key, true);
    steps(1);
    input().InjectKey(key, false);
    steps(2);
  }
  // One frame of mouse motion, then the motion stops.
  void look(float x, float y) {
    play("0 axis Mouse X " + std::to_string(x) + "\n0 axis Mouse Y " + std::to_string(y) +
         "\n0.02 axis Mouse X 0\n0.02 axis Mouse Y 0\n");
    steps(3);
  }
  float yaw() const { return hero->transform().eulerAngles().y; }
  // How far the eyes look up, in degrees.
  float pitch() const { return std::asin(mathf::Clamp(head->transform().forward().y, -1.0f, 1.0f)) * mathf::Rad2Deg; }
  float moveSpeed() const { return character->Motor->inputMoveDirection.magnitude(); }

  // Declared before the world so that it is destroyed after it: members go in reverse order, and
  // the folder must outlast the world that reads it.
  TestData data;
  std::unique_ptr<World> world;
  // This pointer and the four below refer to objects the world owns. They are looked up once after
  // loading and must not be used after the world is gone.
  SceneObject* hero;
  CharacterSystem* character;
  FPSController* fps;
  PlayerView* view;
  FPSCamera* head;
};

TEST_F(Control, TheLevelsCharacterIsTheLocalPlayers) {
  EXPECT_TRUE(character->IsMine);
  EXPECT_FALSE(world->Find("Other")->GetComponent<CharacterSystem>()->IsMine);
}

// Stick input of length L moves at min(1, L)² of the body state's speed (5 standing).
struct MoveCase {
  // The two stick axes as fed in, and the length of inputMoveDirection expected from them.
  float horizontal, vertical, speed;
};
class MoveShaping : public Control, public ::testing::WithParamInterface<MoveCase> {};

// A push of (-0.3, -0.4) has length 0.5, squared 0.25, times 5 gives 1.25. A push of (1, 1) has
// length 1.41, which is capped at 1 and gives 5.
TEST_P(MoveShaping, PushLengthIsSquaredAndCapped) {
  play("0 axis Horizontal " + std::to_string(GetParam().horizontal) + "\n0 axis Vertical " +
       std::to_string(GetParam().vertical) + "\n");
  steps(2);
  EXPECT_NEAR(moveSpeed(), GetParam().speed, 1e-4);
  // Shaping must leave the raw input alone: a push of 2 still reads 2 here although it moves no
  // faster than a push of 1.
  EXPECT_EQ(fps->inputDirection, Vec3(GetParam().horizontal, 0, GetParam().vertical)) << "kept as given";
}

INSTANTIATE_TEST_SUITE_P(Lengths, MoveShaping,
                         ::testing::Values(MoveCase{0, 0.5f, 0.25f * 5}, MoveCase{0, 2, 5}, MoveCase{0, 1, 5},
                                           MoveCase{1, 1, 5}, MoveCase{-0.3f, -0.4f, 0.25f * 5},
                                           MoveCase{0, 0, 0}));

TEST_F(Control, MovingGoesWhereTheHeadFaces) {
  lockPointer();
  // Six units at 15 degrees each make the 90.
  look(6, 0);  // 90 degrees right
  play("0 axis Vertical 1\n");
  steps(2);
  // Forward is now +x. Had the input been taken along the world's axes, the result would be (0, 0,
  // 5).
  ExpectNear(character->Motor->inputMoveDirection, {5, 0, 0}, 1e-3f);
}

TEST_F(Control, AScopeOfTwiceTheZoomHalvesTheLookAndLeavingItRestoresIt) {
  lockPointer();
  look(1, 0);
  EXPECT_NEAR(yaw(), 15, 1e-3) << "sensitivity 15 per unit of the mouse axis";
  // Asking for half the normal field of view sets the multiplier to 0.5, so the next unit of mouse
  // motion turns 7.5 degrees instead of 15.
  fps->Zoom(fps->fovTemp / 2);
  steps(1);
  EXPECT_FLOAT_EQ(fps->sensitivityXMult, 0.5f);
  look(1, 0);
  EXPECT_NEAR(yaw(), 15 + 7.5, 1e-3);
  // Zoom acts as a toggle when given the value already in use. No tick is needed before the look,
  // which then turns the full 15 again, 37.5 in all.
  fps->Zoom(fps->fovTemp / 2);  // the scope again: out of it
  look(1, 0);
  EXPECT_FLOAT_EQ(fps->sensitivityXMult, 1);
  EXPECT_NEAR(yaw(), 15 + 7.5 + 15, 1e-3);
}

TEST_F(Control, AScopeNarrowsTheViewHalfwayEachFrame) {
  lockPointer();
  Camera* eye = head->MainCamera.get();
  ASSERT_NE(eye, nullptr);
  const float normal = eye->fieldOfView;
  // fovTemp keeps the unscoped field of view, and the scope is measured against it, so it must
  // start equal to the camera's own.
  EXPECT_FLOAT_EQ(fps->fovTemp, normal);
  fps->Zoom(normal / 2);
  steps(1);
  // The gap to the target is half of normal; one frame closes half of that gap and leaves the view
  // at three quarters.
  EXPECT_NEAR(eye->fieldOfView, normal * 0.75f, 1e-3);
  // Twenty more halvings shrink the remaining quarter about a million times, well inside the
  // tolerance.
  steps(20);
  EXPECT_NEAR(eye->fieldOfView, normal / 2, 1e-3);
}

TEST_F(Control, WithThePointerFreeLookIsIgnoredButMovingWorks) {
  // The test rests on the pointer starting free, so it stops here if that does not hold.
  ASSERT_FALSE(MouseLock::Of(*world).MouseLocked());
  // With the pointer locked this motion would turn the body 60 degrees and raise the eyes 30, so
  // near-zero readings show that it was dropped.
  look(4, 2);
  EXPECT_NEAR(yaw(), 0, 1e-3);
  EXPECT_NEAR(pitch(), 0, 1e-3);
  play("0 axis Vertical 1\n");
  const float z = hero->transform().position().z;
  // Half a second at 5 units a second is 2.5 units at most; asking for more than 1 leaves room for
  // speeding up.
  steps(25);
  EXPECT_GT(hero->transform().position().z, z + 1);
}

TEST_F(Control, OnATouchDeviceThePointerStaysFreeAndTheControlsLook) {
  MouseLock& lock = MouseLock::Of(*world);
  // The touch flag has to be set before the lock is asked for, since it is what makes that request
  // have no effect.
  lock.IsMobileControl = true;
  lock.SetMouseLocked(true);
  EXPECT_FALSE(lock.MouseLocked());
  EXPECT_FALSE(input().cursorLocked());
  fps->Aim({2, 0});  // as the on-screen look pad does
  steps(1);
  // Lets go of the pad, so the second tick adds nothing to the 2 x 15 = 30 degrees of the first.
  fps->Aim({0, 0});
  steps(1);
  EXPECT_NEAR(yaw(), 30, 1e-3);
}

// The pitch limits are the body state's: standing ±80, crouching ±70, free fall -90..45.
struct PitchCase {
  // Goes into MovementIndex: 0 is standing, 1 crouching and 2 free fall.
  uint8_t state;
  float mouseY, pitch;
};
class PitchLimits : public Control, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PitchLimits, PitchStaysWithinTheBodyStatesLimits) {
  // Set before the look, so that the motion is clamped by the limits of this state and not by
  // those of standing.
  character->MovementIndex = GetParam().state;
  lockPointer();
  // Ten units ask for 150 degrees, far past any limit, so the result is the limit itself; two
  // units ask for 30 and pass unclamped.
  look(0, GetParam().mouseY);
  EXPECT_NEAR(fps->rotationY, GetParam().pitch, 1e-3);
  EXPECT_NEAR(pitch(), GetParam().pitch, 0.01);
  EXPECT_NEAR(fps->rotationYtemp, GetParam().pitch, 1e-3) << "the target is held too, so looking back is at once";
}

INSTANTIATE_TEST_SUITE_P(States, PitchLimits,
                         ::testing::Values(PitchCase{0, 10, 80}, PitchCase{0, -10, -80}, PitchCase{0, 2, 30},
                                           PitchCase{1, 10, 70}, PitchCase{2, 10, 45}, PitchCase{2, -10, -90}));

// Yaw in the controller's own count: a full turn either way starts again from 0.
struct YawCase {
  // Mouse motions made one after another, at 15 degrees a unit.
  std::vector<float> looks;
  float rotationX;
};
class YawWrap : public Control, public ::testing::WithParamInterface<YawCase> {};

TEST_P(YawWrap, AFullTurnStartsAgainFromZero) {
  lockPointer();
  // 12 and 11 give 180 + 165 = 345, short of a turn and kept. 12, 12 and 4 reach 360, which
  // restarts at 0, and end at 60. Left turns count down the same way: -360 restarts at 0, then -2
  // gives -30.
  for (float x : GetParam().looks) look(x, 0);
  EXPECT_NEAR(fps->rotationX, GetParam().rotationX, 1e-3);
  EXPECT_NEAR(fps->rotationXtemp, GetParam().rotationX, 1e-3);
  // A count of -30 and a body angle of 330 are the same facing, so the difference is taken around
  // the circle.
  EXPECT_NEAR(mathf::DeltaAngle(GetParam().rotationX, yaw()), 0, 1e-2) << "the body faces the same way";
}

INSTANTIATE_TEST_SUITE_P(Turns, YawWrap,
                         ::testing::Values(YawCase{{12, 11}, 345}, YawCase{{12, 12}, 0}, YawCase{{12, 12, 4}, 60},
                                           YawCase{{-12, -12}, 0}, YawCase{{-12, -12, -2}, -30},
                                           YawCase{{-12, -11}, -345}));

TEST_F(Control, ACharacterThatStartsTurnedLooksWhereItsBodyFaces) {
  SceneObject* turned = world->Instantiate(*world->Find("Other"), {0, 0.05f, 10}, Quat::Euler(0, 90, 0));
  auto* c = turned->GetComponent<CharacterSystem>();
  auto* camera = turned->GetComponentInChildren<FPSCamera>(true);
  // The old character gives up its claim before the new one takes number 1, so two local players
  // never exist at once.
  character->NetID = 7;  // the new one is now the local player's
  c->NetID = 1;
  lockPointer();
  // A tenth of a unit raises the eyes 1.5 degrees. A controller that counted its yaw from 0 would
  // swing the body to +z on this first motion.
  look(0, 0.1f);
  ExpectNear(turned->transform().forward(), {1, 0, 0}, 1e-3f);
  // The head looks 1.5 degrees above +x, so its dot product with +x is the cosine of that angle.
  EXPECT_NEAR(Dot(camera->transform().forward(), {1, 0, 0}), std::cos(1.5f * mathf::Deg2Rad), 1e-3);
}

TEST_F(Control, TheViewKeySwitchesFirstAndThirdPersonAndTellsTheCharacter) {
  auto* listener = hero->GetComponent<ViewChangeListener>();
  // The torso stands for the whole visible body; its active flag shows whether the body is drawn
  // for its own player.
  SceneObject* torso = hero->transform().Find("Spine/UpperChest/Chest/Torso")->object().ref().get();
  EXPECT_EQ(view->View, PlayerViewType::FirstVeiw);
  EXPECT_FALSE(torso->activeSelf()) << "first person hides the body";
  EXPECT_EQ(listener->heard, 0);

  press(KeyCode::V);
  EXPECT_EQ(view->View, PlayerViewType::ThirdView);
  EXPECT_TRUE(head->IsThirdView);
  EXPECT_TRUE(torso->activeSelf());
  EXPECT_EQ(listener->heard, 1);
  // The camera needs some frames to reach its third-person place, so its position is read after
  // 0.4 s.
  steps(20);
  Vec3 eye = head->MainCamera->transform().localPosition();
  ExpectNear(eye, head->ThirdViewOffset, 1e-3f);

  press(KeyCode::B);
  steps(20);
  EXPECT_NEAR(head->MainCamera->transform().localPosition().x, -head->ThirdViewOffset.x, 1e-3) << "other shoulder";

  press(KeyCode::V);
  EXPECT_EQ(view->View, PlayerViewType::FirstVeiw);
  EXPECT_FALSE(torso->activeSelf());
  EXPECT_EQ(listener->heard, 2);
  // Coming back is checked without extra ticks: the camera must be at the head within the three
  // that press makes.
  ExpectNear(head->MainCamera->transform().localPosition(), Vec3::zero());
}

TEST_F(Control, ScopingWithHideWhenScopingShowsTheFirstPersonViewInThirdPerson) {
  head->hideWhenScoping = true;
  lockPointer();
  press(KeyCode::V);
  SceneObject* torso = hero->transform().Find("Spine/UpperChest/Chest/Torso")->object().ref().get();
  ASSERT_TRUE(torso->activeSelf());
  // The view key is not touched after this, so the scope alone has to bring the first-person
  // picture.
  fps->Zoom(20);
  steps(2);
  EXPECT_FALSE(torso->activeSelf());
  ExpectNear(head->MainCamera->transform().localPosition(), Vec3::zero());
}

TEST_F(Control, OtherCharactersShowTheirBodiesAndKeepTheirCamerasOff) {
  SceneObject* other = world->Find("Other");
  EXPECT_TRUE(other->transform().Find("Spine/UpperChest/Chest/Torso")->object().activeSelf());
  EXPECT_TRUE(other->transform().Find("LeftLeg")->object().activeSelf());
  EXPECT_FALSE(other->GetComponentInChildren<FPSCamera>(true)->object().activeSelf());
  EXPECT_FALSE(other->GetComponent<PlayerView>()->freeCamera) << "no free camera for another player's character";
  EXPECT_TRUE(head->object().activeSelf());
  EXPECT_EQ(Camera::main(*world), head->MainCamera.get());
}

// Heights are 1.6 standing and 1.0 crouching. One tick after the change the head is already there,
// so the height is not eased.
TEST_F(Control, TheHeadFollowsTheBodyStatesCameraHeight) {
  ExpectNear(head->transform().localPosition(), {0, 1.6f, 0});
  character->MovementIndex = 1;
  steps(1);
  ExpectNear(head->transform().localPosition(), {0, 1.0f, 0});
}

TEST_F(Control, TheFreeViewLooksWithTheOrbitCameraAndMovingTurnsTheCharacterToIt) {
  lockPointer();
  view->View = PlayerViewType::FreeView;
  // The free camera is ready after one tick in this view, which is why the reference is read
  // afterwards.
  steps(1);
  SceneObject* free = view->freeCamera.get();
  ASSERT_NE(free, nullptr);
  EXPECT_TRUE(free->activeSelf());
  EXPECT_FALSE(head->object().activeSelf());
  EXPECT_EQ(Camera::main(*world), free->GetComponent<Camera>());
  auto* orbit = free->GetComponent<OrbitCamera>();
  EXPECT_FLOAT_EQ(orbit->distance, view->OrbitDistance);

  // The 10 in the sum is the orbit distance, so a different OrbitDistance also changes how far the
  // same motion goes round.
  look(2.5f, 0);  // 2.5 x 120 x 10 x 0.02 = 60 degrees round
  EXPECT_NEAR(orbit->x, 60, 1e-3);
  EXPECT_EQ(orbit->Target.get(), hero);
  EXPECT_NEAR(yaw(), 0, 1e-3) << "looking alone does not turn the character";
  EXPECT_NEAR(Distance(free->transform().position(), hero->transform().position()), view->OrbitDistance, 1e-3);

  // Pushing forward is what makes the body take over the orbit's 60 degrees; the movement must
  // then follow that heading too.
  play("0 axis Vertical 1\n");
  steps(3);
  EXPECT_NEAR(yaw(), 60, 1e-2);
  Vec3 move = character->Motor->inputMoveDirection.normalized();
  ExpectNear(move, Quat::Euler(0, 60, 0) * Vec3::forward(), 1e-3f);
}

TEST_F(Control, TheSpectatorFollowsTheDeadBodysRootPart) {
  auto* spectre = world->Find("Spectator")->GetComponent<SpectreCamera>();
  // Moves the character off its starting place, so the part positions compared below cannot match
  // merely because the body appeared at the origin.
  hero->transform().setPosition({3, 0.05f, 4});
  steps(1);
  // Has to be set before the body is spawned, which happens in the next call.
  character->directionHit = {0, 0, 1};  // shot from behind
  character->SpawnDeadBody();
  SceneObject* body = spectre->LookAtObject.get();
  ASSERT_NE(body, nullptr) << "the dead body is watched";
  EXPECT_EQ(body->name, "SurvivorDead");
  for (const char* part : {"Spine/UpperChest/Chest/Torso", "Spine/UpperChest/Chest/Head",
                           "Spine/UpperChest/Chest/LeftArm", "Spine/UpperChest/Chest/RightArm", "LeftLeg", "RightLeg"}) {
    // The dead body holds its parts directly under its root, so only the last piece of the living
    // path is looked up: Spine/UpperChest/Chest/Torso becomes Torso.
    const std::string name = std::filesystem::path(part).filename().string();
    ExpectNear(body->transform().Find(name)->position(), hero->transform().Find(part)->position(), 1e-3f);
  }
  // 1.2 s for the body to drop and for the spectator to change from the object to its root part.
  steps(60);
  EXPECT_TRUE(spectre->useragdoll);
  SceneObject* root = body->GetComponent<RagdollReplace>()->RootRagdoll.get();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, "Torso");
  EXPECT_LT(root->transform().position().y, 1.0f) << "the body fell";
  ExpectNear(spectre->LookAtPosition, root->transform().position(), 0.05f);
  ExpectNear(spectre->transform().position(), spectre->LookAtPosition + spectre->PositionOffset, 0.05f);
  EXPECT_LT(Angle(spectre->transform().forward(), spectre->LookAtPosition - spectre->transform().position()), 2.0f);
}

TEST(OrbitCamera, CirclesItsTargetWithinItsTiltLimits) {
  World world;
  SceneObject* target = world.CreateObject("Target");
  target->transform().setPosition({1, 2, 3});
  auto* orbit = world.CreateObject("Orbit")->AddComponent<OrbitCamera>();
  orbit->Target = Ref<SceneObject>(target);
  world.Tick(kDt);
  // With no input yet the camera sits 5 behind the target on z, at the target's own height.
  ExpectNear(orbit->transform().position(), {1, 2, 3 - 5});
  orbit->Aim({1.5f, -0.5f});  // 1.5 x 120 x 5 x 0.02 = 18 round; 0.5 x 120 x 0.02 = 1.2 down
  world.Tick(kDt);
  EXPECT_NEAR(orbit->x, 18, 1e-4);
  EXPECT_NEAR(orbit->y, 1.2f, 1e-4);
  // The place is the tilt and turn applied to a point 5 behind, then shifted to the target, so the
  // distance stays 5 at each angle.
  ExpectNear(orbit->transform().position(), Quat::Euler(1.2f, 18, 0) * Vec3(0, 0, -5) + Vec3(1, 2, 3));
  ExpectNear(orbit->transform().forward(), (Vec3(1, 2, 3) - orbit->transform().position()).normalized());
  // This asks for 240 degrees more tilt and is held at 80. The opposite push below would go from
  // 80 to -160 and is held at -20.
  orbit->Aim({0, -100});
  world.Tick(kDt);
  EXPECT_FLOAT_EQ(orbit->y, 80);
  orbit->Aim({0, 100});
  world.Tick(kDt);
  EXPECT_FLOAT_EQ(orbit->y, -20);
}

TEST(SpectreCamera, WatchesAnObjectAndThenItsFallingRootPart) {
  World world;
  auto* spectre = world.CreateObject("Spectator")->AddComponent<SpectreCamera>();
  SceneObject* thing = world.CreateObject("Thing");
  thing->transform().setPosition({0, 0, 10});
  spectre->LookingAtObject(thing);
  world.Tick(kDt);
  ExpectNear(spectre->LookAtPosition, {0, 0, 10});
  ExpectNear(spectre->transform().position(), Vec3(0, 0, 10) + spectre->PositionOffset);

  // It turns out to be a dead body: from then on its root part is what counts.
  SceneObject* part = world.CreateObject("Part");
  part->transform().SetParent(&thing->transform());
  // Placed after parenting, as a world position, so the part is 2 to the side of its parent.
  part->transform().setPosition({2, 0, 10});
  // Added while the object is already being watched, so the spectator has to look for a root part
  // again on later ticks.
  thing->AddComponent<RagdollReplace>()->RootRagdoll = Ref<SceneObject>(part);
  world.Tick(kDt);
  EXPECT_TRUE(spectre->useragdoll);
  ExpectNear(spectre->LookAtPosition, {2, 0, 10});
  // The parent stays at (0, 0, 10), so following this move proves that the part is being watched.
  part->transform().setPosition({2, -1, 12});
  world.Tick(kDt);
  ExpectNear(spectre->LookAtPosition, {2, -1, 12});

  // A plain point replaces the watched object, even one whose root part was being followed.
  spectre->LookingAt({5, 5, 5});
  world.Tick(kDt);
  ExpectNear(spectre->transform().position(), Vec3(5, 5, 5) + spectre->PositionOffset);
}

// The stand-alone look components, on their own in an empty world.
struct LookAlone : ::testing::Test {
  void play(const std::string& script) {
    std::string error;
    ASSERT_TRUE(world.service<InputService>().PlayScript(script, "test", &error)) << error;
  }
  World world;
};

TEST_F(LookAlone, TheFlyCameraFliesWhereItFacesTwiceAsFastWithShift) {
  auto* fly = world.CreateObject("Fly")->AddComponent<FPSFlyCamera>();
  world.Tick(kDt);
  play("0 axis Vertical 1\n0 axis Horizontal 0.5\n");
  world.Tick(kDt);
  ExpectNear(fly->transform().position(), Vec3(1, 0, 2), 1e-3f);  // 100 a second: 2 forward, 1 right
  // The axes from the first script are still held, so this tick adds twice (1, 0, 2) to the place
  // already reached.
  play("0 key LeftShift 1\n");
  world.Tick(kDt);
  ExpectNear(fly->transform().position(), Vec3(3, 0, 6), 1e-3f);
}

TEST_F(LookAlone, MouseLookingFollowsWithADelayAndAStunDiesAway) {
  auto* looker = world.CreateObject("Sight")->AddComponent<MouseLooking>();
  play("0 axis Mouse X 2\n0.02 axis Mouse X 0\n");
  world.Tick(kDt);
  // rotationXtemp is the target, 2 x 15 = 30, and is reached at once; rotationX trails behind it.
  EXPECT_NEAR(looker->rotationXtemp, 30, 1e-4);
  EXPECT_NEAR(looker->rotationX, 10, 1e-4) << "a third of the way each frame";
  world.Tick(kDt);
  // A third of the remaining 20 is added to the 10, giving about 16.67.
  EXPECT_NEAR(looker->rotationX, 10 + 20.0f / 3, 1e-4);
  looker->Stun(10);
  world.Tick(kDt);
  // One tick takes 0.5 off the kick of 10.
  EXPECT_NEAR(looker->stunY, 9.5f, 1e-4);
}

}  // namespace
}  // namespace norvo::testing
