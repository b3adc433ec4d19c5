#pragma once

#include "engine/scene/Engine.h"
#include "engine/scene/Ref.h"

#include <algorithm>
#include <vector>

namespace lumbera {

// The engine's enabled components of one kind, in the order they were enabled: a component adds itself when
// enabled and takes itself out when disabled, and the drawer walks the list each frame.
template <class T> class EnabledList {
public:
    static void Add(T& c) { c.GetEngine().template Singleton<EnabledList>().items_.emplace_back(&c); }
    static void Remove(T& c) {
        if (auto* list = c.GetEngine().template FindSingleton<EnabledList>())
            std::erase_if(list->items_, [&c](const Ref<T>& r) { return r.Get() == &c || !r; });
    }
    static std::vector<T*> All(Engine& engine) {
        std::vector<T*> out;
        if (auto* list = engine.FindSingleton<EnabledList>())
            for (const Ref<T>& r : list->items_)
                if (T* c = r.Get()) out.push_back(c);
        return out;
    }

private:
    std::vector<Ref<T>> items_;
};

} // namespace lumbera
