#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// One line of a bundle.deps file that names a bundle.
struct DeclaredDependency {
    std::string name; // lower case, as bundle names are
    int line = 0;
};

// A bundle as the dependency resolver sees it: its name, where its dependencies were declared, and them.
struct BundleDeclaration {
    std::string name;
    std::string depsFile; // for messages; empty when the bundle has no bundle.deps
    std::vector<DeclaredDependency> dependencies;
};

// Reads a bundle.deps text: one bundle name per line, "#" starts a comment, blank lines skipped, names
// folded to lower case, a repeated name kept once.
std::vector<DeclaredDependency> ParseDependencyList(std::string_view text);

// Every bundle's complete dependency list in load order: transitive, each dependency after its own
// dependencies, first declared first. Throws PackError on a dependency that names no bundle of the list and
// on a cycle (the message spells the cycle out, "a -> b -> a").
std::map<std::string, std::vector<std::string>> ResolveDependencies(const std::vector<BundleDeclaration>& bundles);

} // namespace lumbera
