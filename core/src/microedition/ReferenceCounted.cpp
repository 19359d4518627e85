// Atomic counting with full barriers, so scene objects may be held and
// dropped by the game, loader and render threads at once.
#include "microedition/ReferenceCounted.h"

namespace midp {

bool ReferenceCounted::_decRef() const
{
    return m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1;
}

void ReferenceCounted::_incRef() const
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void intrusive_ptr_add_ref(const ReferenceCounted* object)
{
    if (object)
        object->_incRef();
}

void intrusive_ptr_release(const ReferenceCounted* object)
{
    if (object && object->_decRef())
        delete object;
}

} // namespace midp
