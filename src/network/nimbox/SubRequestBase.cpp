// A sub-request without an answer of its own reads nothing.
#include "network/nimbox/SubRequestBase.h"

namespace qf::app::nimbox {

bool SubRequestBase::SetNimboxResponse(NB_BinaryBlob_Class&)
{
    return true;
}

} // namespace qf::app::nimbox
