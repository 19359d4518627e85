// A named clip: a window of the shared keyframe timeline of a model's
// animation targets.
#pragma once

#include <cstdint>

namespace m3g {

class Animation {
public:
    // The fields are left as they are: the scene loader fills all three.
    Animation() {}

    // Kept for the game code that reads it; the scene graph does not interpret it.
    int32_t m_Flags;
    // The clip's first time on the sequences' timeline.
    int32_t m_Start;
    // In the same time units; the clip wraps with a period of duration + 1.
    int32_t m_Duration;
};

} // namespace m3g
