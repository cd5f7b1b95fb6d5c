#!/usr/bin/env python3
"""Writes the level "ashvale", the battle map a match drops into: data/scenes/ashvale.json and its
16-bit height map data/terrain/ashvale.png, and its picture in the level list. A kilometre of valley between ridges, a dry river bed,
a lake bed, roads between five places and a practice yard. Run from the repository root.

Everything that decides where things are sits in the tables below (PLACES, ROADS, SPAWN_POINTS,
ZOMBIE_AREAS, BOT_AREAS, CAR_SPOTS, PLANE_PATH, ZONE): content added later (containers, doors,
the plane, the zone) reads them rather than new numbers. docs/ashvale.md lists the same facts."""
import json
import math
import os
import random
import struct
import sys
import zlib
from dataclasses import dataclass

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# The parts every play scene shares (managers, display, players) are wastefield's: one copy.
import make_wastefield as play  # noqa: E402

NAME = "ashvale"
SAMPLES = 257           # per side: a sample every 4 m
SIZE = 1024.0           # metres per side
HEARING = 200.0         # metres around a player within which it hears characters at full rate
HEIGHT = 80.0           # metres at full white
CORNER = (-SIZE / 2, 0.0, -SIZE / 2)
SPACING = SIZE / (SAMPLES - 1)


@dataclass
class Place:
    name: str
    kind: str
    centre: tuple      # (x, z)
    size: tuple        # flat ground (x, z) in metres
    risk: int          # 1 low .. 3 high: more and better loot, more enemies


PLACES = [
    Place("Millbrook", "town", (-170, 130), (150, 70), 2),
    Place("Hollow Farm", "farm", (-300, -230), (110, 80), 1),
    Place("Depot", "warehouse yard", (225, 170), (120, 90), 2),
    Place("Fort Kessel", "military compound", (120, -265), (110, 110), 3),
    Place("Lookout", "tower", (-30, -90), (50, 60), 3),
    Place("Practice Yard", "practice corner", (-60, 190), (30, 30), 1),
]
PLACE = {p.name: p for p in PLACES}

# Roads: each a line of points, a place's name standing for its centre. The ground along a road
# is flattened to a straight rise between its points, so a car drives every one of them.
ROADS = [
    ("North road", ["Millbrook", (-95, 150), "Practice Yard", (60, 195), "Depot"]),
    ("East road", ["Depot", (255, 20), "Fort Kessel"]),
    ("South road", ["Fort Kessel", (-90, -280), "Hollow Farm"]),
    ("West road", ["Hollow Farm", (-300, -60), (-250, 130), "Millbrook"]),
    ("Hill road", ["Millbrook", (-158, 90), (-100, 20), "Lookout", (40, -170), "Fort Kessel"]),
]
ROAD_WIDTH = 8.0        # the drawn band
ROAD_FLAT = 6.0         # half-width of ground kept level across the road
ROAD_BLEND = 16.0       # metres over which the ground returns to its own shape
PAD_BLEND = 25.0

RIVER_HALF_WIDTH, RIVER_BANK, RIVER_DEPTH = 8.0, 26.0, 7.0
LAKE_CENTRE, LAKE_RADIUS, LAKE_SHORE, LAKE_DEPTH = (330.0, -330.0), 60.0, 110.0, 9.0
RIDGE_START, RIDGE_TOP, RIDGE_HEIGHT = 330.0, 500.0, 40.0


def river_z(x):
    """The dry river bed winds across the map from west to east, between the town and the tower."""
    return 40 * math.sin(x / 150) - 0.3 * x


def smoothstep(a, b, v):
    t = min(1.0, max(0.0, (v - a) / (b - a)))
    return t * t * (3 - 2 * t)


def lerp(a, b, t):
    return a + (b - a) * t


def land_height(x, z):
    """The ground before anything is built: rolling hills, the ridge round the edge, the lookout's
    hill."""
    h = 14 + 6 * math.sin(x * 0.011 + 0.7) * math.cos(z * 0.009 - 0.4) + 3 * math.sin((x - z) * 0.021)
    h += 1.5 * math.sin(x * 0.05) * math.sin(z * 0.043)
    h += RIDGE_HEIGHT * smoothstep(RIDGE_START, RIDGE_TOP, max(abs(x), abs(z)))
    lx, lz = PLACE["Lookout"].centre
    h += 14 * math.exp(-((x - lx) ** 2 + (z - lz) ** 2) / (2 * 60.0 ** 2))
    return h


def natural_height(x, z):
    """The land with its river and lake beds cut in."""
    h = land_height(x, z)
    h -= RIVER_DEPTH * (1 - smoothstep(RIVER_HALF_WIDTH, RIVER_BANK, abs(z - river_z(x))))
    h -= LAKE_DEPTH * (1 - smoothstep(LAKE_RADIUS, LAKE_SHORE, math.hypot(x - LAKE_CENTRE[0], z - LAKE_CENTRE[1])))
    return max(0.5, h)


def pad_height(place):
    return round(land_height(*place.centre), 2)


def pads(x, z, h):
    """The ground `h` levelled under each place."""
    for p in PLACES:
        ox = max(0.0, abs(x - p.centre[0]) - p.size[0] / 2)
        oz = max(0.0, abs(z - p.centre[1]) - p.size[1] / 2)
        h = lerp(h, pad_height(p), 1 - smoothstep(0, PAD_BLEND, math.hypot(ox, oz)))
    return h


def in_place(x, z):
    return next((p for p in PLACES if abs(x - p.centre[0]) <= p.size[0] / 2 and abs(z - p.centre[1]) <= p.size[1] / 2),
                None)


ROAD_PIECE = 12.0   # metres: a road is drawn and levelled as straight pieces this long at most


def road_profile(points):
    """(x, z, height) along a road every few metres: level with a place inside it, elsewhere the
    land smoothed (so a road crosses the river bed on a causeway and cuts gently through rises)."""
    pts = [PLACE[p].centre if isinstance(p, str) else p for p in points]
    line = []
    for (ax, az), (bx, bz) in zip(pts, pts[1:]):
        n = max(1, math.ceil(math.hypot(bx - ax, bz - az) / ROAD_PIECE))
        line += [(lerp(ax, bx, k / n), lerp(az, bz, k / n)) for k in range(n)]
    line.append(pts[-1])
    heights = [pads(x, z, land_height(x, z)) for x, z in line]
    pinned = [in_place(x, z) for x, z in line]
    for _ in range(12):
        heights = [h if pinned[k] or k in (0, len(line) - 1) else
                   0.25 * heights[k - 1] + 0.5 * h + 0.25 * heights[k + 1] for k, h in enumerate(heights)]
    return [(x, z, round(pad_height(pinned[k]) if pinned[k] else h, 3)) for k, ((x, z), h) in
            enumerate(zip(line, heights))]


ROAD_PROFILES = {name: road_profile(points) for name, points in ROADS}
SEGMENTS = [(name, a, b) for name, profile in ROAD_PROFILES.items() for a, b in zip(profile, profile[1:])]

