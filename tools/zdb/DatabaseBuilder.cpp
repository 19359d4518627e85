// The build side of the JSON form. The order of work is fixed: strings, the
// struct and field tables, enums, then objects in index order, then bulk
// items. Objects are made by the database's own operations (so placement,
// alignment and padding are the database's), and their values are written
// as the stored bytes of their types.
#include "DatabaseBuilder.h"

#include "JsonFormat.h"
#include "JsonText.h"

#include "qf/MemoryBuffer.h"
#include "qf/serialization/DataAccess.h"
#include "qf/serialization/Database.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <unordered_set>
#include <vector>

namespace zdb {

using qf::serialization::Database;
using qf::serialization::FieldType;
using qf::serialization::PrimitiveType;
using qf::serialization::binary::FieldDefinition;
using qf::serialization::internal::AlignUp;
using qf::serialization::internal::StoreValue;
namespace binary = qf::serialization::binary;
namespace serialization = qf::serialization;

namespace {

using Value = rapidjson::Value;

// One past the largest index that a 16-bit field can hold. It bounds string indexes and places in
// the field table, so 65535 is the last usable one.
constexpr uint32_t kMaxIndexed = 0x10000;

// Finite doubles at or beyond this round to an infinite float.
constexpr double kFloatOverflow = 0x1.ffffffp127;

// A field definition as read from the JSON, before it has a place in the field table. m_HasOffset
// tells a given offset from one that LayOut still has to compute, and m_Where keeps the JSON path
// so that later steps can name the entry at fault.
struct FieldRecord {
    FieldDefinition m_Definition{};
    bool m_HasOffset = false;
    std::string m_Where;
};

// What ReadSchema gathers about one struct before anything goes into the field table. m_First
// stays -1 until the struct has a place there, either from "firstField" or from the space after
// the entries with given places.
struct StructPlan {
    int64_t m_First = -1;
    std::vector<FieldRecord> m_Fields;
    // Layout of the planned fields: 0 not computed, 1 computing, 2 done.
    uint8_t m_State = 0;
    // Wider than the stored 16-bit offsets, because an offset of 65535 plus a size of 65535 is
    // 131070.
    uint64_t m_Size = 0;
    uint32_t m_Align = 1;
};

// Takes a length, not a terminated string, so a JSON key with a zero character inside is reported
// whole. Nothing inside the text is escaped.
std::string Quote(const char* text, size_t length)
{
    std::string quoted;
    quoted.reserve(length + 2);
    quoted.push_back('"');
    quoted.append(text, length);
    quoted.push_back('"');
    return quoted;
}

// Falls back to the number for codes without a name, which the JSON may use as types, so messages
// can still name them.
std::string TypeText(int code)
{
    const char* name = GetTypeName(code);
    return name ? name : "type code " + std::to_string(code);
}

// Size and alignment by the fixed table of the image format; structs are
// asked of the caller.
uint32_t PlainSize(int code, int parameter)
{
    // Indexed by type code. The elements are one byte wide, which is why sizeof serves as the
    // element count below; a code outside the table has size 0. LayOut replaces the result for a
    // struct it knows.
    static constexpr uint8_t kSizes[] = {0, 1, 1, 2, 2, 4, 4, 8, 8, 1, 4, 8, 2, 2, 0, 4, 0, 4, 4, 4, 2, 2, 4};
    if (code == serialization::TYPE_BYTES)
        return uint32_t(parameter);
    return code > 0 && code < int(sizeof(kSizes)) ? kSizes[code] : 0;
}

uint32_t PlainAlign(int code, int parameter)
{
    static constexpr uint8_t kAligns[] = {0, 1, 1, 2, 2, 4, 4, 4, 4, 1, 4, 4, 2, 2, 0, 4, 0, 4, 4, 4, 2, 2, 4};
    // Byte runs of 1 or 2 align to their own length and longer ones to 4, so a run of 7 bytes
    // starts at a multiple of 4.
    if (code == serialization::TYPE_BYTES)
        return parameter < 3 ? uint32_t(parameter) : 4;
    return code > 0 && code < int(sizeof(kAligns)) ? kAligns[code] : 0;
}

// Fills one database from one JSON text. Almost every step checks that the index the database
// hands out equals the position in the JSON, because the JSON refers to strings, structs, enums,
// objects and bulk items by those positions. The database must therefore hold nothing yet but what
// every new one has: the empty string and the root object. The first failure stops the work and
// leaves its message in m_Error.
class Builder {
public:
    explicit Builder(Database& database) : m_Database(database) {}

    bool Run(const char* json, size_t length);
    const std::string& GetError() const { return m_Error; }

private:
    // Returns false so that callers can report and leave in one statement. A later call replaces
    // the message of an earlier one, which some callers use to put a broader text over a helper's.
    // Passing m_Error itself as the text works, since the new string is complete before it is
    // assigned.
    bool Fail(const std::string& where, const std::string& what)
    {
        m_Error = where.empty() ? what : where + ": " + what;
        return false;
    }

    bool CheckKeys(const Value& object, const std::string& where, std::initializer_list<const char*> allowed);
    const Value* Member(const Value& object, const char* key);
    bool ReadUnsigned(const Value& value, const std::string& where, uint64_t max, uint64_t& out);
    bool ReadTypeCode(const Value* value, const std::string& where, int& code);
    bool ReadName(const Value& value, const std::string& where, bool allowIndex, int& index);

    bool ReadStrings(const Value* strings);
    bool ReadSchema(const Value* structs, const Value* freeFields);
    bool ReadFieldRecord(const Value& value, const std::string& where, bool freeField, FieldRecord& record,
                         int64_t& index);
    bool LayOut(size_t structIndex, int depth);
    bool ReadEnums(const Value* enums);
    bool CheckStructs();
    bool ReadObjects(const Value* objects);
    bool FillUnstructured(int index, const Value& object, const std::string& where);
    bool MakeStructured(int index, const Value& object, const std::string& where);
    bool MakeArray(int index, const Value& object, const std::string& where);
    bool ReadBulkItems(const Value* bulk);

