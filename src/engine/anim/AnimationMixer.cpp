/*
 * Blends the values of several clips and writes the result to the objects at paths below a root.
 * The calls go in order: Begin, then for each layer its Add calls and one EndLayer, then Apply.
 * Begin reads the current values, Add sums weighted curve values, EndLayer folds the sums into the
 * values, and Apply writes the targets that a layer touched. A target is one property group of one
 * path; a cached list of slots per clip tells which target and channel each binding feeds.
 */
#include "engine/anim/AnimationMixer.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

#include <cmath>

namespace lumbera {

namespace {

struct GroupChannel {
    uint8_t group;
    uint8_t channel;
};

// Works by ranges, so it depends on the order of AnimProperty: the channels of a group must stay
// next to each other. ScaleY gives group 2, channel 1. SlotsOf casts the group number to Group, so
// the two must agree.
GroupChannel Place(AnimProperty p) {
    const int i = int(p);
    if (i <= int(AnimProperty::PositionZ)) return {0, uint8_t(i - int(AnimProperty::PositionX))};
    if (i <= int(AnimProperty::RotationZ)) return {1, uint8_t(i - int(AnimProperty::RotationX))};
    if (i <= int(AnimProperty::ScaleZ)) return {2, uint8_t(i - int(AnimProperty::ScaleX))};
    if (i <= int(AnimProperty::ColorA)) return {3, uint8_t(i - int(AnimProperty::ColorR))};
    if (p == AnimProperty::Alpha) return {4, 0};
    if (p == AnimProperty::Sprite) return {5, 0};
    return {6, 0};
}

glm::vec4 ColorOf(Component* c) {
    if (auto* g = Cast<Graphic>(c)) return g->Color();
    if (auto* s = Cast<SpriteRenderer>(c)) return s->Color();
    return glm::vec4(1.0f);
}

void SetColorOf(Component* c, const glm::vec4& color) {
    if (auto* g = Cast<Graphic>(c)) g->SetColor(color);
    if (auto* s = Cast<SpriteRenderer>(c)) s->SetColor(color);
}

Component* ColorComponent(const SceneObject& o) {
    if (auto* g = o.GetComponent<Graphic>()) return g;
    return o.GetComponent<SpriteRenderer>();
}

} // namespace

// Both go together, because the slots hold indexes into targets_.
void AnimationMixer::Clear() {
    targets_.clear();
    slots_.clear();
}

// Bindings of one path and group share a target, so localPosition.x and localPosition.y end up in
// one vector and one write. It returns an index because push_back may move the targets.
uint32_t AnimationMixer::TargetFor(const std::string& path, Group group) {
    for (uint32_t i = 0; i < targets_.size(); ++i)
        if (targets_[i].group == group && targets_[i].path == path) return i;
    Target t;
    t.path = path;
    t.group = group;
    targets_.push_back(std::move(t));
    return uint32_t(targets_.size() - 1);
}

// Builds a clip's list on first use and keeps it by clip id. Add matches it to the bindings by
// index, so the bindings must keep their number and order while the list is cached.
const std::vector<AnimationMixer::Slot>& AnimationMixer::SlotsOf(const AnimationClip& clip) {
    auto found = slots_.find(clip.Id());
    if (found != slots_.end()) return found->second;
    std::vector<Slot> slots;
    slots.reserve(clip.Bindings().size());
    const size_t known = targets_.size();
    for (const ClipBinding& b : clip.Bindings()) {
        const GroupChannel gc = Place(b.property);
        slots.push_back({TargetFor(b.path, Group(gc.group)), gc.channel});
    }
    // Targets made now are found and read at once, as Begin did for the others.
    for (size_t i = known; i < targets_.size(); ++i) {
        Resolve(targets_[i]);
        if (targets_[i].resolved) ReadCurrent(targets_[i]);
    }
    return slots_.emplace(clip.Id(), std::move(slots)).first->second;
}

// The object still sits at the path: its names up to the root are the path's parts.
bool AnimationMixer::StillBound(const Target& t) const {
    SceneObject* o = t.object.Get();
    if (!o) return false;
    // An empty id means the group needs no component; a set id whose component is gone means the
    // target has to be found again.
    if (t.component.Id() != ObjectId{} && !t.component.Alive()) return false;
    std::string_view path = t.path;
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    while (!path.empty()) {
        const size_t slash = path.rfind('/');
        const std::string_view part = slash == std::string_view::npos ? path : path.substr(slash + 1);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
        while (!path.empty() && path.back() == '/') path.remove_suffix(1);
        if (part.empty()) continue;
        // For "Arm/Hand" the object must be named Hand, its parent Arm, and that one's parent must
        // be root_. After a rename or a move, Begin searches again.
        if (o->Name() != part || !o->Parent()) return false;
        o = o->Parent();
    }
    return o == root_;
}

// A target whose object or needed component is missing stays unresolved: the blend skips it, and
// each Begin tries again, so it joins in once the object is there.
void AnimationMixer::Resolve(Target& t) {
    t.resolved = false;
    t.object.Reset();
    t.component.Reset();
    SceneObject* o = t.path.empty() ? root_ : root_->Find(t.path);
    if (!o) return;
    Component* c = nullptr;
    switch (t.group) {
    case Group::Color:
        c = ColorComponent(*o);
        if (!c) return;
        break;
    case Group::Alpha:
        c = o->GetComponent<CanvasGroup>();
        if (!c) c = ColorComponent(*o);
        if (!c) return;
        break;
    case Group::Sprite:
        c = o->GetComponent<Image>();
        if (!c) c = o->GetComponent<SpriteRenderer>();
        if (!c) return;
        break;
    default:
        break;
    }
    t.object = o;
    t.component = c;
    t.resolved = true;
}

// Loads the whole group, because Write sets it as a whole: channels without a curve go back as
// they were read. The target must be resolved.
void AnimationMixer::ReadCurrent(Target& t) {
    SceneObject& o = *t.object.Get();
    Component* c = t.component.Get();
    glm::vec4 v(0.0f);
    switch (t.group) {
    case Group::Position:
        v = glm::vec4(o.GetTransform().LocalPosition(), 0);
        break;
    case Group::Rotation:
        v = glm::vec4(o.GetTransform().LocalEulerAngles(), 0);
        break;
    case Group::Scale:
        v = glm::vec4(o.GetTransform().LocalScale(), 0);
        break;
    case Group::Color:
        v = ColorOf(c);
        break;
    case Group::Alpha:
        v.x = Cast<CanvasGroup>(c) ? static_cast<CanvasGroup*>(c)->Alpha() : ColorOf(c).a;
        break;
    case Group::Sprite:
    case Group::Active:
        break;
    }
    for (int i = 0; i < 4; ++i) t.value[i] = v[i];
}

void AnimationMixer::Begin() {
    for (Target& t : targets_) {
        if (!t.resolved || !StillBound(t)) Resolve(t);
        t.touched = false;
        t.chosen = false;
        t.layerBest = 0;
        t.layerBinding = nullptr;
        for (int i = 0; i < 4; ++i) t.acc[i] = t.weight[i] = 0;
        if (t.resolved) ReadCurrent(t);
    }
}

void AnimationMixer::Add(const AnimationClip& clip, double time, float weight) {
    if (weight <= 0) return;
    // Fetched before any Target reference is taken, as this call may add targets and so move them.
    const std::vector<Slot>& slots = SlotsOf(clip);
    const std::vector<ClipBinding>& bindings = clip.Bindings();
    const float at = float(time);
    for (size_t i = 0; i < bindings.size(); ++i) {
        Target& t = targets_[slots[i].target];
        if (!t.resolved) continue;
        const ClipBinding& b = bindings[i];
        const float v = b.curve.Evaluate(at);
        if (AnimPropertyIsDiscrete(b.property)) {
            // Discrete values can't be averaged, so the heaviest clip of the layer wins, and on
            // equal weights the one added later. Write still reads through the pointer, so the
            // clip's bindings have to stay in place until Apply.
            if (weight >= t.layerBest) {
                t.layerBest = weight;
                t.layerBinding = &b;
                t.layerValue = v;
            }
            continue;
        }
        const uint8_t ch = slots[i].channel;
        t.acc[ch] += v * weight;
        t.weight[ch] += weight;
    }
}

void AnimationMixer::EndLayer(float layerWeight) {
    for (Target& t : targets_) {
        if (!t.resolved) continue;
        if (t.layerBinding) {
            if (layerWeight > 0) {
                // A later layer replaces the choice of an earlier one, however small its weight
                // above 0.
                t.chosenBinding = t.layerBinding;
                t.chosenValue = t.layerValue;
                t.chosen = true;
                t.touched = true;
            }
            t.layerBinding = nullptr;
            t.layerBest = 0;
        }
        for (int i = 0; i < 4; ++i) {
            const float w = t.weight[i];
            if (w <= 0) continue;
            // Weights that sum to less than 1 are filled up with the value so far; from 1 on the
            // sum is averaged. With value 4 and one clip at 8 with weight 0.25, the layer is 2 +
            // 0.75 * 4 = 5, and a layerWeight of 0.5 moves the value to 4.5.
            const float layer = w >= 1 ? t.acc[i] / w : t.acc[i] + (1 - w) * t.value[i];
            t.value[i] += (layer - t.value[i]) * (layerWeight < 1 ? layerWeight : 1);
            if (layerWeight > 0) t.touched = true;
            t.acc[i] = t.weight[i] = 0;
        }
    }
}

void AnimationMixer::Write(Target& t) {
    SceneObject& o = *t.object.Get();
    Component* c = t.component.Get();
    const glm::vec3 v3(t.value[0], t.value[1], t.value[2]);
    switch (t.group) {
    case Group::Position:
        if (o.GetTransform().LocalPosition() != v3) o.GetTransform().SetLocalPosition(v3);
        break;
    case Group::Rotation:
        o.GetTransform().SetLocalEulerAngles(v3);
        break;
    case Group::Scale:
        if (o.GetTransform().LocalScale() != v3) o.GetTransform().SetLocalScale(v3);
        break;
    case Group::Color:
        SetColorOf(c, glm::vec4(v3, t.value[3]));
        break;
    case Group::Alpha:
        if (auto* g = Cast<CanvasGroup>(c)) {
            g->SetAlpha(t.value[0]);
        } else {
            // The colour is read afresh, so red, green and blue keep what a colour target wrote
            // just before.
            glm::vec4 color = ColorOf(c);
            color.a = t.value[0];
            SetColorOf(c, color);
        }
        break;
    case Group::Sprite:
        if (t.chosen && t.chosenBinding) {
            // The curve value is an index into the binding's sprites; an index past the end sets a
            // null sprite.
            const auto index = size_t(t.chosenValue < 0 ? 0 : t.chosenValue);
            const auto& sprites = t.chosenBinding->sprites;
            Sprite* s = index < sprites.size() ? sprites[index].Get() : nullptr;
            if (auto* image = Cast<Image>(c)) image->SetSprite(s);
            if (auto* r = Cast<SpriteRenderer>(c)) r->SetSprite(s);
        }
        break;
    case Group::Active:
        if (t.chosen) {
            const bool on = t.chosenValue >= 0.5f;
            if (o.ActiveSelf() != on) o.SetActive(on);
        }
        break;
    }
}

void AnimationMixer::Apply() {
    for (Target& t : targets_)
        if (t.resolved && t.touched && t.object.Alive()) Write(t);
}

} // namespace lumbera
