#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/WrapMode.h"
#include "engine/assets/Sprite.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Ref.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// What a clip binding animates on its object. The colour channels are those of the object's graphic or sprite
// renderer; alpha is its canvas group's alpha (without one, the colour's alpha); sprite is the image's or sprite
// renderer's sprite; active is the object's own active flag.
enum class AnimProperty {
    PositionX,
    PositionY,
    PositionZ,
    RotationX,
    RotationY,
    RotationZ, // local Euler angles in degrees
    ScaleX,
    ScaleY,
    ScaleZ,
    ColorR,
    ColorG,
    ColorB,
    ColorA,
    Alpha,
    Sprite,
    Active,
};

// "localPosition.x", ..., "localRotation.z", "localScale.x", ..., "color.r", ..., "color.a", "alpha", "sprite",
// "active".
std::string_view AnimPropertyName(AnimProperty p);
std::optional<AnimProperty> AnimPropertyFromName(std::string_view name);
// Sprite and active step from key to key; the others blend.
inline bool AnimPropertyIsDiscrete(AnimProperty p) { return p == AnimProperty::Sprite || p == AnimProperty::Active; }

// A sprite key's asset as the content names it, before it is found.
struct SpriteKeyRef {
    std::string asset;
    std::string bundle; // empty: the clip's own bundle
    std::string where;  // JSON path, for messages
};

// One animated value: the object at path below the animated object ("" for itself; "/" between names) and the
// property. A sprite binding's curve holds the index into sprites at each key (constant steps); an active
// binding's curve 0 or 1.
struct ClipBinding {
    std::string path;
    AnimProperty property = AnimProperty::PositionX;
    AnimationCurve curve;
    std::vector<Ref<Sprite>> sprites;
    std::vector<SpriteKeyRef> spriteRefs;
};

// A call a clip makes when its playing time passes time: the function name and its one argument.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
};

struct AnimationClipData {
    float length = 0;
    float frameRate = 30;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<ClipBinding> bindings;
    std::vector<AnimationEvent> events; // sorted by time
};

// The content of an "X.anim.json" file (format in the README). Null with error ("/bindings/2/property:
// unknown property 'size' ...") on bad JSON or a bad shape. Sprite keys keep their asset names (spriteRefs)
// for the loader to find.
std::optional<AnimationClipData> ParseAnimationClipJson(std::string_view json, std::string& error);

// Keyframed values on paths below an animated object, with events, a length, a frame rate and a wrap mode.
class AnimationClip : public Asset {
    LUMBERA_TYPE(AnimationClip, Asset)
public:
    AnimationClip(Engine& engine, std::string name, AnimationClipData data = {});

    float Length() const { return data_.length; }
    float FrameRate() const { return data_.frameRate; }
    WrapMode GetWrapMode() const { return data_.wrapMode; }
    void SetWrapMode(WrapMode mode) { data_.wrapMode = mode; }
    bool Loops() const { return WrapLoops(data_.wrapMode); }
    const std::vector<ClipBinding>& Bindings() const { return data_.bindings; }
    std::vector<ClipBinding>& Bindings() { return data_.bindings; }
    const std::vector<AnimationEvent>& Events() const { return data_.events; }
    void AddEvent(AnimationEvent e);

    // Calls fire for each event whose place on the clip's time line lies in (from, to] of a playing time that
    // runs forward from `from` to `to` (times before wrapping; with includeFrom, an event exactly at from fires
    // too). Looping clips fire their events once per cycle passed, at most a few cycles per call.
    void ForEachEventBetween(double from, double to, bool includeFrom, WrapMode mode,
                             const std::function<void(const AnimationEvent&)>& fire) const;

private:
    AnimationClipData data_;
};

} // namespace lumbera
