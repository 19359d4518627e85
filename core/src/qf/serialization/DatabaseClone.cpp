// Copying objects between databases: struct and enum declarations are matched
// by name or made anew, strings are interned again, referenced objects are
// copied once each through the clone index, and enum values travel by name.
#include "qf/serialization/Database.h"

#include "qf/serialization/DataAccess.h"
#include "qf/serialization/EntryIterator.h"
#include "qf/serialization/TypeConversion.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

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

// An entry of an ad-hoc object copied by plan: where its value lies in the
// source object and in the copy (from each object's first byte), and its
// definition in each.
struct CloneEntry {
    uint32_t m_SourceOffset;
    uint32_t m_Offset;
    binary::FieldDefinition m_SourceDefinition;
    binary::FieldDefinition m_Definition;
};

// An ad-hoc object whose entries are named by their place in a plan rather
// than by text: the entry a lookup by name would find, found once. Offers
// what CopyValue asks of a handle; the value is fetched afresh at every
// access, as copying referenced objects grows the object data.
class CloneEntryHandle {
public:
    CloneEntryHandle(const Object& object, bool isSource) : m_Object(object), m_IsSource(isSource) {}

    Database* GetDatabase() const { return m_Object.GetDatabase(); }

    FieldType GetFieldType(const CloneEntry* key) const
    {
        const binary::FieldDefinition& definition = Definition(key);
        return Lookup(key) ? FieldType(PrimitiveType(definition.m_Type), definition.m_Parameter) : FieldType();
    }
    const uint8_t* GetData(const CloneEntry* key) const { return Lookup(key); }
    uint8_t* GetDataForWrite(const CloneEntry* key, FieldType type)
    {
        // CopyValue writes only the entry's own type, which an ad-hoc object
        // keeps in place.
        return GetFieldType(key) == type ? Lookup(key) : nullptr;
    }

    template <class T>
    bool Read(const CloneEntry* key, T* out) const
    {
        const uint8_t* stored = Lookup(key);
        if (!stored)
            return false;
        const binary::FieldDefinition& definition = Definition(key);
        const FieldType type(PrimitiveType(definition.m_Type), definition.m_Parameter);
        return internal::TypeConversion::Read(m_Object.GetDatabase(), m_Object.GetObjectIndex(), 0, stored, type, out);
    }
    template <class T>
    bool Set(const CloneEntry* key, const T& value, FieldType type)
    {
        uint8_t* storage = GetDataForWrite(key, type);
        return storage && internal::TypeConversion::Write(m_Object.GetDatabase(), storage, type, value);
    }

private:
    const binary::FieldDefinition& Definition(const CloneEntry* key) const
    {
        return m_IsSource ? key->m_SourceDefinition : key->m_Definition;
    }
    uint8_t* Lookup(const CloneEntry* key) const
    {
        if (!m_Object.IsValid())
            return nullptr;
        Database& database = *m_Object.GetDatabase();
        const binary::ObjectHeaderDefinition* header = database.GetObjectHeader(m_Object.GetObjectIndex());
        const binary::FieldDefinition& definition = Definition(key);
        const uint32_t offset = m_IsSource ? key->m_SourceOffset : key->m_Offset;
        return database.GetObjectData(
            uint64_t(header->GetOffset()) + offset,
            database.GetFieldSize(FieldType(PrimitiveType(definition.m_Type), definition.m_Parameter)));
    }

    Object m_Object;
    bool m_IsSource;
};

} // namespace

// ---- Copying by plan ------------------------------------------------------------

// What copying one struct body into another does, worked out once per pair
// of structs: each field the two share by name becomes a step, in the order
// of the source's fields (the order in which objects and strings are then
// made here, as a field-by-field copy makes them). Neighbouring plain values
// of one type at the same distance in both bodies become one block.
struct Database::CopyPlan {
    struct Step {
        enum Kind : uint8_t { kBytes, kConvert, kString, kEmptyString, kReference, kEnum, kStruct, kField };
        Kind m_Kind;
        FieldType m_Type;
        FieldType m_SourceType;
        uint32_t m_SourceOffset;
        uint32_t m_Offset;
        // Bytes of a block; for a field copied through the handles, its
        // position in m_Fields.
        uint32_t m_Size;
        CopyPlan* m_Inner;
    };
    int m_SourceStruct = -1;
    int m_Struct = -1;
    uint32_t m_SourceSize = 0;
    uint32_t m_Size = 0;
    vnstl::vector<Step> m_Steps;
    // The fields copied value by value through the handles: what no step of
    // its own covers (bulk items, inline structs read from references).
    vnstl::vector<ClonedField> m_Fields;
};

