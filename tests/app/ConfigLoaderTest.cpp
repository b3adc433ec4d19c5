#include "app/ConfigLoader.h"

#include <gtest/gtest.h>

using namespace lumbera;

namespace {

TEST(ConfigLoader, ReadsSettingsAndRejectsWrongShapes) {
    std::string error;
    auto ok = ConfigLoader::Parse(R"({"appVersion":"1.05","crashReport":{"appId":"a1b2c3d4e5","appKey":"k"}})",
                                  "config.json", error);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->appVersion, "1.05");
    EXPECT_EQ(ok->crashReportAppId, "a1b2c3d4e5");
    EXPECT_FALSE(ok->safeArea);
    auto withArea = ConfigLoader::Parse(R"({"safeArea": "0,108.5,1080,1944"})", "config.json", error);
    ASSERT_TRUE(withArea && withArea->safeArea);
    EXPECT_EQ(*withArea->safeArea, (Rect{0, 108.5f, 1080, 1944}));
    struct Case {
        const char* text;
        const char* why;
    };
    for (const Case& c : {Case{"[1]", "not a JSON object"}, Case{"{", "not a JSON object"},
                          Case{R"({"appVersion": 1})", "'appVersion' must be a text"},
                          Case{R"({"crashReport": 3})", "'crashReport' must be an object"},
                          Case{R"({"safeArea": [0, 0, 1, 1]})", "'safeArea' must be a text"},
                          Case{R"({"safeArea": "0,0,1"})", "'safeArea': '0,0,1' is not four numbers X,Y,W,H"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(ConfigLoader::Parse(c.text, "config.json", error));
        EXPECT_EQ(error, std::string("Failed to read config 'config.json': ") + c.why);
    }
    EXPECT_TRUE(ConfigLoader::Load("/nonexistent/config.json", error)); // no file: the defaults
}

} // namespace
