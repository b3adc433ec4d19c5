#pragma once

#include <cstdint>
#include <set>

namespace lumbera {

class Engine;

// `lumbera run --confirm-questions`: answers every message box that opens with its sure button, through the
// pointer as a player would (a press and a release at the button's place on the screen) once the box has
// popped open, and logs one line per answer. So a headless run can go through questions such as the hot
// update's.
class QuestionAnswerer {
public:
    explicit QuestionAnswerer(Engine& engine);
    ~QuestionAnswerer();
    QuestionAnswerer(const QuestionAnswerer&) = delete;
    QuestionAnswerer& operator=(const QuestionAnswerer&) = delete;

private:
    void Look();

    Engine& engine_;
    uint64_t system_ = 0;
    std::set<uint64_t> answered_; // packed ids of the boxes pressed
};

} // namespace lumbera
