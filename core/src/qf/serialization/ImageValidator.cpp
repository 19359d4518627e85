// The checks follow the tables in dependency order: strings, then structs
// (with their layouts), then objects, enums and bulk items. Values inside
// objects (indexes of strings, objects, bulk items) are not checked here:
// every access checks them against their table.
#include "qf/serialization/ImageValidator.h"

#include "qf/serialization/DataAccess.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/EntryIterator.h"

namespace qf::serialization::internal {

namespace {

// Accepts or refuses a loaded image by running five passes over its tables, joined so that a
// failed pass keeps the later ones from running. Later passes lean on earlier ones: names are
// checked by index alone because their text has already been checked, and the enum pass reads
// array headers that the object pass has bounded. The struct and object passes share
// m_ElementStates, which holds one of the four values below per field definition, so an element
// type resolved for one user is not walked again for the next.
constexpr uint8_t kUnchecked = 0;
constexpr uint8_t kChecking = 1;
constexpr uint8_t kValid = 2;
constexpr uint8_t kInvalid = 3;

} // namespace

ImageValidator::ImageValidator(Database& database)
    : m_Database(database)
{
}

bool ImageValidator::Validate()
{
    if (m_Database.m_ObjectData.GetCount() >= Database::kMaxObjectData)
        return false;
    // Must come before the struct pass: the size of this vector is also the bound that
    // ValidateElementDefinition tests indexes against. Assigning, rather than resizing, discards
    // the verdicts of an earlier run.
    m_ElementStates.assign(m_Database.m_Fields.GetCount(), kUnchecked);
    return ValidateStrings() && ValidateStructs() && ValidateObjects() && ValidateEnums() && ValidateBulkItems();
}

bool ImageValidator::IsString(uint32_t index) const
{
    return index < m_Database.m_StringHeaders.GetCount();
}

bool ImageValidator::ValidateStrings()
{
    const auto& headers = m_Database.m_StringHeaders;
    const auto& data = m_Database.m_StringData;
    const uint32_t count = headers.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const binary::CharacterHeader& header = headers[i];
        // The range includes the terminator: a text of length 3 needs 4 bytes, with text[3] zero.
        // Widening before the + 1 keeps a length at the 32-bit maximum from wrapping to 0.
        const uint8_t* text = data.GetRange(header.m_Offset, uint64_t(header.m_Length) + 1);
        if (!text || text[header.m_Length] != 0)
            return false;
    }
    return true;
}

bool ImageValidator::ValidateStructs()
{
    const auto& structs = m_Database.m_Structs;
    const auto& fields = m_Database.m_Fields;
    const uint32_t count = structs.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const binary::StructDefinition& definition = structs[i];
        // The layout check covers the field range, the field types and their
        // parameters, nesting cycles and fields outside the struct.
        if (!IsString(definition.m_Name) || !m_Database.IsValidFieldType(FieldType(TYPE_STRUCT, int(i))))
            return false;
        for (uint32_t f = 0; f < definition.m_FieldCount; ++f) {
            // Indexing without a bound test relies on the layout check above having accepted the
            // struct's field range.
            const binary::FieldDefinition& field = fields[definition.m_FirstField + f];
            if (!IsString(field.m_Name) || !ValidateType(FieldType(PrimitiveType(field.m_Type), field.m_Parameter)))
                return false;
        }
    }
    return true;
}

bool ImageValidator::ValidateType(FieldType type)
{
    if (!m_Database.IsValidFieldType(type))
        return false;
    // The parameter of an array type is the index of the field definition that describes its
    // elements, so that definition needs its own check. Other types are settled by
    // IsValidFieldType.
    return type.m_Type != TYPE_ARRAY || ValidateElementDefinition(uint32_t(type.m_Parameter));
}

// Follows the chain in a loop instead of by recursion, so its length does not use up stack. If
// definition 4 is an array of 6 and 6 is a number, both end as kValid; if 6 is an array of 4, the
// walk meets 4 still marked kChecking and both end as kInvalid. The saved verdicts keep the total
// work linear however many fields share a definition.
bool ImageValidator::ValidateElementDefinition(uint32_t index)
{
    // Element definitions may chain (arrays of arrays); a chain must end in a
    // valid type without coming back to itself.
    m_Chain.clear();
    uint8_t result = kValid;
    for (uint32_t current = index;;) {
        // Also catches negative parameters, which the casts to uint32_t turn into very large
        // indexes.
        if (current >= m_ElementStates.size()) {
            result = kInvalid;
            break;
        }
        const uint8_t state = m_ElementStates[current];
        if (state == kValid || state == kInvalid) {
            result = state;
            break;
        }
        // Marks are replaced before the function returns, so a kChecking found here was set by
        // this same walk and means a cycle.
        if (state == kChecking) {
            result = kInvalid;
            break;
        }
        m_ElementStates[current] = kChecking;
        m_Chain.push_back(current);
        const binary::FieldDefinition& field = m_Database.m_Fields[current];
        const FieldType type(PrimitiveType(field.m_Type), field.m_Parameter);
        if (!m_Database.IsValidFieldType(type)) {
            result = kInvalid;
            break;
        }
        if (type.m_Type != TYPE_ARRAY)
            break;
        current = uint32_t(type.m_Parameter);
    }
    // Each definition on the chain shares the verdict of its end, since an array type is only as
    // valid as its elements. No kChecking may be left behind, or the next walk to reach it would
    // report a cycle that is not there.
    for (uint32_t checked : m_Chain)
        m_ElementStates[checked] = result;
    return result == kValid;
}

