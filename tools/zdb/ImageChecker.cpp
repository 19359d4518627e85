// The checks run in the loader's order, so that the fault named is the one
// that made the loader refuse the image: the file header, the gzip member,
// each section's header, length and checksum, the root, then the string,
// struct, object, enum and bulk tables.
#include "ImageChecker.h"

#include "JsonFormat.h"

#include "qf/GZipInputStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Binary.h"
#include "qf/serialization/Checksum.h"
#include "qf/serialization/DataAccess.h"
#include "qf/serialization/FieldType.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zdb {

namespace binary = qf::serialization::binary;
namespace serialization = qf::serialization;
using binary::FieldDefinition;
using binary::FileIdentifier;
using qf::serialization::FieldType;
using qf::serialization::PrimitiveType;
using qf::serialization::internal::AlignUp;
using qf::serialization::internal::LoadValue;

namespace {

// The 8 bytes are the identifier and the version in front of the sections. The limit is tested
// after each block read, so the buffer can pass it by no more than one block of 65536 bytes.
constexpr uint64_t kMaxInflatedSize = 8 + (uint64_t(1) << 29);
// The first size that is too large, one past the highest offset a header can hold. The fault texts
// call it 512 MiB, so they have to change along with it.
constexpr uint32_t kMaxObjectData = binary::ObjectHeaderDefinition::kMaxOffset + 1;
// Three 32-bit words: identifier, data size and checksum.
constexpr uint32_t kSectionHeaderSize = 12;

// The four characters of an identifier, or its hex value when they are not
// all printable.
std::string IdentifierText(uint32_t value)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        // The lowest byte is the first character, as the bytes lie in the file: 0x4E494253 gives
        // "SBIN". A byte of 0x80 or more fails the test below whether char is signed (negative, so
        // under 0x20) or not (over 0x7E).
        const char c = char((value >> (8 * i)) & 0xFF);
        if (c < 0x20 || c > 0x7E) {
            char hex[16];
            // One unprintable byte turns the whole value into hex, and the characters gathered so
            // far are dropped.
            std::snprintf(hex, sizeof(hex), "0x%08X", value);
            return hex;
        }
        text.push_back(c);
    }
    return text;
}

std::string TypeText(int code, int parameter)
{
    const char* name = GetTypeName(code);
    return (name ? std::string(name) : "type code " + std::to_string(code)) + " with parameter " +
           std::to_string(parameter);
}

// One table of the image: the data of its section (the last one of its
// identifier) cut into records.
struct Table {
    const uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
    // A record size of 1 makes a plain byte table, where GetCount equals the size. It must not be
    // 0, as GetCount divides by it.
    uint32_t m_RecordSize = 1;

    // The division rounds down, so bytes at the end that do not fill a record are not counted: 20
    // bytes of 8-byte records give 2.
    uint32_t GetCount() const { return m_Size / m_RecordSize; }
    template <class T>
    T Get(uint32_t index) const
    {
        // There is no range check here: the caller must have compared the index with GetCount. The
        // product is 64 bits wide so that it cannot wrap.
        return LoadValue<T>(m_Data + uint64_t(index) * m_RecordSize);
    }
    // `count` bytes at `offset`, or null when they do not lie in the table.
    const uint8_t* GetRange(uint64_t offset, uint64_t count) const
    {
        // The sum is made in 64 bits, so a large offset plus a large count cannot wrap around and
        // seem to fit. A count of 0 also gives null, so callers need no separate test for an empty
        // range.
        return offset + count <= m_Size && count > 0 ? m_Data + offset : nullptr;
    }
};

// Run points the tables at the sections of the image and then lets each Check method go through
// one kind of record. Each step returns an empty string for no fault or the text of the first
// fault, which ends the run. The tables hold pointers into the image or into Run's local inflated
// copy, and the caches are filled along the way, so a Checker is good for one Run only.
class Checker {
public:
    std::string Run(const uint8_t* bytes, size_t size);

private:
    std::string ReadSections(const uint8_t* image, uint32_t length);
    std::string CheckStrings();
    std::string CheckStructs();
    std::string CheckObjects();
    std::string CheckEnums();
    std::string CheckBulkItems();

