#pragma once

#include <cstdint>
#include <unordered_map>

namespace lumbera {

struct PacketClass;

// Byte sizes of record classes, computed once per class; the caller keeps the cache and passes it in.
class NetPacketSizeCache {
public:
    const int32_t* Find(const PacketClass& cls) const {
        auto it = sizes_.find(&cls);
        return it == sizes_.end() ? nullptr : &it->second;
    }
    void Store(const PacketClass& cls, int32_t size) { sizes_[&cls] = size; }
    // How many times a class's fields were walked; a cached class is not walked again.
    int Walks() const { return walks_; }
    void CountWalk() { ++walks_; }

private:
    std::unordered_map<const PacketClass*, int32_t> sizes_;
    int walks_ = 0;
};

} // namespace lumbera
