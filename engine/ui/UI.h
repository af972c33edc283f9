#pragma once
// The UI system: layout of the canvases' elements, hit-testing and the
// dispatch of presses (order 10, after input, before audio).
//
// Draw order. Root canvases draw in increasing sorting order (equal orders in
// the order they were loaded); inside a canvas an element draws before its
// children and children in sibling order, so a later sibling, or a deeper
// element, lies on top. Only objects active in the scene take part.
//
// Presses. In phase 2 of every frame, for each touch of the input state (the
// mouse's emulated touch included): a touch that began is hit-tested against
// the draw order from the top: the first element containing the point, and
// not clipped away by a scroll panel above it, that is a raycast target (an
// enabled Image or Text with raycast_target on, or an enabled PointerTarget
// component such as Button, Slider or ScrollPanel) takes the press. The
// press then goes to the nearest enabled PointerTarget on that element or
// above it (PointerTarget.h); a taken press with no such target just stops
// there, so nothing behind it — other canvases, the 3D world — receives it.
// Moves of the finger become drags; when it lifts over the same button, the
// button clicks (Button.h). Code that reacts to touches or the pointer on its
// own (the 3D view, camera drags) asks touch_taken() / pointer_taken() and
// leaves taken presses alone.
//
// Units. Queries answer in window pixels (origin top left, y down), using the
// window size of the input state (Input::screen_size()).
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/input/Touch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <glm/glm.hpp>

#include <optional>
#include <vector>

namespace ish {

// One element of the UI in draw order (back to front), as the renderer and
// tests see it. The pointers are valid for the current frame only.
struct UIDrawItem {
    SceneObject* object = nullptr;
    ScreenRect rect;             // window pixels
    ScreenRect clip;             // window pixels; applies when `clipped`
    bool clipped = false;        // under a scroll panel: draw and hit only inside `clip`
    float scale = 1.0f;          // window pixels per canvas unit (multiply font sizes by it)
    Canvas* canvas = nullptr;    // its root canvas
    int canvas_index = 0;        // position of that canvas in draw order
    int depth = 0;               // 0 for the canvas object, 1 for its children, ...
    // Enabled components of the element (nullptr when absent or disabled):
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
    ScrollPanel* scroll_panel = nullptr;
    Component* pointer_target = nullptr;  // the first enabled PointerTarget component
};

struct UIParts;  // the UI components of one object (UI.cpp)

struct UIHit {
    SceneObject* element = nullptr;   // the top-most raycast target under the point
    Component* receiver = nullptr;    // the PointerTarget component the press goes to, if any
    // The object that receives a press there: the receiver's object, else the element.
    [[nodiscard]] SceneObject* receiving_object() const;
};

class UI final : public EngineSystem {
public:
    explicit UI(Engine& engine);

    // The UI of the running engine.
    [[nodiscard]] static UI& current();

    [[nodiscard]] int order() const override { return 10; }
    void begin_frame(Engine& engine) override;
    void scene_unloading(Engine& engine) override;

    // ---- Layout ---------------------------------------------------------------
    // The window size used for layout (Input::screen_size(); 1280×720 without input).
    [[nodiscard]] glm::vec2 screen_size() const;
    // The element's rectangle in window pixels, active or not; nullopt for an
    // object that is not under a canvas.
    [[nodiscard]] std::optional<ScreenRect> screen_rect(const SceneObject& object) const;
    [[nodiscard]] std::optional<glm::vec2> centre(const SceneObject& object) const;
    // The root canvas an object lies under, or nullptr.
    [[nodiscard]] Canvas* canvas_of(const SceneObject& object) const;
    // Every active element of every active canvas, back to front.
    [[nodiscard]] std::vector<UIDrawItem> draw_list() const;

    // ---- Hit testing ----------------------------------------------------------
    [[nodiscard]] UIHit hit_test(glm::vec2 point) const;
    // The object a press at `point` would go to (see UIHit), or nullptr when
    // no UI element lies there.
    [[nodiscard]] SceneObject* element_at(glm::vec2 point) const { return hit_test(point).receiving_object(); }
    [[nodiscard]] bool over_ui(glm::vec2 point) const { return hit_test(point).element != nullptr; }

    // ---- Presses of this frame ------------------------------------------------
    // The most recent press (of any touch) landed on a UI element.
    [[nodiscard]] bool last_press_taken() const { return last_press_taken_; }
    // The object that received the most recent press (nullptr when it landed
    // on no UI element or the object has gone).
    [[nodiscard]] SceneObject* last_press_receiver() const { return last_receiver_.get(); }
    // The touch with this id began on a UI element (false for unknown ids).
    [[nodiscard]] bool touch_taken(int touch_id) const;
    // The primary pointer's current (or just released) press began on a UI element.
    [[nodiscard]] bool pointer_taken() const;

    // A finger must move this far (window pixels) from where it went down
    // before a scroll panel takes the press over from a button inside it.
    float drag_threshold = 10.0f;

    // Canvases register themselves when they wake.
    void track(Canvas& canvas);
    void untrack(Canvas& canvas);

private:
    struct Press {
        int touch_id = 0;
        Ref<Component> handler;
        glm::vec2 press_position{0.0f};
        glm::vec2 last_position{0.0f};
        bool taken = false;
    };

    [[nodiscard]] std::vector<Canvas*> root_canvases() const;
    [[nodiscard]] ScreenRect child_rect(const SceneObject& child, const SceneObject* parent,
                                        const ScreenRect& parent_units) const;
    [[nodiscard]] ScreenRect child_rect(const SceneObject& child, const UIParts& parts,
                                        const ScrollPanel* parent_panel, const ScreenRect& parent_units) const;
    [[nodiscard]] SceneObject* root_canvas_object(const SceneObject& object) const;
    [[nodiscard]] Component* receiver_for(SceneObject& element, bool drag_only, const SceneObject* above) const;
    void visit(SceneObject& object, const UIParts& parts, const ScreenRect& units, const ScreenRect& clip,
               bool clipped, float scale, Canvas* canvas, int canvas_index, int depth,
               std::vector<UIDrawItem>& out) const;
    [[nodiscard]] PointerEvent event_for(const Press& p, Component& handler, glm::vec2 position) const;
    void send(Component& handler, const char* hook, void (PointerTarget::*fn)(const PointerEvent&),
              const PointerEvent& e);
    void press_began(const Touch& t);
    void press_moved(Press& p, glm::vec2 position);
    void press_ended(Press& p, glm::vec2 position, bool canceled);
    void wheel(float notches, glm::vec2 position);
    void clamp_scroll(ScrollPanel& panel);
    [[nodiscard]] Press* find_press(int touch_id);

    Engine& engine_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Press> presses_;
    bool last_press_taken_ = false;
    Ref<SceneObject> last_receiver_;
};

}  // namespace ish
