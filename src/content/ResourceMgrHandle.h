#pragma once

#include "content/ResourceMgr.h"
#include "core/ManagerHandle.h"

namespace lumbera {

// The resource manager as scripts hold it.
using ResourceMgrHandle = ManagerHandle<ResourceMgr>;

} // namespace lumbera
