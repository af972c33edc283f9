#!/usr/bin/env python3
"""Writes the on-screen part of the gameplay scenes ("The City 1", "The City 3"):
the HUD canvas (controls, counters, health, lock and hit markers, the damage
flash) and the dialogs canvas (briefing, mission, results, pause), and the
few objects elsewhere in the scene that the HUD's feedback needs (the camera
shake on the main camera, the player's health link).

    tools/gameplay_hud.py            (re)writes those parts of both scenes
    tools/gameplay_hud.py --check    exits 1 when a scene's parts differ from what is written here

Only the objects named here are replaced; the rest of each scene file (the
city, the forms, the levels) is kept as it is. Change the HUD here and run it
again, not in the scene files.

Layout: both canvases have a 1280 x 720 reference resolution and follow the
window's height (match 1), so the layout is 720 units high and as wide as the
screen's shape makes it: 960 at 4:3, 1280 at 16:9, 1600 at 20:9. Controls sit
inside a SafeArea (16 units from the sides, 12 from top and bottom, 44 at the
sides of screens wider than 2:1) and keep out of the bottom-centre strip
where the advert banner shows (468 x 60, plus a margin):
  - top left: the health bar, the low-health warning under it, and the form
    buttons in a column (robot, ground form, bike, helicopter, plane);
  - top centre: the target counter; top right: pause, timer, minimap;
  - bottom left: the one joystick of the current form (the robot's and the
    air forms', or the ground form's in its panel), or the bike's steering;
  - bottom right: fire (rocket), with guns up and left of it and take-off or
    landing above it; the bike's pedals take that corner, and the weapons
    rise above them while the bike panel shows.
Every button shows an icon drawn by tools/hud_icons.cpp. Dialog panels are
opaque where their texts sit; the briefing covers the mission dialog whole,
leaving only the start button below it free.
"""
import copy
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import asset_json  # noqa: E402
from scenekit import (TEXT, MUTED, GOLD, SCENES, SOUND, obj, rect, fill, image, text, click,  # noqa: E402
                      write_scenes)

SCENE_NAMES = ["The City 1", "The City 3"]
# The ground form of each scene (its object name and its button's icon).
GROUND_FORM = {"The City 1": "leopard", "The City 3": "car"}

ICONS = "ui/icons/"
FRAME = "#141d33"         # dialog frames: opaque
FRAME_EDGE = "#2f3d5c"
DIM = "#05080ecc"          # behind a dialog
HUD_PANEL = "#0b1220d0"    # HUD read-outs over the city
FORM_BUTTON = "#1d2a44e6"
LOCK_COVER = "#0b0f18f2"
BLUE = "#2d6cdf"
GREEN = "#27ae60"
GREY = "#5d6b7a"
RED = "#c0392b"
ORANGE = "#d35400"
MESSAGE = "#ffd54f"


def rounded(colour, radius=16, raycast=True):
    """A rounded rectangle of `colour`: the "hud_rounded" disc sliced in half,
    its corners `radius` units round."""
    return image(colour, "hud_rounded", raycast=raycast, slice=0.5, slice_size=radius)


def disc(colour):
    """A round button (on a square rectangle)."""
    return image(colour, "hud_rounded", preserve_aspect=True)


def icon(picture, size, colour="#ffffff"):
    """A button's icon: a picture in the middle, keeping its shape, taking no presses."""
    return obj("Icon", [rect((0.5, 0.5), size=(size, size)),
                        image(colour, ICONS + picture + ".png", raycast=False, preserve_aspect=True)])


def press(target, call, arg=None):
    return click(target, call, arg)


# A click for a HUD button whose operation plays no sound of its own at once
# (a transformation sounds only seconds later).
CLICK = {"type": "ClickSound", "clip": SOUND}


def icon_button(name, rt, colour, picture, icon_size, on_click=None, active=True, comment=None, extra=None,
                ident=None, icon_colour="#ffffff", round_button=False):
    button = {"type": "Button"}
    if on_click:
        button["on_click"] = on_click
    shape = disc(colour) if round_button else rounded(colour)
    o = obj(name, [rt, shape, button] + (extra or []), [icon(picture, icon_size, icon_colour)], active)
    if ident:
        o = {"name": name, "id": ident, **{k: v for k, v in o.items() if k != "name"}}
    if comment:
        o = {**{k: v for k, v in o.items() if k in ("name", "id", "active")}, "comment": comment,
             **{k: v for k, v in o.items() if k not in ("name", "id", "active")}}
    return o


