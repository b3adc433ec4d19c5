/*
 * Gives Lua scripts the tween service as a class of small TweenId values, with the Ease and
 * LoopType number tables beside it. A script call reaches a free function, which finds the service
 * through the engine, forwards the call and, for a setting or a sequence step, hands the same id
 * back for chaining. Names and numbers from scripts are checked before the service is touched, and
 * a bad one throws std::invalid_argument. The tables and the checks rest on the same enums, so a
 * number read from a table is one the setters accept.
 */
#include "script/binding/TweenApi.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "script/binding/Binding.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace lumbera::script {

// Helpers in a namespace of this file's own rather than an anonymous one: the folder's files compile
// together in batches, where their helpers' short names would meet.
namespace tween_api {

// The Ease and LoopType tables: their names read as the numbers SetEase and SetLoops also take.
struct EaseTable {};
struct LoopTypeTable {};

// The Engine parameter of these functions is not a script argument: Tween.Scale(t, 1, 0.3)
// supplies just the target, the value and the seconds.
TweenService& Tweens(Engine& engine) { return engine.Singleton<TweenService>(); }

// Constructors.
template <auto Make, class Target, class Value> TweenId Ready(Engine& engine, Target& target, Value to, double s) {
    // Make is a member function of the service that already takes target, value and seconds in
    // this order; a constructor with another shape gets its own function below.
    return (Tweens(engine).*Make)(target, to, s);
}
// Axis and space are template arguments because the script passes neither: MoveX and LocalMoveX
// are separate instantiations, each with its own address to register.
template <Axis A, bool Local> TweenId MoveAlong(Engine& engine, Transform& t, float to, double seconds) {
    TweenService& tweens = Tweens(engine);
    return Local ? tweens.LocalMoveAxis(t, A, to, seconds) : tweens.MoveAxis(t, A, to, seconds);
}
TweenId ScaleUniform(Engine& engine, Transform& t, float to, double seconds) {
    // One number stands for all three axes: 2 becomes the vector (2, 2, 2).
    return Tweens(engine).Scale(t, glm::vec3(to), seconds);
}
TweenId FadeGraphic(Engine& engine, Graphic& g, float alpha, double seconds) {
    return Tweens(engine).Fade(g, alpha, seconds);
}
TweenId FadeGroup(Engine& engine, CanvasGroup& g, float alpha, double seconds) {
    return Tweens(engine).Fade(g, alpha, seconds);
}
TweenId FloatTween(Engine& engine, float from, float to, double seconds, std::function<void(float)> setter,
                   Ref<Object> target) {
    // Calling an empty std::function throws, so the setter is tested at each step and a tween
    // without one steps with no effect. The setter is moved into the lambda, which keeps it for as
    // long as the service keeps the lambda.
    return Tweens(engine).FromTo<float>(
        from, to, seconds,
        [setter = std::move(setter)](const float& v) {
            if (setter) setter(v);
        },
        std::move(target));
}
TweenId NewSequence(Engine& engine) { return Tweens(engine).Sequence(); }
int KillByTarget(Engine& engine, Ref<Object> target, std::optional<bool> complete) {
    // Leaving out the flag means false, here and in Kill, so completing has to be asked for.
    return Tweens(engine).KillByTarget(target.Get(), complete.value_or(false));
}

// Settings return the tween, so they chain: Tween.Scale(t, 1, 0.3):SetEase("OutBack"):OnComplete(f).
TweenId SetEaseByName(const TweenId& id, Engine& engine, std::string_view name) {
    const std::optional<Ease> ease = EaseFromName(name);
    // Thrown before SetEase is called, so a misspelt name leaves the tween's ease as it was.
    if (!ease) throw std::invalid_argument("'" + std::string(name) + "' is not an ease (see the Ease table)");
    Tweens(engine).SetEase(id, *ease);
    return id;
}
TweenId SetEaseByNumber(const TweenId& id, Engine& engine, int ease) {
    // The cast below accepts any int, so the range is checked first: 0 to kEaseCount - 1 passes,
    // while -1 and kEaseCount itself are refused.
    if (ease < 0 || ease >= kEaseCount) throw std::invalid_argument(std::to_string(ease) + " is not an ease");
    Tweens(engine).SetEase(id, static_cast<Ease>(ease));
    return id;
}
TweenId SetLoopsDefault(const TweenId& id, Engine& engine, int loops) {
    // Without a type argument the loop type is left to the service's own default.
    Tweens(engine).SetLoops(id, loops);
    return id;
}
TweenId SetLoopsByName(const TweenId& id, Engine& engine, int loops, std::string_view type) {
    const std::optional<LoopType> loopType = LoopTypeFromName(type);
    if (!loopType) throw std::invalid_argument("'" + std::string(type) + "' is not a loop type (Restart or Yoyo)");
    Tweens(engine).SetLoops(id, loops, *loopType);
    return id;
}
TweenId SetLoopsByNumber(const TweenId& id, Engine& engine, int loops, int type) {
    // Compares with the two enumerators instead of a range, so it holds whatever their numbers
    // are. A new loop type has to be added here and in the LoopType table.
    if (type != static_cast<int>(LoopType::Restart) && type != static_cast<int>(LoopType::Yoyo))
        throw std::invalid_argument(std::to_string(type) + " is not a loop type");
    Tweens(engine).SetLoops(id, loops, static_cast<LoopType>(type));
    return id;
}

// A setting of one value, and a flag that a call without an argument turns on.
template <class V, void (TweenService::*Set)(TweenId, V)> TweenId Setting(const TweenId& id, Engine& engine, V v) {
    (Tweens(engine).*Set)(id, std::move(v));
    return id;
}
// Only an explicit false turns the setting off: t:SetRelative() and t:SetRelative(true) both pass
// true.
template <void (TweenService::*Set)(TweenId, bool)>
TweenId Flag(const TweenId& id, Engine& engine, std::optional<bool> on) {
    (Tweens(engine).*Set)(id, on.value_or(true));
    return id;
}

// Sequences: adding returns the sequence.
template <void (TweenService::*Add)(TweenId, TweenId)>
TweenId AddTween(const TweenId& sequence, Engine& engine, const TweenId& tween) {
    (Tweens(engine).*Add)(sequence, tween);
    // Handing back the sequence, not the added tween, keeps s:Append(a):Join(b) building on s.
    // Settings meant for a go inside the call, as in s:Append(a:SetEase("OutBack")).
    return sequence;
}
TweenId InsertTween(const TweenId& sequence, Engine& engine, double at, const TweenId& tween) {
    // The time comes before the tween in the script's call too: s:Insert(0.5, t).
    Tweens(engine).Insert(sequence, at, tween);
    return sequence;
}
TweenId AppendInterval(const TweenId& sequence, Engine& engine, double seconds) {
    Tweens(engine).AppendInterval(sequence, seconds);
    return sequence;
}
TweenId AppendCallback(const TweenId& sequence, Engine& engine, std::function<void()> fn) {
    Tweens(engine).AppendCallback(sequence, std::move(fn));
    return sequence;
}
TweenId InsertCallback(const TweenId& sequence, Engine& engine, double at, std::function<void()> fn) {
    Tweens(engine).InsertCallback(sequence, at, std::move(fn));
    return sequence;
}

// Control.
void Pause(const TweenId& id, Engine& engine) { Tweens(engine).Pause(id); }
void Play(const TweenId& id, Engine& engine) { Tweens(engine).Play(id); }
void Kill(const TweenId& id, Engine& engine, std::optional<bool> complete) {
    Tweens(engine).Kill(id, complete.value_or(false));
}
void Complete(const TweenId& id, Engine& engine) { Tweens(engine).Complete(id); }
bool IsPlaying(const TweenId& id, Engine& engine) { return Tweens(engine).IsPlaying(id); }
bool IsActive(const TweenId& id, Engine& engine) { return Tweens(engine).IsActive(id); }

// Without __eq Lua compares userdata by identity, and a setting returns its id as a separate
// value, so t == t:SetDelay(1) would be false.
bool Same(const TweenId& a, const TweenId& b) { return a == b; }
// Slot 3 with version 2 prints as Tween(3:2).
std::string Text(const TweenId& id) {
    return "Tween(" + std::to_string(id.slot) + ":" + std::to_string(id.version) + ")";
}

// StaticProperty is given a getter function, so each enumerator gets one of its own with the
// number fixed at compile time.
template <Ease E> int EaseNumber() { return static_cast<int>(E); }
template <LoopType T> int LoopTypeNumber() { return static_cast<int>(T); }

// Expands to one StaticProperty call for each index, using the index both as the enumerator and to
// look up its name. This needs the eases numbered from 0 without gaps, the same range
// SetEaseByNumber accepts.
template <size_t... I> void AddEaseNames(Class<EaseTable>& table, std::index_sequence<I...>) {
    (table.StaticProperty<&EaseNumber<static_cast<Ease>(I)>>(std::string(EaseName(static_cast<Ease>(I)))), ...);
}

} // namespace tween_api

