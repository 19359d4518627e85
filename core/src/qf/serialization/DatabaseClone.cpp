// Copying objects between databases: struct and enum declarations are matched
// by name or made anew, strings are interned again, referenced objects are
// copied once each through the clone index, and enum values travel by name.
#include "qf/serialization/Database.h"

#include "qf/serialization/DataAccess.h"
#include "qf/serialization/TypeConversion.h"

#include <algorithm>
#include <cstring>

namespace qf::serialization {

using internal::AlignUp;
using internal::LoadValue;
using internal::StoreValue;

namespace {

// Bounds the nesting of declarations (structs within structs, element
// definitions within element definitions) and of inline struct values that
// one copy follows, so that a damaged source cannot exhaust the stack.
constexpr int kMaxCloneDepth = 256;

bool IsPlainValue(PrimitiveType type)
{
    switch (type) {
    case TYPE_STRING:
    case TYPE_SYMBOL:
    case TYPE_CSTRING:
    case TYPE_OBJECT:
    case TYPE_STRUCT:
    case TYPE_ARRAY:
    case TYPE_ENUM:
    case TYPE_ENUM_BITS:
    case TYPE_BULK:
        return false;
    default:
        return true;
    }
}

// The name at `position` of an enum's value list, null outside it.
const char* EnumName(const Enum& definition, int32_t position)
{
    const Array values = definition.GetValues();
    if (position < 0 || position >= values.Size())
        return nullptr;
    const char* name = nullptr;
    return values.Read(position, &name) ? name : nullptr;
}

// An enum value of `sourceType` translated by name into `type`: -1 (a single
// value) or no bit (a flag set) for names the destination enum lacks.
int32_t TranslateEnumValue(Database& database, FieldType type, Database& from, FieldType sourceType, int32_t value)
{
    const Enum target = database.GetEnum(type.m_Parameter);
    const Enum origin = from.GetEnum(sourceType.m_Parameter);
    if (type.m_Type == TYPE_ENUM) {
        const char* name = sourceType.m_Type == TYPE_ENUM ? EnumName(origin, value) : nullptr;
        return name ? target.GetValue(name) : -1;
    }
    if (sourceType.m_Type != TYPE_ENUM_BITS)
        return 0;
    int32_t bits = 0;
    for (int bit = 0; bit < 32; ++bit) {
        if (uint32_t(value) & (1u << bit)) {
            if (const char* name = EnumName(origin, bit))
                bits |= target.GetBitValue(name);
        }
    }
    return bits;
}

// Copies the value under `key` of `source` into the value under the same key
// of `destination`, by the destination's type. Storage is fetched afresh for
// every write: copying referenced objects grows the object data.
template <class Handle, class Key>
void CopyValue(Handle& destination, const Handle& source, Key key)
{
    Database& database = *destination.GetDatabase();
    Database& from = *source.GetDatabase();
    const FieldType type = destination.GetFieldType(key);
    const FieldType sourceType = source.GetFieldType(key);
    if (type.m_Type == TYPE_NONE || sourceType.m_Type == TYPE_NONE)
        return;
    switch (type.m_Type) {
    case TYPE_STRING:
    case TYPE_SYMBOL:
    case TYPE_CSTRING: {
        const char* text = "";
        source.Read(key, &text);
        destination.Set(key, text, type);
        return;
    }
    case TYPE_OBJECT: {
        Array array;
        if (source.Read(key, &array) && array.IsValid()) {
            destination.Set(key, database.CloneObject(array), type);
            return;
        }
        Object object;
        if (source.Read(key, &object))
            destination.Set(key, object.IsValid() ? database.CloneObject(object) : Object(), type);
        return;
    }
    case TYPE_ARRAY: {
        Array array;
        if (source.Read(key, &array))
            destination.Set(key, array.IsValid() ? database.CloneObject(array) : Array(), type);
        return;
    }
    case TYPE_STRUCT: {
        Object inner;
        Object sourceInner;
        if (destination.Read(key, &inner) && source.Read(key, &sourceInner) && sourceInner.IsValid()) {
            inner.InternalCloneStructs(sourceInner);
            inner.InternalClone(sourceInner);
        }
        return;
    }
    case TYPE_ENUM:
    case TYPE_ENUM_BITS: {
        const uint8_t* stored = source.GetData(key);
        if (!stored)
            return;
        const int32_t value = TranslateEnumValue(database, type, from, sourceType, LoadValue<int32_t>(stored));
        if (uint8_t* storage = destination.GetDataForWrite(key, type))
            StoreValue<int32_t>(storage, value);
        return;
    }
    case TYPE_BULK: {
        const uint8_t* stored = source.GetData(key);
        if (sourceType.m_Type != TYPE_BULK || !stored)
            return;
        // The bytes are copied: the copy must not change with the source.
        BulkItem item;
        int32_t index = -1;
        if (from.GetBulkItem(LoadValue<int32_t>(stored), item))
            index = database.CreateBulkItem(MemoryBuffer(item.GetConstData(), item.GetSize()));
        if (uint8_t* storage = destination.GetDataForWrite(key, type))
            StoreValue<int32_t>(storage, index);
        return;
    }
    default: {
        uint8_t* storage = destination.GetDataForWrite(key, type);
        const uint8_t* stored = source.GetData(key);
        if (!storage || !stored)
            return;
        // Bytes only between equal types: a source of another type may be
        // smaller than the destination value. Numbers convert.
        if (type == sourceType)
            std::memmove(storage, stored, database.GetFieldSize(type));
        else
            internal::TypeConversion::ConvertNumeric(storage, type, stored, sourceType);
        return;
    }
    }
}

// A copied field: the indexes of its name in the source database and in the
// destination, and where it was found in each struct.
struct CloneFieldName {
    int m_Source;
    int m_Destination;
    internal::ClonedFieldPlace* m_SourcePlace;
    internal::ClonedFieldPlace* m_Place;
};

// A structured object or inline struct whose fields are named by string
// index rather than by text, so that copying many objects of one struct
// looks each field name up once instead of at every access. Offers what
// CopyValue asks of a handle, with the same checks as Object's accessors.
class CloneStructHandle {
public:
    CloneStructHandle(const Object& object, bool isSource) : m_Object(object), m_IsSource(isSource) {}

