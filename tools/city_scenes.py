#!/usr/bin/env python3
"""Writes the two gameplay cities' static worlds into assets/prefabs/.

    tools/city_scenes.py            (re)writes the prefabs below
    tools/city_scenes.py --check    exits 1 when a written prefab differs from its file

Prefabs written (the gameplay scenes place each one under the name "City"):
  CityDay      "The City 1": a warm late afternoon; the city among fields and hills
  CityNight    "The City 3": the harbour district at night, lit windows and street lights
  CityDayHorizon, CityNightHorizon  the hills round each city's land (drawn on their own)
  CityTraffic  cars looping the inner streets (the outer loops are the Traffic prefab)

Each city is one StaticBatch with a MergedCollider: streets, junctions with
their crossings, pavements, buildings with facades, shop fronts, roof caps and
roof-top plant, street lights, trees, parked cars; then the land or sea to the
horizon, the barrier round the play area and the PlayAreaBounds that turns
flying forms back. (The solid ground under it all is the scenes' own
GroundCollider, outside the city's merged colliders.) The facades, roads and
grounds are pictures the game draws in code (game/dressing/CityPictures.cpp).

The inner city (streets every 60 units from -240 to 240, 20 wide) keeps the
building lots the levels were laid out for: LOTS_1 and LOTS_3 list each
building as "x,z,width,height" (square footprints). The outer districts up to
the barrier are drawn from a fixed seed. Every solid part a form can touch
(buildings, roof caps, roof-top houses, parked cars, the barrier) carries a
box collider the size of what is drawn; thin props (poles, trunks, small
plant) have none.
"""
import math
import os
import random
import sys

import asset_json
import scenekit

ROOT = asset_json.ROOT
PREFABS = os.path.join(ROOT, "assets", "prefabs")

STREETS = [-240 + 60 * i for i in range(9)]          # the inner grid
OUTER = [-420, -360, -300] + STREETS + [300, 360, 420]  # every street line
ROAD = 14.0         # carriageway width
JUNCTION = 22.0     # a junction square with its crossings
EDGE = 450.0        # the barrier round the play area
RIVER_Z = 262.0     # the river's middle (the scenes' fail zone sits there)
RIVER_WIDTH = 24.0

LOTS_1 = """
-220,-220,14,28 -220,-200,12,28 -200,-220,16,20 -200,-200,14,8 -220,-140,16,36 -200,-160,14,20 -200,-140,12,36
-220,-80,12,8 -200,-100,12,28 -200,-80,12,28 -220,-40,14,16 -220,-20,16,20 -200,-40,12,28 -200,-20,12,44
-220,20,16,8 -220,40,14,44 -220,80,12,12 -220,100,14,36 -200,100,16,44 -220,140,14,16 -220,160,12,44
-200,140,12,8 -200,160,12,20 -160,-220,16,20 -160,-200,12,44 -140,-220,14,8 -140,-200,14,8 -160,-160,12,8
-160,-140,16,44 -140,-160,12,8 -140,-140,16,8 -160,-100,12,20 -140,-100,12,12 -140,-80,14,28 -160,-40,16,20
-160,-20,16,12 -140,-40,16,12 -140,-20,16,12 -160,20,16,12 -160,40,12,28 -160,80,12,16 -160,100,14,16
-140,80,12,28 -140,100,12,12 -160,140,16,44 -140,140,16,12 -100,-220,12,12 -80,-220,12,28 -80,-200,14,20
-100,-160,16,28 -100,-140,14,8 -80,-160,12,8 -80,-140,12,20 -100,-100,12,12 -100,-80,16,16 -80,-100,16,36
-100,-40,14,16 -100,-20,14,8 -80,-40,12,28 -80,-20,16,20 -100,20,12,8 -80,20,16,20 -80,40,16,36 -100,80,16,20
-100,100,12,28 -80,80,12,20 -80,100,14,8 -100,140,14,20 -100,160,16,12 -80,140,14,12 -80,160,12,20
-40,-220,12,16 -40,-200,12,44 -20,-220,14,28 -40,-160,12,44 -20,-160,12,44 -20,-140,12,16 -40,-100,14,28
-40,-80,16,44 -20,-100,12,44 -20,-80,16,8 -40,-40,14,16 -40,-20,16,8 -20,-40,12,12 -20,-20,12,12 -20,20,14,36
-20,40,14,12 -20,80,12,36 -20,100,14,44 -40,140,16,28 -40,160,14,12 -20,140,14,8 -20,160,14,20 20,-220,14,8
20,-200,14,28 40,-220,12,12 40,-200,16,44 20,-140,12,20 40,-160,14,44 40,-140,12,44 20,-100,14,8 20,-80,14,44
40,-100,12,12 40,-80,16,12 20,-40,14,12 20,-20,16,36 40,-40,16,20 20,20,16,28 20,40,16,28 40,20,16,44
40,40,16,20 20,80,16,12 20,100,12,20 40,80,12,28 40,100,12,28 20,140,16,28 20,160,12,36 40,140,14,20
40,160,14,20 80,-220,14,44 80,-200,14,12 100,-200,12,36 80,-140,14,36 100,-160,16,12 80,-100,16,8 80,-80,16,12
100,-100,14,8 100,-80,16,28 80,-40,16,44 80,-20,12,28 100,-40,12,44 100,-20,14,36 80,20,12,16 80,40,12,12
100,20,16,12 100,40,14,8 80,80,12,36 80,100,12,36 100,80,14,36 80,140,14,44 80,160,12,44 100,140,12,8
100,160,14,28 140,-160,12,36 160,-160,12,20 160,-140,14,20 140,-100,16,12 160,-100,12,44 160,-80,16,16
140,-40,16,12 160,-40,12,16 160,-20,14,36 140,20,16,28 140,40,14,16 160,20,12,44 140,80,16,28 140,100,12,44
160,80,12,12 160,100,12,8 140,140,12,28 140,160,14,36 160,140,16,20 160,160,16,20 200,-220,12,36 200,-200,12,8
220,-200,14,20 220,-160,14,8 220,-140,16,16 200,-100,16,28 200,-80,16,44 220,-100,12,36 220,-80,14,12
200,-40,14,44 200,-20,14,8 220,-40,14,28 220,-20,14,28 200,20,14,28 200,40,12,16 220,20,12,28 200,80,12,20
200,100,16,8 220,80,12,8 220,100,12,16 200,140,16,44 220,140,16,12
"""

