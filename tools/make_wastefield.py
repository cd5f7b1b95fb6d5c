#!/usr/bin/env python3
"""Writes the level "wastefield": data/scenes/wastefield.json and its height map
data/terrain/wastefield.png. The terrain collider and the terrain renderer read the same
8-bit heights, so what is drawn is what is walked on. Run from the repository root."""
import json
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from menu.widgets import button, call, obj, stretch, text, window  # noqa: E402

SAMPLES = 65          # per side
SIZE = 128.0          # metres per side
HEIGHT = 8.0          # metres at full white
CORNER = (-64.0, 0.0, -64.0)


def height01(x, z):
    """Rolling hills that fade to flat ground in the middle, where the buildings stand, and along
    the road."""
    r = math.hypot(x, z)
    flat = min(1.0, max(0.0, (r - 36.0) / 20.0)) * road_flattening(z)
    hills = 0.5 + 0.25 * math.sin(x * 0.09) * math.cos(z * 0.07) + 0.25 * math.sin((x + z) * 0.05)
    return max(0.0, min(1.0, flat * hills))


# The road runs east to west across the whole level north of the spawn point, on flat ground.
ROAD_Z = 19.0
ROAD_WIDTH = 7.0


def road_flattening(z):
    """1 away from the road, 0 on it and on its verges, rising over 6 m beyond them."""
    return min(1.0, max(0.0, (abs(z - ROAD_Z) - ROAD_WIDTH / 2 - 0.5) / 6.0))


def road_and_cars():
    """The road (a strip drawn just above the flat ground, nothing to collide with), and cars on
    it: one at its west end heading east, one further on heading west, one parked by the verge."""
    road = {"name": "Road", "position": [0, 0.02, ROAD_Z], "scale": [SIZE - 4, 0.02, ROAD_WIDTH],
            "components": [{"type": "MeshRenderer", "mesh": "Box", "material": {"color": "#3A3A3CFF"}}]}
    cars = [("Car", -46, ROAD_Z - 2, 90), ("Car 2", 30, ROAD_Z + 1.75, 270), ("Car 3", -10, ROAD_Z + 2.5, 90)]
    return [road] + [{"name": name, "template": "templates/vehicles/car", "position": [x, 0.6, z], "rotation": [0, yaw, 0]}
                     for name, x, z, yaw in cars]


def grey_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# The item catalogue, in ID order (NV0, NV1, …): its position is each item's identity in saves and
# on the network, so new items go at the end. Each names a pick-up template beside its worn view.
ITEMS = ["assault_rifle", "shotgun", "pistol", "sniper_rifle", "rifle_rounds", "shotgun_shells", "pistol_rounds",
         "sniper_rounds", "knife", "grenade", "food", "drink", "bandage", "pills", "helmet", "armour", "backpack",
         "wooden_wall", "wooden_box", "fuel", "house_key", "raw_meat", "cooked_meat", "fuel_can", "cloth"]
# The ring of pick-ups round the spawn point holds the first twenty: the README's walks pass it,
# and a longer ring would move every one of them.
RING = ITEMS[:20]


def pickups():
    """One of every item on a ring round the spawn point, and a second ring of the common ones."""
    out = []
    for k, item in enumerate(RING):
        a = 2 * math.pi * k / len(RING)
        out.append({"name": f"Pickup {item}", "template": f"templates/items/{item}",
                    "position": [round(5 * math.cos(a), 3), 0, round(5 * math.sin(a), 3)]})
    common = ["rifle_rounds", "shotgun_shells", "pistol_rounds", "food", "drink", "bandage", "pills", "fuel"]
    for k, item in enumerate(common):
        a = 2 * math.pi * (k + 0.5) / len(common)
        out.append({"name": f"Pickup {item} 2", "template": f"templates/items/{item}",
                    "position": [round(9 * math.cos(a), 3), 0, round(9 * math.sin(a), 3)]})
    return out


def block(name, position, scale, color, rotation=None, layer=0):
    o = {"name": name, "layer": layer, "position": position, "scale": scale,
         "components": [{"type": "BoxCollider"},
                        {"type": "MeshRenderer", "mesh": "Box", "material": {"color": color}}]}
    if rotation:
        o["rotation"] = rotation
    return o


def held_item_display(objects):
    """The heads-up display (tools/make_hud.py writes its template); and the ground as a surface
    that placed objects go on."""
    for o in objects:
        if o["name"] == "Terrain":
            o["components"].append({"type": "PlacingArea"})
    objects.append({"name": "HUD", "template": "templates/ui/hud"})


