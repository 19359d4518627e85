// The ghost hunter's item data, read by the ghost's object type.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

class ObjectType;

class GhostData {
public:
    static Symbol GetDeathEffectID(const ObjectType* type);
    static Symbol GetRunaroundAction(const ObjectType* type);
    static Symbol GetTapEffectID(const ObjectType* type);
    // The number of "tap_speeds": 3 for a type without an item, 0 for an
    // item without the array.
    static int GetMaxTaps(const ObjectType* type);
    // "base_speed" x "tap_speeds"[tapIndex]; a tap outside the array, or no
    // array, counts 1 and a speed that is no finite number counts 1.
    static float GetMovementSpeed(const ObjectType* type, int tapIndex);
};

} // namespace qf::app