# Segments by the 32 m squares their levelling reaches, so a point looks at a few, not all.
BUCKET = 32.0
BUCKETS = {}
for _segment in SEGMENTS:
    _, _a, _b = _segment
    _reach = ROAD_FLAT + ROAD_BLEND
    for _i in range(math.floor((min(_a[0], _b[0]) - _reach) / BUCKET), math.floor((max(_a[0], _b[0]) + _reach) / BUCKET) + 1):
        for _j in range(math.floor((min(_a[1], _b[1]) - _reach) / BUCKET),
                        math.floor((max(_a[1], _b[1]) + _reach) / BUCKET) + 1):
            BUCKETS.setdefault((_i, _j), []).append(_segment)


def along_segment(x, z, a, b):
    """Distance from the segment and the road's height at the nearest point."""
    dx, dz = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((x - a[0]) * dx + (z - a[1]) * dz) / (dx * dx + dz * dz)))
    return math.hypot(x - a[0] - t * dx, z - a[1] - t * dz), lerp(a[2], b[2], t)


def nearest_road(x, z):
    """(distance, road height there) of the nearest road within its levelling's reach, or None."""
    near = [along_segment(x, z, a, b) for _, a, b in BUCKETS.get((math.floor(x / BUCKET), math.floor(z / BUCKET)), ())]
    return min(near) if near else None


def height(x, z):
    """The finished ground: the natural one, levelled under each place and then along the roads
    (which are level with a place inside it)."""
    h = pads(x, z, natural_height(x, z))
    road = nearest_road(x, z)
    if road:
        h = lerp(h, road[1], 1 - smoothstep(ROAD_FLAT, ROAD_FLAT + ROAD_BLEND, road[0]))
    return h


# ---- what is built --------------------------------------------------------------------------

# The light at noon; the day turns through night and back in DAY_SECONDS.
SKY, AMBIENT, SUN = "#86ACD6FF", "#7C8494FF", "#FFF1DCFF"
DAY_SECONDS = 900

# A distinct colour per material, so a glance tells wall from floor from road.
GRASS = "#6F8A4CFF"
ROAD = "#3B3B3EFF"
PLASTER, BRICK, TIMBER, CONCRETE = "#D9CBB0FF", "#9C5B45FF", "#7A5230FF", "#9A9A94FF"
FLOOR, ROOF, STEEL, OLIVE, SAND = "#6B5E50FF", "#8E3B2EFF", "#5D6770FF", "#55613AFF", "#B9A57AFF"
ROCK, TRUNK, LEAVES, HAY, CRATE = "#7B7670FF", "#5A4028FF", "#3E6B35FF", "#D8B860FF", "#A0713DFF"
CONTAINER_COLOURS = ["#2F6690FF", "#B5442CFF", "#3F7D3AFF", "#C98B2BFF"]

SOLID = 8           # the level's layer: walked on and stops shots
STOREY = 3.0        # floor to floor
FLOOR_TOP = 0.15    # a ground floor's top above the ground
WALL = 0.25
STAIR_WIDTH = 3.0   # the navigation mesh, eroded by an agent's radius from the wall and the drop, keeps a path up it


class Builder:
    """Collects a place's objects in its own frame: `origin` (x, ground y, z) and a yaw in
    multiples of 90 degrees, so a building is written once and set down anywhere."""

    def __init__(self, out, prefix, origin, yaw=0):
        self.out, self.prefix, self.origin, self.yaw = out, prefix, origin, yaw
        self.count = 0

    def at(self, x, y, z):
        """World position of a local point."""
        a = math.radians(self.yaw)
        c, s = round(math.cos(a), 6), round(math.sin(a), 6)
        return [round(self.origin[0] + x * c + z * s, 3), round(self.origin[1] + y, 3),
                round(self.origin[2] - x * s + z * c, 3)]

    def sub(self, prefix, x, z, yaw=0):
        return Builder(self.out, f"{self.prefix} {prefix}", self.at(x, 0, z), (self.yaw + yaw) % 360)

    def name(self, what):
        self.count += 1
        return f"{self.prefix} {what} {self.count}"

    def box(self, what, x, y, z, sx, sy, sz, color, pitch=0, solid=True, seen=True):
        """A box whose centre is the local point; `solid` gives it a collider on the level's layer,
        `seen` a renderer."""
        o = {"name": self.name(what), "layer": SOLID if solid else 0, "position": self.at(x, y, z),
             "scale": [round(sx, 3), round(sy, 3), round(sz, 3)], "components": []}
        if pitch or self.yaw:
            o["rotation"] = [round(pitch, 3), self.yaw, 0]
        if solid:
            o["components"].append({"type": "BoxCollider"})
        if seen:
            o["components"].append({"type": "MeshRenderer", "mesh": "Box", "material": {"color": color}})
        self.out.append(o)

    def cylinder(self, what, x, z, diameter, tall, color):
        self.out.append({"name": self.name(what), "layer": SOLID, "position": self.at(x, tall / 2, z),
                         "scale": [diameter, tall / 2, diameter],
                         "components": [{"type": "BoxCollider", "size": [0.9, 2, 0.9]},
                                        {"type": "MeshRenderer", "mesh": "Cylinder", "material": {"color": color}}]})

    def ladder(self, x, z, tall):
        """A ladder climbed by pushing forward into it: a trigger on the layer shots pass."""
        self.out.append({"name": self.name("Ladder"), "layer": 2, "position": self.at(x, tall / 2, z),
                         "rotation": [0, self.yaw, 0], "scale": [1.0, tall, 0.5], "components": [
                             {"type": "BoxCollider", "isTrigger": True}, {"type": "Ladder"},
                             {"type": "MeshRenderer", "mesh": "Box", "material": {"color": TRUNK}}]})

    def wall(self, what, x0, z0, x1, z1, y0, tall, color, openings=()):
        """A straight wall from (x0, z0) to (x1, z1), `tall` high from `y0`, with openings
        (centre along the wall from its start, width, bottom, top): doors reach the floor,
        windows have a sill."""
        length = math.hypot(x1 - x0, z1 - z0)
        ux, uz = (x1 - x0) / length, (z1 - z0) / length
        along_x = abs(ux) > 0.5

        def piece(a, b, bottom, top):
            if b - a < 0.01 or top - bottom < 0.01:
                return
            m = (a + b) / 2
            sx, sz = (b - a, WALL) if along_x else (WALL, b - a)
            self.box(what, x0 + ux * m, y0 + (bottom + top) / 2, z0 + uz * m, sx, top - bottom, sz, color)

        cursor = 0.0
        for centre, width, bottom, top in sorted(openings):
            a, b = centre - width / 2, centre + width / 2
            piece(cursor, a, 0, tall)
            piece(a, b, 0, bottom)
            piece(a, b, top, tall)
            cursor = b
        piece(cursor, length, 0, tall)

    def ramp(self, what, x, z0, z1, y0, y1, width, color):
        """A walkable slope from (z0, y0) to (z1, y1) along local Z, its top face through both
        ends."""
        run, rise = z1 - z0, y1 - y0
        length = math.hypot(run, rise)
        pitch = -math.atan2(math.copysign(rise, run), abs(run))  # positive pitch turns +Z down
        thick = 0.2
        cy = (y0 + y1) / 2 - math.cos(pitch) * thick / 2
        cz = (z0 + z1) / 2 - math.sin(pitch) * thick / 2
        self.box(what, x, cy, cz, width, thick, length, color, pitch=math.degrees(pitch))


def door(centre, width=2.2):
    """A door opening, tall enough for a door leaf standing on a floor slab."""
    return (centre, width, 0, 2.4)


