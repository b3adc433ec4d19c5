/*
 * Puts the skeleton animation runtime within reach of Lua scripts. Small structs carry copies of
 * engine data out to scripts, free functions adapt engine calls to shapes the binding can pass,
 * and RegisterSkeletonApi ties both to script names. A lookup that finds nothing returns an empty
 * optional, which the stack layer pushes as nil. Listener properties run the other way: a script's
 * handler is kept in a slot of the owner's listener list and wrapped in a C++ listener, which
 * calls back into the script when an event of its kind arrives.
 */
#include "script/binding/SkeletonApi.h"

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonAnimationState.h"
#include "engine/anim/SkeletonData.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/scene/Engine.h"
#include "script/binding/Binding.h"
#include "script/binding/Handler.h"

#include <any>
#include <optional>
#include <string>
#include <vector>

namespace lumbera::script {

// Helpers in a namespace of this file's own rather than an anonymous one: the folder's files compile
// together in batches, where their helpers' short names would meet.
namespace skeleton_api {

// Read-only views scripts get of the runtime's parts.
struct AnimationInfo {
    std::string Name;
    float Duration = 0;
};
// A copy taken at the moment of the lookup, with no link back to the bone. A script that wants
// later values has to call FindBone again.
struct BoneInfo {
    std::string Name;
    // FindBone fills this struct by position, so the order of these floats is part of its
    // contract: swapping two of them would still compile and hand scripts the wrong numbers.
    float X = 0, Y = 0, Rotation = 0, ScaleX = 1, ScaleY = 1, WorldX = 0, WorldY = 0, WorldRotation = 0;
};
struct SlotInfo {
    std::string Name;
    std::string Attachment; // empty: none
    glm::vec4 Color{1.0f};
};
// A user event as a listener gets it.
struct EventInfo {
    std::string Name;
    float Time = 0;
    int Int = 0;
    float Float = 0;
    std::string String;
};

using EntryHandler = Handler<void(SkeletonTrackEntry*)>;
using EventHandler = Handler<void(SkeletonTrackEntry*, EventInfo)>;

// A script handler of one event kind on a listener list (the state's or an entry's), kept as the script gave
// it, so reading the property gives it back and `+` / `-` work on it.
template <class Owner, SkeletonEventKind Kind, class H> struct ListenerProperty {
    // Gives an empty handler when nothing is set, so a script can read the property and add to it
    // without testing for nil first.
    static H Get(Owner& owner) {
        const std::any& value = owner.Listeners().Script(Kind).value;
        // The pointer form of any_cast yields null for an empty slot or another type, where the
        // reference form would throw.
        const H* h = std::any_cast<H>(&value);
        return h ? *h : H();
    }
    // Replaces whatever the script set before, so a slot has at most one C++ listener. Several
    // script functions share it by being combined inside H.
    static void Set(Owner& owner, H h) {
        SkeletonListeners& listeners = owner.Listeners();
        SkeletonListeners::ScriptSlot& slot = listeners.Script(Kind);
        // Zero in slot.listener means nothing is installed. The old listener has to go first
        // because it holds its own copy of the old handler and would keep calling it, whatever
        // happens to the slot's value.
        if (slot.listener) listeners.Remove(slot.listener);
        slot.listener = 0;
        // Cleared ahead of the empty check, so assigning an empty handler also makes Get return an
        // empty one.
        slot.value.reset();
        if (h.Empty()) return;
        slot.value = h;
        Engine* engine = &owner.GetEngine();
        // The lambda captures the engine pointer and a copy of the handler, not the owner or the
        // slot, so it doesn't depend on the slot's value staying unchanged.
        slot.listener =
            listeners.Add([engine, h](SkeletonTrackEntry& entry, SkeletonEventKind kind, const SkeletonEventKey* key) {
                // The listener is told the kind on each call and has to filter: with Start and End
                // both set, a Start event reaches the End listener too and stops here.
                if (kind != Kind) return;
                engine->RunHook("Skeleton animation listener", [&] {
                    // Decided at compile time because the two handler types take different
                    // arguments, and the wrong branch would not compile for the other. Only the
                    // Event branch reads key. Its fields are copied into an EventInfo, so the
                    // script's value doesn't point into the key.
                    if constexpr (Kind == SkeletonEventKind::Event)
                        h(&entry, EventInfo{key->name, key->time, key->intValue, key->floatValue, key->stringValue});
                    else
                        h(&entry);
                });
            });
    }
};

// Used for both track entries and the state. Owner has to offer Listeners() and GetEngine(), which
// ListenerProperty calls.
template <class Owner> void ListenerProperties(Class<Owner>& cls) {
    using K = SkeletonEventKind;
    // The word template is needed since the type of cls depends on Owner; without it the following
    // angle bracket would parse as less-than.
    cls.template Property<&ListenerProperty<Owner, K::Start, EntryHandler>::Get,
                          &ListenerProperty<Owner, K::Start, EntryHandler>::Set>("Start")
        .template Property<&ListenerProperty<Owner, K::Interrupt, EntryHandler>::Get,
                           &ListenerProperty<Owner, K::Interrupt, EntryHandler>::Set>("Interrupt")
        .template Property<&ListenerProperty<Owner, K::End, EntryHandler>::Get,
                           &ListenerProperty<Owner, K::End, EntryHandler>::Set>("End")
        .template Property<&ListenerProperty<Owner, K::Complete, EntryHandler>::Get,
                           &ListenerProperty<Owner, K::Complete, EntryHandler>::Set>("Complete")
        .template Property<&ListenerProperty<Owner, K::Event, EventHandler>::Get,
                           &ListenerProperty<Owner, K::Event, EventHandler>::Set>("Event");
}

AnimationInfo InfoOf(const SkeletonAnimationData& a) { return {a.name, a.duration}; }

// Track entries.
using Entry = SkeletonTrackEntry;
AnimationInfo EntryAnimation(const Entry& e) { return InfoOf(e.Animation()); }
std::string EntryAnimationName(const Entry& e) { return e.AnimationName(); }

// The animation state; its Data is itself, so state.Data.DefaultMix and state.Data:SetMix read as scripts
// expect.
using State = SkeletonAnimationState;
Entry* SetAnimation(State& s, int track, const std::string& name, bool loop) {
    return s.SetAnimation(track, name, loop);
}
// Neither bool nor float is an optional kind in Stack.h, so scripts have to pass loop and delay
// explicitly.
Entry* AddAnimation(State& s, int track, const std::string& name, bool loop, float delay) {
    return s.AddAnimation(track, name, loop, delay);
}
State* StateData(State& s) { return &s; }
float StateTimeScale(const State& s) { return s.timeScale; }
// Negative scales are stored as 0: after a script writes -0.5 it reads back 0, while 2 stays 2.
void SetStateTimeScale(State& s, float scale) { s.timeScale = scale < 0 ? 0 : scale; }

// Skins are values: a script's skin is its own, and setting it on a skeleton copies it.
Skin NewSkin(const std::string& name) { return Skin(name); }
std::string SkinName(const Skin& s) { return s.Name(); }
void AddSkin(Skin& s, const Skin& other) { s.AddSkin(other); }

// Skeletons.
void SetSkinValue(Skeleton& s, const Skin& skin) { s.SetSkin(&skin); }
// Shares the script name SetSkin with SetSkinValue; the argument's kind, a string or a Skin,
// selects between them.
bool SetSkinByName(Skeleton& s, const std::string& name) { return s.SetSkin(name); }
// Returns a copy, so a script that changes the result has to pass it to SetSkin before the
// skeleton sees the change. No skin gives nil.
std::optional<Skin> SkeletonSkin(const Skeleton& s) {
    if (const Skin* skin = s.GetSkin()) return *skin;
    return std::nullopt;
}
std::optional<BoneInfo> FindBone(Skeleton& s, const std::string& name) {
    const SkeletonBone* b = s.FindBone(name);
    if (!b) return std::nullopt;
    const glm::vec2 world(b->worldX, b->worldY);
    // worldX and worldY are read as the bone holds them now; nothing here recomputes them.
    return BoneInfo{b->data->name, b->x, b->y, b->rotation, b->scaleX, b->scaleY, world.x, world.y, b->WorldRotation()};
}
std::optional<SlotInfo> FindSlot(Skeleton& s, const std::string& name) {
    const SkeletonSlot* slot = s.FindSlot(name);
    if (!slot) return std::nullopt;
    // A slot without an attachment gives an empty string, not nil; nil from FindSlot means that
    // the slot itself wasn't found.
    return SlotInfo{slot->data->name, slot->attachment ? slot->attachment->name : std::string(), slot->color};
}
bool SetAttachment(Skeleton& s, const std::string& slot, const std::string& attachment) {
    return s.SetAttachment(slot, attachment);
}

// Skeleton data, and the data a skeleton was made from.
std::optional<Skin> FindSkin(const SkeletonDataContent& d, const std::string& name) {
    if (const Skin* s = d.FindSkin(name)) return *s;
    return std::nullopt;
}
std::optional<AnimationInfo> FindAnimation(const SkeletonDataContent& d, const std::string& name) {
    if (const SkeletonAnimationData* a = d.FindAnimation(name)) return InfoOf(*a);
    return std::nullopt;
}
// Builds a new list on each read of the Skins property, so a script loop does better to keep the
// result than to read the property on each pass.
std::vector<std::string> SkinNames(const SkeletonDataContent& d) {
    std::vector<std::string> names;
    for (const Skin& s : d.skins) names.push_back(s.Name());
    return names;
}
std::vector<AnimationInfo> Animations(const SkeletonDataContent& d) {
    std::vector<AnimationInfo> list;
    for (const SkeletonAnimationData& a : d.animations) list.push_back(InfoOf(a));
    return list;
}
// The Data functions reach the content through the asset, the Content functions below through a
// shared pointer; both end in the same helpers, so a change to a lookup belongs there.
std::optional<Skin> DataFindSkin(const SkeletonData& d, const std::string& name) { return FindSkin(d.Content(), name); }
std::optional<AnimationInfo> DataFindAnimation(const SkeletonData& d, const std::string& name) {
    return FindAnimation(d.Content(), name);
}
std::vector<std::string> DataSkins(const SkeletonData& d) { return SkinNames(d.Content()); }
std::vector<AnimationInfo> DataAnimations(const SkeletonData& d) { return Animations(d.Content()); }
std::string DataName(const SkeletonData& d) { return d.Name(); }

// skeleton.Data: the data's content as the skeleton has it (the asset may have been unloaded since).
struct SkeletonContent {
    // Shared ownership keeps the content alive for as long as a script holds this value. The
    // Content functions dereference it without a check, so it must not be null.
    std::shared_ptr<const SkeletonDataContent> content;
};
std::optional<Skin> ContentFindSkin(const SkeletonContent& c, const std::string& name) {
    return FindSkin(*c.content, name);
}
std::optional<AnimationInfo> ContentFindAnimation(const SkeletonContent& c, const std::string& name) {
    return FindAnimation(*c.content, name);
}
std::vector<std::string> ContentSkins(const SkeletonContent& c) { return SkinNames(*c.content); }
std::vector<AnimationInfo> ContentAnimations(const SkeletonContent& c) { return Animations(*c.content); }
// Declared ahead of its definition at the end of the file; a declaration is enough to name it as a
// template argument during registration.
SkeletonContent SkeletonDataOf(const Skeleton& s);

// The members both skeleton components have.
template <class T> void ComponentMembers(Class<T>& cls) {
    // Script names are case-sensitive, and these mix both styles: loop and timeScale here, but
    // Loop and TimeScale on a track entry. Changing the case of one breaks the scripts that use
    // it.
    cls.template Property<&T::AnimationState>("AnimationState")
        .template Property<&T::GetSkeleton>("Skeleton")
        .template Property<&T::GetSkeletonData, &T::SetSkeletonData>("skeletonData")
        .template Property<&T::TimeScale, &T::SetTimeScale>("timeScale")
        .template Property<&T::InitialSkinName, &T::SetInitialSkinName>("initialSkinName")
        .template Property<&T::AnimationName, &T::SetAnimationName>("AnimationName")
        .template Property<&T::Loop, &T::SetLoop>("loop");
}

} // namespace skeleton_api

// Handler types and value classes are registered ahead of the classes whose members hand them out;
// keep new ones in that order.
void RegisterSkeletonApi(lua_State* L) {
    using namespace skeleton_api;
    HandlerType<void(SkeletonTrackEntry*)>(L, "SkeletonAnimationState_OnTrackEntry");
    HandlerType<void(SkeletonTrackEntry*, EventInfo)>(L, "SkeletonAnimationState_OnEvent");

    Class<AnimationInfo>(L, "SkeletonAnimationInfo")
        .Field<&AnimationInfo::Name>("Name")
        .Field<&AnimationInfo::Duration>("Duration");
    Class<BoneInfo>(L, "SkeletonBone")
        .Field<&BoneInfo::Name>("Name")
        .Field<&BoneInfo::X>("X")
        .Field<&BoneInfo::Y>("Y")
        .Field<&BoneInfo::Rotation>("Rotation")
        .Field<&BoneInfo::ScaleX>("ScaleX")
        .Field<&BoneInfo::ScaleY>("ScaleY")
        .Field<&BoneInfo::WorldX>("WorldX")
        .Field<&BoneInfo::WorldY>("WorldY")
        .Field<&BoneInfo::WorldRotation>("WorldRotation");
    Class<SlotInfo>(L, "SkeletonSlot")
        .Field<&SlotInfo::Name>("Name")
        .Field<&SlotInfo::Attachment>("Attachment")
        .Field<&SlotInfo::Color>("Color");
    Class<EventInfo>(L, "SkeletonEvent")
        .Field<&EventInfo::Name>("Name")
        .Field<&EventInfo::Time>("Time")
        .Field<&EventInfo::Int>("Int")
        .Field<&EventInfo::Float>("Float")
        .Field<&EventInfo::String>("String");

    Class<Skin>(L, "Skin").Static<&NewSkin>("New").Property<&SkinName>("Name").Method<&AddSkin>("AddSkin");

    // Offers the same four lookups as SkeletonData below, so scripts can treat skeleton.Data like
    // the asset, except for its name. A member added to one belongs in the other too.
    Class<SkeletonContent>(L, "SkeletonDataContent")
        .Method<&ContentFindSkin>("FindSkin")
        .Method<&ContentFindAnimation>("FindAnimation")
        .Property<&ContentSkins>("Skins")
        .Property<&ContentAnimations>("Animations");
    Class<SkeletonData>(L, "SkeletonData")
        .Property<&DataName>("name")
        .Method<&DataFindSkin>("FindSkin")
        .Method<&DataFindAnimation>("FindAnimation")
        .Property<&DataSkins>("Skins")
        .Property<&DataAnimations>("Animations");

    Class<Skeleton>(L, "Skeleton")
        .Method<&SetSkinValue, &SetSkinByName>("SetSkin")
        .Property<&SkeletonSkin>("Skin")
        .Method<&Skeleton::SetToSetupPose>("SetToSetupPose")
        .Method<&Skeleton::SetBonesToSetupPose>("SetBonesToSetupPose")
        .Method<&Skeleton::SetSlotsToSetupPose>("SetSlotsToSetupPose")
        .Method<&Skeleton::UpdateWorldTransform>("UpdateWorldTransform")
        .Method<&FindBone>("FindBone")
        .Method<&FindSlot>("FindSlot")
        .Method<&SetAttachment>("SetAttachment")
        .Property<&SkeletonDataOf>("Data");

    // Kept in a named variable, unlike the chains above, because ListenerProperties takes the
    // class by reference to add its five properties.
    Class<Entry> entry(L, "TrackEntry");
    entry.Property<&EntryAnimation>("Animation")
        .Property<&EntryAnimationName>("AnimationName")
        .Property<&Entry::TrackIndex>("TrackIndex")
        .Field<&Entry::trackTime>("TrackTime")
        .Field<&Entry::timeScale>("TimeScale")
        .Field<&Entry::loop>("Loop")
        .Field<&Entry::alpha>("Alpha")
        .Field<&Entry::delay>("Delay")
        .Field<&Entry::mixDuration>("MixDuration")
        .Property<&Entry::AnimationTime>("AnimationTime")
        .Property<&Entry::IsComplete>("IsComplete");
    ListenerProperties(entry);

    Class<State> state(L, "SkeletonAnimationState");
    // TimeScale goes through accessor functions to get the clamp at 0; the track entry's TimeScale
    // is bound straight to its field and has none.
    state.Method<&SetAnimation>("SetAnimation")
        .Method<&AddAnimation>("AddAnimation")
        .Method<&State::ClearTrack>("ClearTrack")
        .Method<&State::ClearTracks>("ClearTracks")
        .Method<&State::GetCurrent>("GetCurrent")
        .Method<&State::SetMix>("SetMix")
        .Property<&State::DefaultMix, &State::SetDefaultMix>("DefaultMix")
        .Property<&StateTimeScale, &SetStateTimeScale>("TimeScale")
        .Property<&StateData>("Data");
    ListenerProperties(state);

    Class<SkeletonAnimation> world(L, "SkeletonAnimation");
    ComponentMembers(world);
    Class<SkeletonGraphic> ui(L, "SkeletonGraphic");
    ComponentMembers(ui);
}

namespace skeleton_api {
// Hands over a shared pointer, so reading Data doesn't copy the skins and animations themselves.
SkeletonContent SkeletonDataOf(const Skeleton& s) { return {s.SharedData()}; }
} // namespace skeleton_api

} // namespace lumbera::script