def weapon_offer(objects):
    """The timed offer of a free weapon: its dialog on a canvas of its own, the weapons the server
    picks from, and the point beside the first spawn where the weapon appears."""
    dialog = window("Offer", "Free weapon", (520, 280), [
        text("Content", "Watch a short video for a free weapon?", (0, 10), (460, 80), font=22),
        button("Watch", "Watch", [call("weapon_offer", "Click")], (-110, -90), (180, 50), primary=True),
        button("Close", "Close", [call("weapon_offer", "closeUI")], (110, -90), (180, 50)),
    ], id="offer_dialog")
    objects += [
        {"name": "CubePoint", "position": [0, 0.5, 3]},
        obj("WeaponOffer", [{"type": "TimeAd", "Popup": {"ref": "offer_dialog"},
                             "Itemlist": [{"template": f"templates/items/{item}"}
                                          for item in ("pistol", "shotgun", "assault_rifle")]}],
            [obj("Canvas", [{"type": "UICanvas", "sortOrder": 15, "referenceResolution": [1280, 720],
                             "matchWidthOrHeight": 0.5}, stretch()], [dialog])], id="weapon_offer"),
    ]


# Where players come into the level: the first at the old start, facing the targets, the others
# round it on the flat middle ground, clear of the buildings, the ramp, the tower and the platform.
SPAWN_POINTS = [(0, 0), (20, 0), (-20, -2), (0, 22), (2, -24), (22, 22), (-22, 24), (24, -24), (-18, -27)]


# The zone of a match, sized to the 128 m square: the first safe area covers it all; each stage
# waits, then closes onto a smaller circle inside the last one, and the final one, a few metres
# across, goes on hurting whoever is outside it. About three minutes from the battle's start.
ZONE = [
    {"Time": 20, "EscapeTime": 0, "Radius": 64, "Damage": 0},
    {"Time": 30, "EscapeTime": 30, "Radius": 40, "Damage": 2},
    {"Time": 20, "EscapeTime": 25, "Radius": 22, "Damage": 4, "AirDrop": True},
    {"Time": 15, "EscapeTime": 20, "Radius": 10, "Damage": 8},
    {"Time": 10, "EscapeTime": 15, "Radius": 4, "Damage": 15},
]


def players(objects):
    """The level's players: spawn points, the player manager, the world's bounds, the status line of the local player's
    character, and for a level opened on its own the network manager and the character catalogue
    (reached from the menu, the boot scene's stay and these step aside)."""
    objects += [{"name": f"PlayerSpawner {k + 1}", "position": [x, 0.05, z], "components": [{"type": "PlayerSpawner"}]}
                for k, (x, z) in enumerate(SPAWN_POINTS)]
    objects += [
        {"name": "PlayerManager", "components": [{"type": "PlayerManager", "SaveToServer": True}]},
        # While the local player has no living character, the view is from here: over the level before the
        # character comes, over its body after its death.
        {"name": "SpectreCamera", "tag": "MainCamera", "position": [0, 20, -30], "rotation": [30, 0, 0], "components": [
            {"type": "Camera", "fieldOfView": 60, "farClipPlane": 400},
            {"type": "SpectreCamera", "PositionOffset": [0, 45, -60]}]},
        {"name": "ZoneSchedule", "components": [{"type": "ZoneSchedule", "Centre": [0, 0, 0], "DeadAreas": ZONE}]},
        # The terrain's box: what falls off its edge is brought back.
        {"name": "WorldBounds", "components": [{"type": "WorldBounds"}]},
        # The drop airplane starts 150 m up on a circle just inside the world's box, crosses the middle,
        # puts everyone out 20 m past it and goes before it leaves the box.
        {"name": "AirplaneSpawner", "scale": [70, 1, 1], "components": [
            {"type": "AirplaneSpawner", "Offset": [0, 150, 0], "FlyDistance": 140, "EjectDistance": 90}]},
        {"name": "Status", "components": [{"type": "StatusText"}]},
        {"name": "GameNetwork", "components": [{
            "type": "GameNetwork", "LevelAlone": True,
            "gamePlayerPrefab": {"template": "templates/network/player_connector"},
            "playerPrefab": {"template": "templates/network/player_connector"},
            "NetworkGamePlay": {"template": "templates/network/match_manager"}}]},
        {"name": "CharacterCatalogue", "components": [{"type": "CharacterManager", "CharacterPresets": [
            {"CharacterPrefab": {"template": "templates/characters/survivor"}, "Icon": "ui/icons/survivor",
             "Name": "Survivor", "Description": "A hardy all-rounder."}]}]},
    ]


