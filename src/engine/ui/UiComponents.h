#pragma once

namespace lumbera {

class ComponentRegistry;

// The canvas, its scaler and the widgets, with the fields templates fill and Instantiate copies.
void RegisterUiComponents(ComponentRegistry& registry);

} // namespace lumbera
