#pragma once

namespace lumbera {

class ComponentRegistry;

// AudioSource, with the fields templates set.
void RegisterAudioComponents(ComponentRegistry& registry);

} // namespace lumbera
