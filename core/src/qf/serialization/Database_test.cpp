// The database in memory: the empty database, string interning and the
// stability of text pointers, schema growth, and the placement, growth and
// moves of objects and arrays in the object data.
#include "qf/serialization/Database.h"

#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qf::serialization {
namespace {

// Copies the four bytes out because a value inside the object data need not be aligned for an
// int32_t read. The pointer must be non-null with four readable bytes behind it. The tests use it
// to see a stored reference itself, where a handle would just report that it is invalid.
int32_t RawInt(const uint8_t* value)
{
    int32_t result = 0;
    std::memcpy(&result, value, 4);
    return result;
}

// Asks the object table again on each call, so two calls around a change show whether the object's
// bytes moved while its index stayed the same. The result is dereferenced unchecked, so the index
// must name an existing object.
uint32_t OffsetOf(Database& database, int object)
{
    return database.GetObjectHeader(object)->GetOffset();
}

// Fixes the starting point that the index arithmetic of later tests rests on: text 0 is the empty
// string, so the first text interned gets index 1, and object 0 is the root.
TEST(Database, NewDatabaseHasAnEmptyRootAndTheEmptyString)
{
    Database database;
    EXPECT_TRUE(database.IsValid());
    EXPECT_EQ(database.GetVersion(), 3u);
    Object root = database.GetRoot();
    EXPECT_TRUE(root.IsValid());
    EXPECT_EQ(root.GetType(), 1);
    EXPECT_EQ(root.GetFieldCount(), 0);
    EXPECT_STREQ(database.GetCData(0), "");
    EXPECT_EQ(database.GetCDataCount(), 1);
    EXPECT_EQ(OffsetOf(database, 0), 0u);
}

// Nothing is placed behind the root here, so after the one move from offset 0 to 4 the second and
// third fields extend it where it lies. The offset stays 4 even though the last value is a double.
TEST(Database, RootMovesOnItsFirstFieldThenGrowsInPlace)
{
    Database database;
    Object root = database.GetRoot();
    root.Set("a", 1);
    EXPECT_EQ(OffsetOf(database, 0), 4u);
    root.Set("b", 2);
    root.Set("c", 3.5);
    EXPECT_EQ(OffsetOf(database, 0), 4u);
    EXPECT_EQ(root.Get<int>("a"), 1);
    EXPECT_EQ(root.Get<double>("c"), 3.5);
}

// An object can grow in place only while no other data follows it. The second object takes the
// space behind the first, so the next field forces a move, and the handle must still work because
// it goes by index and not by offset.
TEST(Database, ObjectThatGrowsBehindAnotherMovesAndKeepsItsHandle)
{
    Database database;
    Object first = database.CreateObject();
    first.Set("x", 1);
    const uint32_t before = OffsetOf(database, first.GetObjectIndex());
    database.CreateObject();
    // Taken after the second object exists and before the write, so an offset at or beyond it
    // proves that the bytes went to the end of the data and not into a gap.
    const uint32_t end = database.GetObjectDataSize();
    first.Set("y", 2);
    const uint32_t after = OffsetOf(database, first.GetObjectIndex());
    EXPECT_GE(after, end);
    // A move keeps the remainder modulo 4. Values inside the object were aligned for the old
    // position, and a shift by, say, 2 would misalign each of them.
    EXPECT_EQ(after % 4, before % 4);
    EXPECT_EQ(first.Get<int>("x"), 1);
    EXPECT_EQ(first.Get<int>("y"), 2);
    // The old bytes stay where they were, abandoned.
    const uint8_t* old = database.GetObjectData(before, 4);
    EXPECT_EQ(old[0], 1);
}

// The counts show what was interned: the empty string is 0 and "hello" is 1, so a count of 2 after
// the failed lookup of "absent" means that lookup added nothing.
TEST(Database, StringsInternOnceAndLookupsNeverIntern)
{
    Database database;
    const int hello = database.GetCData("hello");
    EXPECT_EQ(database.GetCData("hello"), hello);
    EXPECT_EQ(database.GetCDataIfExists("hello"), hello);
    EXPECT_EQ(database.GetCDataIfExists("absent"), -1);
    EXPECT_EQ(database.GetCDataCount(), 2);
    // An index on either side of the table, -1 or the count itself, gives null, which differs from
    // the empty text at index 0.
    EXPECT_EQ(database.GetCData(-1), nullptr);
    EXPECT_EQ(database.GetCData(database.GetCDataCount()), nullptr);
    // Without the index, lookups scan and find the same strings.
    database.EnableIndexing(false);
    EXPECT_EQ(database.GetCDataIfExists("hello"), hello);
    // Interning must go on working without the index, and the text gets 2 because the earlier
    // misses used up no number.
    EXPECT_EQ(database.GetCData("new"), 2);
    database.EnableIndexing(true);
    // Turning indexing back on has to pick up texts that were interned while it was off, not just
    // those it knew before.
    EXPECT_EQ(database.GetCDataIfExists("new"), 2);
}

// The index grows with the table many times over: every text is found at
// its own index however it was indexed (one at a time as interned, or the
// whole table at once after a load or with indexing turned back on), and
// texts never stored, the empty one aside, are not.
TEST(Database, EveryTextIsFoundThroughTheGrowingIndex)
{
    Database database;
    std::vector<std::string> texts;
    // Repeated letters vary the length from text to text while the number at the end keeps each
    // one distinct: i = 25 gives "kk25", stored at index 26.
    for (int i = 0; i < 3000; ++i) {
        texts.push_back(std::string(size_t(i % 23), 'k') + std::to_string(i));
        ASSERT_EQ(database.GetCData(texts.back().c_str()), i + 1);
    }
    MemoryBuffer image;
    MemoryBufferStream stream(image);
    ASSERT_TRUE(database.Save(stream));
    MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
    Database loaded(input);
    ASSERT_TRUE(loaded.IsValid());
    // The copy has its index dropped and rebuilt, which covers building it over a full table in
    // one go, next to the table filled text by text and the loaded one.
    Database reindexed(loaded);
    reindexed.EnableIndexing(false);
    reindexed.EnableIndexing(true);
    for (Database* each : {&database, &loaded, &reindexed}) {
        EXPECT_EQ(each->GetCDataIfExists(""), 0);
        for (size_t i = 0; i < texts.size(); ++i)
            ASSERT_EQ(each->GetCDataIfExists(texts[i].c_str()), int(i + 1)) << texts[i];
        // The numbers stop at 2999, so this text has the shape of the stored ones without being
        // among them. The next one is just a run of letters that longer texts start with, so a
        // match on a prefix would show.
        EXPECT_EQ(each->GetCDataIfExists("k3000"), -1);
        EXPECT_EQ(each->GetCDataIfExists("kk"), -1);
    }
}

// A loaded table is scanned for its first lookups and indexed after them:
// texts interned into it on either side are found at their own index, and
// the loaded ones still are.
TEST(Database, TextsInternedIntoALoadedTableAreFoundBeforeAndAfterItIsIndexed)
{
    // The source holds the empty string and 100 texts at 1 to 100, so the first text added after
    // the load must get 101.
    Database source;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(source.GetCData(("t" + std::to_string(i)).c_str()), i + 1);
    MemoryBuffer image;
    MemoryBufferStream stream(image);
    ASSERT_TRUE(source.Save(stream));
    MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
    Database loaded(input);
    ASSERT_TRUE(loaded.IsValid());
    // Each round looks up a missing text, interns it, then looks up the added texts so far and one
    // loaded text. That makes about 900 lookups in all, so the change from scanning to the index
    // falls somewhere inside the loop, with texts added on both sides of it.
    for (int i = 0; i < 40; ++i) {
        const std::string added = "added" + std::to_string(i);
        // The miss comes before the interning on purpose of order: a remembered "not found" must
        // not hide the text once the next line has added it.
        EXPECT_EQ(loaded.GetCDataIfExists(added.c_str()), -1) << added;
        EXPECT_EQ(loaded.GetCData(added.c_str()), 101 + i) << added;
        for (int earlier = 0; earlier <= i; ++earlier) {
            const std::string text = "added" + std::to_string(earlier);
            ASSERT_EQ(loaded.GetCDataIfExists(text.c_str()), 101 + earlier) << text << " after " << added;
        }
        EXPECT_EQ(loaded.GetCDataIfExists(("t" + std::to_string(i)).c_str()), i + 1);
    }
    // One empty string, 100 loaded texts and 40 added ones make 141, so none of the lookups stored
    // a duplicate or a missing text.
    EXPECT_EQ(loaded.GetCDataCount(), 141);
}

// Lookups remember texts by the caller's address: a buffer that later holds
// another text, and a database that loads another image, find what they hold.
TEST(Database, LookupsFollowTheTextNotTheAddressItWasGivenAt)
{
    Database database;
    const int alpha = database.GetCData("alpha");
    const int gamma = database.GetCData("gamma");
    // One writable array serves for several texts. They are all five letters long, so copying five
    // bytes replaces the text and leaves the terminator in place.
    char buffer[] = "alpha";
    EXPECT_EQ(database.GetCDataIfExists(buffer), alpha);
    std::memcpy(buffer, "gamma", 5);
    EXPECT_EQ(database.GetCDataIfExists(buffer), gamma);
    std::memcpy(buffer, "delta", 5);
    // The address was last seen with "gamma", yet the text there now was never interned. An answer
    // taken from the address alone would be 2.
    EXPECT_EQ(database.GetCDataIfExists(buffer), -1);
    // The miss just before must not stick either: the text is interned as 3, after "alpha" at 1
    // and "gamma" at 2, and the next lookup finds it.
    EXPECT_EQ(database.GetCData(buffer), 3);
    EXPECT_EQ(database.GetCDataIfExists(buffer), 3);

    // Another image numbers the same texts otherwise.
    Database other;
    // Here "delta" gets index 1, where the first database has it at 3, so an answer remembered
    // from before the load can be told from a right one.
    other.GetCData("delta");
    other.GetCData("gamma");
    MemoryBuffer image;
    MemoryBufferStream stream(image);
    ASSERT_TRUE(other.Save(stream));
    MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
    ASSERT_TRUE(database.Load(input));
    // The buffer still holds "delta" at the same address that gave 3 before the load. The text has
    // not changed but the table has, so what was remembered must be dropped by the load.
    EXPECT_EQ(database.GetCDataIfExists(buffer), 1);
    std::memcpy(buffer, "gamma", 5);
    EXPECT_EQ(database.GetCDataIfExists(buffer), 2);
    EXPECT_EQ(database.GetCDataIfExists("alpha"), -1);
}

// Callers may keep a text pointer while more strings are interned, so storage for new texts must
// not relocate the old ones. One contiguous buffer that reallocates as it grows would leave these
// pointers dangling.
TEST(Database, TextPointersStayValidWhileStringsAreAdded)
{
    Database database;
    std::vector<const char*> texts;
    // The inner call interns the text and returns its index, the outer one turns the index into a
    // pointer. The temporary string dies at the end of the statement, so the pointer kept must be
    // to the database's own bytes.
    for (int i = 0; i < 5000; ++i)
        texts.push_back(database.GetCData(database.GetCData(("name-" + std::to_string(i)).c_str())));
    Struct definition = database.CreateStruct("Kept");
    const char* structName = definition.GetName();
    // Adds 20000 distinct texts of varying length after the pointers were taken, enough to make
    // the string storage grow many times over.
    for (int i = 0; i < 20000; ++i)
        database.GetCData(("later-" + std::string(size_t(i % 50), 'x') + std::to_string(i)).c_str());
    for (int i = 0; i < 5000; ++i)
        ASSERT_STREQ(texts[size_t(i)], ("name-" + std::to_string(i)).c_str());
    EXPECT_STREQ(structName, "Kept");
    // The chunked bytes still save as one string section.
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    ASSERT_TRUE(database.Save(stream));
    MemoryInputStream input(buffer.GetData(), uint32_t(buffer.GetSize()));
    Database loaded(input);
    ASSERT_TRUE(loaded.IsValid());
    EXPECT_EQ(loaded.GetCDataIfExists("name-4999"), database.GetCDataIfExists("name-4999"));
    // The last text lies at the very end of the string bytes, so it would be the first to suffer
    // if joining the chunks lost or shifted anything.
    EXPECT_STREQ(loaded.GetCData(loaded.GetCDataCount() - 1), database.GetCData(database.GetCDataCount() - 1));
}

// Offsets are rounded up to the field's alignment, which is at most 4 even for 64-bit values, and
// byte runs are not aligned at all. The size ends with the last field; only the stride is rounded
// up to the struct's alignment.
TEST(Database, StructLayoutFollowsAlignmentRules)
{
    Database database;
    Struct inner = database.CreateStruct("Inner");
    inner.AddField("c", FieldType(TYPE_INT8, 0));
    inner.AddField("s", FieldType(TYPE_INT16, 0));
    Struct outer = database.CreateStruct("Outer");
    struct Case {
        const char* m_Name;
        FieldType m_Type;
        int m_Offset;
    };
    // Traced: the bool is at 0, the int64 goes to 4 and ends at 12, three bytes end at 15, one
    // byte at 16, the char at 17. Inner has alignment 2, so it starts at 18 and ends at 22; the
    // double rounds up to 24 and ends at 32, where the last two bytes follow.
    const Case cases[] = {
        {"a", FieldType(TYPE_BOOL, 0), 0},        {"b", FieldType(TYPE_INT64, 0), 4},
        {"c", FieldType(TYPE_BYTES, 3), 12},      {"d", FieldType(TYPE_BYTES, 1), 15},
        {"e", FieldType(TYPE_CHAR, 0), 16},       {"f", FieldType(TYPE_STRUCT, inner.GetIndex()), 18},
        {"g", FieldType(TYPE_DOUBLE, 0), 24},     {"h", FieldType(TYPE_BYTES, 2), 32},
    };
    // The order of the cases matters, since each offset follows from the fields added before it.
    for (const Case& c : cases)
        EXPECT_EQ(outer.AddField(c.m_Name, c.m_Type).GetFieldDefinition().m_Offset, c.m_Offset) << c.m_Name;
    // The int8 sits at 0 and the int16 at 2, which makes 4 bytes with alignment 2.
    EXPECT_EQ(database.GetStructSize(inner.GetIndex()), 4u);
    EXPECT_EQ(database.GetStructAlign(inner.GetIndex()), 2u);
    // The last field starts at 32 and has 2 bytes, so the size is 34 with no padding at the end.
    // As an array element the same struct takes 36, the next multiple of 4, which keeps the
    // following element aligned.
    EXPECT_EQ(database.GetStructSize(outer.GetIndex()), 34u);
    EXPECT_EQ(database.GetStructAlign(outer.GetIndex()), 4u);
    EXPECT_EQ(database.GetFieldStride(FieldType(TYPE_STRUCT, outer.GetIndex())), 36u);
    Struct empty = database.CreateStruct("Empty");
    // A struct without fields still has alignment 1 and not 0, so rounding an offset up to it
    // remains well defined.
    EXPECT_EQ(database.GetStructSize(empty.GetIndex()), 0u);
    EXPECT_EQ(database.GetStructAlign(empty.GetIndex()), 1u);
}

// A struct names its fields by a first index and they must lie in one run. B's field follows A's
// two, so a third field for A has no room there and the whole run is copied behind B's.
TEST(Database, AddingToAStructWhoseFieldsAreNotLastCopiesThemToTheEnd)
{
    Database database;
    Struct a = database.CreateStruct("A");
    a.AddField("x", FieldType(TYPE_INT32, 0));
    a.AddField("y", FieldType(TYPE_INT32, 0));
    Struct b = database.CreateStruct("B");
    b.AddField("z", FieldType(TYPE_INT32, 0));
    const int before = database.GetStructDefinition(a.GetIndex())->m_FirstField;
    a.AddField("w", FieldType(TYPE_FLOAT, 0));
    const int after = database.GetStructDefinition(a.GetIndex())->m_FirstField;
    EXPECT_GT(after, before);
    EXPECT_STREQ(a.GetField(0).GetName(), "x");
    EXPECT_STREQ(a.GetField(1).GetName(), "y");
    EXPECT_STREQ(a.GetField(2).GetName(), "w");
    // The layout goes on from the copied fields: two int32 values fill bytes 0 to 7, so the float
    // starts at 8.
    EXPECT_EQ(a.GetField(2).GetFieldDefinition().m_Offset, 8);
    EXPECT_STREQ(b.GetField(0).GetName(), "z");
}

// A struct stored inside itself would have no finite size, so a field that closes such a circle is
// refused, whether directly or through another struct. Refusal shows as an invalid field handle.
TEST(Database, StructsCannotContainThemselves)
{
    Database database;
    Struct a = database.CreateStruct("A");
    Struct b = database.CreateStruct("B");
    EXPECT_TRUE(b.AddField("a", FieldType(TYPE_STRUCT, a.GetIndex())).IsValid());
    // B already holds an A, so this would close the circle through B. The check has to look into
    // the fields of the struct being added and not just compare the two indexes.
    EXPECT_FALSE(a.AddField("b", FieldType(TYPE_STRUCT, b.GetIndex())).IsValid());
    EXPECT_FALSE(a.AddField("self", FieldType(TYPE_STRUCT, a.GetIndex())).IsValid());
    // Two structs exist, so 9 names none and the field is refused as well.
    EXPECT_FALSE(a.AddField("bad", FieldType(TYPE_STRUCT, 9)).IsValid());
    // The three refused calls must leave A as it was, without a half-added field.
    EXPECT_EQ(a.GetFieldCount(), 0);
}

// New storage starts as zeros, except that references start as -1. Index 0 is the root, so a
// zeroed reference would point at a real object instead of at none. The rule reaches into nested
// structs and array elements.
TEST(Database, NewObjectsArePlacedAndInitialised)
{
    Database database;
    Struct inner = database.CreateStruct("Inner");
    inner.AddField("ref", FieldType(TYPE_OBJECT, 0));
    inner.AddField("n", FieldType(TYPE_INT8, 0));
    Struct outer = database.CreateStruct("Outer");
    outer.AddField("d", FieldType(TYPE_DOUBLE, 0));
    outer.AddField("list", FieldType(TYPE_ARRAY, database.AllocateArrayField(TYPE_INT32, 0)));
    outer.AddField("inner", FieldType(TYPE_STRUCT, inner.GetIndex()));
    // Puts another object's data before the struct object, so the alignment checked below has to
    // come from its placement.
    database.CreateObject().Set("odd", true);

    Object object = database.CreateObject(outer);
    const uint32_t offset = OffsetOf(database, object.GetObjectIndex());
    // The point to align is two bytes in, not the offset itself: an offset of 22 is right because
    // 24 is a multiple of 4, while an offset of 24 would be wrong.
    EXPECT_EQ((offset + 2) % 4, 0u);
    // The fallback of 9.0 would come back if the field could not be read, so 0.0 shows that it is
    // there and was initialised.
    EXPECT_EQ(object.Get<double>("d", 9.0), 0.0);
    EXPECT_EQ(object.GetArray("list").GetObjectIndex(), -1);
    EXPECT_EQ(RawInt(object.GetObject("inner").GetData("ref")), -1);
    EXPECT_FALSE(object.GetObject("inner").GetObject("ref").IsValid());

    Array structs = database.CreateArray(outer, 2);
    // For an array the aligned point is eight bytes in, so here the offset itself is a multiple of
    // 4 too.
    EXPECT_EQ((OffsetOf(database, structs.GetObjectIndex()) + 8) % 4, 0u);
    // Looks at the second element, since setting up the first one alone would leave this reference
    // at zero.
    EXPECT_EQ(RawInt(structs.GetObject(1).GetObject("inner").GetData("ref")), -1);
    // The double takes 8 bytes, the array reference 4 and the inner struct 5, which makes 17.
    // Rounded up to alignment 4 the stride is 20, so element 1 starts 20 bytes into the elements.
    EXPECT_EQ(structs.GetObject(1).GetDataOffset(), int(database.GetFieldStride(FieldType(TYPE_STRUCT, outer.GetIndex()))));

    // A struct without fields has an empty body to start from.
    Struct empty = database.CreateStruct("Empty");
    EXPECT_TRUE(database.CreateObject(empty).IsValid());
    EXPECT_TRUE(database.CreateObject(empty).IsValid());
}

TEST(Database, NewArrayElementsOfEveryWidthStartAtTheInitialValue)
{
    // Zero for values, -1 (every bit set) for references.
    struct Case {
        PrimitiveType type;
        uint32_t size;
        uint8_t byte;
    };
    const Case cases[] = {
        {TYPE_INT8, 1, 0x00},   {TYPE_INT16, 2, 0x00}, {TYPE_STRING, 2, 0x00}, {TYPE_INT32, 4, 0x00},
        {TYPE_FLOAT, 4, 0x00},  {TYPE_OBJECT, 4, 0xFF}, {TYPE_ARRAY, 4, 0xFF}, {TYPE_INT64, 8, 0x00},
        {TYPE_DOUBLE, 8, 0x00},
    };
    for (const Case& c : cases) {
        // A new database for each type keeps one case's data from deciding where, or over which
        // bytes, the next array is made.
        Database database;
        // An array type carries the number that AllocateArrayField returns for its elements, so it
        // can be completed only once the database exists, and is replaced below.
        FieldType type(c.type, 0);
        if (c.type == TYPE_ARRAY)
            type = FieldType(TYPE_ARRAY, database.AllocateArrayField(TYPE_INT32, 0));
        const Array array = database.CreateArray(type, 5);
        ASSERT_EQ(array.Size(), 5) << "type " << int(c.type);
        for (int i = 0; i < 5; ++i) {
            const uint8_t* value = array.GetData(i);
            ASSERT_NE(value, nullptr);
            for (uint32_t b = 0; b < c.size; ++b)
                EXPECT_EQ(value[b], c.byte) << "type " << int(c.type) << ", element " << i << ", byte " << b;
        }
    }
}

// Shrinking leaves old values behind in the storage, so growing again has to initialise the
// regained elements. Otherwise elements 2 and 3 would come back as 102 and 103, or as references
// to objects that had been dropped.
TEST(Database, ShrunkArrayGrowsBackWithFreshElements)
{
    Database database;
    Array numbers = database.CreateArray(FieldType(TYPE_INT32, 0), 4);
    Array objects = database.CreateArray(FieldType(TYPE_OBJECT, 0), 4);
    for (int i = 0; i < 4; ++i) {
        numbers.Set(i, 100 + i);
        objects.Set(i, database.CreateObject());
    }
    const Object kept = objects.GetObject(1);
    for (Array* array : {&numbers, &objects}) {
        array->Resize(2);
        EXPECT_EQ(array->Size(), 2);
        array->Resize(4);
        EXPECT_EQ(array->Size(), 4);
    }
    EXPECT_EQ(numbers.Get<int>(1), 101);
    // A result of 0 and not the fallback 7 shows that the element exists again and holds a fresh
    // value.
    EXPECT_EQ(numbers.Get<int>(2, 7), 0);
    EXPECT_EQ(numbers.Get<int>(3, 7), 0);
    EXPECT_EQ(objects.GetObject(1), kept);
    EXPECT_EQ(RawInt(objects.GetData(2)), -1);
    EXPECT_FALSE(objects.GetObject(3).IsValid());
}

// The values go from 1, 2, 3, 4 to 1, 3, 4 and then to 1, 3. Removing the last element has nothing
// to shift, and an index outside the array changes nothing.
TEST(Database, RemovingArrayElementsShiftsTheRest)
{
    Database database;
    Array array = database.CreateArray(FieldType(TYPE_INT16, 0), 4);
    for (int i = 0; i < 4; ++i)
        array.Set(i, i + 1);
    array.RemoveAtIndex(1);
    ASSERT_EQ(array.Size(), 3);
    EXPECT_EQ(array.Get<int>(0), 1);
    EXPECT_EQ(array.Get<int>(1), 3);
    EXPECT_EQ(array.Get<int>(2), 4);
    array.RemoveAtIndex(2);
    EXPECT_EQ(array.Size(), 2);
    array.RemoveAtIndex(5);
    array.RemoveAtIndex(-1);
    EXPECT_EQ(array.Size(), 2);
    EXPECT_EQ(array.Get<int>(1), 3);
}

TEST(Database, ElementsInOneRunAreTheElementsOfEachIndex)
{
    Database database;
    Array numbers = database.CreateArray(FieldType(TYPE_INT32, 0), 3);
    for (int i = 0; i < 3; ++i)
        numbers.Set(i, 10 * (i + 1));
    // Starts at a value no array can have, so the check that follows proves that the call wrote
    // the count.
    int count = -1;
    const uint8_t* elements = numbers.GetElements(count);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(elements + i * numbers.GetStride(), numbers.GetData(i));
    // A write through the run is what the handle reads.
    const int32_t written = 77;
    // Steps by the handle's stride to reach element 1, the same arithmetic the loop above checked
    // against the address of each index.
    std::memcpy(numbers.GetElementsForWrite(count) + numbers.GetStride(), &written, sizeof(written));
    EXPECT_EQ(numbers.Get<int>(1), 77);

    numbers.Resize(0);
    // An empty array still gives a pointer, with a count of 0, while a handle to no array gives
    // null. Callers can tell the two apart, and in both cases the count is set.
    EXPECT_NE(numbers.GetElements(count), nullptr);
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_EQ(Array().GetElements(count), nullptr);
    EXPECT_EQ(count, 0);
}

// Indexes looked up by text hold while the serial stays; another image, a
// copy and another database each have their own.
TEST(Database, ImageSerialChangesWithTheImage)
{
    Database database;
    const uint64_t first = database.GetImageSerial();
    database.GetCData("SOME_TEXT");
    database.CreateArray(FieldType(TYPE_INT32, 0), 2);
    // Adding texts or objects keeps existing text indexes as they are, so an index looked up
    // earlier still holds and the serial must not change.
    EXPECT_EQ(database.GetImageSerial(), first);

    MemoryBuffer image;
    MemoryBufferStream stream(image);
    ASSERT_TRUE(database.Save(stream));
    const Database copy(database);
    EXPECT_NE(copy.GetImageSerial(), first);
    EXPECT_NE(Database().GetImageSerial(), first);
    MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
    // The image was saved from this same database, yet loading it must still give a new serial:
    // the serial tells one load from another and does not compare contents.
    ASSERT_TRUE(database.Load(input));
    EXPECT_NE(database.GetImageSerial(), first);
}

// Array handles read the count and elements from the array itself on every
// access, so a change made through another handle, or through storage handed
// out for writing, is seen; a handle kept over another image where its index
// names an array of another element type reads nothing rather than stepping
// over that array's elements with its own stride.
TEST(Database, ArrayHandlesFollowChangesMadeThroughOtherPaths)
{
    Database database;
    Array wide = database.CreateArray(FieldType(TYPE_INT64, 0), 2);
    // A second handle to the same array. A count or data pointer cached in either handle would go
    // stale as soon as the other one resizes.
    Array same = database.GetArray(wide.GetObjectIndex());
    wide.Set(1, int64_t(7));
    EXPECT_EQ(same.Get<int64_t>(1), 7);
    same.Resize(4);
    EXPECT_EQ(wide.Size(), 4);
    EXPECT_TRUE(wide.Set(3, int64_t(9)));
    int count = 0;
    // The storage keeps the database's own alignment, which need not suit
    // a 64-bit value: elements are copied in and out.
    uint8_t* raw = same.GetElementsForWrite(count);
    ASSERT_EQ(count, 4);
    int64_t value = 0;
    std::memcpy(&value, raw + 3 * sizeof(int64_t), sizeof(value));
    EXPECT_EQ(value, 9);
    const int64_t eleven = 11;
    std::memcpy(raw + 2 * sizeof(int64_t), &eleven, sizeof(eleven));
    EXPECT_EQ(wide.Get<int64_t>(2), 11);
    // The elements are 0, 7, 11, 9 at this point and become 7, 11, 9, so index 3 is now past the
    // end and gives the fallback.
    wide.RemoveAtIndex(0);
    EXPECT_EQ(same.Size(), 3);
    EXPECT_EQ(same.Get<int64_t>(0), 7);
    EXPECT_EQ(same.Get<int64_t>(3, -1), -1);

    Database other;
    Array narrow = other.CreateArray(FieldType(TYPE_INT8, 0), 4);
    // The rest of the test depends on this: each array is the first object made in its database,
    // so the old handle's index names the int8 array after the load.
    ASSERT_EQ(narrow.GetObjectIndex(), wide.GetObjectIndex());
    // Bytes after the array, which a wider stride would reach.
    other.CreateArray(FieldType(TYPE_INT8, 0), 64);
    MemoryBuffer image;
    MemoryBufferStream output(image);
    ASSERT_TRUE(other.Save(output));
    MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
    ASSERT_TRUE(database.Load(input));
    // The handle expects 8-byte elements and the array now has 1-byte ones. Treating it as four
    // wide elements would read 32 bytes where the array has 4, so the handle reports size 0, and
    // reads and writes fail.
    EXPECT_EQ(wide.Size(), 0);
    EXPECT_EQ(wide.GetData(0), nullptr);
    EXPECT_EQ(wide.Get<int64_t>(3, -1), -1);
    EXPECT_FALSE(wide.Set(0, int64_t(1)));
    // A handle fetched after the load takes the new element type and sees the four elements, so
    // the refusal lies with the stale handle and not with the array.
    EXPECT_EQ(database.GetArray(wide.GetObjectIndex()).Size(), 4);
}

// Objects and arrays share one index space, so an index alone does not tell the kind. Asking for
// the wrong kind, or for an index outside the table, gives an invalid handle and never a view of
// the wrong data.
TEST(Database, GetObjectAndGetArrayKeepToTheirKinds)
{
    Database database;
    Array array = database.CreateArray(FieldType(TYPE_INT32, 0), 1);
    Object object = database.CreateObject();
    EXPECT_FALSE(database.GetObject(array.GetObjectIndex()).IsValid());
    EXPECT_EQ(database.GetArray(object.GetObjectIndex()).GetObjectIndex(), -1);
    EXPECT_FALSE(database.GetObject(-1).IsValid());
    EXPECT_FALSE(database.GetObject(99).IsValid());
    EXPECT_EQ(database.GetArray(-1).GetElementType().m_Type, TYPE_NONE);
    EXPECT_TRUE(database.IsObjectAlive(0));
    EXPECT_FALSE(database.IsObjectAlive(99));
}

TEST(Database, EnumsAndStructsAreFoundByNameAndIndex)
{
    Database database;
    Array names = database.CreateArray(FieldType(TYPE_CSTRING, 0), 0);
    Enum created = database.CreateEnumWithArray("Mood", names.GetObjectIndex());
    EXPECT_EQ(database.GetEnum("Mood").GetIndex(), created.GetIndex());
    EXPECT_FALSE(database.GetEnum("Nope").IsValid());
    // One enum exists, at index 0, so 1 is the first index past the end.
    EXPECT_FALSE(database.GetEnum(1).IsValid());
    Struct s = database.CreateStruct("S");
    EXPECT_EQ(database.GetStruct("S"), s);
    EXPECT_FALSE(database.GetStruct("T").IsValid());
    EXPECT_FALSE(database.GetStruct(-1).IsValid());
    // A lookup by a name never stored interns nothing.
    EXPECT_EQ(database.GetCDataIfExists("T"), -1);
}

// The copy is made from a loaded database and then written to, both over an existing value and
// with a new text. Neither change may reach the database it was copied from.
TEST(Database, CopyIsIndependentOfTheOriginal)
{
    Database original;
    original.GetRoot().Set("n", 1);
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    ASSERT_TRUE(original.Save(stream));
    MemoryInputStream input(buffer.GetData(), uint32_t(buffer.GetSize()));
    Database loaded(input);
    Database copy(loaded);
    copy.GetRoot().Set("n", 2);
    copy.GetRoot().Set("s", "copy only");
    EXPECT_EQ(loaded.GetRoot().Get<int>("n"), 1);
    EXPECT_EQ(copy.GetRoot().Get<int>("n"), 2);
    EXPECT_EQ(loaded.GetCDataIfExists("copy only"), -1);
    EXPECT_STREQ(copy.GetRoot().Get("s", ""), "copy only");
}

// A reader that keeps a value it read trusts it while the write count
// stays: every kind of change must raise the count, and no read may.
TEST(Database, EveryChangeRaisesTheWriteCountAndNoReadDoes)
{
    Database database;
    Object root = database.GetRoot();
    root.Set("n", 1);
    Object child = root.GetOrCreateObject("child");
    child.Set("m", 2);
    Array list = root.GetOrCreateArray("list", FieldType(TYPE_INT32, 0), 3);
    Array names = database.CreateArray(FieldType(TYPE_CSTRING, 0), 2);
    names.Set(0, "First");
    names.Set(1, "Second");
    const Enum states = database.CreateEnumWithArray("States", names.GetObjectIndex());
    Struct shape = database.CreateStruct("Shape");
    shape.AddField("width", FieldType(TYPE_INT32, 0));
    root.Set("shape", database.CreateObject(shape));
    Database other;
    other.GetRoot().Set("copied", 7);
    MemoryBuffer image;
    MemoryBufferStream output(image);
    // Saved before any change runs; the last row loads this image again, so the reads at the end
    // can expect the values set up above.
    ASSERT_TRUE(database.Save(output));

    // The rows run in order on one database and build on each other. Compaction may renumber
    // objects, so a new row that uses the handles above belongs before it, and the load has to
    // stay last.
    const struct Change {
        const char* m_What;
        std::function<void()> m_Change;
    } changes[] = {
        { "a value set", [&] { root.Set("n", 3); } },
        { "a value retyped", [&] { root.Set("n", int64_t(4), FieldType(TYPE_INT64, 0)); } },
        { "an entry removed", [&] { root.Unset("n"); } },
        { "an entry added", [&] { child.Set("new", 1); } },
        { "another object under a name", [&] { root.Set("child", database.CreateObject()); } },
        { "a struct field set", [&] { root.GetObject("shape").Set("width", 5); } },
        { "an array element set", [&] { list.Set(0, 5); } },
        { "array storage handed out for writing", [&] {
              int count = 0;
              list.GetElementsForWrite(count);
          } },
        { "an array resized", [&] { list.Resize(5); } },
        { "an array element removed", [&] { list.RemoveAtIndex(0); } },
        { "an enum's name written", [&] { states.GetValues().Set(0, "Renamed"); } },
        { "an enum made", [&] { database.CreateEnumWithArray("More", names.GetObjectIndex()); } },
        { "a struct field added", [&] { shape.AddField("height", FieldType(TYPE_INT32, 0)); } },
        { "an object copied in", [&] { root.GetOrCreateObject("copy").Clone(other.GetRoot()); } },
        { "an object copied from another database", [&] { database.CloneObject(other.GetRoot()); } },
        { "unreachable objects killed", [&] { database.KillUnreachableObjects(); } },
        { "compacted", [&] { database.InternalCompact(true); } },
        { "loaded", [&] {
              MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
              database.Load(input);
          } },
    };
    for (const Change& change : changes) {
        // Read anew for each row, so one that raises nothing fails under its own name and is not
        // covered by an earlier row's increase.
        const uint64_t before = database.GetWriteCount();
        change.m_Change();
        EXPECT_GT(database.GetWriteCount(), before) << change.m_What;
    }

    // The load replaced the objects, so the root is fetched again before the reads. The count is
    // taken after that, as the level the reads and the save must leave untouched.
    root = database.GetRoot();
    const uint64_t before = database.GetWriteCount();
    int32_t value = 0;
    EXPECT_TRUE(root.Read("n", &value));
    EXPECT_EQ(root.GetObject("child").Get<int32_t>("m", 0), 2);
    EXPECT_EQ(root.GetArray("list").Get<int32_t>(1, -1), 0);
    EXPECT_STREQ(database.GetEnum("States").GetValues().Get(1, ""), "Second");
    EXPECT_EQ(root.GetObject("shape").Get<int32_t>("width", -1), 0);
    // Asking for a name that is missing must not create it, which would be a change.
    EXPECT_EQ(root.GetObject("absent").GetObjectIndex(), -1);
    FieldType type;
    // Uses the lookup that never interns, in keeping with a section where nothing may be added to
    // the database.
    EXPECT_NE(root.GetDataByNameIndex(database.GetCDataIfExists("n"), type), nullptr);
    MemoryBuffer again;
    MemoryBufferStream saved(again);
    EXPECT_TRUE(database.Save(saved));
    EXPECT_EQ(database.GetWriteCount(), before) << "a read or a save raised the count";
}

// A reader that keeps what it read from a few objects trusts it while
// their write stamps stay: a change must raise the stamp of every object
// it may touch, a change of one object must leave the others' stamps
// alone, and no read may raise any.
TEST(Database, AnObjectsWriteStampRisesWithItsChangesOnly)
{
    Database database;
    Object root = database.GetRoot();
    root.Set("n", 1);
    Object child = root.GetOrCreateObject("child");
    child.Set("m", 2);
    Object bystander = root.GetOrCreateObject("bystander");
    bystander.Set("kept", 3);
    Array list = root.GetOrCreateArray("list", FieldType(TYPE_INT32, 0), 3);
    Array names = database.CreateArray(FieldType(TYPE_CSTRING, 0), 2);
    names.Set(0, "First");
    names.Set(1, "Second");
    const Enum states = database.CreateEnumWithArray("States", names.GetObjectIndex());
    Struct shape = database.CreateStruct("Shape");
    shape.AddField("width", FieldType(TYPE_INT32, 0));
    Object shaped = database.CreateObject(shape);
    root.Set("shape", shaped);
    Array shapes = database.CreateArray(shape, 2);
    Database other;
    other.GetRoot().Set("copied", 7);
    MemoryBuffer image;
    MemoryBufferStream output(image);
    ASSERT_TRUE(database.Save(output));

    // `m_Touched` is the object whose stamp must rise; a change of the whole
    // database (kWhole) must raise the bystander's too, any other must not.
    constexpr int kWhole = -1;
    // The index the next object will get. The row that creates an object expects it and the later
    // row that creates another expects next + 1, so a row added before them that makes an object
    // would shift both.
    const int next = database.GetObjectCount();
    // A struct element has no stamp of its own: a write to its field counts for the array that
    // holds it. Rows that pass just a table entry, or change declarations, cannot name one object
    // and so count for the whole database.
    const struct Change {
        const char* m_What;
        std::function<void()> m_Change;
        int m_Touched;
    } changes[] = {
        { "a value set", [&] { root.Set("n", 3); }, 0 },
        { "a value retyped", [&] { root.Set("n", int64_t(4), FieldType(TYPE_INT64, 0)); }, 0 },
        { "a value set in another object", [&] { child.Set("m", 4); }, child.GetObjectIndex() },
        { "a struct field set", [&] { shaped.Set("width", 5); }, shaped.GetObjectIndex() },
        { "a struct element's field set", [&] { shapes.GetObject(1).Set("width", 6); }, shapes.GetObjectIndex() },
        { "an array element set", [&] { list.Set(0, 5); }, list.GetObjectIndex() },
        { "array storage handed out for writing", [&] {
              int count = 0;
              list.GetElementsForWrite(count);
          },
          list.GetObjectIndex() },
        { "an enum's name written", [&] { states.GetValues().Set(0, "Renamed"); }, names.GetObjectIndex() },
        { "an object made where none was", [&] { database.CreateObject(); }, next },
        { "a write counted without its object", [&] { database.CountWrite(); }, kWhole },
        { "an entry removed", [&] { root.Unset("n"); }, 0 },
        { "an entry added", [&] { child.Set("new", 1); }, child.GetObjectIndex() },
        { "an entry added to a new object", [&] { database.CreateObject().Set("fresh", 1); }, next + 1 },
        { "an array resized", [&] { list.Resize(5); }, list.GetObjectIndex() },
        { "an array element removed", [&] { list.RemoveAtIndex(0); }, list.GetObjectIndex() },
        { "an entry added through its table entry alone",
          [&] {
              // This call gets the table entry and no object index, so the change cannot be laid
              // to the child alone and must raise the bystander's stamp as well.
              database.AddUnstructuredObjectField(database.GetObjectHeader(child.GetObjectIndex()),
                                                  database.GetCData("raw"), FieldType(TYPE_INT32, 0));
          },
          kWhole },
        { "an array resized through its table entry alone",
          [&] { database.ResizeArray(database.GetObjectHeader(list.GetObjectIndex()), 2); }, kWhole },
        { "an enum made", [&] { database.CreateEnumWithArray("More", names.GetObjectIndex()); }, kWhole },
        { "a struct field added", [&] { shape.AddField("height", FieldType(TYPE_INT32, 0)); }, kWhole },
        { "an object copied in", [&] { child.Clone(other.GetRoot()); }, kWhole },
        { "an object copied from another database", [&] { database.CloneObject(other.GetRoot()); }, kWhole },
        { "unreachable objects killed", [&] { database.KillUnreachableObjects(); }, kWhole },
        { "compacted", [&] { database.InternalCompact(true); }, kWhole },
        { "loaded", [&] {
              MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
              database.Load(input);
          },
          kWhole },
    };
    // Kept as a number because compaction and loading may give the index to another object. Those
    // rows count for the whole database, so whatever has this index then must show a new stamp.
    const int kept = bystander.GetObjectIndex();
    for (const Change& change : changes) {
        // For a change of the whole database the root stands in as the touched object, next to the
        // bystander checked below. Together they show that the rise is not limited to one object.
        const int touched = change.m_Touched == kWhole ? 0 : change.m_Touched;
        // For the rows that create an object this index does not exist yet, so the stamp must be
        // readable past the end of the table and must differ once the object is there.
        const uint64_t touchedBefore = database.GetObjectWriteStamp(touched);
        const uint64_t keptBefore = database.GetObjectWriteStamp(kept);
        const uint64_t countBefore = database.GetWriteCount();
        change.m_Change();
        EXPECT_NE(database.GetObjectWriteStamp(touched), touchedBefore) << change.m_What;
        if (change.m_Touched == kWhole) {
            EXPECT_NE(database.GetObjectWriteStamp(kept), keptBefore) << change.m_What;
        } else {
            // The half that makes stamps useful: if a change of one object raised the others too,
            // a reader would have to read everything again each time.
            EXPECT_EQ(database.GetObjectWriteStamp(kept), keptBefore) << change.m_What;
        }
        // The write count keeps its own rule: every change but a creation raises it.
        if (change.m_Touched != next) {
            // The row that just creates an object is left out, since a creation changes nothing a
            // reader could have kept. The row that also sets a field on its new object is still
            // checked.
            EXPECT_GT(database.GetWriteCount(), countBefore) << change.m_What;
        }
    }

    root = database.GetRoot();
    std::vector<uint64_t> before;
    // Runs from -1 up to and including the count, so the stamps just outside the table are held to
    // the same rule. The stamp of index i lands in slot i + 1, which the loop at the end undoes.
    for (int index = -1; index <= database.GetObjectCount(); ++index)
        before.push_back(database.GetObjectWriteStamp(index));
    int32_t value = 0;
    EXPECT_TRUE(root.Read("n", &value));
    EXPECT_EQ(root.GetObject("child").Get<int32_t>("m", 0), 2);
    EXPECT_EQ(root.GetArray("list").Get<int32_t>(1, -1), 0);
    EXPECT_STREQ(database.GetEnum("States").GetValues().Get(1, ""), "Second");
    MemoryBuffer again;
    MemoryBufferStream saved(again);
    EXPECT_TRUE(database.Save(saved));
    for (int index = -1; index <= database.GetObjectCount(); ++index)
        EXPECT_EQ(database.GetObjectWriteStamp(index), before[size_t(index + 1)]) << "object " << index;
}

} // namespace
} // namespace qf::serialization