    bool ReadValue(const Value& json, FieldType type, uint8_t* value, const std::string& where, int depth);
    bool ReadStruct(const Value& json, int structIndex, uint8_t* body, const std::string& where, int depth);
    bool ReadInteger(const Value& json, FieldType type, int64_t min, int64_t max, const std::string& where,
                     int64_t& out);
    bool InitializeValue(FieldType type, uint8_t* value, int depth);

    // Held by reference: the caller owns the database, and it has to outlive the builder.
    Database& m_Database;
    std::string m_Error;
    // Filled by ReadSchema, one plan per struct at the struct's own index, and read again by
    // CheckStructs for the places of the fields.
    std::vector<StructPlan> m_Structs;
};

// Comes before the Member lookups on the same value in most readers, as it is also what
// establishes that the value is an object.
bool Builder::CheckKeys(const Value& object, const std::string& where, std::initializer_list<const char*> allowed)
{
    if (!object.IsObject())
        return Fail(where, "expected a JSON object");
    std::vector<std::string_view> seen;
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        const char* key = member->name.GetString();
        const std::string_view name(key, member->name.GetStringLength());
        // RapidJSON keeps repeated keys and FindMember returns the first, so without this check a
        // second value would be dropped in silence.
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            return Fail(where, "the key " + Quote(key, name.size()) + " is given twice");
        seen.push_back(name);
        const bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* name) {
            // The lengths are compared first, so a key that merely begins with an allowed name and
            // goes on after a zero character does not pass.
            return member->name.GetStringLength() == std::strlen(name) && std::strcmp(key, name) == 0;
        });
        if (!known)
            return Fail(where, "unknown key " + Quote(key, member->name.GetStringLength()));
    }
    return true;
}

// The value must already be known to be an object, as FindMember requires one. Null stands for an
// absent key; a key whose value is JSON null still gives a pointer.
const Value* Builder::Member(const Value& object, const char* key)
{
    const auto member = object.FindMember(key);
    return member == object.MemberEnd() ? nullptr : &member->value;
}

bool Builder::ReadUnsigned(const Value& value, const std::string& where, uint64_t max, uint64_t& out)
{
    // IsUint64 is false for negative numbers and for numbers written with a fraction, so -1 and
    // 1.0 are both turned down, whatever the maximum is.
    if (!value.IsUint64() || value.GetUint64() > max)
        return Fail(where, "expected an integer from 0 to " + std::to_string(max));
    out = value.GetUint64();
    return true;
}

// A type is named ("TYPE_INT32") or, for codes without a name, given as its number.
bool Builder::ReadTypeCode(const Value* value, const std::string& where, int& code)
{
    if (!value)
        return Fail(where, "the type is missing");
    if (value->IsString()) {
        code = FindTypeCode(std::string_view(value->GetString(), value->GetStringLength()));
        if (code < 0)
            return Fail(where, "unknown type " + Quote(value->GetString(), value->GetStringLength()));
        return true;
    }
    uint64_t number = 0;
    // The second message replaces the one ReadUnsigned set, which would speak only of an integer
    // and not of the names that are also accepted.
    if (!ReadUnsigned(*value, where, 0xFFFF, number))
        return Fail(where, "expected a type name such as \"TYPE_INT32\" or a type code from 0 to 65535");
    code = int(number);
    return true;
}

// A name is text, interned when the string table lacks it; where the dump
// showed a name that is not a string, it is the raw index.
bool Builder::ReadName(const Value& value, const std::string& where, bool allowIndex, int& index)
{
    if (value.IsString()) {
        index = m_Database.GetCData(value.GetString(), value.GetStringLength());
        // The index ends up in 16-bit fields, so a string beyond 65535 would be cut to another
        // string's index even if the table itself could take it.
        if (index < 0 || uint32_t(index) >= kMaxIndexed)
            return Fail(where, "the string table is full");
        return true;
    }
    uint64_t number = 0;
    // Raw indexes are not compared with the size of the string table: the point of this form is to
    // carry a name that resolves to no string.
    if (!allowIndex || !value.IsUint64() || value.GetUint64() > 0xFFFF)
        return Fail(where, allowIndex ? "expected a name or a string index from 0 to 65535" : "expected a name");
    index = int(number = value.GetUint64());
    return true;
}

bool Builder::Run(const char* json, size_t length)
{
    rapidjson::Document document;
    zt::tools::JsonTextError fault;
    // Full precision makes RapidJSON round each decimal to the nearest double. Its faster default
    // may be off in the last bits, and a TYPE_DOUBLE value would then be stored with different
    // bytes.
    if (!zt::tools::ParseJsonText<rapidjson::kParseFullPrecisionFlag>(document, json, length, fault))
        return Fail("line " + std::to_string(fault.m_Line) + ", column " + std::to_string(fault.m_Column),
                    fault.m_Message);
    if (!document.IsObject())
        return Fail("", "the JSON text must be an object");
    if (!CheckKeys(document, "top level", {"version", "strings", "structs", "freeFields", "enums", "objects", "bulk"}))
        return false;
    // A JSON without "version" gets the current format version.
    uint64_t version = binary::kFormatVersion;
    if (const Value* value = Member(document, "version"); value && !ReadUnsigned(*value, "version", UINT32_MAX, version))
        return false;
    // Each reader takes null for a section that is absent and treats it as empty. The chain stops
    // at the first false, and its order matters: strings claim their indexes before names intern
    // new ones, and the structs and enums must exist before objects use them as types.
    if (!ReadStrings(Member(document, "strings")) ||
        !ReadSchema(Member(document, "structs"), Member(document, "freeFields")) ||
        !ReadEnums(Member(document, "enums")) || !CheckStructs() || !ReadObjects(Member(document, "objects")) ||
        !ReadBulkItems(Member(document, "bulk")))
        return false;
    // Set last, so a run that fails leaves the version as it was, although strings, structs or
    // objects made by then remain in the database.
    m_Database.SetVersion(uint32_t(version));
    return true;
}

