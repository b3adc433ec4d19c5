#pragma once

#include "script/binding/StackFunction.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumbera::script {

// Handler types: named lists of script functions that C++ keeps and calls, e.g.
//
//   HandlerType<void(bool)>(L, "UIMessageBox_OnToggleSet");
//   void Init(..., Handler<void()> surecall, ...);
//
// Registration makes the global constructor `UIMessageBox_OnToggleSet(fn)`, which gives a handler value of
// one function. Handler values combine with `+` (the functions of both, left first; a plain function on either
// side counts as a handler of its own) and `-` (the last run of the right side's functions that occurs in the
// left side goes; nil when nothing is left). Values are never changed in place. A parameter of type
// Handler<Sig> takes a handler value of a type registered with the same signature, a plain function (as if
// constructed) or nil (an empty handler).
template <class Sig> class Handler;

namespace detail {

// Identity of a handler signature: only the address matters.
template <class Sig> inline constexpr char kHandlerSignatureKey = 0;

// The non-template work of handler values (HandlerValues.cpp).
void RegisterHandlerType(lua_State* L, const char* name, const void* signature);
// Nil, a function, or a handler value of that signature.
bool IsHandlerValue(lua_State* L, int idx, const void* signature);
// The functions of the value at idx, which IsHandlerValue accepts and whose state keeps callbacks (nothing
// for nil). typeName becomes the handler type's name, or stays empty for a function or nil.
std::vector<ScriptFunction> ReadHandlerValue(lua_State* L, int idx, const void* signature, std::string& typeName);
// A handler value of type typeName (or of the first type registered for the signature when empty) with the
// functions; nil when there are none.
void PushHandlerValue(lua_State* L, const std::vector<ScriptFunction>& functions, const std::string& typeName,
                      const void* signature);
// "a UIMessageBox_OnToggleSet, a function or nil".
std::string HandlerKind(lua_State* L, const void* signature);

} // namespace detail

// Registers a handler type of the signature in this state. Names of one signature are distinct script
// types: values of different names do not combine, though either may be passed for a Handler<Sig>.
template <class Sig> void HandlerType(lua_State* L, const char* name) {
    detail::RegisterHandlerType(L, name, &detail::kHandlerSignatureKey<Sig>);
}

// A handler value on the C++ side: a value type, cheap to copy. Calling it runs the functions in order
// through the state's protected call, as a delegate does: a script error throws ScriptError and the
// functions after it do not run; once the state is closed (or the script ended the program) nothing runs.
// The result is the last function's (R{} when there is none).
template <class R, class... A> class Handler<R(A...)> {
public:
    Handler() = default;

    bool Empty() const { return !list_ || list_->functions.empty(); }
    explicit operator bool() const { return !Empty(); }
    size_t Size() const { return list_ ? list_->functions.size() : 0; }

    // The same functions; scripts read them back as a value of typeName when they came without a type of their
    // own (a plain function), rather than as the first type registered for the signature.
    Handler WithDefaultType(std::string typeName) const {
        if (!list_ || !list_->typeName.empty()) return *this;
        auto list = std::make_shared<List>(*list_);
        list->typeName = std::move(typeName);
        return Handler(std::move(list));
    }

    R operator()(A... args) const {
        // The list stays alive even when a function replaces the handler that holds it.
        const std::shared_ptr<const List> list = list_;
        if (!list) return R();
        if constexpr (std::is_void_v<R>) {
            for (const ScriptFunction& fn : list->functions)
                detail::Delegate<R, A...>::Invoke(fn, *list->state, args...);
        } else {
            R result{};
            for (const ScriptFunction& fn : list->functions)
                result = detail::Delegate<R, A...>::Invoke(fn, *list->state, args...);
            return result;
        }
    }

private:
    template <class, class> friend struct Stack;
    struct List {
        std::vector<ScriptFunction> functions;
        std::string typeName;
        ScriptState* state;
    };
    explicit Handler(std::shared_ptr<const List> list) : list_(std::move(list)) {}

    std::shared_ptr<const List> list_;
};

template <class R, class... A> struct Stack<Handler<R(A...)>> : StackArg {
    using H = Handler<R(A...)>;
    static constexpr const void* kSignature = &detail::kHandlerSignatureKey<R(A...)>;
    static constexpr bool kOptional = true;
    static bool Is(lua_State* L, int idx) { return detail::IsHandlerValue(L, idx, kSignature); }
    static H Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return H();
        if (!Is(L, idx)) [[unlikely]]
            ArgError(L, idx, Kind(L));
        ScriptState& state = StateForCallback(L, idx);
        std::string typeName;
        std::vector<ScriptFunction> functions = detail::ReadHandlerValue(L, idx, kSignature, typeName);
        if (functions.empty()) return H();
        return H(std::make_shared<const typename H::List>(
            typename H::List{std::move(functions), std::move(typeName), &state}));
    }
    static void Push(lua_State* L, const H& h) {
        if (h.Empty())
            lua_pushnil(L);
        else
            detail::PushHandlerValue(L, h.list_->functions, h.list_->typeName, kSignature);
    }
    static std::string Kind(lua_State* L) { return detail::HandlerKind(L, kSignature); }
};

} // namespace lumbera::script