def window(centre, width=1.2):
    return (centre, width, 1.0, 2.0)


def house(b, storeys=2, width=9.0, depth=14.0, walls=PLASTER):
    """A house round its local origin, front door on its -Z side. Two storeys have stairs up the
    +X side wall (a ramp walked on under the treads seen) and a floor with the stairwell open."""
    hw, hd = width / 2, depth / 2
    b.box("Floor", 0, FLOOR_TOP / 2, 0, width, FLOOR_TOP, depth, FLOOR)
    for k in range(storeys):
        y = k * STOREY
        front = [door(hw - 1.0)] if k == 0 else [window(hw - 1.0)]
        b.wall("Wall", -hw, -hd, hw, -hd, y, STOREY, walls, front + [window(1.8), window(width - 1.8)])
        b.wall("Wall", -hw, hd, hw, hd, y, STOREY, walls, [window(2.2), window(hw)])
        b.wall("Wall", -hw, -hd + WALL / 2, -hw, hd - WALL / 2, y, STOREY, walls, [window(hd)])
        side = [door(depth - 2.0)] if k == 0 and storeys == 1 else []  # the stairs run along it
        if k == 0:
            door_at(b, -1.0, -hd, along_x=True)
            if side:
                door_at(b, hw, -hd + WALL / 2 + depth - 2.0, along_x=False)
        b.wall("Wall", hw, -hd + WALL / 2, hw, hd - WALL / 2, y, STOREY, walls, side + [window(3.0)])
    inner, inner_depth = hw - WALL / 2, hd - WALL / 2
    stair_x = inner - STAIR_WIDTH / 2
    for k in range(1, storeys):
        top = k * STOREY + FLOOR_TOP
        # The stairwell climbs the +X wall from the front to a landing at the back, at 17.5
        # degrees: on half-metre cells a steeper slope reads as a ledge to the navigation grid,
        # and a stair left from the side rather than its end is cut off by the agents' radius.
        z0 = -inner_depth + 1.5  # room at its foot to walk onto it end-on
        z1 = z0 + 9.5
        tread = (z1 - z0) / 12
        for step in range(12):
            b.box("Stair", stair_x, top - STOREY + (step + 1) * 0.125, z0 + tread * (step + 0.5), STAIR_WIDTH,
                  (step + 1) * 0.25, tread, TIMBER, solid=False)
        b.ramp("StairRamp", stair_x, z0, z1, top - STOREY, top, STAIR_WIDTH, TIMBER)
        slab = 0.2
        b.box("UpperFloor", -STAIR_WIDTH / 2, top - slab / 2, 0, width - STAIR_WIDTH - 2 * WALL, slab,
              depth - 2 * WALL, FLOOR)
        b.box("Landing", stair_x, top - slab / 2, (z1 + inner_depth) / 2, STAIR_WIDTH, slab, inner_depth - z1, FLOOR)
    roof_y = storeys * STOREY
    b.box("Roof", 0, roof_y + 0.15, 0, width + 0.6, 0.3, depth + 0.6, ROOF)
    b.box("Parapet", 0, roof_y + 0.45, -hd - 0.15, width + 0.6, 0.3, 0.3, ROOF)
    b.box("Parapet", 0, roof_y + 0.45, hd + 0.15, width + 0.6, 0.3, 0.3, ROOF)


def hall(b, width, depth, tall, walls, door_width=5.0):
    """A warehouse or barn: one room, a wide door on its -Z side, high windows, a roof."""
    hw, hd = width / 2, depth / 2
    b.box("Floor", 0, FLOOR_TOP / 2, 0, width, FLOOR_TOP, depth, CONCRETE)
    high = [(c, 2.0, tall - 2.2, tall - 1.0) for c in (width * 0.2, width * 0.8)]
    b.wall("Wall", -hw, -hd, hw, -hd, 0, tall, walls, [(hw, door_width, 0, 4.5)] + high)
    b.wall("Wall", -hw, hd, hw, hd, 0, tall, walls, [door(hw)] + high)
    door_at(b, 0, hd, along_x=True)
    for x in (-hw, hw):
        b.wall("Wall", x, -hd + WALL / 2, x, hd - WALL / 2, 0, tall, walls,
               [(c, 2.0, tall - 2.2, tall - 1.0) for c in (depth * 0.25, depth * 0.5, depth * 0.75)])
    b.box("Roof", 0, tall + 0.15, 0, width + 0.8, 0.3, depth + 0.8, STEEL)


def shelf(b, x, z, length):
    """A run of shelving along local Z: cover inside a hall, loot at its foot."""
    b.box("Shelf", x, 1.25, z, 0.8, 2.5, length, STEEL)


def crate(b, x, z, size=1.2, stack=1):
    for k in range(stack):
        b.box("Crate", x, size * (k + 0.5), z, size, size, size, CRATE)


def container(b, x, z, colour, y=0.0):
    b.box("Container", x, y + 1.3, z, 2.5, 2.6, 6.0, colour)


def rock(b, x, z, size, y=0.0):
    b.box("Rock", x, y + size * 0.35, z, size, size * 0.7, size * 0.8, ROCK)


def tree(b, x, z, tall=7.0, y=0.0):
    b.box("Trunk", x, y + tall * 0.3, z, 0.5, tall * 0.6, 0.5, TRUNK)
    b.box("Crown", x, y + tall * 0.75, z, 3.2, tall * 0.5, 3.2, LEAVES, solid=False)


def sandbags(b, x, z, length, along_z=False):
    b.box("Sandbags", x, 0.5, z, 0.8 if along_z else length, 1.0, length if along_z else 0.8, SAND)


# ---- doors and storage ----------------------------------------------------------------------

# Door openings: (builder, local x, local z, whether the wall runs along local X). Each opening
# of 2.2 m takes a pair of leaves hinged at its sides, so it stays wide enough for the
# navigation mesh when they stand open. The leaves are kinematic bodies, which the navigation
# mesh leaves out: agents path through a closed door as through an open one.
DOORS = []
LEAF = 1.0          # the door template's leaf, hinged at its -X edge
# Houses whose doors only the house key opens; a key lies somewhere in the same place.
LOCKED = ("Millbrook House S2", "Fort Kessel Command")


def door_at(b, x, z, along_x):
    DOORS.append((b, x, z, along_x))


def doors(objects):
    for b, x, z, along_x in DOORS:
        template = "templates/world/door_locked" if b.prefix in LOCKED else "templates/world/door"
        # The right-hand leaf is the left one turned about the opening's centre.
        half = LEAF / 2
        leaves = [((x - half, z), 0), ((x + half, z), 180)] if along_x else [((x, z - half), 270), ((x, z + half), 90)]
        for (lx, lz), yaw in leaves:
            objects.append({"name": b.name("Door"), "template": template, "position": b.at(lx, FLOOR_TOP, lz),
                            "rotation": [0, (b.yaw + yaw) % 360, 0]})


# Storage boxes: (builder, local x, local floor height, local z).
BOXES = []


def box_at(b, x, y, z):
    BOXES.append((b, x, y, z))


# The trader at the depot and the farm's cooking station: (place, local x, local z).
TRADER = ("Depot", -20, -10)
COOKING_STATION = ("Hollow Farm", -14, -8)


