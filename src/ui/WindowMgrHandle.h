#pragma once

#include "core/ManagerHandle.h"
#include "ui/WindowMgr.h"

namespace lumbera {

// The window manager as scripts hold it.
using WindowMgrHandle = ManagerHandle<WindowMgr>;

} // namespace lumbera
