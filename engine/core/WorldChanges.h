#pragma once
// A count of the changes to where objects are and whether they are there. It
// goes up on every change that may move a world position (a move, a new
// parent, a turn or a scale of a transform that has children), on every
// change of whether an object is active in the scene and on every removal of
// an object. Code that works something out from world positions and activity
// alone (an enemy's view of its targets) may keep the result for as long as
// the count stays the same. One count for the process: an engine runs on one
// thread, as the object table it shares with the others does.
#include <cstdint>

namespace ish {

class WorldChanges {
public:
    [[nodiscard]] static uint64_t count() { return count_; }
    static void note() { ++count_; }

private:
    static inline uint64_t count_ = 0;
};

}  // namespace ish
