#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace lumbera {

// A growing array whose elements never move: they live in chunks of kChunk elements, so a reference stays
// valid while more are added (a callback running from an element survives growth), and neighbours made
// together stay together in memory. Elements are default-constructed a chunk at a time.
template <class T, size_t kChunk = 64> class StableVector {
    static_assert((kChunk & (kChunk - 1)) == 0, "a power of two");

public:
    size_t size() const { return size_; }
    T& operator[](size_t i) { return chunks_[i / kChunk][i % kChunk]; }
    const T& operator[](size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
    T& emplace_back() {
        if (size_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<T[]>(kChunk));
        return (*this)[size_++];
    }
    void clear() {
        chunks_.clear();
        size_ = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t size_ = 0;
};

} // namespace lumbera
