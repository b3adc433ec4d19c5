#pragma once

// The in-flight table's entries, shared by the synchronous and the asynchronous halves of the manager.
#include "content/ResourceMgr.h"

namespace lumbera {

// An asynchronous open from the moment it starts (before its dependencies) until it has its bundle. Waiters
// hold it by shared pointer and poll IsDone once per frame.
struct ResourceMgr::InFlightOpen {
    std::string name;
    std::shared_ptr<BundleOpenRequest> fileOpen; // set once the dependencies are open
    std::string waitingFor;                      // the dependency whose open it waits for now; empty: none
    Ref<ResourceBundle> result;
    bool done = false;
    bool abandoned = false; // its task was stopped before the bundle was known: a waiter opens it itself

    bool IsDone() const { return done; }
};

} // namespace lumbera
