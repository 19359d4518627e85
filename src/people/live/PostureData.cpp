// The process's PostureData.
#include "people/live/PostureData.h"

namespace qf::app {

PostureData* PostureData::GetInstance()
{
    static PostureData s_Instance;
    return &s_Instance;
}

Symbol PostureData::GetIdleAnimForPosture(const Symbol& posture, int variationFlags) const
{
    (void)posture;
    (void)variationFlags;
    return Symbol();
}

} // namespace qf::app