    Database* GetDatabase() const { return m_Object.GetDatabase(); }

    FieldType GetFieldType(CloneFieldName key) const
    {
        binary::FieldDefinition definition{};
        if (!Lookup(key, &definition))
            return FieldType();
        return FieldType(PrimitiveType(definition.m_Type), definition.m_Parameter);
    }
    const uint8_t* GetData(CloneFieldName key) const { return Lookup(key, nullptr); }
    uint8_t* GetDataForWrite(CloneFieldName key, FieldType type)
    {
        // A struct field is never retyped: a value of another type does not fit.
        binary::FieldDefinition definition{};
        uint8_t* value = Lookup(key, &definition);
        if (!value || FieldType(PrimitiveType(definition.m_Type), definition.m_Parameter) != type)
            return nullptr;
        return value;
    }

    template <class T>
    bool Read(CloneFieldName key, T* out) const
    {
        binary::FieldDefinition definition{};
        const uint8_t* stored = Lookup(key, &definition);
        if (!stored)
            return false;
        const FieldType type(PrimitiveType(definition.m_Type), definition.m_Parameter);
        return internal::TypeConversion::Read(m_Object.GetDatabase(), m_Object.GetObjectIndex(),
                                              m_Object.GetDataOffset(), stored, type, out);
    }
    template <class T>
    bool Set(CloneFieldName key, const T& value, FieldType type)
    {
        uint8_t* storage = GetDataForWrite(key, type);
        return storage && internal::TypeConversion::Write(m_Object.GetDatabase(), storage, type, value);
    }

private:
    uint8_t* Lookup(CloneFieldName key, binary::FieldDefinition* definition) const
    {
        Database& database = *m_Object.GetDatabase();
        internal::ClonedFieldPlace& place = *(m_IsSource ? key.m_SourcePlace : key.m_Place);
        const binary::ObjectHeaderDefinition* header = database.GetObjectHeader(m_Object.GetObjectIndex());
        const int position = m_Object.GetDataOffset();
        // Once found, the field is known for every object of the struct
        // during the copy (a laid-out struct's fields never change), while
        // its storage is fetched afresh, as the object data may move.
        if (place.m_Known && header && position >= 0) {
            const uint32_t headerSize = Database::GetObjectHeaderSize(header->GetKind());
            uint8_t* value = headerSize == 0 ? nullptr
                                             : database.GetObjectData(uint64_t(header->GetOffset()) + headerSize +
                                                                          uint32_t(position) + place.m_Definition.m_Offset,
                                                                      place.m_Size);
            if (value) {
                if (definition)
                    *definition = place.m_Definition;
                return value;
            }
        }
        binary::FieldDefinition found{};
        uint8_t* value = database.GetStructuredObjectField(header, m_Object.GetStructIndex(), position,
                                                           m_IsSource ? key.m_Source : key.m_Destination, &found);
        if (!value)
            return nullptr;
        place.m_Known = true;
        place.m_Definition = found;
        place.m_Size = database.GetFieldSize(FieldType(PrimitiveType(found.m_Type), found.m_Parameter));
        if (definition)
            *definition = found;
        return value;
    }

