#pragma once

namespace lumbera {

class ComponentRegistry;

// The canvas, its scaler and the widgets, with the fields templates fill and Instantiate copies.
void RegisterUiComponents(ComponentRegistry& registry);
// Its part for the widgets a player operates (selectable, button, toggle and group, slider, scroll view).
void RegisterSelectableComponents(ComponentRegistry& registry);

} // namespace lumbera
