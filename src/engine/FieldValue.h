#pragma once

#include "engine/ObjectId.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace lumbera {

// A reference field's value: the object it points at (none when empty).
struct ObjectRefValue {
    ObjectId id;
    friend bool operator==(const ObjectRefValue&, const ObjectRefValue&) = default;
};

// One value of a component field, as templates store it and Instantiate copies it.
using FieldValue = std::variant<std::monostate, bool, int64_t, double, std::string, glm::vec2, glm::vec3, glm::vec4,
                                glm::quat, ObjectRefValue, std::vector<ObjectRefValue>, std::vector<std::string>>;

} // namespace lumbera
