// Garbage collection and compaction: what stays reachable (through fields,
// inline structs, arrays, enums and the root), renumbering and the rewritten
// references, the packed object data, compaction of loaded and mapped
// images, and damaged images whose objects share bytes.
#include "qf/serialization/Database.h"

#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Checksum.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qf::serialization {
namespace {

using Bytes = std::vector<uint8_t>;

// A failed save is reported with EXPECT_TRUE because the ASSERT macros return without a value and
// cannot be used in a function that returns one. Saving pads the appended object data to a
// multiple of 8 and leaves that padding in the database, so data sizes have to be compared before
// this call.
Bytes SaveImageBytes(Database& database)
{
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    EXPECT_TRUE(database.Save(stream));
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Stores a raw object index, as a damaged or stale reference would hold it.
void SetRawReference(Object object, const char* name, int32_t index)
{
    // The four bytes are written past Set, so an index that names no living object can be stored.
    // The TYPE_OBJECT field type is what makes compaction treat the value as a reference.
    std::memcpy(object.GetDataForWrite(name, FieldType(TYPE_OBJECT, 0)), &index, 4);
}

// The extent of an object's bytes, by the file format's rules.
uint32_t ObjectSize(Database& database, int index)
{
    const binary::ObjectHeaderDefinition* header = database.GetObjectHeader(index);
    switch (header->GetKind()) {
    case binary::OBJECT_STRUCTURED:
        // The two bytes ahead of the struct's body hold its struct index.
        return 2 + database.GetStructSize(database.GetObject(index).GetStructIndex());
    case binary::OBJECT_UNSTRUCTURED: {
        uint16_t used = 0;
        // An ad-hoc object keeps its used size as 16 bits at byte 2. The count covers the whole
        // object, header included, so it is returned as it is.
        std::memcpy(&used, database.GetObjectData(header->GetOffset() + 2, 2), 2);
        return used;
    }
    default: {
        const Array array = database.GetArray(index);
        return 8 + uint32_t(array.Size() * array.GetStride());
    }
    }
}

// Counts living entries, because GetObjectCount also includes the dead ones that a compaction
// without renumbering leaves in the table.
int LiveCount(const Database& database)
{
    int live = 0;
    for (int i = 0; i < database.GetObjectCount(); ++i)
        live += database.IsObjectAlive(i);
    return live;
}

// The root is object 0, and a, c and b get the indexes 1, 2 and 3. Nothing refers to c, and its
// own reference to a does not save it. The index map becomes 0, 1, -1, 2, so b moves from 3 to 2
// and the reference stored in a must follow.
TEST(DatabaseCompaction, RenumberingKeepsWhatTheRootReachesInOldOrder)
{
    Database database;
    Object a = database.CreateObject();
    Object c = database.CreateObject();
    Object b = database.CreateObject();
    database.GetRoot().Set("a", a);
    a.Set("b", b);
    a.Set("name", "A");
    b.Set("value", 42);
    c.Set("a", a);
    ASSERT_EQ(database.GetObjectCount(), 4);

    ASSERT_TRUE(database.InternalCompact(true));
    ASSERT_EQ(database.GetObjectCount(), 3);
    // Objects are looked up again from the root, since the earlier handles stand for old table
    // positions: b's index 3 now lies past the end of the three-entry table.
    Object root = database.GetRoot();
    Object newA = root.GetObject("a");
    EXPECT_EQ(newA.GetObjectIndex(), 1);
    EXPECT_EQ(newA.GetObject("b").GetObjectIndex(), 2);
    EXPECT_EQ(newA.GetObject("b").Get<int>("value"), 42);
    EXPECT_STREQ(newA.Get("name", ""), "A");

    // The same after a save and a reload.
    const Bytes image = SaveImageBytes(database);
    MemoryInputStream stream(image.data(), uint32_t(image.size()));
    Database loaded(stream);
    ASSERT_TRUE(loaded.IsValid());
    EXPECT_EQ(loaded.GetObjectCount(), 3);
    EXPECT_EQ(loaded.GetRoot().GetObject("a").GetObject("b").Get<int>("value"), 42);
}

TEST(DatabaseCompaction, WithoutRenumberingIndexesStayAndDeadEntriesRemain)
{
    Database database;
    Object orphan = database.CreateObject();
    Object kept = database.CreateObject();
    database.GetRoot().Set("kept", kept);
    kept.Set("x", 5);
    orphan.Set("x", 6);

    ASSERT_TRUE(database.InternalCompact(false));
    EXPECT_EQ(database.GetObjectCount(), 3);
    EXPECT_FALSE(database.IsObjectAlive(1));
    EXPECT_TRUE(database.IsObjectAlive(2));
    // Killing an object clears only the offset in its table entry; the kind is written back
    // unchanged.
    EXPECT_EQ(database.GetObjectHeader(1)->GetKind(), 1u);
    // The handle made before the compaction still works, because the surviving entries had their
    // offsets changed in place.
    EXPECT_EQ(kept.Get<int>("x"), 5);
    EXPECT_EQ(database.GetRoot().GetObject("kept").GetObjectIndex(), 2);
    // A later compaction with renumbering drops the dead entry.
    ASSERT_TRUE(database.InternalCompact(true));
    EXPECT_EQ(database.GetObjectCount(), 2);
    EXPECT_EQ(database.GetRoot().GetObject("kept").Get<int>("x"), 5);
}

// References of every kind: a struct field, a nested inline struct, an
// inline struct inside an ad-hoc entry, an array field, arrays of objects,
// of arrays and of structs, a reference back to the root and a cycle. Each
// target carries a mark; the orphans must go and every mark stay readable.
class CompactionReachability : public ::testing::Test {
protected:
    // Builds 17 objects: the root, three orphans and 13 others that the root reaches. The orphans
    // are created between the others, so renumbering has to shift indexes by different amounts,
    // and a reference that is not rewritten would name the wrong object.
    CompactionReachability()
    {
        Struct inner = m_Database.CreateStruct("Inner");
        inner.AddField("target", FieldType(TYPE_OBJECT, 0));
        // Makes the struct larger than its reference, so that walking an array of these structs
        // has to step by the full stride.
        inner.AddField("pad", FieldType(TYPE_INT8, 0));
        Struct outer = m_Database.CreateStruct("Outer");
        // Puts the nested struct at an offset other than zero, which the walk must add to reach
        // the reference inside.
        outer.AddField("count", FieldType(TYPE_INT16, 0));
        outer.AddField("nested", FieldType(TYPE_STRUCT, inner.GetIndex()));
        outer.AddField("list", FieldType(TYPE_ARRAY, m_Database.AllocateArrayField(TYPE_OBJECT, 0)));

        Object root = m_Database.GetRoot();
        CreateOrphan();
        Object holder = m_Database.CreateObject(outer);
        root.Set("holder", holder);
        holder.GetObject("nested").Set("target", Marked(1));
        CreateOrphan();
        Array list = m_Database.CreateArray(FieldType(TYPE_OBJECT, 0), 3);
        holder.Set("list", list);
        // Element 1 is left unset on purpose. It holds -1, which must come through the rewriting
        // as -1.
        list.Set(0, Marked(2));
        list.Set(2, Marked(3));
        // An inline struct inside an ad-hoc entry.
        Object adHoc = Marked(4);
        root.Set("adhoc", adHoc);
        // Called only to create the entry; the returned pointer is not needed. The next line then
        // reaches the struct inside it by name.
        adHoc.GetDataForWrite("inline", FieldType(TYPE_STRUCT, inner.GetIndex()));
        adHoc.GetObject("inline").Set("target", Marked(5));
        // Arrays of arrays and of structs.
        Array outerList = m_Database.CreateArray(FieldType(TYPE_ARRAY, m_Database.AllocateArrayField(TYPE_OBJECT, 0)), 1);
        root.Set("arrays", outerList);
        Array innerList = m_Database.CreateArray(FieldType(TYPE_OBJECT, 0), 1);
        outerList.Set(0, innerList);
        innerList.Set(0, Marked(6));
        Array structs = m_Database.CreateArray(inner, 2);
        root.Set("structs", structs);
        // The reference is in the second element, so it is found only if the array walk goes
        // beyond the first struct.
        structs.GetObject(1).Set("target", Marked(7));
        // A cycle that comes back to the root, and a cycle off to the side.
        Object cycle = Marked(8);
        root.Set("cycle", cycle);
        cycle.Set("back", root);
        cycle.Set("self", cycle);
        CreateOrphan().Set("to kept", cycle);
    }

    // Marks in use are 1 to 8 for kept objects and -1 for orphans. The readers default to 0, so a
    // lost object cannot be mistaken for a marked one.
    Object Marked(int mark)
    {
        Object object = m_Database.CreateObject();
        object.Set("mark", mark);
        return object;
    }
    Object CreateOrphan()
    {
        Object orphan = Marked(-1);
        // Orphans reach each other and reachable objects, which must not
        // keep them alive.
        if (m_LastOrphan.IsValid())
            orphan.Set("previous", m_LastOrphan);
        m_LastOrphan = orphan;
        return orphan;
    }

    // Every mark read through the paths above.
    std::vector<int> ReadMarks(Database& database)
    {
        Object root = database.GetRoot();
        Object holder = root.GetObject("holder");
        Array list = holder.GetArray("list");
        return {holder.GetObject("nested").GetObject("target").Get("mark", 0),
                list.GetObject(0).Get("mark", 0),
                list.GetObject(2).Get("mark", 0),
                root.GetObject("adhoc").Get("mark", 0),
                root.GetObject("adhoc").GetObject("inline").GetObject("target").Get("mark", 0),
                root.GetArray("arrays").GetArray(0).GetObject(0).Get("mark", 0),
                root.GetArray("structs").GetObject(1).GetObject("target").Get("mark", 0),
                root.GetObject("cycle").Get("mark", 0),
                root.GetObject("cycle").GetObject("back").GetObject("cycle").GetObject("self").Get("mark", 0),
                RawElement(list, 1)};
    }
    // Reads the stored index itself, without going through a handle. If the element has no data
    // the result is 0, which differs from the -1 expected of an empty element.
    static int32_t RawElement(const Array& array, int index)
    {
        int32_t value = 0;
        if (const uint8_t* stored = array.GetData(index))
            std::memcpy(&value, stored, 4);
        return value;
    }

    Database m_Database;
    Object m_LastOrphan;
};

TEST_F(CompactionReachability, ReachableObjectsSurviveWithTheirValuesAndOrphansGo)
{
    const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 8, -1};
    ASSERT_EQ(ReadMarks(m_Database), expected);
    const int before = m_Database.GetObjectCount();
    // The order matters: the first pass leaves three dead entries in the table, and the second
    // must cope with them and drop them. The other way round, the pass without renumbering would
    // find nothing to kill.
    for (bool renumber : {false, true}) {
        SCOPED_TRACE(renumber);
        ASSERT_TRUE(m_Database.InternalCompact(renumber));
        EXPECT_EQ(ReadMarks(m_Database), expected);
        EXPECT_EQ(LiveCount(m_Database), before - 3);
    }
    EXPECT_EQ(m_Database.GetObjectCount(), before - 3);
    const Bytes image = SaveImageBytes(m_Database);
    MemoryInputStream stream(image.data(), uint32_t(image.size()));
    Database loaded(stream);
    ASSERT_TRUE(loaded.IsValid());
    EXPECT_EQ(ReadMarks(loaded), expected);
}

TEST(DatabaseCompaction, PackedDataHoldsOnlyLiveObjectsKeepingTheirAlignment)
{
    Database database;
    Object root = database.GetRoot();
    Object grown = database.CreateObject();
    root.Set("grown", grown);
    Struct s = database.CreateStruct("S");
    s.AddField("d", FieldType(TYPE_DOUBLE, 0));
    root.Set("s", database.CreateObject(s));
    database.CreateObject().Set("garbage", 1.0);
    // Each field moves the object behind the ones made since.
    for (int i = 0; i < 6; ++i) {
        grown.Set(("f" + std::to_string(i)).c_str(), i);
        database.CreateArray(FieldType(TYPE_INT64, 0), 3);
    }
    root.Set("bytes", database.CreateArray(FieldType(TYPE_INT8, 0), 3));
    // The remainders are noted beforehand because compaction overwrites the offsets. Compacting
    // without renumbering keeps index i meaning the same object in both loops.
    std::vector<uint32_t> remainders;
    for (int i = 0; i < database.GetObjectCount(); ++i)
        remainders.push_back(database.GetObjectHeader(i)->GetOffset() % 4);

    ASSERT_TRUE(database.InternalCompact(false));
    uint32_t end = 0;
    int live = 0;
    for (int i = 0; i < database.GetObjectCount(); ++i) {
        if (!database.IsObjectAlive(i))
            continue;
        ++live;
        const uint32_t offset = database.GetObjectHeader(i)->GetOffset();
        EXPECT_EQ(offset % 4, remainders[size_t(i)]) << i;
        // Survivors are packed in table order, each moved up by 0 to 3 bytes to regain its old
        // remainder. For example, with the previous object ending at 21 and an old offset of 42,
        // the remainder is 2 and the new offset is 22.
        EXPECT_GE(offset, end) << i;
        EXPECT_LE(offset, end + 3) << i;
        end = offset + ObjectSize(database, i);
    }
    // The survivors are the root, grown, the struct object and the byte array.
    EXPECT_EQ(live, 4);
    EXPECT_EQ(database.GetObjectDataSize(), end);
    EXPECT_EQ(grown.Get<int>("f5"), 5);
    // The packed database grows again as usual.
    grown.Set("after", 7);
    // Places a new object behind grown, so the next field cannot simply extend it where it lies.
    database.CreateObject();
    grown.Set("after more", 8);
    EXPECT_EQ(grown.Get<int>("after"), 7);
    EXPECT_EQ(grown.Get<int>("f0"), 0);
}

// No field refers to the name array; only the enum's own record does. With the garbage object at
// index 1 gone, the array moves from 2 to 1, and the enum has to be updated along with it.
TEST(DatabaseCompaction, EnumValueListStaysAliveWithItsIndexRewritten)
{
    Database database;
    database.CreateObject().Set("garbage", 1);
    Array names = database.CreateArray(FieldType(TYPE_CSTRING, 0), 2);
    names.Set(0, "Low");
    names.Set(1, "High");
    database.CreateEnumWithArray("Level", names.GetObjectIndex());
    ASSERT_EQ(names.GetObjectIndex(), 2);

    ASSERT_TRUE(database.InternalCompact(true));
    EXPECT_EQ(database.GetObjectCount(), 2);
    const Enum level = database.GetEnum("Level");
    EXPECT_EQ(level.GetValues().GetObjectIndex(), 1);
    EXPECT_EQ(level.GetValue("High"), 1);
    EXPECT_STREQ(level.GetName(0), "Low");
}

// The dead object has index 1 and kept has index 2. Renumbering moves kept to 1, so a stale 1 left
// untranslated would suddenly name a living object. The map gives -1 for the dead index, 1000 lies
// outside the map and also gives -1, and a stored -1 is skipped.
TEST(DatabaseCompaction, ReferencesToDeadOrMissingObjectsBecomeMinusOne)
{
    Database database;
    Object root = database.GetRoot();
    Object dead = database.CreateObject();
    Object kept = database.CreateObject();
    root.Set("kept", kept);
    ASSERT_TRUE(database.InternalCompact(false));
    ASSERT_FALSE(database.IsObjectAlive(dead.GetObjectIndex()));
    // Stale and out-of-range indexes, as a damaged or old image holds them.
    SetRawReference(root, "stale", dead.GetObjectIndex());
    SetRawReference(root, "outside", 1000);
    SetRawReference(root, "none", -1);
    Array list = database.CreateArray(FieldType(TYPE_OBJECT, 0), 2);
    root.Set("list", list);
    int32_t stale = dead.GetObjectIndex();
    std::memcpy(list.GetDataForWrite(1, FieldType(TYPE_OBJECT, 0)), &stale, 4);

    ASSERT_TRUE(database.InternalCompact(true));
    root = database.GetRoot();
    for (const char* name : {"stale", "outside", "none"}) {
        int32_t value = 0;
        std::memcpy(&value, root.GetData(name), 4);
        EXPECT_EQ(value, -1) << name;
    }
    EXPECT_EQ(root.GetObject("kept").GetObjectIndex(), 1);
    EXPECT_EQ(root.GetArray("list").GetObject(1).GetObjectIndex(), -1);
}

// Each object is reachable only through the one before it, so the chain is as deep as it is long.
// The walk keeps its pending objects in a list, and its depth does not use up the call stack.
TEST(DatabaseCompaction, LongChainIsWalkedWithoutRecursion)
{
    Database database;
    Object previous = database.GetRoot();
    constexpr int kLength = 100000;
    for (int i = 0; i < kLength; ++i) {
        Object next = database.CreateObject();
        previous.Set("next", next);
        previous = next;
    }
    previous.Set("end", 1);
    // One unreachable object, so the count has to drop from 100002 to 100001.
    database.CreateObject();
    ASSERT_TRUE(database.InternalCompact(true));
    EXPECT_EQ(database.GetObjectCount(), kLength + 1);
}

TEST(DatabaseCompaction, InvalidDatabaseIsLeftAlone)
{
    MemoryInputStream empty(nullptr, 0);
    Database database(empty);
    ASSERT_FALSE(database.IsValid());
    // Must return before it looks at the root, as the object table is empty.
    database.KillUnreachableObjects();
    EXPECT_FALSE(database.InternalCompact(true));
    EXPECT_FALSE(database.GetRoot().IsValid());
}

// ---- Loaded images --------------------------------------------------------------

class CompactionOfFiles : public ::testing::Test {
protected:
    // Writes a file of three objects, the garbage one included, since a plain save does not
    // compact. EXPECT_TRUE is used because ASSERT macros cannot return from a constructor.
    CompactionOfFiles() : m_Dir(zt::MakeTempDir("compaction")), m_Path(CString("@") + m_Dir.c_str() + "/data.sb")
    {
        Database database;
        database.CreateObject().Set("garbage", 1);
        Object kept = database.CreateObject();
        kept.Set("value", 9);
        database.GetRoot().Set("kept", kept);
        EXPECT_TRUE(database.Save(m_Path));
        m_File = zt::ReadFile(m_Dir + "/data.sb");
    }