// Puts each text at the index equal to its place in the list. This has to happen before any name
// is read, because ReadName interns texts the table lacks and would take indexes that belong to
// this list.
bool Builder::ReadStrings(const Value* strings)
{
    if (!strings)
        return true;
    if (!strings->IsArray())
        return Fail("strings", "expected an array of strings");
    for (rapidjson::SizeType i = 0; i < strings->Size(); ++i) {
        const Value& text = (*strings)[i];
        const std::string where = "strings[" + std::to_string(i) + "]";
        if (!text.IsString())
            return Fail(where, "expected a string");
        // Entry 0 is only checked, not added, because the table already holds the empty string
        // there.
        if (i == 0) {
            if (text.GetStringLength() != 0)
                return Fail(where, "must be the empty string, which every database holds first");
            continue;
        }
        // For the list "", "a", "b", "a" the last entry finds index 1 and fails. Interning it
        // would return 1 instead of 3, and all indexes after it would be one too low.
        const int existing = m_Database.GetCDataIfExists(text.GetString(), text.GetStringLength());
        if (existing >= 0)
            return Fail(where, "repeats strings[" + std::to_string(existing) + "]: the table holds each text once");
        if (m_Database.GetCData(text.GetString(), text.GetStringLength()) != int(i))
            return Fail(where, "the string table is full");
    }
    return true;
}

// Reads one definition for a struct or for the free list. index comes back as -1 when no place is
// given; for a struct's field it is always -1, as its place follows from the struct's first field.
bool Builder::ReadFieldRecord(const Value& value, const std::string& where, bool freeField, FieldRecord& record,
                              int64_t& index)
{
    if (!CheckKeys(value, where, {"index", "name", "type", "parameter", "offset"}))
        return false;
    record.m_Where = where;
    index = -1;
    uint64_t number = 0;
    if (const Value* given = Member(value, "index")) {
        if (!freeField)
            return Fail(where, "a struct's fields follow its \"firstField\" and take no \"index\"");
        if (!ReadUnsigned(*given, where + ".index", kMaxIndexed - 1, number))
            return false;
        index = int64_t(number);
    }
    int name = 0;
    if (const Value* given = Member(value, "name")) {
        if (!ReadName(*given, where + ".name", true, name))
            return false;
    } else if (!freeField) {
        // Only a struct's field must have a name; a free definition without one gets string index
        // 0, the empty string.
        return Fail(where, "the name is missing");
    }
    int code = 0;
    if (!ReadTypeCode(Member(value, "type"), where + ".type", code))
        return false;
    uint64_t parameter = 0;
    if (const Value* given = Member(value, "parameter"); given && !ReadUnsigned(*given, where + ".parameter", 0xFFFF, parameter))
        return false;
    uint64_t offset = 0;
    if (const Value* given = Member(value, "offset")) {
        if (!ReadUnsigned(*given, where + ".offset", 0xFFFF, offset))
            return false;
        record.m_HasOffset = true;
    }
    // Free-standing definitions have no place in a struct: offset 0 unless given.
    record.m_HasOffset = record.m_HasOffset || freeField;
    // The casts lose nothing: the type, offset and parameter were limited to 65535 above, and
    // ReadName keeps the name's index below kMaxIndexed.
    record.m_Definition = FieldDefinition{uint16_t(name), uint16_t(code), uint16_t(offset), uint16_t(parameter)};
    return true;
}

// Offsets that the JSON leaves out follow the layout rule: each field at the
// end of the previous one, rounded up to its own alignment.
bool Builder::LayOut(size_t structIndex, int depth)
{
    StructPlan& plan = m_Structs[structIndex];
    const std::string where = "structs[" + std::to_string(structIndex) + "]";
    if (plan.m_State == 2)
        return true;
    // Meeting a struct that is still being computed means the recursion came back to it through
    // its own fields. For struct 0 holding struct 1 that holds struct 0, the third call ends here
    // instead of recursing on.
    if (plan.m_State == 1)
        return Fail(where, "the struct contains itself");
    if (depth > kMaxStructNesting)
        return Fail(where, "structs nest more than " + std::to_string(kMaxStructNesting) + " levels deep");
    plan.m_State = 1;
    uint64_t end = 0;
    uint32_t align = 1;
    for (size_t f = 0; f < m_Structs[structIndex].m_Fields.size(); ++f) {
        FieldRecord& field = m_Structs[structIndex].m_Fields[f];
        const int code = field.m_Definition.m_Type;
        const int parameter = field.m_Definition.m_Parameter;
        uint64_t size = PlainSize(code, parameter);
        uint32_t fieldAlign = PlainAlign(code, parameter);
        // The inner struct is laid out first, wherever it stands in the list, because its size and
        // alignment are needed now. A parameter that names no struct is passed over here and left
        // to the validity check in CheckStructs.
        if (code == serialization::TYPE_STRUCT && size_t(parameter) < m_Structs.size()) {
            if (!LayOut(size_t(parameter), depth + 1))
                return false;
            size = m_Structs[size_t(parameter)].m_Size;
            fieldAlign = m_Structs[size_t(parameter)].m_Align;
        }
        if (!field.m_HasOffset) {
            // A field with alignment 4 after one that ends at 5 starts at 8. The first field
            // starts at 0.
            const uint64_t offset = f == 0 ? 0 : AlignUp(end, fieldAlign);
            if (offset > 0xFFFF)
                return Fail(field.m_Where, "the field would lie beyond offset 65535");
            field.m_Definition.m_Offset = uint16_t(offset);
            field.m_HasOffset = true;
        }
        // Taken from the offset in force, given or computed, so a field given at 12 with size 4
        // puts a following one of alignment 4 at 16. After the loop this is the end of the last
        // field, with no padding added up to the struct's alignment.
        end = field.m_Definition.m_Offset + size;
        align = std::max(align, fieldAlign);
    }
    StructPlan& done = m_Structs[structIndex];
    done.m_Size = end;
    done.m_Align = align;
    done.m_State = 2;
    return true;
}