def stores(objects):
    """The boxes, the trader and the station, each its own template's stock and recipes."""
    for k, (b, x, y, z) in enumerate(BOXES, 1):
        objects.append({"name": f"{b.prefix} Storage box {k}", "template": "templates/world/storage_box",
                        "position": b.at(x, y, z), "rotation": [0, b.yaw, 0]})
    for name, template, (place, x, z) in (("Depot Trader", "trader", TRADER),
                                          ("Hollow Farm Cooking station", "cooking_station", COOKING_STATION)):
        objects.append({"name": name, "template": f"templates/world/{template}",
                        "position": ground_point(*place_point(place, x, z), 0)})


# ---- spawners -------------------------------------------------------------------------------

# Loot that appears when a player first comes near, on open ground: (place, local x, local z,
# width, depth, what). The riskier a place, the more each area puts down.
AMMO, FOOD = play.AMMUNITION, play.FOOD_AND_WATER
ITEM_AREAS = [
    ("Millbrook", -20, 4, 6, 3, AMMO), ("Millbrook", 15, -3, 6, 3, FOOD),
    ("Hollow Farm", -8, 2, 4, 4, AMMO), ("Hollow Farm", -20, -12, 4, 4, FOOD),
    ("Depot", 10, -14, 6, 4, AMMO), ("Depot", -28, -20, 4, 4, FOOD),
    ("Fort Kessel", -5, -5, 6, 4, AMMO), ("Fort Kessel", 20, -5, 4, 4, AMMO), ("Fort Kessel", -25, -5, 4, 4, FOOD),
    ("Lookout", -8, 8, 4, 4, AMMO), ("Lookout", -8, -8, 3, 3, AMMO), ("Lookout", 8, 6, 3, 3, FOOD),
]
ITEMS_BY_RISK = {1: 2, 2: 3, 3: 4}
# Crates an object spawner keeps putting down: (place, local x, local z, width, depth).
CRATE_AREAS = [("Millbrook", -58, 2, 4, 3), ("Depot", 25, -8, 4, 4), ("Fort Kessel", -35, -5, 4, 4)]


def spawners(objects):
    for k, (place, x, z, w, d, items) in enumerate(ITEM_AREAS, 1):
        what = "Ammo" if items == AMMO else "Food"
        objects.append(play.item_spawner(f"{place} {what}Spawner {k}", ground_point(*place_point(place, x, z), 1),
                                         [w, 1, d], items, ITEMS_BY_RISK[PLACE[place].risk]))
    for k, (place, x, z, w, d) in enumerate(CRATE_AREAS, 1):
        objects.append(play.crate_spawner(f"{place} CrateSpawner {k}", ground_point(*place_point(place, x, z), 1),
                                          [w, 1, d]))


# ---- the places -----------------------------------------------------------------------------

# Loot spots: (place, local x, local floor height, local z) filled by `loot` from the place's risk.
LOOT = []


def loot_at(b, x, y, z):
    LOOT.append((b, x, y, z))


def millbrook(b):
    """Two rows of houses either side of the main street, which the north and west roads run
    along."""
    for k, x in enumerate((-55, -30, -5, 20, 45)):
        h = b.sub(f"House N{k + 1}", x, 15)                 # door to the street (south)
        house(h, storeys=2 if k % 2 == 0 else 1, walls=PLASTER if k % 2 else BRICK)
        loot_house(h, 2 if k % 2 == 0 else 1)
    for k, x in enumerate((-55, -30, -10, 30, 55)):
        h = b.sub(f"House S{k + 1}", x, -15, yaw=180)      # door to the street (north)
        house(h, storeys=1 if k % 2 == 0 else 2, walls=BRICK if k % 2 else PLASTER)
        loot_house(h, 1 if k % 2 == 0 else 2)
    for x, z in ((-42, 6), (8, -6), (33, 6), (-68, -6)):
        crate(b, x, z)
    key_at(b, -42, 4.5)
    for x, z in ((-70, 30), (60, 30), (-20, -32), (65, -32)):
        tree(b, x, z)


def loot_house(h, storeys):
    box_at(h, -3.6, FLOOR_TOP, 6.0)
    loot_at(h, -2.0, FLOOR_TOP, 2.0)
    loot_at(h, -3.0, FLOOR_TOP, -3.5)
    if storeys > 1:
        loot_at(h, -2.0, STOREY + FLOOR_TOP, -2.0)


def hollow_farm(b):
    h = b.sub("Farmhouse", -30, 10)
    house(h, storeys=2, walls=PLASTER)
    loot_house(h, 2)
    barn = b.sub("Barn", 20, 5, yaw=180)
    hall(barn, 14, 22, 7.0, BRICK)
    for z in (-6, 0, 6):
        barn.box("Hay", -4.5, 0.75, z, 2.5, 1.5, 3.0, HAY)
        loot_at(barn, -1.5, FLOOR_TOP, z)
    for x in (40, 46):
        b.cylinder("Silo", x, -20, 4.5, 11, CONCRETE)
    loot_at(b, 43, 0, -26)
    # Fences round the field to the south, gaps left for walking through.
    for x0, x1 in ((-50, -15), (-5, 30)):
        b.box("Fence", (x0 + x1) / 2, 0.5, -30, x1 - x0, 1.0, 0.15, TIMBER)
    for x, z in ((-45, -15), (5, -18), (-10, 30)):
        crate(b, x, z)


def depot(b):
    for k, x in enumerate((-30, 12)):
        w = b.sub(f"Warehouse {k + 1}", x, 10)
        hall(w, 22, 30, 7.0, CONCRETE)
        for sx in (-6, 0, 6):
            shelf(w, sx, 3, 14)
            loot_at(w, sx + 1.2, FLOOR_TOP, 3 - 5 * (k * 2 - 1))
        loot_at(w, -8.5, FLOOR_TOP, -11)
    for k, (x, z) in enumerate(((40, 25), (40, 15), (48, -10), (-50, -25), (-10, -30))):
        container(b, x, z, CONTAINER_COLOURS[k % 4])
    container(b, 40, 20, CONTAINER_COLOURS[1], y=2.6)
    for x, z, n in ((-5, -18, 2), (22, -22, 1), (30, -28, 3), (-40, -14, 1)):
        crate(b, x, z, stack=n)
    for x, z in ((-5, -23), (30, -22), (46, 0)):
        loot_at(b, x, 0, z)


