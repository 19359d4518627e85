// The dump side of the JSON form. Everything the builder needs to make the
// same database again is written, in table order, and nothing that depends
// only on where the bytes happened to lie (offsets in the object data,
// abandoned space, padding).
#include "DatabaseDumper.h"

#include "JsonFormat.h"

#include "qf/serialization/BulkItem.h"
#include "qf/serialization/DataAccess.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/EntryIterator.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <vector>

namespace zdb {

using qf::serialization::BulkItem;
using qf::serialization::Database;
using qf::serialization::FieldType;
using qf::serialization::PrimitiveType;
using qf::serialization::binary::ArrayObjectDefinition;
using qf::serialization::binary::FieldDefinition;
using qf::serialization::binary::ObjectHeaderDefinition;
using qf::serialization::internal::EntryIterator;
using qf::serialization::internal::LoadValue;
using qf::serialization::internal::UnstructuredEntry;
namespace binary = qf::serialization::binary;
namespace serialization = qf::serialization;

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Dumper walks the database once, table by table, and streams JSON into the writer as it goes. The
// first failure puts its reason in m_Error and false travels up through every caller, leaving the
// writer in the middle of an open object or array. The text is therefore of use only when Run
// returns true, and a Dumper serves for one Run.
class Dumper {
public:
    Dumper(Database& database, Writer& writer) : m_Database(database), m_Writer(writer) {}

    bool Run();
    const std::string& GetError() const { return m_Error; }

private:
    // Gives back false so that a caller can record the reason and leave in one statement, `return
    // Fail(...)`.
    bool Fail(const std::string& reason)
    {
        m_Error = reason;
        return false;
    }
    // Says where an inner failure happened.
    bool Prefix(const std::string& where)
    {
        // Reasons are built from the inside out: the innermost method calls Fail and an outer one
        // puts its place in front, as in "object 3, element 5: structs nest more than ...". Call
        // it only after a failure has set m_Error.
        m_Error = where + ": " + m_Error;
        return false;
    }

    void Key(const char* key) { m_Writer.Key(key); }
    // The text of a string, when the index names one.
    bool Text(int index)
    {
        // Nothing is written when the index names no string, so the caller is still free to write
        // a fallback or to fail. The length is passed along, so a zero byte inside the text does
        // not cut it short.
        const char* text = m_Database.GetCData(index);
        if (!text)
            return false;
        m_Writer.String(text, rapidjson::SizeType(m_Database.GetCDataLength(index)));
        return true;
    }
    // A name that is not a string of the database is shown as its raw index.
    void Name(int index)
    {
        // The JSON type tells the two cases apart: a quoted value is the name itself, a bare
        // number is an index that found no string.
        if (!Text(index))
            m_Writer.Uint(unsigned(index));
    }
    void Type(int code)
    {
        if (const char* name = GetTypeName(code))
            m_Writer.String(name);
        else
            m_Writer.Uint(unsigned(code));
    }
    // The parameter is shown where it names something (a byte count, struct,
    // element definition or enum), or where it is not 0.
    void TypeAndParameter(int code, int parameter)
    {
        Key("type");
        Type(code);
        // For these types 0 is a meaningful parameter, such as struct 0, so it is written even
        // then. For the other types a missing "parameter" key stands for 0.
        const bool named = code == serialization::TYPE_BYTES || code == serialization::TYPE_STRUCT ||
                           code == serialization::TYPE_ARRAY || code == serialization::TYPE_ENUM ||
                           code == serialization::TYPE_ENUM_BITS;
        if (named || parameter != 0) {
            Key("parameter");
            m_Writer.Uint(unsigned(parameter));
        }
    }
    // RawValue copies the text unchecked, which keeps the digits exactly as FloatText and
    // DoubleText chose them. The text must already be a valid JSON number, or the whole document
    // breaks.
    void Raw(const std::string& text) { m_Writer.RawValue(text.data(), text.size(), rapidjson::kNumberType); }

    bool WriteStrings();
    bool WriteStructs();
    void WriteFieldRecord(const FieldDefinition& field, const uint32_t* index);
    bool WriteEnums();
    bool WriteObjects();
    bool WriteObject(int index);
    bool WriteUnstructured(int index, uint32_t offset);
    bool WriteStructured(int index, uint32_t offset);
    bool WriteArray(int index, uint32_t offset);
    bool WriteBulkItems();
    // `depth` counts the structs around the value. WriteValue and WriteStruct call each other, and
    // the count goes up by one for each struct entered, so that the recursion has a limit.
    bool WriteValue(FieldType type, const uint8_t* value, int depth);
    bool WriteStruct(int structIndex, const uint8_t* body, int depth);

