/*
 * Checks two steps on the way from bundle.deps text to complete dependency lists:
 * ParseDependencyList reads the names with their line numbers, and ResolveDependencies turns
 * declarations into a transitive, ordered list for each bundle. The resolver's tests skip the
 * parser and build their declarations with Bundles, which invents file names and line numbers so
 * that error messages can be checked. ErrorOf reduces a failed resolve to its text.
 */
#include "tools/BundleDependencies.h"
#include "tools/PackError.h"

#include <gtest/gtest.h>

using namespace lumbera;

namespace {

using Lists = std::map<std::string, std::vector<std::string>>;

// Bundles from "name: dep dep ..." lines; each dependency gets the line number of its position.
std::vector<BundleDeclaration>
Bundles(std::initializer_list<std::pair<std::string, std::vector<std::string>>> declared) {
    std::vector<BundleDeclaration> out;
    for (const auto& [name, deps] : declared) {
        BundleDeclaration b{name, name + "/bundle.deps", {}};
        int line = 0;
        // Counting starts at 1, so the second dependency of "ui/x" is reported as
        // "ui/x/bundle.deps:2".
        for (const auto& d : deps) b.dependencies.push_back({d, ++line});
        out.push_back(std::move(b));
    }
    return out;
}

// Returns an empty string when nothing is thrown, which fails the callers' checks for a message.
std::string ErrorOf(const std::vector<BundleDeclaration>& bundles) {
    try {
        ResolveDependencies(bundles);
    } catch (const PackError& e) {
        return e.what();
    }
    return "";
}

TEST(PackDependencies, ListsAreTransitiveWithEveryDependencyBeforeItsDependents) {
    struct Case {
        const char* what;
        std::vector<BundleDeclaration> bundles;
        Lists expected;
    };
    const Case cases[] = {
        {"no dependencies", Bundles({{"a", {}}, {"b", {}}}), {{"a", {}}, {"b", {}}}},
        {"chain",
         Bundles({{"ui/x", {"ui/common"}}, {"ui/common", {"common"}}, {"common", {}}}),
         {{"common", {}}, {"ui/common", {"common"}}, {"ui/x", {"common", "ui/common"}}}},
        // Diamond: the shared base comes once, before both sides.
        {"diamond",
         Bundles({{"top", {"left", "right"}}, {"left", {"base"}}, {"right", {"base"}}, {"base", {}}}),
         {{"base", {}}, {"left", {"base"}}, {"right", {"base"}}, {"top", {"base", "left", "right"}}}},
        // A declared dependency that another declared one needs moves after it.
        {"declared in the wrong order",
         Bundles({{"x", {"a", "b"}}, {"a", {"b"}}, {"b", {}}}),
         {{"a", {"b"}}, {"b", {}}, {"x", {"b", "a"}}}},
        {"first declared first",
         Bundles({{"x", {"z", "y"}}, {"y", {}}, {"z", {}}}),
         {{"x", {"z", "y"}}, {"y", {}}, {"z", {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The map ignores the order of the bundles, but each vector is compared in order. In the
        // chain, "ui/x" declares only "ui/common" and must still get "common", placed first.
        EXPECT_EQ(ResolveDependencies(c.bundles), c.expected);
    }
}

TEST(PackDependencies, CyclesAreNamedWithTheDeclaringFile) {
    struct Case {
        const char* what;
        std::vector<BundleDeclaration> bundles;
        std::string cycle;
        std::string where;
    };
    // The place named is the line that closes the loop: for a -> b -> a that is b's first
    // dependency, not a's.
    const Case cases[] = {
        {"self", Bundles({{"a", {"a"}}}), "a -> a", "a/bundle.deps:1"},
        {"two", Bundles({{"a", {"b"}}, {"b", {"a"}}}), "a -> b -> a", "b/bundle.deps:1"},
        // Reached from outside the cycle: only the cycle itself is named.
        {"behind another bundle", Bundles({{"a", {"x"}}, {"x", {"common", "y"}}, {"y", {"x"}}, {"common", {}}}),
         "x -> y -> x", "y/bundle.deps:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error = ErrorOf(c.bundles);
        // The text before and after the cycle pins both its ends, so a message that began with the
        // outside bundle, "a -> x -> y -> x", would not match.
        EXPECT_NE(error.find("Dependency cycle: " + c.cycle + " ("), std::string::npos) << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }
}

TEST(PackDependencies, UnknownDependencyNamesBundleDependencyAndLine) {
    std::string error = ErrorOf(Bundles({{"ui/x", {"common", "commn"}}, {"common", {}}}));
    EXPECT_EQ(error, "Bundle 'ui/x' depends on 'commn', which is not a bundle of this content (ui/x/bundle.deps:2)");
}

TEST(PackDependencies, DependencyFileLinesCommentsCaseAndRepeats) {
    auto deps = ParseDependencyList("# shared art\nCommon\r\n\n  UI/Shared  # the window frame\ncommon\n#x\nlast");
    ASSERT_EQ(deps.size(), 3u);
    EXPECT_EQ(deps[0].name, "common");
    EXPECT_EQ(deps[0].line, 2);
    EXPECT_EQ(deps[1].name, "ui/shared");
    EXPECT_EQ(deps[1].line, 4);
    EXPECT_EQ(deps[2].name, "last");
    EXPECT_EQ(deps[2].line, 7);
    EXPECT_TRUE(ParseDependencyList("").empty());
    EXPECT_TRUE(ParseDependencyList("# only a comment\n\n").empty());
}

} // namespace
