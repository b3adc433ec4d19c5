#pragma once

// A content folder assembled into one bundle by the real assembler, with the shell's components, the real
// image codec and no fonts: the common ground of the pack tests.
#include "app/ShellComponents.h"
#include "backends/PngJpegImageCodec.h"
#include "backends/SdlTtfFontEngine.h"
#include "engine/scene/Engine.h"
#include "support/TestPaths.h"
#include "tools/BundleAssembler.h"
#include "tools/ContentCatalogue.h"
#include "tools/ContentScanner.h"
#include "tools/PackError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lumbera::test {

class AssemblyFixture : public ::testing::Test {
protected:
    AssemblyFixture() { RegisterShellComponents(engine.ComponentTypes()); }

    // Assembles the bundle of that name from what dir holds.
    AssembledBundle AssembleBundle(const std::string& bundle) {
        auto bundles = ScanContent(dir.Path(), [](const std::string&) {});
        ContentCatalogue catalogue(bundles);
        auto it = std::find_if(bundles.begin(), bundles.end(), [&](const auto& b) { return b.name == bundle; });
        EXPECT_NE(it, bundles.end());
        return BundleAssembler(engine, AssemblyChecks{codec, fonts, catalogue, dir.Path()}).Assemble(*it);
    }
    // The assembler's refusal of that bundle, or "" when it assembles.
    std::string AssemblyErrorOf(const std::string& bundle) {
        try {
            AssembleBundle(bundle);
        } catch (const PackError& e) {
            return e.what();
        }
        return "";
    }

    TempDir dir;
    Engine engine;
    PngJpegImageCodec codec;
    SdlTtfFontEngine fonts{std::vector<DefaultFontFiles>{}};
};

} // namespace lumbera::test