def fort_kessel(b):
    """A walled compound: gates north and west, barracks, a command house, sandbagged posts and
    watchtowers. The riskiest place, the best loot."""
    half, tall = 48.0, 3.2
    gate = [(half, 8.0, 0, 2.6 + tall)]
    b.wall("Perimeter", -half, -half, half, -half, 0, tall, CONCRETE)
    b.wall("Perimeter", -half, half, half, half, 0, tall, CONCRETE, gate)
    b.wall("Perimeter", -half, -half, -half, half, 0, tall, CONCRETE, gate)
    b.wall("Perimeter", half, -half, half, half, 0, tall, CONCRETE)
    for k, x in enumerate((-25, 0)):
        barracks = b.sub(f"Barracks {k + 1}", x, -25)
        house(barracks, storeys=1, width=9, depth=16, walls=OLIVE)
        loot_at(barracks, -2, FLOOR_TOP, 3)
        loot_at(barracks, -2, FLOOR_TOP, -4)
        loot_at(barracks, 2, FLOOR_TOP, 0)
    key_at(barracks, 2, -5, FLOOR_TOP)
    command = b.sub("Command", 25, 20, yaw=270)
    house(command, storeys=2, walls=OLIVE)
    loot_house(command, 2)
    loot_at(command, -3.0, STOREY + FLOOR_TOP, 4.0)
    for x, z in ((-38, -38), (38, -38), (38, 38), (-38, 38)):
        tower = b.sub("Watchtower", x, z)
        for lx, lz in ((-1.3, -1.3), (1.3, -1.3), (1.3, 1.3), (-1.3, 1.3)):
            tower.box("Leg", lx, 2.5, lz, 0.3, 5.0, 0.3, TIMBER)
        tower.box("Platform", 0, 5.1, 0, 3.4, 0.2, 3.4, TIMBER)
        tower.box("Rail", 0, 5.7, 1.6, 3.4, 1.0, 0.15, TIMBER)
        tower.ladder(0, -1.9, 5.6)
    for x, z, length, along_z in ((-10, 5, 8, False), (10, 12, 6, True), (-20, 20, 6, True), (5, 30, 10, False)):
        sandbags(b, x, z, length, along_z)
    for x, z, n in ((-30, 10, 2), (30, -10, 1), (-5, 38, 2), (15, -40, 1)):
        crate(b, x, z, stack=n)
    for x, z in ((-12, 7), (12, 8), (-18, 22), (5, 33), (-30, 14), (32, -12)):
        loot_at(b, x, 0, z)


def lookout(b):
    """A watch platform on the hill, reached by a long ramp, under a radio mast that is seen from
    everywhere."""
    deck = 6.0
    for lx, lz in ((-3.5, -3.5), (3.5, -3.5), (3.5, 3.5), (-3.5, 3.5)):
        b.box("Leg", lx, deck / 2, lz, 0.5, deck, 0.5, STEEL)
    b.box("Deck", 0, deck - 0.1, 0, 8, 0.2, 8, TIMBER)
    for x, z, sx, sz in ((0, 3.9, 8, 0.15), (-3.9, 0, 0.15, 8), (3.9, 0, 0.15, 8)):
        b.box("Rail", x, deck + 0.5, z, sx, 1.0, sz, STEEL)
    b.box("Rail", -2.6, deck + 0.5, -3.9, 2.8, 1.0, 0.15, STEEL)
    b.box("Rail", 3.2, deck + 0.5, -3.9, 1.6, 1.0, 0.15, STEEL)
    # The ramp climbs from the south to the deck's front edge, where the rail leaves a gap.
    b.ramp("Ramp", 1.0, -28.0, -4.0, 0.0, deck, 2.4, TIMBER)
    b.box("Mast", -12, 15, 8, 0.8, 30, 0.8, "#C0392BFF")
    loot_at(b, 0, deck, 0)
    loot_at(b, -2, deck, 2)
    loot_at(b, 3, 0, 10)
    for x, z in ((-15, -15), (14, -8), (10, 16)):
        rock(b, x, z, 3.0)


def practice_yard(b):
    """The dummies at the distances the practice level has them from its first spawn point."""
    for name, x, z in (("Target Dummy", -2, 7), ("Target Dummy Left", -6, 12), ("Target Dummy Right", 6, 12)):
        b.out.append({"name": f"{b.prefix} {name}", "template": "templates/target_dummy", "position": b.at(x, 0, z),
                      "rotation": [0, round(math.degrees(math.atan2(-x, -z))), 0]})
    b.wall("Backstop", -10, 16, 10, 16, 0, 2.5, BRICK)


BUILD = {"Millbrook": millbrook, "Hollow Farm": hollow_farm, "Depot": depot, "Fort Kessel": fort_kessel,
         "Lookout": lookout, "Practice Yard": practice_yard}

# What lies at a loot spot, by the place's risk; drawn with a fixed seed so the level is the same
# each time it is written.
LOOT_TABLE = {
    1: ["food", "drink", "bandage", "pistol", "pistol_rounds", "knife", "wooden_box", "fuel"],
    2: ["pistol", "shotgun", "shotgun_shells", "pistol_rounds", "rifle_rounds", "bandage", "pills", "backpack",
        "helmet", "food", "grenade"],
    3: ["assault_rifle", "sniper_rifle", "rifle_rounds", "sniper_rounds", "armour", "helmet", "grenade", "pills",
        "backpack", "shotgun"],
}


# Where the house key lies, in the places with locked doors: (builder, local x, height, local z).
KEYS = []


def key_at(b, x, z, y=0.0):
    KEYS.append((b, x, y, z))


def place_of(b):
    return PLACE[next(p for p in BUILD if b.prefix == p or b.prefix.startswith(p + " "))]


def loot(objects, rng):
    spots = []
    for b, x, y, z in LOOT:
        place = place_of(b)
        count = {1: 1, 2: 1, 3: 2}[place.risk]
        for k in range(count):
            item = rng.choice(LOOT_TABLE[place.risk])
            at = b.at(x + 0.7 * k, y, z)
            spots.append(at)
            objects.append({"name": f"Pickup {item} {len(spots)}", "template": f"templates/items/{item}",
                            "position": at})
    for b, x, y, z in KEYS:
        spots.append(b.at(x, y, z))
        objects.append({"name": f"Pickup house_key {len(spots)}", "template": "templates/items/house_key",
                        "position": spots[-1]})
    return spots


def scatter_cover(objects, rng):
    """Cover between the places: rocks and trees scattered off the roads, the river bed and the
    places."""
    b = Builder(objects, "Wild", (0, 0, 0))
    placed = 0
    while placed < 160:
        x, z = rng.uniform(-440, 440), rng.uniform(-440, 440)
        road = nearest_road(x, z)
        if road and road[0] < ROAD_FLAT + 4:
            continue
        if any(abs(x - p.centre[0]) < p.size[0] / 2 + 8 and abs(z - p.centre[1]) < p.size[1] / 2 + 8
               for p in PLACES):
            continue
        if abs(z - river_z(x)) < RIVER_BANK:
            continue
        y = height(x, z) - 0.2  # sunk a little: the ground under them is not flat
        if placed % 3:
            tree(b, x, z, rng.uniform(6, 10), y)
        else:
            rock(b, x, z, rng.uniform(1.5, 4.0), y)
        placed += 1


def roads(objects):
    """Each piece of road drawn as a dark band just above the levelled ground (nothing to
    collide with: cars drive on the terrain), a little longer than the piece so that bends
    close."""
    for k, (name, a, b) in enumerate(SEGMENTS):
        dx, dz, dy = b[0] - a[0], b[1] - a[1], b[2] - a[2]
        run = math.hypot(dx, dz)
        objects.append({"name": f"{name} {k + 1}", "position": [round((a[0] + b[0]) / 2, 3),
                                                                round((a[2] + b[2]) / 2 + 0.05, 3),
                                                                round((a[1] + b[1]) / 2, 3)],
                        "rotation": [round(-math.degrees(math.atan2(dy, run)), 3), round(math.degrees(math.atan2(dx, dz)), 3), 0],
                        "scale": [ROAD_WIDTH, 0.06, round(math.hypot(run, dy) + 1.0, 3)],
                        "components": [{"type": "MeshRenderer", "mesh": "Box", "material": {"color": ROAD}}]})