    bool IsString(uint32_t index) const { return index < m_StringHeaders.GetCount(); }
    bool IsValidType(FieldType type);
    // IsValidType asks of an array only that its element definition exists. This one also follows
    // that definition, and so rejects arrays whose chain of elements ends badly.
    bool IsValidTypeWithElements(FieldType type) { return IsValidType(type) && (type.m_Type != serialization::TYPE_ARRAY || IsValidElement(uint32_t(type.m_Parameter))); }
    bool IsValidElement(uint32_t index);
    uint32_t GetSize(FieldType type);
    uint32_t GetAlign(FieldType type);
    FieldDefinition GetField(uint32_t index) const { return m_Fields.Get<FieldDefinition>(index); }
    binary::StructDefinition GetStruct(uint32_t index) const { return m_Structs.Get<binary::StructDefinition>(index); }
    // 2 when the struct lays out, 3 when it does not.
    uint8_t GetStructState(uint32_t index);
    std::string ExplainStruct(uint32_t index);
    std::string CheckUnstructured(uint32_t offset);

    // The record sizes are fixed here; ReadSections sets only data and size. A section that never
    // appears leaves a table with a count of 0, so an index into it fails the range tests.
    Table m_Structs{nullptr, 0, sizeof(binary::StructDefinition)};
    Table m_Fields{nullptr, 0, sizeof(FieldDefinition)};
    Table m_Enums{nullptr, 0, sizeof(binary::EnumDefinition)};
    Table m_ObjectHeaders{nullptr, 0, sizeof(binary::ObjectHeaderDefinition)};
    Table m_ObjectData;
    Table m_StringHeaders{nullptr, 0, sizeof(binary::CharacterHeader)};
    Table m_StringData;
    Table m_BulkItems{nullptr, 0, sizeof(binary::BulkItemDefinition)};
    Table m_BulkBytes;

    // Size and alignment count only in state 2; GetSize and GetAlign return 0 for a struct in
    // another final state.
    struct Metrics {
        uint32_t m_Size = 0;
        uint32_t m_Align = 0;
        // 0 unknown, 1 being computed, 2 lays out, 3 does not.
        uint8_t m_State = 0;
    };
    std::vector<Metrics> m_Metrics;
    // Per field definition, as an element definition: 0 unchecked, 1 being
    // checked, 2 valid, 3 invalid.
    std::vector<uint8_t> m_ElementStates;
};

// These two values serve both the struct states and the element states. They must stay the
// highest, as GetStructState takes a state of kKnown or more as final.
constexpr uint8_t kKnown = 2;
constexpr uint8_t kBad = 3;

std::string Checker::Run(const uint8_t* bytes, size_t size)
{
    // Four bytes must be there before the identifier can be loaded.
    if (size < 4)
        return "short header: " + std::to_string(size) + " bytes, too few for the identifier";
    // Sizes and positions are cast to uint32_t from here on, and this limit keeps those casts from
    // losing bits.
    if (size > size_t(INT32_MAX))
        return "the image is larger than 2 GiB";
    // Declared outside the branch because, for a compressed image, `bytes` and all the tables
    // point into it until Run returns.
    std::vector<uint8_t> inflated;
    const uint32_t identifier = LoadValue<uint32_t>(bytes);
    if (FileIdentifier(identifier) == FileIdentifier::CompressedFile) {
        qf::MemoryInputStream source(bytes + 4, uint32_t(size - 4));
        qf::GZipInputStream gzip(source, 4096);
        for (;;) {
            const size_t used = inflated.size();
            // Each round makes room for one block and then cuts the buffer back to what arrived. A
            // negative result counts as 0 bytes, so a failed read leaves no stray bytes at the
            // end.
            inflated.resize(used + 65536);
            const int read = gzip.Read(inflated.data() + used, 65536);
            inflated.resize(used + size_t(std::max(read, 0)));
            if (read <= 0)
                break;
            if (inflated.size() > kMaxInflatedSize)
                return "the gzip member after \"ZBIN\" inflates to more than 8 bytes + 512 MiB";
        }
        // The loop ends in the same way at the end of the data and on an error, so the stream is
        // asked which it was. This comes before the test for emptiness, so that a damaged member
        // that gave no bytes is reported as damaged.
        if (gzip.HadError())
            return "damaged gzip member after \"ZBIN\": its data is corrupt, cut short, or does not match its trailer";
        if (inflated.empty())
            return "the gzip member after \"ZBIN\" inflates to nothing";
        // The inner identifier must be the plain one: a compressed image inside a compressed image
        // is refused.
        if (inflated.size() < 4 || FileIdentifier(LoadValue<uint32_t>(inflated.data())) != FileIdentifier::File)
            return "bad identifier inside the gzip member: expected \"SBIN\"";
        // From here on both forms take the same path, and offsets in later faults count within the
        // inflated bytes, not within the compressed input.
        bytes = inflated.data();
        size = inflated.size();
    } else if (FileIdentifier(identifier) != FileIdentifier::File) {
        return "bad identifier \"" + IdentifierText(identifier) + "\": expected \"SBIN\" or \"ZBIN\"";
    }
    if (size < 8)
        return "short header: the version is cut off";

    std::string fault = ReadSections(bytes, uint32_t(size));
    if (!fault.empty())
        return fault;
    if (m_ObjectHeaders.GetCount() == 0)
        return "no root: the object table (OHDR) is empty";
    // The root's header is read as a raw word, whose masked bits are the kind. CheckObjects looks
    // at the object's content later.
    const uint32_t rootKind = m_ObjectHeaders.Get<uint32_t>(0) & binary::ObjectHeaderDefinition::kKindMask;
    if (rootKind != binary::OBJECT_UNSTRUCTURED)
        return "no root: object 0 has kind " + std::to_string(rootKind) + ", not an ad-hoc object (1)";
    if (m_ObjectData.m_Size >= kMaxObjectData)
        return "section DATA holds " + std::to_string(m_ObjectData.m_Size) + " bytes, 512 MiB or more";
    // The caches are sized from the table counts, so this must come after ReadSections and before
    // the first check, which may index them.
    m_Metrics.assign(m_Structs.GetCount(), Metrics());
    m_ElementStates.assign(m_Fields.GetCount(), 0);
    // The order matters beyond the choice of fault. CheckEnums reads array headers without a null
    // test, because CheckObjects has already shown that they lie in the object data.
    for (auto check : {&Checker::CheckStrings, &Checker::CheckStructs, &Checker::CheckObjects, &Checker::CheckEnums,
                       &Checker::CheckBulkItems}) {
        fault = (this->*check)();
        if (!fault.empty())
            return fault;
    }
    return std::string();
}

