/*
 * Turns the JSON text of a clip into AnimationClipData and checks it on the way.
 * ParseAnimationClipJson walks the document from the root and hands each binding and event to a
 * reader that fills one struct. A bad value is reported through Fail on the JsonAt it came from,
 * and the catch at the top level turns the JsonError into the error text and an empty result, so
 * the readers need no error checks between them. Sprite names are collected here, not looked up.
 */
#include "engine/anim/AnimationClip.h"

#include "base/NumberText.h"
#include "engine/core/JsonReader.h"

#include <algorithm>
#include <cmath>

namespace lumbera {

namespace {

float FiniteNumber(const JsonAt& v) {
    const double n = v.Number();
    if (!std::isfinite(n)) v.Fail("expected a finite number");
    return float(n);
}

// Serves keys and events alike, since both keep their time under "time".
float KeyTime(const JsonAt& key) {
    const float t = FiniteNumber(key["time"]);
    if (t < 0) key["time"].Fail("a key's time is 0 or more, not " + NumberText(t));
    return t;
}

// A missing field means smooth, which is also Keyframe's default, so both forms of a number key
// blend alike. No return follows the last line: Fail has to leave by an exception.
KeyInterpolation ReadInterpolation(const JsonAt& key) {
    if (!key.Has("interpolation")) return KeyInterpolation::Smooth;
    const std::string s = key["interpolation"].String();
    if (s == "constant") return KeyInterpolation::Constant;
    if (s == "linear") return KeyInterpolation::Linear;
    if (s == "smooth") return KeyInterpolation::Smooth;
    key["interpolation"].Fail("unknown interpolation '" + s + "' (constant, linear or smooth)");
}

// A number key: [time, value] or {"time", "value", "in", "out", "interpolation"}.
Keyframe ReadNumberKey(const JsonAt& key) {
    Keyframe k;
    if (key.Value().is_array()) {
        // The short form carries no tangents or interpolation, so the key keeps Keyframe's
        // defaults: smooth with automatic tangents.
        const std::vector<float> f = key.Floats(2);
        if (!std::isfinite(f[0]) || !std::isfinite(f[1])) key.Fail("expected finite numbers");
        if (f[0] < 0) key[size_t(0)].Fail("a key's time is 0 or more");
        k.time = f[0];
        k.value = f[1];
        return k;
    }
    key.ExpectObject();
    k.time = KeyTime(key);
    k.value = FiniteNumber(key["value"]);
    k.interpolation = ReadInterpolation(key);
    const bool hasIn = key.Has("in"), hasOut = key.Has("out");
    if (hasIn || hasOut) {
        // One given tangent counts for both sides: "out": 3 alone gives 3 arriving and 3 leaving.
        // With autoTangents off, the AnimationCurve constructor leaves them as they are.
        k.autoTangents = false;
        k.inTangent = hasIn ? FiniteNumber(key["in"]) : FiniteNumber(key["out"]);
        k.outTangent = hasOut ? FiniteNumber(key["out"]) : k.inTangent;
    }
    return k;
}

// An active key: {"time", "value": true/false (or 1/0)}; it holds until the next key.
Keyframe ReadActiveKey(const JsonAt& key) {
    key.ExpectObject();
    Keyframe k;
    k.time = KeyTime(key);
    const JsonAt v = key["value"];
    // Numbers are cut to 0 or 1 at 0.5, so 0.7 becomes 1. The mixer splits at the same value when
    // it sets the flag.
    k.value = v.Value().is_boolean() ? (v.Bool() ? 1.0f : 0.0f) : (FiniteNumber(v) >= 0.5f ? 1.0f : 0.0f);
    k.interpolation = KeyInterpolation::Constant;
    return k;
}

// A sprite key: {"time", "sprite": "Name" or {"asset": "Name", "bundle": "b"}}; it holds until the next key.
Keyframe ReadSpriteKey(const JsonAt& key, ClipBinding& b) {
    key.ExpectObject();
    Keyframe k;
    k.time = KeyTime(key);
    const JsonAt s = key["sprite"];
    SpriteKeyRef ref;
    ref.where = s.Where();
    if (s.Value().is_string()) {
        ref.asset = s.String();
    } else {
        s.ExpectObject();
        ref.asset = s["asset"].String();
        ref.bundle = s.StringOr("bundle", "");
    }
    if (ref.asset.empty()) s.Fail("a sprite key names a sprite");
    // The curve value is the index that this key's SpriteKeyRef is about to get, so it must be
    // taken before the push_back: 0 for the first key, 1 for the second. A key that repeats a
    // sprite still adds its own entry.
    k.value = float(b.spriteRefs.size());
    k.interpolation = KeyInterpolation::Constant;
    b.spriteRefs.push_back(std::move(ref));
    return k;
}

ClipBinding ReadBinding(const JsonAt& at) {
    at.ExpectObject();
    ClipBinding b;
    b.path = at.StringOr("path", "");
    const std::string name = at["property"].String();
    auto property = AnimPropertyFromName(name);
    if (!property)
        at["property"].Fail("unknown property '" + name +
                            "' (localPosition.x/y/z, localRotation.x/y/z, localScale.x/y/z, color.r/g/b/a, alpha, "
                            "sprite, active)");
    b.property = *property;
    const JsonAt keys = at["keys"];
    keys.ExpectArray();
    if (keys.Size() == 0) keys.Fail("a binding has at least one key");
    std::vector<Keyframe> out;
    for (size_t i = 0; i < keys.Size(); ++i) {
        const JsonAt key = keys[i];
        if (b.property == AnimProperty::Sprite)
            out.push_back(ReadSpriteKey(key, b));
        else if (b.property == AnimProperty::Active)
            out.push_back(ReadActiveKey(key));
        else
            out.push_back(ReadNumberKey(key));
        // Equal times pass and make a jump: with keys at 0, 1, 1 and 2, the curve at 1 starts from
        // the second of the pair.
        if (i > 0 && out[i].time < out[i - 1].time) key.Fail("keys are in time order");
    }
    b.curve = AnimationCurve(std::move(out));
    return b;
}

AnimationEvent ReadEvent(const JsonAt& at) {
    at.ExpectObject();
    AnimationEvent e;
    e.time = KeyTime(at);
    e.functionName = at["function"].String();
    if (e.functionName.empty()) at["function"].Fail("an event names a function");
    e.stringParameter = at.StringOr("string", "");
    if (at.Has("float")) e.floatParameter = FiniteNumber(at["float"]);
    e.intParameter = int(at.IntegerOr("int", 0));
    return e;
}

} // namespace

std::optional<AnimationClipData> ParseAnimationClipJson(std::string_view json, std::string& error) {
    try {
        nlohmann::json doc = ParseJson(json);
        JsonAt root(doc, "");
        root.ExpectObject();
        AnimationClipData d;
        if (root.Has("wrapMode")) {
            const std::string w = root["wrapMode"].String();
            auto mode = WrapModeFromName(w);
            if (!mode) root["wrapMode"].Fail("unknown wrap mode '" + w + "' (once, loop, pingPong, clampForever)");
            d.wrapMode = *mode;
        }
        if (root.Has("frameRate")) {
            d.frameRate = FiniteNumber(root["frameRate"]);
            if (d.frameRate <= 0) root["frameRate"].Fail("the frame rate is above 0");
        }
        float lastKey = 0;
        if (root.Has("bindings")) {
            const JsonAt list = root["bindings"];
            list.ExpectArray();
            for (size_t i = 0; i < list.Size(); ++i) {
                d.bindings.push_back(ReadBinding(list[i]));
                lastKey = std::max(lastKey, d.bindings.back().curve.LastTime());
            }
        }
        if (root.Has("events")) {
            const JsonAt list = root["events"];
            list.ExpectArray();
            for (size_t i = 0; i < list.Size(); ++i) d.events.push_back(ReadEvent(list[i]));
        }
        // Without a length the clip lasts until its last key.
        d.length = lastKey;
        // A given length replaces the last key's time, even when it is shorter. With neither a
        // length nor bindings it stays 0, and then only events at 0 pass the check below.
        if (root.Has("length")) {
            d.length = FiniteNumber(root["length"]);
            if (d.length < 0) root["length"].Fail("the length is 0 or more");
        }
        // This has to wait until the length is known. The events are still in file order, so i
        // also finds the event in the JSON for the message; the AnimationClip constructor sorts
        // them later.
        for (size_t i = 0; i < d.events.size(); ++i)
            if (d.events[i].time > d.length)
                root["events"][i]["time"].Fail("the event lies after the clip's end (" + NumberText(d.length) + " s)");
        return d;
    } catch (const JsonError& e) {
        error = e.what();
        return std::nullopt;
    }
}

} // namespace lumbera
