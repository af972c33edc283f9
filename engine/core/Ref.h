#pragma once
// Handles to engine objects: {slot index, generation}. A slot's generation is
// bumped when its object is destroyed, so a stale handle resolves to empty
// instead of dangling. Index 0 is never used: a zero handle is empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ish {

class Object;

// Thrown by Ref::require() on an empty handle. The engine catches it at the edge
// of every callback (frame hook, delayed call, routine step, button click),
// logs one line naming the component and the field, and goes on.
class MissingReference {
public:
    explicit MissingReference(std::string_view what) : what_(what) {}
    [[nodiscard]] const std::string& what() const { return what_; }

private:
    std::string what_;
};

// The table every engine object is registered in. One per process; objects of
// every scene, templates and components share it.
class ObjectTable {
public:
    // Inline: every handle resolve goes through it. The table is made on
    // first use (objects in static storage may come before any other
    // initialiser) and never destroyed.
    static ObjectTable& instance() {
        if (table_ == nullptr) [[unlikely]] return make();
        return *table_;
    }

    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };

    uint32_t add(Object* object);
    void remove(uint32_t index);
    [[nodiscard]] Object* resolve(uint32_t index, uint32_t generation) const {
        if (index == 0 || index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        return s.generation == generation ? s.object : nullptr;
    }
    [[nodiscard]] uint32_t generation(uint32_t index) const { return slots_[index].generation; }

    // The table as it stands, for resolving many handles in a row: the slots'
    // address and count are read once, not again after every store the
    // caller makes. Valid until an object is created.
    struct View {
        const Slot* slots;
        std::size_t count;
        [[nodiscard]] Object* resolve(uint32_t index, uint32_t generation) const {
            if (index == 0 || index >= count) return nullptr;
            const Slot& s = slots[index];
            return s.generation == generation ? s.object : nullptr;
        }
    };
    [[nodiscard]] View view() const { return View{slots_.data(), slots_.size()}; }
    [[nodiscard]] std::size_t live_count() const { return slots_.size() - 1 - free_.size(); }

private:
    ObjectTable() { slots_.emplace_back(); }
    static ObjectTable& make();
    static inline ObjectTable* table_ = nullptr;  // constant-initialised: no start-up order to follow
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

// The common base of scene objects and components: owns a slot in the table.
class Object {
public:
    Object() : slot_(ObjectTable::instance().add(this)) {}
    virtual ~Object() { ObjectTable::instance().remove(slot_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    [[nodiscard]] uint32_t slot() const { return slot_; }
    [[nodiscard]] uint32_t generation() const { return ObjectTable::instance().generation(slot_); }

private:
    uint32_t slot_;
};

// A weak, typed handle. Copyable, comparable, cheap to resolve.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object != nullptr) {
            index_ = object->slot();
            generation_ = object->generation();
        }
    }
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : index_(other.index()), generation_(other.generation()) {}

    // The object, or nullptr when empty or destroyed.
    [[nodiscard]] T* get() const {
        return static_cast<T*>(ObjectTable::instance().resolve(index_, generation_));
    }
    // The object; throws MissingReference naming `what` (a field name) when empty.
    T& require(std::string_view what = "reference") const {
        T* p = get();
        if (p == nullptr) throw MissingReference(what);
        return *p;
    }
    T* operator->() const { return &require(); }
    T& operator*() const { return require(); }
    // Whether the object lives (T need not be a complete type here).
    explicit operator bool() const { return ObjectTable::instance().resolve(index_, generation_) != nullptr; }
    [[nodiscard]] bool empty() const { return !static_cast<bool>(*this); }
    // True for a handle that was never set (as opposed to one whose object died).
    [[nodiscard]] bool unset() const { return index_ == 0; }

    // Casts to a related type; empty when the object is not a U.
    template <typename U>
    [[nodiscard]] Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    [[nodiscard]] uint32_t index() const { return index_; }
    [[nodiscard]] uint32_t generation() const { return generation_; }
    friend bool operator==(const Ref& a, const Ref& b) {
        return a.index_ == b.index_ && a.generation_ == b.generation_;
    }
    void reset() { index_ = 0; generation_ = 0; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace ish
