#pragma once

#include <any>
#include <functional>
#include <type_traits>
#include <utility>

namespace lumbera {

class WebClientGroup;

// A callback that takes a connection group. `source` keeps what a script set (its combined handler), so
// reading the callback back gives the script the same value.
struct GroupDelegate {
    std::function<void(WebClientGroup&)> call;
    std::any source;

    GroupDelegate() = default;
    GroupDelegate(std::function<void(WebClientGroup&)> fn, std::any src)
        : call(std::move(fn)), source(std::move(src)) {}
    template <class F>
    requires std::is_invocable_v<F&, WebClientGroup&> GroupDelegate(F fn) : call(std::move(fn)) {}
    explicit operator bool() const { return static_cast<bool>(call); }
    void operator()(WebClientGroup& g) const { call(g); }
};

} // namespace lumbera