    Object m_Object;
    bool m_IsSource;
};

} // namespace

// ---- Scopes ------------------------------------------------------------------

class Database::CopyScope {
public:
    explicit CopyScope(Database& database) : m_Database(database) { ++m_Database.m_CopyDepth; }
    ~CopyScope()
    {
        if (m_Database.m_CopyDepth == 1) {
            m_Database.FinishCopies();
            m_Database.m_ClonedFields.clear();
            m_Database.m_ClonedStructs.clear();
        }
        --m_Database.m_CopyDepth;
    }
    CopyScope(const CopyScope&) = delete;
    CopyScope& operator=(const CopyScope&) = delete;

    bool IsTooDeep() const { return m_Database.m_CopyDepth > kMaxCloneDepth; }

private:
    Database& m_Database;
};

class Database::DeclarationScope {
public:
    explicit DeclarationScope(Database& database) : m_Database(database) { ++m_Database.m_DeclarationDepth; }
    ~DeclarationScope()
    {
        if (m_Database.m_DeclarationDepth == 1)
            m_Database.LayOutClonedStructs();
        --m_Database.m_DeclarationDepth;
    }
    DeclarationScope(const DeclarationScope&) = delete;
    DeclarationScope& operator=(const DeclarationScope&) = delete;

    bool IsTooDeep() const { return m_Database.m_DeclarationDepth > kMaxCloneDepth; }

private:
    Database& m_Database;
};

void Database::FinishCopies()
{
    // Copies made while filling others join the end of the list; filling by
    // list rather than by recursion keeps long reference chains off the stack.
    for (size_t i = 0; i < m_PendingCopies.size(); ++i) {
        PendingCopy pending = m_PendingCopies[i];
        if (pending.m_CopyArray.IsValid()) {
            pending.m_CopyArray.InternalCloneStructs(pending.m_SourceArray);
            pending.m_CopyArray.InternalClone(pending.m_SourceArray);
        } else {
            pending.m_Copy.InternalCloneStructs(pending.m_Source);
            pending.m_Copy.InternalClone(pending.m_Source);
        }
    }
    m_PendingCopies.clear();
}

vnstl::vector<Database::ClonedField>* Database::GetClonedFields(const Object& source, const Object& copy)
{
    Database* from = source.GetDatabase();
    if (m_CopyDepth == 0 || !from || copy.GetDatabase() != this || source.GetStructIndex() == -1 ||
        copy.GetStructIndex() == -1)
        return nullptr;
    const auto [entry, added] =
        m_ClonedFields.try_emplace(ClonedStructPair(from, source.GetStructIndex(), copy.GetStructIndex()));
    if (added) {
        // A name the destination lacks names no field of its struct: such
        // fields are never copied, so they are left out.
        const int count = source.GetFieldCount();
        for (int i = 0; i < count; ++i) {
            const char* name = source.GetField(i).GetName();
            if (!name)
                continue;
            const int sourceName = from->GetCDataIfExists(name);
            const int destinationName = GetCDataIfExists(name);
            if (sourceName >= 0 && destinationName >= 0)
                entry->second.push_back(ClonedField{i, sourceName, destinationName, {}, {}});
        }
    }
    return &entry->second;
}

// ---- Clone indexes -------------------------------------------------------------

Database::CloneIndex& Database::GetCloneIndex(const Database* source)
{
    std::shared_ptr<CloneIndex>& index = m_CloneIndexes[source];
    if (!index)
        index = std::make_shared<CloneIndex>();
    return *index;
}

void Database::BeginClone(const Database& source)
{
    m_CloneIndexes.erase(&source);
}

// ---- Declarations ------------------------------------------------------------

FieldType Database::TranslateFieldType(Database& source, FieldType type)
{
    if (&source == this)
        return type;
    DeclarationScope scope(*this);
    if (scope.IsTooDeep())
        return FieldType();
    switch (type.m_Type) {
    case TYPE_ARRAY: {
        const binary::FieldDefinition* element = source.GetFieldDefinition(type.m_Parameter);
        const int index = element ? CloneField(source, *element) : -1;
        return index < 0 ? FieldType() : FieldType(TYPE_ARRAY, index);
    }
    case TYPE_STRUCT: {
        const Struct copy = CloneStruct(source.GetStruct(type.m_Parameter));
        return copy.IsValid() ? FieldType(TYPE_STRUCT, copy.GetIndex()) : FieldType();
    }
    case TYPE_ENUM:
    case TYPE_ENUM_BITS: {
        const Enum copy = CloneEnum(source.GetEnum(type.m_Parameter));
        // Stored parameters have 16 bits.
        return copy.IsValid() && copy.GetIndex() <= 0xFFFF ? FieldType(type.m_Type, copy.GetIndex()) : FieldType();
    }
    default:
        return FieldType::IsValidCode(type.m_Type) ? type : FieldType();
    }
}

Struct Database::CloneStruct(const Struct& source)
{
    Database* from = source.GetDatabase();
    if (!from || !from->GetStructDefinition(source.GetIndex()))
        return Struct();
    if (from == this)
        return source;
    // During a copy the first struct of a name stays the first: structs are
    // only appended, so the answer for a source struct does not change.
    const std::pair<const Database*, int> key(from, source.GetIndex());
    if (m_CopyDepth > 0) {
        const auto found = m_ClonedStructs.find(key);
        if (found != m_ClonedStructs.end())
            return GetStruct(found->second);
    }
    const char* name = source.GetName();
    if (!name)
        return Struct();
    const Struct existing = GetStruct(name);
    if (existing.IsValid()) {
        if (m_CopyDepth > 0)
            m_ClonedStructs.emplace(key, existing.GetIndex());
        return existing;
    }
    DeclarationScope scope(*this);
    if (scope.IsTooDeep())
        return Struct();
    // Made before its fields are filled, so that a field leading back to
    // this struct (through an array) finds it by name.
    Struct created = CreateStruct(GetCData(name), source.GetFieldCount());
    if (created.IsValid())
        created.InternalClone(source);
    return created;
}

int Database::CloneField(Database& source, const binary::FieldDefinition& definition)
{
    DeclarationScope scope(*this);
    if (scope.IsTooDeep())
        return -1;
    const FieldType type = TranslateFieldType(source, FieldType(PrimitiveType(definition.m_Type), definition.m_Parameter));
    if (type.m_Type == TYPE_NONE)
        return -1;
    return AllocateArrayField(type.m_Type, type.m_Parameter);
}

Enum Database::CloneEnum(const Enum& source)
{
    Database* from = source.GetDatabase();
    if (!from || !from->GetEnumDefinition(source.GetIndex()))
        return Enum();
    if (from == this)
        return source;
    const char* name = source.GetName();
    if (!name)
        return Enum();
    const Enum existing = GetEnum(name);
    if (existing.IsValid())
        return existing;
    // An enum always gets a list of string names, empty when the source's
    // cannot be copied, so that the image stays valid.
    const Array values = source.GetValues();
    Array copy;
    if (values.IsValid() && values.GetElementType().IsString())
        copy = CloneObject(values);
    if (!copy.IsValid())
        copy = CreateArray(FieldType(TYPE_CSTRING, 0), 0);
    if (!copy.IsValid())
        return Enum();
    return CreateEnumWithArray(name, copy.GetObjectIndex());
}

void Database::CloneDeclarations(Database& source)
{
    if (&source == this)
        return;
    DeclarationScope scope(*this);
    for (int i = 0; i < source.GetStructCount(); ++i)
        CloneStruct(source.GetStruct(i));
    for (int i = 0; i < source.GetEnumCount(); ++i)
        CloneEnum(source.GetEnum(i));
}

void Database::CloneObjectStructs(const Object& source)
{
    if (source.GetDatabase() && source.GetStructIndex() != -1)
        CloneStruct(source.GetStruct());
}

void Database::CloneObjectStructs(const Array& source)
{
    Database* from = source.GetDatabase();
    if (!from || !source.IsValid())
        return;
    const FieldType type = source.GetElementType();
    if (type.m_Type == TYPE_STRUCT)
        CloneStruct(from->GetStruct(type.m_Parameter));
    else if (type.m_Type == TYPE_ENUM || type.m_Type == TYPE_ENUM_BITS)
        CloneEnum(from->GetEnum(type.m_Parameter));
}

void Database::LayOutClonedStructs()
{
    if (m_PendingLayouts.empty())
        return;
    vnstl::vector<int> pending;
    pending.swap(m_PendingLayouts);
    // Nested structs are laid out before the structs that hold them: a struct
    // may be made before a struct nested in it is complete (the nested one
    // refers back to it through an array).
    constexpr uint8_t kComplete = 0, kPending = 1, kLayingOut = 2;
    vnstl::vector<uint8_t> states(m_Structs.GetCount(), kComplete);
    for (int index : pending)
        states[uint32_t(index)] = kPending;
    struct Frame {
        uint32_t m_Struct;
        uint32_t m_Next;
    };
    vnstl::vector<Frame> stack;
    for (int index : pending) {
        if (states[uint32_t(index)] != kPending)
            continue;
        states[uint32_t(index)] = kLayingOut;
        stack.push_back(Frame{uint32_t(index), 0});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const binary::StructDefinition& definition = m_Structs[frame.m_Struct];
            if (frame.m_Next >= definition.m_FieldCount) {
                LayOutStructFields(int(frame.m_Struct));
                states[frame.m_Struct] = kComplete;
                stack.pop_back();
                continue;
            }
            binary::FieldDefinition& field = m_Fields[definition.m_FirstField + frame.m_Next];
            if (field.m_Type == TYPE_STRUCT && field.m_Parameter < states.size()) {
                const uint8_t state = states[field.m_Parameter];
                if (state == kPending) {
                    states[field.m_Parameter] = kLayingOut;
                    stack.push_back(Frame{field.m_Parameter, 0});
                    continue;
                }
                if (state == kLayingOut) {
                    // Only structs of one name declared differently can nest
                    // in a circle; the field is dropped to an empty value.
                    field.m_Type = TYPE_BYTES;
                    field.m_Parameter = 0;
                }
            }
            ++frame.m_Next;
        }
    }
}

