#pragma once
// A list of listeners that code connects to an event (a button's click, a
// slider's value change). A listener may name its owner component: it is
// skipped and dropped once the owner is gone, so a listener never runs for a
// destroyed component. Listeners connected or disconnected while the signal
// is being emitted take effect from the next emission / at once respectively.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Connection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ish {

template <typename... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    [[nodiscard]] Connection connect(Listener fn) { return add(std::move(fn), nullptr); }
    [[nodiscard]] Connection connect(Component& owner, Listener fn) { return add(std::move(fn), &owner); }

    // Calls `run(owner, listener)` for each live listener in the order they
    // were connected; `owner` is nullptr for listeners without one. The caller
    // decides how a listener is run (the UI runs each inside Engine::safe_call).
    template <typename Runner>
    void for_each(Runner&& run) {
        auto slots = slots_;  // a listener may destroy the signal's owner
        const std::vector<uint64_t> ids = slots->snapshot();
        ++slots->emitting;
        for (uint64_t id : ids) {
            Slot* s = slots->find(id);
            if (s == nullptr) continue;
            Component* owner = nullptr;
            if (s->owned) {
                owner = s->owner.get();
                if (owner == nullptr) {
                    slots->remove(id);
                    continue;
                }
            }
            Listener fn = s->fn;  // the slot may be removed while it runs
            run(static_cast<const Component*>(owner), fn);
        }
        --slots->emitting;
        slots->compact();
    }
    // Calls every live listener directly (exceptions pass through).
    void emit(Args... args) {
        for_each([&](const Component*, const Listener& fn) { fn(args...); });
    }
    [[nodiscard]] std::size_t size() const { return slots_->live(); }
    void clear() { slots_->clear(); }

private:
    struct Slot {
        uint64_t id = 0;
        Listener fn;
        Ref<Component> owner;
        bool owned = false;
        bool removed = false;
    };
    struct Slots final : detail::SlotListBase {
        std::vector<Slot> items;
        uint64_t next_id = 1;
        int emitting = 0;

        void remove(uint64_t id) override {
            for (Slot& s : items) {
                if (s.id == id) s.removed = true;
            }
            compact();
        }
        [[nodiscard]] bool contains(uint64_t id) const override {
            for (const Slot& s : items) {
                if (s.id == id && !s.removed) return true;
            }
            return false;
        }
        Slot* find(uint64_t id) {
            for (Slot& s : items) {
                if (s.id == id && !s.removed) return &s;
            }
            return nullptr;
        }
        [[nodiscard]] std::vector<uint64_t> snapshot() const {
            std::vector<uint64_t> ids;
            for (const Slot& s : items) {
                if (!s.removed) ids.push_back(s.id);
            }
            return ids;
        }
        void compact() {
            if (emitting == 0) std::erase_if(items, [](const Slot& s) { return s.removed; });
        }
        void clear() {
            for (Slot& s : items) s.removed = true;
            compact();
        }
        [[nodiscard]] std::size_t live() const {
            std::size_t n = 0;
            for (const Slot& s : items) n += s.removed ? 0 : 1;
            return n;
        }
    };

    Connection add(Listener fn, Component* owner) {
        Slot s;
        s.id = slots_->next_id++;
        s.fn = std::move(fn);
        if (owner != nullptr) {
            s.owner = Ref<Component>(owner);
            s.owned = true;
        }
        const uint64_t id = s.id;
        slots_->items.push_back(std::move(s));
        return Connection(std::weak_ptr<detail::SlotListBase>(slots_), id);
    }

    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

}  // namespace ish