struct Database::CopySource {
    static constexpr int kUnknown = -2;
    // What a copy needs of one source struct, found when an object of it is
    // first met: a whole database's copy meets the same few structs
    // thousands of times.
    struct StructCopy {
        // The struct here that receives it; -1 when the source struct does
        // not lay out or has no counterpart.
        int m_Struct = kUnknown;
        bool m_SourceValid = false;
        // The alignment of m_Struct and the bytes of a new object of it
        // (its header, then a copy of the initial body, as the database's
        // own may move as structs are added), for making copies without
        // asking for them at every object; m_Made is false when the struct
        // does not lay out here.
        bool m_Made = false;
        uint32_t m_Align = 0;
        vnstl::vector<uint8_t> m_Object;
        // The plan last found for it and the struct it copies into.
        int m_PlanStruct = -1;
        CopyPlan* m_Plan = nullptr;
    };
    Database* m_From = nullptr;
    bool m_Planned = false;
    // Source string index to the index of the same text here; kUnknown
    // until first met.
    vnstl::vector<int> m_Strings;
    std::map<std::pair<int, int>, std::unique_ptr<CopyPlan>> m_Plans;
    // By source struct index.
    vnstl::vector<StructCopy> m_Structs;
    // By source string index: whether it is the first string of its text
    // (kUnknown until asked), as an ad-hoc entry's name must be to be
    // copied by plan.
    vnstl::vector<int8_t> m_FirstNames;
    // The clone index for this source, once asked for (BeginClone forgets it).
    CloneIndex* m_CloneIndex = nullptr;
};

struct Database::CopyState {
    std::map<const Database*, CopySource> m_Sources;
    // The last source asked for: one copy nearly always has one.
    const Database* m_LastFrom = nullptr;
    CopySource* m_Last = nullptr;
};

Database::CopySource* Database::GetPlannedSource(const Database* source)
{
    if (m_CopyDepth == 0 || !source || source == this)
        return nullptr;
    if (!m_CopyState)
        m_CopyState = std::make_shared<CopyState>();
    CopyState& state = *m_CopyState;
    if (state.m_LastFrom == source)
        return state.m_Last && state.m_Last->m_Planned ? state.m_Last : nullptr;
    const auto [entry, added] = state.m_Sources.try_emplace(source);
    CopySource& planned = entry->second;
    if (added) {
        Database& from = *const_cast<Database*>(source);
        planned.m_From = &from;
        bool complete = true;
        for (int i = 0; complete && i < from.GetStructCount(); ++i) {
            const char* name = from.GetStruct(i).GetName();
            complete = name && GetStruct(name).IsValid();
        }
        for (int i = 0; complete && i < from.GetEnumCount(); ++i) {
            const char* name = from.GetEnum(i).GetName();
            complete = name && GetEnum(name).IsValid();
        }
        planned.m_Planned = complete;
        if (complete) {
            planned.m_Strings.assign(from.m_StringHeaders.GetCount(), CopySource::kUnknown);
            planned.m_FirstNames.assign(from.m_StringHeaders.GetCount(), int8_t(CopySource::kUnknown));
            planned.m_Structs.resize(from.m_Structs.GetCount());
        }
    }
    state.m_LastFrom = source;
    state.m_Last = &planned;
    return planned.m_Planned ? &planned : nullptr;
}