    std::string m_Dir;
    CString m_Path;
    std::string m_File;
};

// The copy option bypasses the memory map, reads the file as a stream and compacts with
// renumbering after the image is verified. A plain load keeps all three objects.
TEST_F(CompactionOfFiles, LoadingWithTheCopyOptionCompacts)
{
    Database copied(m_Path, Database::kLoadCopy);
    ASSERT_TRUE(copied.IsValid());
    EXPECT_EQ(copied.GetObjectCount(), 2);
    EXPECT_EQ(copied.GetRoot().GetObject("kept").Get<int>("value"), 9);
    MemoryInputStream stream(reinterpret_cast<const uint8_t*>(m_File.data()), uint32_t(m_File.size()));
    Database streamed(stream, Database::kLoadCopy);
    EXPECT_EQ(streamed.GetObjectCount(), 2);
    Database mapped(m_Path);
    EXPECT_EQ(mapped.GetObjectCount(), 3);
}

TEST_F(CompactionOfFiles, MappedDatabaseCompactsWithoutCopyingOrChangingTheFile)
{
    Database mapped(m_Path);
    // Without a real mapping the checks below would prove nothing about mapped images.
    ASSERT_TRUE(mapped.GetMemoryMap()->IsMapped());
    ASSERT_TRUE(mapped.InternalCompact(true));
    EXPECT_TRUE(mapped.GetMemoryMap()->IsMapped());
    EXPECT_EQ(mapped.GetObjectCount(), 2);
    EXPECT_EQ(mapped.GetRoot().GetObject("kept").Get<int>("value"), 9);
    // Changes to the loaded tables stay in the private mapping, so the file's bytes must be the
    // same as before.
    EXPECT_EQ(zt::ReadFile(m_Dir + "/data.sb"), m_File);
    // Saved over its own file, it loads back compacted.
    ASSERT_TRUE(mapped.Save(m_Path));
    Database reloaded(m_Path);
    EXPECT_EQ(reloaded.GetObjectCount(), 2);
    EXPECT_EQ(reloaded.GetRoot().GetObject("kept").Get<int>("value"), 9);
}

// An image whose objects share one object's bytes (only a damaged image can
// hold that): packing them apart would need far more than the data held.
TEST(DatabaseCompaction, ObjectsSharingTheirBytesAreNotPackedApart)
{
    Database database;
    Array list = database.CreateArray(FieldType(TYPE_OBJECT, 0), 8);
    database.GetRoot().Set("list", list);
    Object big = database.CreateObject();
    for (int i = 0; i < 200; ++i)
        big.Set(("f" + std::to_string(i)).c_str(), i);
    list.Set(0, big);
    // Created one after another, these objects take the seven indexes directly after big, which
    // the patching below relies on.
    for (int i = 1; i < 8; ++i)
        list.Set(i, database.CreateObject());
    Bytes image = SaveImageBytes(database);

    // Point the seven small objects' table entries at the big one.
    size_t at = 8;
    uint32_t length = 0;
    // Steps from section to section: a 12-byte header, then the data rounded up to a multiple of
    // 4. A length of 10 advances by 12 + 12 = 24 bytes. The length is read in the body before the
    // step uses it.
    for (;; at += 12 + (length + 3) / 4 * 4) {
        ASSERT_LT(at + 12, image.size());
        std::memcpy(&length, &image[at + 4], 4);
        if (std::memcmp(&image[at], "OHDR", 4) == 0)
            break;
    }
    uint8_t* headers = &image[at + 12];
    // Table entries are 4 bytes and hold both kind and offset, so copying big's entry makes the
    // next seven indexes name its bytes.
    const int first = big.GetObjectIndex();
    for (int i = 1; i < 8; ++i)
        std::memcpy(headers + 4 * (first + i), headers + 4 * first, 4);
    // The stored checksum has to match the altered table, or loading would refuse the image before
    // compaction is ever tried.
    const uint32_t checksum = binary::Checksum::Of(headers, length);
    std::memcpy(&image[at + 8], &checksum, 4);

    MemoryInputStream stream(image.data(), uint32_t(image.size()));
    Database loaded(stream);
    ASSERT_TRUE(loaded.IsValid());
    // Packing would give each of the eight objects its own copy of big's bytes, far beyond the old
    // data size plus 3 bytes of padding per survivor. The refusal comes before any data or offset
    // is replaced, so the database stays readable.
    EXPECT_FALSE(loaded.InternalCompact(true));
    EXPECT_EQ(loaded.GetObjectCount(), database.GetObjectCount());
    EXPECT_EQ(loaded.GetRoot().GetArray("list").GetObject(7).Get<int>("f199"), 199);
    MemoryInputStream again(image.data(), uint32_t(image.size()));
    // Loading ignores the result of the compaction, so an image that cannot be packed still loads,
    // with its objects sharing bytes as before.
    Database copied(again, Database::kLoadCopy);
    EXPECT_TRUE(copied.IsValid());
    EXPECT_EQ(copied.GetRoot().GetArray("list").GetObject(3).Get<int>("f10"), 10);
}

} // namespace
} // namespace qf::serialization