std::string Checker::ReadSections(const uint8_t* image, uint32_t length)
{
    // The sections begin after the 4-byte identifier and the 4-byte version.
    uint32_t position = 8;
    while (position < length) {
        // Once this passes, `start` is at most `length`, so the subtraction below cannot wrap. The
        // sum is 64 bits wide for the same reason.
        if (uint64_t(position) + kSectionHeaderSize > length)
            return "short section header at offset " + std::to_string(position) + ": " +
                   std::to_string(length - position) + " bytes left of 12";
        const uint32_t identifier = LoadValue<uint32_t>(image + position);
        const uint32_t size = LoadValue<uint32_t>(image + position + 4);
        const uint32_t stored = LoadValue<uint32_t>(image + position + 8);
        const uint32_t start = position + kSectionHeaderSize;
        const std::string name = IdentifierText(identifier);
        if (size > length - start)
            return "section " + name + " at offset " + std::to_string(position) + " is longer than the image (" +
                   std::to_string(size) + " bytes, " + std::to_string(length - start) + " left)";
        // The checksum covers the data only, without the header or the padding. It is tested for
        // each section, including those whose identifier matches no table; these are then passed
        // over.
        const uint32_t computed = binary::Checksum::Of(image + start, size);
        if (computed != stored) {
            char values[64];
            std::snprintf(values, sizeof(values), " (stored 0x%08X, computed 0x%08X)", stored, computed);
            return "checksum mismatch in section " + name + " at offset " + std::to_string(position) + values;
        }
        const FileIdentifier id(identifier);
        Table* table = nullptr;
        if (id == FileIdentifier::SectionStructDefinitions)
            table = &m_Structs;
        else if (id == FileIdentifier::SectionFieldDefinitions)
            table = &m_Fields;
        else if (id == FileIdentifier::SectionEnumDefinitions)
            table = &m_Enums;
        else if (id == FileIdentifier::SectionObjectHeaderDefinitions)
            table = &m_ObjectHeaders;
        else if (id == FileIdentifier::SectionObjectData)
            table = &m_ObjectData;
        else if (id == FileIdentifier::SectionCharacterHeader)
            table = &m_StringHeaders;
        else if (id == FileIdentifier::SectionCharacterData)
            table = &m_StringData;
        else if (id == FileIdentifier::SectionBulkItemDefinitions)
            table = &m_BulkItems;
        else if (id == FileIdentifier::SectionBarge)
            table = &m_BulkBytes;
        if (table) {
            // The table points straight into the image without a copy. A later section with the
            // same identifier replaces this one.
            table->m_Data = image + start;
            table->m_Size = size;
        }
        // The next section starts at a multiple of 4 bytes after the data's start: data at 20 with
        // 5 bytes leads to 28. The last section may come without its padding; in an image of 25
        // bytes the minimum gives 25 and the loop ends.
        position = uint32_t(std::min<uint64_t>(uint64_t(start) + AlignUp(size, 4), length));
    }
    return std::string();
}