bool Builder::ReadSchema(const Value* structs, const Value* freeFields)
{
    if (structs && !structs->IsArray())
        return Fail("structs", "expected an array of structs");
    if (freeFields && !freeFields->IsArray())
        return Fail("freeFields", "expected an array of field definitions");
    const rapidjson::SizeType structCount = structs ? structs->Size() : 0;
    // Sized once before any reading, so references into the vector stay valid while LayOut
    // recurses.
    m_Structs.resize(structCount);
    for (rapidjson::SizeType s = 0; s < structCount; ++s) {
        const Value& value = (*structs)[s];
        const std::string where = "structs[" + std::to_string(s) + "]";
        if (!CheckKeys(value, where, {"name", "firstField", "fields"}))
            return false;
        const Value* name = Member(value, "name");
        int nameIndex = 0;
        if (!name)
            return Fail(where, "the name is missing");
        if (!ReadName(*name, where + ".name", true, nameIndex))
            return false;
        // Made with no fields for now; the first field and the count are written at the end, when
        // the field table is settled.
        if (m_Database.CreateStruct(nameIndex, 0).GetIndex() != int(s))
            return Fail(where, "the struct table is full");
        StructPlan& plan = m_Structs[s];
        uint64_t number = 0;
        if (const Value* first = Member(value, "firstField")) {
            if (!ReadUnsigned(*first, where + ".firstField", kMaxIndexed - 1, number))
                return false;
            plan.m_First = int64_t(number);
        }
        if (const Value* fields = Member(value, "fields")) {
            if (!fields->IsArray())
                return Fail(where + ".fields", "expected an array of fields");
            // The count is stored in 16 bits.
            if (fields->Size() > 0xFFFF)
                return Fail(where + ".fields", "a struct has at most 65535 fields");
            plan.m_Fields.resize(fields->Size());
            for (rapidjson::SizeType f = 0; f < fields->Size(); ++f) {
                int64_t unused = 0;
                if (!ReadFieldRecord((*fields)[f], where + ".fields[" + std::to_string(f) + "]", false,
                                     plan.m_Fields[f], unused))
                    return false;
            }
        }
    }
    // Runs after all structs are read, so a field may use a struct that comes later in the list.
    // It has to come before the table is filled, as the computed offsets are part of the entries
    // that are compared and copied there.
    for (size_t s = 0; s < m_Structs.size(); ++s)
        if (!LayOut(s, 0))
            return false;

    // The field table: structs and free definitions at their given places,
    // then those without a place at the end, in order.
    std::vector<FieldRecord> freeRecords(freeFields ? freeFields->Size() : 0);
    std::vector<int64_t> freeIndexes(freeRecords.size(), -1);
    for (size_t i = 0; i < freeRecords.size(); ++i)
        if (!ReadFieldRecord((*freeFields)[rapidjson::SizeType(i)], "freeFields[" + std::to_string(i) + "]", true,
                             freeRecords[i], freeIndexes[i]))
            return false;
    // Finds the end of the given places first, so that entries without a place cannot land among
    // them.
    uint64_t end = 0;
    for (const StructPlan& plan : m_Structs)
        if (plan.m_First >= 0)
            end = std::max(end, uint64_t(plan.m_First) + plan.m_Fields.size());
    for (int64_t index : freeIndexes)
        if (index >= 0)
            end = std::max(end, uint64_t(index) + 1);
    // With a three-field struct given at 0 and a free definition at 3, the end is 4. A two-field
    // struct without a place then takes 4 and 5, and a free definition without a place takes 6.
    for (StructPlan& plan : m_Structs)
        if (plan.m_First < 0) {
            plan.m_First = int64_t(end);
            end += plan.m_Fields.size();
        }
    for (int64_t& index : freeIndexes)
        if (index < 0)
            index = int64_t(end++);
    if (end > kMaxIndexed)
        return Fail("freeFields", "the field table would hold " + std::to_string(end) + " definitions, more than 65536");

    // One slot per table entry, null until claimed. The pointers lead into m_Structs and
    // freeRecords, neither of which changes size from here on.
    std::vector<const FieldRecord*> table(end, nullptr);
    auto place = [&](uint64_t index, const FieldRecord& record) {
        const FieldRecord* placed = table[index];
        // Two owners may share an entry if name, type, offset and parameter are all equal, so
        // structs can overlap in the field table. Two structs given at 10 with the same fields
        // pass; if one offset differs, the build fails and names both places.
        if (placed && std::memcmp(&placed->m_Definition, &record.m_Definition, sizeof(FieldDefinition)) != 0)
            return Fail(record.m_Where, "field table entry " + std::to_string(index) + " is also " + placed->m_Where +
                                            ", with other content");
        table[index] = &record;
        return true;
    };
    for (const StructPlan& plan : m_Structs)
        for (size_t f = 0; f < plan.m_Fields.size(); ++f)
            if (!place(uint64_t(plan.m_First) + f, plan.m_Fields[f]))
                return false;
    for (size_t i = 0; i < freeRecords.size(); ++i)
        if (!place(uint64_t(freeIndexes[i]), freeRecords[i]))
            return false;
    for (uint64_t i = 0; i < end; ++i) {
        // A gap cannot be filled with a guess: a struct given at 5 with nothing at 0 to 4 fails at
        // entry 0 until "freeFields" lists those entries.
        if (!table[i])
            return Fail("freeFields", "field table entry " + std::to_string(i) +
                                          " belongs to no struct and is not listed");
        // Appended as a free-standing definition, then given its content.
        if (m_Database.AllocateArrayField(serialization::TYPE_INT32, 0) != int(i))
            return Fail("freeFields", "the field table is full");
        *m_Database.GetFieldDefinition(int(i)) = table[i]->m_Definition;
    }
    // Both values fit their 16 bits: the fields were counted against 65535, and the table was held
    // to 65536 entries.
    for (size_t s = 0; s < m_Structs.size(); ++s) {
        binary::StructDefinition* definition = m_Database.GetStructDefinition(int(s));
        definition->m_FirstField = uint16_t(m_Structs[s].m_First);
        definition->m_FieldCount = uint16_t(m_Structs[s].m_Fields.size());
    }
    return true;
}

