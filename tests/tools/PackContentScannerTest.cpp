/*
 * Builds small content folders in temporary directories, runs ScanContent over them and checks
 * what it makes of each tree. Scan turns every run into one Scanned value, so the tests compare
 * bundles, warnings and the error text without handling exceptions themselves. Bundle order is
 * part of what is checked: the tests compare whole name lists and then index into them. Most trees
 * are written through TempDir. The exceptions are folders nested deeper than a path can reach,
 * which TooLongFolders makes and removes, and a link made with std::filesystem.
 */
#include "support/TestPaths.h"
#include "tools/ContentScanner.h"
#include "tools/PackError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumbera;
using namespace lumbera::test;

namespace {

// An empty error means that the scan finished. After a PackError, bundles stays empty because the
// assignment never happens, while warnings keeps what was reported before the throw.
struct Scanned {
    std::vector<ContentBundle> bundles;
    std::vector<std::string> warnings;
    std::string error;
};

Scanned Scan(const TempDir& dir) {
    Scanned s;
    try {
        s.bundles = ScanContent(dir.Path(), [&](const std::string& w) { s.warnings.push_back(w); });
    } catch (const PackError& e) {
        s.error = e.what();
    }
    return s;
}

// Keeps the order of the bundles, so comparing the result also checks how they are sorted.
std::vector<std::string> Names(const std::vector<ContentBundle>& bundles) {
    std::vector<std::string> out;
    for (const auto& b : bundles) out.push_back(b.name);
    return out;
}

TEST(PackContentScanner, FoldersWithAssetsAreBundlesNamedByTheirLowerCasePath) {
    TempDir dir;
    dir.Write("UI/UI3DGunSelect/Gun.template.json", "{}");
    dir.Write("UI/UI3DGunSelect/b.txt", "");
    dir.Write("UI/UI3DGunSelect/a.png", "");
    dir.Write("Common/bundle.deps", "");  // a bundle that only gathers dependencies
    dir.Write("Art/Empty/.keep", "");     // hidden: not an asset, so no bundle
    dir.Write("Art/.git/config.txt", ""); // hidden folders are not walked
    dir.Write("Art/Sounds/Hit.WAV", "");  // extensions compare without case
    auto s = Scan(dir);
    ASSERT_EQ(s.error, "");
    // The expected order is that of the lower-case names, whatever the order of writing, and the
    // indexes 0, 1 and 2 used below rely on it.
    EXPECT_EQ(Names(s.bundles), (std::vector<std::string>{"art/sounds", "common", "ui/ui3dgunselect"}));
    EXPECT_TRUE(s.warnings.empty());
    const auto& gun = s.bundles[2];
    // File names sort by character code: 'G' (71) comes before 'a' (97), so Gun.template.json
    // leads although a.png would be first in a dictionary.
    ASSERT_EQ(gun.files.size(), 3u);
    EXPECT_EQ(gun.files[0].fileName, "Gun.template.json"); // sorted by file name
    EXPECT_EQ(gun.files[0].kind.assetName, "Gun");
    EXPECT_EQ(gun.files[0].kind.kind, AssetKind::Template);
    EXPECT_EQ(gun.files[1].fileName, "a.png");
    EXPECT_EQ(gun.files[2].fileName, "b.txt");
    EXPECT_TRUE(gun.depsFile.empty());
    // Only the bundle's name is lowered; the path keeps the folder's spelling on disk, here
    // "Common".
    EXPECT_EQ(s.bundles[1].depsFile, dir.Path() / "Common/bundle.deps");
    EXPECT_EQ(s.bundles[0].files[0].kind.kind, AssetKind::Audio);
}

TEST(PackContentScanner, OtherFilesAreSkippedWithAWarning) {
    TempDir dir;
    dir.Write("README.md", "");
    dir.Write("UI/Login/Window.psd", "");
    dir.Write("UI/Login/Window.template.json", "{}");
    auto s = Scan(dir);
    ASSERT_EQ(s.error, "");
    EXPECT_EQ(Names(s.bundles), std::vector<std::string>{"ui/login"});
    ASSERT_EQ(s.warnings.size(), 2u);
    // README.md lies at the top and still only warns, whereas Icon.png there is an error in the
    // next test: the rule about the top folder concerns assets. The indexes also fix the order of
    // the warnings.
    EXPECT_NE(s.warnings[0].find("README.md"), std::string::npos);
    EXPECT_NE(s.warnings[1].find("Window.psd"), std::string::npos);
}

TEST(PackContentScanner, LayoutsThatCannotBePackedAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> mentions;
    };
    // Each row breaks one rule, and its mentions are pieces the message must contain. UI/Login and
    // ui/login both lower to "ui/login", a case that needs a file system that tells upper from
    // lower case.
    const Case cases[] = {
        {"asset at the top", {"Icon.png"}, {"Icon.png", "directly in the content folder"}},
        {"dependencies at the top", {"bundle.deps"}, {"bundle.deps"}},
        {"two folders, one name", {"UI/Login/a.txt", "ui/login/b.txt"}, {"UI/Login", "ui/login", "both make"}},
        {"a bundle inside a bundle", {"UI/a.txt", "UI/Login/b.txt"}, {"'ui'", "'ui/login'", "sub-folder"}},
        {"the manifest's name", {"StreamingAssets/a.txt"}, {"manifest"}},
        {"two files, one asset", {"Common/Icon.png", "Common/Icon.jpg"}, {"Icon.jpg", "Icon.png", "texture 'Icon'"}},
        {"two texts, one asset", {"Common/Names.txt", "Common/Names.csv"}, {"text 'Names'"}},
        {"sprite list without its image", {"Common/Coins.sprites.json"}, {"Coins.sprites.json", "Coins.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each row keeps one row's files from causing the next row's error.
        TempDir dir;
        for (const auto& f : c.files) dir.Write(f, "");
        auto s = Scan(dir);
        ASSERT_NE(s.error, "");
        for (const auto& m : c.mentions) EXPECT_NE(s.error.find(m), std::string::npos) << m << " in " << s.error;
    }
}

// An asset is identified by name and kind together: these three are a texture, a text and a
// template called Icon, while Icon.png beside Icon.jpg is refused as two textures.
TEST(PackContentScanner, SameNameWithAnotherTypeIsAllowed) {
    TempDir dir;
    dir.Write("Common/Icon.png", "");
    dir.Write("Common/Icon.txt", "");
    dir.Write("Common/Icon.template.json", "{}");
    auto s = Scan(dir);
    EXPECT_EQ(s.error, "");
    ASSERT_EQ(s.bundles.size(), 1u);
    EXPECT_EQ(s.bundles[0].files.size(), 3u);
}

// Nested folders whose path grows past PATH_MAX, so no user (root included) can open the deep ones by path.
// Made and removed through folder handles, since no call that takes the whole path reaches them.
class TooLongFolders {
public:
    explicit TooLongFolders(const std::filesystem::path& base) : name_(200, 'd') {
        Keep(open(base.c_str(), O_RDONLY | O_DIRECTORY), base);
        std::filesystem::path path = base;
        // Each level adds 201 characters, a slash and the name. With PATH_MAX 4096 and a base of
        // 30, level 21 has 4251, the first past the limit, and level 22 has 4452, which ends the
        // loop at 4296 or more.
        while (path.native().size() < PATH_MAX + name_.size()) {
            path /= name_;
            if (mkdirat(fds_.back(), name_.c_str(), 0755) != 0) throw std::system_error(errno, std::generic_category());
            Keep(openat(fds_.back(), name_.c_str(), O_RDONLY | O_DIRECTORY), path);
            // PATH_MAX counts the closing null character, so a path of exactly that many
            // characters is already too long; hence >= and not >.
            if (firstTooLong_.empty() && path.native().size() >= PATH_MAX) firstTooLong_ = path;
        }
    }
    ~TooLongFolders() {
        // Goes from the innermost folder outwards, because a folder can be removed only when empty
        // and its parent's handle must still be open. Index 0 is the base, which is closed but not
        // removed.
        for (size_t i = fds_.size(); i-- > 1;) {
            close(fds_[i]);
            unlinkat(fds_[i - 1], name_.c_str(), AT_REMOVEDIR);
        }
        if (!fds_.empty()) close(fds_[0]);
    }
    TooLongFolders(const TooLongFolders&) = delete;
    TooLongFolders& operator=(const TooLongFolders&) = delete;

    // The outermost folder that cannot be opened by its path.
    const std::filesystem::path& FirstTooLong() const { return firstTooLong_; }

private:
    void Keep(int fd, const std::filesystem::path& path) {
        if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + path.string());
        fds_.push_back(fd);
    }

    std::string name_;
    std::vector<int> fds_;
    std::filesystem::path firstTooLong_;
};

TEST(PackContentScanner, UnreadableFolderIsNamed) {
    {
        TempDir dir;
        dir.Write("UI/a.txt", "");
        // Declared after dir and so destroyed before it, while the folder holding the chain still
        // exists.
        TooLongFolders deep(dir.Path() / "UI");
        auto s = Scan(dir);
        EXPECT_EQ(s.error, "Cannot read content folder '" + deep.FirstTooLong().string() + "': File name too long");
    }
    if (geteuid() != 0) { // root reads a folder without permissions all the same
        TempDir dir;
        dir.Write("UI/Locked/a.txt", "");
        std::filesystem::permissions(dir.Path() / "UI/Locked", std::filesystem::perms::none);
        auto s = Scan(dir);
        // Given back straight after the scan, since a.txt cannot be deleted from a folder without
        // write and search permission.
        std::filesystem::permissions(dir.Path() / "UI/Locked", std::filesystem::perms::owner_all);
        EXPECT_NE(s.error.find("UI/Locked"), std::string::npos) << s.error;
    }
}

TEST(PackContentScanner, LinksToFoldersAreRefused) {
    TempDir dir, elsewhere;
    elsewhere.Write("a.txt", "");
    std::filesystem::create_directories(dir.Path() / "UI");
    std::filesystem::create_directory_symlink(elsewhere.Path(), dir.Path() / "UI/Linked");
    auto s = Scan(dir);
    EXPECT_NE(s.error.find("symbolic link"), std::string::npos) << s.error;
}

} // namespace
