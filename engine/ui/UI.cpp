/*
 * Lays out canvas trees, lists their elements in drawing order and routes touches and the wheel to
 * components. Drawing and hit testing share draw_list, so what is pressed matches what is drawn;
 * the list is rebuilt on each call. begin_frame turns touch phases into presses: a press is bound
 * to a receiver when it begins, keeps it while the finger moves, and may hand it over to a
 * dragging ancestor. Layout works in canvas units, while clips, hit tests and events use window
 * pixels.
 */
#include "engine/ui/UI.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/ui/SafeArea.h"

#include <algorithm>
#include <stdexcept>

namespace ish {

ISH_REGISTER_SYSTEM(UI);

namespace {

// What a component is to the UI, as bits: the answer depends on its C++ type
// only, so it is worked out (with dynamic casts) once per registered type and
// kept in a small direct-mapped table: layout and hit tests run every frame a
// finger moves, over every element of every canvas.
enum PartKind : uint16_t {
    // Each kind needs a bit of its own. A new kind also needs its cast in kinds_of and, to be
    // found on an object, its pointer in UIParts and its line in parts_of.
    kImage = 1,
    kText = 2,
    kButton = 4,
    kSlider = 8,
    kScrollPanel = 16,
    kRectTransform = 32,
    kCanvas = 64,
    kPointerTarget = 128,
    kSafeArea = 256,
};

// Two types that hash to the same entry simply overwrite each other. The full type pointer is
// compared before an entry is used, so a collision costs repeated casts but never gives a wrong
// answer.
uint16_t kinds_of(const Component& c) {
    struct Entry {
        const TypeInfo* type = nullptr;
        uint16_t kinds = 0;
    };
    static Entry table[256];  // the UI runs on the main thread only
    const TypeInfo* type = &c.type();
    // Type records lie some hundred bytes apart: a multiplicative hash
    // spreads them over the table (their low address bits would not).
    Entry& e = table[(reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >> 56];
    if (e.type == type) return e.kinds;
    uint16_t k = 0;
    if (dynamic_cast<const Image*>(&c) != nullptr) k |= kImage;
    if (dynamic_cast<const Text*>(&c) != nullptr) k |= kText;
    if (dynamic_cast<const Button*>(&c) != nullptr) k |= kButton;
    if (dynamic_cast<const Slider*>(&c) != nullptr) k |= kSlider;
    if (dynamic_cast<const ScrollPanel*>(&c) != nullptr) k |= kScrollPanel;
    if (dynamic_cast<const RectTransform*>(&c) != nullptr) k |= kRectTransform;
    if (dynamic_cast<const Canvas*>(&c) != nullptr) k |= kCanvas;
    if (dynamic_cast<const PointerTarget*>(&c) != nullptr) k |= kPointerTarget;
    if (dynamic_cast<const SafeArea*>(&c) != nullptr) k |= kSafeArea;
    e = Entry{type, k};
    return k;
}

}  // namespace

// The UI components of one object: of each kind the first one (as
// get_component finds it, enabled or not), and the first enabled PointerTarget.
struct UIParts {
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
    ScrollPanel* scroll_panel = nullptr;
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    SafeArea* safe_area = nullptr;
    Component* pointer_target = nullptr;

