// The records of an object database image exactly as they lie in the file:
// the identifiers of the image and its sections, and the fixed-size records of
// the schema, object, string and bulk tables. All integers are little-endian.
#pragma once

#include "qf/String.h"

#include <bit>
#include <cstdint>

namespace qf::serialization::binary {

static_assert(std::endian::native == std::endian::little,
              "database records are used in place and are little-endian");

// Four ASCII characters, compared as the 32-bit value they read as.
class FileIdentifier {
public:
    constexpr FileIdentifier() : m_Value(0) {}
    constexpr explicit FileIdentifier(uint32_t value) : m_Value(value) {}
    constexpr FileIdentifier(char a, char b, char c, char d)
        : m_Value(uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
                  uint32_t(uint8_t(d)) << 24)
    {
    }

    constexpr uint32_t GetValue() const { return m_Value; }
    constexpr bool operator==(const FileIdentifier& other) const { return m_Value == other.m_Value; }
    constexpr bool operator!=(const FileIdentifier& other) const { return m_Value != other.m_Value; }
    // The four characters.
    CString ToCString() const;

    static const FileIdentifier File;
    static const FileIdentifier CompressedFile;
    static const FileIdentifier SectionStructDefinitions;
    static const FileIdentifier SectionFieldDefinitions;
    static const FileIdentifier SectionEnumDefinitions;
    static const FileIdentifier SectionObjectHeaderDefinitions;
    static const FileIdentifier SectionObjectData;
    static const FileIdentifier SectionCharacterHeader;
    static const FileIdentifier SectionCharacterData;
    static const FileIdentifier SectionBulkItemDefinitions;
    static const FileIdentifier SectionBarge;
    static const FileIdentifier SectionStrings;
    static const FileIdentifier SectionSymbols;

private:
    uint32_t m_Value;
};

inline constexpr FileIdentifier FileIdentifier::File{'S', 'B', 'I', 'N'};
inline constexpr FileIdentifier FileIdentifier::CompressedFile{'Z', 'B', 'I', 'N'};
inline constexpr FileIdentifier FileIdentifier::SectionStructDefinitions{'S', 'T', 'R', 'U'};
inline constexpr FileIdentifier FileIdentifier::SectionFieldDefinitions{'F', 'I', 'E', 'L'};
inline constexpr FileIdentifier FileIdentifier::SectionEnumDefinitions{'E', 'N', 'U', 'M'};
inline constexpr FileIdentifier FileIdentifier::SectionObjectHeaderDefinitions{'O', 'H', 'D', 'R'};
inline constexpr FileIdentifier FileIdentifier::SectionObjectData{'D', 'A', 'T', 'A'};
inline constexpr FileIdentifier FileIdentifier::SectionCharacterHeader{'C', 'H', 'D', 'R'};
inline constexpr FileIdentifier FileIdentifier::SectionCharacterData{'C', 'D', 'A', 'T'};
inline constexpr FileIdentifier FileIdentifier::SectionBulkItemDefinitions{'B', 'U', 'L', 'K'};
inline constexpr FileIdentifier FileIdentifier::SectionBarge{'B', 'A', 'R', 'G'};
inline constexpr FileIdentifier FileIdentifier::SectionStrings{'S', 'T', 'R', 'S'};
inline constexpr FileIdentifier FileIdentifier::SectionSymbols{'S', 'Y', 'M', 'B'};

// The image's format version as this system writes it.
inline constexpr uint32_t kFormatVersion = 3;

// A struct: its name and the contiguous run of its field definitions.
struct StructDefinition {
    uint16_t m_Name;
    uint16_t m_FirstField;
    uint16_t m_FieldCount;
};
static_assert(sizeof(StructDefinition) == 6);

// A field of a struct, an element definition of an array field, or (inside
// an ad-hoc object's bytes) one entry of that object.
struct FieldDefinition {
    // In an ad-hoc object's entry, this name marks a removed entry.
    static constexpr uint16_t kRemovedName = 0xFFFF;

    uint16_t m_Name;
    uint16_t m_Type;
    uint16_t m_Offset;
    uint16_t m_Parameter;
};
static_assert(sizeof(FieldDefinition) == 8);

// An enum: its name and the array object of its value names.
struct EnumDefinition {
    uint16_t m_Name;
    uint16_t m_Unused;
    uint32_t m_Values;
};
static_assert(sizeof(EnumDefinition) == 8);

// The kinds of objects in the object table.
enum ObjectKind : uint32_t {
    OBJECT_STRUCTURED = 0,
    OBJECT_UNSTRUCTURED = 1,
    OBJECT_ARRAY = 2,
};

// One entry of the object table: the kind in bits 0-2, the byte offset of the
// object in the object data above them. Below 8 (offset 0) is a dead object,
// except for object 0, the root.
struct ObjectHeaderDefinition {
    static constexpr uint32_t kKindMask = 7;
    static constexpr uint32_t kOffsetShift = 3;
    // Offsets have 29 bits, so the object data stays below 512 MiB.
    static constexpr uint32_t kMaxOffset = (1u << 29) - 1;

    uint32_t m_Value;

    uint32_t GetKind() const { return m_Value & kKindMask; }
    uint32_t GetOffset() const { return m_Value >> kOffsetShift; }
    void Set(uint32_t kind, uint32_t offset) { m_Value = (offset << kOffsetShift) | (kind & kKindMask); }
    void SetOffset(uint32_t offset) { Set(GetKind(), offset); }
};
static_assert(sizeof(ObjectHeaderDefinition) == 4);

// The 8-byte header of an array object in the object data.
struct ArrayObjectDefinition {
    // The first element starts at a multiple of at least this.
    static constexpr int Alignment = 4;

    uint16_t m_ElementType;
    uint16_t m_ElementParameter;
    uint32_t m_Count;
};
static_assert(sizeof(ArrayObjectDefinition) == 8);

// One string of the string table: where its bytes lie in the string data and
// how many there are, without the terminating zero.
struct CharacterHeader {
    uint32_t m_Offset;
    uint32_t m_Length;
};
static_assert(sizeof(CharacterHeader) == 8);

// One bulk item: where its bytes lie in the loaded bulk bytes. An offset of
// -1 marks an item created in memory, whose bytes are its buffer.
struct BulkItemDefinition {
    int32_t m_Offset;
    int32_t m_Size;
};
static_assert(sizeof(BulkItemDefinition) == 8);

// Sizes of the headers that precede an object's body in the object data.
inline constexpr uint32_t kStructuredObjectHeaderSize = 2;
inline constexpr uint32_t kUnstructuredObjectHeaderSize = 4;
inline constexpr uint32_t kArrayObjectHeaderSize = 8;

} // namespace qf::serialization::binary
