#pragma once

#include "engine/scene/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"
#include "engine/tween/TweenId.h"

#include <functional>
#include <string>

namespace lumbera {

class Object;
class TweenService;

// A tween id with its service, for setting a tween up in one expression:
//
//     tweens.Scale(panel, glm::vec3(1), 0.3).SetEase(Ease::OutBack).OnComplete([this] { DoClose(); });
//
// Every member forwards to the service (see there) and does nothing once the tween has ended. A handle is
// kept no longer than its engine; what outlives the engine keeps the TweenId alone.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(TweenService& service, TweenId id) : service_(&service), id_(id) {}

    TweenId Id() const { return id_; }
    operator TweenId() const { return id_; } // NOLINT: a handle is used wherever an id is

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(double seconds);
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenHandle& SetRelative(bool relative = true);
    TweenHandle& SetSnapping(bool snapping = true);
    TweenHandle& SetUnscaledTime(bool unscaled = true);
    TweenHandle& SetTarget(Ref<Object> target);
    TweenHandle& SetName(std::string name);
    TweenHandle& OnComplete(std::function<void()> fn);
    TweenHandle& OnUpdate(std::function<void()> fn);
    template <class V> TweenHandle& SetFrom(const V& from); // TweenService.h

    // Sequences.
    TweenHandle& Append(TweenId tween);
    TweenHandle& Join(TweenId tween);
    TweenHandle& Insert(double at, TweenId tween);
    TweenHandle& AppendInterval(double seconds);
    TweenHandle& AppendCallback(std::function<void()> fn);
    TweenHandle& InsertCallback(double at, std::function<void()> fn);

    bool IsActive() const;
    bool IsPlaying() const;
    void Pause();
    void Play();
    void Kill(bool complete = false);
    void Complete();

private:
    TweenService* service_ = nullptr;
    TweenId id_;
};

} // namespace lumbera
