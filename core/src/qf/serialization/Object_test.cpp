// Object and array handles: total reads with defaults, writes that keep or
// retype ad-hoc fields, writes refused by structured objects and arrays,
// objects and arrays made on demand, paths, and handles of dead objects.
#include "qf/serialization/Object.h"

#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/Symbol.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qf::serialization {
namespace {

class ObjectTest : public ::testing::Test {
protected:
    ObjectTest()
    {
        m_Point = m_Database.CreateStruct("Point");
        m_Point.AddField("x", FieldType(TYPE_INT32, 0));
        m_Point.AddField("y", FieldType(TYPE_INT8, 0));
        m_Other = m_Database.CreateStruct("Other");
        m_Other.AddField("x", FieldType(TYPE_INT32, 0));
        m_Holder = m_Database.CreateStruct("Holder");
        m_Holder.AddField("p", FieldType(TYPE_STRUCT, m_Point.GetIndex()));
        m_Holder.AddField("ref", FieldType(TYPE_OBJECT, 0));
        m_Holder.AddField("count", FieldType(TYPE_INT16, 0));
    }

    Database m_Database;
    Struct m_Point;
    Struct m_Other;
    Struct m_Holder;
};

TEST_F(ObjectTest, AdHocFieldIsCreatedKeptAndRetyped)
{
    Object object = m_Database.CreateObject();
    EXPECT_EQ(object.Get("x", 7), 7);
    EXPECT_TRUE(object.Set("x", 3));
    EXPECT_EQ(object.Get("x", 7), 3);
    EXPECT_EQ(object.GetFieldType("x"), FieldType(TYPE_INT32, 0));

    EXPECT_TRUE(object.Set("x", 2.5f));
    EXPECT_EQ(object.GetFieldType("x").m_Type, TYPE_INT32);
    EXPECT_EQ(object.Get<int>("x"), 2);

    EXPECT_TRUE(object.Set("x", CString("text")));
    EXPECT_EQ(object.GetFieldType("x").m_Type, TYPE_CSTRING);
    EXPECT_EQ(object.GetFieldCount(), 1);
    EXPECT_EQ(object.Get("x", false), false);
    EXPECT_EQ(object.Get<CString>("x"), CString("text"));
    EXPECT_STREQ(object.GetField(0).GetName(), "x");
    EXPECT_FALSE(object.GetField(1).IsValid());
}

TEST_F(ObjectTest, EveryNativeTypeRoundTripsThroughAnAdHocField)
{
    Object object = m_Database.CreateObject();
    Object target = m_Database.CreateObject();
    Array list = m_Database.CreateArray(FieldType(TYPE_INT32, 0), 2);
    EXPECT_TRUE(object.Set("int", -5));
    EXPECT_TRUE(object.Set("unsigned", 4000000000u));
    EXPECT_TRUE(object.Set("short", short(-300)));
    EXPECT_TRUE(object.Set("long", 1ll << 40));
    EXPECT_TRUE(object.Set("wide char", L'\u00e9'));
    EXPECT_TRUE(object.Set("float", 1.5f));
    EXPECT_TRUE(object.Set("double", 0.1));
    EXPECT_TRUE(object.Set("bool", true));
    EXPECT_TRUE(object.Set("chars", "narrow"));
    EXPECT_TRUE(object.Set("string", String(L"wide \u00e9")));
    EXPECT_TRUE(object.Set("symbol", Symbol("SYM")));
    EXPECT_TRUE(object.Set("object", target));
    EXPECT_TRUE(object.Set("array", list));

    EXPECT_EQ(object.Get<int>("int"), -5);
    EXPECT_EQ(object.Get<unsigned>("unsigned"), 4000000000u);
    EXPECT_EQ(object.Get<short>("short"), -300);
    EXPECT_EQ(object.Get<long long>("long"), 1ll << 40);
    EXPECT_EQ(object.Get<wchar_t>("wide char"), L'\u00e9');
    EXPECT_EQ(object.Get<float>("float"), 1.5f);
    EXPECT_EQ(object.Get<double>("double"), 0.1);
    EXPECT_EQ(object.Get<bool>("bool"), true);
    EXPECT_STREQ(object.Get<const char*>("chars"), "narrow");
    EXPECT_EQ(object.Get<String>("string"), String(L"wide \u00e9"));
    EXPECT_EQ(object.GetSymbol("symbol"), Symbol("SYM"));
    EXPECT_EQ(object.GetObject("object"), target);
    EXPECT_EQ(object.GetArray("array"), list);
    EXPECT_EQ(object.GetFieldType("array"), FieldType(TYPE_OBJECT, 0));
    // Defaults of the types' own.
    EXPECT_EQ(object.Get<const char*>("absent"), nullptr);
    EXPECT_EQ(object.GetSymbol("absent"), Symbol());
    EXPECT_FALSE(object.GetObject("absent").IsValid());
    EXPECT_EQ(object.GetArray("absent").GetObjectIndex(), -1);
}

TEST_F(ObjectTest, StringKindsReadAsEachOther)
{
    Object object = m_Database.CreateObject();
    object.Set("symbol", Symbol("shared"));
    object.Set("wide", String(L"shared"));
    EXPECT_EQ(object.Get<CString>("symbol"), CString("shared"));
    EXPECT_EQ(object.GetSymbol("wide"), Symbol("shared"));
    // A narrow string written over a symbol field retypes it.
    object.Set("symbol", "other");
    EXPECT_EQ(object.GetFieldType("symbol").m_Type, TYPE_CSTRING);
}

// int64_t is long on this platform: it must store and read as a 64-bit
// integer (with the usual conversions), never as raw bytes.
TEST_F(ObjectTest, SixtyFourBitIntegersOfEitherSpellingStoreAsIntegers)
{
    Object object = m_Database.CreateObject();
    EXPECT_TRUE(object.Set("big", int64_t(1) << 40));
    EXPECT_EQ(object.GetFieldType("big").m_Type, TYPE_INT64);
    EXPECT_EQ(object.Get<int64_t>("big"), int64_t(1) << 40);
    EXPECT_EQ(object.Get<long long>("big"), 1ll << 40);
    object.Set("small", 7);
    EXPECT_EQ(object.Get<int64_t>("small"), 7);
    object.Set("real", -2.75f);
    EXPECT_EQ(object.Get<int64_t>("real"), -2);
    // An existing int field keeps its type when a long that fits is written.
    EXPECT_TRUE(object.Set("small", int64_t(9)));
    EXPECT_EQ(object.GetFieldType("small").m_Type, TYPE_INT32);
    EXPECT_EQ(object.Get<int>("small"), 9);
}

TEST_F(ObjectTest, StructuredObjectsRefuseUnknownAndMistypedFields)
{
    Object point = m_Database.CreateObject(m_Point);
    EXPECT_TRUE(point.Set("x", 2.9f));
    EXPECT_EQ(point.Get<int>("x"), 2);
    EXPECT_TRUE(point.Set("y", 300));
    EXPECT_EQ(point.Get<int>("y"), 44);
    EXPECT_FALSE(point.Set("z", 1));
    EXPECT_FALSE(point.HasField("z"));
    EXPECT_EQ(point.GetFieldCount(), 2);
    EXPECT_FALSE(point.Set("x", "text"));
    EXPECT_FALSE(point.Unset("x"));
    // A type other than the declared one would not fit the field's bytes.
    EXPECT_FALSE(point.Set("y", 1ll << 40, FieldType(TYPE_INT64, 0)));
    EXPECT_EQ(point.Get<int>("y"), 44);
}

TEST_F(ObjectTest, InlineStructsAreHandlesIntoTheirObject)
{
    Object holder = m_Database.CreateObject(m_Holder);
    Object inner = holder.GetObject("p");
    ASSERT_TRUE(inner.IsValid());
    EXPECT_EQ(inner.GetType(), 0);
    EXPECT_EQ(inner.GetObjectIndex(), holder.GetObjectIndex());
    EXPECT_EQ(inner.GetStruct(), m_Point);
    inner.Set("x", 11);
    EXPECT_EQ(holder.GetObject("p").Get<int>("x"), 11);

    // A whole struct body is copied from a handle of the same struct only.
    Object source = m_Database.CreateObject(m_Point);
    source.Set("x", 42);
    EXPECT_TRUE(holder.Set("p", source));
    EXPECT_EQ(holder.GetObject("p").Get<int>("x"), 42);
    Object other = m_Database.CreateObject(m_Other);
    other.Set("x", 99);
    EXPECT_FALSE(holder.Set("p", other));
    EXPECT_EQ(holder.GetObject("p").Get<int>("x"), 42);

    // An ad-hoc field of struct type keeps its type for a matching handle.
    Object adHoc = m_Database.CreateObject();
    adHoc.Set("p", source, FieldType(TYPE_STRUCT, m_Point.GetIndex()));
    EXPECT_EQ(adHoc.GetObject("p").Get<int>("x"), 42);
    source.Set("x", 43);
    adHoc.Set("p", source);
    EXPECT_EQ(adHoc.GetFieldType("p").m_Type, TYPE_STRUCT);
    EXPECT_EQ(adHoc.GetObject("p").Get<int>("x"), 43);
}

TEST_F(ObjectTest, ReferencesOfMinusOneReadAsInvalidHandles)
{
    Object holder = m_Database.CreateObject(m_Holder);
    Object reference;
    EXPECT_TRUE(holder.Read("ref", &reference));
    EXPECT_FALSE(reference.IsValid());
    EXPECT_FALSE(holder.GetArray("ref").IsValid());
}

TEST_F(ObjectTest, GetOrCreateMakesOnceAndStoresWhereTheTypeAllows)
{
    Object root = m_Database.GetRoot();
    EXPECT_FALSE(root.GetObject("child").IsValid());
    Object child = root.GetOrCreateObject("child");
    ASSERT_TRUE(child.IsValid());
    EXPECT_EQ(root.GetFieldType("child"), FieldType(TYPE_OBJECT, 0));
    EXPECT_EQ(root.GetOrCreateObject("child"), child);
    // Replaces a field of another type.
    root.Set("number", 1);
    EXPECT_TRUE(root.GetOrCreateObject("number").IsValid());
    EXPECT_EQ(root.GetFieldType("number").m_Type, TYPE_OBJECT);

    Array list = root.GetOrCreateArray("list", FieldType(TYPE_INT32, 0), 0);
    EXPECT_EQ(list.Size(), 0);
    list.Resize(3);
    EXPECT_EQ(list.Size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.Get(i, 9), 0);
    EXPECT_EQ(root.GetOrCreateArray("list", FieldType(TYPE_INT32, 0), 5), list);

    // A structured holder stores under its declared type, or not at all.
    Object holder = m_Database.CreateObject(m_Holder);
    Object made = holder.GetOrCreateObject("ref");
    EXPECT_EQ(holder.GetObject("ref"), made);
    EXPECT_TRUE(holder.GetOrCreateObject("count").IsValid());
    EXPECT_EQ(holder.Get<int>("count"), 0);
    EXPECT_TRUE(holder.GetOrCreateObject("missing").IsValid());
    EXPECT_FALSE(holder.HasField("missing"));

    // Arrays: inside the array only.
    Array objects = m_Database.CreateArray(FieldType(TYPE_OBJECT, 0), 2);
    Object element = objects.GetOrCreateObject(1);
    EXPECT_EQ(objects.GetObject(1), element);
    EXPECT_FALSE(objects.GetOrCreateObject(2).IsValid());
    const int count = m_Database.GetObjectCount();
    EXPECT_FALSE(Object().GetOrCreateObject("x").IsValid());
    EXPECT_EQ(m_Database.GetObjectCount(), count);
}

TEST_F(ObjectTest, ArraysReadAndWriteOnlyInsideAndInTheirElementType)
{
    Array array = m_Database.CreateArray(FieldType(TYPE_UINT8, 0), 3);
    EXPECT_TRUE(array.Set(0, 300));
    EXPECT_EQ(array.Get<int>(0), 44);
    EXPECT_FALSE(array.Set(3, 1));
    EXPECT_FALSE(array.Set(-1, 1));
    EXPECT_EQ(array.Get(3, 5), 5);
    EXPECT_EQ(array.Get(-1, 5), 5);
    EXPECT_FALSE(array.Set(1, "text"));
    EXPECT_FALSE(array.Set(1, 70000, FieldType(TYPE_INT32, 0)));
    EXPECT_EQ(array.Get<int>(1), 0);
    EXPECT_EQ(array.GetFieldType(99), FieldType(TYPE_UINT8, 0));
    EXPECT_EQ(Array().Size(), 0);
}

TEST_F(ObjectTest, StructArrayElementsAreInlineHandles)
{
    Array points = m_Database.CreateArray(m_Point, 3);
    Object second = points.GetObject(1);
    ASSERT_TRUE(second.IsValid());
    EXPECT_EQ(second.GetStruct(), m_Point);
    EXPECT_EQ(second.GetDataOffset(), int(m_Database.GetFieldStride(FieldType(TYPE_STRUCT, m_Point.GetIndex()))));
    second.Set("x", 5);
    EXPECT_EQ(points.GetObject(1).Get<int>("x"), 5);
    EXPECT_EQ(points.GetObject(0).Get<int>("x"), 0);
}

TEST_F(ObjectTest, FindObjectFollowsFieldsAndIndexes)
{
    Object root = m_Database.GetRoot();
    Array list = root.GetOrCreateArray("a", FieldType(TYPE_OBJECT, 0), 3);
    Object element = list.GetOrCreateObject(2);
    Object leaf = element.GetOrCreateObject("b");
    Array points = root.GetOrCreateArray("points", FieldType(TYPE_STRUCT, m_Point.GetIndex()), 2);
    Array nested = root.GetOrCreateArray("nested", FieldType(TYPE_OBJECT, 0), 1);
    nested.Set(0, list);

    struct Case {
        const char* m_Path;
        Object m_Expected;
    };
    const Case cases[] = {
        {"a#2#b", leaf},
        {"#a#2#b", leaf},
        {"a#2", element},
        {"points#1", points.GetObject(1)},
        {"nested#0#2#b", leaf},
        {"a", Object()},
        {"a#3#b", Object()},
        {"a#-1#b", Object()},
        {"a#x#b", Object()},
        {"a#1#b", Object()},
        {"a#2#c", Object()},
        {"missing#0", Object()},
        {"", Object()},
        {"a#99999999999999999999", Object()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root.FindObject(c.m_Path), c.m_Expected) << c.m_Path;
    EXPECT_EQ(list.FindObject("2#b"), leaf);
}

TEST_F(ObjectTest, UnsetRemovesOnlyLiveAdHocEntries)
{
    Object object = m_Database.CreateObject();
    object.Set("a", 1);
    object.Set("b", 2);
    EXPECT_TRUE(object.Unset("a"));
    EXPECT_FALSE(object.Unset("a"));
    EXPECT_FALSE(object.Unset("never stored"));
    EXPECT_EQ(object.GetFieldCount(), 1);
    EXPECT_STREQ(object.GetField(0).GetName(), "b");
    EXPECT_EQ(object.Get("a", 9), 9);
    object.Set("a", 3);
    EXPECT_EQ(object.Get<int>("a"), 3);
    EXPECT_EQ(object.GetFieldCount(), 2);
}

// A damaged save may hold one name twice in an ad-hoc object; reads find the
// first entry. A write that retypes the field, and an unset, leave the name
// reading what they did, never the older entry behind the first.
TEST_F(ObjectTest, RetypesAndUnsetsOfANameHeldTwiceLeaveNoOlderEntryToRead)
{
    struct Case {
        const char* m_What;
        std::function<void(Object&)> m_Change;
        int m_Expected;
        int m_FieldCount;
    };
    const std::vector<Case> cases = {
        {"a number written into the first entry", [](Object& object) { EXPECT_TRUE(object.Set("x", 5)); }, 5, 2},
        {"a number retyping the first entry",
         [](Object& object) {
             EXPECT_TRUE(object.Set("x", 5));
             EXPECT_EQ(object.GetFieldType("x"), FieldType(TYPE_INT32, 0));
         },
         5, 1},
        {"an unset", [](Object& object) { EXPECT_TRUE(object.Unset("x")); }, -1, 0},
        {"an unset, then a write",
         [](Object& object) {
             EXPECT_TRUE(object.Unset("x"));
             EXPECT_TRUE(object.Set("x", 5));
         },
         5, 1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].m_What);
        Object object = m_Database.CreateObject();
        binary::ObjectHeaderDefinition* header = m_Database.GetObjectHeader(object.GetObjectIndex());
        const int name = m_Database.GetCData("x");
        // The first entry: a float for the write that keeps its type, a
        // string for the one that must retype it.
        const FieldType first = i == 0 ? FieldType(TYPE_FLOAT, 0) : FieldType(TYPE_STRING, 0);
        ASSERT_NE(m_Database.AddUnstructuredObjectField(header, name, first), nullptr);
        if (i == 0)
            object.Set("x", 1.0f);
        else
            object.Set("x", CString("first"));
        uint8_t* second = m_Database.AddUnstructuredObjectField(header, name, FieldType(TYPE_FLOAT, 0));
        ASSERT_NE(second, nullptr);
        const float older = -3.0f;
        std::memcpy(second, &older, sizeof older);

        cases[i].m_Change(object);
        EXPECT_EQ(object.Get("x", -1), cases[i].m_Expected);
        EXPECT_EQ(object.GetFieldCount(), cases[i].m_FieldCount);
        EXPECT_EQ(object.HasField("x"), cases[i].m_FieldCount > 0);
    }
}

// A reader that finds a field's name once and keeps where its entry was
// found reads every later change as a lookup by name does: values written in
// place, the entry removed, retyped (a new entry at the end) or moved with
// its object, and hints that name no entry of that name.
TEST_F(ObjectTest, ReadsByNameIndexWithAHintFollowEveryChangeOfTheField)
{
    Object object = m_Database.CreateObject();
    object.Set("before", 1);
    object.Set("watched", 2);
    object.Set("after", 3);
    const int name = m_Database.GetCDataIfExists("watched");
    ASSERT_GE(name, 0);
    uint32_t hint = 0;
    const auto read = [&](int fallback) {
        int value = fallback;
        object.ReadByNameIndex(name, &value, &hint);
        EXPECT_EQ(value, object.Get("watched", fallback)) << "as the lookup by name reads it";
        return value;
    };
    EXPECT_EQ(read(-1), 2);
    const uint32_t found = hint;
    EXPECT_NE(found, 0u) << "the hint is left on the entry";

    const struct Step {
        const char* m_What;
        std::function<void()> m_Change;
        int m_Expected;
    } steps[] = {
        { "written in place", [&] { object.Set("watched", 5); }, 5 },
        { "the object moves as it grows",
          [&] {
              for (int i = 0; i < 40; ++i)
                  object.Set(("grow" + std::to_string(i)).c_str(), i);
          },
          5 },
        { "removed", [&] { object.Unset("watched"); }, -1 },
        { "stored again, at the end", [&] { object.Set("watched", 7); }, 7 },
        { "retyped: removed and stored again",
          [&] { object.Set("watched", int64_t(9), FieldType(TYPE_INT64, 0)); }, 9 },
        { "an odd hint", [&] { hint = 3; }, 9 },
        { "a hint past the object", [&] { hint = 1u << 20; }, 9 },
        { "a hint on another field's entry", [&] { hint = found; object.Set("watched", 11); }, 11 },
    };
    for (const Step& step : steps) {
        step.m_Change();
        EXPECT_EQ(read(-1), step.m_Expected) << step.m_What;
    }
    EXPECT_NE(hint, found) << "the retyped field's entry lies at the end";

    // Structured objects read through their struct; the hint is not used.
    Object point = m_Database.CreateObject(m_Point);
    point.Set("x", 4);
    uint32_t unused = 0;
    int x = 0;
    EXPECT_TRUE(point.ReadByNameIndex(m_Database.GetCDataIfExists("x"), &x, &unused));
    EXPECT_EQ(x, 4);
    EXPECT_FALSE(point.ReadByNameIndex(-1, &x));
    EXPECT_FALSE(Object().ReadByNameIndex(name, &x));
}

// Reads by name find each ad-hoc object's entries from the walk of its last
// read: every change of the entries, of any object, is read at once, also
// one that keeps the object's place and size (an entry removed, another
// image with the object laid out alike, objects renumbered by compaction),
// and reads that go round more objects than are kept read each one's own.
TEST_F(ObjectTest, ReadsByNameFollowEveryChangeOfTheEntries)
{
    Database database;
    Object root = database.GetRoot();
    const auto makeImage = [](std::initializer_list<std::pair<const char*, int>> fields) {
        Database source;
        // Both images number the names alike, whatever their entries' order.
        source.GetCData("a");
        source.GetCData("b");
        for (const auto& [name, value] : fields)
            source.GetRoot().Set(name, value);
        MemoryBuffer image;
        MemoryBufferStream stream(image);
        EXPECT_TRUE(source.Save(stream));
        return image;
    };
    // The same place and size for the root, its names the other way round.
    const MemoryBuffer ab = makeImage({{"a", 1}, {"b", 2}});
    const MemoryBuffer ba = makeImage({{"b", 20}, {"a", 10}});
    const auto load = [&](const MemoryBuffer& image) {
        MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
        ASSERT_TRUE(database.Load(input));
        root = database.GetRoot();
    };
    load(ab);
    const struct Step {
        const char* m_What;
        std::function<void()> m_Change;
        int m_A, m_B, m_C;
    } steps[] = {
        { "loaded", [] {}, 1, 2, -1 },
        { "another image, the object laid out alike", [&] { load(ba); }, 10, 20, -1 },
        { "the first image again", [&] { load(ab); }, 1, 2, -1 },
        { "written in place", [&] { root.Set("b", 5); }, 1, 5, -1 },
        { "an entry added, the object moving", [&] { root.Set("c", 3); }, 1, 5, 3 },
        { "an entry removed", [&] { root.Unset("a"); }, -1, 5, 3 },
        { "stored again, at the end", [&] { root.Set("a", 7); }, 7, 5, 3 },
        { "retyped", [&] { root.Set("b", int64_t(8), FieldType(TYPE_INT64, 0)); }, 7, 8, 3 },
        { "more objects read than are kept",
          [&] {
              std::vector<Object> others;
              for (int i = 0; i < 6; ++i) {
                  others.push_back(database.CreateObject());
                  others.back().Set("n", i);
                  others.back().Set("m", i * 10);
              }
              for (const Object& other : others) {
                  EXPECT_EQ(other.Get("m", -1), other.Get("n", -1) * 10);
                  EXPECT_EQ(root.Get("c", -1), 3);
              }
          },
          7, 8, 3 },
        { "an entry removed from a loaded image", [&] { load(ba); root.Unset("b"); }, 10, -1, -1 },
    };
    for (const Step& step : steps) {
        step.m_Change();
        EXPECT_EQ(root.Get("a", -1), step.m_A) << step.m_What;
        EXPECT_EQ(root.Get("b", -1), step.m_B) << step.m_What;
        EXPECT_EQ(root.Get("c", -1), step.m_C) << step.m_What;
    }
    EXPECT_EQ(root.GetFieldType("b"), FieldType()) << "removed";

    // Compaction renumbers: the object read as index 1 before is gone, and
    // the one that takes its index is laid out alike.
    Database packed;
    Object packedRoot = packed.GetRoot();
    packedRoot.Set("kept", Object());
    Object dropped = packed.CreateObject();
    dropped.Set("p", 1);
    dropped.Set("q", 2);
    Object kept = packed.CreateObject();
    kept.Set("q", 3);
    kept.Set("p", 4);
    packedRoot.Set("kept", kept);
    ASSERT_EQ(dropped.GetObjectIndex(), 1);
    EXPECT_EQ(dropped.Get("p", -1), 1);
    EXPECT_EQ(dropped.Get("q", -1), 2);
    ASSERT_TRUE(packed.InternalCompact(true));
    kept = packed.GetRoot().GetObject("kept");
    ASSERT_EQ(kept.GetObjectIndex(), 1);
    EXPECT_EQ(kept.Get("p", -1), 4);
    EXPECT_EQ(kept.Get("q", -1), 3);
}

// Objects filled entry by entry in turns, as a save fills its records: each
// one's entries are kept from its own walk and grow with the entries added
// to it, in place or moved, while the others' stay; every read by name gives
// what a fresh walk of the object finds, also after entries removed,
// retyped, and added behind an entry that does not follow the layout.
TEST_F(ObjectTest, ObjectsFilledInTurnsReadWhatAWalkOfTheirEntriesFinds)
{
    Database database;
    std::vector<Object> objects;
    // More objects than are kept, so that the kept entries also go round.
    for (int i = 0; i < 6; ++i)
        objects.push_back(database.CreateObject());
    const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (const std::string& name : names)
        database.GetCData(name.c_str());
    // The object a step changed is read first, while what is kept of it
    // from the step is still kept.
    const auto expectReadsAsWalked = [&](const std::string& what, size_t first) {
        for (size_t turn = 0; turn < objects.size(); ++turn) {
            const size_t i = (first + turn) % objects.size();
            for (const std::string& name : names) {
                const binary::ObjectHeaderDefinition* header = database.GetObjectHeader(objects[i].GetObjectIndex());
                binary::FieldDefinition walked{};
                const uint8_t* value =
                    database.GetUnstructuredObjectField(header, database.GetCDataIfExists(name.c_str()), &walked);
                FieldType type;
                EXPECT_EQ(objects[i].GetTypedData(name.c_str(), type), value)
                    << what << ": object " << i << " field " << name;
                EXPECT_EQ(type, value ? FieldType(PrimitiveType(walked.m_Type), walked.m_Parameter) : FieldType())
                    << what << ": object " << i << " field " << name;
            }
        }
    };
    // Entry `name` of object `i` made to lie off its place in the layout: a
    // walk stops there.
    const auto damage = [&](size_t i, const char* name) {
        const binary::ObjectHeaderDefinition* header = database.GetObjectHeader(objects[i].GetObjectIndex());
        uint32_t entryOffset = 0;
        ASSERT_TRUE(database.GetUnstructuredObjectField(header, database.GetCDataIfExists(name), nullptr, &entryOffset));
        uint8_t* entry = database.GetObjectData(header->GetOffset() + entryOffset, sizeof(binary::FieldDefinition));
        ASSERT_NE(entry, nullptr);
        uint16_t offset;
        std::memcpy(&offset, entry + 4, sizeof(offset));
        offset = uint16_t(offset + 2);
        std::memcpy(entry + 4, &offset, sizeof(offset));
        database.CountWrite();
    };
    const struct Step {
        const char* m_What;
        size_t m_Changed;
        std::function<void()> m_Change;
    } steps[] = {
        {"each object filled in turns, moving as the others grow", 5,
         [&] {
             for (const char* name : {"a", "b", "c"})
                 for (size_t i = 0; i < objects.size(); ++i)
                     objects[i].Set(name, int(i));
         }},
        {"the last object made grows in place", 6,
         [&] {
             objects.push_back(database.CreateObject());
             for (const char* name : {"a", "b", "c", "d"}) {
                 objects.back().Set(name, 7);
                 EXPECT_EQ(objects.back().Get(name, -1), 7);
             }
         }},
        {"one object read between the writes of another", 1,
         [&] {
             for (const char* name : {"d", "e", "f"}) {
                 objects[0].Set(name, 1);
                 EXPECT_EQ(objects[1].Get("a", -1), 1);
                 objects[1].Set(name, int64_t(2));
             }
         }},
        {"values written in place", 2, [&] { objects[2].Set("a", 40); }},
        {"an entry removed", 0, [&] { objects[0].Unset("b"); }},
        {"a removed entry stored again at the end", 0, [&] { objects[0].Set("b", 41); }},
        {"retyped", 1, [&] { objects[1].Set("a", 1.5); }},
        {"an entry added behind a damaged one", 3,
         [&] {
             damage(3, "b");
             EXPECT_EQ(objects[3].Get("a", -1), 3);
             objects[3].Set("g", 5);
             objects[3].Set("h", 6);
         }},
        {"an object written without its index", 4,
         [&] {
             binary::ObjectHeaderDefinition* header = database.GetObjectHeader(objects[4].GetObjectIndex());
             uint8_t* added =
                 database.AddUnstructuredObjectField(header, database.GetCDataIfExists("g"), FieldType(TYPE_INT32, 0));
             ASSERT_NE(added, nullptr);
             std::memset(added, 0, 4);
             database.RemoveUnstructuredObjectField(header, database.GetCDataIfExists("a"));
         }},
    };
    expectReadsAsWalked("empty", 0);
    for (const Step& step : steps) {
        step.m_Change();
        expectReadsAsWalked(step.m_What, step.m_Changed);
    }
    EXPECT_EQ(objects[3].Get("g", -1), -1) << "a walk never reaches past the damaged entry";
    EXPECT_EQ(objects[0].Get("b", -1), 41);
}

TEST_F(ObjectTest, HandlesOfInvalidOrDeadObjectsReadDefaultsAndRefuseWrites)
{
    Object empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.GetType(), -1);
    EXPECT_EQ(empty.Get("x", 4), 4);
    EXPECT_FALSE(empty.Set("x", 1));
    EXPECT_EQ(empty.GetFieldCount(), 0);
    EXPECT_FALSE(empty.HasField("x"));

    Object dying = m_Database.CreateObject();
    dying.Set("x", 1);
    m_Database.GetObjectHeader(dying.GetObjectIndex())->SetOffset(0);
    EXPECT_FALSE(dying.IsValid());
    EXPECT_EQ(dying.Get("x", 4), 4);
    EXPECT_FALSE(dying.Set("x", 2));

    // A handle whose position lies outside the object data reads nothing.
    Object outside(m_Database, m_Database.CreateObject(m_Point).GetObjectIndex(), m_Point.GetIndex(), 1 << 20);
    EXPECT_EQ(outside.Get("x", 4), 4);
    EXPECT_FALSE(outside.Set("x", 1));
}

} // namespace
} // namespace qf::serialization
