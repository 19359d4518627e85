// Feeds arbitrary bytes to the database loader, as they are and with their
// section checksums made to match (so that mutations reach the checks of the
// structure behind the checksums). A valid image is walked through the
// public handles (objects, fields, arrays, strings, structs, enums, bulk
// items, bindings), saved in both forms and loaded again, which must
// succeed; it is copied into a fresh database, compacted both ways (each
// result must save into an image that loads again), then changed through the
// handles and saved once more.
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/BoundStructLayout.h"
#include "qf/serialization/ChecksumRepair.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/StructLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// The replay program compiles every fuzz source into one unit: the helpers
// and the namespaces they use stay in a namespace of this target's own.
namespace database_fuzz {
namespace {

using namespace qf;
using namespace qf::serialization;

// Bounds the walk of one input: a damaged-looking but valid image may make
// many objects share one large object's bytes.
class Budget {
public:
    explicit Budget(int64_t steps) : m_Left(steps) {}
    bool Spend(int64_t cost = 1)
    {
        m_Left -= cost;
        return m_Left >= 0;
    }

private:
    int64_t m_Left;
};

volatile uint32_t g_Sink;

void Touch(const void* bytes, size_t size)
{
    uint32_t sum = 0;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i)
        sum += p[i];
    g_Sink = g_Sink + sum;
}

// A number's share of the sink; converting a value outside uint32_t's range
// (or not a number) to it directly is undefined.
uint32_t SinkOf(double value)
{
    return value > -1.0 && value < 4294967296.0 ? uint32_t(value) : 0u;
}

void Touch(const char* text)
{
    if (text)
        Touch(text, std::strlen(text));
}

void WalkArray(const Array& array, int depth, Budget& budget);

void WalkObject(const Object& object, int depth, Budget& budget)
{
    if (depth > 8)
        return;
    // Reads by name scan the fields: each costs in proportion to their number.
    const int count = object.GetFieldCount();
    for (int i = 0; i < count && budget.Spend(16 * int64_t(count) + 1); ++i) {
        const Field field = object.GetField(i);
        const char* name = field.GetName();
        Touch(name);
        field.GetType();
        if (!name)
            continue;
        object.HasField(name);
        g_Sink = g_Sink + uint32_t(object.Get<int>(name)) + uint32_t(object.Get<long long>(name)) +
                 uint32_t(object.Get<short>(name)) + SinkOf(object.Get<double>(name)) + object.Get<bool>(name);
        Touch(object.Get<CString>(name).c_str());
        object.Get<String>(name);
        const BulkItem item = object.GetBulkItem(name);
        Touch(item.GetConstData(), item.GetSize());
        const Object child = object.GetObject(name);
        if (child.IsValid() && child.GetObjectIndex() == object.GetObjectIndex())
            WalkObject(child, depth + 1, budget);
        const Array array = object.GetArray(name);
        if (array.IsValid())
            array.Size();
        object.FindObject(name);
    }
}

void WalkArray(const Array& array, int depth, Budget& budget)
{
    const int size = array.Size();
    for (int i = 0; i < size && budget.Spend(); ++i) {
        g_Sink = g_Sink + uint32_t(array.Get<int>(i)) + SinkOf(array.Get<float>(i));
        Touch(array.Get<const char*>(i));
        const Object element = array.GetObject(i);
        if (element.IsValid() && element.GetObjectIndex() == array.GetObjectIndex())
            WalkObject(element, depth + 1, budget);
    }
    array.FindObject("0#0");
}

void WalkSchema(Database& database, Budget& budget)
{
    for (int i = 0; i < database.GetCDataCount() && budget.Spend(); ++i)
        Touch(database.GetCData(i));
    for (int i = 0; i < database.GetStructCount() && budget.Spend(); ++i) {
        const Struct definition = database.GetStruct(i);
        Touch(definition.GetName());
        database.GetStructSize(i);
        // A layout of every numeric or text field, bound and used on objects.
        StructLayout layout;
        const int fields = definition.GetFieldCount() < 32 ? definition.GetFieldCount() : 32;
        for (int f = 0; f < fields && budget.Spend(); ++f) {
            const Field field = definition.GetField(f);
            const FieldType type = field.GetType();
            const char* name = field.GetName();
            Touch(name);
            definition.HasField(name);
            if (name && type.IsNumeric())
                layout.AddFieldInfoInternal(name, unsigned(8 * f), FieldType(TYPE_DOUBLE, 0));
            else if (name && type.m_Type == TYPE_CSTRING)
                layout.AddFieldInfoInternal(name, unsigned(8 * f), type);
        }
        const BoundStructLayout bound(layout, definition);
        double native[32] = {};
        for (int o = 0; o < database.GetObjectCount() && budget.Spend(); ++o) {
            const Object object = database.GetObject(o);
            if (object.GetStructIndex() == i && budget.Spend(fields))
                bound.Deserialize(object, native);
        }
    }
    for (int i = 0; i < database.GetEnumCount() && budget.Spend(); ++i) {
        const Enum definition = database.GetEnum(i);
        Touch(definition.GetName());
        const int size = definition.GetValues().Size();
        for (int v = 0; v < size && budget.Spend(); ++v) {
            const char* name = definition.GetName(v);
            Touch(name);
            definition.GetValue(name);
            definition.GetBitValue(name);
        }
        definition.GetBitName(-1);
    }
    for (int i = 0; i < database.GetBulkItemCount() && budget.Spend(); ++i) {
        BulkItem item;
        if (database.GetBulkItem(i, item))
            Touch(item.GetConstData(), item.GetSize());
    }
}

void WalkObjects(Database& database, Budget& budget)
{
    for (int i = 0; i < database.GetObjectCount() && budget.Spend(); ++i) {
        if (!database.IsObjectAlive(i))
            continue;
        const Object object = database.GetObject(i);
        if (object.IsValid())
            WalkObject(object, 0, budget);
        const Array array = database.GetArray(i);
        if (array.IsValid())
            WalkArray(array, 0, budget);
    }
}

MemoryBuffer Save(Database& database, bool compressed)
{
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    Database::Options options;
    options.compressed = compressed;
    if (!database.Save(stream, options))
        std::abort();
    return buffer;
}

bool Loads(const MemoryBuffer& buffer)
{
    MemoryInputStream stream(buffer.GetData(), uint32_t(buffer.GetSize()));
    Database database(stream);
    return database.IsValid();
}

// Writes that grow, move and retype what the image holds.
void Change(Database& database, Budget& budget)
{
    Object root = database.GetRoot();
    root.Set("fuzz", 1);
    root.Set("fuzz", "text");
    root.GetOrCreateObject("child").Set("x", 2.5);
    root.GetOrCreateArray("list", FieldType(TYPE_INT32, 0), 3).Resize(5);
    for (int i = 0; i < database.GetObjectCount() && i < 16 && budget.Spend(); ++i) {
        Object object = database.GetObject(i);
        if (object.IsValid() && object.GetFieldCount() > 0) {
            const char* name = object.GetField(0).GetName();
            if (name) {
                object.Set(name, 7);
                object.Set(name, 1.5f);
                object.Unset(name);
            }
        }
        Array array = database.GetArray(i);
        if (array.IsValid() && array.Size() < 4096) {
            array.Set(0, 3);
            array.Resize(array.Size() + 1);
            array.RemoveAtIndex(0);
        }
    }
    database.CreateStruct("Fuzz").AddField("f", FieldType(TYPE_INT64, 0));
}

// Copies the loaded database's root and declarations into a new one, and
// compacts the loaded one without and with renumbering.
void CopyAndCompact(Database& database, Budget& budget)
{
    {
        Database target;
        target.CloneDeclarations(database);
        target.GetRoot().Set("copy", target.CloneObject(database.GetRoot()));
        WalkObjects(target, budget);
        Loads(Save(target, false));
    }
    for (bool renumber : {false, true}) {
        database.InternalCompact(renumber);
        WalkObjects(database, budget);
        if (!Loads(Save(database, false)))
            std::abort();
    }
}

void Exercise(const uint8_t* data, size_t size)
{
    MemoryInputStream stream(data, uint32_t(size));
    Database database(stream);
    if (!database.IsValid())
        return;
    Budget budget(4000000);
    WalkSchema(database, budget);
    WalkObjects(database, budget);
    // What loaded once saves into an image that loads again, in both forms.
    if (!Loads(Save(database, false)) || !Loads(Save(database, true)))
        std::abort();
    CopyAndCompact(database, budget);
    Change(database, budget);
    WalkObjects(database, budget);
    Loads(Save(database, false));
}

} // namespace
} // namespace database_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace database_fuzz;
    Exercise(data, size);
    const std::vector<uint8_t> repaired = WithMatchingChecksums(data, size);
    if (size > 0 && std::memcmp(repaired.data(), data, size) != 0)
        Exercise(repaired.data(), repaired.size());
    return 0;
}
