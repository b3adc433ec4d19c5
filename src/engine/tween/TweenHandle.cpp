/*
 * Passes each call on a handle to its TweenService together with the stored id. The handle keeps
 * no tween state, so copies of it act on the same tween. Setters and sequence calls return the
 * handle itself for chaining, even when there is no service to call; the queries and playback
 * controls test the pointer themselves.
 */
#include "engine/tween/TweenHandle.h"

#include "engine/tween/TweenService.h"

namespace lumbera {

// A default handle has no service: its members do nothing.
#define LUMBERA_TWEEN_FORWARD(call)                                                                                    \
    if (service_) service_->call;                                                                                      \
    return *this

// The macro expands to an if statement and a return, so it has to be the whole body of a member
// returning TweenHandle&. Its argument is evaluated only when there is a service.
TweenHandle& TweenHandle::SetEase(Ease ease) { LUMBERA_TWEEN_FORWARD(SetEase(id_, ease)); }
TweenHandle& TweenHandle::SetDelay(double seconds) { LUMBERA_TWEEN_FORWARD(SetDelay(id_, seconds)); }
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) { LUMBERA_TWEEN_FORWARD(SetLoops(id_, loops, type)); }
TweenHandle& TweenHandle::SetRelative(bool relative) { LUMBERA_TWEEN_FORWARD(SetRelative(id_, relative)); }
TweenHandle& TweenHandle::SetSnapping(bool snapping) { LUMBERA_TWEEN_FORWARD(SetSnapping(id_, snapping)); }
TweenHandle& TweenHandle::SetUnscaledTime(bool unscaled) { LUMBERA_TWEEN_FORWARD(SetUnscaledTime(id_, unscaled)); }
TweenHandle& TweenHandle::SetTarget(Ref<Object> target) { LUMBERA_TWEEN_FORWARD(SetTarget(id_, std::move(target))); }
TweenHandle& TweenHandle::SetName(std::string name) { LUMBERA_TWEEN_FORWARD(SetName(id_, std::move(name))); }
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    LUMBERA_TWEEN_FORWARD(OnComplete(id_, std::move(fn)));
}
TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) { LUMBERA_TWEEN_FORWARD(OnUpdate(id_, std::move(fn))); }

// In the sequence calls id_ is the sequence and the argument the tween put into it. A TweenHandle
// passed here converts to its bare id, losing its service, so both must come from the same
// TweenService.
TweenHandle& TweenHandle::Append(TweenId tween) { LUMBERA_TWEEN_FORWARD(Append(id_, tween)); }
TweenHandle& TweenHandle::Join(TweenId tween) { LUMBERA_TWEEN_FORWARD(Join(id_, tween)); }
TweenHandle& TweenHandle::Insert(double at, TweenId tween) { LUMBERA_TWEEN_FORWARD(Insert(id_, at, tween)); }
TweenHandle& TweenHandle::AppendInterval(double seconds) { LUMBERA_TWEEN_FORWARD(AppendInterval(id_, seconds)); }
TweenHandle& TweenHandle::AppendCallback(std::function<void()> fn) {
    LUMBERA_TWEEN_FORWARD(AppendCallback(id_, std::move(fn)));
}
TweenHandle& TweenHandle::InsertCallback(double at, std::function<void()> fn) {
    LUMBERA_TWEEN_FORWARD(InsertCallback(id_, at, std::move(fn)));
}

#undef LUMBERA_TWEEN_FORWARD

// The pointer test comes first, so a default handle answers false without a call.
bool TweenHandle::IsActive() const { return service_ && service_->IsActive(id_); }
bool TweenHandle::IsPlaying() const { return service_ && service_->IsPlaying(id_); }
void TweenHandle::Pause() {
    if (service_) service_->Pause(id_);
}
void TweenHandle::Play() {
    if (service_) service_->Play(id_);
}
void TweenHandle::Kill(bool complete) {
    if (service_) service_->Kill(id_, complete);
}
void TweenHandle::Complete() {
    if (service_) service_->Complete(id_);
}

} // namespace lumbera
