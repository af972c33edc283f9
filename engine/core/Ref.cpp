#include "engine/core/Ref.h"

namespace ish {

ObjectTable& ObjectTable::make() {
    // Never destroyed: objects held in static storage may outlive any order
    // of static destruction.
    if (table_ == nullptr) table_ = new ObjectTable();
    return *table_;
}

uint32_t ObjectTable::add(Object* object) {
    if (!free_.empty()) {
        const uint32_t index = free_.back();
        free_.pop_back();
        slots_[index].object = object;
        return index;
    }
    slots_.push_back(Slot{object, 1});
    return static_cast<uint32_t>(slots_.size() - 1);
}

void ObjectTable::remove(uint32_t index) {
    if (index == 0 || index >= slots_.size()) return;
    Slot& s = slots_[index];
    s.object = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;  // zero stays the empty handle's
    free_.push_back(index);
}

}  // namespace ish