Database::CopyPlan* Database::GetCopyPlan(CopySource& source, int sourceStruct, int structIndex, int depth)
{
    CopySource::StructCopy* known =
        sourceStruct >= 0 && uint32_t(sourceStruct) < source.m_Structs.size() ? &source.m_Structs[uint32_t(sourceStruct)]
                                                                              : nullptr;
    if (known && known->m_Plan && known->m_PlanStruct == structIndex)
        return known->m_Plan;
    const std::pair<int, int> key(sourceStruct, structIndex);
    const auto found = source.m_Plans.find(key);
    if (found != source.m_Plans.end()) {
        // A plan still being made is null here and is not remembered.
        if (known && found->second) {
            known->m_PlanStruct = structIndex;
            known->m_Plan = found->second.get();
        }
        return found->second.get();
    }
    if (depth > kMaxCloneDepth)
        return nullptr;
    // Recorded empty first: a pair met again while its plan is made (only a
    // damaged source nests so) is copied through the handles.
    std::unique_ptr<CopyPlan>& slot = source.m_Plans[key];
    Database& from = *source.m_From;
    const binary::StructDefinition* origin = from.GetStructDefinition(sourceStruct);
    const binary::StructDefinition* target = GetStructDefinition(structIndex);
    if (!origin || !target || !from.IsValidFieldType(FieldType(TYPE_STRUCT, sourceStruct)) ||
        !IsValidFieldType(FieldType(TYPE_STRUCT, structIndex)))
        return nullptr;
    auto plan = std::make_unique<CopyPlan>();
    plan->m_SourceStruct = sourceStruct;
    plan->m_Struct = structIndex;
    plan->m_SourceSize = from.GetFieldSize(FieldType(TYPE_STRUCT, sourceStruct));
    plan->m_Size = GetFieldSize(FieldType(TYPE_STRUCT, structIndex));
    // A field is found by the first string of its name in each database, and
    // by the first field of that name in each struct, as lookups by name do.
    const auto firstNamed = [](Database& database, const binary::StructDefinition& definition,
                               int name) -> const binary::FieldDefinition* {
        for (uint32_t i = 0; i < definition.m_FieldCount; ++i) {
            const binary::FieldDefinition* field = database.GetFieldDefinition(int(definition.m_FirstField + i));
            if (field && field->m_Name == name)
                return field;
        }
        return nullptr;
    };
    using Step = CopyPlan::Step;
    for (uint32_t i = 0; i < origin->m_FieldCount; ++i) {
        const binary::FieldDefinition* field = from.GetFieldDefinition(int(origin->m_FirstField + i));
        const char* name = field ? from.GetCData(field->m_Name) : nullptr;
        if (!name)
            continue;
        const int sourceName = from.GetCDataIfExists(name);
        const int destinationName = GetCDataIfExists(name);
        if (sourceName < 0 || destinationName < 0)
            continue;
        const binary::FieldDefinition* sourceField = firstNamed(from, *origin, sourceName);
        const binary::FieldDefinition* destinationField = firstNamed(*this, *target, destinationName);
        if (!sourceField || !destinationField)
            continue;
        const FieldType sourceType(PrimitiveType(sourceField->m_Type), sourceField->m_Parameter);
        const FieldType type(PrimitiveType(destinationField->m_Type), destinationField->m_Parameter);
        if (sourceType.m_Type == TYPE_NONE || type.m_Type == TYPE_NONE)
            continue;
        const bool sourceIsReference = sourceType.m_Type == TYPE_OBJECT || sourceType.m_Type == TYPE_ARRAY;
        Step step{Step::kField, type, sourceType, sourceField->m_Offset, destinationField->m_Offset, 0, nullptr};
        switch (type.m_Type) {
        case TYPE_STRING:
        case TYPE_SYMBOL:
        case TYPE_CSTRING:
            step.m_Kind = sourceType.IsString() ? Step::kString : Step::kEmptyString;
            break;
        case TYPE_OBJECT:
        case TYPE_ARRAY:
            if (sourceIsReference)
                step.m_Kind = Step::kReference;
            break;
        case TYPE_STRUCT:
            if (sourceType.m_Type == TYPE_STRUCT) {
                step.m_Inner = GetCopyPlan(source, sourceType.m_Parameter, type.m_Parameter, depth + 1);
                if (step.m_Inner)
                    step.m_Kind = Step::kStruct;
            }
            break;
        case TYPE_ENUM:
        case TYPE_ENUM_BITS:
            step.m_Kind = Step::kEnum;
            break;
        case TYPE_BULK:
            break;
        default:
            step.m_Kind = type == sourceType ? Step::kBytes : Step::kConvert;
            step.m_Size = GetFieldSize(type);
            break;
        }
        if (step.m_Kind == Step::kField) {
            step.m_Size = uint32_t(plan->m_Fields.size());
            plan->m_Fields.push_back(ClonedField{int(i), sourceName, destinationName, {}, {}});
        }
        if (step.m_Kind == Step::kBytes && !plan->m_Steps.empty()) {
            Step& last = plan->m_Steps.back();
            if (last.m_Kind == Step::kBytes && last.m_SourceOffset + last.m_Size == step.m_SourceOffset &&
                last.m_Offset + last.m_Size == step.m_Offset) {
                last.m_Size += step.m_Size;
                continue;
            }
        }
        plan->m_Steps.push_back(step);
    }
    slot = std::move(plan);
    return slot.get();
}

int Database::CopyString(CopySource& source, int index)
{
    int* known = index >= 0 && uint32_t(index) < source.m_Strings.size() ? &source.m_Strings[uint32_t(index)] : nullptr;
    if (known && *known != CopySource::kUnknown)
        return *known;
    // A source index that names no string copies as the empty text.
    const char* text = source.m_From->GetCData(index);
    const int copy = GetCData(text ? text : "");
    if (known)
        *known = copy;
    return copy;
}

Database::CloneIndex& Database::GetCloneIndex(CopySource& source)
{
    if (!source.m_CloneIndex)
        source.m_CloneIndex = &GetCloneIndex(source.m_From);
    return *source.m_CloneIndex;
}

