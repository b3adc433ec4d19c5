#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace lumbera {

// How vectors read in texts and logs: "(1, 2.5)", "(0, 0, 1)", and "RGBA(1, 0, 0, 1)" for colours; each
// component in its shortest %g form.
std::string VectorText(const glm::vec2& v);
std::string VectorText(const glm::vec3& v);
std::string ColorText(const glm::vec4& v);

} // namespace lumbera