bool ImageValidator::ValidateObjects()
{
    // Right after loading every table is its loaded part alone: the object
    // table and the object data are plain runs of the image.
    Database& database = m_Database;
    if (database.m_ObjectHeaders.GetAppendedCount() != 0 || database.m_ObjectData.GetAppendedCount() != 0)
        return false;
    const binary::ObjectHeaderDefinition* headers = database.m_ObjectHeaders.GetLoaded();
    const uint8_t* data = database.m_ObjectData.GetLoaded();
    const uint64_t dataSize = database.m_ObjectData.GetLoadedCount();
    const uint32_t count = database.m_ObjectHeaders.GetLoadedCount();
    for (uint32_t i = 0; i < count; ++i) {
        const binary::ObjectHeaderDefinition header = headers[i];
        if (header.GetKind() > binary::OBJECT_ARRAY)
            return false;
        // Values below 8 are passed over with only their kind checked. Object 0 is the exception
        // and is checked whatever its value.
        if (i != 0 && header.m_Value < 8)
            continue;
        // Offsets are kept in 64 bits so that the sums below cannot wrap round and pass the
        // comparison with dataSize.
        const uint64_t offset = header.GetOffset();
        switch (header.GetKind()) {
        case binary::OBJECT_STRUCTURED: {
            // The header must fit before the struct index is read from it; only then is the body's
            // size known and tested in turn.
            if (offset + binary::kStructuredObjectHeaderSize > dataSize)
                return false;
            uint32_t size, align;
            if (!database.GetFieldLayout(FieldType(TYPE_STRUCT, LoadValue<uint16_t>(data + offset)), size, align) ||
                offset + binary::kStructuredObjectHeaderSize + size > dataSize)
                return false;
            break;
        }
        case binary::OBJECT_UNSTRUCTURED: {
            if (offset + binary::kUnstructuredObjectHeaderSize > dataSize)
                return false;
            const uint8_t* bytes = data + offset;
            const uint32_t live = LoadValue<uint16_t>(bytes);
            const uint32_t used = LoadValue<uint16_t>(bytes + 2);
            // The used size counts the header itself, so a smaller value is impossible, and the
            // entries walked below lie between the header and that size.
            if (used < binary::kUnstructuredObjectHeaderSize || offset + used > dataSize)
                return false;
            EntryIterator entries(database, bytes, uint32_t(offset), used);
            UnstructuredEntry entry;
            uint32_t found = 0;
            while (entries.Next(entry)) {
                if (entry.IsLive()) {
                    if (!IsString(entry.m_Definition.m_Name))
                        return false;
                    ++found;
                }
                // Unlike the name, the element definition is checked for entries that are not live
                // as well.
                if (entry.m_Definition.m_Type == TYPE_ARRAY && !ValidateElementDefinition(entry.m_Definition.m_Parameter))
                    return false;
            }
            // The walk can end early on a damaged entry, so its end alone proves nothing. The live
            // count stored in the header must also match the entries found.
            if (entries.IsDamaged() || found != live)
                return false;
            break;
        }
        case binary::OBJECT_ARRAY: {
            if (offset + binary::kArrayObjectHeaderSize > dataSize)
                return false;
            const auto array = LoadValue<binary::ArrayObjectDefinition>(data + offset);
            const FieldType type(PrimitiveType(array.m_ElementType), array.m_ElementParameter);
            uint32_t size, align;
            if (!database.GetFieldLayout(type, size, align) ||
                (type.m_Type == TYPE_ARRAY && !ValidateElementDefinition(uint32_t(type.m_Parameter))))
                return false;
            // Elements are spaced by their size rounded up to their alignment: size 6 with
            // alignment 4 gives a stride of 8, so 3 elements need 24 bytes after the array header.
            const uint64_t stride = AlignUp(size, align);
            // Elements without bytes still cost a visit each: their number is
            // bounded by the image's size.
            if (stride == 0 ? array.m_Count > dataSize
                            : offset + binary::kArrayObjectHeaderSize + array.m_Count * stride > dataSize)
                return false;
            break;
        }
        }
    }
    return true;
}

bool ImageValidator::ValidateEnums()
{
    const auto& enums = m_Database.m_Enums;
    const uint32_t count = enums.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const binary::EnumDefinition& definition = enums[i];
        if (!IsString(definition.m_Name))
            return false;
        // The value list is a live array of strings.
        const int values = int32_t(definition.m_Values);
        const binary::ObjectHeaderDefinition* header = m_Database.GetObjectHeader(values);
        if (!header || !m_Database.IsObjectAlive(values) || header->GetKind() != binary::OBJECT_ARRAY)
            return false;
        // The header can be read without testing for null because ValidateObjects has already
        // found room for it in the object data.
        const auto array = LoadValue<binary::ArrayObjectDefinition>(
            m_Database.GetObjectData(header->GetOffset(), binary::kArrayObjectHeaderSize));
        if (!FieldType(PrimitiveType(array.m_ElementType), array.m_ElementParameter).IsString())
            return false;
    }
    return true;
}

bool ImageValidator::ValidateBulkItems()
{
    const auto& items = m_Database.m_BulkItems;
    const uint32_t count = items.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const binary::BulkItemDefinition& item = items[i];
        // Signs are tested first because a negative number cast to unsigned would become a huge
        // one. An item may end exactly at the end of the bulk bytes: offset 100 with size 28 needs
        // a length of at least 128.
        if (item.m_Offset < 0 || item.m_Size < 0 ||
            uint64_t(item.m_Offset) + uint32_t(item.m_Size) > m_Database.m_BulkBytesLength)
            return false;
    }
    return true;
}

} // namespace qf::serialization::internal
