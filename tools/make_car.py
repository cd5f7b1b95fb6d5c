#!/usr/bin/env python3
"""Writes the car template data/templates/vehicles/car.json. Run from the repository root."""
import json

BODY, TRIM = "#B03A2EFF", "#2B2B2BFF"
# Wheel colliders at the corners of the body, in the car's own frame (+Z forward).
CORNERS = {"FL": [-0.85, 0, 1.35], "FR": [0.85, 0, 1.35], "RL": [-0.85, 0, -1.35], "RR": [0.85, 0, -1.35]}

HEADER = """// The car: a body and a cabin of primitives on four wheel colliders (the models turn with the
// steering and spin), a driver's seat and a passenger's seat, both seen from behind. The rear
// wheels pull through four gears; a trigger round the body rams what the car runs into, 2 HP
// for each metre a second. Written by tools/make_car.py: edit the script, not this file.
"""


def wheel(key, position):
    return {"id": "w" + key, "name": "Wheel" + key, "position": position,
            "components": [{"type": "WheelCollider", "radius": 0.35, "suspensionDistance": 0.25,
                            "spring": 30000, "damper": 3500}]}


def wheel_model(key):
    """Placed and turned by its WheelAlignment; the tyre inside lies on its side."""
    return {"name": "WheelModel" + key,
            "components": [{"type": "WheelAlignment", "CorrespondingCollider": {"ref": "w" + key}}],
            "children": [{"name": "Tyre", "rotation": [0, 0, 90], "scale": [0.7, 0.12, 0.7],
                          "components": [{"type": "MeshRenderer", "mesh": "Cylinder",
                                          "material": {"color": "#1E1E1EFF"}}]}]}


def part(name, position, scale, color):
    return {"name": name, "position": position, "scale": scale,
            "components": [{"type": "MeshRenderer", "mesh": "Box", "material": {"color": color}}]}


def seat(name, x, seat_id, driver):
    """The passenger stands in the body with its head under the roof (a roll cage high enough for the view
    from behind the head to pass under it), facing forward."""
    s = {"type": "Seat", "SeatID": seat_id, "ForceView": "ThirdView", "FixRotation": True}
    if driver:
        s["IsDriver"] = True
    return {"name": name, "position": [x, -0.3, -0.1], "components": [s]}


def main():
    children = [{"id": "com", "name": "CentreOfMass", "position": [0, -0.15, 0.1]}]
    children += [wheel(k, p) for k, p in CORNERS.items()]
    children += [wheel_model(k) for k in CORNERS]
    children += [
        part("Body", [0, 0.25, 0], [1.8, 0.6, 4.2], BODY),
        part("Bonnet", [0, 0.58, 1.45], [1.7, 0.06, 1.2], BODY),
        part("Roof", [0, 1.95, -0.3], [1.6, 0.08, 2.0], BODY),
        *[part(f"Pillar{k + 1}", [x, 1.25, z], [0.08, 1.36, 0.08], TRIM)
          for k, (x, z) in enumerate([(-0.76, 0.66), (0.76, 0.66), (-0.76, -1.26), (0.76, -1.26)])],
        part("Bumper front", [0, 0.1, 2.12], [1.84, 0.18, 0.1], TRIM),
        part("Bumper rear", [0, 0.1, -2.12], [1.84, 0.18, 0.1], TRIM),
        seat("DriverSeat", -0.4, "S1", True),
        seat("PassengerSeat", 0.4, "S2", False),
        {"name": "Bumper", "position": [0, 0.3, 0],
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": [2.0, 0.8, 4.6]},
                        {"type": "CarDamage", "ClashDamage": 2, "ClashSound": "hit"}]},
    ]
    wheels = {f"Wheel_{k}": {"ref": "w" + k} for k in CORNERS}
    car = {"object": {"name": "Car", "tag": "Vehicle", "components": [
        {"type": "NetworkIdentity"},
        {"type": "Rigidbody", "mass": 1200, "angularDrag": 0.5},
        # The body and the cabin: what the use ray and the aim hint meet.
        {"type": "BoxCollider", "center": [0, 0.25, 0], "size": [1.8, 0.6, 4.2]},
        {"type": "BoxCollider", "center": [0, 1.25, -0.3], "size": [1.6, 1.4, 2.0]},
        {"type": "AudioSource", "clip": "engine", "loop": True, "playOnAwake": True, "spatial": True, "volume": 0.4},
        {"type": "Car", "VehicleName": "Car"},
        {"type": "CarControl", **wheels, "GearRatio": [3.0, 2.2, 1.6, 1.2], "EngineTorque": 1800,
         "SteerAngle": 25, "COM": {"ref": "com"}},
        {"type": "AntiRoll", "WheelL": {"ref": "wFL"}, "WheelR": {"ref": "wFR"}},
        {"type": "AntiRoll", "WheelL": {"ref": "wRL"}, "WheelR": {"ref": "wRR"}}],
        "children": children}}
    with open("data/templates/vehicles/car.json", "w") as f:
        f.write(HEADER)
        json.dump(car, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