int Database::CloneStructuredReference(CopySource& source, int reference,
                                       const binary::ObjectHeaderDefinition& header)
{
    // What GetObject and then CloneObject do for a structured object, with
    // what they ask of its struct found once per struct.
    Database& from = *source.m_From;
    if (!from.IsObjectAlive(reference))
        return -1;
    const uint8_t* start = from.GetObjectData(header.GetOffset(), binary::kStructuredObjectHeaderSize);
    const int sourceStruct = start ? LoadValue<uint16_t>(start) : -1;
    if (sourceStruct < 0 || uint32_t(sourceStruct) >= source.m_Structs.size())
        return -1;
    CopySource::StructCopy& known = source.m_Structs[uint32_t(sourceStruct)];
    if (known.m_Struct == CopySource::kUnknown) {
        known.m_SourceValid = from.IsValidFieldType(FieldType(TYPE_STRUCT, sourceStruct));
        const Struct definition = known.m_SourceValid ? CloneStruct(from.GetStruct(sourceStruct)) : Struct();
        known.m_Struct = definition.IsValid() ? definition.GetIndex() : -1;
        // A planned source declares nothing here, so the layout and the
        // initial body hold for the whole copy.
        uint32_t size = 0;
        if (known.m_Struct >= 0 && known.m_Struct <= 0xFFFF &&
            GetFieldLayout(FieldType(TYPE_STRUCT, known.m_Struct), size, known.m_Align)) {
            const vnstl::vector<uint8_t>& initial = GetInitialBody(known.m_Struct);
            known.m_Made = initial.size() == size;
            if (known.m_Made) {
                known.m_Object.resize(binary::kStructuredObjectHeaderSize);
                StoreValue<uint16_t>(known.m_Object.data(), uint16_t(known.m_Struct));
                known.m_Object.insert(known.m_Object.end(), initial.begin(), initial.end());
            }
        }
    }
    if (!known.m_SourceValid)
        return -1;
    CloneIndex& index = GetCloneIndex(source);
    const int found = index.Find(reference);
    if (found >= 0)
        return GetObject(found).GetObjectIndex();
    if (known.m_Struct < 0)
        return -1;
    const int copy = known.m_Made
                         ? CreateStructuredObject(known.m_Align, known.m_Object)
                         : CreateObject(Struct(this, known.m_Struct)).GetObjectIndex();
    if (copy == -1)
        return -1;
    index.Set(reference, copy);
    QueueCopy(&from, reference, sourceStruct, 0, copy, known.m_Struct, false);
    return copy;
}

bool Database::CopyReference(CopySource& source, FieldType type, FieldType sourceType, int32_t reference,
                             int32_t& copy)
{
    Database& from = *source.m_From;
    const binary::ObjectHeaderDefinition* header = from.GetObjectHeader(reference);
    if (!header) {
        // No object (most references of a save are empty): what the handles
        // read for it, without making them.
        if (type.m_Type != TYPE_ARRAY && sourceType.m_Type != TYPE_OBJECT)
            return false;
        copy = -1;
        return true;
    }
    // Only an array object reads as an array: others skip the handle.
    const uint32_t kind = header->GetKind();
    if (kind == binary::OBJECT_ARRAY) {
        const Array array = from.GetArray(reference);
        if (array.IsValid()) {
            copy = CloneObject(array).GetObjectIndex();
            return true;
        }
    }
    if (type.m_Type == TYPE_ARRAY) {
        copy = Array().GetObjectIndex();
        return true;
    }
    if (sourceType.m_Type != TYPE_OBJECT)
        return false;
    if (kind == binary::OBJECT_STRUCTURED) {
        copy = CloneStructuredReference(source, reference, *header);
        return true;
    }
    const Object object = from.GetObject(reference);
    copy = object.IsValid() ? CloneObject(object).GetObjectIndex() : Object().GetObjectIndex();
    return true;
}