def caption_button(name, caption, rt, colour, on_click, extra=None):
    """A dialog button: its colour with a caption."""
    return obj(name, [rt, rounded(colour, 14), {"type": "Button", "on_click": on_click}] + (extra or []), [
        obj("Label", [fill(), text(caption, 28, TEXT, "centre")]),
    ])


def joystick(name, comment, overrides_extra, active=True):
    o = {"prefab": "VirtualJoystick", "name": name, "comment": comment,
         "overrides": {"RectTransform": {"anchor_min": [0, 1], "anchor_max": [0, 1], "pivot": [0, 1],
                                         "size": [200, 200], "position": [0, 0]},
                       "VirtualJoystick": overrides_extra}}
    if not active:
        o["active"] = False
    o["components"] = []
    return o


# ---- The HUD ---------------------------------------------------------------------
def form_buttons(ground):
    def form(name, arg, picture, y):
        return icon_button(name, rect((0, 0), size=(76, 76), pos=(0, y), pivot=(0, 0)), FORM_BUTTON, picture, 58,
                           [press("Controls", "RoboTransformControler.start_transformationto_Obj", arg)],
                           extra=[CLICK])

    def cover(name, form_name, y, comment):
        return icon_button(name, rect((0, 0), size=(76, 76), pos=(0, y), pivot=(0, 0)), LOCK_COVER, "padlock", 40,
                           [press("Controls", "RoboTransformControler.locktext", form_name)], active=False,
                           comment=comment, icon_colour=GOLD, extra=[CLICK])

    top = 44  # under the health bar
    step = 84
    return [
        form("RobotButton", "robot", "robot", top),
        form("GroundButton", ground, ground, top + step),
        cover("Snakebtn", ground, top + step, "lock cover over the ground form button"),
        form("BikeButton", "bike", "bike", top + 2 * step),
        cover("Carbtn", "bike", top + 2 * step, "lock cover over the bike button"),
        form("HelicopterButton", "helicopter", "helicopter", top + 3 * step),
        form("PlaneButton", "plane", "plane", top + 4 * step),
    ]


def land_button(corner):
    # Stopping the cruise is a child of the landing button, so it shows
    # exactly while the form flies: up and to the left of it, over the guns.
    stop = icon_button("StopButton", rect((0, 0), size=(92, 92), pos=(-12, -72), pivot=(1, 0)), BLUE, "stop", 58,
                       [press("Controls", "RoboTransformControler.off_playertranslate")], extra=[CLICK],
                       comment="stops the cruise (the form hangs where it is, the stick keeps its altitude); a child "
                               "of the landing button, so it shows exactly while the form flies")
    land = icon_button("LandButton", rect(size=(92, 92), pos=(-24, -152), **corner), BLUE, "landing", 58,
                       [press("Controls", "RoboTransformControler.onflymode", False)], extra=[CLICK])
    land["children"].append(stop)
    return land


def weapon_controls():
    corner = dict(anchor_min=(1, 1), pivot=(1, 1))
    return obj("WeaponControls", [rect((1, 1), size=(300, 300), pos=(0, 0), pivot=(1, 1)),
                                  {"type": "ShiftWhileShown", "Panels": ["BikePanel"], "offset": [0, -130]}], [
        icon_button("FireButton", rect(size=(140, 140), pos=(0, 0), **corner), RED, "rocket", 92,
                    [press("Controls", "RoboTransformControler.onfire")], round_button=True),
        icon_button("GunButton", rect(size=(104, 104), pos=(-150, -100), **corner), ORANGE, "guns", 66,
                    [press("PlayerGun", "WeaponController.LaunchWeapon")], round_button=True),
        icon_button("TakeOffButton", rect(size=(92, 92), pos=(-24, -152), **corner), BLUE, "take_off", 58,
                    [press("Controls", "RoboTransformControler.onflymode", True)], extra=[CLICK]),
        land_button(corner),
    ], comment="fire and guns, and taking off or landing above them; they rise above the bike's pedals")


