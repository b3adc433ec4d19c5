#pragma once

#include <functional>

namespace lumbera {

// Where background work runs (bundle reads, decoding, file writes). A job touches only what it owns and hands
// its result to the main thread through the main-thread queue; see Engine::RunInBackground. One per engine,
// owned by it: a thread pool in the app, a worker a test steps by hand.
class Workers {
public:
    using Job = std::function<void()>;

    virtual ~Workers() = default;

    // Queues a job, which throws nothing (Engine::RunInBackground sees to that). After Shutdown the job is
    // dropped unrun.
    virtual void Post(Job job) = 0;
    // Ends the workers: jobs not started yet are dropped unrun, a running one is waited for. Called again,
    // it does nothing.
    virtual void Shutdown() = 0;
};

} // namespace lumbera