void Database::LayOutStructFields(int structIndex)
{
    InvalidateStructMetrics();
    const binary::StructDefinition& definition = m_Structs[uint32_t(structIndex)];
    uint64_t end = 0;
    for (uint32_t i = 0; i < definition.m_FieldCount; ++i) {
        binary::FieldDefinition& field = m_Fields[definition.m_FirstField + i];
        uint32_t size = 0, align = 0;
        if (!GetFieldLayout(FieldType(PrimitiveType(field.m_Type), field.m_Parameter), size, align)) {
            field.m_Type = TYPE_BYTES;
            field.m_Parameter = 0;
        }
        const uint64_t offset = i == 0 ? 0 : AlignUp(end, align);
        // Beyond 16 bits the struct cannot be stored; its layout check
        // then refuses it, and no object of it can be made.
        field.m_Offset = uint16_t(std::min<uint64_t>(offset, 0xFFFF));
        end = offset + size;
    }
    InvalidateStructMetrics();
}

void Struct::InternalClone(const Struct& source)
{
    if (!m_Database || !source.m_Database || *this == source)
        return;
    Database& database = *m_Database;
    Database& from = *source.m_Database;
    const binary::StructDefinition* origin = from.GetStructDefinition(source.m_Index);
    if (!origin || !database.GetStructDefinition(m_Index))
        return;
    Database::DeclarationScope scope(database);
    database.m_PendingLayouts.push_back(m_Index);
    const int count = std::min<int>(origin->m_FieldCount, database.GetStructDefinition(m_Index)->m_FieldCount);
    for (int i = 0; i < count; ++i) {
        const binary::FieldDefinition* sourceField = from.GetFieldDefinition(origin->m_FirstField + i);
        const binary::FieldDefinition field = sourceField ? *sourceField : binary::FieldDefinition{0, 0, 0, 0};
        const char* name = from.GetCData(field.m_Name);
        const int nameIndex = database.GetCData(name ? name : "");
        FieldType type = database.TranslateFieldType(from, FieldType(PrimitiveType(field.m_Type), field.m_Parameter));
        // A field that cannot be translated keeps its name, as an empty value.
        if (type.m_Type == TYPE_NONE || type.m_Parameter < 0 || type.m_Parameter > 0xFFFF)
            type = FieldType(TYPE_BYTES, 0);
        binary::FieldDefinition* target =
            database.GetFieldDefinition(database.GetStructDefinition(m_Index)->m_FirstField + i);
        // The offset is laid out when the outermost declaration is done.
        *target = binary::FieldDefinition{uint16_t(nameIndex < 0 ? 0 : nameIndex), uint16_t(type.m_Type), 0,
                                          uint16_t(type.m_Parameter)};
    }
}