bool Checker::IsValidType(FieldType type)
{
    // The code is tested first, before the switch and the size tables rely on it.
    if (!FieldType::IsValidCode(type.m_Type) || type.m_Parameter < 0)
        return false;
    switch (type.m_Type) {
    case serialization::TYPE_STRUCT:
        // The count must be compared first, since GetStructState indexes m_Metrics without a test
        // of its own.
        return uint32_t(type.m_Parameter) < m_Structs.GetCount() && GetStructState(uint32_t(type.m_Parameter)) == kKnown;
    case serialization::TYPE_ARRAY:
        // Only the index is tested, without a look at the element. A struct may therefore hold an
        // array of its own type, because the field stores a reference and not the elements.
        return uint32_t(type.m_Parameter) < m_Fields.GetCount();
    case serialization::TYPE_ENUM:
    case serialization::TYPE_ENUM_BITS:
        return uint32_t(type.m_Parameter) < m_Enums.GetCount();
    default:
        return true;
    }
}

// Element definitions may chain (arrays of arrays); a chain must end in a
// valid type without coming back to itself.
bool Checker::IsValidElement(uint32_t index)
{
    // The walk marks each definition with 1 and remembers it in `chain`, then gives all of them
    // the result found at the end. Later calls that meet one of them stop there, so each
    // definition is walked only once.
    std::vector<uint32_t> chain;
    uint8_t result = kKnown;
    for (uint32_t current = index;;) {
        if (current >= m_ElementStates.size()) {
            result = kBad;
            break;
        }
        const uint8_t state = m_ElementStates[current];
        if (state == kKnown || state == kBad) {
            result = state;
            break;
        }
        // State 1 can only come from this same walk, so the chain has come back to itself. If
        // definition 4 is an array of 5 and 5 an array of 4, the walk marks 4 and 5, meets 4
        // again, and both become bad.
        if (state == 1) {
            result = kBad;
            break;
        }
        m_ElementStates[current] = 1;
        chain.push_back(current);
        const FieldDefinition field = GetField(current);
        const FieldType type = MakeFieldType(field.m_Type, field.m_Parameter);
        if (!IsValidType(type)) {
            result = kBad;
            break;
        }
        // A valid type that is not an array ends the chain, and `result` still has its starting
        // value kKnown.
        if (type.m_Type != serialization::TYPE_ARRAY)
            break;
        current = field.m_Parameter;
    }
    // No mark of 1 may stay behind, or a later walk would take it for a loop.
    for (uint32_t checked : chain)
        m_ElementStates[checked] = result;
    return result == kKnown;
}

uint32_t Checker::GetSize(FieldType type)
{
    // Indexed by type code, with one entry for each code. Bytes and structs get their size from
    // the parameter and are handled before the lookup. A new type code needs an entry here and in
    // kAligns, or the lookup runs past the end.
    static constexpr uint8_t kSizes[] = {0, 1, 1, 2, 2, 4, 4, 8, 8, 1, 4, 8, 2, 2, 0, 4, 0, 4, 4, 4, 2, 2, 4};
    if (type.m_Type == serialization::TYPE_BYTES)
        return uint32_t(std::max(type.m_Parameter, 0));
    // An invalid struct gives 0, which is also the size of an empty one, so callers test the type
    // with IsValidType before they trust the size.
    if (type.m_Type == serialization::TYPE_STRUCT)
        return uint32_t(type.m_Parameter) < m_Metrics.size() && GetStructState(uint32_t(type.m_Parameter)) == kKnown
                   ? m_Metrics[uint32_t(type.m_Parameter)].m_Size
                   : 0;
    return FieldType::IsValidCode(type.m_Type) ? kSizes[type.m_Type] : 0;
}

uint32_t Checker::GetAlign(FieldType type)
{
    // The entries that are 8 in kSizes are 4 here, so such a value may lie at offset 12.
    static constexpr uint8_t kAligns[] = {0, 1, 1, 2, 2, 4, 4, 4, 4, 1, 4, 4, 2, 2, 0, 4, 0, 4, 4, 4, 2, 2, 4};
    if (type.m_Type == serialization::TYPE_BYTES)
        return type.m_Parameter < 0 ? 0 : type.m_Parameter < 3 ? uint32_t(type.m_Parameter) : 4;
    if (type.m_Type == serialization::TYPE_STRUCT)
        return uint32_t(type.m_Parameter) < m_Metrics.size() && GetStructState(uint32_t(type.m_Parameter)) == kKnown
                   ? m_Metrics[uint32_t(type.m_Parameter)].m_Align
                   : 0;
    return FieldType::IsValidCode(type.m_Type) ? kAligns[type.m_Type] : 0;
}