    template <typename T>
    static T* if_enabled(T* c) {
        return c != nullptr && c->enabled() ? c : nullptr;
    }
};

namespace {

// Gathers everything in one pass over the components, so that layout does not search the object
// once per kind. The static casts rely on kinds_of having confirmed the type with a dynamic cast.
UIParts parts_of(const SceneObject& o) {
    UIParts p;
    for (const auto& owned : o.components()) {
        Component* c = owned.get();
        const uint16_t k = kinds_of(*c);
        if (k == 0) continue;
        if ((k & kImage) != 0 && p.image == nullptr) p.image = static_cast<Image*>(c);
        if ((k & kText) != 0 && p.text == nullptr) p.text = static_cast<Text*>(c);
        if ((k & kButton) != 0 && p.button == nullptr) p.button = static_cast<Button*>(c);
        if ((k & kSlider) != 0 && p.slider == nullptr) p.slider = static_cast<Slider*>(c);
        if ((k & kScrollPanel) != 0 && p.scroll_panel == nullptr) p.scroll_panel = static_cast<ScrollPanel*>(c);
        if ((k & kRectTransform) != 0 && p.rect == nullptr) p.rect = static_cast<RectTransform*>(c);
        if ((k & kCanvas) != 0 && p.canvas == nullptr) p.canvas = static_cast<Canvas*>(c);
        if ((k & kSafeArea) != 0 && p.safe_area == nullptr) p.safe_area = static_cast<SafeArea*>(c);
        if ((k & kPointerTarget) != 0 && p.pointer_target == nullptr && c->enabled()) p.pointer_target = c;
    }
    return p;
}

bool has_canvas(const SceneObject& o) {
    for (const auto& c : o.components()) {
        if ((kinds_of(*c) & kCanvas) != 0) return true;
    }
    return false;
}

// Looks only at the component get_component returns: if that one is disabled the result is null,
// even when another of the same type is enabled.
template <typename T>
T* enabled_component(const SceneObject& o) {
    T* c = o.get_component<T>();
    return c != nullptr && c->enabled() ? c : nullptr;
}

bool is_raycast_target(const UIDrawItem& item) {
    return (item.image != nullptr && item.image->raycast_target) || (item.text != nullptr && item.text->raycast_target) ||
           item.pointer_target != nullptr;
}

}  // namespace

// The receiver may sit on an ancestor of the element that was hit, as when a label inside a button
// is pressed; without a receiver the element itself is reported.
SceneObject* UIHit::receiving_object() const {
    if (receiver != nullptr) return &receiver->object();
    return element;
}

UI::UI(Engine& engine) : engine_(engine) {}

UI& UI::current() {
    UI* ui = Engine::current().get<UI>();
    if (ui == nullptr) throw std::logic_error("the UI module is not part of this program");
    return *ui;
}

glm::vec2 UI::screen_size() const {
    if (const Input* input = engine_.get<Input>()) return input->screen_size();
    return {1280.0f, 720.0f};
}

// A canvas is kept once only; a duplicate would make root_canvases return it twice and its whole
// tree be drawn twice.
void UI::track(Canvas& canvas) {
    const Ref<Canvas> ref(&canvas);
    if (std::find(canvases_.begin(), canvases_.end(), ref) == canvases_.end()) canvases_.push_back(ref);
}

void UI::untrack(Canvas& canvas) {
    const Ref<Canvas> ref(&canvas);
    // References whose canvas is already gone are swept out in the same pass.
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return c == ref || c.empty(); });
}

// ---- Layout ------------------------------------------------------------------

SceneObject* UI::root_canvas_object(const SceneObject& object) const {
    const SceneObject* root = nullptr;
    // The climb goes on to the top and keeps the last match, so the outermost canvas wins.
    // has_canvas ignores the enabled flag: a canvas below a disabled one still counts as nested
    // and does not become a root of its own.
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        if (has_canvas(t->object())) root = &t->object();
    }
    return const_cast<SceneObject*>(root);
}

Canvas* UI::canvas_of(const SceneObject& object) const {
    SceneObject* root = root_canvas_object(object);
    return root != nullptr ? root->get_component<Canvas>() : nullptr;
}

ScreenRect UI::child_rect(const SceneObject& child, const SceneObject* parent, const ScreenRect& parent_units) const {
    const UIParts parts = parts_of(child);
    return child_rect(child, parts, parent != nullptr ? UIParts::if_enabled(parts_of(*parent).scroll_panel) : nullptr,
                      parent_units);
}

