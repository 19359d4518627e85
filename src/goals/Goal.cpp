// The goal's values kept in its extra object.
#include "goals/Goal.h"

namespace qf::app {

int32_t Goal::GetVersion() const
{
    return m_Extra.Get<int32_t>("version", 1);
}

Symbol Goal::GetZebSpecificType() const
{
    return m_Extra.Get<Symbol>("zeb_required", Symbol());
}

} // namespace qf::app
