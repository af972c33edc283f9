// The screen as a player touches it, over the phone shapes the game meets
// (4:3, 16:9, 18:9, 19.5:9, 20:9) and 1280 x 720: in every gameplay state
// (each form, the briefing, the mission dialog, pause, every result dialog)
// and on every menu screen, with the house adverts drawn,
//  - no two controls a finger can reach overlap;
//  - no reachable control and no text lies under the advert banner's strip
//    (bottom centre, where a banner shows) or under a banner that is up;
//  - nothing reachable and no text lies off the screen;
//  - no reachable control covers a text that is not its own;
//  - no text shows through another: two texts that overlap have an opaque
//    panel between them;
//  - at 1280 x 720 every text is at least 18 pixels high;
//  - no picture is stretched: a picture file is drawn keeping its shape
//    (fit, cover, nine-sliced, or a rectangle of its own shape);
//  - only what the player can use now is there: at most one joystick, the
//    current form's own controls (the vehicle panel only for the ground
//    form, the bike's only for the bike), nothing drawn over Fire and Gun,
//    and under a dialog nothing of the level takes a press.
// The scenes are the real scene files; presses go through the UI.
#include "engine/ads/AdService.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Bitmap.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/TextLayout.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UI.h"
#include "game/mission/GameDialogs.h"
#include "game/mission/GlobalScripts.h"
#include "game/player/RoboTransformControler.h"
#include "game/startup/GameProcess.h"
#include "kits/touch/VirtualJoystick.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace ish;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Screen {
    const char* name;
    int width, height;
};
constexpr Screen kScreens[] = {
    {"4:3", 1024, 768}, {"16:9", 1920, 1080}, {"18:9", 2160, 1080},
    {"19.5:9", 2340, 1080}, {"20:9", 2400, 1080}, {"1280x720", 1280, 720},
};

// The strip the standard banner takes: 468 x 60 canvas units at the bottom
// centre of a 720-unit-high layout, and 8 units round it.
ScreenRect banner_strip(glm::vec2 screen) {
    const float unit = screen.y / 720.0f;
    const float half = (468.0f / 2.0f + 8.0f) * unit;
    return {{screen.x / 2.0f - half, screen.y - (60.0f + 8.0f) * unit}, {screen.x / 2.0f + half, screen.y}};
}

bool overlap(const ScreenRect& a, const ScreenRect& b, float slack = 0.5f) {
    return a.min.x < b.max.x - slack && b.min.x < a.max.x - slack && a.min.y < b.max.y - slack && b.min.y < a.max.y - slack;
}

bool related(const SceneObject& a, const SceneObject& b) {
    return &a == &b || a.transform().is_child_of(b.transform()) || b.transform().is_child_of(a.transform());
}

// Where a text's letters are drawn (window pixels): its lines as the
// renderer lays them out in its rectangle, and the smallest size of its runs
// in canvas units.
struct Ink {
    ScreenRect rect;
    float smallest = 0.0f;
};

Ink ink_of(const UIDrawItem& item, FontLibrary& fonts) {
    const Text& text = *item.text;
    Ink ink;
    ink.smallest = static_cast<float>(text.font_size);
    if (text.rich_text) {
        for (const TextRun& r : RichText::parse(text.text, static_cast<float>(text.font_size))) {
            ink.smallest = std::min(ink.smallest, r.size);
        }
    }
    const TextBlock block = TextLayout::lay_out(text, fonts, item.rect.size(), item.scale);
    bool any = false;
    for (const TextPiece& piece : block.pieces) {
        if (piece.text.find_first_not_of(' ') == std::string::npos) continue;
        const ScreenRect r{item.rect.min + piece.position, item.rect.min + piece.position + piece.size};
        ink.rect = any ? ScreenRect{glm::min(ink.rect.min, r.min), glm::max(ink.rect.max, r.max)} : r;
        any = true;
    }
    if (!any) ink.rect = {item.rect.centre(), item.rect.centre()};
    return ink;
}

// What a state shows a finger, by the objects' paths (Safe/GameControls/...):
// `reach` are path endings of controls that must take a press at their
// centre, `absent` path parts nothing drawn may have, `blocked` path parts no
// control that takes a press may have. With `weapons`, nothing that is not
// part of Fire or Gun is drawn over them.
struct Controls {
    std::vector<std::string> reach;
    std::vector<std::string> absent;
    std::vector<std::string> blocked;
    bool weapons = false;
};

