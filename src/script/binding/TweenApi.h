#pragma once

struct lua_State;

namespace lumbera::script {

// The tween service for scripts: the `Tween` class (constructors Move, MoveX/Y/Z, LocalMove, LocalMoveX/Y/Z,
// Scale, Rotate, LocalRotate, Color, Fade, Fill, Float, Sequence and KillByTarget; a tween's settings, which
// return the tween so they chain, its sequence building and its control) and the `Ease` and `LoopType`
// tables of names. A script callback that raises is reported with the tween's name and target; the tween and
// the others go on.
void RegisterTweenApi(lua_State* L);

} // namespace lumbera::script
