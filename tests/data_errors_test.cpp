// Scene data the game's components would take silently, or that would load and do nothing: each
// fails the load with one error naming the file, the place and what is wrong. The checks live in
// the field layer (numbers, colours, enumerations, asset names) and in the components' own rules
// (sizes, terrain grids, navigation settings); these cases cover both, with the game's types.
#include <gtest/gtest.h>

#include "support/load_error.h"

namespace norvo::testing {
namespace {

struct BadData {
  const char* what;
  const char* text;
  const char* error;  // after "Scene load failed: {file}"; {data} is the data folder
  ExtraFiles files = {};
  const char* warning = nullptr;  // data that still plays: the whole warning instead of the error
};

// A suite of its own without shared state: each case hands its scene text to SceneLoadError and
// needs no world set up beforehand.
class BadGameData : public ::testing::TestWithParam<BadData> {};

TEST_P(BadGameData, FailsTheLoadNamingFileAndPlace) {
  // The one texture the cases may use: data needs the file to be there, not to be an image.
  ExtraFiles files{{"textures/rust.png", ""}};
  files.insert(files.end(), GetParam().files.begin(), GetParam().files.end());
  if (GetParam().warning)
    EXPECT_EQ(SceneLoadLine(GetParam().text, files, BadLoad::Warns), GetParam().warning);
  else
    EXPECT_EQ(SceneLoadError(GetParam().text, files), std::string("Scene load failed: {file}") + GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Game, BadGameData,
    ::testing::Values(
        BadData{"unknown type near a real one",
                R"({"objects": [{"components": [{"type": "MeshRender"}]}]})",
                ": /objects/0/components/0/type: unknown component type \"MeshRender\"; did you mean "
                "\"MeshRenderer\"?"},
        BadData{"unknown field near a real one",
                R"({"objects": [{"name": "Sun", "components": [{"type": "Light", "colour": "white"}]}]})",
                ": /objects/0/components/0/colour (object \"Sun\"): unknown field \"colour\" of component Light; "
                "did you mean \"color\"?"},
        BadData{"unknown enum value", R"({"objects": [{"components": [{"type": "MeshRenderer", "mesh": "Cube"}]}]})",
                ": /objects/0/components/0/mesh: unknown value \"Cube\"; expected one of \"Box\", \"Sphere\", "
                "\"Capsule\", \"Cylinder\", \"Plane\""},
        BadData{"mesh numbered out of range",
                R"({"objects": [{"components": [{"type": "MeshRenderer", "mesh": 7}]}]})",
                ": /objects/0/components/0/mesh: no value numbered 7; the values are Box = 0, Sphere = 1, "
                "Capsule = 2, Cylinder = 3, Plane = 4"},
        BadData{"abstract renderer", R"({"objects": [{"components": [{"type": "Renderer"}]}]})",
                ": /objects/0/components/0/type: component type \"Renderer\" is abstract: only types derived from "
                "it can be created; expected one of \"LineRenderer\", \"MeshRenderer\", \"TerrainRenderer\""},
        BadData{"abstract base of all", R"({"objects": [{"components": [{"type": "Component"}]}]})",
                ": /objects/0/components/0/type: component type \"Component\" is abstract: only types derived from "
                "it can be created; did you mean \"FadeComponent\"?"},
        BadData{"abstract networked base", R"({"objects": [{"components": [{"type": "NetworkBehaviour"}]}]})",
                ": /objects/0/components/0/type: component type \"NetworkBehaviour\" is abstract: only types derived "
                "from it can be created"},
        BadData{"float beyond single precision",
                R"({"objects": [{"components": [{"type": "Light", "intensity": -1e300}]}]})",
                ": /objects/0/components/0/intensity: number out of range: -1e+300 is not finite in single "
                "precision"},
        BadData{"vector beyond single precision",
                R"({"objects": [{"components": [{"type": "BoxCollider", "size": [1, 1, 4e38]}]}]})",
                ": /objects/0/components/0/size/2: number out of range: 4e+38 is not finite in single precision"},
        BadData{"colour part above one", R"({"objects": [{"components": [{"type": "Light", "color": [1, 2, 1]}]}]})",
                ": /objects/0/components/0/color/1: a colour's parts are 0 to 1"},
        BadData{"colour part below zero",
                R"({"objects": [{"components": [{"type": "MeshRenderer", "material": {"color": [0, 0, 0, -1]}}]}]})",
                ": /objects/0/components/0/material/color/3: a colour's parts are 0 to 1"},
        BadData{"negative sphere radius",
                R"({"objects": [{"components": [{"type": "SphereCollider", "radius": -1}]}]})",
                ": /objects/0/components/0/radius: must not be negative"},
        BadData{"negative capsule height",
                R"({"objects": [{"components": [{"type": "CapsuleCollider", "height": -2}]}]})",
                ": /objects/0/components/0/height: must not be negative"},
        BadData{"negative character radius",
                R"({"objects": [{"components": [{"type": "CharacterController", "radius": -0.5}]}]})",
                ": /objects/0/components/0/radius: must not be negative"},
        BadData{"negative agent radius",
                R"({"objects": [{"components": [{"type": "NavMeshAgent", "radius": -0.5}]}]})",
                ": /objects/0/components/0/radius: must not be negative"},
        BadData{"negative wheel radius",
                R"({"objects": [{"components": [{"type": "WheelCollider", "radius": -0.3}]}]})",
                ": /objects/0/components/0/radius: must not be negative"},
        BadData{"capsule along no axis",
                R"({"objects": [{"components": [{"type": "CapsuleCollider", "direction": 3}]}]})",
                ": /objects/0/components/0/direction: direction is 0 (X), 1 (Y) or 2 (Z)"},
        BadData{"terrain heights short of its samples",
                R"({"objects": [{"name": "Ground", "components": [
                    {"type": "TerrainCollider", "samplesX": 3, "samplesZ": 2, "heights": [0, 0, 0, 0, 0]}]}]})",
                ": /objects/0/components/0/heights (object \"Ground\"): samplesX * samplesZ = 6 samples, but 5 "
                "heights"},
        BadData{"terrain of one row", R"({"objects": [{"components": [
                    {"type": "TerrainCollider", "samplesX": 4, "samplesZ": 1, "heights": [0, 0, 0, 0]}]}]})",
                ": /objects/0/components/0/samplesZ: a terrain has at least 2 by 2 samples"},
        BadData{"terrain samples on one spot", R"({"objects": [{"components": [
                    {"type": "TerrainCollider", "samplesX": 2, "samplesZ": 2, "spacingX": 0, "heights": [0, 0, 0, 0]}]}]})",
                ": /objects/0/components/0/spacingX: the spacing of samples must be above 0"},
        // Assets: a plain name inside its folder whose file exists, checked without drawing anything.
        BadData{"texture leaving the data folder",
                R"({"objects": [{"components": [{"type": "MeshRenderer", "material": {"texture": "../../etc/x"}}]}]})",
                ": /objects/0/components/0/material/texture: \"../../etc/x\" is not a texture name: a plain relative "
                "name inside textures/"},
        BadData{"absolute sound clip", R"({"objects": [{"components": [{"type": "AudioSource", "clip": "/tmp/x"}]}]})",
                ": /objects/0/components/0/clip: \"/tmp/x\" is not a sound clip name: a plain relative name inside "
                "audio/"},
        BadData{"missing texture",
                R"({"objects": [{"components": [{"type": "MeshRenderer", "material": {"texture": "rusty"}}]}]})",
                ": /objects/0/components/0/material/texture: no texture \"rusty\": {data}/textures/rusty.png does "
                "not exist"},
        BadData{"missing interface image",
                R"({"objects": [{"components": [{"type": "UIImage", "sprite": "ui/none"}]}]})",
                ": /objects/0/components/0/sprite: no texture \"ui/none\": {data}/textures/ui/none.png does not exist"},
        BadData{"missing height map",
                R"({"objects": [{"components": [{"type": "TerrainRenderer", "heightmap": "hills"}]}]})",
                ": /objects/0/components/0/heightmap: no terrain height map \"hills\": {data}/terrain/hills.png does "
                "not exist"},
        BadData{"missing sound clip", R"({"objects": [{"components": [{"type": "AudioSource", "clip": "boom"}]}]})",
                ": /objects/0/components/0/clip: no sound clip \"boom\": {data}/audio/boom.wav does not exist"},
        BadData{"missing animator controller",
                R"({"objects": [{"components": [{"type": "Animator", "controller": "walker"}]}]})",
                ": /objects/0/components/0/controller: no animator controller \"walker\": {data}/animation/walker.json "
                "does not exist"},
        // Navigation settings a nav-mesh build would overflow on.
        BadData{"navigation cell size", R"({"settings": {"navigation": {"cellSize": 1e-6}}, "objects": []})",
                ": /settings/navigation/cellSize: cellSize 1e-06 is outside 0.01 to 10"},
        BadData{"navigation agent radius", R"({"settings": {"navigation": {"agentRadius": 1e30}}, "objects": []})",
                ": /settings/navigation/agentRadius: agentRadius 1e+30 is outside 0 to 100"},
        BadData{"navigation tile size", R"({"settings": {"navigation": {"tileSize": 1000000000}}, "objects": []})",
                ": /settings/navigation/tileSize: tileSize 1e+09 is outside 8 to 1024"},
        BadData{"navigation radius in cells",
                R"({"settings": {"navigation": {"agentRadius": 90, "cellSize": 0.1}}, "objects": []})",
                ": /settings/navigation/agentRadius: agentRadius / cellSize is more than 255 cells"},
        BadData{"unknown navigation setting", R"({"settings": {"navigation": {"cellsize": 0.2}}, "objects": []})",
                ": /settings/navigation/cellsize: unknown navigation setting; did you mean \"cellSize\"?"},
        BadData{"unknown settings block", R"({"settings": {"navigaton": {}}, "objects": []})",
                ": /settings/navigaton: unknown settings block \"navigaton\"; did you mean \"navigation\"?"},
        // Files that are folders: opened as streams they read as endless or empty.
        BadData{"scene that is a folder", "{}", ": not a regular file", {{"scenes/bad.json/", ""}}},
        BadData{"template that is a folder", R"({"objects": [{"template": "templates/box"}]})",
                ": /objects/0/template: template cannot be loaded: {data}/templates/box.json: not a regular file",
                {{"templates/box.json/", ""}}},
        BadData{"texture that is a folder",
                R"({"objects": [{"components": [{"type": "MeshRenderer", "material": {"texture": "bark"}}]}]})",
                ": /objects/0/components/0/material/texture: {data}/textures/bark.png: not a regular file",
                {{"textures/bark.png/", ""}}},
        // Values a sibling field already refuses in its own kind.
        BadData{"negative box size", R"({"objects": [{"components": [{"type": "BoxCollider", "size": [1, -1, 1]}]}]})",
                ": /objects/0/components/0/size: a box's size must not be negative"},
        BadData{"capsule of nothing",
                R"({"objects": [{"components": [{"type": "CapsuleCollider", "radius": 0, "height": 0}]}]})",
                ": /objects/0/components/0/radius: a capsule of radius and height 0 has no shape"},
        BadData{"zero scale", R"({"objects": [{"name": "Flat", "scale": [1, 0, 1]}]})",
                ": /objects/0/scale (object \"Flat\"): a scale's parts are above 0"},
        BadData{"negative scale", R"({"objects": [{"scale": [-1, 1, 1]}]})",
                ": /objects/0/scale: a scale's parts are above 0"},
        BadData{"negative mass", R"({"objects": [{"components": [{"type": "Rigidbody", "mass": -5}]}]})",
                ": /objects/0/components/0/mass: must not be negative"},
        BadData{"camera seeing nothing", R"({"objects": [{"components": [{"type": "Camera", "fieldOfView": 0}]}]})",
                ": /objects/0/components/0/fieldOfView: a field of view is above 0 and below 180 degrees"},
        BadData{"camera far plane behind it",
                R"({"objects": [{"components": [{"type": "Camera", "farClipPlane": -1}]}]})",
                ": /objects/0/components/0/farClipPlane: the far plane must be beyond the near plane"},
        BadData{"negative save interval",
                R"({"objects": [{"components": [{"type": "PlayerManager", "SaveInterval": -1}]}]})",
                ": /objects/0/components/0/SaveInterval: must not be negative"},
        BadData{"empty catalogue entry", R"({"objects": [{"components": [{"type": "ItemManager", "ItemsList": [null]}]}]})",
                ": /objects/0/components/0/ItemsList/0: a catalogue entry names an item"},
        BadData{"component reference to an object without it", R"({"objects": [
                    {"id": "empty"},
                    {"components": [{"type": "PlayerManager", "Spectre": {"ref": "empty"}}]}]})",
                ": /objects/1/components/0/Spectre: broken reference: object \"empty\" has no component of the expected type (SpectreCamera)"},
        // Data that still plays, with a warning naming what is missing.
        BadData{"level without spawn points", R"({"objects": [{"components": [{"type": "PlayerManager"}]}]})", "", {},
                "Level \"bad\" has no PlayerSpawner: players start at the origin"},
        BadData{"two item catalogues", R"({"objects": [{"components": [{"type": "ItemManager"}, {"type": "ItemManager"}]}]})",
                "", {}, "A second ItemManager woke in world \"world\"; the newest is the one from now on"},
        BadData{"car without gears",
                R"({"objects": [{"name": "Car", "components": [{"type": "CarControl", "GearRatio": []}]}]})",
                ": /objects/0/components/0/GearRatio (object \"Car\"): a car has at least one gear"},
        BadData{"car gear of ratio zero",
                R"({"objects": [{"name": "Car", "components": [{"type": "CarControl", "GearRatio": [3, 0]}]}]})",
                ": /objects/0/components/0/GearRatio (object \"Car\"): every gear ratio is above zero"}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// What the checks must let through: the kinds of value the shipped data and the documents use.
TEST(GoodGameData, EdgeValuesLoad) {
  // These values lie on the permitted side of the limits. 3.4e38 still fits single precision,
  // colour parts may be exactly 0 or 1, mesh 4 is the last numbered value, and a radius of 0 is
  // not negative. A colour may also be written as a hex string. A terrain collider with no fields
  // passes although the sample rules exist, and a null clip names no file to look for. The texture
  // is supplied because "rust" must exist. The expected text is what the helper returns when no
  // error occurs, so here it means success.
  EXPECT_EQ(SceneLoadError(R"({"objects": [{"name": "Edge", "position": [0, -3.4e38, 3.4e38], "components": [
      {"type": "Light", "color": [0, 0.5, 1, 1]},
      {"type": "MeshRenderer", "mesh": 4, "material": {"texture": "rust", "color": "#FF8000"}},
      {"type": "SphereCollider", "radius": 0},
      {"type": "TerrainCollider"},
      {"type": "AudioSource", "clip": null}]}]})",
                           {{"textures/rust.png", ""}}),
            "(the bad scene loads)");
}

}  // namespace
}  // namespace norvo::testing