bool Builder::ReadEnums(const Value* enums)
{
    if (!enums)
        return true;
    if (!enums->IsArray())
        return Fail("enums", "expected an array of enums");
    for (rapidjson::SizeType e = 0; e < enums->Size(); ++e) {
        const Value& value = (*enums)[e];
        const std::string where = "enums[" + std::to_string(e) + "]";
        if (!CheckKeys(value, where, {"name", "values"}))
            return false;
        const Value* name = Member(value, "name");
        const Value* values = Member(value, "values");
        if (!name || !name->IsString())
            return Fail(where, "expected a \"name\" text");
        uint64_t array = 0;
        if (!values)
            return Fail(where, "expected \"values\": the index of the array of value names");
        if (!ReadUnsigned(*values, where + ".values", UINT32_MAX, array))
            return false;
        // The array of value names is an object that does not exist yet, so only the range of its
        // index is checked. The casts keep the 32 bits, so 4294967295 is passed on as -1.
        if (m_Database.CreateEnumWithArray(name->GetString(), int(uint32_t(array))).GetIndex() != int(e))
            return Fail(where, "the enum table is full");
    }
    return true;
}

// Once the enums exist every struct can be checked as the database sees it.
bool Builder::CheckStructs()
{
    // The fields are tried one by one before the struct as a whole, so a bad type is reported at
    // its own place and the general layout message remains for what only the whole struct shows.
    // Passing here comes before any object is made from these types.
    for (size_t s = 0; s < m_Structs.size(); ++s) {
        const std::string where = "structs[" + std::to_string(s) + "]";
        for (const FieldRecord& field : m_Structs[s].m_Fields) {
            const FieldDefinition& definition = field.m_Definition;
            if (!m_Database.IsValidFieldType(MakeFieldType(definition.m_Type, definition.m_Parameter)))
                return Fail(field.m_Where, TypeText(definition.m_Type) + " with parameter " +
                                               std::to_string(definition.m_Parameter) +
                                               " is not a valid type here");
        }
        if (!m_Database.IsValidFieldType(FieldType(serialization::TYPE_STRUCT, int(s))))
            return Fail(where, "the fields do not lay out: a field lies outside the struct, the struct contains "
                               "itself, or it is too large");
    }
    return true;
}

bool Builder::ReadObjects(const Value* objects)
{
    if (!objects)
        return true;
    if (!objects->IsArray())
        return Fail("objects", "expected an array of objects");
    for (rapidjson::SizeType i = 0; i < objects->Size(); ++i) {
        const Value& value = (*objects)[i];
        const std::string where = "objects[" + std::to_string(i) + "]";
        if (value.IsNull()) {
            if (i == 0)
                return Fail(where, "the root (object 0) is always alive");
            // A dead object keeps its index: made, then marked dead.
            if (m_Database.CreateObject().GetObjectIndex() != int(i))
                return Fail(where, "the object data is full");
            // Without the placeholder each later object would move down by one, and references to
            // them would point at the wrong object.
            m_Database.GetObjectHeader(int(i))->m_Value = 0;
            continue;
        }
        if (!value.IsObject())
            return Fail(where, "expected an object or null");
        const Value* kind = Member(value, "kind");
        if (!kind || !kind->IsString())
            return Fail(where, "expected a \"kind\": \"object\", \"struct\" or \"array\"");
        const std::string kindText(kind->GetString(), kind->GetStringLength());
        // The root is there before the list is read, so entry 0 only fills it. It cannot be made
        // anew as a struct or an array, which are created together with their content.
        if (i == 0 && kindText != "object")
            return Fail(where, "the root (object 0) is always of kind \"object\"");
        bool made = false;
        if (kindText == "object") {
            // The root is skipped for the same reason; the other two kinds create their object
            // inside their own functions.
            if (i > 0 && m_Database.CreateObject().GetObjectIndex() != int(i))
                return Fail(where, "the object data is full");
            made = FillUnstructured(int(i), value, where);
        } else if (kindText == "struct") {
            made = MakeStructured(int(i), value, where);
        } else if (kindText == "array") {
            made = MakeArray(int(i), value, where);
        } else {
            return Fail(where + ".kind", "unknown kind " + Quote(kindText.data(), kindText.size()));
        }
        if (!made)
            return false;
    }
    return true;
}

