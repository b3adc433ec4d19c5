#pragma once

#include "engine/core/Workers.h"

#include <deque>

namespace lumbera {

// Workers for tests: jobs wait until the test runs them, on its own thread, so what a frame sees is exact.
// Not for use from several threads.
class ManualWorkers : public Workers {
public:
    void Post(Job job) override;
    void Shutdown() override;

    // Runs the oldest waiting job; false when none waits.
    bool RunNext();
    // Runs the jobs waiting now and those they post; returns how many ran.
    size_t RunAll();
    size_t Pending() const { return jobs_.size(); }

private:
    std::deque<Job> jobs_;
    bool stopped_ = false;
};

} // namespace lumbera
