// The key that scrambles the save's progress values (level, XP and the three
// currencies), derived from a save's synchronization value, and the reading
// and writing of one scrambled field with it.
#pragma once

#include <cstdint>

namespace qf::serialization {
class Object;
} // namespace qf::serialization

namespace qf::app {

// 0 for synchronization value 0 (the fields are stored plainly); otherwise
// the four bytes of the value rearranged and XORed with a fixed constant.
// Both are part of the save format: every save ever written depends on them.
uint32_t GetScrambleKey(uint32_t synchronizationValue);

// The value of field `name` of `object`, unscrambled with the key of
// `synchronizationValue`. An absent field (or an invalid object) reads as 0
// whatever the key, so a save that lacks a field never reads the bare key.
int ReadScrambledValue(const serialization::Object& object, const char* name, uint32_t synchronizationValue);

// Stores `value` scrambled with the key of `synchronizationValue`: a new field
// is unsigned 32-bit, an existing 32- or 64-bit integer field keeps its type,
// and a field of any other type becomes unsigned 32-bit.
void WriteScrambledValue(serialization::Object& object, const char* name, int value, uint32_t synchronizationValue);
// Stores already scrambled bits under the same rule.
void WriteScrambledStored(serialization::Object& object, const char* name, uint32_t stored);

} // namespace qf::app