LOTS_3 = """
-220,-220,16,36 -220,-200,12,20 -200,-220,14,36 -200,-200,16,12 -220,-160,14,12 -200,-160,16,8 -220,-100,16,16
-220,-80,12,8 -200,-100,16,36 -220,-40,12,20 -220,-20,16,12 -200,-40,12,28 -200,-20,12,28 -220,20,16,20
-220,40,14,20 -200,20,16,8 -220,100,14,16 -200,80,16,20 -220,140,14,16 -220,160,16,44 -200,160,12,20
-160,-200,14,8 -140,-220,16,8 -160,-160,14,8 -160,-140,16,28 -140,-140,14,12 -160,-100,14,36 -160,-80,14,12
-140,-100,16,12 -140,-80,14,8 -160,-20,12,28 -140,-40,16,16 -160,20,16,44 -160,40,16,12 -140,20,14,36
-140,40,16,20 -160,80,12,28 -160,100,16,44 -140,80,12,36 -140,100,12,16 -140,140,14,16 -140,160,14,20
-100,-220,16,28 -100,-200,14,20 -80,-200,16,12 -100,-160,16,16 -100,-140,12,12 -80,-160,12,8 -80,-140,12,28
-100,-100,14,36 -100,-80,16,44 -80,-100,16,28 -80,-80,16,28 -100,-40,12,12 -100,-20,16,8 -100,20,12,36
-100,40,14,20 -80,40,14,20 -100,100,12,20 -80,100,14,16 -100,140,14,36 -100,160,16,12 -80,140,14,28
-80,160,16,44 -40,-220,12,44 -40,-200,14,36 -20,-220,12,36 -20,-200,14,36 -40,-160,14,8 -40,-140,14,36
-20,-140,12,28 -40,-100,14,20 -40,-80,16,36 -20,-100,16,44 -40,-40,16,8 -40,-20,14,20 -20,-40,14,16
-20,-20,14,20 -40,20,12,12 -40,40,14,8 -20,20,16,44 -20,40,16,16 -40,80,14,44 -40,100,12,44 -20,80,12,8
-40,140,12,16 -40,160,12,28 -20,140,16,16 -20,160,12,20 40,-220,16,20 40,-200,14,36 20,-160,16,8 40,-140,16,16
20,-100,14,36 20,-80,14,28 40,-100,14,12 40,-80,12,20 20,-40,12,12 20,-20,16,28 40,-40,12,36 40,-20,14,44
20,20,14,44 20,40,14,44 40,20,16,36 40,40,16,44 40,80,16,12 20,140,14,20 20,160,14,20 40,140,14,44
80,-220,16,28 100,-220,16,16 80,-160,16,20 80,-140,12,20 100,-160,14,36 100,-140,16,12 80,-100,14,20
80,-80,16,16 100,-100,16,12 100,-80,16,16 80,-40,12,44 80,-20,16,36 100,-20,12,28 80,20,14,44 80,40,16,8
100,40,12,16 80,80,14,12 100,80,14,12 100,100,12,20 80,140,14,20 80,160,12,44 100,140,16,44 100,160,16,36
140,-220,14,16 140,-200,12,8 160,-220,16,20 160,-200,16,12 140,-160,12,16 140,-140,12,44 140,-100,12,12
140,-80,14,28 160,-100,12,28 140,-40,16,44 140,-20,14,28 160,-20,16,44 140,20,12,16 140,40,12,20 160,20,16,12
140,80,14,20 140,100,12,8 160,80,14,28 160,100,16,44 140,140,16,44 140,160,12,12 160,140,16,28 160,160,12,16
200,-220,16,44 200,-200,16,8 220,-200,16,16 200,-160,12,36 220,-160,16,8 200,-100,12,28 200,-80,14,44
220,-100,16,8 220,-80,14,28 200,-40,14,12 200,-20,14,44 200,20,14,16 200,40,14,16 220,20,14,28 220,40,16,28
200,80,16,44 220,80,12,16 220,100,12,36 200,160,12,28 220,140,16,44 220,160,12,44
"""