bool ends_with(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool is_advert(const SceneObject& o) {
    for (const Transform* t = &o.transform(); t != nullptr; t = t->parent()) {
        if (t->object().name.rfind("House", 0) == 0) return true;
    }
    return false;
}

class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        GameProcess::reset();
        data_ = std::make_unique<ish::testing::TempDir>("ish-layout");
        engine_ = std::make_unique<Engine>(EngineConfig{ISH_SOURCE_DIR "/assets", data_->path(), true, 5});
        engine_->get<AdService>()->set_draw_house_adverts(true);
        set_screen({1280, 720});
    }
    void TearDown() override {
        engine_.reset();
        data_.reset();
    }

    Engine& engine() { return *engine_; }
    void set_screen(glm::vec2 size) { engine_->get<Input>()->set_screen_size(size); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->step(kFrame);
    }
    void run(double seconds) { frames(static_cast<int>(seconds / kFrame + 0.5)); }
    void open(const std::string& scene) {
        engine_->scenes().load_now(scene);
        run(0.6);  // adverts come up after their latency
    }
    SceneObject& any(const std::string& name) {
        SceneObject* o = engine_->find_any(name);
        if (o == nullptr) throw std::runtime_error("no object " + name + " in " + engine_->scenes().current_name());
        return *o;
    }
    // A tap through the UI on an element's centre (at 1280 x 720).
    void press(const std::string& name) {
        set_screen({1280, 720});
        const auto at = UI::current().centre(any(name));
        ASSERT_TRUE(at.has_value()) << name;
        engine_->get<Input>()->push_pointer(*at, true);
        frames(1);
        engine_->get<Input>()->push_pointer(*at, false);
        frames(2);
    }

    // Checks what is on screen now, at every screen shape.
    void check(const std::string& state, const Controls& controls) {
        ++states_;
        for (const Screen& s : kScreens) {
            const glm::vec2 size(static_cast<float>(s.width), static_cast<float>(s.height));
            set_screen(size);
            check_at(state + " at " + s.name, size, s.width == 1280 && s.height == 720, controls);
        }
        set_screen({1280, 720});
    }

    int states_ = 0;

