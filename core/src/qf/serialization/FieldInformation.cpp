// Element sizes of the value types, as the authoring tool laid arrays out.
#include "qf/serialization/FieldInformation.h"

namespace qf::serialization_old {

uint32_t GetValueTypeElementSize(uint32_t valueType)
{
    switch (valueType) {
    case 1:
    case 2:
        return 1;
    case 3:
    case 4:
    case 13:
        return 2;
    case 5:
    case 6:
    case 9: // booleans are one byte alone but four in arrays
    case 10:
    case 11:
    case 14:
    case 15:
    case 16:
    case 17:
        return 4;
    case 12:
        return 8;
    default:
        return 0;
    }
}

} // namespace qf::serialization_old