# ---- Looks ---------------------------------------------------------------------
# Per city: facade tints per kind, the colours of streets and props, and the
# light that windows and lamps give at night (None by day).
DAY = {
    "name": "CityDay",
    "ground": ("city/grass", "#8fae6a"),
    "land": "#86a35f",
    "hills": ["#6f8f58", "#7d9a62", "#8a9f6a", "#64834f"],
    "tints": {
        "office": ["#dfe8f0", "#c9d6e2", "#e8e4dc", "#b9c8d6"],
        "brick": ["#d98b6c", "#c9765a", "#e0b080", "#b8694f", "#d9a27a"],
        "concrete": ["#e6e2da", "#d6d2ca", "#efe6d2", "#c8ccd0"],
        "classic": ["#f2e2c0", "#f0d0b8", "#e9e4d6", "#f5dca0", "#dcc8e0"],
    },
    "shop": ["#f0f0e8", "#ffe0b0", "#d8f0e0", "#f8d0d0", "#d0e0f8"],
    "roof": "#8d8a86",
    "plant": "#b8bcc2",
    "asphalt": "#ffffff",
    "pavement": "#e9e3d8",
    "park": ("city/grass", "#9dbb74"),
    "trunk": "#6b4a32",
    "crowns": ["#4f8a3a", "#5f9a40", "#3f7a35", "#6fa048"],
    "pole": "#3a3f46",
    "lamp": "#fff1c8",
    "window_glow": None,
    "lamp_glow": "#30281a",
    "cars": ["#c0392b", "#2d6cdf", "#f1c40f", "#ecf0f1", "#27ae60", "#8e44ad", "#34495e", "#e67e22"],
    "barrier": "#b3a58e",
    "water": "#3f86b8",
}
NIGHT = {
    "name": "CityNight",
    "ground": ("city/pavement", "#5a5c66"),
    "land": "#1c2430",
    "hills": ["#141a26", "#181e2c", "#1e2432", "#121824"],
    "tints": {
        "office": ["#b8c6d8", "#a8b8cc", "#c8ccd6", "#9fb0c6"],
        "brick": ["#b87a64", "#a86a58", "#c09878", "#9a5e50", "#b88a70"],
        "concrete": ["#c4c2c0", "#b4b6ba", "#ccc4b4", "#aab0b8"],
        "classic": ["#d8ccb0", "#d6b8a8", "#cccac0", "#dcc698", "#c4b8cc"],
    },
    "shop": ["#fff4d8", "#ffd8a0", "#d0ffe8", "#ffc8c8", "#c8dcff"],
    "roof": "#5c5e62",
    "plant": "#8a9098",
    "asphalt": "#c8ccd4",
    "pavement": "#a8a8b0",
    "park": ("city/grass", "#58704c"),
    "trunk": "#4a3628",
    "crowns": ["#2f5a2c", "#3a6634", "#284e28", "#44703a"],
    "pole": "#2a2e36",
    "lamp": "#fff0c0",
    "window_glow": "#f5c878",
    "lamp_glow": "#ffd890",
    "cars": ["#c0392b", "#2d6cdf", "#f1c40f", "#ecf0f1", "#27ae60", "#8e44ad", "#34495e", "#e67e22"],
    "barrier": "#7a7c80",
    "water": "#1b3656",
}

