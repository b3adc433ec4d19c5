#pragma once

#include "net/PacketInfo.h"

#include <functional>
#include <utility>

namespace lumbera {

// A shell-side callback for received packets. Like a delegate it has an identity, its target object and
// its method, so that a registration can be removed with an equal callback made later.
class PacketCallback {
public:
    using Fn = std::function<void(const PacketInfo&)>;

    PacketCallback(const void* target, const void* method, Fn fn)
        : target_(target), method_(method), fn_(std::move(fn)) {}

    // obj.*M(packet); equal to every other callback of the same object and member.
    template <auto M, class T> static PacketCallback Of(T& obj) {
        return PacketCallback(&obj, &kMethodKey<M>, [&obj](const PacketInfo& p) { (obj.*M)(p); });
    }

    void operator()(const PacketInfo& packet) const { fn_(packet); }
    bool operator==(const PacketCallback& o) const { return target_ == o.target_ && method_ == o.method_; }

private:
    template <auto M> static constexpr char kMethodKey = 0;

    const void* target_;
    const void* method_;
    Fn fn_;
};

} // namespace lumbera
