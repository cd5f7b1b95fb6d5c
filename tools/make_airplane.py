#!/usr/bin/env python3
"""Writes the drop airplane template data/templates/vehicles/airplane.json. Run from the repository root."""
import json

HULL, TRIM, GLASS = "#8C9A7BFF", "#4B5240FF", "#2E3B4AFF"
# As many seats as the lobby lets players in (its default connection limit).
SEATS = 4

HEADER = """// The drop airplane: a fuselage, wings and a tail of primitives, two engines, and a seat for each
// player the lobby lets in, in two rows down the cabin. Leaving it needs a parachute. Seated players
// look at it from outside, from behind and above. It has no collider: nothing meets it in the sky,
// and what leaves it falls clear. A supply flight drops the air drop crate, which the first player
// to reach it loots. Written by tools/make_airplane.py: edit the script, not this file.
"""


def part(name, position, scale, color, mesh="Box", rotation=None):
    p = {"name": name, "position": position, "scale": scale,
         "components": [{"type": "MeshRenderer", "mesh": mesh, "material": {"color": color}}]}
    if rotation:
        p["rotation"] = rotation
    return p


def seat(k):
    """Two rows facing forward, the first pair nearest the cockpit."""
    x = -0.6 if k % 2 == 0 else 0.6
    z = 2.0 - (k // 2) * 1.4
    return {"name": f"Seat{k + 1}", "position": [x, -0.9, z],
            "components": [{"type": "Seat", "SeatID": f"S{k + 1}", "ForceView": "FreeView", "ViewDistance": 30,
                            "FixRotation": True}]}


def engine(name, x):
    return part(name, [x, -0.1, 2.4], [0.9, 1.6, 0.9], TRIM, mesh="Cylinder", rotation=[90, 0, 0])


def main():
    children = [
        part("Fuselage", [0, 0, 0], [2.4, 6.0, 2.4], HULL, mesh="Cylinder", rotation=[90, 0, 0]),
        part("Nose", [0, 0, 6.0], [2.4, 2.4, 2.4], HULL, mesh="Sphere"),
        part("Cockpit", [0, 0.75, 5.6], [1.6, 0.7, 1.6], GLASS),
        part("Wing", [0, 0.3, 1.5], [18.0, 0.25, 2.6], HULL),
        engine("EngineLeft", -4.0),
        engine("EngineRight", 4.0),
        part("Tailplane", [0, 0.4, -5.6], [6.5, 0.2, 1.6], HULL),
        part("Fin", [0, 1.8, -5.7], [0.2, 2.8, 1.8], TRIM),
        part("Tail", [0, 0.3, -6.1], [1.4, 1.4, 1.2], HULL),
        *[seat(k) for k in range(SEATS)],
    ]
    airplane = {"object": {"name": "Airplane", "tag": "Vehicle", "components": [
        {"type": "NetworkIdentity"},
        {"type": "Airplane", "VehicleName": "Airplane", "NeedParachute": True,
         "DropObject": {"template": "templates/world/supply_crate"}}],
        "children": children}}
    with open("data/templates/vehicles/airplane.json", "w") as f:
        f.write(HEADER)
        json.dump(airplane, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