KINDS = ["office", "brick", "concrete", "classic"]
FACADE = {k: "city/facade_" + k for k in KINDS}


def r3(v):
    """Numbers as the files keep them: whole numbers as integers, else 3 decimals."""
    v = round(float(v), 3)
    return int(v) if v == int(v) else v


def vec(*values):
    return [r3(v) for v in values]


def material(colour, picture=None, tiling=None, world=False, emissive=None, glow=False):
    if picture is None and emissive is None:
        return colour
    m = {"colour": colour}
    if picture:
        m["picture"] = picture
    if tiling:
        m["tiling"] = vec(*tiling)
    if world:
        m["world_tiling"] = True
    if emissive:
        m["emissive"] = emissive
    if glow:
        m["glow_mask"] = True
    return m


def part(name, shape, mat, position, scale, rotation=None, collider=False, shadows=True, children=None):
    o = {"name": name, "position": vec(*position)}
    if rotation:
        o["rotation"] = vec(*rotation)
    o["scale"] = vec(*scale)
    renderer = {"type": "MeshRenderer", "mesh": shape, "materials": [mat]}
    if not shadows:
        renderer["cast_shadows"] = False
    o["components"] = [renderer]
    if collider:
        o["components"].append({"type": "BoxCollider"})
    if children:
        o["children"] = children
    return o


def group(name, children, position=(0, 0, 0), components=None, comment=None):
    o = {"name": name}
    if comment:
        o["comment"] = comment
    if any(position):
        o["position"] = vec(*position)
    o["components"] = components or []
    o["children"] = children
    return o


def parse_lots(text):
    out = []
    for item in text.split():
        x, z, w, h = (int(v) for v in item.split(","))
        out.append((x, z, w, h))
    return out


# ---- Buildings -------------------------------------------------------------------
def building(look, rng, index, x, z, wx, wz, h, kind=None, shop=True):
    """A building with its footprint wx × wz centred on (x, z), h high: the
    facade body (solid), a shop band round the ground floor, a roof cap
    (solid), and roof-top plant."""
    if kind is None:
        kind = rng.choice(["office", "concrete"] if h >= 28 else ["brick", "classic", "concrete", "brick"])
    tint = rng.choice(look["tints"][kind])
    glow = look["window_glow"]
    # A picture is four bays by four floors; bays 3 to 4 units, floors about 3.5.
    bays = max(1, round(min(wx, wz) / 3.5))
    bay = min(wx, wz) / bays
    floors = max(1, round(h / 3.5))
    floor = h / floors
    facade = material(tint, FACADE[kind], (1.0 / (4 * bay), 1.0 / (4 * floor)), True, glow, glow is not None)
    name = "Building%d" % index
    kids = []
    if shop and h >= 8:
        shop_tint = rng.choice(look["shop"])
        band_h = 4.6
        shop_mat = material(shop_tint, "city/shopfront", (1.0 / 8.0, 1.0 / band_h), True,
                            look["window_glow"], look["window_glow"] is not None)
        kids.append(part(name + "Shops", "box", shop_mat, (x, band_h / 2, z), (wx + 0.3, band_h, wz + 0.3),
                         shadows=False))
    cap = 0.5
    roof = material(look["roof"], "city/roof", (0.25, 0.25), True)
    kids.append(part(name + "Roof", "box", roof, (x, h + cap / 2, z), (wx + 0.4, cap, wz + 0.4), collider=True))
    top = h + cap
    # Roof-top plant off the middle (the middle stays clear roof).
    if h >= 12:
        sx, sz = rng.choice([(1, 1), (1, -1), (-1, 1), (-1, -1)])
        hx, hz = wx * 0.25 * sx, wz * 0.25 * sz
        house = (min(4.0, wx * 0.3), 2.6, min(3.4, wz * 0.25))
        kids.append(part(name + "StairHouse", "box", material(look["plant"], "city/facade_concrete", (0.25, 0.25), True),
                         (x + hx, top + house[1] / 2, z + hz), house, collider=True))
        for k in range(rng.randint(1, 3)):
            ax = x - sx * wx * (0.12 + 0.12 * k)
            az = z - sz * wz * 0.22
            kids.append(part(name + "Plant%d" % k, "box", look["plant"], (ax, top + 0.45, az), (1.4, 0.9, 1.2)))
        if kind == "brick" and rng.random() < 0.6:
            kids.append(part(name + "Tank", "cylinder", "#8a6e58", (x - sx * wx * 0.28, top + 2.2, z + sz * wz * 0.3),
                             (2.4, 1.2, 2.4), collider=True))
            kids.append(part(name + "TankLegs", "box", "#3a3a3a", (x - sx * wx * 0.28, top + 0.5, z + sz * wz * 0.3),
                             (1.8, 1.0, 1.8)))
    if h >= 36:
        kids.append(part(name + "Mast", "box", "#9aa0a8", (x + wx * 0.1, top + 4, z - wz * 0.1), (0.25, 8, 0.25),
                         shadows=False))
        kids.append(part(name + "MastLight", "box", material("#ff3b30", emissive="#d01810"),
                         (x + wx * 0.1, top + 8.1, z - wz * 0.1), (0.5, 0.4, 0.5), shadows=False))
    body = part(name, "box", facade, (x, h / 2, z), (wx, h, wz), collider=True)
    return [body] + kids


