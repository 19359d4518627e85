// The fashion-design game's tuning, kept in the fashion collection's
// "extra" object.
#pragma once

#include "qf/serialization/Object.h"

namespace qf::app {

class FashionDesignData {
public:
    // The fashion collection's "extra" object, or an invalid one.
    static serialization::Object GetCollectionExtra();
    // Good ideas that make a design: 3 without the object, 0 without the key.
    static int GetMaxTaps();
    // Bad ideas that end an attempt, by the same rule.
    static int GetFailCount();
    // "spin_speeds" at the good-idea count (held below "max_taps"); 0 for a
    // missing entry, 1 without the array.
    static float GetSpinSpeed(int goodIdeas);
};

} // namespace qf::app
