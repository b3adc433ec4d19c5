#include "base/CaseFold.h"
#include "base/FileRead.h"
#include "base/Quoted.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace lumbera {
namespace {

TEST(CaseFold, FoldsAsciiOnlySoUtf8NamesStayIntact) {
    EXPECT_EQ(Lower("UI/UI3DGunSelect"), "ui/ui3dgunselect");
    EXPECT_EQ(Lower("\xC3\x84rger"), "\xC3\x84rger"); // bytes of other scripts are not letters to fold
    EXPECT_TRUE(EqualsNoCase("Common/Gold.PNG", "common/gold.png"));
    EXPECT_FALSE(EqualsNoCase("common/gold", "common/gol"));
    EXPECT_FALSE(EqualsNoCase("a[", "A{")); // '[' and '{' are 0x20 apart but no letters
}

TEST(ReadWholeFile, ReadsBytesOrSaysWhyNot) {
    test::TempDir dir;
    const auto file = dir.Path() / "data.bin";
    const std::string bytes("a\0b\r\n\xFF", 6);
    std::ofstream(file, std::ios::binary) << bytes;
    std::ofstream(dir.Path() / "empty.txt").close();

    EXPECT_EQ(ReadWholeFile(file), bytes);
    EXPECT_EQ(ReadWholeFile(dir.Path() / "empty.txt"), std::string());

    struct Case {
        std::filesystem::path path;
        const char* why;
    } cases[] = {{dir.Path() / "missing.txt", "No such file or directory"}, {dir.Path(), "Is a directory"}};
    for (const auto& c : cases) {
        std::string whyNot;
        EXPECT_EQ(ReadWholeFile(c.path, &whyNot), std::nullopt) << c.path;
        EXPECT_EQ(whyNot, c.why) << c.path;
    }
}

TEST(Quoted, QuotesNamesAndPaths) {
    EXPECT_EQ(Quoted("ui/login"), "'ui/login'");
    EXPECT_EQ(Quoted(std::filesystem::path("a/b.png")), "'a/b.png'");
}

} // namespace
} // namespace lumbera