// Adds the fields in JSON order to an object that already exists, removed ones included, so the
// entries lie in the object in the order in which they are listed.
bool Builder::FillUnstructured(int index, const Value& object, const std::string& where)
{
    if (!CheckKeys(object, where, {"kind", "fields"}))
        return false;
    const Value* fields = Member(object, "fields");
    if (!fields)
        return true;
    if (!fields->IsArray())
        return Fail(where + ".fields", "expected an array of fields");
    // Names of the live fields added so far in this object; a removed entry must not borrow one of
    // them.
    std::unordered_set<int> liveNames;
    for (rapidjson::SizeType f = 0; f < fields->Size(); ++f) {
        const Value& entry = (*fields)[f];
        const std::string at = where + ".fields[" + std::to_string(f) + "]";
        if (!CheckKeys(entry, at, {"name", "removed", "type", "parameter", "value", "bytes"}))
            return false;
        const Value* removedFlag = Member(entry, "removed");
        if (removedFlag && !removedFlag->IsBool())
            return Fail(at + ".removed", "expected true or false");
        const bool removed = removedFlag && removedFlag->GetBool();
        // The two forms exclude each other: a removed field carries raw bytes and no name or
        // value, a live one carries a value and no bytes. Type and parameter are read the same way
        // for both, since they decide the size of the entry.
        if (Member(entry, removed ? "value" : "bytes") || (removed && Member(entry, "name")))
            return Fail(at, removed ? "a removed field has only \"type\", \"parameter\" and \"bytes\""
                                    : "a live field has a \"value\", not \"bytes\"");
        int code = 0;
        if (!ReadTypeCode(Member(entry, "type"), at + ".type", code))
            return false;
        uint64_t parameter = 0;
        if (const Value* given = Member(entry, "parameter"); given && !ReadUnsigned(*given, at + ".parameter", 0xFFFF, parameter))
            return false;
        const FieldType type = MakeFieldType(code, int(parameter));
        if (!m_Database.IsValidFieldType(type))
            return Fail(at, TypeText(code) + " with parameter " + std::to_string(parameter) + " is not a valid type here");

        int name = 0;
        if (removed) {
            // The removed entry is added under a name no live entry of this
            // object has, so that removing by name finds exactly it.
            const int strings = m_Database.GetCDataCount();
            // Takes the lowest free index: with live names 0, 1 and 3 it is 2. Several removed
            // entries can use the same one, because each is marked removed before the next is
            // added.
            while (name < strings && liveNames.count(name))
                ++name;
            if (name == strings)
                return Fail(at, "no string is free to stand for the removed field's name");
        } else {
            const Value* given = Member(entry, "name");
            if (!given)
                return Fail(at, "the name is missing");
            if (!ReadName(*given, at + ".name", false, name))
                return false;
        }
        binary::ObjectHeaderDefinition* header = m_Database.GetObjectHeader(index);
        uint8_t* value = m_Database.AddUnstructuredObjectField(header, name, type);
        if (!value)
            return Fail(at, "the field does not fit: an object holds at most 65535 bytes");
        // Comes before the JSON value is applied, so a live field without "value", or a struct
        // value that leaves out members, still has defined content.
        if (!InitializeValue(type, value, 0))
            return Fail(at, m_Error);
        if (removed) {
            if (const Value* bytes = Member(entry, "bytes")) {
                std::vector<uint8_t> raw;
                const uint32_t size = m_Database.GetFieldSize(type);
                // The bytes must fill the field exactly. They are copied as stored, without being
                // read as a value of the type.
                if (!bytes->IsString() || !FromHex(std::string_view(bytes->GetString(), bytes->GetStringLength()), raw) ||
                    raw.size() != size)
                    return Fail(at + ".bytes", "expected " + std::to_string(size) + " bytes as hex digits");
                std::memcpy(value, raw.data(), raw.size());
            }
            // The order is add, fill, remove: the pointer to fill through comes from adding the
            // entry.
            if (!m_Database.RemoveUnstructuredObjectField(header, name))
                return Fail(at, "the removed field could not be marked removed");
            continue;
        }
        liveNames.insert(name);
        if (const Value* given = Member(entry, "value"); given && !ReadValue(*given, type, value, at + ".value", 0))
            return false;
    }
    return true;
}

bool Builder::MakeStructured(int index, const Value& object, const std::string& where)
{
    if (!CheckKeys(object, where, {"kind", "struct", "values"}))
        return false;
    const Value* given = Member(object, "struct");
    int structIndex = -1;
    // A text is looked up as a struct's name and a number is taken as its index, which also
    // reaches structs whose name is not a usable text or is shared by several.
    if (given && given->IsString()) {
        structIndex = m_Database.GetStruct(given->GetString()).GetIndex();
        if (structIndex < 0)
            return Fail(where + ".struct", "no struct is named " + Quote(given->GetString(), given->GetStringLength()));
    } else if (given && given->IsUint() && given->GetUint() < uint32_t(m_Database.GetStructCount())) {
        structIndex = int(given->GetUint());
    } else {
        return Fail(where + ".struct", "expected the name or the index of a struct");
    }
    if (m_Database.CreateObject(m_Database.GetStruct(structIndex)).GetObjectIndex() != index)
        return Fail(where, "the object data is full");
    const Value* values = Member(object, "values");
    if (!values)
        return true;
    // The offset leads to the object's header, and the struct's fields start right after it. Field
    // offsets count from that point, which is why ReadStruct gets the body and not the start of
    // the object.
    const uint32_t offset = m_Database.GetObjectHeader(index)->GetOffset();
    uint8_t* body = m_Database.GetObjectData(uint64_t(offset) + binary::kStructuredObjectHeaderSize,
                                             m_Database.GetStructSize(structIndex));
    if (!body)
        return Fail(where, "the new object lies outside the object data");
    return ReadStruct(*values, structIndex, body, where + ".values", 0);
}

bool Builder::MakeArray(int index, const Value& object, const std::string& where)
{
    if (!CheckKeys(object, where, {"kind", "type", "parameter", "elements"}))
        return false;
    int code = 0;
    if (!ReadTypeCode(Member(object, "type"), where + ".type", code))
        return false;
    uint64_t parameter = 0;
    if (const Value* given = Member(object, "parameter"); given && !ReadUnsigned(*given, where + ".parameter", 0xFFFF, parameter))
        return false;
    const FieldType type = MakeFieldType(code, int(parameter));
    if (!m_Database.IsValidFieldType(type))
        return Fail(where, TypeText(code) + " with parameter " + std::to_string(parameter) + " is not a valid element type");
    const Value* elements = Member(object, "elements");
    if (elements && !elements->IsArray())
        return Fail(where + ".elements", "expected an array of values");
    const rapidjson::SizeType count = elements ? elements->Size() : 0;
    // The length is fixed at creation and comes from the number of JSON elements; a missing
    // "elements" makes an empty array.
    if (m_Database.CreateArray(type, int(count)).GetObjectIndex() != index)
        return Fail(where, "the array does not fit in the object data");
    const uint64_t stride = m_Database.GetFieldStride(type);
    const uint32_t offset = m_Database.GetObjectHeader(index)->GetOffset();
    // Elements are placed by stride, so with a stride of 4 element 3 starts 12 bytes after the
    // first. An empty array has no bytes to point at, so a null result counts as a failure only
    // when there are elements.
    uint8_t* first = m_Database.GetObjectData(uint64_t(offset) + binary::kArrayObjectHeaderSize, count * stride);
    if (!first && count > 0)
        return Fail(where, "the new array lies outside the object data");
    for (rapidjson::SizeType i = 0; i < count; ++i)
        if (!ReadValue((*elements)[i], type, first + i * stride, where + ".elements[" + std::to_string(i) + "]", 0))
            return false;
    return true;
}

