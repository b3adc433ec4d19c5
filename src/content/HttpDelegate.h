#pragma once

#include <any>
#include <functional>
#include <utility>

namespace lumbera {

// A settable callback of HttpRequestMgr. `source` keeps what a script set (its combined handler), so that
// reading the callback back gives the script the same value.
template <class... A> struct HttpDelegate {
    std::function<void(A...)> call;
    std::any source;

    HttpDelegate() = default;
    HttpDelegate(std::function<void(A...)> fn, std::any src = {}) : call(std::move(fn)), source(std::move(src)) {}
    explicit operator bool() const { return static_cast<bool>(call); }
    void operator()(A... args) const { call(args...); }
};

} // namespace lumbera
