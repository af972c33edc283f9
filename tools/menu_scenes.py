#!/usr/bin/env python3
"""Writes the menu scenes of the game into assets/scenes/.

    tools/menu_scenes.py            (re)writes every scene below
    tools/menu_scenes.py --check    exits 1, naming the files, when a scene file differs
                                    from what this script writes (a hand edit it would undo)

The menus share one look (colours, buttons, lock covers, loading display), so
they are made by this one script rather than written by hand: change the look
here and run it again. Scenes written: StartUp, Title, MainMenu3,
PlayerSelection, LevelSelection, MissionOneLevels, MissionTwoLevels,
MissionThreeLevels, HammerSelection.

Layout: every canvas has a 1280 x 720 reference resolution and follows the
window's height (match 1), so a layout is always 720 units high and at least
1280 wide on a landscape phone (2400 x 1080 gives 1600 x 720 units). Side
panels anchor to the edges they sit on, everything else to the centre.

The building blocks and the shared look are in scenekit.py, for the other
generated scenes too; the files are written in the layout of asset_json.py.
"""
import sys

from scenekit import (ACCENT, BLUE, CYAN, GOLD, GREY, MUTED, RED, ROBOT_COLOURS, SOUND, SPLASH_PICTURE, TEAL, TEXT,
                      button, canvas, click, fill, group, image, label, mesh, obj, panel, rect, text, write_scenes)


def click_sound():
    # A click for a button whose own operation plays none.
    return {"type": "ClickSound", "clip": SOUND}


def back_button(target, call, silent=False):
    # At the bottom left, under the thumb and clear of the screen's title on a narrow screen.
    return button("BackButton", "\u2039  BACK", rect((0, 1), size=(180, 64), pos=(28, -24), pivot=(0, 1)),
                  [click(target, call)], colour=GREY, size=26, extra_components=[click_sound()] if silent else None)


def title_bar(title, subtitle=None):
    kids = [label("Title", "<b>" + title + "</b>", rect((0.5, 0), size=(900, 70), pos=(0, 22), pivot=(0.5, 0)), 46)]
    if subtitle:
        kids.append(label("Subtitle", subtitle, rect((0.5, 0), size=(900, 36), pos=(0, 88), pivot=(0.5, 0)), 22, MUTED))
    return kids


def backdrop(picture=SPLASH_PICTURE, shade="#0b0f1ab0"):
    # The splash art behind a menu, dimmed so the menu reads on top of it.
    # The picture keeps its shape on any screen: it covers it, cropped at the sides that overflow.
    return [obj("Background", [fill(), image("#ffffff", picture, cover=True)]),
            obj("Shade", [fill(), image(shade, raycast=False)])]


def services(scene_index=0):
    # The advert facade and the analytics start-up check every screen carries,
    # and the menu music, which plays on from screen to screen.
    return obj("Services", [{"type": "VantiroAds", "SceneIndex": scene_index}, {"type": "AnalyticsDependencyCheck"},
                            {"type": "MenuMusic", "clip": "menu_music", "volume": 0.7}])


# ---- Advert placements -------------------------------------------------------------
# Where the menus ask the facade for adverts; the placement components decide
# when and which (the facade on Services serves them).
def menu_banner():
    return obj("MenuAds", [{"type": "ShowbannerAd", "sceneIndex": 2}],
               comment="the main menu's standard banner (placement 2), in place of whatever banner the screen "
                       "before left up")


def screen_adverts():
    return obj("ScreenAds", [{"type": "ShowInterstitialAd", "sceneIndex": 2}, {"type": "SelectionSceneAds"}],
               comment="an interstitial and the standard banner when the screen opens")


def loading_advert():
    # The large banner over a loading display while it is up.
    return {"type": "LoadingAd", "BigBannerPostion": "TopRight"}


NO_ADVERTS = {"type": "PrivacyPolicyAd"}  # hides the banners while the privacy text or notice is up


# ---- 3D helpers ------------------------------------------------------------------
# The robot's colours as the game dresses it (its skin's material sets), by
# the colour's number (0 red, 1 green, 2 yellow), and the extra part each
# colour shows.
ROBOT_SKINS = {"Red": [{"name": "Red", "colour": "#b3262b"}], "Green": [{"name": "Green", "colour": "#2f8f3a"}],
               "Yellow": [{"name": "Yellow", "colour": "#d8b21e"}]}
ROBOT_EXTRAS = ["King2", "King1", "King0"]