# Where zombies come out: beside the warehouse and the house, in view of the middle ground.
ZOMBIE_AREAS = [("Warehouse", (7, 6)), ("House", (-10, 5))]


def containers(objects):
    """The crafting recipes, and round the spawn point a storage box (two strips of cloth and a
    cooked meat in it, 2.4 m ahead on the left), a cooking station, a trader and two loot crates,
    off every walk of the README's and the program tests' scripts (ahead, left, right, back, back
    right, and north-west to the cars)."""
    def entry(item):
        return {"template": f"templates/items/{item}"}
    objects.append({"name": "Crafting", "components": [{"type": "ItemCrafterManager", "ItemCraftList": [
        {"ItemResult": entry("wooden_box"), "ItemNeeds": [{"Item": entry("wooden_wall"), "Num": 2}], "CraftTime": 3},
        {"ItemResult": entry("bandage"), "ItemNeeds": [{"Item": entry("cloth"), "Num": 2}], "CraftTime": 2,
         "ItemType": 1}]}]})
    for name, template, x, z, yaw in (("Storage box", "storage_box", -1.8, 1.6, 0), ("Trader", "trader", -6.5, -2, 90),
                                      ("Cooking station", "cooking_station", -2.5, -2.5, 0),
                                      ("Loot crate", "loot_crate", 4.5, -12, 20),
                                      ("Loot crate 2", "loot_crate", -4.5, -12, -20)):
        objects.append({"name": name, "template": f"templates/world/{template}", "position": [x, 0, z],
                        "rotation": [0, yaw, 0]})


def enemies(objects, bot_points=None, zombie_areas=ZOMBIE_AREAS, at=lambda x, z, lift: [x, lift, z], reach=40, wait=5):
    """The level's enemies: the AI manager, a zombie spawner by each of `zombie_areas` that works
    while a player is within `reach` m (one zombie each `wait` s), and the on-demand spawner of the
    match's bots at `bot_points` (here the players' spawn points, the first, the single player's,
    left free). `at(x, z, lift)` places a point `lift` above the ground. A level opened on its own
    has no bots unless --bots asks for them."""
    for o in objects:
        for c in o.get("components", []):
            if c["type"] == "GameManager":
                c["BotNumber"] = 0
    objects.append({"name": "AIManager", "components": [{"type": "AIManager"}]})
    bot_areas = [{"id": f"bot_area_{k}", "name": f"BotArea {k}", "position": at(x, z, 0.5), "scale": [4, 1, 4],
                  "components": [{"type": "SubSpawner"}]}
                 for k, (x, z) in enumerate(SPAWN_POINTS[1:] if bot_points is None else bot_points, 1)]
    objects += bot_areas
    objects.append({"name": "BotSpawner", "components": [{
        "type": "EnemySpawner", "AutoSpawn": False, "PlayerEnter": False, "MaxObject": 0,
        "ObjectSpawn": [{"template": "templates/characters/bot"}],
        "SubSpawner": [{"ref": a["id"]} for a in bot_areas]}]})
    for name, (x, z) in zombie_areas:
        area = "zombie_area_" + name.lower().replace(" ", "_")
        objects += [
            {"id": area, "name": f"ZombieArea {name}", "position": at(x, z, 0.5), "scale": [4, 1, 3],
             "components": [{"type": "SubSpawner"}]},
            {"name": f"ZombieSpawner {name}", "position": at(x, z, 0), "scale": [reach, 1, reach], "components": [{
                "type": "EnemySpawner", "AutoSpawn": True, "PlayerEnter": True, "TimeSpawn": wait, "MaxObject": 2,
                "ObjectSpawn": [{"template": "templates/characters/zombie"}], "SubSpawner": [{"ref": area}]}]}]


# The day's colours from midnight (0) through noon (0.5) to midnight: a level gives its own sky,
# ambient light and sun for the middle of the day, the night and the low sun are the same everywhere.
NIGHT_SKY = ["#0B1026FF", "#1A2340FF", "#D98C5FFF"], ["#E0905AFF", "#1A2340FF", "#0B1026FF"]
NIGHT_AMBIENT = ["#141A2EFF", "#222A40FF", "#6A5C58FF"], ["#6A5650FF", "#222A40FF", "#141A2EFF"]
NIGHT_SUN = ["#1C2440FF", "#2A3350FF", "#FFB070FF"], ["#FF9A60FF", "#2A3350FF", "#1C2440FF"]
AMMUNITION = ("rifle_rounds", "shotgun_shells", "pistol_rounds", "sniper_rounds")
FOOD_AND_WATER = ("food", "drink")