def drive_buttons(prefix, shown):
    """The four held buttons every vehicle panel carries: steering at the
    bottom left, pedals at the bottom right."""
    left = dict(anchor_min=(0, 1), pivot=(0, 1))
    right = dict(anchor_min=(1, 1), pivot=(1, 1))
    return [
        icon_button("LeftButton", rect(size=(100, 100), pos=(0, 0), **left), "#34495ee6", "left", 60,
                    ident=prefix + "LeftButton", active=shown),
        icon_button("RightButton", rect(size=(100, 100), pos=(112, 0), **left), "#34495ee6", "right", 60,
                    ident=prefix + "RightButton", active=shown),
        icon_button("BrakeButton", rect(size=(92, 92), pos=(-124, 0), **right), "#8e2b2be6", "brake", 56,
                    ident=prefix + "BrakeButton", active=shown),
        icon_button("ThrottleButton", rect(size=(116, 116), pos=(0, 0), **right), "#2b8e4ae6", "throttle", 66,
                    ident=prefix + "ThrottleButton", active=shown),
    ]


def panel_component(kind, prefix, with_joystick):
    c = {"type": kind, "ThrottleButton": prefix + "ThrottleButton", "BrakeButton": prefix + "BrakeButton",
         "LeftButton": prefix + "LeftButton", "RightButton": prefix + "RightButton"}
    if with_joystick:
        c["joystick"] = "player2joystick"
    return c


