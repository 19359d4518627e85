// The scramble key of the save's progress values and the field access with it.
#include "savegame/ScrambleKey.h"

#include "qf/serialization/Object.h"

namespace qf::app {

namespace {

// Save format constant: the mask of every scramble key. Changing it makes
// every existing save read wrong values.
constexpr uint32_t kScrambleKeyMask = 0x5EC0A17Bu;

} // namespace

uint32_t GetScrambleKey(uint32_t synchronizationValue)
{
    if (synchronizationValue == 0)
        return 0;
    // Save format: with the value's bytes b3 b2 b1 b0 (b0 the lowest), the
    // key's bytes from the highest down are b1 b3 b0 b2, then the mask.
    const uint32_t b0 = synchronizationValue & 0xFFu;
    const uint32_t b1 = (synchronizationValue >> 8) & 0xFFu;
    const uint32_t b2 = (synchronizationValue >> 16) & 0xFFu;
    const uint32_t b3 = synchronizationValue >> 24;
    const uint32_t rearranged = (b1 << 24) | (b3 << 16) | (b0 << 8) | b2;
    return rearranged ^ kScrambleKeyMask;
}

int ReadScrambledValue(const serialization::Object& object, const char* name, uint32_t synchronizationValue)
{
    unsigned int stored = 0;
    if (!object.Read(name, &stored))
        return 0;
    return int(stored ^ GetScrambleKey(synchronizationValue));
}

void WriteScrambledStored(serialization::Object& object, const char* name, uint32_t stored)
{
    // A 32- or 64-bit integer field keeps its type and every bit of the
    // stored value; any other type (a float, a narrower integer) would lose
    // bits at every write, so such a field becomes an unsigned 32-bit one.
    switch (object.GetFieldType(name).m_Type) {
    case serialization::TYPE_INT32:
    case serialization::TYPE_UINT32:
    case serialization::TYPE_INT64:
    case serialization::TYPE_UINT64:
        object.Set<unsigned int>(name, stored);
        break;
    default:
        object.Set<unsigned int>(name, stored, serialization::FieldType(serialization::TYPE_UINT32, 0));
        break;
    }
}

void WriteScrambledValue(serialization::Object& object, const char* name, int value, uint32_t synchronizationValue)
{
    WriteScrambledStored(object, name, unsigned(value) ^ GetScrambleKey(synchronizationValue));
}

} // namespace qf::app
