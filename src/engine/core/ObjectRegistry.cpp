#include "engine/core/ObjectRegistry.h"

namespace lumbera {

ObjectId ObjectRegistry::Register(Object* object) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = uint32_t(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[slot];
    s.object = object;
    s.version = (s.version + 1) & ObjectId::kVersionMask;
    if (s.version == 0) s.version = 1;
    return {slot, s.version};
}

void ObjectRegistry::Release(ObjectId id) {
    if (id.slot >= slots_.size() || slots_[id.slot].version != id.version) return;
    Slot& s = slots_[id.slot];
    s.object = nullptr;
    // Bump now so ids of the released object never match again, even before the slot is reused.
    s.version = (s.version + 1) & ObjectId::kVersionMask;
    if (s.version == 0) s.version = 1;
    free_.push_back(id.slot);
}

} // namespace lumbera