def robot(name, colour_index, position, yaw=180, turnable=False, components=None, size=0.65):
    """The combat robot as it plays (the RobotModel prefab, built in code),
    `size` times its size in play (0.65: about 3.6 units tall), feet on its
    origin, facing its own +Z (yaw 180 faces a camera looking along +Z),
    dressed in colour `colour_index` with that colour's extra part (-1: the
    colour saved as the player's choice)."""
    comps = [dict({"type": "PaintJob", "colour": colour_index, "part": "Torso", "extras": ROBOT_EXTRAS},
                  **ROBOT_SKINS)] + list(components or [])
    if turnable:
        comps.append({"type": "RotateController"})
    return group(name, position, (0, yaw, 0), comps, [{"prefab": "RobotModel", "scale": [size, size, size]}])


def spinner(name, position, speed, colour, radius=1.0, yaw=0):
    """A wheel that `rotation` spins about its own x axis: a disc with spokes."""
    disc = mesh("Disc", "cylinder", colour, (0, 0, 0), (radius * 2, 0.05, radius * 2), rotation=(0, 0, 90))
    spokes = [mesh("Spoke%d" % i, "box", "#dfe4ee", (0, 0, 0), (0.14, radius * 2.2, 0.18), rotation=(a, 0, 0))
              for i, a in enumerate((0, 60, 120))]
    hub = mesh("Hub", "sphere", ACCENT, (0, 0, 0), (0.4, 0.4, 0.4), emissive="#803c00")
    return group(name, position, (0, yaw, 0), [{"type": "rotation", "speed": speed}], [disc] + spokes + [hub])