// The order of steps matters. The base rectangle comes from the safe area, else from the
// RectTransform, else it is the parent's. Growth to the text height follows, and the scroll shift
// comes last because its limits depend on the grown height.
ScreenRect UI::child_rect(const SceneObject& child, const UIParts& parts, const ScrollPanel* parent_panel,
                          const ScreenRect& parent_units) const {
    ScreenRect r = parent_units;
    if (const SafeArea* safe = UIParts::if_enabled(parts.safe_area)) {
        const glm::vec2 screen = screen_size();
        const Canvas* canvas = canvas_of(child);
        r = safe->area(parent_units, screen, canvas != nullptr ? canvas->scale_factor(screen) : 1.0f);
    } else if (const RectTransform* rt = parts.rect) {
        r = rt->rect_in(parent_units);
    }
    if (const Text* text = UIParts::if_enabled(parts.text); text != nullptr && text->fit_height) {
        r.max.y = std::max(r.max.y, r.min.y + text->measured_height());
    }
    if (parent_panel != nullptr && parent_panel->content.get() == &child) {
        // The offset is clamped again here, so a stale one cannot push the content out of range.
        // In a panel 400 units high with content of 1000 starting at its top, an offset of 700
        // becomes 600, and the content spans -600..400.
        r = r.offset(-parent_panel->clamped_offset(r, parent_units));
    }
    return r;
}

// Rectangles depend on their parents, so the chain is gathered upwards and then walked from the
// root down. The root itself has an empty chain and gets the canvas rectangle. Active flags are
// not checked, so a hidden object is measured too.
std::optional<ScreenRect> UI::screen_rect(const SceneObject& object) const {
    SceneObject* root = root_canvas_object(object);
    if (root == nullptr) return std::nullopt;
    std::vector<const SceneObject*> chain;  // object up to (not including) the root
    for (const SceneObject* o = &object; o != root; o = &o->transform().parent()->object()) chain.push_back(o);
    const Canvas* canvas = root->get_component<Canvas>();
    const glm::vec2 screen = screen_size();
    const float scale = canvas->scale_factor(screen);
    ScreenRect units = canvas->canvas_rect(screen);
    const SceneObject* parent = root;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        units = child_rect(**it, parent, units);
        parent = *it;
    }
    return units.scaled(scale);
}

std::optional<glm::vec2> UI::centre(const SceneObject& object) const {
    auto r = screen_rect(object);
    if (!r) return std::nullopt;
    return r->centre();
}

std::vector<Canvas*> UI::root_canvases() const {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* c = ref.get();
        if (c == nullptr || !c->is_active_and_enabled()) continue;
        if (root_canvas_object(c->object()) != &c->object()) continue;  // nested: a plain element
        out.push_back(c);
    }
    // The stable sort keeps canvases of equal sorting_order in the order they were tracked, so the
    // later one is drawn, and hit, on top.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sorting_order < b->sorting_order; });
    return out;
}

// Appends the element before its children, so parents lie beneath their children and earlier
// siblings beneath later ones. hit_test relies on this order when it reads the list backwards.
void UI::visit(SceneObject& object, const UIParts& parts, const ScreenRect& units, const ScreenRect& clip, bool clipped,
               float scale, Canvas* canvas, int canvas_index, int depth, std::vector<UIDrawItem>& out) const {
    UIDrawItem item;
    item.object = &object;
    item.rect = units.scaled(scale);
    item.clip = clip;
    item.clipped = clipped;
    item.scale = scale;
    item.canvas = canvas;
    item.canvas_index = canvas_index;
    item.depth = depth;
    item.image = UIParts::if_enabled(parts.image);
    item.text = UIParts::if_enabled(parts.text);
    item.button = UIParts::if_enabled(parts.button);
    item.slider = UIParts::if_enabled(parts.slider);
    item.scroll_panel = UIParts::if_enabled(parts.scroll_panel);
    item.pointer_target = parts.pointer_target;
    out.push_back(item);

    ScreenRect child_clip = clip;
    bool child_clipped = clipped;
    if (item.scroll_panel != nullptr) {
        // The panel's own item keeps the outer clip; only its descendants are cut to its
        // rectangle. Nested panels intersect: 0..300 inside a clip of 100..500 leaves 100..300.
        child_clip = clipped ? clip.intersect(item.rect) : item.rect;
        child_clipped = true;
    }
    for (Transform* t : object.transform().children()) {
        SceneObject& child = t->object();
        if (!child.active_self()) continue;
        const UIParts child_parts = parts_of(child);
        visit(child, child_parts, child_rect(child, child_parts, item.scroll_panel, units), child_clip, child_clipped,
              scale, canvas, canvas_index, depth + 1, out);
    }
}

