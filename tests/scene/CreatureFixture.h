#pragma once

#include "support/CoreFixture.h"

#include <string>
#include <vector>

namespace lumbera {
class Animation;
class Animator;
class MonoEntity;
class MonsterAnimcontroll;
class SceneObject;
} // namespace lumbera

namespace lumbera::test {

// What a creature's content holds: its clips (each a one-second clip moving the "Body" child), which of its
// components the template has, and the package it is packed into with the real `lumbera pack`.
struct CreatureContent {
    std::vector<std::string> clips = {"idle", "action1", "action2", "hurt1", "die", "leave"};
    bool animator = true;
    bool clipList = false; // an Animation over the same clips, default "idle"
    bool meshRenderer = true;
};

// An engine with the shell's components and script API, whose creatures are templates "Fish" in bundles of
// their own ("creature/<name>") holding their clips and an animator controller "Fish": states "idle" (default,
// looping, cycle offset from "offset") and one per other clip, reached from any state by a trigger of the clip's
// name ("action1", "hurt1"), by the bools "die" and "leave" for those clips, and back to "idle" at their end.
class CreatureFixture : public CoreFixture {
protected:
    CreatureFixture();

    // Packs the creature content into the package and returns a new instance of its template.
    SceneObject* Creature(const std::string& name, const CreatureContent& content = {});
    // Packs everything written into content with the real `lumbera pack` and reads the new manifest.
    void PackContent();
    // Packs everything written into content with the real `lumbera pack` and returns a new instance of the
    // template `name` of the bundle (a content folder "A/b/" packs as the bundle "a/b").
    SceneObject* PackedTemplate(const std::string& bundle, const std::string& name);
    static Animator* AnimatorOf(SceneObject* o);
    static MonsterAnimcontroll* MonsterOf(SceneObject* o);
    static MonoEntity* EntityOf(SceneObject* o);
    static Animation* ClipsOf(SceneObject* o);
    // A script host with the shell's script API, for Lua().
    void StartScripts();

    TempDir content;
};

} // namespace lumbera::test