bool Builder::ReadBulkItems(const Value* bulk)
{
    if (!bulk)
        return true;
    if (!bulk->IsArray())
        return Fail("bulk", "expected an array of Base64 texts");
    for (rapidjson::SizeType i = 0; i < bulk->Size(); ++i) {
        const Value& text = (*bulk)[i];
        const std::string where = "bulk[" + std::to_string(i) + "]";
        std::vector<uint8_t> bytes;
        if (!text.IsString() || !FromBase64(std::string_view(text.GetString(), text.GetStringLength()), bytes))
            return Fail(where, "expected the item's bytes as Base64 text");
        // Values of type TYPE_BULK refer to items by number, so each item has to get the index of
        // its place in the list.
        if (m_Database.CreateBulkItem(qf::MemoryBuffer(bytes.data(), bytes.size())) != int(i))
            return Fail(where, "the bulk item table is full");
    }
    return true;
}

// New values start as the database starts them: zero, and -1 for references.
bool Builder::InitializeValue(FieldType type, uint8_t* value, int depth)
{
    // Writes m_Error without a place, as this function has none; FillUnstructured puts the field's
    // path in front of it.
    if (depth > kMaxStructNesting) {
        m_Error = "structs nest more than " + std::to_string(kMaxStructNesting) + " levels deep";
        return false;
    }
    switch (type.m_Type) {
    case serialization::TYPE_OBJECT:
    case serialization::TYPE_ARRAY:
        // Zero would not do as an empty reference, because index 0 is the root object.
        StoreValue<int32_t>(value, -1);
        return true;
    case serialization::TYPE_STRUCT: {
        const binary::StructDefinition* definition = m_Database.GetStructDefinition(type.m_Parameter);
        for (uint32_t f = 0; f < definition->m_FieldCount; ++f) {
            const FieldDefinition& field = *m_Database.GetFieldDefinition(definition->m_FirstField + f);
            // Goes field by field instead of clearing the struct as one block, so that references
            // nested at any level get their -1. Each inner struct adds one to the depth.
            if (!InitializeValue(MakeFieldType(field.m_Type, field.m_Parameter), value + field.m_Offset,
                                 depth + 1))
                return false;
        }
        return true;
    }
    default:
        std::memset(value, 0, m_Database.GetFieldSize(type));
        return true;
    }
}

bool Builder::ReadInteger(const Value& json, FieldType type, int64_t min, int64_t max, const std::string& where,
                          int64_t& out)
{
    // The range is tested on the 64-bit number before the caller narrows it, so 300 for TYPE_INT8
    // is an error and not 44. Numbers written with a fraction, even 5.0, are not integers to
    // RapidJSON and fail too.
    if (json.IsInt64() && json.GetInt64() >= min && json.GetInt64() <= max) {
        out = json.GetInt64();
        return true;
    }
    return Fail(where, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max) + " for " +
                           TypeText(type.m_Type));
}

bool Builder::ReadValue(const Value& json, FieldType type, uint8_t* value, const std::string& where, int depth)
{
    using namespace serialization;
    int64_t number = 0;
    switch (type.m_Type) {
    case TYPE_INT8:
        if (!ReadInteger(json, type, INT8_MIN, INT8_MAX, where, number))
            return false;
        StoreValue(value, int8_t(number));
        return true;
    case TYPE_UINT8:
        if (!ReadInteger(json, type, 0, UINT8_MAX, where, number))
            return false;
        StoreValue(value, uint8_t(number));
        return true;
    case TYPE_INT16:
        if (!ReadInteger(json, type, INT16_MIN, INT16_MAX, where, number))
            return false;
        StoreValue(value, int16_t(number));
        return true;
    case TYPE_UINT16:
    case TYPE_CHAR:
        if (!ReadInteger(json, type, 0, UINT16_MAX, where, number))
            return false;
        StoreValue(value, uint16_t(number));
        return true;
    case TYPE_INT32:
    case TYPE_OBJECT:
    case TYPE_ARRAY:
    case TYPE_ENUM:
    case TYPE_BULK:
        // For these types only the 32-bit range is checked. A reference may therefore name an
        // object or bulk item that comes later and does not exist yet, and -1 is accepted as well.
        if (!ReadInteger(json, type, INT32_MIN, INT32_MAX, where, number))
            return false;
        StoreValue(value, int32_t(number));
        return true;
    case TYPE_ENUM_BITS:
        // A flag set may be written as its signed or its unsigned value.
        if (!ReadInteger(json, type, INT32_MIN, UINT32_MAX, where, number))
            return false;
        // Both spellings give the same bits: -1 and 4294967295 are each stored as 0xFFFFFFFF.
        StoreValue(value, uint32_t(number));
        return true;
    case TYPE_UINT32:
        if (!ReadInteger(json, type, 0, UINT32_MAX, where, number))
            return false;
        StoreValue(value, uint32_t(number));
        return true;
    case TYPE_INT64:
        if (!ReadInteger(json, type, INT64_MIN, INT64_MAX, where, number))
            return false;
        StoreValue(value, number);
        return true;
    case TYPE_UINT64:
        // ReadInteger works in signed 64 bits and could not take the upper half of this range, so
        // the unsigned value is read directly.
        if (!json.IsUint64())
            return Fail(where, "expected an integer from 0 to " + std::to_string(UINT64_MAX) + " for TYPE_UINT64");
        StoreValue(value, json.GetUint64());
        return true;
    case TYPE_BOOL:
        if (json.IsBool()) {
            StoreValue(value, uint8_t(json.GetBool() ? 1 : 0));
            return true;
        }
        // Numbers are accepted beside true and false so that a stored byte other than 0 or 1 can
        // be given as it is; 2 is stored as 2.
        if (!ReadInteger(json, type, 0, UINT8_MAX, where, number))
            return Fail(where, "expected true, false or an integer from 0 to 255 for TYPE_BOOL");
        StoreValue(value, uint8_t(number));
        return true;
    case TYPE_FLOAT: {
        float result = 0;
        // A number such as 3.5e38 is within the range of a double but not of a float. It fails the
        // bound, is no string either, and so ends in the error. Infinities and NaN have no JSON
        // number and are written as bit patterns.
        if (json.IsNumber() && std::fabs(json.GetDouble()) < kFloatOverflow)
            result = float(json.GetDouble());
        else if (!json.IsString() || !FloatFromBits(std::string_view(json.GetString(), json.GetStringLength()), result))
            return Fail(where, "expected a number within the range of TYPE_FLOAT, or \"0x\" and 8 hex digits of its bits");
        StoreValue(value, result);
        return true;
    }
    case TYPE_DOUBLE: {
        double result = 0;
        if (json.IsNumber())
            result = json.GetDouble();
        else if (!json.IsString() || !DoubleFromBits(std::string_view(json.GetString(), json.GetStringLength()), result))
            return Fail(where, "expected a number, or \"0x\" and 16 hex digits of its bits");
        StoreValue(value, result);
        return true;
    }
    case TYPE_STRING:
    case TYPE_SYMBOL:
    case TYPE_CSTRING: {
        if (json.IsObject()) {
            // {"stringIndex": n}: an index kept as it was, string or not.
            uint64_t raw = 0;
            const Value* given = Member(json, "stringIndex");
            // Any of the three checks may fail, and the message here then replaces the helper's,
            // so the user sees both accepted forms. The index is not looked up in the string
            // table.
            if (!CheckKeys(json, where, {"stringIndex"}) || !given || !ReadUnsigned(*given, where + ".stringIndex", 0xFFFF, raw))
                return Fail(where, "expected a text, or {\"stringIndex\": n} for " + TypeText(type.m_Type));
            StoreValue(value, uint16_t(raw));
            return true;
        }
        if (!json.IsString())
            return Fail(where, "expected a text for " + TypeText(type.m_Type));
        // Interns the text if needed, so a value may use strings that the "strings" list does not
        // contain; these go after the listed ones.
        const int index = m_Database.GetCData(json.GetString(), json.GetStringLength());
        if (index < 0 || uint32_t(index) >= kMaxIndexed)
            return Fail(where, "the string table is full");
        StoreValue(value, uint16_t(index));
        return true;
    }
    case TYPE_BYTES: {
        std::vector<uint8_t> raw;
        // The parameter of TYPE_BYTES is its length, and a shorter or longer text is an error:
        // nothing is padded or cut.
        if (!json.IsString() || !FromHex(std::string_view(json.GetString(), json.GetStringLength()), raw) ||
            raw.size() != size_t(type.m_Parameter))
            return Fail(where, "expected " + std::to_string(type.m_Parameter) + " bytes as hex digits");
        // An empty vector may return a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!raw.empty())
            std::memcpy(value, raw.data(), raw.size());
        return true;
    }
    case TYPE_STRUCT:
        // The only place where reading a value goes one level deeper. ReadStruct hands its depth
        // on unchanged, so each nested struct counts once.
        return ReadStruct(json, type.m_Parameter, value, where, depth + 1);
    default:
        return Fail(where, TypeText(type.m_Type) + " holds no value");
    }
}