// ---- Objects -------------------------------------------------------------------

Object Database::CloneObject(const Object& source)
{
    Database* from = source.GetDatabase();
    if (!from || !source.IsValid())
        return Object();
    CopyScope scope(*this);
    // An inline struct is copied into an object of its own, but it is not
    // the object its handle names: it has no entry in the clone index.
    const bool whole = source == from->GetObject(source.GetObjectIndex());
    if (whole) {
        const CloneIndex& index = GetCloneIndex(from);
        const auto found = index.find(source.GetObjectIndex());
        if (found != index.end())
            return GetObject(found->second);
    }
    Object copy;
    if (source.GetStructIndex() != -1) {
        const Struct definition = CloneStruct(source.GetStruct());
        if (!definition.IsValid())
            return Object();
        copy = CreateObject(definition);
    } else {
        copy = CreateObject();
    }
    if (copy.GetObjectIndex() == -1)
        return Object();
    // Recorded before it is filled, so that references back to the source
    // met while filling find this copy.
    if (whole)
        GetCloneIndex(from)[source.GetObjectIndex()] = copy.GetObjectIndex();
    m_PendingCopies.push_back(PendingCopy{source, copy, Array(), Array()});
    return copy;
}

Array Database::CloneObject(const Array& source)
{
    Database* from = source.GetDatabase();
    if (!from || !source.IsValid())
        return Array();
    CopyScope scope(*this);
    {
        const CloneIndex& index = GetCloneIndex(from);
        const auto found = index.find(source.GetObjectIndex());
        if (found != index.end())
            return GetArray(found->second);
    }
    const FieldType type = TranslateFieldType(*from, source.GetElementType());
    if (type.m_Type == TYPE_NONE)
        return Array();
    Array copy = CreateArray(type, source.Size());
    if (!copy.IsValid())
        return Array();
    GetCloneIndex(from)[source.GetObjectIndex()] = copy.GetObjectIndex();
    if (type.m_Type == TYPE_OBJECT || type.m_Type == TYPE_ARRAY || type.m_Type == TYPE_STRUCT) {
        m_PendingCopies.push_back(PendingCopy{Object(), Object(), source, copy});
    } else {
        // Without references the elements are copied at once: an enum's
        // value list is read while the copy goes on.
        copy.InternalCloneStructs(source);
        copy.InternalClone(source);
    }
    return copy;
}

