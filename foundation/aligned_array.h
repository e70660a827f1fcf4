// Owning arrays with a fixed alignment, the storage under every image and table of the
// program. fast_array<T, 32> (and sse_array<T>) hold raw, 64-byte-aligned, uninitialised
// storage for plain element types; fast_array<T, 1> is an ordinary array of constructed
// elements. resize() keeps the contents only when the count does not change.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

// A block aligned to 64 bytes, or null for n = 0 or when memory runs out. The raw block's
// address sits in the 8 bytes just before the result; AlignedFree64 frees through it.
void* AlignedAlloc64(std::size_t n);
void AlignedFree64(void* block);

template <typename T, int Align>
class fast_array {
    static_assert(Align == 1 || Align == 32, "fast_array supports the alignments 1 and 32");
    static_assert(Align == 1 || (std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>),
                  "raw aligned storage holds only plain element types");

public:
    fast_array() = default;
    virtual ~fast_array() { release(); }
    fast_array(const fast_array&) = delete;
    fast_array& operator=(const fast_array&) = delete;
    fast_array(fast_array&& other) noexcept { swap(other); }
    fast_array& operator=(fast_array&& other) noexcept
    {
        if (this != &other) {
            release();
            swap(other);
        }
        return *this;
    }

    // False (and empty) when the storage cannot be had; n = 0 empties and succeeds.
    bool resize(std::size_t n)
    {
        if (n == count)
            return true;
        release();
        if (n == 0)
            return true;
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            return false;
        if constexpr (Align == 1) {
            items = new (std::nothrow) T[n]();
        } else {
            items = static_cast<T*>(AlignedAlloc64(n * sizeof(T)));
        }
        if (items == nullptr)
            return false;
        count = n;
        return true;
    }

    void clear() { release(); }
    // For storage whose ownership lives elsewhere (images that share their pixels): adopt()
    // takes a raw block of n elements as the array's contents, disown() hands the contents
    // back without freeing them and leaves the array empty. An adopted block must be disowned
    // before the array would free it.
    void adopt(T* block, std::size_t n) noexcept
    {
        release();
        items = block;
        count = block != nullptr ? n : 0;
    }
    T* disown() noexcept
    {
        T* block = items;
        items = nullptr;
        count = 0;
        return block;
    }
    void swap(fast_array& other) noexcept
    {
        std::swap(items, other.items);
        std::swap(count, other.count);
    }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T* data() { return items; }
    const T* data() const { return items; }
    T& operator[](std::size_t i) { return items[i]; }
    const T& operator[](std::size_t i) const { return items[i]; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }

private:
    void release()
    {
        if (items != nullptr) {
            if constexpr (Align == 1)
                delete[] items;
            else
                AlignedFree64(items);
        }
        items = nullptr;
        count = 0;
    }

    T* items = nullptr;
    std::size_t count = 0;
};

// The array for vector loads: 64-byte aligned raw storage.
template <typename T>
class sse_array : public fast_array<T, 32> {
public:
    sse_array() = default;
    sse_array(sse_array&&) noexcept = default;
    sse_array& operator=(sse_array&&) noexcept = default;
};
