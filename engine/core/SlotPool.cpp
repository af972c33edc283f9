#include "engine/core/SlotPool.h"

#include <algorithm>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ISH_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ISH_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ISH_POISON(p, n) ((void)(p), (void)(n))
#define ISH_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace ish {
namespace {
// Chunks start on a cache line; the first of a pool holds a few blocks, and
// each next one twice as many, up to this many bytes.
constexpr std::size_t kChunkAlign = 64;
constexpr std::size_t kFirstChunk = 2048;
constexpr std::size_t kLargestChunk = 256 * 1024;
}  // namespace

SlotPool::SlotPool(std::size_t size, std::size_t align)
    : size_(size), stride_((std::max<std::size_t>(size, 8) + align - 1) / align * align), chunk_bytes_(kFirstChunk) {}

SlotPool::~SlotPool() {
    for (void* chunk : chunks_) {
        ::operator delete(chunk, std::align_val_t{kChunkAlign});
    }
}

void SlotPool::grow() {
    std::size_t bytes = chunk_bytes_ < stride_ ? stride_ : chunk_bytes_;
    void* chunk = ::operator new(bytes, std::align_val_t{kChunkAlign});
    chunks_.push_back(chunk);
    next_ = static_cast<char*>(chunk);
    end_ = next_ + bytes / stride_ * stride_;
    ISH_POISON(chunk, bytes);
    if (chunk_bytes_ < kLargestChunk) chunk_bytes_ *= 2;
}

void* SlotPool::allocate() {
    void* block = nullptr;
    if (free_ != nullptr) {
        block = free_;
        ISH_UNPOISON(block, stride_);
        free_ = *static_cast<void**>(block);
    } else {
        if (next_ == end_) grow();
        block = next_;
        next_ += stride_;
        ISH_UNPOISON(block, stride_);
    }
    ++in_use_;
    return block;
}

void SlotPool::release(void* block) noexcept {
    if (block == nullptr) return;
    *static_cast<void**>(block) = free_;
    free_ = block;
    --in_use_;
    ISH_POISON(block, stride_);
}

SlotPool& SlotPools::pool(std::size_t size) {
    const std::size_t c = (size + 7) / 8;
    if (c >= by_class_.size()) by_class_.resize(c + 1);
    if (!by_class_[c]) by_class_[c] = std::make_unique<SlotPool>(c * 8, align_);
    return *by_class_[c];
}

void SlotPools::release(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    by_class_[(size + 7) / 8]->release(block);
}

SlotPools& SlotPools::objects() {
    // Never destroyed: objects may be freed by other static destructors.
    static SlotPools* pools = new SlotPools(64);
    return *pools;
}

namespace component_storage {

namespace {
// Pools for components made without their type's pool, by size.
SlotPools& untyped() {
    static SlotPools* pools = new SlotPools(16);
    return *pools;
}
// What sits in the header of a component too large for any pool.
SlotPool* const kOwnBlock = nullptr;
}  // namespace

// Where a block of a component of `size` bytes keeps its pool.
std::size_t trailer_at(std::size_t size) { return (size + 7) / 8 * 8; }

SlotPool& make_pool(std::size_t size) {
    // Never destroyed, as above; the list keeps them reachable.
    static auto* pools = new std::vector<std::unique_ptr<SlotPool>>();
    // Each component on a cache line of its own: its engine flags and its
    // type's first fields, which frame hooks read, come in one line.
    pools->push_back(std::make_unique<SlotPool>(trailer_at(size) + sizeof(SlotPool*), 64));
    return *pools->back();
}

void* allocate(std::size_t size, SlotPool* pool) {
    const std::size_t bytes = trailer_at(size) + sizeof(SlotPool*);
    char* block = nullptr;
    if (pool != nullptr && pool->block_size() == bytes) {
        block = static_cast<char*>(pool->allocate());
    } else if (bytes <= SlotPools::kLargest) {
        pool = &untyped().pool(bytes);
        block = static_cast<char*>(pool->allocate());
    } else {
        pool = kOwnBlock;
        block = static_cast<char*>(::operator new(bytes));
    }
    *reinterpret_cast<SlotPool**>(block + trailer_at(size)) = pool;
    return block;
}

void release(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    SlotPool* pool = *reinterpret_cast<SlotPool**>(static_cast<char*>(block) + trailer_at(size));
    if (pool == kOwnBlock) ::operator delete(block);
    else pool->release(block);
}

}  // namespace component_storage

}  // namespace ish