void Database::CopyByPlan(CopySource& source, const CopyPlan& plan, int sourceObject, int sourcePosition, int object,
                          int position, int depth)
{
    Database& from = *source.m_From;
    const binary::ObjectHeaderDefinition* sourceHeader = from.GetObjectHeader(sourceObject);
    const binary::ObjectHeaderDefinition* header = GetObjectHeader(object);
    if (!sourceHeader || !header || sourcePosition < 0 || position < 0)
        return;
    const uint32_t sourceHeaderSize = GetObjectHeaderSize(sourceHeader->GetKind());
    const uint32_t headerSize = GetObjectHeaderSize(header->GetKind());
    if (sourceHeaderSize == 0 || headerSize == 0)
        return;
    const uint8_t* sourceBody = from.GetObjectData(
        uint64_t(sourceHeader->GetOffset()) + sourceHeaderSize + uint32_t(sourcePosition), plan.m_SourceSize);
    // The body here is fetched afresh after every step that may copy
    // objects: the object data grows, and may move.
    const uint64_t bodyOffset = uint64_t(header->GetOffset()) + headerSize + uint32_t(position);
    uint8_t* body = GetObjectData(bodyOffset, plan.m_Size);
    if (!sourceBody || !body)
        return;
    using Step = CopyPlan::Step;
    for (const Step& step : plan.m_Steps) {
        const uint8_t* stored = sourceBody + step.m_SourceOffset;
        uint8_t* storage = body + step.m_Offset;
        switch (step.m_Kind) {
        case Step::kBytes:
            // Most blocks are one value: copied by a move of its width rather
            // than a call.
            switch (step.m_Size) {
            case 4:
                std::memcpy(storage, stored, 4);
                break;
            case 8:
                std::memcpy(storage, stored, 8);
                break;
            default:
                std::memcpy(storage, stored, step.m_Size);
                break;
            }
            break;
        case Step::kConvert:
            internal::TypeConversion::ConvertNumeric(storage, step.m_Type, stored, step.m_SourceType);
            break;
        case Step::kString:
        case Step::kEmptyString: {
            // A text met before is looked up here, without the call.
            const uint16_t sourceIndex = LoadValue<uint16_t>(stored);
            const int known = step.m_Kind == Step::kString && sourceIndex < source.m_Strings.size()
                                  ? source.m_Strings[sourceIndex]
                                  : CopySource::kUnknown;
            const int index = known != CopySource::kUnknown ? known
                              : step.m_Kind == Step::kString ? CopyString(source, sourceIndex)
                                                             : GetCData("");
            if (index >= 0 && index <= 0xFFFF)
                StoreValue<uint16_t>(storage, uint16_t(index));
            break;
        }
        case Step::kReference: {
            int32_t copy = -1;
            const uint32_t dataBefore = m_ObjectData.GetCount();
            const bool copied =
                CopyReference(source, step.m_Type, step.m_SourceType, LoadValue<int32_t>(stored), copy);
            // The object data moves only as it grows: an empty reference, or
            // one to an object copied before, leaves the body where it was.
            if (m_ObjectData.GetCount() != dataBefore) {
                body = GetObjectData(bodyOffset, plan.m_Size);
                if (!body)
                    return;
            }
            if (copied)
                StoreValue<int32_t>(body + step.m_Offset, copy);
            break;
        }
        case Step::kEnum: {
            const bool isEnum = step.m_SourceType.m_Type == TYPE_ENUM || step.m_SourceType.m_Type == TYPE_ENUM_BITS;
            // Only an enum's value is read: any other source translates to
            // no value whatever it holds.
            StoreValue<int32_t>(storage, TranslateEnumValue(*this, step.m_Type, from, step.m_SourceType,
                                                            isEnum ? LoadValue<int32_t>(stored) : 0));
            break;
        }
        case Step::kStruct:
            if (depth < kMaxCloneDepth)
                CopyByPlan(source, *step.m_Inner, sourceObject, sourcePosition + int(step.m_SourceOffset), object,
                           position + int(step.m_Offset), depth + 1);
            body = GetObjectData(bodyOffset, plan.m_Size);
            if (!body)
                return;
            break;
        case Step::kField: {
            ClonedField& field = const_cast<CopyPlan&>(plan).m_Fields[step.m_Size];
            CloneStructHandle destination(Object(*this, object, plan.m_Struct, position), false);
            const CloneStructHandle origin(Object(from, sourceObject, plan.m_SourceStruct, sourcePosition), true);
            CopyValue(destination, origin,
                      CloneFieldName{field.m_SourceName, field.m_Name, &field.m_SourcePlace, &field.m_Place});
            body = GetObjectData(bodyOffset, plan.m_Size);
            if (!body)
                return;
            break;
        }
        }
    }
}