def day_night(sky, ambient, sun, seconds=600):
    """A day of `seconds` that starts at noon, where the ramps give the level's own `sky`,
    `ambient` light and `sun` (the light whose id is "sun")."""
    def ramp(night, noon):
        return night[0] + [noon] * 3 + night[1]

    return {"name": "DayNight", "components": [{
        "type": "DayNightCycle", "DirectionLight": {"ref": "sun"}, "TimePerDay": seconds, "Timer": 0.5,
        "MaxFade": 120, "SkyColors": ramp(NIGHT_SKY, sky), "AmbientColor": ramp(NIGHT_AMBIENT, ambient),
        "LightColor": ramp(NIGHT_SUN, sun)}]}


def scene_save():
    """Keeps what players place between runs."""
    return {"name": "SceneSave", "components": [{"type": "NetworkIdentity"}, {"type": "SceneSave"}]}


def item_spawner(name, position, scale, items, most=3):
    """Loot that appears once when a player first comes near: up to `most` of `items` on the
    ground under the area."""
    return {"name": name, "position": position, "scale": scale, "components": [
        {"type": "ItemSpawner", "SpawnOnStart": False, "ItemMax": most,
         "Item": [{"template": f"templates/items/{item}"} for item in items]}]}


def crate_spawner(name, position, scale, most=3, pause=120):
    """Crates put down in the area, one every `pause` seconds while fewer than `most` stand."""
    return {"name": name, "position": position, "scale": scale, "components": [
        {"type": "ObjectsSpawner", "ObjMax": most, "timeSpawn": pause,
         "Obj": [{"template": "templates/world/spawned_crate"}]}]}


def furnishings(objects, wall):
    """What fills and furnishes the level beyond its buildings: the house's ground floor closed by a
    south wall with a door and an east wall with a back door that the house key opens (the key lies
    inside), loot that appears once when a player first comes near (ammunition by the warehouse,
    food and water in the house), crates that an object spawner keeps putting down west of the
    house, the save of what players place, and the day."""
    objects += [
        block("HouseWallSouthWest", [-16.15, 1.1, 6.85], [2.3, 2.2, 0.3], wall, layer=8),
        block("HouseWallSouthEast", [-12.6, 1.1, 6.85], [2.7, 2.2, 0.3], wall, layer=8),
        block("HouseWallEastSouth", [-11.3, 1.1, 9.25], [0.3, 2.2, 4.5], wall, layer=8),
        block("HouseWallEastNorth", [-11.3, 1.1, 12.9], [0.3, 2.2, 0.8], wall, layer=8),
        {"name": "HouseDoor", "template": "templates/world/door", "position": [-14.5, 0, 6.85]},
        {"name": "HouseBackDoor", "template": "templates/world/door_locked", "position": [-11.3, 0, 12],
         "rotation": [0, 90, 0]},
        {"name": "Pickup house_key", "template": "templates/items/house_key", "position": [-16, 0, 12]},
        item_spawner("AmmoSpawner", [5.5, 1, 12], [3, 1, 6], AMMUNITION),
        item_spawner("FoodSpawner", [-14, 1, 9.5], [4, 1, 4], FOOD_AND_WATER),
        crate_spawner("CrateSpawner", [-23, 1, 10], [4, 1, 6]),
        scene_save(),
        day_night("#8FB3D9FF", "#6E7480FF", "#FFF4E0FF"),
    ]