std::vector<UIDrawItem> UI::draw_list() const {
    std::vector<UIDrawItem> out;
    const glm::vec2 screen = screen_size();
    int index = 0;
    for (Canvas* canvas : root_canvases()) {
        visit(canvas->object(), parts_of(canvas->object()), canvas->canvas_rect(screen), ScreenRect{}, false,
              canvas->scale_factor(screen), canvas, index++, 0, out);
    }
    return out;
}

// ---- Hit testing -------------------------------------------------------------

Component* UI::receiver_for(SceneObject& element, bool drag_only, const SceneObject* above) const {
    const SceneObject* root = root_canvas_object(element);
    bool searching = above == nullptr;
    for (Transform* t = &element.transform(); t != nullptr; t = t->parent()) {
        SceneObject& o = t->object();
        if (searching) {
            for (const auto& c : o.components()) {
                if (!c->enabled()) continue;
                auto* pt = dynamic_cast<PointerTarget*>(c.get());
                if (pt == nullptr || !pt->accepts_press()) continue;
                if (drag_only && !pt->wants_drag()) continue;
                return c.get();
            }
        }
        // Set after the component search, so the object `above` itself is excluded and the search
        // starts at its parent.
        if (&o == above) searching = true;
        if (&o == root) break;
    }
    return nullptr;
}

UIHit UI::hit_test(glm::vec2 point) const {
    const std::vector<UIDrawItem> items = draw_list();
    // Runs from the topmost item down. The first raycast target under the point ends the search
    // even if no component receives the press, so a plain image with raycast_target on shields
    // what lies beneath it.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!is_raycast_target(*it)) continue;
        if (!it->rect.contains(point)) continue;
        if (it->clipped && !it->clip.contains(point)) continue;
        UIHit hit;
        hit.element = it->object;
        hit.receiver = receiver_for(*it->object, false, nullptr);
        return hit;
    }
    return {};
}

// Answers with what was decided when the press began; sliding off the element or losing the
// handler does not change it.
bool UI::touch_taken(int touch_id) const {
    for (const Press& p : presses_) {
        if (p.touch_id == touch_id) return p.taken;
    }
    return false;
}

bool UI::pointer_taken() const {
    const Input* input = engine_.get<Input>();
    if (input == nullptr) return false;
    const int id = input->pointer_touch_id();
    return id >= 0 && touch_taken(id);
}

// ---- Dispatch ----------------------------------------------------------------

UI::Press* UI::find_press(int touch_id) {
    for (Press& p : presses_) {
        if (p.touch_id == touch_id) return &p;
    }
    return nullptr;
}

// Scale and rectangle belong to the handler, not to the element that was hit: pressing a label
// inside a button yields the button's rectangle. Both are worked out anew for each event, so they
// follow layout changes during a press.
PointerEvent UI::event_for(const Press& p, Component& handler, glm::vec2 position) const {
    PointerEvent e;
    e.touch_id = p.touch_id;
    e.position = position;
    e.press_position = p.press_position;
    if (const Canvas* canvas = canvas_of(handler.object())) e.canvas_scale = canvas->scale_factor(screen_size());
    if (auto r = screen_rect(handler.object())) e.target_rect = *r;
    return e;
}