// Depth first over nested structs with a stack of our own: a struct lays out
// when its fields lie in the field table, their types are valid, no field
// lies outside the struct, it does not contain itself and is not too large.
uint8_t Checker::GetStructState(uint32_t index)
{
    // The index must be below the struct count. A final state is returned at once, so each struct
    // is laid out only once.
    if (m_Metrics[index].m_State >= kKnown)
        return m_Metrics[index].m_State;
    // m_Next is the field at which the scan goes on when this struct is on top of the stack again.
    struct Frame {
        uint32_t m_Struct;
        uint32_t m_Next;
    };
    std::vector<Frame> stack{{index, 0}};
    m_Metrics[index].m_State = 1;
    while (!stack.empty()) {
        // A copy, not a reference: push_back below may move the stack's storage.
        const Frame frame = stack.back();
        const binary::StructDefinition definition = GetStruct(frame.m_Struct);
        // The field range is tested before a field is read, because GetField does not test its
        // index.
        bool bad = uint64_t(definition.m_FirstField) + definition.m_FieldCount > m_Fields.GetCount();
        uint32_t next = frame.m_Next;
        bool descended = false;
        while (!bad && next < definition.m_FieldCount) {
            const FieldDefinition field = GetField(definition.m_FirstField + next);
            if (field.m_Type == serialization::TYPE_STRUCT && field.m_Parameter < m_Structs.GetCount()) {
                // State 0 means the nested struct must be finished first. State 1 means it is
                // still on the stack, so the struct contains itself, directly or through others.
                // State 3 makes this one bad as well.
                const uint8_t state = m_Metrics[field.m_Parameter].m_State;
                if (state == 0) {
                    m_Metrics[field.m_Parameter].m_State = 1;
                    // The same field is kept as the place to resume. On return its struct has a
                    // final state, so the scan either steps over it or marks this struct bad.
                    stack.back().m_Next = next;
                    stack.push_back(Frame{field.m_Parameter, 0});
                    descended = true;
                    break;
                }
                if (state != kKnown)
                    bad = true;
            }
            ++next;
        }
        if (descended)
            continue;
        Metrics& metrics = m_Metrics[frame.m_Struct];
        if (!bad) {
            uint64_t size = 0;
            // A struct without fields has size 0 and alignment 1.
            uint32_t align = definition.m_FieldCount ? 0 : 1;
            for (uint32_t i = 0; i < definition.m_FieldCount && !bad; ++i) {
                const FieldDefinition field = GetField(definition.m_FirstField + i);
                const FieldType type = MakeFieldType(field.m_Type, field.m_Parameter);
                // This does not recurse: the loop above has left each nested struct in state 2, so
                // GetStructState returns at once. Struct fields that name no existing struct are
                // caught here.
                if (!IsValidType(type)) {
                    bad = true;
                    break;
                }
                align = std::max(align, GetAlign(type));
                // Each round overwrites the size, so the last field in the table sets it: 4 bytes
                // at 0 and then 2 bytes at 4 give 6. It is not rounded up to the alignment; the
                // array check does that for its stride.
                size = uint64_t(field.m_Offset) + GetSize(type);
            }
            // A second pass is needed because the size is known only after the last field. With 4
            // bytes at 4 listed first and 4 bytes at 0 listed last, the size is 4, and the first
            // field, which ends at 8, makes the struct bad.
            for (uint32_t i = 0; i < definition.m_FieldCount && !bad; ++i) {
                const FieldDefinition field = GetField(definition.m_FirstField + i);
                if (uint64_t(field.m_Offset) + GetSize(MakeFieldType(field.m_Type, field.m_Parameter)) > size)
                    bad = true;
            }
            // Nested sizes have passed this same limit, so the 64-bit sums stay small, and the
            // cast below loses nothing for a good struct.
            if (size >= kMaxObjectData)
                bad = true;
            metrics.m_Size = uint32_t(size);
            metrics.m_Align = align;
        }
        metrics.m_State = bad ? kBad : kKnown;
        stack.pop_back();
    }
    return m_Metrics[index].m_State;
}