void Object::Clone(const Object& source)
{
    if (!m_Database)
        return;
    Database::CopyScope scope(*m_Database);
    InternalCloneStructs(source);
    InternalClone(source);
}

void Object::InternalCloneStructs(const Object& source)
{
    if (!IsValid() || !source.IsValid() || *this == source)
        return;
    Database& database = *m_Database;
    Database& from = *source.m_Database;
    if (vnstl::vector<Database::ClonedField>* fields = database.GetClonedFields(source, *this)) {
        const CloneStructHandle destination(*this, false);
        const CloneStructHandle origin(source, true);
        for (Database::ClonedField& field : *fields) {
            const CloneFieldName key{field.m_SourceName, field.m_Name, &field.m_SourcePlace, &field.m_Place};
            const FieldType sourceType = source.GetField(field.m_Position).GetType();
            if (sourceType.m_Type == TYPE_NONE || destination.GetFieldType(key).m_Type == TYPE_NONE)
                continue;
            if (sourceType.m_Type != TYPE_ARRAY && sourceType.m_Type != TYPE_OBJECT)
                continue;
            Array array;
            origin.Read(key, &array);
            if (sourceType.m_Type == TYPE_ARRAY || array.IsValid()) {
                database.CloneObjectStructs(array);
            } else {
                Object object;
                origin.Read(key, &object);
                database.CloneObjectStructs(object);
            }
        }
        return;
    }
    const int count = source.GetFieldCount();
    for (int i = 0; i < count; ++i) {
        const Field field = source.GetField(i);
        const char* name = field.GetName();
        const FieldType sourceType = field.GetType();
        if (!name || sourceType.m_Type == TYPE_NONE)
            continue;
        if (m_StructIndex == -1) {
            const FieldType type = database.TranslateFieldType(from, sourceType);
            if (type.m_Type == TYPE_NONE)
                continue;
            const bool kept = GetFieldType(name) == type;
            uint8_t* storage = GetDataForWrite(name, type);
            if (!storage)
                continue;
            // A new entry is not initialised: a value that the copy leaves
            // alone must not read as whatever the bytes held.
            if (!kept)
                database.InitializeValue(storage, type);
        } else if (GetFieldType(name).m_Type == TYPE_NONE) {
            // A field this struct does not declare is not copied.
            continue;
        }
        if (sourceType.m_Type == TYPE_ARRAY) {
            database.CloneObjectStructs(source.GetArray(name));
        } else if (sourceType.m_Type == TYPE_OBJECT) {
            const Array array = source.GetArray(name);
            if (array.IsValid())
                database.CloneObjectStructs(array);
            else
                database.CloneObjectStructs(source.GetObject(name));
        }
    }
}