def city_block_template(name):
    """An inactive block of buildings that `env` components copy into place."""
    rows = [(-6, 0, 3.0, 9, 3.0, "#3a3550"), (-2.2, 1, 3.4, 14, 3.2, "#2e3148"), (1.8, 0, 3.0, 7, 3.0, "#453a52"),
            (5.6, 1.5, 3.6, 11, 3.4, "#34384f")]
    kids = []
    for i, (x, z, w, h, d, c) in enumerate(rows):
        kids.append(mesh("Tower%d" % i, "box", c, (x, h / 2, z), (w, h, d)))
        # Lit windows: a few emissive strips on the side facing the camera.
        for j in range(int(h // 2.2)):
            kids.append(mesh("Window%d_%d" % (i, j), "box", "#ffd58a", (x, 1.4 + j * 2.2, z - d / 2 - 0.02),
                             (w * 0.7, 0.35, 0.04), emissive="#a8782e"))
    return group(name, (0, -100, 0), active=False, children=kids)


def stage(camera_pos, camera_rot, components=None, sky=(0.0,)):
    """Camera, sun, look of the scene and the ground."""
    cam_components = [{"type": "Camera", "fov": 50, "far": 400}] + (components or [])
    return [
        {"name": "Main Camera", "tag": "MainCamera", "position": list(camera_pos), "rotation": list(camera_rot),
         "components": cam_components},
        {"name": "Sun", "position": [0, 20, 0], "rotation": [48, -35, 0],
         "components": [{"type": "Light", "colour": [1.0, 0.86, 0.72, 1], "intensity": 1.1,
                         "ambient": [0.36, 0.36, 0.5, 1], "shadow_strength": 0.5}]},
        {"name": "Look", "components": [
            {"type": "RenderSettings", "fog": True, "fog_mode": "linear", "fog_colour": [0.42, 0.3, 0.38, 1],
             "fog_start": 25, "fog_end": 120, "sky_top": [0.09, 0.1, 0.27, 1], "sky_horizon": [0.93, 0.55, 0.33, 1],
             "sky_ground": [0.18, 0.13, 0.2, 1], "shadows": "blob"},
            {"type": "skyboxrotation", "speed": sky[0]}]},
        mesh("Ground", "plane", "#2a2b36", (0, 0, 0), (12, 1, 12)),
    ]


# ---- Loading display -----------------------------------------------------------
def loading_display(with_percent=False, slider_value=0.0):
    kids = [
        label("LoadingTitle", "<b>LOADING</b>", rect((0.5, 0.5), size=(600, 60), pos=(0, -90)), 44),
        obj("LoadingSlider", [rect((0.5, 0.5), size=(720, 26), pos=(0, 0)),
                              {"type": "Slider", "min": 0, "max": 1, "value": slider_value, "interactable": False,
                               "colour": [0.16, 0.19, 0.27, 1], "fill_colour": [1.0, 0.54, 0.12, 1],
                               "handle_size": 0}]),
        label("LoadingTip", "Tip: switch to the plane to cross the city fast, then land to fight on foot.",
              rect((0.5, 0.5), size=(900, 60), pos=(0, 80)), 22, MUTED),
    ]
    if with_percent:
        kids.insert(2, label("LoadingPercent", "<size=35>0%</size>", rect((0.5, 0.5), size=(200, 50), pos=(0, 48)), 30))
    # Opaque: nothing of the screen below shows through its words.
    return obj("Loading", [fill(), image("#070a12"), loading_advert()], kids, active=False)


# ---- StartUp ----------------------------------------------------------------------
def start_up():
    ctl = "ConsentScreen"
    side = rect((1, 0), (1, 1), size=(560, -80), pos=(-40, 0), pivot=(1, 0.5))
    page1 = obj("ConsentPage1", [fill(), image("#0b1f33")], [
        obj("ConsentPicture1", [fill(), image("#0b1f33", cover=True)]),
        panel("QuestionPanel", side, children=[
            label("QuestionTitle", "<b>Your privacy matters</b>", rect((0, 0), (1, 0), size=(-60, 60), pos=(0, 40),
                                                                        pivot=(0.5, 0)), 36, align="left"),
            label("QuestionText",
                  "Ironshift is free because it shows adverts. May our advert partner use your device's "
                  "advertising identifier to show adverts that suit your interests?\n\n"
                  "You can change your mind later: the game asks again on its next start if you decline.",
                  rect((0, 0), (1, 1), size=(-60, -280), pos=(0, -10)), 22, MUTED, "top_left"),
            button("ConsentOkButton", "<b>YES, ACCEPT</b>", rect((0.5, 1), size=(460, 72), pos=(0, -120), pivot=(0.5, 1)),
                   [click(ctl, "AdsConsentFirstController.On_consentokbutton")], colour=ACCENT, size=30, extra_components=[click_sound()]),
            button("ConsentDetailsButton", "SEE DETAILS AND OPTIONS",
                   rect((0.5, 1), size=(460, 56), pos=(0, -36), pivot=(0.5, 1)),
                   [click(ctl, "AdsConsentFirstController.ShowDetails")], colour=GREY, size=22, extra_components=[click_sound()]),
        ]),
    ], active=False)
    page2 = obj("ConsentPage2", [fill(), image("#1b1436")], [
        obj("ConsentPicture2", [fill(), image("#1b1436", cover=True)]),
        panel("DetailsPanel", rect((1, 0), (1, 1), size=(700, -60), pos=(-30, 0), pivot=(1, 0.5)), children=[
            label("DetailsTitle", "<b>Privacy details</b>", rect((0, 0), (1, 0), size=(-140, 56), pos=(40, 26),
                                                                  pivot=(0.5, 0)), 32, align="left"),
            obj("DetailsScroll", [rect((0, 0), (1, 1), size=(-60, -230), pos=(0, -20)), image("#0a0f1a"),
                                  {"type": "ScrollPanel", "content": "DetailsText"}], [
                obj("DetailsText", [rect((0, 0), (1, 0), size=(-30, 400), pos=(0, 10), pivot=(0.5, 0)),
                                    text("The privacy text could not be read.", 20, MUTED, "top_left",
                                         fit_height=True)]),
            ]),
            button("ConsentAcceptButton", "<b>ACCEPT</b>", rect((0.5, 1), size=(300, 64), pos=(-165, -28), pivot=(0.5, 1)),
                   [click(ctl, "AdsConsentFirstController.On_consentokMainbutton")], colour=ACCENT, size=28, extra_components=[click_sound()]),
            button("ConsentWithdrawButton", "NO, THANKS", rect((0.5, 1), size=(300, 64), pos=(165, -28), pivot=(0.5, 1)),
                   [click(ctl, "AdsConsentFirstController.On_withdraw")], colour=GREY, size=26, extra_components=[click_sound()]),
            button("ConsentBackButton", "\u2039", rect((0, 0), size=(56, 56), pos=(30, 26), pivot=(0, 0)),
                   [click(ctl, "AdsConsentFirstController.ShowQuestion")], colour=GREY, size=30, extra_components=[click_sound()]),
        ]),
    ], active=False)
    splash = obj("Splash", [fill(), image("#0d0b26")], [
        obj("SplashPicture", [fill(), image("#0d0b26", cover=True)]),
        label("SplashTitle", "<b>IRONSHIFT</b>", rect((0.5, 0), size=(1000, 120), pos=(0, 60), pivot=(0.5, 0)), 96),
        label("SplashTagline", "TRANSFORM  \u2022  FLY  \u2022  FIGHT", rect((0.5, 0), size=(1000, 40), pos=(0, 178),
                                                                            pivot=(0.5, 0)), 26, GOLD),
        label("SplashLoading", "Loading\u2026", rect((0.5, 1), size=(400, 40), pos=(0, -24), pivot=(0.5, 1)), 22, MUTED),
    ])
    page2_text = {"type": "PrivacyTextGetter", "privacyText": "DetailsText"}
    return {"objects": [
        obj("GameSettings", [{"type": "GameId", "gameid": "startup/"}],
            comment="stores where the start-up pictures and the privacy text live: assets/startup/"),
        services(),
        obj(ctl, [{"type": "AdsConsentFirstController", "Splash": "Splash", "ConsentPage1": "ConsentPage1",
                   "ConsentPage2": "ConsentPage2", "splashImage": "SplashPicture", "consentImage1": "ConsentPicture1",
                   "consentImage2": "ConsentPicture2", "splashSeconds": 1.5, "menuDelay": 4.0}, page2_text]),
        canvas("StartUpCanvas", [splash, page1, page2]),
    ]}


# ---- Title --------------------------------------------------------------------------
def title():
    return {"objects": [
        services(),
        canvas("TitleCanvas", backdrop(shade="#0b0f1a60") + [
            label("GameTitle", "<b>IRONSHIFT</b>", rect((0.5, 0), size=(1000, 130), pos=(0, 70), pivot=(0.5, 0)), 104),
            label("Tagline", "One robot. Five forms. A city to win back.", rect((0.5, 0), size=(1000, 40), pos=(0, 196),
                                                                                 pivot=(0.5, 0)), 28, GOLD),
            button("ContinueButton", "<b>CONTINUE</b>", rect((0.5, 1), size=(380, 84), pos=(0, -70), pivot=(0.5, 1)),
                   [click("ContinueButton", "SceneLink.LoadLinkedScene")], colour=ACCENT, size=34,
                   extra_components=[{"type": "SceneLink", "buildIndex": 2, "buttonSound": SOUND},
                                     {"type": "AudioSource"}]),
        ]),
    ]}


# ---- MainMenu3 ----------------------------------------------------------------------
def main_menu():
    m = "MenuController"
    menu_rt = rect((1, 0.5), size=(420, 470), pos=(-48, 60), pivot=(1, 0.5))
    menu_buttons = [
        button("PlayButton", "<b>PLAY</b>", rect((0.5, 0), size=(340, 100), pos=(0, 40), pivot=(0.5, 0)),
               [click(m, "MainMenu_HS.Play")], colour=ACCENT, size=46),
        button("RateButton", "RATE US  \u2605", rect((0.5, 0), size=(340, 72), pos=(0, 262), pivot=(0.5, 0)),
               [click(m, "MainMenu_HS.FeedBack")], colour=TEAL, size=28),
        button("ExitButton", "EXIT", rect((0.5, 0), size=(340, 72), pos=(0, 354), pivot=(0.5, 0)),
               [click(m, "MainMenu_HS.Exit")], colour=GREY, size=28),
    ]
    menu_panel = obj("MenuPanel", [menu_rt, image("#11182880")], menu_buttons)
    # More games stays pressable beside the exit dialog: it lies in the menu
    # panel's place on a layer of its own, above the dialog's backdrop (and
    # below the privacy panel and notice, which block the whole menu).
    menu_front = obj("MenuFront", [menu_rt], [
        button("MoreGamesButton", "MORE GAMES", rect((0.5, 0), size=(340, 72), pos=(0, 170), pivot=(0.5, 0)),
               [click(m, "MainMenu_HS.MoreApps")], colour=BLUE, size=28),
    ])
    ad_icon = button("AdIcon", "<size=18>AD</size>\nMORE\nGAMES", rect((1, 0), size=(116, 116), pos=(-36, 24), pivot=(1, 0)),
                     [], colour="#7a3fd1", size=20, extra_components=[{"type": "MoreGames"}, {"type": "VantiroIconAd"}, click_sound()])
    # The card keeps to the left of the menu panel on every screen, so the
    # more-games button beside it stays clear.
    exit_dialog = obj("ExitDialog", [fill(), image("#000000a0")], [
        panel("ExitCard", rect((0, 0.5), size=(480, 360), pos=(36, 0), pivot=(0, 0.5)), colour="#161d30ff", children=[
            label("ExitQuestion", "<b>Leave the city already?</b>", rect((0.5, 0), size=(440, 60), pos=(0, 36),
                                                                          pivot=(0.5, 0)), 32),
            label("ExitHint", "Your opened missions and robot stay saved.", rect((0.5, 0), size=(440, 60), pos=(0, 96),
                                                                                   pivot=(0.5, 0)), 22, MUTED),
            button("YesButton", "<b>YES</b>", rect((0.5, 0), size=(200, 72), pos=(-110, 166), pivot=(0.5, 0)),
                   [click(m, "MainMenu_HS.ButtonYes")], colour=RED, size=30),
            button("NoButton", "<b>NO</b>", rect((0.5, 0), size=(200, 72), pos=(110, 166), pivot=(0.5, 0)),
                   [click(m, "MainMenu_HS.ButtonNo")], colour=ACCENT, size=30),
            button("ExitRateButton", "Enjoying it? Rate us  \u2605", rect((0.5, 1), size=(360, 50), pos=(0, -24),
                                                                             pivot=(0.5, 1)),
                   [], colour=TEAL, size=22, extra_components=[{"type": "RateUS"}, click_sound()]),
        ]),
    ], active=False)
    privacy_button = button("PrivacyButton", "PRIVACY", rect((0, 1), size=(170, 52), pos=(28, -28), pivot=(0, 1)),
                            [click(m, "privacypolicy.OnPrivacyButtonClicked")], colour=GREY, size=22,
                            extra_components=[click_sound()])
    # The privacy-policy panel (privacypolicy's scrollview) dims and blocks
    # the menu while it is open; its close button lies on it.
    privacy_close = button("PrivacyCloseButton", "CLOSE  \u2715", rect((1, 0), size=(180, 52), pos=(-24, 22), pivot=(1, 0)),
                           [click(m, "privacypolicy.OnExitButtonClicked")], colour=RED, size=22, active=False,
                           extra_components=[click_sound()])
    privacy_scroll = obj("PrivacyScroll", [fill(), image("#000000b0"), NO_ADVERTS], [
        panel("PrivacyCard", rect((0.5, 0.5), size=(940, 640)), colour="#0c1220ff", children=[
            label("PrivacyHeading", "<b>Privacy policy</b>", rect((0, 0), (1, 0), size=(-260, 56), pos=(-100, 20),
                                                                  pivot=(0.5, 0)), 32, align="left"),
            label("ConsentStatus", "", rect((0, 0), (1, 0), size=(-60, 30), pos=(0, 80), pivot=(0.5, 0)), 20, GOLD,
                  "left"),
            obj("PrivacyView", [rect((0, 0), (1, 1), size=(-60, -160), pos=(0, 45)), image("#070b14"),
                                {"type": "ScrollPanel", "content": "PrivacyText"}], [
                obj("PrivacyText", [rect((0, 0), (1, 0), size=(-30, 400), pos=(0, 10), pivot=(0.5, 0)),
                                    text("The privacy text could not be read.", 20, MUTED, "top_left", fit_height=True)]),
            ]),
            privacy_close,
        ]),
    ], active=False)
    notice = obj("PrivacyNotice", [fill(), image("#000000b8"),
                                   {"type": "inapppanel", "Menu": "MenuPanel", "Privacy": "PrivacyNotice",
                                    "Exitbutton": "PrivacyNoticeCloseButton"}, NO_ADVERTS], [
        panel("NoticeCard", rect((0.5, 0.5), size=(760, 420)), colour="#161d30ff", children=[
            label("NoticeTitle", "<b>Before you play</b>", rect((0.5, 0), size=(680, 56), pos=(0, 34), pivot=(0.5, 0)), 36),
            label("NoticeText",
                  "We keep your progress and settings on this device and show adverts to keep the game free. "
                  "Please read how: the PRIVACY button of the main menu shows the full policy at any time.\n\n"
                  "By pressing ACCEPT you agree to the privacy policy.",
                  rect((0.5, 0), size=(680, 170), pos=(0, 100), pivot=(0.5, 0)), 22, MUTED, "top_left"),
            button("PrivacyAcceptButton", "<b>ACCEPT</b>", rect((0.5, 1), size=(320, 76), pos=(0, -34), pivot=(0.5, 1)),
                   [click("PrivacyNotice", "inapppanel.WaitforLoad")], colour=ACCENT, size=32, extra_components=[click_sound()]),
            button("PrivacyNoticeCloseButton", "\u2715", rect((1, 0), size=(56, 56), pos=(-14, 14), pivot=(1, 0)),
                   [click("PrivacyNotice", "inapppanel.CloseNotice")], colour=GREY, size=28, active=False, extra_components=[click_sound()]),
        ]),
    ])
    title_block = obj("TitleBlock", [rect((0, 0), size=(640, 200), pos=(48, 36), pivot=(0, 0))], [
        label("GameTitle", "<b>IRONSHIFT</b>", rect((0, 0), (1, 0), size=(0, 110), pivot=(0.5, 0)), 88, align="left"),
        label("Tagline", "TRANSFORM  \u2022  FLY  \u2022  FIGHT", rect((0, 0), (1, 0), size=(0, 40), pos=(6, 110),
                                                                      pivot=(0.5, 0)), 26, GOLD, "left"),
    ])
    version = label("Version", "v0.1", rect((0, 1), size=(170, 30), pos=(30, -90), pivot=(0, 1)), 18, MUTED, "left")
    ui = canvas("MenuCanvas", [title_block, menu_panel, ad_icon, privacy_button, version, exit_dialog, menu_front,
                               privacy_scroll, notice])
    world = stage((-3.2, 3.4, -10.5), (8, 14, 0), sky=(2.0,)) + [
        robot("MenuRobot", -1, (-4.2, 0, -1), yaw=200),  # in the colour chosen last
        mesh("Pad", "cylinder", "#4a5063", (-4.2, 0.08, -1), (4.2, 0.08, 4.2)),
        spinner("Turbine", (2.5, 6.5, 6), 90, "#56607a", radius=1.6, yaw=90),
        mesh("TurbineMast", "box", "#3b4152", (2.5, 3.0, 6.2), (0.4, 7, 0.4)),
        city_block_template("CityBlockTemplate"),
        group("CityBlockNear", (0, 0, 14), components=[{"type": "env", "enver": "CityBlockTemplate"}]),
        group("CityBlockFar", (-16, 0, 22), (0, 20, 0), components=[{"type": "env", "enver": "CityBlockTemplate"}]),
        group("CityBlockSide", (16, 0, 20), (0, -25, 0), components=[{"type": "env", "enver": "CityBlockTemplate"}]),
    ]
    controller = obj(m, [{"type": "MainMenu_HS", "dialogexit": "ExitDialog", "play": "PlayButton",
                          "moreapps": "MoreGamesButton", "feedback": "RateButton", "exitbt": "ExitButton",
                          "miniadicon": "AdIcon", "buttonSound": SOUND},
                         {"type": "privacypolicy", "scrollview": "PrivacyScroll", "crossbt": "PrivacyCloseButton",
                          "privacyButton": "PrivacyButton"},
                         {"type": "Privacy_PolicyUIText", "policyText": "PrivacyText", "consentText": "ConsentStatus"},
                         {"type": "TimeScaleReset"},
                         {"type": "AudioSource"}])
    settings = obj("GameSettings", [{"type": "GameId", "gameid": "startup/"}],
                   comment="the privacy text's folder, also when the game is started on this screen")
    return {"objects": [settings, services(), menu_banner()] + world + [controller, ui]}


# ---- PlayerSelection ----------------------------------------------------------------
def player_selection():
    spacing = 9.0
    views = []
    robots = []
    for i, (cname, colour) in enumerate(ROBOT_COLOURS):
        x = (i - 1) * spacing
        views.append(group("View%d" % (i + 1), (x + 1.0, 3.2, -10.0), (10, -6, 0)))
        robots.append(robot("Robot%d" % (i + 1), i, (x, 0.25, 0), yaw=180, turnable=True))
        robots.append(mesh("Pad%d" % (i + 1), "cylinder", "#454b5e", (x, 0.12, 0), (3.6, 0.12, 3.6)))
        robots.append(mesh("PadRing%d" % (i + 1), "cylinder", colour, (x, 0.05, 0), (4.2, 0.05, 4.2),
                           emissive="#202020"))
    camera = {"type": "CameraController", "views": ["View1", "View2", "View3"], "transitionSpeed": 3.0,
              "currentView": "View1", "loadingSlider": "LoadingSlider", "loadingText": "LoadingPercent"}
    world = stage((-8.0, 3.2, -10.0), (10, -6, 0), [camera], sky=(1.0,)) + views + robots + [
        city_block_template("CityBlockTemplate"),
        group("CityBlockBack", (0, 0, 16), components=[{"type": "env", "enver": "CityBlockTemplate"}]),
        group("CityBlockLeft", (-18, 0, 14), (0, 30, 0), components=[{"type": "env", "enver": "CityBlockTemplate"}]),
        group("CityBlockRight", (18, 0, 14), (0, -30, 0), components=[{"type": "env", "enver": "CityBlockTemplate"}]),
    ]
    cam = "Main Camera"
    workshop_loading = loading_display(with_percent=True)
    ui = canvas("SelectionCanvas", title_bar("CHOOSE YOUR ROBOT", "Its colour goes with you into every form.") + [
        button("PreviousButton", "\u2039", rect((0, 0.5), size=(96, 140), pos=(36, 0), pivot=(0, 0.5)),
               [click(cam, "CameraController._previous")], colour="#1f2a44d0", size=64, extra_components=[click_sound()]),
        button("NextButton", "\u203a", rect((1, 0.5), size=(96, 140), pos=(-36, 0), pivot=(1, 0.5)),
               [click(cam, "CameraController._next")], colour="#1f2a44d0", size=64, extra_components=[click_sound()]),
        # Above the advert banner's strip at the bottom centre.
        button("SelectButton", "<b>SELECT</b>", rect((0.5, 1), size=(360, 86), pos=(0, -92), pivot=(0.5, 1)),
               [click(cam, "CameraController._Selected")], colour=ACCENT, size=38, extra_components=[click_sound()]),
        button("WorkshopButton", "WORKSHOP", rect((1, 1), size=(200, 64), pos=(-28, -24), pivot=(1, 1)),
               [click("WorkshopButton", "PanelSwitch.Show", {"object": "Loading"}),
                click(cam, "CameraController.LoadScene")], colour=GREY, size=24,
               extra_components=[{"type": "PanelSwitch"}, click_sound()]),
        label("DragHint", "Drag to turn the robots", rect((0, 1), size=(420, 36), pos=(36, -110), pivot=(0, 1)), 20,
              MUTED, "left"),
        obj("RobotName", [rect((0.5, 1), size=(600, 60), pos=(0, -190), pivot=(0.5, 1)), text("", 36, TEXT, "centre"),
                          {"type": "SelectionCaption", "caption": "RobotName",
                           "names": ["<b>%s</b>  <size=24><color=%s>\u25cf</color></size>" % ("IRON " + n, c)
                                     for n, c in ROBOT_COLOURS]}]),
        back_button(cam, "CameraController._back", silent=True),
        workshop_loading,
    ])
    return {"objects": [services(), screen_adverts()] + world + [ui]}


# ---- LevelSelection -------------------------------------------------------------------
GROUPS = [
    ("Group1Button", "MISSION 1", "City Patrol", "10 levels", "MissionOneLevels", "#c5542b"),
    ("Group2Button", "MISSION 2", "Convoy Hunt", "5 levels", "MissionTwoLevels", "#2f6fc7"),
    ("Group3Button", "MISSION 3", "Iron Harbour", "5 levels", "MissionThreeLevels", "#2c9a7a"),
]


def level_selection():
    s = "LevelScreen"
    cards = []
    for i, (name, head, sub, count, scene, colour) in enumerate(GROUPS):
        x = (i - 1) * 310
        # The card's words are its own text, so the lock cover (its first
        # child) dims them and the padlock lies on top.
        caption = ("<size=110><b>%d</b></size>\n<size=32><b>%s</b></size>\n<size=26>%s</size>\n"
                   "<size=20><color=#ffffffb0>%s</color></size>" % (i + 1, head, sub, count))
        cards.append(button(name, caption, rect((0.5, 0.5), size=(290, 380), pos=(x, 20)),
                            [click(s, "LevelSelection_HS.ChangeScene", scene)], colour=colour, locked=True))
    buttons_row = obj("GroupButtons", [fill()], cards)
    scroll = obj("GroupScroll", [fill()], [buttons_row])
    ui = canvas("GroupCanvas", [obj("GroupBackground", [fill()], backdrop())] +
                title_bar("SELECT MISSION", "Win level 9 to open Mission 2. Mission 3 is closed in this version.") + [
        scroll, back_button(s, "LevelSelection_HS.OnBtnBack")])
    controller = obj(s, [{"type": "LevelSelection_HS", "buttonSound": SOUND, "bg": "GroupBackground",
                          "scroll": "GroupScroll", "btns": "GroupButtons",
                          "levelsContent": [g[0] for g in GROUPS]},
                         {"type": "AudioSource"}])
    return {"objects": [services(), screen_adverts(), controller, ui]}


# ---- Level screens --------------------------------------------------------------------
def level_screen(kind):
    s = "LevelScreen"
    # What opens this screen's levels: each win opens the next level of
    # missions 1 and 2; no win opens more of mission 3 than its first level.
    subtitle = "Locked levels open one by one as you win."
    if kind == 1:
        count, first_number, title_text = 10, 1, "MISSION 1 \u2014 CITY PATROL"
        comp = {"type": "MissionOneSelection_HS", "loading": "Loading", "buttonSound": SOUND, "myslider": "LoadingSlider"}
        back = "MissionOneSelection_HS.OnBtnBack"

        def binding(i):
            if i < 6:
                return click(s, "MissionOneSelection_HS.OnBtnLevel%d" % (i + 1))
            return click(s, "MissionOneSelection_HS.SelectLevel", i)
    elif kind == 2:
        count, first_number, title_text = 5, 6, "MISSION 2 \u2014 CONVOY HUNT"
        comp = {"type": "MissionTwoSelection_HS", "loading": "Loading", "buttonSound": SOUND, "myslider": "LoadingSlider"}
        back = "MissionTwoSelection_HS.OnBtnBack"

        def binding(i):
            return click(s, "MissionTwoSelection_HS.SelectLevelMission2", 5 + i)
    else:
        count, first_number, title_text = 5, 11, "MISSION 3 \u2014 IRON HARBOUR"
        subtitle = "Level 11 is open; the others are closed in this version."
        comp = {"type": "MissionThreeSelection", "loading": "Loading", "buttonSound": SOUND}
        back = "MissionThreeSelection.OnBtnBack"

        def binding(i):
            return click(s, "MissionThreeSelection.OnBtnLevel%d" % (i + 1))
    per_row = 5
    size = 160
    gap = 24
    rows = (count + per_row - 1) // per_row
    buttons = []
    for i in range(count):
        row, col = divmod(i, per_row)
        x = (col - (per_row - 1) / 2) * (size + gap)
        y = (row - (rows - 1) / 2) * (size + gap) + 20
        caption = "<size=22><color=#ffffffc0>LEVEL</color></size>\n<b>%d</b>" % (first_number + i)
        buttons.append(button("Level%dButton" % (i + 1), caption, rect((0.5, 0.5), size=(size, size), pos=(x, y)),
                              [binding(i)], colour=["#c5542b", "#2f6fc7", "#2c9a7a"][kind - 1], size=64,
                              locked=True))
    comp["levelsContent"] = [b["name"] for b in buttons]
    ui = canvas("LevelCanvas", backdrop() + title_bar(title_text, subtitle) + [
        obj("LevelButtons", [fill()], buttons),
        back_button(s, back),
        loading_display(slider_value=1.0 if kind == 3 else 0.0),
    ])
    return {"objects": [services(), screen_adverts(), obj(s, [comp, {"type": "AudioSource"}]), ui]}


# ---- HammerSelection -------------------------------------------------------------------
def hammer_selection():
    # The hammer is modelled along its own x axis (shaft, then head) and
    # stood up by its stand's roll, so `rotation` turns it like a turntable.
    shaft = mesh("HammerShaft", "cylinder", "#5b4330", (0, 0, 0), (0.25, 1.3, 0.25), rotation=(0, 0, 90))
    head = mesh("HammerHead", "box", "#9aa3b5", (1.45, 0, 0), (0.9, 1.9, 0.9))
    band = mesh("Band", "box", ACCENT, (1.45, 0, 0), (0.96, 0.32, 0.96), emissive="#5a2a00")
    hammer = group("Hammer", (0, 0, 0), None, [{"type": "rotation", "speed": 40}], [shaft, head, band])
    world = stage((0, 2.3, -8.5), (4, 0, 0)) + [
        group("HammerStand", (0, 1.6, 0), (0, 0, 90), children=[hammer]),
        mesh("Plinth", "cylinder", "#454b5e", (0, 0.3, 0), (2.6, 0.3, 2.6)),
        group("Marker", components=[{"type": "Takingvalues"}]),
    ]
    ui = canvas("WorkshopCanvas", title_bar("WORKSHOP", "The shock hammer: your robot's weapon when the rockets run dry.") + [
        label("WorkshopText", "Every form carries it. Close in and strike.",
              rect((0.5, 1), size=(900, 40), pos=(0, -96), pivot=(0.5, 1)), 24, MUTED),
        button("BackButton", "\u2039  BACK", rect((0, 1), size=(180, 64), pos=(28, -24), pivot=(0, 1)),
               [click("BackButton", "SceneLink.LoadLinkedScene")], colour=GREY, size=26,
               extra_components=[{"type": "SceneLink", "sceneName": "PlayerSelection", "buttonSound": SOUND},
                                 {"type": "AudioSource"}]),
    ])
    return {"objects": [services()] + world + [ui]}


SCENE_BUILDERS = {
    "StartUp": start_up,
    "Title": title,
    "MainMenu3": main_menu,
    "PlayerSelection": player_selection,
    "LevelSelection": level_selection,
    "MissionOneLevels": lambda: level_screen(1),
    "MissionTwoLevels": lambda: level_screen(2),
    "MissionThreeLevels": lambda: level_screen(3),
    "HammerSelection": hammer_selection,
}


def main():
    return write_scenes(SCENE_BUILDERS, sys.argv[1:], "tools/menu_scenes.py")


if __name__ == "__main__":
    sys.exit(main())