// Why a struct does not lay out, in words.
std::string Checker::ExplainStruct(uint32_t index)
{
    // Goes through the tests of GetStructState again to name the one that failed, so call it only
    // for a struct known to be bad. The last return is what remains once the other reasons are
    // ruled out.
    const binary::StructDefinition definition = GetStruct(index);
    if (uint64_t(definition.m_FirstField) + definition.m_FieldCount > m_Fields.GetCount())
        return "its " + std::to_string(definition.m_FieldCount) + " fields from FIEL index " +
               std::to_string(definition.m_FirstField) + " run past the field table (" +
               std::to_string(m_Fields.GetCount()) + " definitions)";
    uint64_t size = 0;
    for (uint32_t i = 0; i < definition.m_FieldCount; ++i) {
        const uint32_t at = definition.m_FirstField + i;
        const FieldDefinition field = GetField(at);
        const FieldType type = MakeFieldType(field.m_Type, field.m_Parameter);
        const std::string which = "field " + std::to_string(i) + " (FIEL index " + std::to_string(at) + ")";
        // This comes before the general type test, which would also reject such a field but with a
        // text that says the struct does not exist.
        if (type.m_Type == serialization::TYPE_STRUCT && field.m_Parameter < m_Structs.GetCount() &&
            GetStructState(field.m_Parameter) != kKnown)
            return which + " holds struct " + std::to_string(field.m_Parameter) +
                   ", which contains itself or does not lay out";
        if (!FieldType::IsValidCode(field.m_Type))
            return which + " has the unknown type code " + std::to_string(field.m_Type);
        if (!IsValidType(type))
            return which + " has " + TypeText(field.m_Type, field.m_Parameter) + ", which names nothing that exists";
        size = uint64_t(field.m_Offset) + GetSize(type);
    }
    if (size >= kMaxObjectData)
        return "it is 512 MiB or larger";
    return "a field lies beyond the struct's last field";
}

std::string Checker::CheckStrings()
{
    for (uint32_t i = 0; i < m_StringHeaders.GetCount(); ++i) {
        const auto header = m_StringHeaders.Get<binary::CharacterHeader>(i);
        // The extra byte is the closing zero. It also keeps the count above 0, so an empty string
        // still needs one byte in the data and does not get null from GetRange.
        const uint8_t* text = m_StringData.GetRange(header.m_Offset, uint64_t(header.m_Length) + 1);
        const std::string where = "bad record in section CHDR at index " + std::to_string(i) + ": ";
        if (!text)
            return where + "the text at CDAT offset " + std::to_string(header.m_Offset) + ", " +
                   std::to_string(header.m_Length) + " bytes, runs past the string data (" +
                   std::to_string(m_StringData.m_Size) + " bytes)";
        if (text[header.m_Length] != 0)
            return where + "the text at CDAT offset " + std::to_string(header.m_Offset) + " does not end in a zero byte";
    }
    return std::string();
}

std::string Checker::CheckStructs()
{
    for (uint32_t i = 0; i < m_Structs.GetCount(); ++i) {
        const binary::StructDefinition definition = GetStruct(i);
        const std::string where = "bad record in section STRU at index " + std::to_string(i) + ": ";
        if (!IsString(definition.m_Name))
            return where + "its name " + std::to_string(definition.m_Name) + " is not a string";
        // The state has to be good before the loop below, since that is what shows that the
        // struct's fields lie in the field table.
        if (GetStructState(i) != kKnown)
            return where + ExplainStruct(i);
        for (uint32_t f = 0; f < definition.m_FieldCount; ++f) {
            const uint32_t at = definition.m_FirstField + f;
            const FieldDefinition field = GetField(at);
            const std::string fieldWhere = "bad record in section FIEL at index " + std::to_string(at) + ": ";
            if (!IsString(field.m_Name))
                return fieldWhere + "its name " + std::to_string(field.m_Name) + " is not a string";
            // The layout has already shown that the field's own type is valid, so only the element
            // chain of an array can fail here. That is why the text speaks of nothing else.
            if (!IsValidTypeWithElements(MakeFieldType(field.m_Type, field.m_Parameter)))
                return fieldWhere + "the array's element definition " + std::to_string(field.m_Parameter) +
                       " is not valid";
        }
    }
    return std::string();
}

