// Type tests along an object type's parent chain.
#include "definitions/ObjectType.h"

namespace qf::app {

bool ObjectType::IsType(const Symbol& type) const
{
    const ObjectType* current = this;
    for (int depth = 0; current && depth < kMaxChainLength; ++depth) {
        if (current->m_Type == type)
            return true;
        current = current->m_Parent;
    }
    return false;
}

} // namespace qf::app
