#include "app/Autoplay.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <ostream>

namespace ish {
namespace {

// Frames between two taps, and after a scene appears before the first one:
// a screen gets time to answer as it would for a person (about 0.2 s).
constexpr uint64_t kTapGap = 12;
constexpr uint64_t kSettleFrames = 15;
// Frames a result dialog stays up before the bot presses on.
constexpr uint64_t kResultPause = 45;

// Tags of the targets a level counts.
constexpr std::string_view kCountedTags[] = {"Enemy", "tank", "tank1", "tank2", "tank3"};
// The player's forms, by object name.
constexpr std::string_view kForms[] = {"robot", "leopard", "car", "truck", "bike", "helicopter", "plane"};

// The names the bot may look for in any frame (screens, buttons, forms, the
// HUD's texts): one pass over the objects finds them all at once. Other
// names are looked up one by one.
constexpr std::string_view kWatched[] = {
    // adverts
    "HouseRewardedVideo", "HouseRewardedClose", "HouseInterstitial", "HouseInterstitialClose",
    // level screens and their buttons
    "SuccessDialog", "FailedDialog", "TimesUpDialog", "GameOverDialog", "SuccessNextButton", "FailRestartButton",
    "TimesUpRestartButton", "GameOverRestartButton", "PausePanel", "ResumeButton", "DirectionPanel",
    "DirectionNextButton", "BriefingPanel", "StartButton", "LevelText", "ProgressText",
    // playing
    "robot", "leopard", "car", "truck", "bike", "helicopter", "plane", "playerjoystick", "FireButton", "GunButton",
    "LandButton", "TakeOffButton",
    // menus
    "Loading", "ConsentOkButton", "PrivacyAcceptButton", "PrivacyNoticeCloseButton", "ExitDialog", "NoButton",
    "ContinueButton", "PlayButton", "SelectButton", "Group1Button", "Level1Button", "BackButton"};
constexpr std::size_t kWatchedCount = std::size(kWatched);

// Bit n: some watched name is n characters long (a quick no for most names).
constexpr uint64_t watched_lengths() {
    uint64_t bits = 0;
    for (std::string_view n : kWatched) bits |= n.size() < 64 ? uint64_t{1} << n.size() : 0;
    return bits;
}
constexpr uint64_t kWatchedLengths = watched_lengths();

// The place of `name` in kWatched, or kWatchedCount.
std::size_t watched_index(std::string_view name) {
    if (name.size() >= 64 || (kWatchedLengths >> name.size() & 1) == 0) return kWatchedCount;
    for (std::size_t i = 0; i < kWatchedCount; ++i) {
        if (kWatched[i] == name) return i;
    }
    return kWatchedCount;
}

// Driving (world units, degrees, game seconds). Enemy guns open fire within
// 55 units, the player's homing guns reach much further: the bot keeps its
// distance while it fires, and backs off when a target comes too close.
constexpr float kStandOff = 60.0f;      // close enough: stop walking (outside their range)
constexpr float kTooClose = 56.0f;      // closer than this: back off
constexpr float kCloseStandOff = 12.0f; // when closing in
constexpr float kGunRange = 85.0f;      // the guns home in from here
constexpr float kRocketRange = 70.0f;   // rockets fly straight: nearer
constexpr float kTurnFull = 25.0f;      // heading error that gets full stick
constexpr float kMinTurn = 0.08f;       // a stick push past the joystick's dead zone
constexpr float kWalkCone = 40.0f;      // walk only when the target is this close to ahead
constexpr float kAimCone = 5.0f;        // fire when lined up this well (or the target's width allows)
constexpr double kRocketGap = 0.4;      // a player's thumb on two buttons
constexpr double kGunGap = 0.15;
constexpr double kIdleShotGap = 4.0;
constexpr double kRetargetGap = 1.0;
constexpr double kBlockedCheck = 1.5;   // seconds of walking between progress checks
constexpr float kBlockedDistance = 1.0f;  // moved less than this while walking: blocked
constexpr double kHopClimb = 2.4;       // seconds of climbing before landing again
constexpr double kEngageLimit = 6.0;    // firing at one target this long without a kill: close in

float wrap_degrees(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

bool is_counted(const SceneObject& o) {
    for (std::string_view tag : kCountedTags) {
        if (o.compare_tag(tag)) return true;
    }
    return false;
}

bool live(const SceneObject* o) { return o != nullptr && !o->destroy_pending() && o->active_in_hierarchy(); }

// The lock overlay of a level or group button is its first child.
bool locked(const SceneObject& button) {
    const auto& children = button.transform().children();
    return !children.empty() && children.front()->object().active_self();
}

bool is_counted(const SceneObject& o);

// A counted target, or a part of one.
bool counted_or_part(const SceneObject& o) {
    for (const Transform* t = &o.transform(); t != nullptr; t = t->parent()) {
        if (is_counted(t->object())) return true;
    }
    return false;
}

// The same object, or one above or below it (a collider on a child part).
bool same_thing(const SceneObject& a, const SceneObject& b) {
    return &a == &b || a.transform().is_child_of(b.transform()) || b.transform().is_child_of(a.transform());
}

// Whether nothing solid stands between the form and the target: a look
// along the line between them (the first solid thing on it is the target).
bool in_sight(Engine& engine, const SceneObject& form, const SceneObject& target, const glm::vec3& eye) {
    PhysicsWorld* physics = engine.get<PhysicsWorld>();
    if (physics == nullptr) return true;
    const glm::vec3 aim = target.transform().position() + glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 line = aim - eye;
    const float length = glm::length(line);
    if (length < 1e-3f) return true;
    const glm::vec3 direction = line / length;
    // Past the form's own body first.
    glm::vec3 origin = eye;
    for (int tries = 0; tries < 4; ++tries) {
        const std::optional<RayHit> hit = physics->raycast(origin, direction, glm::length(aim - origin), kAllLayers, false);
        if (!hit || !hit->collider) return true;
        const SceneObject& what = hit->collider->object();
        // Another target in front is as good: a shot there counts too.
        if (same_thing(what, target) || counted_or_part(what)) return true;
        const bool pass = same_thing(what, form) || what.compare_tag("PlayerShot") || what.compare_tag("EnemyShot");
        if (!pass) return false;
        origin = hit->point + direction * 0.05f;
    }
    return true;
}

// Whether the rocket nozzle, off to the form's side, is out in the open and
// not pushed into a wall the form stands against.
bool nozzle_clear(Engine& engine, const SceneObject& form, const glm::vec3& nozzle) {
    PhysicsWorld* physics = engine.get<PhysicsWorld>();
    if (physics == nullptr) return true;
    const glm::vec3 centre{form.transform().position().x, nozzle.y, form.transform().position().z};
    const glm::vec3 line = nozzle - centre;
    const float length = glm::length(line);
    if (length < 1e-3f) return true;
    const glm::vec3 direction = line / length;
    glm::vec3 origin = centre;
    for (int tries = 0; tries < 4; ++tries) {
        const std::optional<RayHit> hit = physics->raycast(origin, direction, glm::length(nozzle - origin) + 0.3f, kAllLayers, false);
        if (!hit || !hit->collider) return true;
        if (!hit->rigidbody && !same_thing(hit->collider->object(), form)) return false;
        origin = hit->point + direction * 0.05f;
    }
    return true;
}

// How far the form can go along a ground heading (degrees) before a wall:
// a look at waist height that skips moving things (enemies, shots, the
// form itself) and stops at the first static collider.
float clear_ahead(Engine& engine, const SceneObject& form, float heading, float reach) {
    PhysicsWorld* physics = engine.get<PhysicsWorld>();
    if (physics == nullptr) return reach;
    const glm::vec3 direction{std::sin(glm::radians(heading)), 0.0f, std::cos(glm::radians(heading))};
    glm::vec3 origin = form.transform().position() + glm::vec3(0.0f, 1.5f, 0.0f);
    float travelled = 0.0f;
    for (int tries = 0; tries < 6 && travelled < reach; ++tries) {
        const std::optional<RayHit> hit = physics->raycast(origin, direction, reach - travelled, kAllLayers, false);
        if (!hit || !hit->collider) return reach;
        const SceneObject& what = hit->collider->object();
        if (!hit->rigidbody && !same_thing(what, form) && !counted_or_part(what)) {
            return travelled + hit->distance;
        }
        travelled += hit->distance + 0.05f;
        origin = hit->point + direction * 0.05f;
    }
    return reach;
}

// The heading to walk toward the wanted one: straight on when the way is
// clear, else the nearest turn either side that is, so the form goes round
// a building instead of pressing into it. Of two turns as near, the side it
// went round last time wins (`side`, updated), so a form facing a wall does
// not swing from one side to the other and stay where it is.
float way_round(Engine& engine, const SceneObject& form, float wanted, float distance, float& side) {
    constexpr float kLookAhead = 10.0f;
    const float reach = std::min(distance, kLookAhead);
    if (clear_ahead(engine, form, wanted, reach) >= reach) return wanted;
    for (float offset = 15.0f; offset <= 150.0f; offset += 15.0f) {
        for (float way : {side, -side}) {
            const float heading = wanted + way * offset;
            if (clear_ahead(engine, form, heading, kLookAhead) >= kLookAhead) {
                side = way;
                return wrap_degrees(heading);
            }
        }
    }
    return wanted;
}

}  // namespace

const Autoplay::Seen* Autoplay::glanced(Engine& engine, std::string_view name) const {
    const std::size_t index = watched_index(name);
    if (index == kWatchedCount) return nullptr;
    if (glance_engine_ != &engine) {
        named_.assign(kWatchedCount, {});
        named_upto_ = 0;
        glance_engine_ = &engine;
        glance_frame_ = ~uint64_t{0};
    }
    if (glance_frame_ != engine.frame()) {
        // Newcomers since the last look join the lists of their names.
        engine.for_each_joined_since(named_upto_, [&](SceneObject& o) {
            const std::size_t i = watched_index(o.name);
            if (i != kWatchedCount) named_[i].emplace_back(&o);
        });
        named_upto_ = engine.objects_joined();
        glance_.assign(kWatchedCount, Seen{});
        glance_frame_ = engine.frame();
    }
    Seen& seen = glance_[index];
    if (!seen.looked) {
        // Nothing in the scene changes while the bot looks (its presses
        // reach the game next frame): one look a frame answers for the name.
        seen.looked = true;
        const UI* ui = engine.get<UI>();
        auto& list = named_[index];
        std::erase_if(list, [](const Ref<SceneObject>& h) { return h.get() == nullptr; });
        for (const Ref<SceneObject>& h : list) {
            SceneObject* o = h.get();
            if (o->name != name) continue;  // renamed since
            if (seen.any == nullptr) seen.any = o;
            if (o->destroy_pending() || !o->active_in_hierarchy()) continue;
            if (seen.active == nullptr) seen.active = o;
            if (seen.ui == nullptr && ui != nullptr && ui->canvas_of(*o) != nullptr) seen.ui = o;
            if (seen.ui != nullptr) break;
        }
    }
    return &seen;
}

SceneObject* Autoplay::active_named(Engine& engine, std::string_view name) const {
    if (const Seen* seen = glanced(engine, name)) return seen->active;
    SceneObject* o = engine.find(name);
    return live(o) ? o : nullptr;
}

SceneObject* Autoplay::any_named(Engine& engine, std::string_view name) const {
    if (const Seen* seen = glanced(engine, name)) return seen->any;
    return engine.find_any(name);
}

SceneObject* Autoplay::ui_named(Engine& engine, std::string_view name) const {
    if (const Seen* seen = glanced(engine, name)) return seen->ui;
    return Fingers::find_ui(engine, name);
}

Autoplay& Autoplay::install(Engine& engine, std::ostream& out, std::optional<int> levels_to_win) {
    SceneObject& holder = engine.create_object("Ironshift Autoplay");
    engine.keep_across_scenes(holder);
    auto& bot = holder.add_component<Autoplay>();
    bot.out_ = &out;
    bot.levels_to_win_ = levels_to_win;
    // ISH_AUTOPLAY_TRACE=1: what the bot sees and does, twice a second, on standard error.
    bot.trace_ = std::getenv("ISH_AUTOPLAY_TRACE") != nullptr;
    return bot;
}

int Autoplay::levels_won() const {
    return static_cast<int>(std::count_if(results_.begin(), results_.end(), [](const LevelResult& r) { return r.won; }));
}

std::string Autoplay::summary(Engine& engine) const {
    double seconds = 0.0;
    for (const LevelResult& r : results_) seconds += r.game_seconds;
    std::string wanted = levels_to_win_ ? fmt::format(" of {}", *levels_to_win_) : std::string();
    SettingsStore& store = engine.store();
    return fmt::format(
        "autoplay: won {}{} level{} in {} tr{}, {:.1f} s of game time{}; saved progress: Tank1={} Tank2={} "
        "LevelOpen={}",
        levels_won(), wanted, levels_won() == 1 && !levels_to_win_ ? "" : "s", results_.size(),
        results_.size() == 1 ? "y" : "ies", seconds, gave_up_ ? fmt::format(" (gave up at level {})", level_) : "",
        store.get_int("Tank1"), store.get_int("Tank2"), store.get_int("LevelOpen"));
}

void Autoplay::say(const std::string& line) {
    if (out_ == nullptr) return;
    *out_ << line << "\n";
    out_->flush();
}

bool Autoplay::ready_to_tap(const Engine& engine) const {
    return engine.frame() >= scene_frame_ + kSettleFrames && (!tapped_once_ || engine.frame() >= last_tap_frame_ + kTapGap);
}

bool Autoplay::tap(Engine& engine, const std::string& name) {
    SceneObject* element = ui_named(engine, name);
    if (element == nullptr || !fingers_.tap(engine, *element)) return false;
    last_tap_frame_ = engine.frame();
    tapped_once_ = true;
    return true;
}

void Autoplay::update() {
    Engine& engine = Engine::current();
    // A restart reloads the same scene: count loads, not names.
    const SceneManager& scenes = engine.scenes();
    if (scenes.loads() != scene_loads_ || scenes.current_name() != scene_name_) {
        scene_name_ = scenes.current_name();
        scene_loads_ = scenes.loads();
        scene_frame_ = engine.frame();
        tapped_once_ = false;
        fingers_.forget_all();
        target_.reset();
        progress_seen_.clear();
        progress_read_ = false;
        hop_until_ = 0.0;
        flying_ = false;
        phase_ = any_named(engine, "SuccessDialog") != nullptr ? Phase::Briefing : Phase::Menus;
    }
    if (finished_) return;
    if (advert(engine)) return;
    if (phase_ == Phase::Menus) {
        menus(engine, engine.scenes().current_name());
    } else {
        level(engine);
    }
}

bool Autoplay::advert(Engine& engine) {
    // Full-screen adverts as a player meets them: the advert covers the
    // screen, and its close button shows once it may be closed (a rewarded
    // video's after its countdown).
    static constexpr struct {
        const char* screen;
        const char* close;
        const char* kind;
    } kAdverts[] = {{"HouseRewardedVideo", "HouseRewardedClose", "rewarded video"},
                    {"HouseInterstitial", "HouseInterstitialClose", "interstitial"}};
    for (const auto& a : kAdverts) {
        if (ui_named(engine, a.screen) == nullptr) continue;
        if (advert_kind_.empty()) {
            advert_kind_ = a.kind;
            advert_since_ = engine.frame();
            advert_real_since_ = engine.clock.real_time;
            fingers_.release_stick(engine);
            ++adverts_met_;
        }
        // A moment to see the close button before pressing it.
        if (ui_named(engine, a.close) != nullptr && engine.frame() >= advert_since_ + kTapGap &&
            (!tapped_once_ || engine.frame() >= last_tap_frame_ + kTapGap)) {
            tap(engine, a.close);
        }
        return true;
    }
    if (!advert_kind_.empty()) {
        say(fmt::format("advert: {} closed after {:.1f} s", advert_kind_, engine.clock.real_time - advert_real_since_));
        advert_kind_.clear();
        // The screen below gets a moment before the next tap.
        last_tap_frame_ = engine.frame();
        tapped_once_ = true;
    }
    return false;
}

void Autoplay::menus(Engine& engine, const std::string& scene) {
    if (!ready_to_tap(engine)) return;
    // What a player sees decides, not the scene's name: the first of these
    // that is on screen is the next step toward a level.
    if (active_named(engine, "Loading") != nullptr) return;  // a level is on its way
    for (const char* step : {"ConsentOkButton", "PrivacyAcceptButton", "PrivacyNoticeCloseButton"}) {
        if (tap(engine, step)) return;
    }
    if (active_named(engine, "ExitDialog") != nullptr) {
        tap(engine, "NoButton");
        return;
    }
    for (const char* step : {"ContinueButton", "PlayButton", "SelectButton"}) {
        if (tap(engine, step)) return;
    }
    if (active_named(engine, "Group1Button") != nullptr) {
        groups(engine);
        return;
    }
    if (active_named(engine, "Level1Button") != nullptr) {
        levels(engine, scene);
        return;
    }
    // A screen off the way (the selection's side screen): back.
    tap(engine, "BackButton");
}

void Autoplay::groups(Engine& engine) {
    open_groups_.clear();
    for (int g = 3; g >= 1; --g) {
        SceneObject* button = active_named(engine, fmt::format("Group{}Button", g));
        if (button != nullptr && !locked(*button)) open_groups_.push_back(g);
    }
    if (open_groups_.empty()) return;
    int go = 0;
    if (chosen_group_ != 0) {
        go = chosen_group_;
    } else if (open_groups_.size() == 1) {
        go = chosen_group_ = open_groups_.front();
    } else {
        // Look into every open group not seen yet, then choose.
        for (int g : open_groups_) {
            if (best_in_group_[g] < 0) {
                go = g;
                break;
            }
        }
        if (go == 0) {
            for (int g : open_groups_) {
                if (go == 0 || best_in_group_[g] > best_in_group_[go]) go = g;
            }
            chosen_group_ = go;
        }
    }
    entering_group_ = go;
    tap(engine, fmt::format("Group{}Button", go));
}

void Autoplay::levels(Engine& engine, const std::string& scene) {
    // Level numbers of the group screens: group 2 starts at level index 5,
    // group 3 at 10 (the build order's level screens).
    const int first_index = scene == "MissionTwoLevels" ? 5 : scene == "MissionThreeLevels" ? 10 : 0;
    int best = 0;  // button number, 0 = none open
    for (int n = 10; n >= 1 && best == 0; --n) {
        SceneObject* button = active_named(engine, fmt::format("Level{}Button", n));
        if (button != nullptr && !locked(*button)) best = n;
    }
    const int group = entering_group_ != 0 ? entering_group_ : chosen_group_;
    if (group >= 1 && group <= 3) best_in_group_[group] = best > 0 ? first_index + best - 1 : -1;
    bool play = chosen_group_ == 0 || chosen_group_ == group;
    if (chosen_group_ == 0 && group != 0) {
        // The last group to look into is played at once when it is the best.
        for (int g : open_groups_) {
            if (g != group && (best_in_group_[g] < 0 || best_in_group_[g] > best_in_group_[group])) play = false;
        }
        if (play) chosen_group_ = group;
    }
    if (play && best > 0) {
        tap(engine, fmt::format("Level{}Button", best));
    } else {
        tap(engine, "BackButton");
    }
}

int Autoplay::level_number(Engine& engine) const {
    if (SceneObject* o = any_named(engine, "LevelText")) {
        if (const Text* text = o->get_component<Text>()) {
            const std::string shown = text->plain_text();
            const auto space = shown.rfind(' ');
            int n = 0;
            if (space != std::string::npos) {
                const char* first = shown.data() + space + 1;
                const char* last = shown.data() + shown.size();
                if (std::from_chars(first, last, n).ec == std::errc() && n > 0) return n;
            }
        }
    }
    return 0;
}

void Autoplay::result(Engine& engine, bool won, const std::string& reason) {
    LevelResult r;
    r.level = level_;
    r.won = won;
    r.reason = reason;
    r.game_seconds = engine.clock.time - level_start_time_;
    results_.push_back(r);
    if (won) {
        say(fmt::format("level {}: won in {:.1f} s of game time", level_, r.game_seconds));
        tries_ = 0;
        if (levels_to_win_ && levels_won() >= *levels_to_win_) finished_ = true;
    } else {
        say(fmt::format("level {}: failed ({})", level_, reason));
        if (tries_ >= kMaxTries) {
            gave_up_ = true;
            finished_ = true;
        }
    }
    fingers_.release_stick(engine);
    if (finished_) engine.platform().quit();
}

void Autoplay::level(Engine& engine) {
    struct Outcome {
        const char* dialog;
        bool won;
        const char* reason;
        const char* next;  // the button that goes on from it
    };
    static constexpr Outcome kOutcomes[] = {
        {"SuccessDialog", true, "", "SuccessNextButton"},
        {"FailedDialog", false, "destroyed", "FailRestartButton"},
        {"TimesUpDialog", false, "time's up", "TimesUpRestartButton"},
        {"GameOverDialog", false, "game over", "GameOverRestartButton"},
    };
    for (const Outcome& o : kOutcomes) {
        if (active_named(engine, o.dialog) == nullptr) continue;
        if (phase_ == Phase::Playing) {
            result(engine, o.won, o.reason);
            phase_ = Phase::Result;
            last_tap_frame_ = engine.frame() + kResultPause - kTapGap;
            tapped_once_ = true;
        }
        if (!finished_ && ready_to_tap(engine)) tap(engine, o.next);
        return;
    }
    if (phase_ == Phase::Result) return;  // the next scene is on its way

    if (!ready_to_tap(engine) && phase_ != Phase::Playing) return;
    if (active_named(engine, "PausePanel") != nullptr) {
        if (ready_to_tap(engine)) tap(engine, "ResumeButton");
        return;
    }
    if (phase_ == Phase::Briefing) {
        if (active_named(engine, "DirectionPanel") != nullptr) {
            tap(engine, "DirectionNextButton");
            return;
        }
        // The briefing shows first; the start button is under it until it goes.
        if (active_named(engine, "BriefingPanel") != nullptr) return;
        if (!tap(engine, "StartButton")) return;
        const int number = level_number(engine);
        if (number != level_) {
            level_ = number;
            tries_ = 0;
        }
        ++tries_;
        // Progress may change in this level: the next menu way looks afresh.
        open_groups_.clear();
        std::fill(std::begin(best_in_group_), std::end(best_in_group_), -1);
        entering_group_ = chosen_group_ = 0;
        level_start_time_ = engine.clock.time;
        next_rocket_ = next_gun_ = next_idle_shot_ = level_start_time_;
        watch_time_ = retarget_at_ = level_start_time_;
        phase_ = Phase::Playing;
        say(fmt::format("level {}: started", level_));
        return;
    }

    // Playing: the HUD's counter, as the player reads it.
    if (SceneObject* progress = any_named(engine, "ProgressText")) {
        const Text* text = progress->get_component<Text>();
        if (text != nullptr && (!progress_read_ || text->rich_text != progress_rich_ || text->text != progress_raw_)) {
            progress_raw_ = text->text;
            progress_rich_ = text->rich_text;
            progress_read_ = true;
            const std::string shown = text->plain_text();
            if (shown != progress_seen_) {
                const bool first = progress_seen_.empty();
                progress_seen_ = shown;
                if (!first && !shown.empty()) say(fmt::format("level {}: {} targets", level_, shown));
            }
        }
    }
    drive(engine);
}

SceneObject* Autoplay::current_form(Engine& engine) const {
    for (std::string_view name : kForms) {
        if (SceneObject* o = active_named(engine, name)) return o;
    }
    return nullptr;
}

SceneObject* Autoplay::nearest_target(Engine& engine, glm::vec3 from) const {
    SceneObject* best = nullptr;
    float best_distance = 0.0f;
    for (std::string_view tag : kCountedTags) {
        for (SceneObject* o : engine.find_all_with_tag(tag)) {
            if (!live(o) || !is_counted(*o)) continue;
            const glm::vec3 d = o->transform().position() - from;
            const float distance = glm::length(glm::vec2(d.x, d.z));
            if (best == nullptr || distance < best_distance) {
                best = o;
                best_distance = distance;
            }
        }
    }
    return best;
}

void Autoplay::drive(Engine& engine) {
    const double now = engine.clock.time;
    // The bot only looks (its presses reach the game next frame): the world
    // synced for its first ray holds for all the others this frame.
    std::optional<PhysicsWorld::SyncHold> hold;
    if (PhysicsWorld* physics = engine.get<PhysicsWorld>()) hold.emplace(*physics);
    SceneObject* form = current_form(engine);
    SceneObject* joystick = active_named(engine, "playerjoystick");
    if (form == nullptr) {
        // Between forms (a transformation plays): hands off.
        fingers_.release_stick(engine);
        return;
    }
    const glm::vec3 at = form->transform().position();

    // A hop over what blocks the way: climb, then land further on.
    if (flying_) {
        if (now >= hop_until_ && tap(engine, "LandButton")) {
            flying_ = false;
            watch_position_ = at;
            watch_time_ = now;
        }
    }

    SceneObject* target = target_.get();
    if (!live(target) || now >= retarget_at_) {
        target = nearest_target(engine, at);
        target_ = Ref<SceneObject>(target);
        retarget_at_ = now + kRetargetGap;
    }
    if (target == nullptr) {
        // Nothing left in sight: a shot now and then has the level judged.
        fingers_.release_stick(engine);
        if (now >= next_idle_shot_ && tap(engine, "FireButton")) next_idle_shot_ = now + kIdleShotGap;
        return;
    }

    // Bearings from the rocket nozzle when the form has one: the rocket
    // leaves from there, to the side of the form's centre.
    glm::vec3 from = at;
    for (const Transform* child : form->transform().children()) {
        if (child->object().name == "rocketnozzle") from = child->position();
    }
    const glm::vec3 to = target->transform().position() - from;
    const float distance = glm::length(glm::vec2(to.x, to.z));
    const glm::vec3 facing = form->transform().forward();
    const float heading = glm::degrees(std::atan2(facing.x, facing.z));
    const float wanted = glm::degrees(std::atan2(to.x, to.z));
    const float aim_error = wrap_degrees(wanted - heading);

    // Out of sight, or shot at too long for nothing: walk up close.
    if (target != engaged_.get()) {
        engaged_ = Ref<SceneObject>(target);
        engaged_since_ = now;
    }
    // Seen from the head and from the nozzle: a rocket leaving past a
    // building's corner bursts on it.
    const bool seen = in_sight(engine, *form, *target, at + glm::vec3(0.0f, 3.0f, 0.0f)) &&
                      (from == at || (in_sight(engine, *form, *target, from) && nozzle_clear(engine, *form, from)));
    const bool close_in = !seen || now - engaged_since_ > kEngageLimit;
    const float stand_off = close_in ? kCloseStandOff : kStandOff;
    // Out of sight the form walks on (round what hides the target) until it
    // sees it; in sight it turns to aim.
    const bool approach = !flying_ && (distance > stand_off || !seen);
    const float error = approach ? wrap_degrees(way_round(engine, *form, wanted, distance, detour_side_) - heading) : aim_error;

    glm::vec2 stick{std::clamp(error / kTurnFull, -1.0f, 1.0f), 0.0f};
    if (std::abs(error) > 0.5f && std::abs(stick.x) < kMinTurn) stick.x = std::copysign(kMinTurn, error);
    const bool walking = approach && std::abs(error) < kWalkCone;
    if (walking) stick.y = seen ? std::clamp((distance - stand_off) / 10.0f, 0.35f, 1.0f) : 1.0f;
    if (!flying_ && !close_in && distance < kTooClose) stick.y = -0.6f;
    if (joystick != nullptr) {
        fingers_.stick(engine, *joystick, stick);
    } else {
        fingers_.release_stick(engine);
    }

    if (trace_ && engine.frame() % 30 == 0) {
        std::fprintf(stderr, "t=%.1f form=%s at=(%.1f %.1f %.1f) target=%s at=(%.1f %.1f %.1f) dist=%.1f err=%.1f stick=(%.2f %.2f) joy=%d fly=%d seen=%d up=%.2f heading=%.1f\n",
                     now, form->name.c_str(), at.x, at.y, at.z, target->name.c_str(), target->transform().position().x,
                     target->transform().position().y, target->transform().position().z, distance, error, stick.x,
                     stick.y, joystick != nullptr, flying_, seen, form->transform().up().y, heading);
    }

    // Lined up: the target's half width seen from here, at least kAimCone.
    const float cone = std::max(kAimCone, glm::degrees(std::atan2(2.0f, std::max(distance, 1.0f))));
    if (std::abs(aim_error) <= cone && !flying_ && seen) {
        if (distance <= kRocketRange && now >= next_rocket_ && tap(engine, "FireButton")) next_rocket_ = now + kRocketGap;
        if (distance <= kGunRange && now >= next_gun_ && tap(engine, "GunButton")) next_gun_ = now + kGunGap;
    }

    // Walking and getting nowhere: something is in the way.
    if (!walking || flying_) {
        watch_position_ = at;
        watch_time_ = now;
    } else if (now >= watch_time_ + kBlockedCheck) {
        const glm::vec3 moved = at - watch_position_;
        if (glm::length(glm::vec2(moved.x, moved.z)) < kBlockedDistance && tap(engine, "TakeOffButton")) {
            flying_ = true;
            hop_until_ = now + kHopClimb;
        }
        watch_position_ = at;
        watch_time_ = now;
    }
}

}  // namespace ish
