/*
 * Turns skeleton JSON text into a SkeletonDataContent and finds its parts by name.
 * ParseSkeletonJson hands the parsed root to ReadSkeleton, which reads bones, slots, skins, events
 * and animations in that order, because later sections name things from earlier ones and the names
 * are resolved to indices at once. The timeline readers share ReadKeys, which checks key times and
 * lengthens the animation to fit. A JsonError from anywhere on the way ends the whole read, so
 * callers get complete content or none.
 */
#include "engine/anim/SkeletonData.h"
#include "engine/core/JsonReader.h"

#include <algorithm>

namespace lumbera {

namespace {

// The fallback stands in only for an absent key; a key that is there is read as a number.
float NumberOr(const JsonAt& at, std::string_view key, float fallback) {
    return at.Has(key) ? float(at[key].Number()) : fallback;
}

// An absent colour gives 1 in all four channels.
glm::vec4 ColorOr(const JsonAt& at, std::string_view key) {
    if (!at.Has(key)) return glm::vec4(1.0f);
    const std::vector<float> c = at[key].Floats(4);
    return {c[0], c[1], c[2], c[3]};
}

SkeletonCurve ReadCurve(const JsonAt& key) {
    SkeletonCurve curve;
    // Without a "curve" the key keeps the default, linear.
    if (!key.Has("curve")) return curve;
    const JsonAt at = key["curve"];
    if (at.Value().is_string()) {
        const std::string kind = at.String();
        if (kind == "linear") return curve;
        if (kind == "stepped") {
            curve.kind = SkeletonCurve::Kind::Stepped;
            return curve;
        }
        at.Fail("expected \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2], not \"" + kind + "\"");
    }
    const std::vector<float> c = at.Floats(4);
    // Only c[0] and c[2], the x values, are limited. Ease finds its parameter by halving, which
    // needs x to grow steadily from 0 to 1. The y values are free, so [0.3, 0, 0.7, 1.4] passes
    // and may overshoot the next key.
    if (c[0] < 0 || c[0] > 1 || c[2] < 0 || c[2] > 1) at.Fail("the control points' x values must lie in 0..1");
    curve.kind = SkeletonCurve::Kind::Bezier;
    curve.cx1 = c[0];
    curve.cy1 = c[1];
    curve.cx2 = c[2];
    curve.cy2 = c[3];
    return curve;
}

// Reads the keys of a timeline array: each an object with a time 0 or more, no earlier than the key before.
template <class F> void ReadKeys(const JsonAt& keys, float& duration, F&& each) {
    keys.ExpectArray();
    float last = 0.0f;
    for (size_t i = 0; i < keys.Size(); ++i) {
        const JsonAt key = keys[i];
        key.ExpectObject();
        const float time = float(key["time"].Number());
        if (time < 0) key["time"].Fail("a key's time must be 0 or more");
        // Equal times are accepted: 0, 0.5, 0.5 passes, while 0, 0.5, 0.4 fails at the third key.
        if (i > 0 && time < last)
            key["time"].Fail("keys are not in time order (" + std::to_string(time) + " after " + std::to_string(last) +
                             ")");
        last = time;
        // duration belongs to the animation and is shared by its timelines, so it ends as the
        // latest key of them all: rotate keys up to 0.8 and an event at 1.2 give 1.2.
        duration = std::max(duration, time);
        each(key, time);
    }
}

template <class M> void ForEachMember(const JsonAt& at, M&& each) {
    at.ExpectObject();
    // Members come in nlohmann::json's order, sorted by key and not as written in the file.
    // Indexing with at[...] hands the callback a JsonAt, which can report failures, instead of a
    // bare value.
    for (auto it = at.Value().begin(); it != at.Value().end(); ++it) each(it.key(), at[it.key()]);
}

SkeletonRegionAttachment ReadAttachment(const std::string& name, const JsonAt& at) {
    at.ExpectObject();
    SkeletonRegionAttachment a;
    a.name = name;
    const JsonAt sprite = at["sprite"];
    a.spriteWhere = sprite.Path();
    // The sprite is either an object with "asset" and an optional "bundle", or a plain string,
    // which leaves spriteBundle empty.
    if (sprite.Value().is_object()) {
        a.spriteName = sprite["asset"].String();
        a.spriteBundle = sprite.StringOr("bundle", "");
    } else {
        if (sprite.Value().is_null()) at.Fail("an attachment needs a \"sprite\"");
        a.spriteName = sprite.String();
    }
    a.x = NumberOr(at, "x", 0);
    a.y = NumberOr(at, "y", 0);
    a.rotation = NumberOr(at, "rotation", 0);
    a.scaleX = NumberOr(at, "scaleX", 1);
    a.scaleY = NumberOr(at, "scaleY", 1);
    a.width = NumberOr(at, "width", 1);
    a.height = NumberOr(at, "height", 1);
    a.color = ColorOr(at, "color");
    // Must follow the placement fields above, since the corners are computed from them. With x 3,
    // y 0, width 2, height 1, no rotation and scale 1, the bottom-left corner is (2, -0.5) and the
    // top-right (4, 0.5).
    a.ComputeCorners();
    return a;
}

void ReadBoneTimelines(const SkeletonDataContent& data, const JsonAt& bones, SkeletonAnimationData& anim) {
    ForEachMember(bones, [&](const std::string& boneName, const JsonAt& at) {
        const int bone = data.FindBone(boneName);
        if (bone < 0) at.Fail("no bone '" + boneName + "' in the skeleton");
        ForEachMember(at, [&](const std::string& kindName, const JsonAt& keys) {
            SkeletonBoneTimeline t;
            t.bone = bone;
            if (kindName == "rotate")
                t.kind = SkeletonBoneTimeline::Kind::Rotate;
            else if (kindName == "translate")
                t.kind = SkeletonBoneTimeline::Kind::Translate;
            else if (kindName == "scale")
                t.kind = SkeletonBoneTimeline::Kind::Scale;
            else
                keys.Fail("expected \"rotate\", \"translate\" or \"scale\"");
            // Scale keys multiply the setup pose and translate keys add to it, so a missing axis
            // takes the value that changes nothing: {"x": 2} reads as (2, 1) for scale and (2, 0)
            // for translate.
            const float fallback = t.kind == SkeletonBoneTimeline::Kind::Scale ? 1.0f : 0.0f;
            ReadKeys(keys, anim.duration, [&](const JsonAt& key, float time) {
                SkeletonBoneTimeline::Key k;
                k.time = time;
                if (t.kind == SkeletonBoneTimeline::Kind::Rotate)
                    k.value = {float(key["angle"].Number()), 0.0f};
                else
                    k.value = {NumberOr(key, "x", fallback), NumberOr(key, "y", fallback)};
                k.curve = ReadCurve(key);
                t.keys.push_back(k);
            });
            // A timeline without keys is dropped, so each stored one has at least a first key.
            if (!t.keys.empty()) anim.bones.push_back(std::move(t));
        });
    });
}

void ReadSlotTimelines(const SkeletonDataContent& data, const JsonAt& slots, SkeletonAnimationData& anim) {
    ForEachMember(slots, [&](const std::string& slotName, const JsonAt& at) {
        const int slot = data.FindSlot(slotName);
        if (slot < 0) at.Fail("no slot '" + slotName + "' in the skeleton");
        ForEachMember(at, [&](const std::string& kindName, const JsonAt& keys) {
            if (kindName == "color") {
                SkeletonColorTimeline t;
                t.slot = slot;
                ReadKeys(keys, anim.duration, [&](const JsonAt& key, float time) {
                    // Unlike a slot's or an attachment's colour, a key's colour has no fallback.
                    const std::vector<float> c = key["color"].Floats(4);
                    t.keys.push_back({time, {c[0], c[1], c[2], c[3]}, ReadCurve(key)});
                });
                if (!t.keys.empty()) anim.colors.push_back(std::move(t));
            } else if (kindName == "attachment") {
                SkeletonAttachmentTimeline t;
                t.slot = slot;
                ReadKeys(keys, anim.duration, [&](const JsonAt& key, float time) {
                    const JsonAt name = key["name"];
                    // A null name hides the attachment and is stored as an empty string. Other
                    // names are not checked against the skins here.
                    t.keys.push_back({time, name.Value().is_null() ? std::string() : name.String()});
                });
                if (!t.keys.empty()) anim.attachments.push_back(std::move(t));
            } else {
                keys.Fail("expected \"color\" or \"attachment\"");
            }
        });
    });
}

void ReadDrawOrder(const SkeletonDataContent& data, const JsonAt& keys, SkeletonAnimationData& anim) {
    ReadKeys(keys, anim.duration, [&](const JsonAt& key, float time) {
        SkeletonDrawOrderKey k;
        k.time = time;
        // A key without "order" is still stored, with an empty list that stands for the setup
        // order.
        if (key.Has("order")) {
            const JsonAt order = key["order"];
            order.ExpectArray();
            if (order.Size() != data.slots.size())
                order.Fail("lists " + std::to_string(order.Size()) + " slots; the skeleton has " +
                           std::to_string(data.slots.size()) + " (every slot once)");
            // The size check above, the name lookup and this duplicate check together make order a
            // permutation of the slot indices. With slots arm, body, head, the list head, arm,
            // body becomes 2, 0, 1.
            std::vector<bool> seen(data.slots.size(), false);
            for (size_t i = 0; i < order.Size(); ++i) {
                const std::string name = order[i].String();
                const int slot = data.FindSlot(name);
                if (slot < 0) order[i].Fail("no slot '" + name + "' in the skeleton");
                if (seen[size_t(slot)]) order[i].Fail("slot '" + name + "' is listed twice");
                seen[size_t(slot)] = true;
                k.order.push_back(slot);
            }
        }
        anim.drawOrder.push_back(std::move(k));
    });
}

void ReadEventKeys(const SkeletonDataContent& data, const JsonAt& keys, SkeletonAnimationData& anim) {
    ReadKeys(keys, anim.duration, [&](const JsonAt& key, float time) {
        const std::string name = key["name"].String();
        const int event = data.FindEvent(name);
        if (event < 0) key["name"].Fail("no event '" + name + "' in the skeleton");
        const SkeletonEventData& e = data.events[size_t(event)];
        SkeletonEventKey k;
        k.time = time;
        k.event = event;
        k.name = name;
        // The event's defaults are filled in here, so the key carries its final values. With a
        // default int of 3, a key without "int" gets 3 and one with "int": 0 gets 0.
        k.intValue = key.Has("int") ? int(key["int"].Integer()) : e.intValue;
        k.floatValue = NumberOr(key, "float", e.floatValue);
        k.stringValue = key.StringOr("string", e.stringValue);
        anim.events.push_back(std::move(k));
    });
}

SkeletonDataContent ReadSkeleton(const JsonAt& root) {
    root.ExpectObject();
    SkeletonDataContent data;
    const JsonAt bones = root["bones"];
    bones.ExpectArray();
    if (bones.Size() == 0) bones.Fail("a skeleton needs at least one bone");
    for (size_t i = 0; i < bones.Size(); ++i) {
        const JsonAt at = bones[i];
        at.ExpectObject();
        SkeletonBoneData b;
        b.name = at["name"].String();
        if (data.FindBone(b.name) >= 0) at["name"].Fail("bone '" + b.name + "' is named twice");
        if (at.Has("parent")) {
            const std::string parent = at["parent"].String();
            // The current bone is not in data.bones yet, so only earlier bones can match. Each
            // parent index is therefore lower than the child's own, which rules out cycles and
            // lets one forward pass visit parents first.
            b.parent = data.FindBone(parent);
            if (b.parent < 0)
                at["parent"].Fail("no bone '" + parent + "' before this one (a parent comes before its children)");
        } else if (i > 0) {
            // The first bone cannot name a parent either, as the lookup above finds nothing in an
            // empty list. So there is exactly one root, at index 0.
            at.Fail("only the first bone (the root) has no parent");
        }
        b.x = NumberOr(at, "x", 0);
        b.y = NumberOr(at, "y", 0);
        b.rotation = NumberOr(at, "rotation", 0);
        b.scaleX = NumberOr(at, "scaleX", 1);
        b.scaleY = NumberOr(at, "scaleY", 1);
        b.length = NumberOr(at, "length", 0);
        data.bones.push_back(std::move(b));
    }
    if (root.Has("slots")) {
        const JsonAt slots = root["slots"];
        slots.ExpectArray();
        for (size_t i = 0; i < slots.Size(); ++i) {
            const JsonAt at = slots[i];
            at.ExpectObject();
            SkeletonSlotData s;
            s.name = at["name"].String();
            if (data.FindSlot(s.name) >= 0) at["name"].Fail("slot '" + s.name + "' is named twice");
            const std::string bone = at["bone"].String();
            s.bone = data.FindBone(bone);
            if (s.bone < 0) at["bone"].Fail("no bone '" + bone + "' in the skeleton");
            s.color = ColorOr(at, "color");
            // The name is kept as text and not looked up, because the skins are read only after
            // the slots.
            if (at.Has("attachment")) s.attachment = at["attachment"].String();
            data.slots.push_back(std::move(s));
        }
    }
    if (root.Has("skins"))
        ForEachMember(root["skins"], [&](const std::string& skinName, const JsonAt& at) {
            Skin skin(skinName);
            ForEachMember(at, [&](const std::string& slotName, const JsonAt& slotAt) {
                const int slot = data.FindSlot(slotName);
                if (slot < 0) slotAt.Fail("no slot '" + slotName + "' in the skeleton");
                ForEachMember(slotAt, [&](const std::string& name, const JsonAt& a) {
                    skin.SetAttachment(slot, ReadAttachment(name, a));
                });
            });
            // Taken before the push, the size is the index this skin is about to get: with skins
            // blue and default, defaultSkin becomes 1.
            if (skinName == "default") data.defaultSkin = int(data.skins.size());
            data.skins.push_back(std::move(skin));
        });
    // Has to come before the animations, whose event keys look up their defaults in data.events.
    if (root.Has("events"))
        ForEachMember(root["events"], [&](const std::string& name, const JsonAt& at) {
            at.ExpectObject();
            SkeletonEventData e;
            e.name = name;
            e.intValue = int(at.IntegerOr("int", 0));
            e.floatValue = NumberOr(at, "float", 0);
            e.stringValue = at.StringOr("string", "");
            data.events.push_back(std::move(e));
        });
    if (root.Has("animations"))
        ForEachMember(root["animations"], [&](const std::string& name, const JsonAt& at) {
            at.ExpectObject();
            SkeletonAnimationData anim;
            anim.name = name;
            // Each section is optional; an animation with none of them is kept, with duration 0.
            if (at.Has("bones")) ReadBoneTimelines(data, at["bones"], anim);
            if (at.Has("slots")) ReadSlotTimelines(data, at["slots"], anim);
            if (at.Has("drawOrder")) ReadDrawOrder(data, at["drawOrder"], anim);
            if (at.Has("events")) ReadEventKeys(data, at["events"], anim);
            data.animations.push_back(std::move(anim));
        });
    return data;
}

} // namespace

// The Find functions scan in order and return the first match. ReadSkeleton also calls them on
// half-filled lists, where -1 means "not read so far".
int SkeletonDataContent::FindBone(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return int(i);
    return -1;
}

int SkeletonDataContent::FindSlot(std::string_view name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return int(i);
    return -1;
}

int SkeletonDataContent::FindEvent(std::string_view name) const {
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].name == name) return int(i);
    return -1;
}

// The result points into skins, so it is good only until that vector changes or is destroyed.
const Skin* SkeletonDataContent::FindSkin(std::string_view name) const {
    for (const Skin& s : skins)
        if (s.Name() == name) return &s;
    return nullptr;
}

const SkeletonAnimationData* SkeletonDataContent::FindAnimation(std::string_view name) const {
    for (const SkeletonAnimationData& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

// error is written only on failure and keeps its old text on success. Exceptions other than
// JsonError pass through to the caller.
std::optional<SkeletonDataContent> ParseSkeletonJson(std::string_view json, std::string& error) {
    try {
        // doc lives only inside this block; the content returned keeps its own copies of the
        // strings.
        const nlohmann::json doc = ParseJson(json);
        return ReadSkeleton(JsonAt(doc, ""));
    } catch (const JsonError& e) {
        error = e.what();
        return std::nullopt;
    }
}

} // namespace lumbera