// Empty when the ad-hoc object at `offset` is whole; else what is wrong.
std::string Checker::CheckUnstructured(uint32_t offset)
{
    const uint8_t* start = m_ObjectData.GetRange(offset, binary::kUnstructuredObjectHeaderSize);
    if (!start)
        return "the ad-hoc object at DATA offset " + std::to_string(offset) + " runs past the object data";
    // The header holds two 16-bit numbers: the count of live fields, then the bytes in use counted
    // from the object's start. The header itself is part of those bytes, so a used size below the
    // header's size is a fault.
    const uint32_t live = LoadValue<uint16_t>(start);
    const uint32_t used = LoadValue<uint16_t>(start + 2);
    const uint8_t* bytes = m_ObjectData.GetRange(offset, used);
    if (used < binary::kUnstructuredObjectHeaderSize || !bytes)
        return "the ad-hoc object at DATA offset " + std::to_string(offset) + " claims " + std::to_string(used) +
               " bytes, which do not fit the object data";
    // The entries, as the database walks them.
    uint32_t position = binary::kUnstructuredObjectHeaderSize;
    uint32_t found = 0;
    while (position < used) {
        // Alignment goes by the place in the object data, not in the object, so the offset is
        // added before rounding and taken off again. For an object at 8, position 15 is 23 in the
        // data, which rounds to 24 and gives entry 16.
        const uint32_t entry = uint32_t(AlignUp(uint64_t(offset) + position, 2) - offset);
        const std::string where = "the ad-hoc object at DATA offset " + std::to_string(offset) +
                                  " has a damaged entry at object offset " + std::to_string(entry) + ": ";
        // The whole field record must fit before it is loaded.
        if (uint64_t(entry) + sizeof(FieldDefinition) > used)
            return where + "it runs past the object's used size " + std::to_string(used);
        const auto field = LoadValue<FieldDefinition>(bytes + entry);
        const FieldType type = MakeFieldType(field.m_Type, field.m_Parameter);
        if (!IsValidType(type))
            return where + TypeText(field.m_Type, field.m_Parameter) + " is not a valid type";
        // The value follows its record at the alignment of its type, again measured in the object
        // data. For an object at 6 with a record that ends at object offset 12, a 4-aligned value
        // goes from 18 to 20, which is object offset 14. The stored offset must be exactly this.
        const uint64_t value = AlignUp(uint64_t(offset) + entry + sizeof(FieldDefinition), GetAlign(type)) - offset;
        if (field.m_Offset != value)
            return where + "its value offset is " + std::to_string(field.m_Offset) + ", not " + std::to_string(value);
        if (value + GetSize(type) > used)
            return where + "its value runs past the object's used size " + std::to_string(used);
        // A removed entry needs no name and is not counted, but its type and size are still
        // checked, because they lead to the next entry.
        if (field.m_Name != FieldDefinition::kRemovedName) {
            if (!IsString(field.m_Name))
                return where + "its name " + std::to_string(field.m_Name) + " is not a string";
            ++found;
        }
        if (type.m_Type == serialization::TYPE_ARRAY && !IsValidElement(field.m_Parameter))
            return where + "the array's element definition " + std::to_string(field.m_Parameter) + " is not valid";
        position = uint32_t(value + GetSize(type));
    }
    // The count in the header must agree with the walk; removed entries are left out of both.
    if (found != live)
        return "the ad-hoc object at DATA offset " + std::to_string(offset) + " counts " + std::to_string(live) +
               " live fields but holds " + std::to_string(found);
    return std::string();
}

std::string Checker::CheckObjects()
{
    const uint32_t dataSize = m_ObjectData.m_Size;
    for (uint32_t i = 0; i < m_ObjectHeaders.GetCount(); ++i) {
        const auto header = m_ObjectHeaders.Get<binary::ObjectHeaderDefinition>(i);
        const std::string where = "bad record in section OHDR at index " + std::to_string(i) + ": ";
        // The kind is tested before dead objects are skipped, so a dead header with an unknown
        // kind is still a fault.
        if (header.GetKind() > binary::OBJECT_ARRAY)
            return where + "kind " + std::to_string(header.GetKind()) + " is not 0, 1 or 2";
        // A value below 8 marks a dead object, which has no data to check. Object 0 is the
        // exception: it is the root and is checked whatever its value.
        if (i != 0 && header.m_Value < 8)
            continue;
        const uint32_t offset = header.GetOffset();
        const std::string at = " at DATA offset " + std::to_string(offset);
        switch (header.GetKind()) {
        case binary::OBJECT_STRUCTURED: {
            const uint8_t* start = m_ObjectData.GetRange(offset, binary::kStructuredObjectHeaderSize);
            if (!start)
                return where + "the structured object" + at + " runs past the object data";
            const FieldType type(serialization::TYPE_STRUCT, LoadValue<uint16_t>(start));
            if (!IsValidType(type))
                return where + "the structured object" + at + " names struct " + std::to_string(type.m_Parameter) +
                       ", which does not exist or does not lay out";
            // The range starts at the object, so it takes in the header and the struct's fields
            // together. GetSize can be relied on here because the type has just been found valid.
            if (!m_ObjectData.GetRange(offset, uint64_t(binary::kStructuredObjectHeaderSize) + GetSize(type)))
                return where + "the structured object" + at + " runs past the object data";
            break;
        }
        case binary::OBJECT_UNSTRUCTURED: {
            const std::string fault = CheckUnstructured(offset);
            if (!fault.empty())
                return where + fault;
            break;
        }
        case binary::OBJECT_ARRAY: {
            const uint8_t* start = m_ObjectData.GetRange(offset, binary::kArrayObjectHeaderSize);
            if (!start)
                return where + "the array" + at + " runs past the object data";
            const auto array = LoadValue<binary::ArrayObjectDefinition>(start);
            const FieldType type = MakeFieldType(array.m_ElementType, array.m_ElementParameter);
            if (!IsValidTypeWithElements(type))
                return where + "the array" + at + " has elements of " + TypeText(array.m_ElementType, array.m_ElementParameter) +
                       ", which is not a valid type";
            // Elements lie one stride apart, which is the size rounded up to the alignment: size 6
            // with alignment 4 gives 8. The last element must have its padding too, so three of
            // them need 24 bytes and not 22.
            const uint32_t stride = uint32_t(AlignUp(GetSize(type), GetAlign(type)));
            // Elements without a size take up no bytes, so the range test would accept any count.
            // The size of the object data is used as the limit for the count instead.
            if (stride == 0 ? array.m_Count > dataSize
                            : !m_ObjectData.GetRange(offset, binary::kArrayObjectHeaderSize + uint64_t(array.m_Count) * stride))
                return where + "the array" + at + " of " + std::to_string(array.m_Count) +
                       " elements runs past the object data";
            break;
        }
        }
    }
    return std::string();
}

