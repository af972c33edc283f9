#pragma once
// Storage for scene objects and components: blocks of one size are carved one
// after another from larger chunks, so that the components of one type (and
// the scene objects) made in a row lie in a row in memory, and a frame hook
// pass over them reads memory in order instead of hopping over the heap. A
// freed block is reused by the next block taken from its pool.
//
// Memory once taken is kept for later blocks of its pool, not given back to
// the system. Like the object table, the pools are for the main thread only.
#include <cstddef>
#include <memory>
#include <vector>

namespace ish {

// Blocks of one size.
class SlotPool {
public:
    // Blocks of `size` bytes lying `align` bytes apart at the least (a power
    // of two from 8 to 64: 64 starts every block on a cache line of its own).
    SlotPool(std::size_t size, std::size_t align);
    // Frees every chunk: the blocks handed out must all be given back first.
    ~SlotPool();
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    // A block aligned to min(align, 64) bytes and at least 8. Throws
    // std::bad_alloc when out of memory.
    void* allocate();
    // Gives back a block this pool handed out.
    void release(void* block) noexcept;

    [[nodiscard]] std::size_t block_size() const { return size_; }
    // Blocks handed out and not yet given back.
    [[nodiscard]] std::size_t in_use() const { return in_use_; }

private:
    void grow();

    std::size_t size_;
    std::size_t stride_;
    void* free_ = nullptr;        // freed blocks, each holding the next one's address
    char* next_ = nullptr;        // the unused rest of the newest chunk
    char* end_ = nullptr;
    std::size_t chunk_bytes_;     // size of the next chunk (doubles up to a limit)
    std::size_t in_use_ = 0;
    std::vector<void*> chunks_;   // kept for the life of the pool
};

// Pools by block size (rounded up to 8 bytes).
class SlotPools {
public:
    // Blocks above this size come from the ordinary heap.
    static constexpr std::size_t kLargest = 4096;

    explicit SlotPools(std::size_t align) : align_(align) {}

    // The pool of blocks of `size` bytes (size <= kLargest).
    SlotPool& pool(std::size_t size);
    void* allocate(std::size_t size) { return size > kLargest ? ::operator new(size) : pool(size).allocate(); }
    // Gives back a block that allocate(size) returned, with the same size.
    void release(void* block, std::size_t size) noexcept;

    // The pools of scene objects, each on a cache line of its own.
    static SlotPools& objects();

private:
    std::size_t align_;
    std::vector<std::unique_ptr<SlotPool>> by_class_;  // by size / 8, made on first use
};

// Component storage: one pool per component type (types of one size do not
// share a row). Each block keeps its pool's address just past the component,
// where the component's size (known when it is deleted) finds it again.
namespace component_storage {
// The pool of a type's components (made on first use, never destroyed).
SlotPool& make_pool(std::size_t size);
template <typename T>
SlotPool& pool_of() {
    static SlotPool& pool = make_pool(sizeof(T));
    return pool;
}
// A block for a component of `size` bytes from `pool`, or from a pool of
// its size when none is given (components made by a plain new).
void* allocate(std::size_t size, SlotPool* pool);
// Gives back a block allocate(size, ...) returned, with the same size.
void release(void* block, std::size_t size) noexcept;
}  // namespace component_storage

}  // namespace ish