bool Database::CopyArrayByPlan(CopySource& source, const Array& origin, const Array& copy, int count)
{
    Database& from = *source.m_From;
    const FieldType type = copy.GetElementType();
    const FieldType sourceType = origin.GetElementType();
    const auto isReference = [](FieldType value) { return value.m_Type == TYPE_OBJECT || value.m_Type == TYPE_ARRAY; };
    const bool references = isReference(type) && isReference(sourceType);
    const bool strings = type.IsString() && sourceType.IsString();
    CopyPlan* plan = type.m_Type == TYPE_STRUCT && sourceType.m_Type == TYPE_STRUCT
                         ? GetCopyPlan(source, sourceType.m_Parameter, type.m_Parameter, 1)
                         : nullptr;
    if (count <= 0 || (!references && !strings && !plan))
        return false;
    const uint32_t sourceStride = uint32_t(origin.GetStride());
    const uint32_t stride = uint32_t(copy.GetStride());
    if (plan) {
        for (int i = 0; i < count; ++i)
            CopyByPlan(source, *plan, origin.GetObjectIndex(), int(uint32_t(i) * sourceStride), copy.GetObjectIndex(),
                       int(uint32_t(i) * stride), 1);
        return true;
    }
    const binary::ObjectHeaderDefinition* sourceHeader = from.GetObjectHeader(origin.GetObjectIndex());
    const binary::ObjectHeaderDefinition* header = GetObjectHeader(copy.GetObjectIndex());
    if (!sourceHeader || !header)
        return false;
    const uint8_t* sourceFirst =
        from.GetObjectData(uint64_t(sourceHeader->GetOffset()) + binary::kArrayObjectHeaderSize,
                           uint64_t(count - 1) * sourceStride + from.GetFieldSize(sourceType));
    // Fetched afresh after each copied reference: the object data may move.
    const uint64_t firstOffset = uint64_t(header->GetOffset()) + binary::kArrayObjectHeaderSize;
    const uint64_t extent = uint64_t(count - 1) * stride + GetFieldSize(type);
    uint8_t* first = GetObjectData(firstOffset, extent);
    if (!sourceFirst || !first)
        return false;
    for (int i = 0; i < count; ++i) {
        const uint8_t* stored = sourceFirst + uint64_t(i) * sourceStride;
        if (strings) {
            const int index = CopyString(source, LoadValue<uint16_t>(stored));
            if (index >= 0 && index <= 0xFFFF)
                StoreValue<uint16_t>(first + uint64_t(i) * stride, uint16_t(index));
            continue;
        }
        int32_t value = -1;
        const bool copied = CopyReference(source, type, sourceType, LoadValue<int32_t>(stored), value);
        first = GetObjectData(firstOffset, extent);
        if (!first)
            return true;
        if (copied)
            StoreValue<int32_t>(first + uint64_t(i) * stride, value);
    }
    return true;
}

bool Database::CopyUnstructuredByPlan(CopySource& source, int sourceObject, int object)
{
    Database& from = *source.m_From;
    const binary::ObjectHeaderDefinition* sourceHeader = from.GetObjectHeader(sourceObject);
    binary::ObjectHeaderDefinition* header = GetObjectHeader(object);
    if (!sourceHeader || !header || sourceHeader->GetKind() != binary::OBJECT_UNSTRUCTURED ||
        header->GetKind() != binary::OBJECT_UNSTRUCTURED || !from.IsObjectAlive(sourceObject) ||
        !IsObjectAlive(object))
        return false;
    uint32_t used = 0;
    const uint8_t* bytes = GetObjectBytes(header, used);
    if (!bytes || used != binary::kUnstructuredObjectHeaderSize || LoadValue<uint16_t>(bytes) != 0)
        return false;
    uint32_t sourceUsed = 0;
    const uint8_t* sourceBytes = from.GetObjectBytes(sourceHeader, sourceUsed);
    if (!sourceBytes)
        return false;

    // The live entries that a walk by position visits (as many as the
    // object counts), each of which a lookup by its name text must find.
    vnstl::vector<CloneEntry> entries;
    const int count = LoadValue<uint16_t>(sourceBytes);
    entries.reserve(uint32_t(count));
    internal::EntryIterator walk(from, sourceBytes, sourceHeader->GetOffset(), sourceUsed);
    internal::UnstructuredEntry entry;
    int live = 0;
    while (live < count && walk.Next(entry)) {
        if (!entry.IsLive())
            continue;
        ++live;
        const int name = entry.m_Definition.m_Name;
        if (!from.GetCData(name) || entry.m_Definition.m_Type == TYPE_NONE)
            continue;
        int8_t& first = source.m_FirstNames[uint32_t(name)];
        if (first == int8_t(CopySource::kUnknown))
            first = from.GetCDataIfExists(from.GetCData(name)) == name ? 1 : 0;
        if (first != 1)
            return false;
        for (const CloneEntry& earlier : entries)
            if (earlier.m_SourceDefinition.m_Name == name)
                return false;
        entries.push_back(CloneEntry{entry.m_ValueOffset, 0, entry.m_Definition, {}});
    }

    // The copy's entries, made in the source's order and initialised, as
    // InternalCloneStructs makes them; the source's structs and enums all
    // have namesakes here, so that nothing else is declared.
    size_t made = 0;
    for (CloneEntry& planned : entries) {
        const binary::FieldDefinition& definition = planned.m_SourceDefinition;
        const FieldType type =
            TranslateFieldType(from, FieldType(PrimitiveType(definition.m_Type), definition.m_Parameter));
        if (type.m_Type == TYPE_NONE)
            continue;
        const int name = CopyString(source, definition.m_Name);
        uint8_t* storage = name < 0 ? nullptr : AddUnstructuredObjectField(header, name, type);
        if (!storage)
            continue;
        InitializeValue(storage, type);
        const uint8_t* start = GetObjectData(header->GetOffset(), binary::kUnstructuredObjectHeaderSize);
        planned.m_Offset = uint32_t(storage - start);
        planned.m_Definition = binary::FieldDefinition{uint16_t(name), uint16_t(type.m_Type), uint16_t(planned.m_Offset),
                                                       uint16_t(type.m_Parameter)};
        entries[made++] = planned;
    }
    entries.resize(made);

    // The values, in the source's order, as InternalClone copies them.
    CloneEntryHandle destination(Object(*this, object, -1, 0), false);
    const CloneEntryHandle origin(Object(from, sourceObject, -1, 0), true);
    for (const CloneEntry& planned : entries)
        CopyValue(destination, origin, &planned);
    return true;
}

