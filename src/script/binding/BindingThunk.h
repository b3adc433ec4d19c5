#pragma once

#include "script/binding/BindingRegistry.h"
#include "script/binding/Stack.h"
#include "script/binding/StackFunction.h"
#include "script/binding/StackObject.h"
#include "script/binding/StackValue.h"

#include <array>
#include <exception>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

// The thunks: one plain lua_CFunction generated per bound member at compile time. A thunk checks self and the
// arguments, calls the C++ function and pushes the results; a C++ exception becomes a Lua error naming the
// member. Nothing here is looked up at run time but the object's id.
namespace lumbera::script::detail {

template <class... T> struct TypeList {};

template <class F> struct FnTraits;
template <class R, class... A> struct FnTraits<R (*)(A...)> {
    using Ret = R;
    using Class = void;
    using Params = TypeList<A...>;
};
template <class R, class... A> struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <class R, class C, class... A> struct FnTraits<R (C::*)(A...)> {
    using Ret = R;
    using Class = C;
    using Params = TypeList<A...>;
};
template <class R, class C, class... A> struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {
    using Class = const C;
};
template <class R, class C, class... A> struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...) const> {};

// The conversion a parameter or result type uses: values by their plain type; pointers to engine objects
// without their const; other pointers (C strings, lua_State*) as they are.
template <class P> struct StackKeyOf { using Type = std::remove_cvref_t<P>; };
template <class P>
requires std::is_pointer_v<std::remove_cvref_t<P>>
struct StackKeyOf<P> {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<P>>>;
    using Type = std::conditional_t<kIsObject<Pointee>, Pointee*, std::remove_cvref_t<P>>;
};
template <class P> using StackOf = Stack<typename StackKeyOf<P>::Type>;

// A non-const lvalue reference to a plain value is an out parameter: it takes no argument, starts
// value-initialised and is returned after the result.
template <class P> struct ParamInfo {
    using S = StackOf<P>;
    using Base = std::remove_cvref_t<P>;
    static constexpr bool kOut = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> &&
                                 !kIsObject<Base> && S::kArgs == 1;
    static constexpr int kArgs = kOut ? 0 : S::kArgs;
    static constexpr bool kOptional = kOut || S::kOptional;
    using Holder = std::conditional_t<kOut, Base, decltype(S::Get(nullptr, 0))>;

    static Holder Get(lua_State* L, int idx) {
        if constexpr (kOut)
            return Base{};
        else
            return S::Get(L, idx);
    }
    // Hands the converted argument on: moved when it was converted by value, otherwise as is.
    static decltype(auto) Pass(Holder& h) {
        if constexpr (!std::is_reference_v<Holder> && !std::is_lvalue_reference_v<P>)
            return std::move(h);
        else
            return (h);
    }
};

// Where each parameter's Lua value is, starting at `first`.
template <class... P> constexpr std::array<int, sizeof...(P)> ArgIndices(int first) {
    std::array<int, sizeof...(P)> out{};
    constexpr int counts[] = {ParamInfo<P>::kArgs..., 0};
    int idx = first;
    for (size_t i = 0; i < sizeof...(P); ++i) {
        out[i] = idx;
        idx += counts[i];
    }
    return out;
}

// The number of Lua arguments a parameter list accepts: trailing optional ones may be left out.
template <class... P> constexpr std::pair<int, int> ArgRange() {
    constexpr int counts[] = {ParamInfo<P>::kArgs..., 0};
    constexpr bool optional[] = {ParamInfo<P>::kOptional..., true};
    int total = 0, required = 0;
    for (size_t i = 0; i < sizeof...(P); ++i) {
        total += counts[i];
        if (counts[i] > 0 && !optional[i]) required = total;
    }
    return {required, total};
}

template <class R> struct ResultSlot {
    std::optional<R> value;
    template <class Fn> void Run(Fn&& fn) { value.emplace(fn()); }
    R& Get() { return *value; }
};
template <class R> struct ResultSlot<R&> {
    R* value = nullptr;
    template <class Fn> void Run(Fn&& fn) { value = &fn(); }
    R& Get() { return *value; }
};

