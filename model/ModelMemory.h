#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace vestrel {

// One block of fresh memory taken at once for a loaded model's large buffers
// (its vertex bytes, its triangle lists), handed out front to back. A piece is
// never given out twice; the block is freed when the last buffer holding a
// piece of it goes. The block may be backed by large pages, so filling a model
// of many megabytes costs a few page faults instead of one per 4 KiB.
class ModelBlock {
public:
    // A block of at least bytes bytes, or null when they are too few to gain
    // from one or the memory cannot be had: the buffers then use the heap.
    static std::shared_ptr<ModelBlock> make(std::size_t bytes);

    ModelBlock(const ModelBlock&) = delete;
    ModelBlock& operator=(const ModelBlock&) = delete;
    ~ModelBlock();

    // bytes at an address aligned to align (a power of two), or null when
    // the rest of the block is too small.
    void* take(std::size_t bytes, std::size_t align);
    bool holds(const void* p) const;

private:
    ModelBlock(std::uint8_t* begin, std::size_t size);

    std::uint8_t* begin_;
    std::size_t size_;
    std::atomic<std::size_t> used_{0};
};

// Takes from a ModelBlock while it has room, else from the heap. A
// default-made allocator, and the copy a container makes when it is copied,
// use only the heap, so a copied model does not keep the block alive.
//
// Elements are default-initialised: resize() and the count constructor leave
// new bytes and triangles unset, for a loader that reads over them at once.
// Use assign(n, value) where a value is meant.
template <class T>
class ModelAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    ModelAllocator() = default;
    explicit ModelAllocator(std::shared_ptr<ModelBlock> block) : block_(std::move(block)) {}
    template <class U>
    ModelAllocator(const ModelAllocator<U>& other) : block_(other.block()) {}

    T* allocate(std::size_t n) {
        if (block_ && n <= SIZE_MAX / sizeof(T)) {
            if (void* p = block_->take(n * sizeof(T), alignof(T)))
                return static_cast<T*>(p);
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) {
        if (!block_ || !block_->holds(p))
            std::allocator<T>().deallocate(p, n);
    }

    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    ModelAllocator select_on_container_copy_construction() const { return ModelAllocator(); }
    const std::shared_ptr<ModelBlock>& block() const { return block_; }

    template <class U>
    bool operator==(const ModelAllocator<U>& other) const {
        return block_ == other.block();
    }

private:
    std::shared_ptr<ModelBlock> block_;
};

}  // namespace vestrel