# ---- Streets ---------------------------------------------------------------------
def crosses_river(z0, z1):
    return min(z0, z1) < RIVER_Z < max(z0, z1)


def streets(look):
    """Junction squares (with their crossings), the road between them, and the
    street lights along the inner streets."""
    out = []
    asphalt = look["asphalt"]
    lines = OUTER
    for i, a in enumerate(lines):
        for j, b in enumerate(lines):
            if abs(b - RIVER_Z) < 40:
                continue
            out.append(part("Junction%d_%d" % (i, j), "plane", material(asphalt, "city/junction"),
                            (a, 0.02, b), (JUNCTION / 10, 1, JUNCTION / 10), shadows=False))
    length = 60 - JUNCTION
    road = material(asphalt, "city/asphalt", (1.0 / 12.0, 1.0 / ROAD), True)
    for i, a in enumerate(lines):
        for j in range(len(lines) - 1):
            b0, b1 = lines[j], lines[j + 1]
            mid = (b0 + b1) / 2
            # Along x at z = a, and along z at x = a (the plane's u runs along its x).
            if not (abs(a - RIVER_Z) < 40):
                out.append(part("RoadX%d_%d" % (i, j), "plane", road, (mid, 0.01, a), (length / 10, 1, ROAD / 10),
                                shadows=False))
            if not crosses_river(b0, b1):
                out.append(part("RoadZ%d_%d" % (i, j), "plane", road, (a, 0.01, mid), (length / 10, 1, ROAD / 10),
                                (0, 90, 0), shadows=False))
    return out


def street_lights(look, rng):
    """Lamps on both sides of the inner streets, one each side per block."""
    out = []
    glow = look["lamp_glow"]
    head = material(look["lamp"], emissive=glow)
    pole = look["pole"]
    n = 0
    for a in STREETS:
        for j in range(len(STREETS) - 1):
            mid = (STREETS[j] + STREETS[j + 1]) / 2
            for side in (-1, 1):
                off = side * (ROAD / 2 + 0.9)
                for along_x in (True, False):
                    x, z = (mid + side * 9, a + off) if along_x else (a + off, mid - side * 9)
                    # The arm reaches over the road from the pole.
                    ax, az = (x, z - side * 1.2) if along_x else (x - side * 1.2, z)
                    arm_scale = (0.5, 0.22, 2.6) if along_x else (2.6, 0.22, 0.5)
                    out.append(part("LampPole%d" % n, "box", pole, (x, 3.2, z), (0.22, 6.4, 0.22), shadows=False))
                    out.append(part("Lamp%d" % n, "box", head, (ax, 6.35, az), arm_scale, shadows=False))
                    n += 1
    return out


def pools(look):
    """The pools of light the street lamps throw on the road at night: soft
    see-through discs, drawn on their own (not batched)."""
    if look["lamp_glow"] is None or look["window_glow"] is None:
        return []
    out = []
    n = 0
    for a in STREETS:
        for j in range(len(STREETS) - 1):
            mid = (STREETS[j] + STREETS[j + 1]) / 2
            for side in (-1, 1):
                off = side * (ROAD / 2 - 1.6)
                for along_x in (True, False):
                    x, z = (mid + side * 9, a + off) if along_x else (a + off, mid - side * 9)
                    out.append(part("LightPool%d" % n, "plane",
                                    material("#ffd89a59", "city/light_pool", emissive="#c89850"),
                                    (x, 0.05, z), (1.1, 1, 1.1), shadows=False))
                    n += 1
    return out