def hud(scene):
    ground = GROUND_FORM[scene]
    safe = obj("Safe", [{"type": "SafeArea", "margin": [16, 12], "wide_margin": 44}], [
        obj("HealthBar", [rect((0, 0), size=(300, 28), pos=(0, 0), pivot=(0, 0)), rounded(HUD_PANEL, 8, False)], [
            obj("HealthFill", [rect((0, 0), (1, 1), size=(-6, -6)),
                               image("#2ecc71", fill_method="horizontal", raycast=False)]),
        ], comment="the current form's hit points"),
        obj("LowHealthWarning", [rect((0.5, 0), size=(260, 36), pos=(0, 86), pivot=(0.5, 0)),
                                 rounded("#8e1b1be6", 10, False)], [
            obj("WarningIcon", [rect((0, 0.5), size=(26, 26), pos=(8, 0), pivot=(0, 0.5)),
                                image("#ffd54f", ICONS + "warning.png", raycast=False, preserve_aspect=True)]),
            obj("WarningText", [rect((0, 0), (1, 1), size=(-44, 0), pos=(18, 0)),
                                text("Low health", 20, TEXT, "left")]),
        ], active=False, comment="blinks while the form's hit points are low"),
        obj("TargetCounter", [rect((0.5, 0), size=(320, 76), pos=(0, 0), pivot=(0.5, 0)),
                              rounded(HUD_PANEL, 12, False)], [
            obj("CounterCaptionText", [rect((0, 0), (1, 0), size=(-16, 34), pos=(0, 4), pivot=(0.5, 0)),
                                       text("", 22, TEXT, "centre")]),
            obj("ProgressText", [rect((0, 1), (1, 1), size=(-16, 38), pos=(0, -4), pivot=(0.5, 1)),
                                 text("", 30, TEXT, "centre")]),
        ]),
        obj("TimerBackground", [rect((1, 0), size=(150, 60), pos=(-88, 8), pivot=(1, 0)),
                                rounded(HUD_PANEL, 12, False)], [
            obj("TimerText", [fill(), text("", 34, TEXT, "centre")]),
        ], active=False),
        icon_button("PauseButton", rect((1, 0), size=(76, 76), pos=(0, 0), pivot=(1, 0)), BLUE, "pause", 48,
                    [press("Main Camera", "TimeController.Pasue")], active=False),
        obj("Minimap", [rect((1, 0), size=(150, 150), pos=(0, 88), pivot=(1, 0)), rounded("#0b1d2ab0", 12, False),
                        {"type": "MinimapController", "player": "robot", "range": 150}],
            comment="overhead radar: the current form in the middle, live targets as dots"),
        obj("GameControls", [fill()], form_buttons(ground) + [weapon_controls()], active=False,
            comment="the in-level controls, shown and hidden together"),
        obj("VehiclePanel", [fill(), panel_component("VehiclePanel", "Vehicle", True)], [
            joystick("player2joystick", "the ground form: driven by its stick (the panel's buttons are for keys)",
                     {"turn_with_horizontal": False, "vertical_speed": 0}),
        ] + drive_buttons("Vehicle", False), active=False,
            comment="the ground form's controls: its stick only; shown by the transformation"),
        obj("BikePanel", [fill(), panel_component("BikePanel", "Bike", False)], drive_buttons("Bike", True),
            active=False, comment="the bike's controls: steering and pedals"),
        joystick("playerjoystick", "robot and air forms: moves the current form",
                 {"controlled_source": "Controls:RoboTransformControler", "horizontal_speed": 90,
                  "vertical_speed": 10}, active=False),
        obj("LockText", [rect((0.5, 0.5), size=(640, 60), pos=(0, -110)), rounded("#0b1220e6", 14, False),
                         text("", 30, MESSAGE, "centre")], active=False),
        obj("UnlockAirText", [rect((0.5, 0.5), size=(640, 60), pos=(0, -40)), rounded("#0b1220e6", 14, False),
                              text("Will be unlocked at level 6", 30, MESSAGE, "centre")], active=False),
    ])
    markers = [
        obj("DamageFlash", [fill(), image("#ff1e1e00", "hud_vignette", raycast=False)], active=False,
            comment="red at the screen's edges when the form is hit"),
        obj("LockMarker", [rect(size=(76, 76)), image("#ff5a3c", ICONS + "crosshair.png", raycast=False,
                                                      preserve_aspect=True)],
            active=False, comment="the gun's target lock, placed over the locked target"),
        obj("HitMarkerIcon", [rect(size=(56, 56)), image("#ffffff", ICONS + "hit_marker.png", raycast=False,
                                                         preserve_aspect=True)],
            active=False, comment="flashes on a target the player's shot hit"),
        obj("TargetBars", [fill()], [
            obj("TargetBarTemplate", [rect(size=(72, 12)), rounded("#05080ed0", 5, False)], [
                obj("Fill", [rect((0, 0), (1, 1), size=(-4, -4)), image("#ff4d3d", fill_method="horizontal",
                                                                          raycast=False)]),
            ], active=False),
        ], comment="hit points over the targets the player hurts and the one the guns have locked"),
    ]
    feedback = [
        {"type": "DamageFeedback", "Flash": "DamageFlash", "Warning": "LowHealthWarning", "HealthFill": "HealthFill",
         "beep": "low_health", "FullHP": 3000, "low_share": 0.3, "beep_every": 1.5},
        {"type": "HitMarker", "Marker": "HitMarkerIcon", "tick": "hit_tick", "show_seconds": 0.3},
        {"type": "TargetBars", "Template": "TargetBarTemplate", "max_distance": 140, "show_seconds": 4, "lift": 44},
        {"type": "AudioSource", "volume": 0.8},
        {"type": "MenuMusic", "clip": None},
        {"type": "CurrentFormMark",
         "Buttons": ["RobotButton", "GroundButton", "BikeButton", "HelicopterButton", "PlaneButton"],
         "Forms": ["robot", ground, "bike", "helicopter", "plane"], "normal": FORM_BUTTON, "current": BLUE},
        {"type": "FormSounds", "robot": "robot_servo", "ground_low": "engine_low", "ground_high": "engine_high",
         "bike_low": "bike_low", "bike_high": "bike_high", "helicopter": "rotor", "plane": "jet", "volume": 0.45},
    ]
    return {"name": "HUD",
            "comment": "written by tools/gameplay_hud.py; after Main Camera, so its markers are placed where the "
                       "camera looks this frame",
            "components": [{"type": "Canvas", "sorting_order": 0, "reference_resolution": [1280, 720], "match": 1.0}]
            + feedback,
            "children": markers + [safe]}


# ---- The dialogs -----------------------------------------------------------------------
def frame(name, height, children):
    return obj(name, [rect((0.5, 0.5), size=(680, height)), rounded(FRAME, 20)], children)


def title(name, value):
    return obj(name, [rect((0.5, 0), size=(620, 60), pos=(0, 26), pivot=(0.5, 0)), text(value, 40, TEXT, "centre")])


