"""Building blocks for the game's generated scenes: the shared look, objects,
UI elements and meshes as plain dicts in scene-file form, and the writer that
puts generated scenes and prefabs into assets/ in the asset layout
(asset_json.py).

A generator script defines one function a scene returning {"objects": [...]},
and calls `write_scenes` with them; see menu_scenes.py. Every dict key order
here is the order it has in the scene file.
"""
import os
import sys

import asset_json

ROOT = asset_json.ROOT
SCENES = os.path.join(ROOT, "assets", "scenes")
PREFABS = os.path.join(ROOT, "assets", "prefabs")

# ---- Palette ----------------------------------------------------------------
INK = "#0e1320"          # darkest panels
PANEL = "#151c2ee6"      # translucent dark panel
PANEL_EDGE = "#2f3d5c"
TEXT = "#f3f5fa"
MUTED = "#a9b3c9"
ACCENT = "#ff8a1f"       # the primary action (Play, Select, Accept)
ACCENT_DARK = "#c65f00"
BLUE = "#2f7de1"
BLUE_DARK = "#1f56a0"
TEAL = "#1fb5a5"
RED = "#d8413a"
GREY = "#4a5468"
LOCK = "#05070dcc"
GOLD = "#f5c542"
CYAN = "#4ff0ff"

ROBOT_COLOURS = [("RED", "#d0382c"), ("GREEN", "#3aa84a"), ("YELLOW", "#f0c02a")]

SOUND = "click"
SPLASH_PICTURE = "startup/UserSplash.jpg"


# ---- Object helpers -----------------------------------------------------------
def obj(name, components=None, children=None, active=True, **extra):
    o = {"name": name}
    if not active:
        o["active"] = False
    for k, v in extra.items():
        o[k] = v
    o["components"] = components or []
    if children:
        o["children"] = children
    return o


def rect(anchor_min=(0.5, 0.5), anchor_max=None, size=(100, 100), pos=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchor_min": list(anchor_min),
            "anchor_max": list(anchor_max if anchor_max is not None else anchor_min),
            "pivot": list(pivot), "size": list(size), "position": list(pos)}


def fill(margin=0):
    return rect((0, 0), (1, 1), size=(-2 * margin, -2 * margin))


def image(colour="#ffffff", picture=None, raycast=True, **extra):
    c = {"type": "Image", "colour": colour}
    if picture:
        c["picture"] = picture
    if not raycast:
        c["raycast_target"] = False
    c.update(extra)
    return c


def text(value, size=24, colour=TEXT, align="centre", wrap=True, **extra):
    c = {"type": "Text", "text": value, "font_size": size, "colour": colour, "alignment": align, "wrap": wrap}
    c.update(extra)
    return c


def label(name, value, rt, size=24, colour=TEXT, align="centre", **extra):
    return obj(name, [rt, text(value, size, colour, align, **extra)])


def panel(name, rt, colour=PANEL, children=None, active=True, raycast=True):
    return obj(name, [rt, image(colour, raycast=raycast)], children, active)


def click(target, call, arg=None):
    b = {"target": target, "call": call}
    if arg is not None:
        b["arg"] = arg
    return b


def shine():
    # A light strip across the top third: the flat button's only relief.
    return obj("Shine", [rect((0, 0), (1, 0.38), size=(0, 0)), image("#ffffff1c", raycast=False)])


def lock_cover():
    # The lock overlay of a level or group button: it darkens the button and
    # shows a padlock; the unlock pass hides it (it is the button's first child).
    return obj("Lock", [fill(), image(LOCK, raycast=False)], [
        obj("Shackle", [rect((0.5, 0.5), size=(34, 30), pos=(0, -22)), image(GOLD, raycast=False)], [
            obj("Hole", [rect((0.5, 0.5), size=(20, 22), pos=(0, 6)), image("#1b2233", raycast=False)]),
        ]),
        obj("Body", [rect((0.5, 0.5), size=(50, 38), pos=(0, 8)), image(GOLD, raycast=False)], [
            obj("Keyhole", [rect((0.5, 0.5), size=(8, 16), pos=(0, 0)), image("#6b4e08", raycast=False)]),
        ]),
    ])


def button(name, caption, rt, on_click, colour=BLUE, size=30, text_colour=TEXT, interactable=True,
           locked=False, extra_components=None, children=None, active=True):
    """A flat button: its own Image, Text and Button; a locked one carries the
    lock cover as its first child and starts non-interactable."""
    comps = [rt, image(colour), text(caption, size, text_colour, "centre"),
             {"type": "Button", "interactable": interactable and not locked, "on_click": on_click,
              "pressed_colour": [0.75, 0.75, 0.75, 1], "disabled_colour": [0.55, 0.55, 0.6, 1]}]
    comps += extra_components or []
    kids = [lock_cover()] if locked else []
    kids.append(shine())
    kids += children or []
    return obj(name, comps, kids, active)


def canvas(name, children, sorting=0):
    return obj(name, [{"type": "Canvas", "sorting_order": sorting, "reference_resolution": [1280, 720], "match": 1.0}],
               children)



# ---- 3D helpers ----------------------------------------------------------------
def mesh(name, shape, colour, position=(0, 0, 0), scale=(1, 1, 1), rotation=None, emissive=None, children=None,
         extra=None):
    material = {"colour": colour}
    if emissive:
        material["emissive"] = emissive
    o = {"name": name, "position": list(position), "scale": list(scale)}
    if rotation:
        o["rotation"] = list(rotation)
    o["components"] = [{"type": "MeshRenderer", "mesh": shape, "materials": [material]}] + (extra or [])
    if children:
        o["children"] = children
    return o


def group(name, position=(0, 0, 0), rotation=None, components=None, children=None, active=True):
    o = {"name": name, "position": list(position)}
    if rotation:
        o["rotation"] = list(rotation)
    if not active:
        o["active"] = False
    o["components"] = components or []
    o["children"] = children or []
    return o


# ---- Writing -------------------------------------------------------------------
def write_files(builders, folder, argv, script):
    """Writes each file of `builders` (file name without ".json" -> function
    returning its document) to `folder` in the asset layout; with "--check"
    in `argv` writes nothing and returns 1 when a file differs from what its
    function gives, naming the file and its first differing line. `script`
    names the generator in that message."""
    check = "--check" in argv
    stale = []
    for name, build in builders.items():
        data = asset_json.dumps(build())
        path = os.path.join(folder, name + ".json")
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    current = f.read()
            except OSError:
                stale.append("%s (missing)" % os.path.relpath(path, ROOT))
                continue
            if current != data:
                stale.append("%s:%d" % (os.path.relpath(path, ROOT), asset_json.first_difference(current, data)))
            continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(data)
    if stale:
        print("files differ from %s (edit the generator and run it, not the file):" % script, file=sys.stderr)
        for s in stale:
            print("  " + s, file=sys.stderr)
        return 1
    return 0


def write_scenes(builders, argv, script):
    """write_files() into assets/scenes/."""
    return write_files(builders, SCENES, argv, script)
