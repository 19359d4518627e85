// Checks the structure of a freshly loaded image before anything uses it:
// every index, offset, count and length in the tables is checked against
// what it points into, so that access through handles never leaves the image.
#pragma once

#include "qf/serialization/FieldType.h"
#include "qf/vnstl.h"

#include <cstdint>

namespace qf::serialization {

class Database;

namespace internal {

class ImageValidator {
public:
    explicit ImageValidator(Database& database);

    // One linear pass over the tables; false at the first fault.
    bool Validate();

private:
    bool ValidateStrings();
    bool ValidateStructs();
    bool ValidateObjects();
    bool ValidateEnums();
    bool ValidateBulkItems();
    // A valid type whose element definitions (for TYPE_ARRAY) are valid too.
    bool ValidateType(FieldType type);
    bool ValidateElementDefinition(uint32_t index);
    bool IsString(uint32_t index) const;

    Database& m_Database;
    // Per field definition: 0 unchecked, 1 being checked, 2 valid, 3 invalid.
    vnstl::vector<uint8_t> m_ElementStates;
    vnstl::vector<uint32_t> m_Chain;
};

} // namespace internal
} // namespace qf::serialization