void UI::send(Component& handler, const char* hook, void (PointerTarget::*fn)(const PointerEvent&),
              const PointerEvent& e) {
    auto* pt = dynamic_cast<PointerTarget*>(&handler);
    if (pt == nullptr) return;
    engine_.safe_call(&handler, hook, [&] { (pt->*fn)(e); });
}

void UI::press_began(const Touch& t) {
    // Keeps one record per touch id, since find_press and touch_taken stop at the first match.
    std::erase_if(presses_, [&](const Press& p) { return p.touch_id == t.id; });
    const UIHit hit = hit_test(t.position);
    Press p;
    p.touch_id = t.id;
    p.press_position = p.last_position = t.position;
    p.taken = hit.element != nullptr;
    p.handler = Ref<Component>(hit.receiver);
    // Stored before the handler is called, so touch_taken already answers for this touch inside
    // on_pointer_down.
    presses_.push_back(p);
    last_press_taken_ = p.taken;
    last_receiver_ = Ref<SceneObject>(hit.receiving_object());
    if (hit.receiver != nullptr) {
        send(*hit.receiver, "on_pointer_down", &PointerTarget::on_pointer_down, event_for(p, *hit.receiver, t.position));
    }
}

void UI::press_moved(Press& p, glm::vec2 position) {
    Component* handler = p.handler.get();
    if (handler == nullptr) return;
    glm::vec2 delta = position - p.last_position;
    p.last_position = position;
    auto* pt = dynamic_cast<PointerTarget*>(handler);
    // Only a handler that does not want drags can lose its press this way; a slider or panel that
    // wants them keeps it. The distance is measured from the press position in window pixels, so
    // slow movement adds up over frames.
    if (pt != nullptr && !pt->wants_drag() && glm::distance(position, p.press_position) > drag_threshold) {
        // A scroll panel above the button takes the drag over.
        if (Component* taker = receiver_for(handler->object(), true, &handler->object())) {
            // The old handler is told of the cancellation before the new one hears of the press,
            // so the two never hold it together.
            PointerEvent cancel = event_for(p, *handler, position);
            cancel.canceled = true;
            send(*handler, "on_pointer_up", &PointerTarget::on_pointer_up, cancel);
            p.handler = Ref<Component>(taker);
            handler = taker;
            send(*handler, "on_pointer_down", &PointerTarget::on_pointer_down, event_for(p, *handler, p.press_position));
            // The new handler has seen none of the movement so far and gets all of it. For a press
            // at y 500 that moved to 504 and is taken over at 520, the delta is 20, not 16, so the
            // content catches up with the finger.
            delta = position - p.press_position;
        }
    }
    PointerEvent e = event_for(p, *handler, position);
    e.delta = delta;
    // Compares receivers rather than elements, so moving from a button onto its own label still
    // counts as over it.
    e.over_target = hit_test(position).receiver == handler;
    send(*handler, "on_pointer_drag", &PointerTarget::on_pointer_drag, e);
    // Scrolling only adds to the offset. Without this step the excess would pile up at an edge,
    // and dragging back would have to use it up before anything moved. With a range of 0..300, 290
    // plus 50 is stored as 300.
    if (auto* panel = dynamic_cast<ScrollPanel*>(handler)) clamp_scroll(*panel);
}

void UI::press_ended(Press& p, glm::vec2 position, bool canceled) {
    Component* handler = p.handler.get();
    if (handler == nullptr) return;
    // Cleared before the callback, so a press ends once: after a cancellation for an inactive
    // handler, the touch's own end finds no handler and returns.
    p.handler.reset();
    PointerEvent e = event_for(p, *handler, position);
    e.delta = position - p.last_position;
    e.canceled = canceled;
    e.over_target = !canceled && hit_test(position).receiver == handler;
    send(*handler, "on_pointer_up", &PointerTarget::on_pointer_up, e);
}