# ---- where things start ---------------------------------------------------------------------

def place_point(place, dx, dz):
    p = PLACE[place]
    return (p.centre[0] + dx, p.centre[1] + dz)


# Where players come into the level: the first in the practice yard facing the dummies, the
# others on open ground at every place.
SPAWN_POINTS = [
    place_point("Practice Yard", 0, 0), place_point("Millbrook", -10, 0), place_point("Millbrook", 40, 30),
    place_point("Hollow Farm", 0, -5), place_point("Hollow Farm", -20, 32), place_point("Depot", -10, -12),
    place_point("Depot", 45, -35), place_point("Fort Kessel", -60, 0), place_point("Fort Kessel", 0, 60),
    place_point("Lookout", -10, -22), place_point("Practice Yard", 12, -6), place_point("Millbrook", -75, 0),
]

# Zombies come out where a player lands to loot: two areas in the town, one at the farm, two in
# the compound.
ZOMBIE_AREAS = [("Millbrook East", place_point("Millbrook", 35, -2)), ("Millbrook West", place_point("Millbrook", -45, 2)),
                ("Hollow Farm", place_point("Hollow Farm", 0, 20)), ("Fort Kessel", place_point("Fort Kessel", 0, 0)),
                ("Fort Kessel Gate", place_point("Fort Kessel", -30, 30))]

# Where the match's bots start: spread over the map, away from the first spawn point.
BOT_AREAS = [place_point("Millbrook", 0, 0), place_point("Hollow Farm", 10, -20), place_point("Depot", 0, -30),
             place_point("Fort Kessel", 20, 0), place_point("Lookout", 10, -20), place_point("Depot", -50, -5),
             (-300, -60), (255, 20)]

# Cars stand on the roads, each heading along its road: (name, road, metres from its start,
# metres right of its middle).
CAR_SPOTS = [("Car", "North road", 30, 2), ("Car 2", "North road", 390, 2), ("Car 3", "East road", 80, 2),
             ("Car 4", "South road", 120, -2), ("Car 5", "West road", 160, 2), ("Car 6", "Hill road", 60, 2)]

# The airplane crosses from the south-west corner to the north-east one, high above the ridges.
PLANE_PATH = {"start": (-560.0, 220.0, -480.0), "end": (560.0, 220.0, 480.0)}
# The match's drop airplane starts on a circle of this radius round the valley's middle, at the path's
# height, crosses the middle, puts everyone out 300 m past it and goes before it leaves the world's box.
AIRPLANE_SPAWNER = {"name": "AirplaneSpawner", "scale": [500, 1, 1], "components": [
    {"type": "AirplaneSpawner", "Offset": [0, 220, 0], "FlyDistance": 980, "EjectDistance": 800}]}

# The zone closes on the valley's middle: (radius, wait s, shrink s, damage a second outside, supply
# drop) a phase. The first covers the whole valley and hurts nobody; the last, a few metres across,
# stays and goes on hurting. About six minutes from the battle's start.
ZONE = {"centre": (20.0, -40.0), "phases": [(760, 45, 0, 0, False), (420, 40, 40, 1, False), (250, 35, 35, 2, True),
                                            (130, 30, 30, 4, False), (60, 25, 25, 8, False), (15, 20, 20, 15, False)]}


def markers():
    """Empty objects naming the facts above, for code and tests that look a place up by name:
    "Place NAME" on the ground at each place's centre, the plane path's ends, the zone's centre."""
    out = [{"name": f"Place {p.name}", "position": ground_point(*p.centre)} for p in PLACES]
    out += [{"name": "PlanePathStart", "position": list(PLANE_PATH["start"])},
            {"name": "PlanePathEnd", "position": list(PLANE_PATH["end"])},
            {"name": "ZoneCentre", "position": ground_point(*ZONE["centre"])}, AIRPLANE_SPAWNER]
    return out


def road_at(road, metres):
    """The point that far along a road, and the road's direction there."""
    for _, a, b in ((n, a, b) for n, a, b in SEGMENTS if n == road):
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        if metres <= length:
            t = metres / length
            return (lerp(a[0], b[0], t), lerp(a[1], b[1], t)), ((b[0] - a[0]) / length, (b[1] - a[1]) / length)
        metres -= length
    raise ValueError(f"{road} is shorter than that")


def car_spots(objects):
    for name, road, metres, right in CAR_SPOTS:
        (x, z), (ux, uz) = road_at(road, metres)
        x, z = x + uz * right, z - ux * right
        objects.append({"name": name, "template": "templates/vehicles/car",
                        "position": [round(x, 2), round(height(x, z) + 0.6, 2), round(z, 2)],
                        "rotation": [0, round(math.degrees(math.atan2(ux, uz))), 0]})


def ground_point(x, z, lift=0.05):
    return [round(x, 2), round(height(x, z) + lift, 2), round(z, 2)]


def players(objects):
    """The players' spawn points, the managers, display and catalogue every play scene has."""
    first = len(objects)
    play.players(objects)
    # The shared part makes wastefield's spawn points; this level's own replace them.
    objects[first:] = [o for o in objects[first:] if not o["name"].startswith("PlayerSpawner")]
    objects[first:first] = [{"name": f"PlayerSpawner {k + 1}", "position": ground_point(x, z),
                             "components": [{"type": "PlayerSpawner"}]} for k, (x, z) in enumerate(SPAWN_POINTS)]
    # The shared part places the spectator's view over the practice level.
    for o in objects[first:]:
        if o["name"] == "SpectreCamera":
            x, z = SPAWN_POINTS[0]
            o["position"] = ground_point(x, z - 30, 20)
    for o in objects[first:]:
        if o["name"] == "ZoneSchedule":
            o["components"] = [{"type": "ZoneSchedule", "Centre": ground_point(*ZONE["centre"]), "DeadAreas": [
                {"Time": w, "EscapeTime": t, "Radius": r, "Damage": d, "AirDrop": a}
                for r, w, t, d, a in ZONE["phases"]]}]
    # A kilometre of valley holds more players than every phone should hear five times a second:
    # characters farther than the fog's start are heard once a second (wastefield hears everyone).
    objects.append({"name": "CharacterRelevance", "components": [{"type": "CharacterRelevance", "Radius": HEARING}]})


def enemies(objects):
    """The valley's enemies, as wastefield places them: the match's bots at the bot areas,
    zombies by the buildings, each spawner working while a player is within 60 m."""
    play.enemies(objects, BOT_AREAS, ZOMBIE_AREAS, ground_point, reach=60, wait=6)


