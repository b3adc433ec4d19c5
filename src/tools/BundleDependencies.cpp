/*
 * Turns bundle.deps text into dependency names with line numbers, and a set of such declarations
 * into a load order for each bundle. Parsing checks no name against the content; an unknown name
 * or a cycle shows up when the declarations are resolved, and the stored line number then goes
 * into the PackError. Resolving uses a Resolver that lives for one call, walks each bundle
 * depth-first and keeps finished lists, so a shared dependency is worked out once.
 */
#include "tools/BundleDependencies.h"
#include "base/CaseFold.h"

#include "tools/PackError.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace lumbera {

namespace {

// The casts matter: std::isspace is undefined for a negative char, which bytes above 127 can be.
// Trimming also takes off the "\r" of a Windows line end.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Depth-first walk that memoises each bundle's complete list; the path of bundles being walked finds cycles.
class Resolver {
public:
    // Keeps pointers into the caller's vector, which must stay unchanged until Run returns. Of two
    // bundles with one name the first stays.
    explicit Resolver(const std::vector<BundleDeclaration>& bundles) {
        for (const auto& b : bundles) byName_.emplace(b.name, &b);
    }

    std::map<std::string, std::vector<std::string>> Run() {
        for (const auto& [name, decl] : byName_) Complete(*decl);
        // Moves the result out, so a Resolver serves one Run.
        return std::move(done_);
    }

private:
    // If a names b and c, and b names c, then c gives {}, b gives {c}, and a gives {c, b}: c
    // arrives through b and its own mention is dropped. The returned reference survives later
    // insertions, because std::map does not move its elements.
    const std::vector<std::string>& Complete(const BundleDeclaration& bundle) {
        if (auto it = done_.find(bundle.name); it != done_.end()) return it->second;
        path_.push_back(bundle.name);
        std::vector<std::string> list;
        std::set<std::string> seen;
        auto add = [&](const std::string& name) {
            if (seen.insert(name).second) list.push_back(name);
        };
        for (const auto& dep : bundle.dependencies) {
            auto target = byName_.find(dep.name);
            if (target == byName_.end()) {
                throw PackError("Bundle '" + bundle.name + "' depends on '" + dep.name +
                                "', which is not a bundle of this content (" + bundle.depsFile + ":" +
                                std::to_string(dep.line) + ")");
            }
            // Tested before descending, or a cycle would recurse without end. The bundle itself is
            // already on the path, so one that names itself gives "a -> a".
            if (auto onPath = std::find(path_.begin(), path_.end(), dep.name); onPath != path_.end()) {
                std::string cycle;
                for (auto it = onPath; it != path_.end(); ++it) cycle += *it + " -> ";
                throw PackError("Dependency cycle: " + cycle + dep.name + " (" + bundle.depsFile + ":" +
                                std::to_string(dep.line) + ")");
            }
            for (const auto& indirect : Complete(*target->second)) add(indirect);
            add(dep.name);
        }
        path_.pop_back();
        return done_[bundle.name] = std::move(list);
    }

    std::map<std::string, const BundleDeclaration*> byName_;
    std::map<std::string, std::vector<std::string>> done_;
    std::vector<std::string> path_;
};

} // namespace

std::vector<DeclaredDependency> ParseDependencyList(std::string_view text) {
    std::vector<DeclaredDependency> out;
    int lineNo = 0;
    while (!text.empty()) {
        // Blank and comment lines count too, so the number matches what an editor shows.
        ++lineNo;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline: find then gives npos, substr takes the rest, and the
        // emptied text ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty()) continue;
        std::string name = Lower(line);
        bool repeated = std::any_of(out.begin(), out.end(), [&](const auto& d) { return d.name == name; });
        if (!repeated) out.push_back({std::move(name), lineNo});
    }
    return out;
}

std::map<std::string, std::vector<std::string>> ResolveDependencies(const std::vector<BundleDeclaration>& bundles) {
    return Resolver(bundles).Run();
}

} // namespace lumbera