# ---- Blocks ----------------------------------------------------------------------
def blocks():
    """(centre x, centre z, inner) of every block between street lines; inner
    blocks are those of the level grid."""
    out = []
    for i in range(len(OUTER) - 1):
        for j in range(len(OUTER) - 1):
            cx = (OUTER[i] + OUTER[i + 1]) / 2
            cz = (OUTER[j] + OUTER[j + 1]) / 2
            inner = STREETS[0] < cx < STREETS[-1] and STREETS[0] < cz < STREETS[-1]
            out.append((cx, cz, inner))
    return out


def tree(look, rng, name, x, z, scale=1.0):
    """A low-poly tree: a trunk and either a pine's cone or two turned cubes of leaves."""
    crown = rng.choice(look["crowns"])
    s = scale * rng.uniform(0.85, 1.2)
    out = [part(name + "Trunk", "box", look["trunk"], (x, 1.2 * s, z), (0.4 * s, 2.4 * s, 0.4 * s))]
    if rng.random() < 0.4:
        out.append(part(name + "Crown", "cone", crown, (x, 4.6 * s, z), (3.6 * s, 5.6 * s, 3.6 * s)))
    else:
        turn = rng.uniform(0, 90)
        out.append(part(name + "Crown", "box", crown, (x, 3.9 * s, z), (3.4 * s, 2.8 * s, 3.4 * s), (0, turn, 0)))
        out.append(part(name + "CrownTop", "box", crown, (x, 5.4 * s, z), (2.2 * s, 1.6 * s, 2.2 * s), (0, turn + 45, 0)))
    return out


def parked_car(look, rng, name, x, z, along_x):
    colour = rng.choice(look["cars"])
    size = (4.4, 1.5, 2.0) if along_x else (2.0, 1.5, 4.4)
    cabin = (2.4, 0.7, 1.8) if along_x else (1.8, 0.7, 2.4)
    body = part(name, "box", colour, (x, 0.55, z), (size[0], 0.8, size[2]))
    # One collider for body and cabin together, on an object of its own.
    solid = {"name": name + "Solid", "position": vec(x, 0.75, z), "scale": vec(*size),
             "components": [{"type": "BoxCollider"}]}
    return [body, part(name + "Cabin", "box", "#2b3440", (x, 1.3, z), cabin), solid]


def block_content(look, rng, cx, cz, inner, lots, counter):
    """A block's pavement slab and what stands on it."""
    side = 40 + 2 * (10 - ROAD / 2)  # the block and the pavements round it, up to the carriageway
    out = [part("Pavement%d_%d" % (cx, cz), "box", material(look["pavement"], "city/pavement", (0.25, 0.25), True),
                (cx, 0.075, cz), (side, 0.15, side), shadows=False)]
    if abs(cz - RIVER_Z) < 30:
        return out[:0]  # the river's row: see river()
    if inner:
        built = {(x, z): (w, h) for (x, z, w, h) in lots if abs(x - cx) < 20 and abs(z - cz) < 20}
        for ox in (-10, 10):
            for oz in (-10, 10):
                key = (cx + ox, cz + oz)
                if key in built:
                    w, h = built[key]
                    counter[0] += 1
                    out += building(look, rng, counter[0], key[0], key[1], w, w, h)
                else:
                    # An empty lot: a small park with trees.
                    out.append(part("Park%d_%d" % key, "box", material(look["park"][1], look["park"][0], (0.125, 0.125), True),
                                    (key[0], 0.16, key[1]), (16, 0.04, 16), shadows=False))
                    for t in range(3):
                        tx = key[0] + rng.uniform(-5, 5)
                        tz = key[1] + rng.uniform(-5, 5)
                        out += tree(look, rng, "Tree%d_%d_%d" % (key[0], key[1], t), tx, tz)
        return out
    # The outer districts: lower and sparser, now and then a park.
    if rng.random() < 0.18:
        out.append(part("Park%d_%d" % (cx, cz), "box", material(look["park"][1], look["park"][0], (0.125, 0.125), True),
                        (cx, 0.16, cz), (36, 0.04, 36), shadows=False))
        for t in range(7):
            out += tree(look, rng, "Tree%d_%d_%d" % (cx, cz, t), cx + rng.uniform(-15, 15), cz + rng.uniform(-15, 15), 1.2)
        return out
    layout = rng.choice(["four", "two", "one"])
    if layout == "one":
        w = rng.choice([28, 32])
        counter[0] += 1
        out += building(look, rng, counter[0], cx, cz, w, w, rng.choice([12, 16, 20, 24]))
    elif layout == "two":
        for ox in (-10, 10):
            counter[0] += 1
            out += building(look, rng, counter[0], cx + ox, cz, 14, 28, rng.choice([8, 12, 16, 20]))
    else:
        for ox in (-10, 10):
            for oz in (-10, 10):
                if rng.random() < 0.8:
                    counter[0] += 1
                    out += building(look, rng, counter[0], cx + ox, cz + oz, 14, 14, rng.choice([8, 8, 12, 16, 20, 28]))
    return out


