#pragma once

#include <glm/vec2.hpp>

#include <vector>

namespace lumbera {

// One thing a pointer did, in screen pixels from the bottom-left.
struct PointerAction {
    enum class Kind { Down, Move, Up, Scroll };
    Kind kind = Kind::Move;
    glm::vec2 position{0.0f};
    // Scroll only: lines, y up.
    glm::vec2 scroll{0.0f};
    int pointerId = 0;
};

// Where pointer actions come from (the desktop window's mouse and touches); polled once per frame in the
// input pass.
class PointerSource {
public:
    virtual ~PointerSource() = default;
    // Appends what happened since the last poll, in order.
    virtual void Poll(std::vector<PointerAction>& out) = 0;
};

} // namespace lumbera