    Database& m_Database;
    Writer& m_Writer;
    std::string m_Error;
};

bool Dumper::Run()
{
    // This comes first because the steps below index the tables directly.
    if (!m_Database.IsValid())
        return Fail("the database is not valid");
    m_Writer.StartObject();
    Key("version");
    m_Writer.Uint(m_Database.GetVersion());
    // The order of the calls is the order of the keys in the output. The && chain stops at the
    // first failure, so m_Error keeps the reason of the part that failed.
    const bool written = WriteStrings() && WriteStructs() && WriteEnums() && WriteObjects() && WriteBulkItems();
    if (!written)
        return false;
    m_Writer.EndObject();
    return true;
}

// A string's place in the array is its index, so equal strings at two indexes are both written and
// none may be skipped: an omission would shift each later index.
bool Dumper::WriteStrings()
{
    Key("strings");
    m_Writer.StartArray();
    for (int i = 0; i < m_Database.GetCDataCount(); ++i)
        if (!Text(i))
            return Fail("string " + std::to_string(i) + " lies outside the string data");
    m_Writer.EndArray();
    return true;
}

void Dumper::WriteFieldRecord(const FieldDefinition& field, const uint32_t* index)
{
    m_Writer.StartObject();
    // A struct's own field passes null, because its index follows from "firstField" plus its place
    // in "fields". A free field has no such place and must carry its index.
    if (index) {
        Key("index");
        m_Writer.Uint(*index);
    }
    Key("name");
    Name(field.m_Name);
    TypeAndParameter(field.m_Type, field.m_Parameter);
    Key("offset");
    // The offset is written as stored, not worked out again from the types before it.
    m_Writer.Uint(field.m_Offset);
    m_Writer.EndObject();
}

bool Dumper::WriteStructs()
{
    const uint32_t fieldCount = uint32_t(m_Database.GetFieldDefinitionCount());
    // Field definitions that belong to no struct are written on their own,
    // with their index: element definitions of array fields, and leftovers
    // of structs whose fields moved.
    std::vector<bool> inStruct(fieldCount, false);
    Key("structs");
    m_Writer.StartArray();
    for (int s = 0; s < m_Database.GetStructCount(); ++s) {
        const binary::StructDefinition* definition = m_Database.GetStructDefinition(s);
        // This must hold before inStruct is indexed and the definitions are fetched. A struct with
        // firstField 5 and 3 fields uses definitions 5, 6 and 7, so the table needs at least 8.
        if (uint32_t(definition->m_FirstField) + definition->m_FieldCount > fieldCount)
            return Fail("struct " + std::to_string(s) + " has fields outside the field table");
        m_Writer.StartObject();
        Key("name");
        Name(definition->m_Name);
        Key("firstField");
        m_Writer.Uint(definition->m_FirstField);
        Key("fields");
        m_Writer.StartArray();
        for (uint32_t f = 0; f < definition->m_FieldCount; ++f) {
            const uint32_t index = definition->m_FirstField + f;
            // Structs may share definitions: a shared one is written under each struct, and
            // marking it twice does no harm.
            inStruct[index] = true;
            WriteFieldRecord(*m_Database.GetFieldDefinition(int(index)), nullptr);
        }
        m_Writer.EndArray();
        m_Writer.EndObject();
    }
    m_Writer.EndArray();

    // This pass has to follow the whole struct loop, since only then is it known which definitions
    // no struct claims. They come out in rising index order.
    Key("freeFields");
    m_Writer.StartArray();
    for (uint32_t i = 0; i < fieldCount; ++i)
        if (!inStruct[i])
            WriteFieldRecord(*m_Database.GetFieldDefinition(int(i)), &i);
    m_Writer.EndArray();
    return true;
}

bool Dumper::WriteEnums()
{
    Key("enums");
    m_Writer.StartArray();
    for (int e = 0; e < m_Database.GetEnumCount(); ++e) {
        const binary::EnumDefinition* definition = m_Database.GetEnumDefinition(e);
        m_Writer.StartObject();
        Key("name");
        // A struct's name may fall back to a raw index, but an enum's name may not: here a name
        // outside the string table ends the dump.
        if (!Text(definition->m_Name))
            return Fail("enum " + std::to_string(e) + " has a name that is not a string");
        Key("values");
        // This is the index of the array object that lists the enum's values, so it refers to a
        // place in "objects" below.
        m_Writer.Uint(definition->m_Values);
        m_Writer.EndObject();
    }
    m_Writer.EndArray();
    return true;
}

bool Dumper::WriteObjects()
{
    Key("objects");
    m_Writer.StartArray();
    for (int i = 0; i < m_Database.GetObjectCount(); ++i)
        if (!WriteObject(i))
            return false;
    m_Writer.EndArray();
    return true;
}

bool Dumper::WriteObject(int index)
{
    // A dead object still takes up a place, written as null, because a reference is an index into
    // this array. With object 2 dead, object 3 must stay the fourth entry.
    if (!m_Database.IsObjectAlive(index)) {
        m_Writer.Null();
        return true;
    }
    const ObjectHeaderDefinition* header = m_Database.GetObjectHeader(index);
    switch (header->GetKind()) {
    case binary::OBJECT_UNSTRUCTURED:
        return WriteUnstructured(index, header->GetOffset());
    case binary::OBJECT_STRUCTURED:
        return WriteStructured(index, header->GetOffset());
    case binary::OBJECT_ARRAY:
        return WriteArray(index, header->GetOffset());
    default:
        // The kind comes from the stored header and may be a number that none of the cases covers,
        // so it is reported instead of being skipped.
        return Fail("object " + std::to_string(index) + " has kind " + std::to_string(header->GetKind()));
    }
}

bool Dumper::WriteUnstructured(int index, uint32_t offset)
{
    const std::string where = "object " + std::to_string(index);
    // The size is learned in two steps: first the fixed header is fetched, then the used size in
    // its second 16-bit word, then the whole object again with that size. The used size counts
    // from the object's start, header included. If either fetch gives null, `bytes` is null and
    // the one test below catches both.
    const uint8_t* start = m_Database.GetObjectData(offset, binary::kUnstructuredObjectHeaderSize);
    const uint32_t used = start ? LoadValue<uint16_t>(start + 2) : 0;
    const uint8_t* bytes = start ? m_Database.GetObjectData(offset, used) : nullptr;
    if (!bytes)
        return Fail(where + " lies outside the object data");
    m_Writer.StartObject();
    Key("kind");
    m_Writer.String("object");
    Key("fields");
    m_Writer.StartArray();
    // The iterator finds each entry, and m_ValueOffset counts from the object's start, which is
    // why it is added to `bytes`.
    EntryIterator entries(m_Database, bytes, offset, used);
    UnstructuredEntry entry;
    while (entries.Next(entry)) {
        const FieldDefinition& field = entry.m_Definition;
        const FieldType type = MakeFieldType(field.m_Type, field.m_Parameter);
        m_Writer.StartObject();
        if (entry.IsLive()) {
            Key("name");
            if (!Text(field.m_Name))
                return Fail(where + " has a field whose name is not a string");
            TypeAndParameter(field.m_Type, field.m_Parameter);
            Key("value");
            // The depth starts at 0 for each field. In the failure path GetCData can be joined to
            // a string because Text has just found this same name.
            if (!WriteValue(type, bytes + entry.m_ValueOffset, 0))
                return Prefix(where + ", field \"" + m_Database.GetCData(field.m_Name) + "\"");
        } else {
            // A removed entry keeps its place and its bytes, but its value
            // may refer to anything: it is kept as raw bytes.
            Key("removed");
            m_Writer.Bool(true);
            // The type still matters for a removed entry, as it says how much room the entry
            // takes. No name is written for it.
            TypeAndParameter(field.m_Type, field.m_Parameter);
            Key("bytes");
            m_Writer.String(ToHex(bytes + entry.m_ValueOffset, entry.m_ValueSize).c_str());
        }
        m_Writer.EndObject();
    }
    // Next ends the loop at the last entry and also at a broken one, so only this test, made after
    // the loop, tells a whole object from a damaged one.
    if (entries.IsDamaged())
        return Fail(where + " has a damaged entry");
    m_Writer.EndArray();
    m_Writer.EndObject();
    return true;
}

bool Dumper::WriteStructured(int index, uint32_t offset)
{
    const std::string where = "object " + std::to_string(index);
    const uint8_t* start = m_Database.GetObjectData(offset, binary::kStructuredObjectHeaderSize);
    if (!start)
        return Fail(where + " lies outside the object data");
    // The object starts with the 16-bit index of its struct, and the field values follow the
    // header. That index comes from object data, so it is validated before the struct's size is
    // asked for.
    const int structIndex = LoadValue<uint16_t>(start);
    const FieldType type(serialization::TYPE_STRUCT, structIndex);
    const uint8_t* body = m_Database.IsValidFieldType(type)
                              ? m_Database.GetObjectData(offset + binary::kStructuredObjectHeaderSize,
                                                         m_Database.GetFieldSize(type))
                              : nullptr;
    if (!body)
        return Fail(where + " is damaged");
    m_Writer.StartObject();
    Key("kind");
    m_Writer.String("struct");
    Key("struct");
    m_Writer.Uint(unsigned(structIndex));
    Key("values");
    if (!WriteStruct(structIndex, body, 0))
        return Prefix(where);
    m_Writer.EndObject();
    return true;
}

bool Dumper::WriteArray(int index, uint32_t offset)
{
    const std::string where = "object " + std::to_string(index);
    const uint8_t* start = m_Database.GetObjectData(offset, binary::kArrayObjectHeaderSize);
    if (!start)
        return Fail(where + " lies outside the object data");
    const auto header = LoadValue<ArrayObjectDefinition>(start);
    const FieldType type = MakeFieldType(header.m_ElementType, header.m_ElementParameter);
    // The stride is 64 bits wide so that the byte count below cannot wrap: 0x40000000 elements of
    // 4 bytes would come to 0 in 32 bits. It is put to use only once the type has proved valid.
    const uint64_t stride = m_Database.GetFieldStride(type);
    const uint8_t* elements = m_Database.IsValidFieldType(type)
                                  ? m_Database.GetObjectData(offset, binary::kArrayObjectHeaderSize + header.m_Count * stride)
                                  : nullptr;
    if (!elements)
        return Fail(where + " is damaged");
    // The range was fetched from the object's start to cover header and elements in one check, so
    // the pointer now steps over the header. With a stride of 12, element 3 then lies 36 bytes in.
    elements += binary::kArrayObjectHeaderSize;
    m_Writer.StartObject();
    Key("kind");
    m_Writer.String("array");
    TypeAndParameter(header.m_ElementType, header.m_ElementParameter);
    Key("elements");
    m_Writer.StartArray();
    for (uint32_t i = 0; i < header.m_Count; ++i)
        if (!WriteValue(type, elements + i * stride, 0))
            return Prefix(where + ", element " + std::to_string(i));
    m_Writer.EndArray();
    m_Writer.EndObject();
    return true;
}

bool Dumper::WriteBulkItems()
{
    Key("bulk");
    m_Writer.StartArray();
    for (int i = 0; i < m_Database.GetBulkItemCount(); ++i) {
        BulkItem item;
        // The items are written in index order, since TYPE_BULK values refer to them by number.
        // One bad item fails the dump, as leaving it out would renumber the rest.
        if (!m_Database.GetBulkItem(i, item))
            return Fail("bulk item " + std::to_string(i) + " lies outside the bulk bytes");
        const std::string text = ToBase64(item.GetConstData(), item.GetSize());
        m_Writer.String(text.data(), rapidjson::SizeType(text.size()));
    }
    m_Writer.EndArray();
    return true;
}

bool Dumper::WriteStruct(int structIndex, const uint8_t* body, int depth)
{
    // The outermost struct has depth 0, so kMaxStructNesting further levels are allowed inside it.
    // The test comes before anything of this struct is written.
    if (depth > kMaxStructNesting)
        return Fail("structs nest more than " + std::to_string(kMaxStructNesting) + " levels deep");
    const binary::StructDefinition* definition = m_Database.GetStructDefinition(structIndex);
    m_Writer.StartObject();
    for (uint32_t f = 0; f < definition->m_FieldCount; ++f) {
        const FieldDefinition& field = *m_Database.GetFieldDefinition(definition->m_FirstField + f);
        // Text stands in the place of a key here. The writer takes a string in that position as
        // the member's name, so no call to Key is needed.
        if (!Text(field.m_Name))
            return Fail("struct " + std::to_string(structIndex) + " has a field whose name is not a string");
        // The reason is passed up unchanged, and the object's writer adds the object and field or
        // element to it.
        if (!WriteValue(MakeFieldType(field.m_Type, field.m_Parameter), body + field.m_Offset, depth + 1))
            return false;
    }
    m_Writer.EndObject();
    return true;
}

// The stored value, typed: numbers, text for string indexes, hex for raw
// bytes, nested objects for inline structs, and indexes for references.
bool Dumper::WriteValue(FieldType type, const uint8_t* value, int depth)
{
    using namespace serialization;
    switch (type.m_Type) {
    case TYPE_INT8:
        m_Writer.Int(LoadValue<int8_t>(value));
        return true;
    case TYPE_UINT8:
        m_Writer.Uint(LoadValue<uint8_t>(value));
        return true;
    case TYPE_INT16:
        m_Writer.Int(LoadValue<int16_t>(value));
        return true;
    case TYPE_UINT16:
    case TYPE_CHAR:
        // A TYPE_CHAR value is written as its 16-bit number, so 'A' comes out as 65. Half of a
        // surrogate pair could not be written as text by itself.
        m_Writer.Uint(LoadValue<uint16_t>(value));
        return true;
    case TYPE_INT32:
    case TYPE_OBJECT:
    case TYPE_ARRAY:
    case TYPE_ENUM:
    case TYPE_ENUM_BITS:
    case TYPE_BULK:
        // References and enum values are read as signed, so a stored 0xFFFFFFFF comes out as -1.
        m_Writer.Int(LoadValue<int32_t>(value));
        return true;
    case TYPE_UINT32:
        m_Writer.Uint(LoadValue<uint32_t>(value));
        return true;
    case TYPE_INT64:
        // All digits are written. A reader that keeps JSON numbers as doubles would round values
        // beyond 2^53, so it has to parse them as integers.
        m_Writer.Int64(LoadValue<int64_t>(value));
        return true;
    case TYPE_UINT64:
        m_Writer.Uint64(LoadValue<uint64_t>(value));
        return true;
    case TYPE_BOOL: {
        // Anything but 0 and 1 is kept as the number it is.
        const uint8_t byte = LoadValue<uint8_t>(value);
        if (byte <= 1)
            m_Writer.Bool(byte == 1);
        else
            m_Writer.Uint(byte);
        return true;
    }
    case TYPE_FLOAT: {
        const std::string text = FloatText(LoadValue<float>(value));
        // JSON has no hex numbers, so a text that starts with "0x" must be quoted, while others go
        // out as bare numbers. The second character decides: "0.5" and "0" also start with '0' but
        // stay numbers.
        if (text[0] == '0' && text.size() > 1 && text[1] == 'x')
            m_Writer.String(text.c_str());
        else
            Raw(text);
        return true;
    }
    case TYPE_DOUBLE: {
        const std::string text = DoubleText(LoadValue<double>(value));
        if (text[0] == '0' && text.size() > 1 && text[1] == 'x')
            m_Writer.String(text.c_str());
        else
            Raw(text);
        return true;
    }
    case TYPE_STRING:
    case TYPE_SYMBOL:
    case TYPE_CSTRING: {
        // The loader leaves values unchecked (reads check them), so an index
        // outside the string table is kept as the number it is.
        const int index = LoadValue<uint16_t>(value);
        if (!Text(index)) {
            // The object form keeps a bad index apart from real text: a string "70" and the
            // missing index 70 look different in the output.
            m_Writer.StartObject();
            Key("stringIndex");
            m_Writer.Uint(unsigned(index));
            m_Writer.EndObject();
        }
        return true;
    }
    case TYPE_BYTES:
        // The byte count is the type's parameter; nothing in the value itself gives its length.
        m_Writer.String(ToHex(value, size_t(type.m_Parameter)).c_str());
        return true;
    case TYPE_STRUCT:
        // The depth is handed on unchanged, because WriteStruct adds the one level when it goes
        // through its fields.
        return WriteStruct(type.m_Parameter, value, depth);
    default:
        return Fail("type code " + std::to_string(type.m_Type) + " has no value");
    }
}

} // namespace

// `json` is assigned only after a full run, so on failure it keeps its earlier content and only
// `error` changes.
bool DatabaseDumper::Dump(Database& database, std::string& json, std::string& error)
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.SetIndent(' ', 2);
    Dumper dumper(database, writer);
    if (!dumper.Run()) {
        error = dumper.GetError();
        return false;
    }
    json.assign(buffer.GetString(), buffer.GetSize());
    json.push_back('\n');
    return true;
}

} // namespace zdb
