/*
 * Holds a clip's keyframe data and finds which of its events a stretch of playing time passes. The
 * constructor and AddEvent both keep the events sorted by time, and ForEachEventBetween walks them
 * in that order. One table serves both directions of the property name lookup.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace lumbera {

namespace {
constexpr std::array<std::pair<AnimProperty, std::string_view>, 16> kProperties{{
    {AnimProperty::PositionX, "localPosition.x"},
    {AnimProperty::PositionY, "localPosition.y"},
    {AnimProperty::PositionZ, "localPosition.z"},
    {AnimProperty::RotationX, "localRotation.x"},
    {AnimProperty::RotationY, "localRotation.y"},
    {AnimProperty::RotationZ, "localRotation.z"},
    {AnimProperty::ScaleX, "localScale.x"},
    {AnimProperty::ScaleY, "localScale.y"},
    {AnimProperty::ScaleZ, "localScale.z"},
    {AnimProperty::ColorR, "color.r"},
    {AnimProperty::ColorG, "color.g"},
    {AnimProperty::ColorB, "color.b"},
    {AnimProperty::ColorA, "color.a"},
    {AnimProperty::Alpha, "alpha"},
    {AnimProperty::Sprite, "sprite"},
    {AnimProperty::Active, "active"},
}};

// A looping clip played very fast still fires each event at most this many times a step.
constexpr int kMaxCyclesPerStep = 4;
} // namespace

std::string_view AnimPropertyName(AnimProperty p) {
    for (const auto& [k, name] : kProperties)
        if (k == p) return name;
    return "?";
}

std::optional<AnimProperty> AnimPropertyFromName(std::string_view name) {
    for (const auto& [k, n] : kProperties)
        if (n == name) return k;
    return std::nullopt;
}

AnimationClip::AnimationClip(Engine& engine, std::string name, AnimationClipData data)
    : Asset(engine, std::move(name)), data_(std::move(data)) {
    std::stable_sort(data_.events.begin(), data_.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

void AnimationClip::AddEvent(AnimationEvent e) {
    // upper_bound puts the new event behind those with an equal time, the same order the
    // constructor's stable sort gives.
    auto at = std::upper_bound(data_.events.begin(), data_.events.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    data_.events.insert(at, std::move(e));
}

void AnimationClip::ForEachEventBetween(double from, double to, bool includeFrom, WrapMode mode,
                                        const std::function<void(const AnimationEvent&)>& fire) const {
    if (data_.events.empty() || to < from) return;
    // Leaving out from lets steps that share a border fire an event on it once: in steps 0 to 1
    // and 1 to 2, an event at 1 belongs to the first.
    auto inWindow = [&](double t) { return (t > from || (includeFrom && t == from)) && t <= to; };
    const double length = data_.length;
    if (!WrapLoops(mode) || length <= 0) {
        for (const AnimationEvent& e : data_.events)
            if (inWindow(e.time)) fire(e);
        return;
    }
    // A cycle of a ping-pong clip runs forward then back: an event sits at t and at 2 length - t.
    const bool pingPong = mode == WrapMode::PingPong;
    const double cycle = pingPong ? 2 * length : length;
    const double first = std::floor(from / cycle);
    // Cycles past the limit are dropped: with length 1, a step from 0.5 to 10.5 visits cycles 0 to
    // 3, so an event at 0.2 fires at 1.2, 2.2 and 3.2.
    const double last = std::min(std::floor(to / cycle), first + kMaxCyclesPerStep - 1);
    for (double c = first; c <= last; ++c) {
        const double base = c * cycle;
        for (const AnimationEvent& e : data_.events)
            if (inWindow(base + e.time)) fire(e);
        // The way back takes the events in reverse to stay in time order: with length 2, an event
        // at 0.5 fires at 0.5 and 3.5 of the cycle of 4. Events at 0 and at length are left out,
        // since the forward pass already has them.
        if (pingPong)
            for (auto it = data_.events.rbegin(); it != data_.events.rend(); ++it)
                if (it->time < length && it->time > 0 && inWindow(base + 2 * length - it->time)) fire(*it);
    }
}

} // namespace lumbera
