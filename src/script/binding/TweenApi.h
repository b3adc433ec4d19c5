#pragma once

#include "engine/tween/TweenHandle.h"
#include "script/binding/Stack.h"
#include "script/binding/StackValue.h"

namespace lumbera::script {

// The tween service for scripts: the `Tween` class (constructors Move, MoveX/Y/Z, LocalMove, LocalMoveX/Y/Z,
// Scale, Rotate, LocalRotate, Color, Fade, Fill, Float, Sequence and KillByTarget; a tween's settings, which
// return the tween so they chain, its sequence building and its control) and the `Ease` and `LoopType`
// tables of names. A script callback that raises is reported with the tween's name and target; the tween and
// the others go on.
void RegisterTweenApi(lua_State* L);

// A bound member that makes a tween returns its TweenHandle (or TweenId): scripts get the tween.
template <> struct Stack<TweenHandle> {
    static void Push(lua_State* L, const TweenHandle& tween) { Stack<TweenId>::Push(L, tween.Id()); }
};

} // namespace lumbera::script