void RegisterTweenApi(lua_State* L) {
    using namespace tween_api;
    Class<EaseTable> eases(L, "Ease");
    AddEaseNames(eases, std::make_index_sequence<kEaseCount>{});
    Class<LoopTypeTable>(L, "LoopType")
        .StaticProperty<&LoopTypeNumber<LoopType::Restart>>("Restart")
        .StaticProperty<&LoopTypeNumber<LoopType::Yoyo>>("Yoyo");

    using S = TweenService;
    // A name bound to several functions has one for each form of its arguments: Scale takes a
    // vector or a number, Fade a graphic or a group, SetEase a name or a number, and SetLoops a
    // count alone or with the type as a name or a number.
    Class<TweenId>(L, "Tween")
        .Static<&Ready<&S::Move, Transform, glm::vec3>>("Move")
        .Static<&MoveAlong<Axis::X, false>>("MoveX")
        .Static<&MoveAlong<Axis::Y, false>>("MoveY")
        .Static<&MoveAlong<Axis::Z, false>>("MoveZ")
        .Static<&Ready<&S::LocalMove, Transform, glm::vec3>>("LocalMove")
        .Static<&MoveAlong<Axis::X, true>>("LocalMoveX")
        .Static<&MoveAlong<Axis::Y, true>>("LocalMoveY")
        .Static<&MoveAlong<Axis::Z, true>>("LocalMoveZ")
        .Static<&Ready<&S::Scale, Transform, glm::vec3>, &ScaleUniform>("Scale")
        .Static<&Ready<&S::Rotate, Transform, glm::vec3>>("Rotate")
        .Static<&Ready<&S::LocalRotate, Transform, glm::vec3>>("LocalRotate")
        .Static<&Ready<&S::Color, Graphic, glm::vec4>>("Color")
        .Static<&FadeGraphic, &FadeGroup>("Fade")
        .Static<&Ready<&S::Fill, Image, float>>("Fill")
        .Static<&FloatTween>("Float")
        .Static<&NewSequence>("Sequence")
        .Static<&KillByTarget>("KillByTarget")
        .Method<&SetEaseByName, &SetEaseByNumber>("SetEase")
        .Method<&Setting<double, &S::SetDelay>>("SetDelay")
        .Method<&SetLoopsDefault, &SetLoopsByName, &SetLoopsByNumber>("SetLoops")
        .Method<&Flag<&S::SetRelative>>("SetRelative")
        .Method<&Flag<&S::SetSnapping>>("SetSnapping")
        .Method<&Flag<&S::SetUnscaledTime>>("SetUnscaledTime")
        .Method<&Setting<Ref<Object>, &S::SetTarget>>("SetTarget")
        .Method<&Setting<std::string, &S::SetName>>("SetName")
        .Method<&Setting<std::function<void()>, &S::OnComplete>>("OnComplete")
        .Method<&Setting<std::function<void()>, &S::OnUpdate>>("OnUpdate")
        .Method<&AddTween<&S::Append>>("Append")
        .Method<&AddTween<&S::Join>>("Join")
        .Method<&InsertTween>("Insert")
        .Method<&AppendInterval>("AppendInterval")
        .Method<&AppendCallback>("AppendCallback")
        .Method<&InsertCallback>("InsertCallback")
        .Method<&Pause>("Pause")
        .Method<&Play>("Play")
        .Method<&Kill>("Kill")
        .Method<&Complete>("Complete")
        .Method<&IsPlaying>("IsPlaying")
        .Method<&IsActive>("IsActive")
        .Meta<&Same>("__eq")
        .Meta<&Text>("__tostring");
}

} // namespace lumbera::script