private:
    void check_at(const std::string& where, glm::vec2 screen, bool check_text_size, const Controls& expected) {
        SCOPED_TRACE(where);
        const UI& ui = UI::current();
        const std::vector<UIDrawItem> items = ui.draw_list();
        const ScreenRect whole{{0.0f, 0.0f}, screen};
        // The standard banner's strip is kept free everywhere a banner can
        // show; the start-up screens show only the large corner banner.
        std::vector<ScreenRect> banners;
        if (Engine::current().scenes().current_name() != "StartUp") banners.push_back(banner_strip(screen));
        for (const UIDrawItem& it : items) {
            if (it.object->name == "HouseBanner") banners.push_back(it.rect);
        }

        // What a finger can reach: a control whose centre takes the press itself.
        std::vector<const UIDrawItem*> controls;
        for (const UIDrawItem& it : items) {
            const bool control = (it.button != nullptr || it.slider != nullptr ||
                                  it.object->get_component<VirtualJoystick>() != nullptr) &&
                                 it.scroll_panel == nullptr;
            if (!control || is_advert(*it.object) || it.rect.empty()) continue;
            SceneObject* receiver = ui.element_at(it.rect.centre());
            if (receiver == nullptr || !related(*receiver, *it.object)) continue;
            controls.push_back(&it);
        }
        check_controls(items, controls, expected);
        check_pictures(items);
        // Texts as drawn: where their letters are.
        std::vector<UIDrawItem> texts;
        std::vector<float> smallest;
        for (const UIDrawItem& it : items) {
            if (it.text == nullptr || it.text->plain_text().empty() || is_advert(*it.object) || it.clipped) continue;
            if (it.text->colour.a <= 0.05f) continue;
            const Ink ink = ink_of(it, fonts_);
            UIDrawItem drawn = it;
            drawn.rect = ink.rect;
            texts.push_back(drawn);
            smallest.push_back(ink.smallest);
        }

        for (std::size_t i = 0; i < controls.size(); ++i) {
            const UIDrawItem& a = *controls[i];
            EXPECT_TRUE(a.rect.min.x >= -0.5f && a.rect.min.y >= -0.5f && a.rect.max.x <= screen.x + 0.5f &&
                        a.rect.max.y <= screen.y + 0.5f)
                << a.object->path() << " is off the screen";
            for (const ScreenRect& b : banners) {
                EXPECT_FALSE(overlap(a.rect, b)) << a.object->path() << " lies under the advert banner's place";
            }
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const UIDrawItem& b = *controls[j];
                if (related(*a.object, *b.object)) continue;
                EXPECT_FALSE(overlap(a.rect, b.rect)) << a.object->path() << " overlaps " << b.object->path();
            }
            for (const UIDrawItem& t : texts) {
                if (related(*a.object, *t.object) || !overlap(a.rect, t.rect)) continue;
                // A text under an opaque panel that the control lies on is out of sight.
                EXPECT_TRUE(opaque_between(items, t, a))
                    << a.object->path() << " covers the text " << t.object->path();
            }
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const UIDrawItem& t = texts[i];
            const std::string what = t.object->path() + " \"" + t.text->plain_text().substr(0, 30) + "\"";
            if (!hidden(items, t)) {
                EXPECT_TRUE(overlap(t.rect, whole) && t.rect.min.x >= -0.5f && t.rect.max.x <= screen.x + 0.5f &&
                            t.rect.min.y >= -0.5f && t.rect.max.y <= screen.y + 0.5f)
                    << what << " is off the screen";
                for (const ScreenRect& b : banners) EXPECT_FALSE(overlap(t.rect, b)) << what << " lies under the advert banner";
            }
            if (check_text_size) {
                EXPECT_GE(smallest[i] * t.scale, 17.99f) << what << " is too small to read";
            }
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const UIDrawItem& u = texts[j];
                if (related(*t.object, *u.object) || !overlap(t.rect, u.rect, 2.0f)) continue;
                EXPECT_TRUE(opaque_between(items, t, u))
                    << what << " shows through behind " << u.object->path() << " \"" << u.text->plain_text().substr(0, 30)
                    << "\"";
            }
        }
    }

    static void check_controls(const std::vector<UIDrawItem>& items, const std::vector<const UIDrawItem*>& controls,
                               const Controls& expected) {
        int sticks = 0;
        for (const UIDrawItem& it : items) {
            if (it.object->get_component<VirtualJoystick>() != nullptr && !it.rect.empty()) ++sticks;
            const std::string path = it.object->path();
            for (const std::string& part : expected.absent) {
                EXPECT_EQ(path.find(part), std::string::npos) << path << " is shown";
            }
        }
        EXPECT_LE(sticks, 1) << "joysticks on top of one another";
        for (const std::string& end : expected.reach) {
            const bool found = std::any_of(controls.begin(), controls.end(),
                                           [&](const UIDrawItem* c) { return ends_with(c->object->path(), end); });
            EXPECT_TRUE(found) << end << " does not take a press";
        }
        for (const UIDrawItem* c : controls) {
            const std::string path = c->object->path();
            for (const std::string& part : expected.blocked) {
                EXPECT_EQ(path.find(part), std::string::npos) << path << " takes a press";
            }
        }
        if (!expected.weapons) return;
        for (const char* name : {"FireButton", "GunButton"}) {
            const auto weapon = std::find_if(items.begin(), items.end(),
                                             [&](const UIDrawItem& it) { return it.object->name == name; });
            ASSERT_NE(weapon, items.end()) << name << " is not shown";
            for (auto it = weapon + 1; it != items.end(); ++it) {
                if (it->image == nullptr || it->image->colour.a <= 0.05f || related(*it->object, *weapon->object)) continue;
                EXPECT_FALSE(overlap(it->rect, weapon->rect)) << it->object->path() << " is drawn over " << name;
            }
        }
    }

    // Pictures (files under the asset folder, not the renderer's own
    // shapes) keep their shape: fitted, covering, sliced, or in a rectangle
    // of their own proportions.
    void check_pictures(const std::vector<UIDrawItem>& items) {
        for (const UIDrawItem& it : items) {
            const Image* image = it.image;
            if (image == nullptr || image->picture.empty() || it.rect.empty()) continue;
            if (image->preserve_aspect || image->cover || image->slice > 0.0f) continue;
            const std::string& picture = image->picture;
            if (picture.find('.') == std::string::npos) continue;  // a shape the renderer draws
            auto [at, added] = picture_shapes_.try_emplace(picture, 0.0f);
            if (added) {
                std::string error;
                const Bitmap b = Bitmap::load(std::filesystem::path(ISH_SOURCE_DIR "/assets") / picture, &error);
                ASSERT_FALSE(b.empty()) << error;
                at->second = static_cast<float>(b.width) / static_cast<float>(b.height);
            }
            const glm::vec2 size = it.rect.size();
            EXPECT_NEAR(size.x / size.y / at->second, 1.0f, 0.02f)
                << it.object->path() << " stretches " << picture << " to " << size.x << " x " << size.y;
        }
    }

    // An image drawn after `t` that covers it whole and is opaque.
    static bool covers(const UIDrawItem& i, const UIDrawItem& t) {
        return i.image != nullptr && i.image->colour.a >= 0.95f && i.rect.min.x <= t.rect.min.x + 0.5f &&
               i.rect.min.y <= t.rect.min.y + 0.5f && i.rect.max.x >= t.rect.max.x - 0.5f &&
               i.rect.max.y >= t.rect.max.y - 0.5f;
    }
    // The text is covered whole by an opaque image drawn after it.
    static bool hidden(const std::vector<UIDrawItem>& items, const UIDrawItem& t) {
        bool after = false;
        for (const UIDrawItem& i : items) {
            if (i.object == t.object) {
                after = true;
                continue;
            }
            if (after && !related(*i.object, *t.object) && covers(i, t)) return true;
        }
        return false;
    }
    // Between text `a` (drawn first) and `b` lies an opaque image that covers
    // where they overlap (a text's own background counts; a control's own
    // face does not).
    static bool opaque_between(const std::vector<UIDrawItem>& items, const UIDrawItem& a, const UIDrawItem& b) {
        UIDrawItem both = a;
        both.rect = a.rect.intersect(b.rect);
        bool after = false;
        for (const UIDrawItem& i : items) {
            if (i.object == a.object) {
                after = true;
                continue;
            }
            if (i.object == b.object) return b.text != nullptr && covers(i, both);
            if (after && covers(i, both)) return true;
        }
        return false;
    }

    FontLibrary fonts_{ISH_SOURCE_DIR "/assets"};
    std::map<std::string, float> picture_shapes_;  // width / height of each picture file
    std::unique_ptr<ish::testing::TempDir> data_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(Layout, EveryGameplayStateFitsEveryScreen) {
    // Nothing of the level before Start, under the pause panel or a result dialog.
    const Controls waiting{{}, {"joystick", "GameControls", "VehiclePanel", "BikePanel"}, {}};
    const Controls dialog{{}, {}, {"joystick", "GameControls", "VehiclePanel", "BikePanel", "PauseButton"}};
    const std::vector<std::string> forms = {"RobotButton", "GroundButton", "BikeButton", "HelicopterButton",
                                            "PlaneButton"};
    const std::vector<std::string> weapons = {"FireButton", "GunButton"};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The robot and the air forms move by the main stick, the ground form by
    // its own, the bike by its steering and pedals.
    const std::vector<std::string> stick = {"Safe/playerjoystick"};
    const std::vector<std::string> ground_stick = {"VehiclePanel/player2joystick"};
    const std::vector<std::string> bike_pedals = {"BikePanel/LeftButton", "BikePanel/RightButton",
                                                  "BikePanel/BrakeButton", "BikePanel/ThrottleButton"};
    auto on_foot_or_flying = [&](const char* lift) {
        return Controls{with(with(with(stick, forms), weapons), {lift}),
                        {"player2joystick", "VehiclePanel", "BikePanel"}, {}, true};
    };
    for (const char* scene : {"The City 1", "The City 3"}) {
        SCOPED_TRACE(scene);
        GameProcess::reset();
        // Level 6 of a group opens every form; the third group's first level is index 10.
        GlobalScripts::CurrLevelIndex = std::string(scene) == "The City 1" ? 5 : 10;
        engine().scenes().load_now(scene);
        run(0.6);
        check("the briefing", waiting);
        run(5.0);
        // The briefing's end brings the main stick, under the mission dialog until Start.
        check("the mission dialog", Controls{{"StartButton"}, {"player2joystick", "GameControls", "VehiclePanel",
                                                             "BikePanel"}, {"joystick"}});
        press("StartButton");
        run(1.0);
        check("the robot", on_foot_or_flying("TakeOffButton"));
        auto* controller = engine().find_with_tag("controls")->get_component<RoboTransformControler>();
        const std::string ground = controller->players[1].get()->name;
        for (const std::string& form : {ground, std::string("bike"), std::string("helicopter"), std::string("plane"),
                                        std::string("robot")}) {
            controller->start_transformationto_Obj(form);
            run(4.5);
            ASSERT_EQ(controller->getcurrent_objplayer().get()->name, form);
            Controls shown = on_foot_or_flying("TakeOffButton");
            if (form == ground) {
                shown = {with(with(with(ground_stick, forms), weapons), {"TakeOffButton"}),
                         {"playerjoystick", "VehiclePanel/LeftButton", "VehiclePanel/RightButton",
                          "VehiclePanel/BrakeButton", "VehiclePanel/ThrottleButton", "BikePanel"},
                         {},
                         true};
            } else if (form == "bike") {
                shown = {with(with(with(bike_pedals, forms), weapons), {"TakeOffButton"}),
                         {"joystick", "VehiclePanel"},
                         {},
                         true};
            }
            check("the " + form, shown);
            // Flying: landing and stopping the cruise show instead of taking off.
            press("TakeOffButton");
            run(2.5);
            ASSERT_TRUE(any("StopButton").active_in_hierarchy()) << form;
            Controls flying = on_foot_or_flying("LandButton");
            flying.reach.push_back("StopButton");
            flying.absent.push_back("TakeOffButton");
            check("the " + form + " flying", flying);
            press("LandButton");
            run(2.0);
        }
        press("PauseButton");
        check("the pause panel", Controls{{"ResumeButton", "PauseHomeButton", "PauseRestartButton"}, {},
                                          dialog.blocked});
        press("ResumeButton");
        run(0.5);
        auto& dialogs = *engine().find_with_tag("MainCamera")->get_component<GameDialogs>();
        dialogs.Dia_Failed();
        run(0.6);
        check("the failure dialog", Controls{{"FailHomeButton", "FailRestartButton"}, {}, dialog.blocked});
        any("FailedDialog").set_active(false);
        dialogs.Dia_TimesUp();
        run(0.6);
        check("the time's-up dialog", Controls{{"TimesUpHomeButton", "TimesUpRestartButton"}, {}, dialog.blocked});
        any("TimesUpDialog").set_active(false);
        dialogs.Dia_GameOver();
        check("the game-over dialog", Controls{{"GameOverHomeButton", "GameOverRestartButton"}, {}, dialog.blocked});
        any("GameOverDialog").set_active(false);
        dialogs.Dia_Success();
        run(0.6);
        check("the success dialog",
              Controls{{"SuccessHomeButton", "SuccessRestartButton", "SuccessNextButton"}, {}, dialog.blocked});
    }
    EXPECT_EQ(states_, 2 * 18);
}

