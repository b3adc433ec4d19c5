#pragma once

// Interface sketch: the frame-task helper owns this file.
namespace lumbera {
class FrameTask {};
class TaskHandle {
public:
    bool Running() const { return false; }
};
} // namespace lumbera