def main():
    spacing = SIZE / (SAMPLES - 1)
    levels = []
    for j in range(SAMPLES):
        row = []
        for i in range(SAMPLES):
            x = CORNER[0] + i * spacing
            z = CORNER[2] + j * spacing
            row.append(round(height01(x, z) * 255))
        levels.append(row)
    # The image's top row is the terrain's far (+Z) edge, as the renderer reads it.
    grey_png("data/terrain/wastefield.png", SAMPLES, SAMPLES, list(reversed(levels)))
    heights = [round(v / 255.0 * HEIGHT, 4) for row in levels for v in row]

    ground, wall, floor, wood = "#7A8B5AFF", "#A89F91FF", "#6E6A64FF", "#8B5A2BFF"
    objects = [
        # A level opened on its own has no boot scene to bring the game manager.
        {"name": "ItemManager", "components": [
            {"type": "ItemManager", "ItemsList": [{"template": f"templates/items/{item}"} for item in ITEMS]}]},
        # Opened on its own, the level is played at once: the match skips its countdown and hits
        # count from the first frame. Reached from the menu, the boot scene's manager stays and the
        # match counts down to the battle.
        # The save comes after the game manager, which it gives the install's user identity.
        {"name": "NorvoManager", "components": [{"type": "NorvoManager"},
                                                {"type": "GameManager", "IsPlaying": True, "IsBattleStart": True},
                                                {"type": "PlayerSave"}]},
        {"id": "sun", "name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "color": "#FFF4E0FF", "intensity": 1.0}]},
        {"name": "Terrain", "layer": 8, "position": list(CORNER), "components": [
            {"type": "TerrainCollider", "samplesX": SAMPLES, "samplesZ": SAMPLES, "spacingX": spacing,
             "spacingZ": spacing, "heights": heights},
            {"type": "TerrainRenderer", "heightmap": "wastefield", "size": [SIZE, HEIGHT, SIZE],
             "material": {"color": ground}},
            # Players place walls and boxes on the open ground.
            {"type": "PlacingArea"}]},
        # A closed warehouse: agents walk round it.
        block("Warehouse", [12, 2, 12], [8, 4, 8], wall, layer=8),
        # A two-storey house: stairs up to an upper floor.
        block("HouseFloor", [-14, 2.35, 10], [6, 0.3, 6], floor, layer=8),
        block("HouseWallNorth", [-14, 1.5, 13.15], [6.6, 3, 0.3], wall, layer=8),
        block("HouseWallWest", [-17.15, 1.5, 10], [0.3, 3, 6.6], wall, layer=8),
    ]
    # Ten steps of 0.25 from the ground up to the upper floor's east edge.
    for k in range(10):
        h = (k + 1) * 0.25
        objects.append(block(f"Stair{k + 1}", [-10, h / 2, 7.2 + k * 0.4], [2, h, 0.4], wood, layer=8))
    objects += [
        # A ramp of 15 degrees.
        block("Ramp", [0, 0.9, -14], [4, 0.3, 7], floor, rotation=[15, 0, 0], layer=8),
        # A tower with a ladder up its south face.
        block("Tower", [16, 3, -12], [3, 6, 3], wall, layer=8),
        {"name": "Ladder", "position": [16, 3, -13.8], "scale": [1.2, 6.2, 0.6], "layer": 2, "components": [
            {"type": "BoxCollider", "isTrigger": True}, {"type": "Ladder"},
            {"type": "MeshRenderer", "mesh": "Box", "material": {"color": "#5A4632FF"}}]},
        # A platform gliding back and forth.
        {"name": "MovingPlatform", "layer": 8, "position": [-20, 0.6, -16], "scale": [3, 0.3, 3], "components": [
            {"type": "BoxCollider"}, {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "PingPongMover", "offset": [-10, 0, 0], "speed": 1.5},
            {"type": "MeshRenderer", "mesh": "Box", "material": {"color": "#3C6E91FF"}}]},
        # Targets to shoot at, facing the player's start: one in clear view a few metres ahead, two
        # further out; none on the straight line ahead, which stays free to walk.
        *[{"name": name, "template": "templates/target_dummy", "position": [x, 0, z],
           "rotation": [0, round(math.degrees(math.atan2(-x, -z))), 0]}
          for name, x, z in (("Target Dummy", -2, 7), ("Target Dummy Left", -6, 12), ("Target Dummy Right", 6, 12))],
        # A wild dog off to the side, facing the spawn point: it stands until an AI drives it.
        {"name": "Wild Dog", "template": "templates/characters/wild_dog", "position": [14, 0.05, -10],
         "rotation": [0, round(math.degrees(math.atan2(-14, 10))), 0]},
        # Reads the keyboard and mouse for whichever character the local player plays.
        {"name": "PlayerInput", "components": [{"type": "PlayerInputController"}]},
    ]
    furnishings(objects, wall)
    objects += pickups()
    objects += road_and_cars()
    held_item_display(objects)
    weapon_offer(objects)
    players(objects)
    containers(objects)
    enemies(objects)
    scene = {
        "settings": {
            "physics": {"gravity": [0, -9.81, 0]},
            "navigation": {"agentRadius": 0.4, "agentHeight": 1.8, "agentMaxClimb": 0.3, "agentMaxSlope": 45},
            "render": {"ambientLight": "#6E7480FF", "fog": True, "fogColor": "#B8C2CCFF", "fogStartDistance": 60,
                       "fogEndDistance": 300, "skyTint": "#8FB3D9FF"},
        },
        "objects": objects,
    }
    with open("data/scenes/wastefield.json", "w") as f:
        f.write("// The default level, written by tools/make_wastefield.py: edit the script, not this file.\n")
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
