#pragma once

namespace lumbera {

class ComponentRegistry;

// The world skeleton (SkeletonAnimation) and the UI skeleton graphic (SkeletonGraphic), with the fields
// templates fill and Instantiate copies.
void RegisterSkeletonComponents(ComponentRegistry& registry);

} // namespace lumbera
