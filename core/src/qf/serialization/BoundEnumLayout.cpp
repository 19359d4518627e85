// The mapping is built once per binding, from the stored names.
#include "qf/serialization/BoundEnumLayout.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/EnumLayout.h"

namespace qf::serialization {

// With native names A = 0 and B = 1 and stored names in the order B, A, the mapping becomes {1, 0}
// and the identity flag drops at the first position.
BoundEnumLayout::BoundEnumLayout(const EnumLayout& layout, const Enum& stored)
    : m_Identity(true)
{
    const Array names = stored.GetValues();
    const int count = names.Size();
    m_Mapping.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const char* name = nullptr;
        const int value = names.Read(i, &name) ? layout.GetValue(name) : -1;
        m_Mapping.push_back(value);
        if (value != i)
            m_Identity = false;
    }
    // A shorter stored list can map each position to itself, such as two stored names against
    // three native ones, so the counts must agree too.
    if (layout.GetValues().size() != size_t(count))
        m_Identity = false;
}

int BoundEnumLayout::Deserialize(int stored) const
{
    if (stored < 0 || size_t(stored) >= m_Mapping.size())
        return -1;
    return m_Mapping[size_t(stored)];
}

int BoundEnumLayout::DeserializeBitField(int storedBits) const
{
    uint32_t native = 0;
    const uint32_t bits = uint32_t(storedBits);
    for (uint32_t i = 0; i < 32; ++i) {
        if (!(bits & (1u << i)) || i >= m_Mapping.size())
            continue;
        const int mapped = m_Mapping[i];
        // The range test keeps the shift defined: -1 or a value above 31 has no bit. With the
        // mapping {1, 0}, stored bits 01 become 10.
        if (mapped >= 0 && mapped < 32)
            native |= 1u << mapped;
    }
    return int(native);
}

} // namespace qf::serialization
