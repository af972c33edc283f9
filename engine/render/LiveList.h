#pragma once
// The enabled components of one kind that the renderer draws, kept up to date
// from their on_enable / on_disable hooks so a frame never walks the whole
// scene to find them. Entries are handles; a component that died without its
// on_disable (an engine torn down mid-frame) resolves empty and is dropped.
#include "engine/core/Ref.h"

#include <cstddef>
#include <vector>

namespace ish {

template <typename T>
class LiveList {
public:
    // `slot` is the component's own index field, -1 while not listed.
    void add(T& item, int& slot) {
        if (slot >= 0 && slot < static_cast<int>(items_.size()) && items_[static_cast<std::size_t>(slot)].get() == &item) return;
        slot = static_cast<int>(items_.size());
        items_.emplace_back(&item);
    }
    void remove(T& item, int& slot) {
        if (slot < 0 || slot >= static_cast<int>(items_.size()) || items_[static_cast<std::size_t>(slot)].get() != &item) {
            slot = -1;
            return;
        }
        const auto at = static_cast<std::size_t>(slot);
        items_[at] = items_.back();
        items_.pop_back();
        if (at < items_.size()) {
            if (T* moved = items_[at].get()) moved->live_slot_ = slot;
        }
        slot = -1;
    }
    // Calls fn(T&) for every live entry, dropping dead ones.
    template <typename Fn>
    void for_each(Fn&& fn) {
        for (std::size_t i = 0; i < items_.size();) {
            T* item = items_[i].get();
            if (item == nullptr) {
                items_[i] = items_.back();
                items_.pop_back();
                if (i < items_.size()) {
                    if (T* moved = items_[i].get()) moved->live_slot_ = static_cast<int>(i);
                }
                continue;
            }
            fn(*item);
            ++i;
        }
    }
    [[nodiscard]] T* first() {
        T* out = nullptr;
        for_each([&](T& t) {
            if (out == nullptr) out = &t;
        });
        return out;
    }
    [[nodiscard]] std::size_t size() const { return items_.size(); }

    // The list of every enabled T of the process.
    static LiveList& instance() {
        static LiveList list;
        return list;
    }

private:
    std::vector<Ref<T>> items_;
};

}  // namespace ish