def parked_cars(look, rng):
    out = []
    n = 0
    for a in STREETS:
        for j in range(len(STREETS) - 1):
            mid = (STREETS[j] + STREETS[j + 1]) / 2
            for side in (-1, 1):
                if rng.random() < 0.45:
                    continue
                off = side * (ROAD / 2 - 1.3)
                along = mid + rng.uniform(-12, 12)
                if rng.random() < 0.5:
                    out += parked_car(look, rng, "ParkedCar%d" % n, along, a + off, True)
                else:
                    out += parked_car(look, rng, "ParkedCar%d" % n, a + off, along, False)
                n += 1
    return out


# ---- The river, the edge and beyond --------------------------------------------
def river(look):
    water = material(look["water"], "city/water", (1.0 / 16, 1.0 / 16), True)
    out = [part("River", "plane", water, (0, 0.05, RIVER_Z), (2 * EDGE / 10, 1, RIVER_WIDTH / 10), shadows=False)]
    # Quays on both banks, and the promenade between the river and the north streets.
    for name, z, depth in (("QuaySouth", RIVER_Z - RIVER_WIDTH / 2 - 0.6, 1.2),
                           ("QuayNorth", RIVER_Z + RIVER_WIDTH / 2 + 0.6, 1.2)):
        out.append(part(name, "box", look["barrier"], (0, 0.25, z), (2 * EDGE, 0.5, depth), shadows=False))
    promenade = material(look["pavement"], "city/pavement", (0.25, 0.25), True)
    out.append(part("Promenade", "box", promenade, (0, 0.075, (RIVER_Z + RIVER_WIDTH / 2 + 290) / 2 + 0.6),
                    (2 * EDGE, 0.15, 290 - RIVER_Z - RIVER_WIDTH / 2 - 1.2 + 2 * (10 - ROAD / 2)), shadows=False))
    return out


def barrier(look):
    """A wall round the play area that ground forms meet."""
    out = []
    height, thick = 2.4, 1.2
    for name, pos, scale in (("BarrierSouth", (0, height / 2, -EDGE), (2 * EDGE + thick, height, thick)),
                             ("BarrierNorth", (0, height / 2, EDGE), (2 * EDGE + thick, height, thick)),
                             ("BarrierWest", (-EDGE, height / 2, 0), (thick, height, 2 * EDGE + thick)),
                             ("BarrierEast", (EDGE, height / 2, 0), (thick, height, 2 * EDGE + thick))):
        out.append(part(name, "box", material(look["barrier"], "city/facade_classic", (0.05, 0.3), True), pos, scale,
                        collider=True))
    return out


def beyond(look, rng, sea):
    """The ground inside the barrier, and land (or sea) with hills to the horizon."""
    ground_pic, ground_colour = look["ground"]
    out = [part("Ground", "plane", material(ground_colour, ground_pic, (0.1, 0.1), True), (0, 0, 0),
                (2 * EDGE / 10, 1, 2 * EDGE / 10), shadows=False)]
    if sea:
        out.append(part("Sea", "plane", material(look["water"], "city/water", (1.0 / 24, 1.0 / 24), True),
                        (0, -0.4, 0), (400, 1, 400), shadows=False))
    else:
        out.append(part("Land", "plane", material(look["land"], "city/grass", (0.05, 0.05), True), (0, -0.05, 0),
                        (400, 1, 400), shadows=False))
    return out


def horizon(look, seed, sea):
    """Hills in a ring beyond the barrier, low enough to lie under the fog;
    outside the city's batch, so they draw as one instanced group."""
    rng = random.Random(seed)
    out = []
    for k in range(18):
        angle = 2 * math.pi * k / 18 + rng.uniform(-0.1, 0.1)
        dist = rng.uniform(900, 1400)
        x, z = math.cos(angle) * dist, math.sin(angle) * dist
        w = rng.uniform(380, 620)
        hgt = rng.uniform(50, 110) if not sea else rng.uniform(30, 70)
        out.append(part("Hill%d" % k, "sphere", rng.choice(look["hills"]), (x, -hgt * 0.15, z), (w, hgt, w * 0.7),
                        (0, math.degrees(-angle), 0), shadows=False))
    return {"object": group(look["name"] + "Horizon", out, comment="generated by tools/city_scenes.py: hills round the land")}