def line(name, value, y, size=26, colour=TEXT, height=44):
    return obj(name, [rect((0.5, 0), size=(620, height), pos=(0, y), pivot=(0.5, 0)), text(value, size, colour, "centre")])


def row(buttons):
    """Buttons side by side at a frame's foot: 190 wide, 16 apart."""
    n = len(buttons)
    out = []
    for i, (name, caption, colour, on_click, extra) in enumerate(buttons):
        x = (i - (n - 1) / 2.0) * 206
        out.append(caption_button(name, caption, rect((0.5, 1), size=(190, 68), pos=(x, -30), pivot=(0.5, 1)), colour,
                                  on_click, extra))
    return out


def dialog(name, frame_name, height, children, active=False, extra=None):
    return obj(name, [fill(), image(DIM)] + (extra or []), [frame(frame_name, height, children)], active)


def home(name, logger=None):
    return (name, "Home", BLUE, [press("Main Camera", "GameDialogs.Btn_Main")], [{"type": logger}] if logger else None)


def restart(name, logger=None, colour=GREEN):
    return (name, "Restart", colour, [press("Main Camera", "GameDialogs.Btn_Restart")],
            [{"type": logger}] if logger else None)


def dialogs():
    mission = obj("MissionDialog", [fill(), image(DIM)], [
        frame("MissionDialogFrame", 240, [
            title("MissionTitleText", "Mission"),
            line("MissionReadyText", "Press Start when you are ready.", 110, 28, height=80),
        ]),
        caption_button("StartButton", "Start", rect((1, 1), size=(190, 84), pos=(-40, -24), pivot=(1, 1)), GREEN,
                       [press("Controls", "startmission.StartMission")]),
    ], comment="its start button lies below the briefing, free to press while the briefing shows")
    direction = dialog("DirectionPanel", "DirectionPanelFrame", 400, [
        title("DirectionTitleText", "How to play"),
        line("DirectionText", "Drive with the stick, transform with the form buttons, fire with the red button.", 110,
             26, height=150),
    ] + row([("DirectionNextButton", "Next", BLUE, [press("Main Camera", "GameDialogs.PlayGame")], None)]))
    briefing = obj("BriefingPanel", [rect((0, 0), (1, 0), size=(0, 600), pivot=(0.5, 0)), image("#0b1220")], [
        obj("Edge", [rect((0, 1), (1, 1), size=(0, 6), pivot=(0.5, 1)), image(FRAME_EDGE, raycast=False)]),
        obj("LevelText", [rect((0.5, 0), size=(800, 70), pos=(0, 110), pivot=(0.5, 0)), text("", 48, GOLD, "centre")]),
        obj("StatementText", [rect((0.5, 0), size=(900, 260), pos=(0, 210), pivot=(0.5, 0)),
                              text("Destroy every enemy target and restore peace in the city!", 32, TEXT, "centre")]),
    ], comment="covers the mission dialog whole during the briefing hold, leaving its start button free")
    success = dialog("SuccessDialog", "SuccessDialogFrame", 400, [
        title("SuccessTitleText", "Mission Complete"),
        line("CompletedText", "Well done!", 100, 26, height=84),
        line("PlayClockText", "", 196, 24, MUTED, 40),
    ] + row([home("SuccessHomeButton", "Success_Home"), restart("SuccessRestartButton", "Success_Restart", BLUE),
             ("SuccessNextButton", "Next", GREEN, [press("Main Camera", "GameDialogs.Btn_Next")],
              [{"type": "Success_Next"}])]), extra=[{"type": "SelectionSceneAds"}])
    failed = dialog("FailedDialog", "FailedDialogFrame", 360, [
        title("FailedTitleText", "Mission Failed"),
        line("FailReasonText", "", 112, 28, MESSAGE, 80),
    ] + row([home("FailHomeButton", "Fail_Home"), restart("FailRestartButton", "Fail_Restart")]),
        extra=[{"type": "SelectionSceneAds"}, {"type": "FailReason", "ReasonText": "FailReasonText"}])
    times_up = dialog("TimesUpDialog", "TimesUpDialogFrame", 360, [
        title("TimesUpTitleText", "Time's Up"),
        line("TimesUpReasonText", "The clock ran out before every target was destroyed.", 112, 28, MESSAGE, 80),
    ] + row([home("TimesUpHomeButton"), restart("TimesUpRestartButton")]), extra=[{"type": "SelectionSceneAds"}])
    game_over = dialog("GameOverDialog", "GameOverDialogFrame", 240, [
        title("GameOverTitleText", "Game Over"),
    ] + row([home("GameOverHomeButton"), restart("GameOverRestartButton")]), extra=[{"type": "SelectionSceneAds"}])
    pause = dialog("PausePanel", "PausePanelFrame", 240, [
        title("PausedTitleText", "Paused"),
    ] + row([home("PauseHomeButton", "pause_Home"), restart("PauseRestartButton", "pause_restart", BLUE),
             ("ResumeButton", "Resume", GREEN, [press("Main Camera", "GameDialogs.Btn_Resume")],
              [{"type": "pause_resume"}])]))
    get_health = dialog("GetHealthDialog", "GetHealthDialogFrame", 380, [
        title("GetHealthTitleText", "Low Health"),
        line("GetHealthText", "Repair your robot and fight on?", 110, 28, height=80),
    ] + row([("GetHealthButton", "Repair", GREEN, [press("GetHealthDialog", "RewardedVideo.OnShowRewardedVideo"),
                                                   press("Main Camera", "GameDialogs.GameResume")], None),
             ("GetHealthCloseButton", "Close", GREY, [press("Main Camera", "GameDialogs.cross")], None)]),
        extra=[{"type": "RewardedVideo"}])
    nitro = dialog("MoreNitroDialog", "MoreNitroDialogFrame", 380, [
        title("MoreNitroTitleText", "Out of Nitro"),
        line("MoreNitroText", "Refill your nitro?", 110, 28, height=80),
    ] + row([("MoreNitroButton", "Refill", GREEN, [press("Main Camera", "GameDialogs.GameResume")], None),
             ("MoreNitroCloseButton", "Close", GREY, [press("Main Camera", "GameDialogs.Nitrocross")], None)]))
    return {"name": "Dialogs", "comment": "written by tools/gameplay_hud.py",
            "components": [{"type": "Canvas", "sorting_order": 10, "reference_resolution": [1280, 720], "match": 1.0}],
            "children": [mission, direction, briefing, success, failed, times_up, game_over, pause, get_health, nitro]}