void Database::QueueCopy(Database* from, int source, int sourceStruct, int sourcePosition, int copy, int copyStruct,
                         bool isArray)
{
    // Written field by field where it is kept: an entry built aside and then
    // copied in is read back in wider pieces than it was written, which
    // stalls every queueing of a whole database's copy.
    PendingCopy& pending = m_PendingCopies.emplace_back();
    pending.m_From = from;
    pending.m_Source = source;
    pending.m_SourceStruct = sourceStruct;
    pending.m_SourcePosition = sourcePosition;
    pending.m_Copy = copy;
    pending.m_CopyStruct = copyStruct;
    pending.m_IsArray = isArray;
}

// ---- Scopes ------------------------------------------------------------------

class Database::CopyScope {
public:
    explicit CopyScope(Database& database) : m_Database(database)
    {
        m_Database.CountWrite();
        ++m_Database.m_CopyDepth;
    }
    ~CopyScope()
    {
        if (m_Database.m_CopyDepth == 1) {
            m_Database.FinishCopies();
            m_Database.m_ClonedFields.clear();
            m_Database.m_ClonedStructs.clear();
            m_Database.m_CopyState.reset();
        }
        // The queued copies were written after the count rose at the start.
        m_Database.CountWrite();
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
    explicit DeclarationScope(Database& database) : m_Database(database)
    {
        m_Database.CountWrite();
        ++m_Database.m_DeclarationDepth;
    }
    ~DeclarationScope()
    {
        if (m_Database.m_DeclarationDepth == 1)
            m_Database.LayOutClonedStructs();
        m_Database.CountWrite();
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
    // The planned source last asked for is kept: the copy state stays while
    // the list is filled (only the outermost scope's end drops it). The list
    // is filled while that scope still counts, so the scopes of copies made
    // meanwhile end without filling: no entry needs a scope of its own.
    const Database* lastFrom = nullptr;
    CopySource* lastPlanned = nullptr;
    for (size_t i = 0; i < m_PendingCopies.size(); ++i) {
        const PendingCopy pending = m_PendingCopies[i];
        if (pending.m_IsArray) {
            Array copy = GetArray(pending.m_Copy);
            const Array source(*pending.m_From, pending.m_Source);
            copy.InternalCloneStructs(source);
            copy.InternalClone(source);
        } else {
            // Between structs of a planned source: what InternalClone does,
            // without its passes over the handles.
            if (pending.m_SourceStruct != -1 && pending.m_CopyStruct != -1 &&
                pending.m_From->IsObjectAlive(pending.m_Source) && IsObjectAlive(pending.m_Copy)) {
                if (pending.m_From != lastFrom) {
                    lastFrom = pending.m_From;
                    lastPlanned = GetPlannedSource(lastFrom);
                }
                if (CopySource* planned = lastPlanned) {
                    // The plan that the source struct last used, else the one found by pair.
                    CopyPlan* plan = nullptr;
                    if (uint32_t(pending.m_SourceStruct) < planned->m_Structs.size()) {
                        const CopySource::StructCopy& known = planned->m_Structs[uint32_t(pending.m_SourceStruct)];
                        if (known.m_PlanStruct == pending.m_CopyStruct)
                            plan = known.m_Plan;
                    }
                    if (!plan)
                        plan = GetCopyPlan(*planned, pending.m_SourceStruct, pending.m_CopyStruct, 0);
                    if (plan) {
                        CopyByPlan(*planned, *plan, pending.m_Source, pending.m_SourcePosition, pending.m_Copy, 0, 0);
                        continue;
                    }
                }
            }
            if (pending.m_SourceStruct == -1 && pending.m_CopyStruct == -1) {
                if (pending.m_From != lastFrom) {
                    lastFrom = pending.m_From;
                    lastPlanned = GetPlannedSource(lastFrom);
                }
                if (CopySource* planned = lastPlanned) {
                    if (CopyUnstructuredByPlan(*planned, pending.m_Source, pending.m_Copy))
                        continue;
                }
            }
            Object copy(*this, pending.m_Copy, pending.m_CopyStruct, 0);
            const Object source(*pending.m_From, pending.m_Source, pending.m_SourceStruct, pending.m_SourcePosition);
            copy.InternalCloneStructs(source);
            copy.InternalClone(source);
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

void Database::CloneIndex::SetOutsideOrForget(int source, int copy)
{
    if (source < 0)
        return;
    if (uint32_t(source) >= m_Copies.size()) {
        if (copy < 0)
            return;
        m_Copies.resize(std::max<size_t>(uint32_t(source) + 1, m_Copies.size() * 2), -1);
    }
    int& entry = m_Copies[uint32_t(source)];
    m_Count += (entry < 0 && copy >= 0) ? 1 : 0;
    m_Count -= (entry >= 0 && copy < 0) ? 1 : 0;
    entry = copy < 0 ? -1 : copy;
}

int Database::CloneIndex::at(int source) const
{
    const int copy = Find(source);
    if (copy < 0)
        throw std::out_of_range("no copy of this object");
    return copy;
}

void Database::CloneIndex::Reserve(uint32_t count)
{
    if (count > m_Copies.size())
        m_Copies.resize(count, -1);
}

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
    if (m_CopyState)
        for (auto& [from, planned] : m_CopyState->m_Sources)
            planned.m_CloneIndex = nullptr;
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
        const int found = GetCloneIndex(from).Find(source.GetObjectIndex());
        if (found >= 0)
            return GetObject(found);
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
        GetCloneIndex(from).Set(source.GetObjectIndex(), copy.GetObjectIndex());
    QueueCopy(from, source.GetObjectIndex(), source.GetStructIndex(), source.GetDataOffset(), copy.GetObjectIndex(),
              copy.GetStructIndex(), false);
    return copy;
}

Array Database::CloneObject(const Array& source)
{
    Database* from = source.GetDatabase();
    if (!from || !source.IsValid())
        return Array();
    CopyScope scope(*this);
    {
        const int found = GetCloneIndex(from).Find(source.GetObjectIndex());
        if (found >= 0)
            return GetArray(found);
    }
    const FieldType type = TranslateFieldType(*from, source.GetElementType());
    if (type.m_Type == TYPE_NONE)
        return Array();
    Array copy = CreateArray(type, source.Size());
    if (!copy.IsValid())
        return Array();
    GetCloneIndex(from).Set(source.GetObjectIndex(), copy.GetObjectIndex());
    if (type.m_Type == TYPE_OBJECT || type.m_Type == TYPE_ARRAY || type.m_Type == TYPE_STRUCT) {
        QueueCopy(from, source.GetObjectIndex(), -1, 0, copy.GetObjectIndex(), -1, true);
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
    Database* from = source.GetDatabase();
    if (from && from != m_Database && source.GetObjectIndex() == 0) {
        // Copying another database's root copies about the whole database:
        // room for it is made once rather than by growing step by step. An
        // ad-hoc object moves to the end of the data as each copied field
        // joins it, so the copy's data outgrows the source's.
        m_Database->m_ObjectData.Reserve(2 * from->m_ObjectData.GetCount());
        m_Database->m_PendingCopies.reserve(m_Database->m_PendingCopies.size() + from->m_ObjectHeaders.GetCount());
        m_Database->GetCloneIndex(from).Reserve(from->m_ObjectHeaders.GetCount());
    }
    if (m_StructIndex == -1 && source.m_StructIndex == -1) {
        if (Database::CopySource* planned = m_Database->GetPlannedSource(from)) {
            if (m_Database->CopyUnstructuredByPlan(*planned, source.m_ObjectIndex, m_ObjectIndex))
                return;
        }
    }
    InternalCloneStructs(source);
    InternalClone(source);
}

void Object::InternalCloneStructs(const Object& source)
{
    if (!IsValid() || !source.IsValid() || *this == source)
        return;
    Database& database = *m_Database;
    Database& from = *source.m_Database;
    // Every struct and enum it could name has a namesake here already.
    if (m_StructIndex != -1 && source.m_StructIndex != -1 && database.GetPlannedSource(&from))
        return;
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
    if (m_StructIndex != -1 && source.m_StructIndex != -1) {
        if (Database::CopySource* planned = m_Database->GetPlannedSource(source.m_Database)) {
            if (Database::CopyPlan* plan = m_Database->GetCopyPlan(*planned, source.m_StructIndex, m_StructIndex, 0)) {
                m_Database->CopyByPlan(*planned, *plan, source.m_ObjectIndex, source.m_Position, m_ObjectIndex,
                                       m_Position, 0);
                return;
            }
        }
    }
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
    // Every struct and enum it could name has a namesake here already.
    if (m_Database->GetPlannedSource(source.GetDatabase()))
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
    if (Database::CopySource* planned = m_Database->GetPlannedSource(source.GetDatabase())) {
        if (m_Database->CopyArrayByPlan(*planned, source, *this, count))
            return;
    }
    for (int i = 0; i < count; ++i)
        CopyValue(*this, source, i);
}

} // namespace qf::serialization
