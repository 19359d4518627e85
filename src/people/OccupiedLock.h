// A claim a person holds on one interest point (slot) of a placed object, so
// that nobody else uses the same spot. A small value: the person and the
// object each keep a copy, and a release drops the object's first copy with
// the same holder and slot.
#pragma once

#include <cstdint>

namespace qf::app {

class IZebObject;
class MapObject;

struct OccupiedLock {
    IZebObject* m_Holder = nullptr;
    MapObject* m_Object = nullptr;
    // The interest point used; -1 when the object has none for this use.
    int32_t m_Slot = -1;
    bool m_Valid = false;

    // Back to holder none, object none, slot -1, not valid (releases nothing).
    void Reset() { *this = OccupiedLock(); }
};

} // namespace qf::app