// Stores the offset limited to the current layout. Content that is unset or not a direct child of
// the panel resets it to zero, matching child_rect, which shifts direct children only.
void UI::clamp_scroll(ScrollPanel& panel) {
    SceneObject* content = panel.content.get();
    auto viewport_px = screen_rect(panel.object());
    const Canvas* canvas = canvas_of(panel.object());
    if (!viewport_px || canvas == nullptr) return;
    const float scale = canvas->scale_factor(screen_size());
    // Back from pixels to canvas units, the unit of the offset and of the text height.
    const ScreenRect viewport = viewport_px->scaled(1.0f / scale);
    if (content == nullptr || content->transform().parent() != &panel.object().transform()) {
        panel.set_offset(glm::vec2(0.0f));
        return;
    }
    // The content's rectangle before scrolling.
    ScreenRect r = viewport;
    if (const auto* rt = content->get_component<RectTransform>()) r = rt->rect_in(viewport);
    if (const Text* text = enabled_component<Text>(*content); text != nullptr && text->fit_height) {
        r.max.y = std::max(r.max.y, r.min.y + text->measured_height());
    }
    panel.set_offset(panel.clamped_offset(r, viewport));
}

void UI::wheel(float notches, glm::vec2 position) {
    const UIHit hit = hit_test(position);
    if (hit.element == nullptr) return;
    for (Transform* t = &hit.element->transform(); t != nullptr; t = t->parent()) {
        ScrollPanel* panel = enabled_component<ScrollPanel>(t->object());
        if (panel == nullptr) continue;
        // A positive notch lowers the offset, towards the top: +1 with a step of 60 scrolls by
        // -60.
        const float d = -notches * panel->wheel_step;
        // The wheel moves one axis: vertical when the panel allows it, even if it also scrolls
        // sideways, otherwise horizontal.
        panel->scroll_by(panel->vertical ? glm::vec2(0.0f, d) : glm::vec2(d, 0.0f));
        clamp_scroll(*panel);
        // The nearest enabled panel uses up the wheel; an outer panel stays still even when the
        // inner one is already at its end.
        return;
    }
}

void UI::begin_frame(Engine& engine) {
    const Input* input = engine.get<Input>();
    if (input == nullptr) return;
    // An idle frame ends here. Remaining presses keep the frame going even without touches, so
    // that their records are still cleaned up below.
    if (input->touches().empty() && presses_.empty() && input->scroll_delta() == 0.0f) return;

    // Handlers that stopped being active lose their press (canceled).
    for (Press& p : presses_) {
        Component* h = p.handler.get();
        if (h != nullptr && !h->is_active_and_enabled()) press_ended(p, p.last_position, true);
    }
    // Presses whose touch has gone without an end (never expected) are dropped.
    std::erase_if(presses_, [&](const Press& p) { return input->touch(p.touch_id) == nullptr; });

    // Handlers run inside the loop, so it walks a copy that changes to the input's own list cannot
    // disturb.
    const std::vector<Touch> touches(input->touches().begin(), input->touches().end());
    for (const Touch& t : touches) {
        switch (t.phase) {
            case TouchPhase::Began: press_began(t); break;
            case TouchPhase::Moved:
                if (Press* p = find_press(t.id)) press_moved(*p, t.position);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                // The record stays for this frame so touch_taken() answers
                // for the release; it goes when the touch does.
                if (Press* p = find_press(t.id)) press_ended(*p, t.position, t.phase == TouchPhase::Canceled);
                break;
            case TouchPhase::Stationary: break;
        }
    }
    // Comes after the touches, so the wheel's hit test sees the layout their handlers left behind.
    if (input->scroll_delta() != 0.0f) wheel(input->scroll_delta(), input->pointer_position());
}

void UI::scene_unloading(Engine&) {
    // The objects go; their presses end without callbacks.
    presses_.clear();
    // Forgotten together with the presses, so that code asking afterwards gets no answer from the
    // old scene.
    last_receiver_.reset();
    last_press_taken_ = false;
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return c.empty(); });
}

}  // namespace ish
