/*
 * Writes glm vectors as bracketed, comma-separated text through one template shared by all sizes.
 */
#include "base/VectorText.h"

#include <cstdio>

namespace lumbera {

namespace {

template <int N> std::string Format(const char* prefix, const glm::vec<N, float>& v) {
    std::string out = prefix;
    out += '(';
    for (int i = 0; i < N; ++i) {
        // Large enough for the separator and the longest %g float, such as "-1.17549e-38".
        char item[32];
        std::snprintf(item, sizeof item, "%s%g", i ? ", " : "", double(v[i]));
        out += item;
    }
    return out + ')';
}

} // namespace

std::string VectorText(const glm::vec2& v) { return Format("", v); }
std::string VectorText(const glm::vec3& v) { return Format("", v); }
std::string ColorText(const glm::vec4& v) { return Format("RGBA", v); }

} // namespace lumbera