# ---- Objects elsewhere in the scene ------------------------------------------------------
PLAYER_VITALS = {
    "name": "PlayerVitals",
    "comment": "the current form's hit points on the HUD bar; its death effects play where the form falls",
    "components": [
        {"type": "AudioSource", "spatial": True},
        {"type": "PlayerHealth", "maxHealth": 100, "healthProgress": "HealthFill", "deathSound": "explosion",
         "particles": {"prefab": "CarExplosion"}},
        {"type": "PlayerHealthLink", "FullHP": 3000},
    ],
}
CAMERA_SHAKE = {"type": "CameraShake", "max_offset": 0.6, "max_angle": 2.5, "frequency": 18, "recovery": 1.4}


def apply(scene_name, data):
    objects = data["objects"]
    names = [o.get("name") for o in objects]
    # The two canvases, in place (or at the end, in this order).
    for built in (hud(scene_name), dialogs()):
        if built["name"] in names:
            objects[names.index(built["name"])] = built
        else:
            objects.append(built)
            names.append(built["name"])
    # The camera shake: on the main camera, right after its follow camera.
    camera = objects[names.index("Main Camera")]
    comps = [c for c in camera["components"] if c.get("type") != "CameraShake"]
    follow = next(i for i, c in enumerate(comps) if c.get("type") == "FollowCamera")
    comps.insert(follow + 1, copy.deepcopy(CAMERA_SHAKE))
    camera["components"] = comps
    # The player's health link, before the forms.
    if "PlayerVitals" not in names:
        objects.insert(names.index("HUD"), copy.deepcopy(PLAYER_VITALS))
    return data


def rewritten(scene_name):
    """The scene file with the parts written here put in."""
    with open(os.path.join(SCENES, scene_name + ".json"), encoding="utf-8") as f:
        return apply(scene_name, asset_json.loads(f.read()))


def main(argv):
    return write_scenes({name: (lambda n=name: rewritten(n)) for name in SCENE_NAMES}, argv, "tools/gameplay_hud.py")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