template <class T> struct IsTuple : std::false_type {};
template <class... T> struct IsTuple<std::tuple<T...>> : std::true_type {};

// Pushes a result; a tuple pushes each element. Returns the number pushed.
template <class R, class V> int PushResult(lua_State* L, V&& v) {
    if constexpr (IsTuple<std::remove_cvref_t<R>>::value) {
        std::apply([L](auto&&... e) { (StackOf<decltype(e)>::Push(L, e), ...); }, v);
        return static_cast<int>(std::tuple_size_v<std::remove_cvref_t<R>>);
    } else {
        StackOf<R>::Push(L, v);
        return 1;
    }
}

// Self as the member's own function wants it.
template <class SelfParam, class S> decltype(auto) PassSelf(S& self) {
    if constexpr (std::is_pointer_v<SelfParam>)
        return &self;
    else
        return (self);
}

// One call of F with self (Self is void for statics) and parameters P. Converting, calling and pushing all
// run inside Guarded: a conversion's Lua error passes through, any C++ exception becomes a Lua error.
template <auto F, class Self, class SelfParam, class R, class... P> struct Invoker {
    static int Run(lua_State* L) {
        const int n = Guarded(L, [L] { return RunWith(L, std::index_sequence_for<P...>{}); });
        if (n < 0) [[unlikely]]
            return lua_error(L);
        return n;
    }

private:
    static constexpr std::array<int, sizeof...(P)> kIdx = ArgIndices<P...>(std::is_void_v<Self> ? 1 : 2);

    template <size_t... I> static int RunWith(lua_State* L, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<Self>) {
            std::tuple<typename ParamInfo<P>::Holder...> args{ParamInfo<P>::Get(L, kIdx[I])...};
            return Finish<I...>(L, args, [&]() -> R { return F(ParamInfo<P>::Pass(std::get<I>(args))...); });
        } else {
            auto& self = Stack<std::remove_cv_t<Self>>::Get(L, 1);
            std::tuple<typename ParamInfo<P>::Holder...> args{ParamInfo<P>::Get(L, kIdx[I])...};
            return Finish<I...>(L, args, [&]() -> R {
                if constexpr (std::is_member_function_pointer_v<decltype(F)>)
                    return (self.*F)(ParamInfo<P>::Pass(std::get<I>(args))...);
                else
                    return F(PassSelf<SelfParam>(self), ParamInfo<P>::Pass(std::get<I>(args))...);
            });
        }
    }

    template <class Param, class H> static void PushOut(lua_State* L, H& h, int& pushed) {
        if constexpr (ParamInfo<Param>::kOut) {
            StackOf<Param>::Push(L, h);
            ++pushed;
        }
    }

    // Pushes the result, then the out parameters; returns how many.
    template <size_t... I, class Args, class Call> static int Finish(lua_State* L, Args& args, Call&& call) {
        int pushed = 0;
        if constexpr (std::is_void_v<R>)
            call();
        else {
            ResultSlot<R> result;
            result.Run(call);
            pushed = PushResult<R>(L, result.Get());
        }
        (PushOut<P>(L, std::get<I>(args), pushed), ...);
        return pushed;
    }
};

