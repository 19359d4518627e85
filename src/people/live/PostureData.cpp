// The process's PostureData.
#include "people/live/PostureData.h"

namespace qf::app {

PostureData* PostureData::GetInstance()
{
    static PostureData s_Instance;
    return &s_Instance;
}

} // namespace qf::app