void Object::InternalClone(const Object& source)
{
    if (!IsValid() || !source.IsValid() || *this == source)
        return;
    Database::CopyScope scope(*m_Database);
    if (scope.IsTooDeep())
        return;
    if (vnstl::vector<Database::ClonedField>* fields = m_Database->GetClonedFields(source, *this)) {
        CloneStructHandle destination(*this, false);
        const CloneStructHandle origin(source, true);
        for (Database::ClonedField& field : *fields)
            CopyValue(destination, origin,
                      CloneFieldName{field.m_SourceName, field.m_Name, &field.m_SourcePlace, &field.m_Place});
        return;
    }
    const int count = source.GetFieldCount();
    for (int i = 0; i < count; ++i) {
        const char* name = source.GetField(i).GetName();
        if (name)
            CopyValue(*this, source, name);
    }
}

void Array::InternalCloneStructs(const Array& source)
{
    if (!IsValid() || !source.IsValid() || *this == source)
        return;
    const PrimitiveType type = source.GetElementType().m_Type;
    if (type != TYPE_OBJECT && type != TYPE_ARRAY)
        return;
    const int count = std::min(Size(), source.Size());
    for (int i = 0; i < count; ++i) {
        const Array array = source.GetArray(i);
        if (array.IsValid())
            m_Database->CloneObjectStructs(array);
        else if (type == TYPE_OBJECT)
            m_Database->CloneObjectStructs(source.GetObject(i));
    }
}

void Array::InternalClone(const Array& source)
{
    if (!IsValid() || !source.IsValid() || *this == source)
        return;
    Database::CopyScope scope(*m_Database);
    const int count = std::min(Size(), source.Size());
    if (count == 0)
        return;
    if (m_ElementType == source.GetElementType() && IsPlainValue(m_ElementType.m_Type) &&
        m_Stride == source.GetStride()) {
        // Plain elements of one type: one run of bytes, which lies in one
        // piece of each database's object data.
        uint8_t* first = GetDataForWrite(0, m_ElementType);
        const uint8_t* sourceFirst = source.GetData(0);
        if (first && sourceFirst)
            std::memmove(first, sourceFirst,
                         uint64_t(count - 1) * uint32_t(m_Stride) + m_Database->GetFieldSize(m_ElementType));
        return;
    }
    for (int i = 0; i < count; ++i)
        CopyValue(*this, source, i);
}

} // namespace qf::serialization
