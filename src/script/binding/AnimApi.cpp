/*
 * Exposes clips, clip-list animations, animators and their controllers to Lua. Small free
 * functions adapt the engine's methods to plain signatures: they fill in omitted arguments, turn
 * enums into integers and split overloads into separately named functions. RegisterAnimApi then
 * lists these adapters, or the engine's own members where no adapting is needed, under their
 * script names. Animation states are the special case: scripts get a reference made of owner and
 * clip name, and the state is looked up again on every access. Event handlers travel both ways, so
 * a script can read back the one it set.
 */
#include "script/binding/AnimApi.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "script/binding/Binding.h"
#include "script/binding/Handler.h"

#include <any>
#include <optional>
#include <string>
#include <vector>

namespace lumbera::script {

// Helpers in a namespace of this file's own rather than an anonymous one: the folder's files compile
// together in batches, where their helpers' short names would meet.
namespace anim_api {

// An event as scripts get it: (function name, string, float, int argument).
using EventHandler = Handler<void(std::string, std::string, float, int)>;

// An empty handler becomes an empty engine function, not a lambda around nothing, so assigning an
// empty handler leaves the component without a callback. The lambda holds its own copy of the
// handler, which therefore lives as long as the engine keeps the function.
AnimationEventHandler ToEventFunction(const EventHandler& h) {
    if (h.Empty()) return {};
    return [h](const AnimationEvent& e) { h(e.functionName, e.stringParameter, e.floatParameter, e.intParameter); };
}
// The pointer form of any_cast gives null instead of throwing, so a component whose stored value
// is unset or of another type reads as an empty handler.
template <class T> EventHandler GetEventHandler(const T& c) {
    const auto* h = std::any_cast<EventHandler>(&c.EventHandlerScript());
    return h ? *h : EventHandler{};
}
// Hands over two forms of the same handler: the callable the engine invokes, and the handler
// itself, which GetEventHandler later returns. The callable alone could not be turned back into a
// script function.
template <class T> void SetEventHandler(T& c, EventHandler h) { c.SetEventHandler(ToEventFunction(h), h); }

// Clips.
std::string ClipName(const AnimationClip& c) { return c.Name(); }
int ClipWrapMode(const AnimationClip& c) { return int(c.GetWrapMode()); }
// The range is checked before the cast, so a number outside the enum, such as -1, is ignored and
// the clip keeps its mode.
void SetClipWrapMode(AnimationClip& c, int mode) {
    if (mode >= 0 && mode <= int(WrapMode::ClampForever)) c.SetWrapMode(WrapMode(mode));
}

// A state of a clip-list animation, held by its animation and clip name: it reads as absent once either is gone.
struct AnimationStateRef {
    Ref<Animation> owner;
    std::string name;
    // Nothing is cached between calls: the owner is checked first, then the name is looked up
    // again. The pointer is meant for immediate use; keeping it would lose the protection the
    // reference gives.
    AnimationState* Get() const {
        Animation* a = owner.Get();
        return a ? a->GetState(name) : nullptr;
    }
};
// Does not check that the name exists; FindStateRef does so before coming here.
AnimationStateRef StateRef(Animation& a, const std::string& name) { return {Ref<Animation>(&a), name}; }
// An unknown name gives no value at all, so a script can tell a missing state from one whose
// fields read as zero.
std::optional<AnimationStateRef> FindStateRef(Animation& a, const std::string& name) {
    if (!a.GetState(name)) return std::nullopt;
    return StateRef(a, name);
}
// Reads one data member, with the return type taken from the member itself. When the state is gone
// the result is that type's zero value: 0 for speed, false for enabled.
template <auto Member> auto StateGet(const AnimationStateRef& r) {
    using M = std::remove_cvref_t<decltype(std::declval<AnimationState&>().*Member)>;
    AnimationState* s = r.Get();
    return s ? s->*Member : M{};
}
// Writing to a state that is gone does nothing. V cannot be deduced when the function's address is
// taken, which is why the registration below spells out float or bool.
template <auto Member, class V> void StateSet(const AnimationStateRef& r, V v) {
    if (AnimationState* s = r.Get()) s->*Member = v;
}
double StateTime(const AnimationStateRef& r) { return StateGet<&AnimationState::time>(r); }
// The fresh flag has to be raised along with the time; writing time through StateSet would leave
// it untouched.
void SetStateTime(const AnimationStateRef& r, double t) {
    if (AnimationState* s = r.Get()) {
        s->time = t;
        s->fresh = true;
    }
}
double StateNormalizedTime(const AnimationStateRef& r) {
    AnimationState* s = r.Get();
    return s ? s->NormalizedTime() : 0;
}
// Converts to clip time and goes through SetStateTime, so the fresh flag is raised here too. With
// a length of 2, a value of 0.5 sets time to 1. Nothing is clamped: 1.5 sets it to 3.
void SetStateNormalizedTime(const AnimationStateRef& r, double n) {
    if (AnimationState* s = r.Get()) SetStateTime(r, n * s->Length());
}
float StateLength(const AnimationStateRef& r) {
    AnimationState* s = r.Get();
    return s ? s->Length() : 0;
}
// Comes from the reference itself, so it still answers after the animation or its state is gone.
std::string StateName(const AnimationStateRef& r) { return r.name; }
int StateWrapMode(const AnimationStateRef& r) {
    AnimationState* s = r.Get();
    return s ? int(s->wrapMode) : 0;
}
// Follows the same range rule as the clip's setter but writes the state's own mode, leaving the
// clip's mode alone.
void SetStateWrapMode(const AnimationStateRef& r, int mode) {
    AnimationState* s = r.Get();
    if (s && mode >= 0 && mode <= int(WrapMode::ClampForever)) s->wrapMode = WrapMode(mode);
}
AnimationClip* StateClip(const AnimationStateRef& r) {
    AnimationState* s = r.Get();
    return s ? s->clip.Get() : nullptr;
}

// Animation.
bool AnimationPlayDefault(Animation& a) { return a.Play(); }
bool AnimationPlay(Animation& a, const std::string& name) { return a.Play(name); }
// An omitted fade becomes 0.3, while an explicit 0 is passed on as 0.
void AnimationCrossFade(Animation& a, const std::string& name, std::optional<float> fade) {
    a.CrossFade(name, fade.value_or(0.3f));
}
void AnimationStopAll(Animation& a) { a.Stop(); }
void AnimationStop(Animation& a, const std::string& name) { a.Stop(name); }
bool AnimationIsPlaying(Animation& a, const std::string& name) { return a.IsPlaying(name); }
bool AnimationAnyPlaying(Animation& a) { return a.IsPlayingAny(); }
AnimationClip* AnimationGetClip(Animation& a, const std::string& name) { return a.GetClip(name); }
int AnimationClipCount(Animation& a) { return a.GetClipCount(); }
AnimationClip* AnimationDefaultClip(const Animation& a) { return a.clip.Get(); }
void SetAnimationDefaultClip(Animation& a, AnimationClip* c) { a.clip = c; }
bool AnimationPlayAutomatically(const Animation& a) { return a.playAutomatically; }
void SetAnimationPlayAutomatically(Animation& a, bool on) { a.playAutomatically = on; }
void AnimationAddClip(Animation& a, AnimationClip& c, const std::string& name) { a.AddClip(&c, name); }

// Animator: names or hashes; layer -1 and no normalised time as defaults.
float TimeOr(std::optional<float> t) { return t ? *t : Animator::kNoTime; }
// The explicit string_view selects the engine's name overload; PlayHash below reaches the integer
// one. An omitted layer becomes -1 in both.
void PlayName(Animator& a, const std::string& s, std::optional<int> layer, std::optional<float> t) {
    a.Play(std::string_view(s), layer.value_or(-1), TimeOr(t));
}
void PlayHash(Animator& a, int32_t hash, std::optional<int> layer, std::optional<float> t) {
    a.Play(hash, layer.value_or(-1), TimeOr(t));
}
// The duration d is required here, unlike the fade of the clip-list CrossFade, which has a
// default.
void CrossFadeName(Animator& a, const std::string& s, float d, std::optional<int> layer, std::optional<float> t) {
    a.CrossFade(std::string_view(s), d, layer.value_or(-1), TimeOr(t));
}
void CrossFadeHash(Animator& a, int32_t hash, float d, std::optional<int> layer, std::optional<float> t) {
    a.CrossFade(hash, d, layer.value_or(-1), TimeOr(t));
}
// From here on, every parameter call exists once by name and once by hash. The distinct function
// names matter, because the address of an overloaded function could not be passed to the binding
// templates without a cast.
void SetFloatName(Animator& a, const std::string& n, float v) { a.SetFloat(std::string_view(n), v); }
void SetFloatHash(Animator& a, int32_t h, float v) { a.SetFloat(h, v); }
float GetFloatName(Animator& a, const std::string& n) { return a.GetFloat(std::string_view(n)); }
float GetFloatHash(Animator& a, int32_t h) { return a.GetFloat(h); }
void SetIntegerName(Animator& a, const std::string& n, int v) { a.SetInteger(std::string_view(n), v); }
void SetIntegerHash(Animator& a, int32_t h, int v) { a.SetInteger(h, v); }
int GetIntegerName(Animator& a, const std::string& n) { return a.GetInteger(std::string_view(n)); }
int GetIntegerHash(Animator& a, int32_t h) { return a.GetInteger(h); }
void SetBoolName(Animator& a, const std::string& n, bool v) { a.SetBool(std::string_view(n), v); }
void SetBoolHash(Animator& a, int32_t h, bool v) { a.SetBool(h, v); }
bool GetBoolName(Animator& a, const std::string& n) { return a.GetBool(std::string_view(n)); }
bool GetBoolHash(Animator& a, int32_t h) { return a.GetBool(h); }
void SetTriggerName(Animator& a, const std::string& n) { a.SetTrigger(std::string_view(n)); }
void SetTriggerHash(Animator& a, int32_t h) { a.SetTrigger(h); }
void ResetTriggerName(Animator& a, const std::string& n) { a.ResetTrigger(std::string_view(n)); }
void ResetTriggerHash(Animator& a, int32_t h) { a.ResetTrigger(h); }
// Returns the same integer type the hash variants take, so a script can compute a hash once and
// reuse it in place of the name.
int32_t StringToHash(const std::string& name) { return Animator::StringToHash(name); }
AnimatorController* AnimatorGetController(const Animator& a) { return a.Controller(); }
void AnimatorSetController(Animator& a, AnimatorController* c) { a.SetController(c); }
bool InfoIsName(const AnimatorStateInfo& info, const std::string& name) { return info.IsName(name); }

std::vector<AnimationClip*> ControllerClips(const AnimatorController& c) { return c.AnimationClips(); }
std::string ControllerName(const AnimatorController& c) { return c.Name(); }

} // namespace anim_api

void RegisterAnimApi(lua_State* L) {
    using namespace anim_api;
    // Both registrations use the signature of EventHandler, the type that the onAnimationEvent
    // properties below read and write. A change to the event's arguments has to be made in the
    // alias, in ToEventFunction and in these two lines together.
    HandlerType<void(std::string, std::string, float, int)>(L, "Animator_OnAnimationEvent");
    HandlerType<void(std::string, std::string, float, int)>(L, "Animation_OnAnimationEvent");

    Class<AnimationClip>(L, "AnimationClip")
        .Property<&ClipName>("name")
        .Property<&AnimationClip::Length>("length")
        .Property<&AnimationClip::FrameRate>("frameRate")
        .Property<&ClipWrapMode, &SetClipWrapMode>("wrapMode")
        .Property<&AnimationClip::Loops>("isLooping");

    using S = AnimationStateRef;
    // The bound type is the reference, not the engine's AnimationState, so a script that keeps a
    // state past its animation's life reads zero values instead of following a dangling pointer.
    // length, name and clip have no setter.
    Class<S>(L, "AnimationState")
        .Property<&StateTime, &SetStateTime>("time")
        .Property<&StateNormalizedTime, &SetStateNormalizedTime>("normalizedTime")
        .Property<&StateGet<&AnimationState::speed>, &StateSet<&AnimationState::speed, float>>("speed")
        .Property<&StateGet<&AnimationState::weight>, &StateSet<&AnimationState::weight, float>>("weight")
        .Property<&StateGet<&AnimationState::enabled>, &StateSet<&AnimationState::enabled, bool>>("enabled")
        .Property<&StateLength>("length")
        .Property<&StateWrapMode, &SetStateWrapMode>("wrapMode")
        .Property<&StateName>("name")
        .Property<&StateClip>("clip");

    using A = Animation;
    // Play and Stop each join two functions under one script name, one taking no clip name and one
    // taking it. GetState goes through FindStateRef, not StateRef, so that the name is checked
    // first.
    Class<A>(L, "Animation")
        .Method<&AnimationPlayDefault, &AnimationPlay>("Play")
        .Method<&AnimationCrossFade>("CrossFade")
        .Method<&AnimationStopAll, &AnimationStop>("Stop")
        .Method<&AnimationIsPlaying>("IsPlaying")
        .Property<&AnimationAnyPlaying>("isPlaying")
        .Method<&FindStateRef>("GetState")
        .Method<&AnimationGetClip>("GetClip")
        .Method<&AnimationClipCount>("GetClipCount")
        .Method<&AnimationAddClip>("AddClip")
        .Property<&AnimationDefaultClip, &SetAnimationDefaultClip>("clip")
        .Property<&AnimationPlayAutomatically, &SetAnimationPlayAutomatically>("playAutomatically")
        .Property<&GetEventHandler<A>, &SetEventHandler<A>>("onAnimationEvent");

    using I = AnimatorStateInfo;
    Class<I>(L, "AnimatorStateInfo")
        .Field<&I::fullPathHash>("fullPathHash")
        .Field<&I::shortNameHash>("shortNameHash")
        .Field<&I::nameHash>("nameHash")
        .Field<&I::normalizedTime>("normalizedTime")
        .Field<&I::length>("length")
        .Field<&I::loop>("loop")
        .Field<&I::speed>("speed")
        .Field<&I::speedMultiplier>("speedMultiplier")
        .Method<&InfoIsName>("IsName");

    // Scripts see the engine's AnimatorController under a different name, and both of its
    // properties are read-only.
    Class<AnimatorController>(L, "RuntimeAnimatorController")
        .Property<&ControllerName>("name")
        .Property<&ControllerClips>("animationClips");

    using An = Animator;
    // Paired entries list the hash variant before the name variant throughout; a new parameter
    // method needs both to match the others.
    Class<An>(L, "Animator")
        .Static<&StringToHash>("StringToHash")
        .Property<&AnimatorGetController, &AnimatorSetController>("runtimeAnimatorController")
        .Property<&An::Speed, &An::SetSpeed>("speed")
        .Method<&PlayHash, &PlayName>("Play")
        .Method<&CrossFadeHash, &CrossFadeName>("CrossFade")
        .Method<&SetFloatHash, &SetFloatName>("SetFloat")
        .Method<&GetFloatHash, &GetFloatName>("GetFloat")
        .Method<&SetIntegerHash, &SetIntegerName>("SetInteger")
        .Method<&GetIntegerHash, &GetIntegerName>("GetInteger")
        .Method<&SetBoolHash, &SetBoolName>("SetBool")
        .Method<&GetBoolHash, &GetBoolName>("GetBool")
        .Method<&SetTriggerHash, &SetTriggerName>("SetTrigger")
        .Method<&ResetTriggerHash, &ResetTriggerName>("ResetTrigger")
        .Method<&An::GetCurrentAnimatorStateInfo>("GetCurrentAnimatorStateInfo")
        .Method<&An::GetNextAnimatorStateInfo>("GetNextAnimatorStateInfo")
        .Method<&An::IsInTransition>("IsInTransition")
        .Method<&An::HasState>("HasState")
        .Property<&An::LayerCount>("layerCount")
        .Method<&An::GetLayerWeight>("GetLayerWeight")
        .Method<&An::SetLayerWeight>("SetLayerWeight")
        .Property<&GetEventHandler<An>, &SetEventHandler<An>>("onAnimationEvent");
}

} // namespace lumbera::script
