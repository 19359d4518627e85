// The phone layout's move state: the base state whose exit is checked.
#include "buildmode/live/states/StateMove.h"

namespace qf::app {

StateMove::StateMove(BuildMode* buildMode) : StateBase(buildMode, nullptr)
{
    m_SkipExitCheck = false;
}

} // namespace qf::app