def write_png(path, width, height, depth, colour_type, rows):
    """`rows` of packed pixel bytes, top row first."""
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def level_card(levels):
    """The level list's picture: the valley seen from above its southern ridge, column by column
    from the near ground to the far (each column drawn up to the highest ground seen so far), in
    late-summer colours, the roads dark, under a sky."""
    width, tall = 448, 252
    eye = (40.0, 150.0, -560.0)      # x, height, z: looking north
    horizon, focal = 70.0, 300.0      # picture row of the horizon, pixels per unit of slope
    sky_top, sky_low = (70, 110, 170), (190, 205, 225)
    pixels = [[None] * width for _ in range(tall)]
    for px in range(width):
        across = (px - width / 2) / focal
        top = tall                    # lowest row not drawn yet
        distance = 30.0
        while distance < 1400 and top > 0:
            x, z = eye[0] + across * distance, eye[2] + distance
            i, j = int((x - CORNER[0]) / SPACING), int((z - CORNER[2]) / SPACING)
            if 0 <= i < SAMPLES - 1 and 0 <= j < SAMPLES - 1:
                h = levels[j][i] / 65535.0 * HEIGHT
                row = int(horizon + (eye[1] - h) / distance * focal)
                if row < top:
                    slope = (levels[j + 1][i] - levels[j][i]) / 65535.0 * HEIGHT / SPACING
                    light = max(0.6, min(1.25, 1.0 + slope * 2.0))
                    c = [lerp(a, b, smoothstep(6, 30, h)) for a, b in zip((165, 150, 80), (120, 135, 70))]
                    road = nearest_road(x, z)
                    if road and road[0] < ROAD_WIDTH / 2 + 1:
                        c = [75, 75, 80]
                    elif in_place(x, z):
                        c = [175, 120, 90]
                    fog = smoothstep(200, 1300, distance)
                    c = [lerp(v * light, f, fog) for v, f in zip(c, sky_low)]
                    for r in range(max(0, row), top):
                        pixels[r][px] = c
                    top = max(0, row)
            distance *= 1.01
        for r in range(top):
            pixels[r][px] = [lerp(a, b, r / horizon) for a, b in zip(sky_top, sky_low)] if r < horizon else sky_low
    rows = [bytes(max(0, min(255, round(v))) for c in line for v in c) for line in pixels]
    write_png(f"data/textures/ui/levels/{NAME}.png", width, tall, 8, 2, rows)


def write_doc(loot_spots):
    """docs/ashvale.md: the tables above as a page, for whoever puts content on the map."""
    def xz(p):
        return f"({p[0]:.0f}, {p[1]:.0f})"

    risk = {1: "low", 2: "medium", 3: "high"}
    lines = [
        "# Ashvale",
        "",
        "The battle map: a valley of a kilometre a side between ridges, with a dry river bed winding west to",
        "east, a lake bed in the south-east, five places worth landing in and a practice yard. It is written",
        f"by `tools/make_{NAME}.py` (this page too): change the tables there and run it from the repository",
        "root; `--views DIR` writes the viewpoints of the pictures below as scenes of a data folder.",
        "",
        f"X runs east, Z north, Y up, in metres; the terrain's corner is ({CORNER[0]:.0f}, {CORNER[2]:.0f}) and it is "
        f"{SIZE:.0f} m across, up to {HEIGHT:.0f} m high ({SAMPLES} by {SAMPLES} samples, "
        f"data/terrain/{NAME}.png, 16-bit).",
        "Each place's centre is also an empty object named \"Place NAME\" on the ground; the plane path's ends are",
        "\"PlanePathStart\" and \"PlanePathEnd\", the zone's centre \"ZoneCentre\".",
        "",
        "## Places",
        "",
        "| place | kind | centre (x, z) | flat ground (m) | ground height | risk | loot spots |",
        "|---|---|---|---|---|---|---|",
    ]
    for p in PLACES:
        spots = sum(1 for b, *_ in LOOT if b.prefix == p.name or b.prefix.startswith(p.name + " "))
        lines.append(f"| {p.name} | {p.kind} | {xz(p.centre)} | {p.size[0]} x {p.size[1]} | {pad_height(p)} | "
                     f"{risk[p.risk]} | {spots} |")
    lines += ["", f"{len(loot_spots)} pick-ups in all: one a spot in low and medium places, two in high ones, drawn "
              "from the place's risk (weapons and armour where the risk is high).", "",
              "## Roads", "", "| road | through |", "|---|---|"]
    for name, points in ROADS:
        lines.append(f"| {name} | " + " - ".join(p if isinstance(p, str) else xz(p) for p in points) + " |")
    lines += ["", f"A road is a band {ROAD_WIDTH:.0f} m wide drawn over ground levelled {2 * ROAD_FLAT:.0f} m across;"
              " it is level with a place inside it and crosses the river bed on a causeway.", "",
              "## Markers", "", "| what | where (x, z) |", "|---|---|"]
    lines += [f"| PlayerSpawner {k + 1} | {xz(p)} |" for k, p in enumerate(SPAWN_POINTS)]
    lines += [f"| ZombieArea {name} | {xz(p)} |" for name, p in ZOMBIE_AREAS]
    lines += [f"| BotArea {k + 1} | {xz(p)} |" for k, p in enumerate(BOT_AREAS)]
    lines += [f"| {name} | {xz(road_at(road, metres)[0])}, {road} |" for name, road, metres, _ in CAR_SPOTS]
    openings = {}
    for b, *_ in DOORS:
        openings[b.prefix] = openings.get(b.prefix, 0) + 1
    lines += ["", "## Doors, boxes, the trader and the station", "",
              f"Every house and hall door opening ({len(DOORS)} in all, in {len(openings)} buildings) has a pair of "
              "leaves (`templates/world/door`); those of " + " and ".join(LOCKED) + " are locked "
              "(`templates/world/door_locked`) and open only for a character carrying the house key, which lies in "
              "the same place: " + ", ".join(f"{xz((b.at(x, y, z)[0], b.at(x, y, z)[2]))}" for b, x, y, z in KEYS) +
              ". The leaves are kinematic bodies, which the navigation mesh leaves out: agents path through a door "
              "whether it stands open or closed.", "",
              f"A storage box stands in each of the {len(BOXES)} houses (`templates/world/storage_box`). The trader "
              f"(`templates/world/trader`) stands at the Depot, {xz(place_point(*TRADER))}; the cooking station "
              f"(`templates/world/cooking_station`) at Hollow Farm, {xz(place_point(*COOKING_STATION))}.", "",
              "## Spawners and the day", "",
              "| spawner | place | centre (x, z) | area (m) | what | at most |", "|---|---|---|---|---|---|"]
    lines += [f"| item | {place} | {xz(place_point(place, x, z))} | {w} x {d} | "
              f"{'ammunition' if items == AMMO else 'food and water'} | {ITEMS_BY_RISK[PLACE[place].risk]} |"
              for place, x, z, w, d, items in ITEM_AREAS]
    lines += [f"| crates | {place} | {xz(place_point(place, x, z))} | {w} x {d} | spawned crate | 3 |"
              for place, x, z, w, d in CRATE_AREAS]
    lines += ["", f"Item spawners put their loot down once, when a player first comes near. The day lasts "
              f"{DAY_SECONDS // 60} minutes and starts at noon; the SceneSave keeps what players place between runs."]
    start, end = PLANE_PATH["start"], PLANE_PATH["end"]
    lines += ["", "## The plane and the zone", "",
              f"The plane's path runs from ({start[0]:.0f}, {start[1]:.0f}, {start[2]:.0f}) to ({end[0]:.0f}, "
              f"{end[1]:.0f}, {end[2]:.0f}) (x, y, z): south-west to north-east, {math.dist(start, end):.0f} m, across "
              "the valley's middle by the lookout.", "",
              f"The match's drop airplane starts {AIRPLANE_SPAWNER['scale'][0]} m from the middle in a random direction, "
              f"{AIRPLANE_SPAWNER['components'][0]['Offset'][1]} m up (the AirplaneSpawner), heads over the middle, puts "
              f"everyone out {AIRPLANE_SPAWNER['components'][0]['EjectDistance']} m into its flight and is gone at "
              f"{AIRPLANE_SPAWNER['components'][0]['FlyDistance']} m.", "",
              f"The match's zone schedule (the level's `ZoneSchedule`, see match.md), closing on "
              f"({ZONE['centre'][0]:.0f}, {ZONE['centre'][1]:.0f}), the valley's middle between the lookout and the "
              "river:", "",
              "| stage | radius (m) | wait (s) | shrink (s) | damage a second outside | supply drop |",
              "|---|---|---|---|---|---|"]
    lines += [f"| {k} | {r} | {w} | {t} | {d} | {'yes' if a else ''} |"
              for k, (r, w, t, d, a) in enumerate(ZONE["phases"])]
    lines += ["", f"A player hears the characters within {HEARING:.0f} m of its own at full rate and the others once a "
              "second (the level's `CharacterRelevance`; see \"Relevance\" in protocol.md)."]
    lines += ["", "## Pictures", "",
              "| from the plane | landing in the town | inside a house | a road with a car |", "|---|---|---|---|",
              "| ![Ashvale from the plane's height](screenshot-ashvale-plane.png) "
              "| ![Millbrook from above its main street](screenshot-ashvale-town.png) "
              "| ![The stairs inside a Millbrook house](screenshot-ashvale-house.png) "
              "| ![A car on the east road south of the depot](screenshot-ashvale-road.png) |", "",
              "| a door in Millbrook | the trader at the Depot |", "|---|---|",
              "| ![A Millbrook house's double front door, closed](screenshot-ashvale-door.png) "
              "| ![The trader's stall, in blue, in the Depot's yard before a warehouse](screenshot-ashvale-trader.png) |", ""]
    with open(f"docs/{NAME}.md", "w") as f:
        f.write("\n".join(lines))


