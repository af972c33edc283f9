// The menu scenes' layout at the reference size and on a wide phone: every
// button a player can see lies on screen, big enough to hit, and clear of the
// other buttons; every text is large enough to read.
#include "MenuWorld.h"

#include "engine/ui/Text.h"

using namespace menus_test;

namespace {

struct Screen {
    int width, height;
};

bool overlap(const ish::ScreenRect& a, const ish::ScreenRect& b) {
    return a.min.x < b.max.x - 0.5f && b.min.x < a.max.x - 0.5f && a.min.y < b.max.y - 0.5f && b.min.y < a.max.y - 0.5f;
}

// `below` is hidden from presses by a panel that `above` lies on: an
// ancestor of `above` (and not of `below`) that takes presses and covers
// `below`'s whole rectangle, like a dialog's dimming backdrop.
bool covered_by_layer_of(const ish::UI& ui, const ish::UIDrawItem& below, const ish::UIDrawItem& above) {
    for (const ish::Transform* t = above.object->transform().parent(); t != nullptr; t = t->parent()) {
        const ish::SceneObject& layer = t->object();
        if (below.object->transform().is_child_of(t->object().transform())) return false;
        const auto* image = layer.get_component<ish::Image>();
        if (image == nullptr || !image->raycast_target) continue;
        const auto r = ui.screen_rect(layer);
        if (r && r->min.x <= below.rect.min.x && r->min.y <= below.rect.min.y && r->max.x >= below.rect.max.x &&
            r->max.y >= below.rect.max.y) {
            return true;
        }
    }
    return false;
}

TEST(MenuLayout, ButtonsStayOnScreenApartAndTextsReadable) {
    // Each screen as a player meets it, with the presses that open its pages
    // and dialogs.
    struct View {
        const char* scene;
        std::vector<const char*> presses;
        std::size_t buttons;  // at least this many on screen
    };
    const View views[] = {
        {"StartUp", {}, 2},
        {"StartUp", {"ConsentDetailsButton"}, 3},
        {"Title", {}, 1},
        {"MainMenu3", {}, 6},
        {"MainMenu3", {"ExitButton"}, 4},
        {"MainMenu3", {"PrivacyButton"}, 1},
        {"PlayerSelection", {}, 5},
        {"LevelSelection", {}, 4},
        {"MissionOneLevels", {}, 11},
        {"MissionTwoLevels", {}, 6},
        {"MissionThreeLevels", {}, 6},
        {"HammerSelection", {}, 1},
    };
    for (Screen size : {Screen{1280, 720}, Screen{2400, 1080}, Screen{1920, 1080}}) {
        for (const View& view : views) {
            const char* scene = view.scene;
            SCOPED_TRACE(std::string(scene) + (view.presses.empty() ? "" : std::string(" after ") + view.presses[0]) +
                         " at " + std::to_string(size.width) + "x" + std::to_string(size.height));
            MenuWorld world("layout");
            // What a returning player sees: pages and notices that cover the
            // menu on a first run are gone.
            world.store().set_int("PrivacyPolicy", 1);
            world.input().set_screen_size({static_cast<float>(size.width), static_cast<float>(size.height)});
            world.open(scene);
            if (std::string(scene) == "StartUp") world.run_for(2.0);  // past the splash
            for (const char* name : view.presses) world.press(name);
            world.step();
            const auto items = world.engine().get<ish::UI>()->draw_list();
            ASSERT_FALSE(items.empty());
            std::vector<const ish::UIDrawItem*> buttons;
            for (const auto& item : items) {
                if (item.text != nullptr && !item.text->plain_text().empty()) {
                    EXPECT_GE(static_cast<float>(item.text->font_size) * item.scale, 18.0f)
                        << item.object->path() << " is too small to read";
                }
                if (item.button == nullptr) continue;
                const ish::ScreenRect& r = item.rect;
                EXPECT_GE(r.min.x, 0.0f) << item.object->path();
                EXPECT_GE(r.min.y, 0.0f) << item.object->path();
                EXPECT_LE(r.max.x, static_cast<float>(size.width)) << item.object->path();
                EXPECT_LE(r.max.y, static_cast<float>(size.height)) << item.object->path();
                EXPECT_GE(std::min(r.max.x - r.min.x, r.max.y - r.min.y), 44.0f * item.scale)
                    << item.object->path() << " is too small to hit";
                buttons.push_back(&item);
            }
            EXPECT_GE(buttons.size(), view.buttons) << "buttons on screen";
            const ish::UI& ui = *world.engine().get<ish::UI>();
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                    // A dialog's buttons lie over the screen below it on purpose.
                    if (covered_by_layer_of(ui, *buttons[i], *buttons[j])) continue;
                    EXPECT_FALSE(overlap(buttons[i]->rect, buttons[j]->rect))
                        << buttons[i]->object->path() << " overlaps " << buttons[j]->object->path();
                }
            }
        }
    }
}

}  // namespace
