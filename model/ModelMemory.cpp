/*
 * Hands out pieces of one large platform allocation by moving an atomic offset forward, without a
 * lock. Pieces are not returned singly: ModelAllocator uses holds to keep them from the heap's
 * deallocate, and the destructor frees the whole block.
 */
#include "model/ModelMemory.h"

#include "util/Platform.h"

namespace vestrel {

namespace {

// Below this, a model's buffers come from the heap as any other.
constexpr std::size_t kSmallestBlock = std::size_t(1) << 20;

}  // namespace

std::shared_ptr<ModelBlock> ModelBlock::make(std::size_t bytes) {
    if (bytes < kSmallestBlock)
        return nullptr;
    std::size_t usable = 0;
    void* p = platform::allocateBulk(bytes, usable);
    if (p == nullptr)
        return nullptr;
    return std::shared_ptr<ModelBlock>(new ModelBlock(static_cast<std::uint8_t*>(p), usable));
}

ModelBlock::ModelBlock(std::uint8_t* begin, std::size_t size) : begin_(begin), size_(size) {}

ModelBlock::~ModelBlock() {
    platform::freeBulk(begin_, size_);
}

void* ModelBlock::take(std::size_t bytes, std::size_t align) {
    if (bytes == 0)
        return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(begin_);
    std::size_t used = used_.load(std::memory_order_relaxed);
    for (;;) {
        // Rounds the address up, not the offset: with base 4096, used 5 and align 4 the offset is
        // 8.
        const std::size_t offset = std::size_t(((base + used + align - 1) & ~(align - 1)) - base);
        // Testing offset first keeps size_ - offset from wrapping below zero.
        if (offset > size_ || bytes > size_ - offset)
            return nullptr;
        // A failed exchange reloads used, so the next turn works out a new offset from it.
        if (used_.compare_exchange_weak(used, offset + bytes, std::memory_order_relaxed))
            return begin_ + offset;
    }
}

bool ModelBlock::holds(const void* p) const {
    // Compared as numbers: p may belong to any other allocation.
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto base = reinterpret_cast<std::uintptr_t>(begin_);
    return at >= base && at - base < size_;
}

}  // namespace vestrel