TEST_F(Layout, EveryMenuScreenFitsEveryScreen) {
    // A first run: the consent pages and the privacy notice show.
    engine().scenes().load_now("StartUp");
    frames(2);
    check("the splash", {});
    run(1.8);
    ASSERT_TRUE(any("ConsentPage1").active_in_hierarchy());
    check("the first consent page", {});
    press("ConsentDetailsButton");
    ASSERT_TRUE(any("ConsentPage2").active_in_hierarchy());
    check("the second consent page", {});
    open("Title");
    check("the title", {});
    open("MainMenu3");
    ASSERT_TRUE(any("PrivacyNotice").active_in_hierarchy());
    check("the main menu's privacy notice", {});
    press("PrivacyAcceptButton");
    check("the main menu", {});
    press("PrivacyButton");
    run(0.5);
    check("the privacy panel", {});
    press("PrivacyCloseButton");
    press("ExitButton");
    check("the exit dialog", {});
    press("NoButton");
    for (const char* scene : {"PlayerSelection", "LevelSelection", "MissionOneLevels", "MissionTwoLevels",
                              "MissionThreeLevels", "HammerSelection"}) {
        open(scene);
        check(scene, {});
    }
    open("MissionOneLevels");
    press("Level1Button");
    run(1.2);
    ASSERT_TRUE(any("Loading").active_in_hierarchy());
    check("the loading bar", {});
}

}  // namespace