def main():
    levels = [[round(max(0.0, min(1.0, height(CORNER[0] + i * SPACING, CORNER[2] + j * SPACING) / HEIGHT)) * 65535)
               for i in range(SAMPLES)] for j in range(SAMPLES)]
    # The image's top row is the terrain's far (+Z) edge, as the renderer reads it.
    write_png(f"data/terrain/{NAME}.png", SAMPLES, SAMPLES, 16, 0,
              [b"".join(struct.pack(">H", v) for v in row) for row in reversed(levels)])
    level_card(levels)
    heights = [round(v / 65535.0 * HEIGHT, 3) for row in levels for v in row]

    objects = [
        {"name": "ItemManager", "components": [
            {"type": "ItemManager", "ItemsList": [{"template": f"templates/items/{item}"} for item in play.ITEMS]}]},
        {"name": "NorvoManager", "components": [{"type": "NorvoManager"},
                                                {"type": "GameManager", "IsPlaying": True, "IsBattleStart": True},
                                                {"type": "PlayerSave"}]},
        {"id": "sun", "name": "Sun", "rotation": [42, -35, 0], "components": [{"type": "Light", "color": SUN, "intensity": 1.05}]},
        {"name": "Terrain", "layer": SOLID, "position": list(CORNER), "components": [
            {"type": "TerrainCollider", "samplesX": SAMPLES, "samplesZ": SAMPLES, "spacingX": SPACING,
             "spacingZ": SPACING, "heights": heights},
            {"type": "TerrainRenderer", "heightmap": NAME, "size": [SIZE, HEIGHT, SIZE],
             "material": {"color": GRASS}}]},
        {"name": "PlayerInput", "components": [{"type": "PlayerInputController"}]},
    ]
    for p in PLACES:
        BUILD[p.name](Builder(objects, p.name, (p.centre[0], pad_height(p), p.centre[1])))
    objects += markers()
    doors(objects)
    rng = random.Random(28)
    loot_spots = loot(objects, rng)
    stores(objects)
    spawners(objects)
    objects += [play.scene_save(), play.day_night(SKY, AMBIENT, SUN, DAY_SECONDS)]
    write_doc(loot_spots)
    scatter_cover(objects, rng)
    roads(objects)
    car_spots(objects)
    play.held_item_display(objects)
    play.weapon_offer(objects)
    for o in objects:
        if o["name"] == "CubePoint":
            x, z = SPAWN_POINTS[0]
            o["position"] = ground_point(x, z + 3, 0.5)
    players(objects)
    enemies(objects)
    scene = {
        "settings": {
            "physics": {"gravity": [0, -9.81, 0]},
            # Half-metre cells keep a square kilometre's build short. The stairs are ramps under
            # their treads; the climb allowed covers the rise across two cells of them.
            "navigation": {"agentRadius": 0.4, "agentHeight": 1.8, "agentMaxClimb": 0.45, "agentMaxSlope": 45,
                           "cellSize": 0.5, "cellHeight": 0.1, "tileSize": 64},
            "render": {"ambientLight": AMBIENT, "fog": True, "fogColor": "#C3CCD6FF", "fogStartDistance": 150,
                       "fogEndDistance": 1400, "skyTint": SKY},
        },
        "objects": objects,
    }
    with open(f"data/scenes/{NAME}.json", "w") as f:
        f.write(f"// The battle map, written by tools/make_{NAME}.py: edit the script, not this file.\n")
        json.dump(scene, f, separators=(",", ":"))
        f.write("\n")


# Views for the pictures in docs/: a camera where a player would look from, in a copy of the
# level without players or display. (name, position, (pitch, yaw)).
VIEWS = [
    ("plane", (-330.0, 330.0, -380.0), (34, 41)),
    ("town", (-120.0, 48.0, 80.0), (26, -45)),
    ("house", (-228.5, 12.4, 139.4), (8, 55)),
    ("road", (232.1, 16.5, 104.1), (9, 153)),
    ("door", (-196.5, 12.5, 128.5), (6, -159)),
    ("trader", (210.0, 17.8, 151.0), (8, -29)),
]
PLAYERS_AND_DISPLAY = ("PlayerSpawner", "PlayerManager", "GameNetwork", "HUD", "WeaponOffer", "PlayerInput",
                       "CubePoint", "Status")


def write_views(out):
    """`out` becomes a data folder: this repository's, with one scene per view beside the level."""
    data = os.path.abspath("data")
    os.makedirs(os.path.join(out, "scenes"), exist_ok=True)
    for entry in os.listdir(data):
        if entry != "scenes" and not os.path.exists(os.path.join(out, entry)):
            os.symlink(os.path.join(data, entry), os.path.join(out, entry))
    with open(f"data/scenes/{NAME}.json") as f:
        text = f.read()
    scene = json.loads(text[text.index("\n"):])
    kept = [o for o in scene["objects"] if not o["name"].startswith(PLAYERS_AND_DISPLAY)]
    for name, position, (pitch, yaw) in VIEWS:
        camera = {"name": "View", "tag": "MainCamera", "position": list(position), "rotation": [pitch, yaw, 0],
                  "components": [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.2 if position[1] < 100 else 2.0,
                                  "farClipPlane": 1600}]}
        with open(os.path.join(out, "scenes", f"{NAME}_{name}.json"), "w") as f:
            json.dump(dict(scene, objects=kept + [camera]), f, separators=(",", ":"))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--views":
        write_views(sys.argv[2])
    else:
        main()
