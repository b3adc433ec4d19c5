#pragma once

#include "engine/core/Log.h"
#include "support/CoreFixture.h"

#include <string>

namespace lumbera {
class SceneObject;
class SkeletonAnimation;
} // namespace lumbera

namespace lumbera::test {

// An engine with the shell's components and script API and content in real bundle files of the package: the
// bundle "figures" holds an image "Atlas" cut into the sprites "Red", "Green", "Blue" and "White" (2 x 2
// pixels each), the skeletons "Figure" (slots body, hair, weapon; skins hair1, hair2, hair3, weapon1, weapon2)
// and "Dragon" (animations walk, walk2, left, right, idle, feilong1, animation), and the templates the tests
// add; "UI/UI3DGunSelect" holds the gun showcase. Templates are written with Template() before Boot().
class FigureFixture : public CoreFixture {
protected:
    FigureFixture();

    static const char* FigureJson();
    static const char* DragonJson();
    void Template(const std::string& name, const std::string& json);
    // Writes the bundles and the manifest and starts the script host.
    void Boot();
    // A new instance of a template of the bundle "figures".
    SceneObject* Spawn(const std::string& name);
    // The name of the animation on track 0 of the skeleton, "" for none.
    static std::string Playing(SkeletonAnimation* skeleton);

    LogCapture log{engine.GetLog()};

private:
    std::vector<std::pair<std::string, std::string>> templates_;
};

} // namespace lumbera::test