template <auto F, class R, class Self, class SelfParam, class List> struct MakeInvoker;
template <auto F, class R, class Self, class SelfParam, class... P>
struct MakeInvoker<F, R, Self, SelfParam, TypeList<P...>> {
    using Type = Invoker<F, Self, SelfParam, R, P...>;
    static constexpr std::pair<int, int> kRange = ArgRange<P...>();
    template <size_t... I> static bool MatchesAll([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
        [[maybe_unused]] static constexpr std::array<int, sizeof...(P)> kIdx =
            ArgIndices<P...>(std::is_void_v<Self> ? 1 : 2);
        return ((ParamInfo<P>::kArgs == 0 || ParamInfo<P>::S::Is(L, kIdx[I])) && ...);
    }
    static bool Matches(lua_State* L) { return MatchesAll(L, std::index_sequence_for<P...>{}); }
};

// The invoker of F called as kind K: with self for members (a free function's first parameter is self).
template <auto F, CallKind K> struct Bound {
    using Tr = FnTraits<decltype(F)>;
    template <class List> struct Split;
    template <class P0, class... Rest> struct Split<TypeList<P0, Rest...>> {
        using Self = std::remove_cvref_t<std::remove_pointer_t<std::remove_cvref_t<P0>>>;
        using SelfParam = P0;
        using Params = TypeList<Rest...>;
    };
    struct NoSelf {
        using Self = void;
        using SelfParam = void;
        using Params = typename Tr::Params;
    };
    struct MemberSelf {
        using Self = typename Tr::Class;
        using SelfParam = std::add_lvalue_reference_t<typename Tr::Class>;
        using Params = typename Tr::Params;
    };
    using Parts = std::conditional_t<
        !HasSelf(K), NoSelf,
        std::conditional_t<std::is_void_v<typename Tr::Class>, Split<typename Tr::Params>, MemberSelf>>;
    using Make =
        MakeInvoker<F, typename Tr::Ret, typename Parts::Self, typename Parts::SelfParam, typename Parts::Params>;
};

template <auto F, CallKind K> int Thunk(lua_State* L) { return Bound<F, K>::Make::Type::Run(L); }

// Overloads: the argument count chooses first; among those that accept it, the first whose argument types
// match.
template <CallKind K, auto... Fs> int OverloadThunk(lua_State* L) {
    constexpr int kSelf = HasSelf(K) ? 1 : 0;
    static constexpr lua_CFunction kCalls[] = {&Thunk<Fs, K>...};
    static constexpr std::pair<int, int> kRanges[] = {Bound<Fs, K>::Make::kRange...};
    static constexpr bool (*kMatches[])(lua_State*) = {&Bound<Fs, K>::Make::Matches...};
    constexpr size_t kCount = sizeof...(Fs);
    const int n = lua_gettop(L) - kSelf;
    size_t byCount = kCount, countMatches = 0;
    for (size_t i = 0; i < kCount; ++i)
        if (n >= kRanges[i].first && n <= kRanges[i].second && countMatches++ == 0) byCount = i;
    if (countMatches == 1) return kCalls[byCount](L);
    for (size_t i = 0; i < kCount && countMatches > 1; ++i)
        if (n >= kRanges[i].first && n <= kRanges[i].second && kMatches[i](L)) return kCalls[i](L);
    OverloadError(L, kSelf + 1);
}

// A member function of a plain (not engine object) base class of T, called with T as self: a class binds what
// it inherits from such a base as its own members, checked and converted as T.
template <class T, auto M> struct AsMemberOf;
template <class T, class R, class C, class... A, R (C::*M)(A...)> struct AsMemberOf<T, M> {
    static R Call(T& self, A... a) { return (self.*M)(std::forward<A>(a)...); }
};
template <class T, class R, class C, class... A, R (C::*M)(A...) const> struct AsMemberOf<T, M> {
    static R Call(const T& self, A... a) { return (self.*M)(std::forward<A>(a)...); }
};

// F as class T binds it: members of a plain base class of T go through AsMemberOf, anything else as it is.
template <class T, auto F> constexpr auto SelfAs() {
    if constexpr (std::is_member_function_pointer_v<decltype(F)>) {
        using C = std::remove_cv_t<typename FnTraits<decltype(F)>::Class>;
        if constexpr (!std::is_same_v<C, T> && std::is_base_of_v<C, T> && !kIsObject<C>)
            return &AsMemberOf<T, F>::Call;
        else
            return F;
    } else
        return F;
}

template <CallKind K, auto F> constexpr lua_CFunction SingleThunk() { return &Thunk<F, K>; }
template <CallKind K, auto... Fs> constexpr lua_CFunction ThunkFor() {
    static_assert(sizeof...(Fs) > 0, "bind at least one function");
    if constexpr (sizeof...(Fs) == 1)
        return SingleThunk<K, Fs...>();
    else
        return &OverloadThunk<K, Fs...>;
}

// Data members as properties.
template <auto P> struct Field;
template <class C, class V, V C::*P> struct Field<P> {
    static const V& Get(const C& c) { return c.*P; }
    static void Set(C& c, const V& v) { c.*P = v; }
};

template <class T, class... A> T ConstructWith(A... a) { return T(a...); }

} // namespace lumbera::script::detail