def harbour(look, rng):
    """Container stacks and gantry cranes on the south quays (the night city)."""
    out = []
    colours = ["#b03a2e", "#1f618d", "#d68910", "#117a65", "#7d3c98", "#a04000"]
    n = 0
    for cx in (-330, -270, 270, 330):
        for row in range(3):
            for col in range(4):
                x = cx - 12 + col * 7
                z = -EDGE + 40 + row * 4
                levels = rng.randint(1, 3)
                for lv in range(levels):
                    out.append(part("Container%d" % n, "box", rng.choice(colours), (x, 1.3 + lv * 2.6, z), (6, 2.6, 2.5),
                                    collider=True))
                    n += 1
    for k, x in enumerate((-300, 300)):
        crane = "#e0a020"
        for s in (-1, 1):
            out.append(part("CraneLeg%d_%d" % (k, s), "box", crane, (x + s * 8, 14, -EDGE + 20), (1.2, 28, 1.2)))
        out.append(part("CraneBeam%d" % k, "box", crane, (x, 28, -EDGE + 14), (18, 1.6, 30)))
        out.append(part("CraneLight%d" % k, "box", material("#ff3b30", emissive="#e02010"), (x, 29.2, -EDGE + 2),
                        (0.8, 0.6, 0.8), shadows=False))
    return out


def city(look, lots, seed, sea):
    rng = random.Random(seed)
    counter = [0]
    kids = []
    kids += beyond(look, rng, sea)
    kids += streets(look)
    for cx, cz, inner in blocks():
        kids += block_content(look, rng, cx, cz, inner, lots, counter)
    kids += street_lights(look, rng)
    kids += parked_cars(look, rng)
    kids += river(look)
    kids += barrier(look)
    if sea:
        kids += harbour(look, rng)
    static = group("City", kids, components=[{"type": "StaticBatch", "cell_size": 240}, {"type": "MergedCollider"}],
                   comment="generated by tools/city_scenes.py: streets, buildings, props, the barrier and the land "
                           "beyond, drawn as one static batch; every solid part carries a collider")
    extras = [
        {"name": "PlayArea", "comment": "flying forms turn back gently before the barrier",
         "components": [{"type": "PlayAreaBounds", "half_size": EDGE - 10, "margin": 90, "ceiling": 150}]},
    ]
    night = pools(look)
    if night:
        extras.append(group("LightPools", night, comment="the street lamps' light on the road, drawn see-through"))
    static["children"] += extras
    return {"object": static}


def traffic():
    """Cars looping four inner blocks' worth of streets, in the right-hand lane."""
    kids = []
    # Clear of the middle avenue (x = 0), where the levels start and the robot walks to the river.
    loops = [(-180, -180, -60, -60), (-180, 60, -60, 180), (60, -180, 180, -60), (60, 60, 180, 180)]
    for i, (x0, z0, x1, z1) in enumerate(loops):
        lane = 3.5
        corners = [(x0 + lane, z0 + lane), (x1 - lane, z0 + lane), (x1 - lane, z1 - lane), (x0 + lane, z1 - lane)]
        kids.append({"name": "InnerLoop%d" % i, "components": [{"type": "WaypointPath"}],
                     "children": [{"name": "W%d" % k, "position": vec(cx, 0, cz)} for k, (cx, cz) in enumerate(corners)]})
        for c in range(2):
            start = corners[c * 2]
            kids.append({"prefab": "TrafficCar", "name": "InnerCar%d%d" % (i, c), "position": vec(start[0], 0, start[1]),
                         "overrides": {"WaypointFollower": {"path": "InnerLoop%d" % i, "start_point": (c * 2 + 1) % 4}}})
    return {"object": {"name": "CityTraffic", "comment": "generated by tools/city_scenes.py: cars round inner blocks",
                       "components": [], "children": kids}}


def main(argv):
    builders = {
        "CityDay": lambda: city(DAY, parse_lots(LOTS_1), 1, False),
        "CityNight": lambda: city(NIGHT, parse_lots(LOTS_3), 3, True),
        "CityDayHorizon": lambda: horizon(DAY, 11, False),
        "CityNightHorizon": lambda: horizon(NIGHT, 13, True),
        "CityTraffic": traffic,
    }
    return scenekit.write_files(builders, PREFABS, argv, "tools/city_scenes.py")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