std::string Checker::CheckEnums()
{
    for (uint32_t i = 0; i < m_Enums.GetCount(); ++i) {
        const auto definition = m_Enums.Get<binary::EnumDefinition>(i);
        const std::string where = "bad record in section ENUM at index " + std::to_string(i) + ": ";
        if (!IsString(definition.m_Name))
            return where + "its name " + std::to_string(definition.m_Name) + " is not a string";
        // Read as signed, so a value with the top bit set becomes negative and is reported as a
        // list that does not exist.
        const int32_t values = int32_t(definition.m_Values);
        const std::string which = "its value list, object " + std::to_string(values) + ",";
        if (values < 0 || uint32_t(values) >= m_ObjectHeaders.GetCount())
            return where + which + " does not exist";
        const auto header = m_ObjectHeaders.Get<binary::ObjectHeaderDefinition>(uint32_t(values));
        // The same rule for dead objects as in CheckObjects. Object 0 passes this test but is then
        // refused as not an array, because Run has made sure that the root is an ad-hoc object.
        if (values != 0 && header.m_Value < 8)
            return where + which + " is dead";
        if (header.GetKind() != binary::OBJECT_ARRAY)
            return where + which + " is not an array";
        // The pointer needs no null test: the object is a live array, and CheckObjects has already
        // found its header within the object data.
        const uint8_t* start = m_ObjectData.GetRange(header.GetOffset(), binary::kArrayObjectHeaderSize);
        const auto array = LoadValue<binary::ArrayObjectDefinition>(start);
        if (!MakeFieldType(array.m_ElementType, array.m_ElementParameter).IsString())
            return where + which + " holds " + TypeText(array.m_ElementType, array.m_ElementParameter) +
                   " elements, not strings";
    }
    return std::string();
}

std::string Checker::CheckBulkItems()
{
    for (uint32_t i = 0; i < m_BulkItems.GetCount(); ++i) {
        const auto item = m_BulkItems.Get<binary::BulkItemDefinition>(i);
        // The signs are tested first, because a negative number turned into an unsigned one would
        // become huge. An item of 0 bytes is accepted, even right at the end of the bulk bytes.
        if (item.m_Offset < 0 || item.m_Size < 0 || uint64_t(item.m_Offset) + uint32_t(item.m_Size) > m_BulkBytes.m_Size)
            return "bad record in section BULK at index " + std::to_string(i) + ": " + std::to_string(item.m_Size) +
                   " bytes at offset " + std::to_string(item.m_Offset) + " do not lie in BARG (" +
                   std::to_string(m_BulkBytes.m_Size) + " bytes)";
    }
    return std::string();
}

} // namespace

std::string ImageChecker::FindFault(const uint8_t* bytes, size_t size)
{
    // A new Checker for each call, because the tables and caches of one image must not reach the
    // next. An empty result means that no fault was found.
    Checker checker;
    return checker.Run(bytes, size);
}

} // namespace zdb
