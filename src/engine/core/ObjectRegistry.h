#pragma once

#include "engine/core/ObjectId.h"

#include <vector>

namespace lumbera {

class Object;

// Maps live ids to objects. Resolving is an index and a compare, cheap enough for every script call.
class ObjectRegistry {
public:
    ObjectId Register(Object* object);
    void Release(ObjectId id);

    // The object if the id is still registered (destroy requested or not); null otherwise.
    Object* Resolve(ObjectId id) const {
        if (id.slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.slot];
        return s.version == id.version ? s.object : nullptr;
    }
    size_t LiveCount() const { return slots_.size() - free_.size(); }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t version = 0;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

} // namespace lumbera