// Members are matched to the struct's fields by name, in field order when a
// struct repeats a name; fields the JSON leaves out keep their initial value.
bool Builder::ReadStruct(const Value& json, int structIndex, uint8_t* body, const std::string& where, int depth)
{
    if (depth > kMaxStructNesting)
        return Fail(where, "structs nest more than " + std::to_string(kMaxStructNesting) + " levels deep");
    const binary::StructDefinition* definition = m_Database.GetStructDefinition(structIndex);
    // The name may be a raw index that resolves to no text; messages then show the struct's index
    // instead.
    const char* structName = m_Database.GetCData(definition->m_Name);
    const std::string structText = structName ? Quote(structName, std::strlen(structName)) : std::to_string(structIndex);
    if (!json.IsObject())
        return Fail(where, "expected an object with the fields of struct " + structText);
    // One flag per field, not per name. CheckKeys is not used for these objects, because a key may
    // rightly occur more than once when the struct repeats a name.
    std::vector<bool> given(definition->m_FieldCount, false);
    for (auto member = json.MemberBegin(); member != json.MemberEnd(); ++member) {
        const std::string_view key(member->name.GetString(), member->name.GetStringLength());
        int found = -1;
        bool repeated = false;
        for (uint32_t f = 0; f < definition->m_FieldCount && found < 0; ++f) {
            const int name = m_Database.GetFieldDefinition(definition->m_FirstField + f)->m_Name;
            const char* text = m_Database.GetCData(name);
            // A field whose name resolves to no text is passed over, so no JSON key can reach it.
            // Comparing by length keeps names with a zero character inside distinct.
            if (!text || std::string_view(text, size_t(m_Database.GetCDataLength(name))) != key)
                continue;
            // For a struct with two fields "a", the first "a" in the JSON takes the first field
            // and the second takes the other. A third finds both taken, leaves found at -1 and is
            // reported as given twice.
            if (given[f])
                repeated = true;
            else
                found = int(f);
        }
        const std::string at = where + "." + std::string(key);
        if (found < 0)
            return Fail(at, repeated ? "the field is given twice" : "struct " + structText + " has no such field");
        given[size_t(found)] = true;
        const FieldDefinition& field = *m_Database.GetFieldDefinition(definition->m_FirstField + found);
        // The value goes straight to the field's offset in the body. Members may come in any
        // order, and those read before a failure stay written.
        if (!ReadValue(member->value, MakeFieldType(field.m_Type, field.m_Parameter), body + field.m_Offset,
                       at, depth))
            return false;
    }
    return true;
}

} // namespace

// On success the error text is left as it was. On failure it holds the place and the reason, and
// the database keeps whatever was made up to then, so it is not fit for another attempt.
bool DatabaseBuilder::Build(const char* json, size_t length, Database& database, std::string& error)
{
    Builder builder(database);
    if (!builder.Run(json, length)) {
        error = builder.GetError();
        return false;
    }
    return true;
}

} // namespace zdb
