// Every live object is walked once: ad-hoc entries, struct bodies (inline
// structs with a stack of our own, so that deep nesting cannot exhaust the
// thread's stack) and array elements. The place of a value is put into words
// only when the value names nothing.
#include "ValueChecker.h"

#include "qf/serialization/Binary.h"
#include "qf/serialization/DataAccess.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/EntryIterator.h"

#include <cstdint>
#include <functional>

namespace zdb {

namespace binary = qf::serialization::binary;
using qf::serialization::Array;
using qf::serialization::Database;
using qf::serialization::FieldType;
using qf::serialization::PrimitiveType;
using qf::serialization::internal::EntryIterator;
using qf::serialization::internal::LoadValue;
using qf::serialization::internal::UnstructuredEntry;

namespace {

// "1 item", "2 items".
std::string Count(int count, const char* noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Inline structs deeper than this are not named one by one in a place.
constexpr int kMaxNamedDepth = 32;

// Says where a value lies; called only for a value that names nothing.
using Describe = std::function<std::string()>;

// Goes through the database and gathers faults. Places are passed along as callables that add to
// one another, so a sound value costs no text for its place. The database is held by reference and
// must outlive the walker.
class Walker {
public:
    Walker(Database& database, size_t limit) : m_Database(database), m_Limit(limit) {}

    void Run()
    {
        const int count = m_Database.GetObjectCount();
        for (int i = 0; i < count; ++i)
            if (m_Database.IsObjectAlive(i))
                WalkObject(i);
    }

    // Holds at most m_Limit texts, in the order of the walk, while m_Total counts the faults
    // beyond the limit too.
    std::vector<std::string> m_Faults;
    size_t m_Total = 0;

private:
    // Gives "object 5 (Name)" for a structured object, with "?" when its definition or name can't
    // be resolved, and plain "object 5" for the other kinds. It has to cope with damaged data
    // because it runs while a fault is being reported.
    std::string ObjectText(int index) const
    {
        std::string text = "object " + std::to_string(index);
        const binary::ObjectHeaderDefinition* header = m_Database.GetObjectHeader(index);
        if (header && header->GetKind() == binary::OBJECT_STRUCTURED) {
            const uint8_t* start = m_Database.GetObjectData(header->GetOffset(), binary::kStructuredObjectHeaderSize);
            // A structured object begins with the 16-bit index of its struct; WalkObject reads the
            // same value to find the body.
            const binary::StructDefinition* definition =
                start ? m_Database.GetStructDefinition(LoadValue<uint16_t>(start)) : nullptr;
            const char* name = definition ? m_Database.GetCData(int(definition->m_Name)) : nullptr;
            text += std::string(" (") + (name ? name : "?") + ")";
        }
        return text;
    }

    // A name that can't be looked up is shown by its index, such as #12, without quotes, so that
    // the two forms can't be confused.
    std::string FieldText(int nameIndex) const
    {
        const char* name = m_Database.GetCData(nameIndex);
        return name ? "\"" + std::string(name) + "\"" : "#" + std::to_string(nameIndex);
    }

    // The place is put together only while there is room for the text; past the limit a fault
    // costs just the count.
    template <class Where>
    void Report(const Where& where, const std::string& fault)
    {
        ++m_Total;
        if (m_Faults.size() < m_Limit)
            m_Faults.push_back(where() + ": " + fault);
    }

    // Expects the index of a live object, which Run ensures; the header is used without a null
    // test. Data that can't be reached is skipped without a fault, since only values that name
    // nothing are reported here.
    void WalkObject(int index)
    {
        const binary::ObjectHeaderDefinition* header = m_Database.GetObjectHeader(index);
        const uint32_t offset = header->GetOffset();
        switch (header->GetKind()) {
        case binary::OBJECT_STRUCTURED: {
            const uint8_t* start = m_Database.GetObjectData(offset, binary::kStructuredObjectHeaderSize);
            if (!start)
                return;
            const int structIndex = LoadValue<uint16_t>(start);
            // The sum is made in 64 bits so that an offset near the top of the 32-bit range can't
            // wrap round to a small one.
            const uint8_t* body = m_Database.GetObjectData(uint64_t(offset) + binary::kStructuredObjectHeaderSize,
                                                           m_Database.GetStructSize(structIndex));
            if (body)
                WalkStruct(body, structIndex, [this, index] { return ObjectText(index); });
            return;
        }
        case binary::OBJECT_UNSTRUCTURED: {
            const uint8_t* start = m_Database.GetObjectData(offset, binary::kUnstructuredObjectHeaderSize);
            // The used size is the second 16-bit value of the header and is measured from the
            // object's start, header included. Hence the bytes are fetched again from the same
            // offset, now with the full length.
            const uint32_t used = start ? LoadValue<uint16_t>(start + 2) : 0;
            const uint8_t* bytes = start ? m_Database.GetObjectData(offset, used) : nullptr;
            if (!bytes)
                return;
            EntryIterator entries(m_Database, bytes, offset, used);
            UnstructuredEntry entry;
            while (entries.Next(entry)) {
                // Entries that are not live hold no current value, so whatever their bytes name is
                // no fault.
                if (!entry.IsLive())
                    continue;
                const int name = entry.m_Definition.m_Name;
                const FieldType type(PrimitiveType(entry.m_Definition.m_Type), entry.m_Definition.m_Parameter);
                WalkValue(bytes + entry.m_ValueOffset, type,
                          [this, index, name] { return ObjectText(index) + " field " + FieldText(name); });
            }
            return;
        }
        case binary::OBJECT_ARRAY: {
            const Array array = m_Database.GetArray(index);
            const int size = array.Size();
            const FieldType type = array.GetElementType();
            // All elements share one type, so a single test spares the walk over an array of
            // numbers, for example.
            if (!NeedsWalk(type))
                return;
            for (int i = 0; i < size; ++i) {
                const uint8_t* element = array.GetData(i);
                if (element)
                    WalkValue(element, type, [this, index, i] {
                        return ObjectText(index) + " element " + std::to_string(i);
                    });
            }
            return;
        }
        default:
            return;
        }
    }

    // Whether values of the type can name anything (a struct: any of its fields).
    bool NeedsWalk(FieldType type)
    {
        // A struct passes without a look at its fields; WalkStruct puts each field through this
        // same test once it gets there.
        switch (type.m_Type) {
        case qf::serialization::TYPE_STRING:
        case qf::serialization::TYPE_SYMBOL:
        case qf::serialization::TYPE_CSTRING:
        case qf::serialization::TYPE_OBJECT:
        case qf::serialization::TYPE_ARRAY:
        case qf::serialization::TYPE_BULK:
        case qf::serialization::TYPE_STRUCT:
            return true;
        default:
            return false;
        }
    }

    // Only the struct branch turns the callable into a Describe, because there it has to be
    // stored; CheckValue takes it as it is.
    template <class Where>
    void WalkValue(const uint8_t* value, FieldType type, const Where& where)
    {
        if (type.m_Type == qf::serialization::TYPE_STRUCT)
            WalkStruct(value, type.m_Parameter, Describe(where));
        else
            CheckValue(value, type, where);
    }

    // Works depth first through frames that each hold one struct body. Plain fields are checked at
    // once and inline structs are put off, so with fields a (struct), b (string) and c (struct)
    // the order is b, then c's body, then a's. Faults are listed in that order too.
    void WalkStruct(const uint8_t* body, int structIndex, const Describe& where)
    {
        struct Frame {
            const uint8_t* m_Body;
            int m_Struct;
            Describe m_Where;
            int m_Depth;
        };
        std::vector<Frame> stack{{body, structIndex, where, 0}};
        while (!stack.empty()) {
            // The frame is taken out of the stack rather than referred to, since the push_back
            // below may move the stack's storage while `outer` is still in use.
            const Frame frame = std::move(stack.back());
            stack.pop_back();
            const binary::StructDefinition* definition = m_Database.GetStructDefinition(frame.m_Struct);
            if (!definition)
                continue;
            for (uint32_t f = 0; f < definition->m_FieldCount; ++f) {
                // A struct's fields lie side by side in one shared table, from m_FirstField on; a
                // missing definition ends the walk of this struct but not of the frames still
                // waiting.
                const binary::FieldDefinition* field = m_Database.GetFieldDefinition(definition->m_FirstField + f);
                if (!field)
                    break;
                const FieldType type(PrimitiveType(field->m_Type), field->m_Parameter);
                if (!NeedsWalk(type))
                    continue;
                const int name = field->m_Name;
                const Describe& outer = frame.m_Where;
                // Offsets count from the enclosing body, so they add up through the levels: a
                // field at 8 in a struct that itself lies at 16 is found at 24.
                const uint8_t* value = frame.m_Body + field->m_Offset;
                if (type.m_Type == qf::serialization::TYPE_STRUCT) {
                    // Past some depth the place is cut short, so that
                    // describing it never recurses without bound.
                    Describe inner = outer;
                    // Frames at depth 0 to 31 add the field's name, depth 32 adds "field ..."
                    // once, and deeper ones pass the place on unchanged. A description therefore
                    // nests a bounded number of calls, however deep the struct is. `outer` is
                    // captured by copy because the new frame outlives this one.
                    if (frame.m_Depth < kMaxNamedDepth)
                        inner = [this, outer, name] { return outer() + " field " + FieldText(name); };
                    else if (frame.m_Depth == kMaxNamedDepth)
                        inner = [outer] { return outer() + " field ..."; };
                    stack.push_back(Frame{value, type.m_Parameter, std::move(inner), frame.m_Depth + 1});
                } else
                    CheckValue(value, type, [this, &outer, name] { return outer() + " field " + FieldText(name); });
            }
        }
    }

    // `where` is any callable giving the value's place: made into a
    // std::function only where a struct body waits on the stack.
    template <class Where>
    void CheckValue(const uint8_t* value, FieldType type, const Where& where)
    {
        switch (type.m_Type) {
        case qf::serialization::TYPE_STRING:
        case qf::serialization::TYPE_SYMBOL:
        case qf::serialization::TYPE_CSTRING: {
            // The index is unsigned, so only the upper end needs a test: with 10 strings, 9 is
            // accepted and 10 is a fault.
            const int index = LoadValue<uint16_t>(value);
            const int count = m_Database.GetCDataCount();
            if (index >= count)
                Report(where, "string index " + std::to_string(index) + " is beyond the string table (" +
                                  Count(count, "string") + ")");
            return;
        }
        case qf::serialization::TYPE_OBJECT:
        case qf::serialization::TYPE_ARRAY: {
            const bool array = type.m_Type == qf::serialization::TYPE_ARRAY;
            const int32_t target = LoadValue<int32_t>(value);
            // -1 is the reference to nothing and is valid for objects and arrays alike; other
            // negative numbers fall to the range test below.
            if (target == -1)
                return;
            const std::string what = std::string(array ? "array" : "object") + " reference " + std::to_string(target);
            const int count = m_Database.GetObjectCount();
            // The order matters: liveness is asked only for an index within the table, and the
            // header is read only for a live object. An object reference may name an array without
            // fault, but an array reference must name one.
            if (target < 0 || target >= count)
                Report(where, what + " is beyond the object table (" + Count(count, "object") + ")");
            else if (!m_Database.IsObjectAlive(target))
                Report(where, what + " names a dead object");
            else if (array && m_Database.GetObjectHeader(target)->GetKind() != binary::OBJECT_ARRAY)
                Report(where, what + " names an object that is not an array");
            return;
        }
        case qf::serialization::TYPE_BULK: {
            const int32_t index = LoadValue<int32_t>(value);
            const int count = m_Database.GetBulkItemCount();
            // Unlike a reference, a bulk index has no value for "none", so -1 is reported here.
            if (index < 0 || index >= count)
                Report(where, "bulk index " + std::to_string(index) + " is beyond the bulk table (" +
                                  Count(count, "item") + ")");
            return;
        }
        default:
            return;
        }
    }

    Database& m_Database;
    size_t m_Limit;
};

} // namespace

// `total` can exceed the number of texts returned: with a limit of 20 and 57 faults, 20 texts come
// back and `total` is 57. A limit of 0 only counts.
std::vector<std::string> ValueChecker::FindDanglingValues(Database& database, size_t limit, size_t& total)
{
    Walker walker(database, limit);
    walker.Run();
    total = walker.m_Total;
    // The move is spelled out because a member of a local object is not moved by a plain return.
    return std::move(walker.m_Faults);
}

} // namespace zdb
