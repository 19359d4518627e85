// Fields found once per struct: every read must give what the read by name
// gives, through runs of objects whose structs differ in layout, ad-hoc
// objects, inline structs, absent names and dead objects.
#include "qf/serialization/FieldPlaces.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace qf::serialization {
namespace {

constexpr const char* kNames[] = {"count", "weight", "label", "next", "missing"};

// "Record" as the first database of each test lays it out.
Struct DeclareRecord(Database& database)
{
    Struct record = database.CreateStruct("Record");
    record.AddField("count", FieldType(TYPE_INT32, 0));
    record.AddField("weight", FieldType(TYPE_FLOAT, 0));
    record.AddField("label", FieldType(TYPE_CSTRING, 0));
    record.AddField("next", FieldType(TYPE_OBJECT, 0));
    return record;
}

// Every read through `places` against the same read by name.
void ExpectReadsAgree(FieldPlaces& places, const Object& object, const std::string& what)
{
    for (int field = 0; field < int(std::size(kNames)); ++field) {
        SCOPED_TRACE(what + " field " + kNames[field]);
        FieldType type, byName;
        EXPECT_EQ(places.GetTypedData(object, field, type), object.GetTypedData(kNames[field], byName));
        EXPECT_EQ(type, byName);
        EXPECT_EQ(places.Get<int>(object, field, -7), object.Get<int>(kNames[field], -7));
        EXPECT_EQ(places.Get<double>(object, field, -7.0), object.Get<double>(kNames[field], -7.0));
        EXPECT_STREQ(places.Get<const char*>(object, field, "none"), object.Get(kNames[field], "none"));
        EXPECT_EQ(places.GetObject(object, field), object.GetObject(kNames[field]));
        Symbol symbol("unread"), bySymbolName("unread");
        EXPECT_EQ(places.ReadSymbol(object, field, &symbol), object.Read(kNames[field], &bySymbolName));
        EXPECT_EQ(symbol, bySymbolName) << symbol.c_str() << " against " << bySymbolName.c_str();
    }
}

TEST(FieldPlaces, ReadsAgreeWithReadsByNameWhateverTheStructsLayout)
{
    // "Record" is laid out differently in the two databases (other order,
    // other types, a field more); "Other" shares names with it in a third
    // order. Objects of each come in turns, so the places must follow the
    // struct of every object read.
    Database first;
    Struct record = DeclareRecord(first);
    Struct other = first.CreateStruct("Other");
    other.AddField("label", FieldType(TYPE_STRING, 0));
    other.AddField("inner", FieldType(TYPE_STRUCT, record.GetIndex()));
    other.AddField("count", FieldType(TYPE_INT8, 0));

    Database second;
    Struct moved = second.CreateStruct("Record");
    moved.AddField("extra", FieldType(TYPE_INT64, 0));
    moved.AddField("weight", FieldType(TYPE_DOUBLE, 0));
    moved.AddField("next", FieldType(TYPE_OBJECT, 0));
    moved.AddField("count", FieldType(TYPE_INT16, 0));

    Object a = first.CreateObject(record);
    a.Set("count", 11);
    a.Set("weight", 1.5f);
    a.Set("label", "first");
    Object b = first.CreateObject(record);
    b.Set("count", 12);
    b.Set("next", a);
    Object c = first.CreateObject(other);
    c.Set("label", "other");
    c.Set("count", 13);
    c.GetObject("inner").Set("count", 14);
    c.GetObject("inner").Set("label", "inner");
    Array inlineRecords = first.CreateArray(record, 2);
    inlineRecords.GetObject(1).Set("count", 15);
    inlineRecords.GetObject(1).Set("weight", 2.5f);
    Object adHoc = first.CreateObject();
    adHoc.Set("weight", 3.25);
    adHoc.Set("label", "ad hoc");
    adHoc.Set("count", 16);
    Object dead = first.CreateObject(record);
    dead.Set("count", 17);
    Object root = first.GetRoot();
    root.Set("b", b);
    root.Set("c", c);
    root.Set("inline", inlineRecords);
    root.Set("adHoc", adHoc);
    first.KillUnreachableObjects();
    ASSERT_TRUE(a.IsValid());
    ASSERT_FALSE(dead.IsValid());
    Object d = second.CreateObject(moved);
    d.Set("count", 18);
    d.Set("weight", 4.75);

    const std::vector<std::pair<Object, std::string>> objects = {
        {a, "a record"},
        {d, "a record of the other layout"},
        {b, "a record after it"},
        {c, "another struct"},
        {c.GetObject("inner"), "a record inline in it"},
        {inlineRecords.GetObject(1), "a record inline in an array"},
        {adHoc, "an ad-hoc object"},
        {a, "the first record again"},
        {dead, "a dead record"},
        {Object(), "the empty handle"},
        {d, "the other layout again"},
    };
    FieldPlaces places({kNames[0], kNames[1], kNames[2], kNames[3], kNames[4]});
    for (const auto& [object, what] : objects)
        ExpectReadsAgree(places, object, what);
    // Read by object index, every object of both databases (and indexes
    // outside them) in turns, against the handle the index gives.
    FieldPlaces byIndex({kNames[0], kNames[1], kNames[2], kNames[3], kNames[4]});
    for (int round = 0; round < 2; ++round) {
        for (int index = -1; index <= first.GetObjectCount(); ++index) {
            for (Database* database : {&first, &second}) {
                const Object object = database->GetObject(index);
                for (int field = 0; field < int(std::size(kNames)); ++field) {
                    SCOPED_TRACE("object " + std::to_string(index) + " field " + kNames[field]);
                    FieldType type, byHandle;
                    EXPECT_EQ(byIndex.GetTypedDataOf(*database, index, field, type),
                              places.GetTypedData(object, field, byHandle));
                    EXPECT_EQ(type, byHandle);
                    int value = -7, byName = -7;
                    byIndex.ReadOf(*database, index, field, &value);
                    object.Read(kNames[field], &byName);
                    EXPECT_EQ(value, byName);
                    Symbol symbol("unread"), bySymbolName("unread");
                    EXPECT_EQ(byIndex.ReadSymbolOf(*database, index, field, &symbol),
                              object.Read(kNames[field], &bySymbolName));
                    EXPECT_EQ(symbol, bySymbolName) << symbol.c_str() << " against " << bySymbolName.c_str();
                }
            }
        }
    }
    // Fields outside the list read as absent.
    FieldType type;
    EXPECT_EQ(byIndex.GetTypedDataOf(first, a.GetObjectIndex(), 5, type), nullptr);
    EXPECT_EQ(places.GetTypedData(a, 5, type), nullptr);
    EXPECT_EQ(places.GetTypedData(a, -1, type), nullptr);
    EXPECT_EQ(type.m_Type, TYPE_NONE);
}

TEST(FieldPlaces, AnAdHocNameInternedAfterAReadIsFound)
{
    // The name is not in the database when first read; a write interns it.
    Database database;
    Object object = database.CreateObject();
    FieldPlaces places({"late"});
    EXPECT_EQ(places.Get<int>(object, 0, -1), -1);
    object.Set("late", 5);
    EXPECT_EQ(places.Get<int>(object, 0, -1), 5);
}

// Symbols are found once per string of one database: two databases whose
// strings share indexes but not texts, read in turns through one set of
// places, each give their own.
TEST(FieldPlaces, SymbolsFollowTheDatabaseTheyAreReadFrom)
{
    Database first;
    Database second;
    std::vector<Object> named;
    for (auto [database, text] : {std::pair{&first, "alpha"}, std::pair{&second, "beta"}}) {
        Struct definition = database->CreateStruct("Named");
        definition.AddField("id", FieldType(TYPE_SYMBOL, 0));
        definition.AddField("n", FieldType(TYPE_INT32, 0));
        Object object = database->CreateObject(definition);
        object.Set("id", Symbol(text));
        named.push_back(object);
    }
    ASSERT_EQ(first.GetCDataIfExists("alpha"), second.GetCDataIfExists("beta"));
    FieldPlaces places({"id", "n"});
    FieldPlaces byIndex({"id", "n"});
    for (const char* expected : {"alpha", "beta", "alpha", "beta"}) {
        const Object& object = named[expected[0] == 'a' ? 0 : 1];
        Symbol symbol;
        ASSERT_TRUE(places.ReadSymbol(object, 0, &symbol));
        EXPECT_EQ(symbol, Symbol(expected));
        EXPECT_FALSE(places.ReadSymbol(object, 1, &symbol)) << "a number is no symbol";
        Database& database = expected[0] == 'a' ? first : second;
        ASSERT_TRUE(byIndex.ReadSymbolOf(database, object.GetObjectIndex(), 0, &symbol));
        EXPECT_EQ(symbol, Symbol(expected));
    }
}

// Places kept while their database takes another image: there the struct
// of the same index is laid out in another order, and the string index the
// symbol was found under names another text.
TEST(FieldPlaces, PlacesFollowTheImageTheirDatabaseTakes)
{
    Database database;
    Database other;
    const auto makeNamed = [](Database& target, bool idFirst, const char* text, int n) {
        Struct definition = target.CreateStruct("Named");
        for (int i = 0; i < 2; ++i) {
            if ((i == 0) == idFirst)
                definition.AddField("id", FieldType(TYPE_SYMBOL, 0));
            else
                definition.AddField("n", FieldType(TYPE_INT32, 0));
        }
        Object object = target.CreateObject(definition);
        object.Set("id", Symbol(text));
        object.Set("n", n);
        return object;
    };
    const Object named = makeNamed(database, true, "alpha", 30);
    const Object moved = makeNamed(other, false, "beta", 40);
    ASSERT_EQ(database.GetCDataIfExists("alpha"), other.GetCDataIfExists("beta"));
    ASSERT_EQ(named.GetObjectIndex(), moved.GetObjectIndex());
    ASSERT_EQ(named.GetStructIndex(), moved.GetStructIndex());

    FieldPlaces places({"id", "n"});
    FieldPlaces byIndex({"id", "n"});
    Symbol symbol;
    ASSERT_TRUE(places.ReadSymbol(named, 0, &symbol));
    EXPECT_EQ(symbol, Symbol("alpha"));
    EXPECT_EQ(places.Get<int>(named, 1, -1), 30);
    int n = -1;
    EXPECT_TRUE(byIndex.ReadOf(database, named.GetObjectIndex(), 1, &n));
    EXPECT_EQ(n, 30);

    MemoryBuffer image;
    MemoryBufferStream output(image);
    ASSERT_TRUE(other.Save(output));
    MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
    ASSERT_TRUE(database.Load(input));
    ASSERT_TRUE(places.ReadSymbol(named, 0, &symbol));
    EXPECT_EQ(symbol, Symbol("beta"));
    EXPECT_EQ(places.Get<int>(named, 1, -1), 40);
    EXPECT_TRUE(byIndex.ReadOf(database, named.GetObjectIndex(), 1, &n));
    EXPECT_EQ(n, 40);
}

// One run of writes, by name or through places, on a database made afresh:
// what each write answered, the write count and the image left.
struct WritesPlayed {
    std::vector<bool> m_Answers;
    uint64_t m_Writes = 0;
    MemoryBuffer m_Image;
};

constexpr const char* kWritten[] = {"count", "weight", "label", "next", "fresh", "missing"};

WritesPlayed PlayWrites(FieldPlaces* places)
{
    WritesPlayed played;
    Database database;
    const auto set = [&](Object object, int field, const auto& value) {
        played.m_Answers.push_back(places ? places->Set(object, field, value) : object.Set(kWritten[field], value));
    };
    // Two structs sharing names in other orders and types.
    Struct record = DeclareRecord(database);
    Struct other = database.CreateStruct("Other");
    other.AddField("label", FieldType(TYPE_STRING, 0));
    other.AddField("count", FieldType(TYPE_INT8, 0));
    Object root = database.GetRoot();

    // An ad-hoc object: new entries under names not yet in the database,
    // kept types, a retyped entry, an object and a symbol.
    Object adHoc = database.CreateObject();
    root.Set("adHoc", adHoc);
    set(adHoc, 1, 3.25);
    set(adHoc, 4, Symbol("FIRST"));
    set(adHoc, 0, 16);
    set(adHoc, 0, 2.5f);
    set(adHoc, 2, "ad hoc");
    set(adHoc, 2, 7);
    set(adHoc, 4, Symbol("SECOND"));

    // Structured objects of either layout, one inline in an array; a field
    // the struct does not have; a value the field's type does not take.
    Object a = database.CreateObject(record);
    Object c = database.CreateObject(other);
    Array inlineRecords = database.CreateArray(record, 2);
    root.Set("a", a);
    root.Set("c", c);
    root.Set("inline", inlineRecords);
    set(a, 0, 11);
    set(a, 1, 1.5);
    set(a, 2, "first");
    set(a, 3, c);
    set(a, 5, 1);
    set(c, 0, 300);
    set(c, 2, "other");
    set(c, 1, 2.0f);
    set(c, 3, a);
    set(inlineRecords.GetObject(1), 0, 15);
    set(inlineRecords.GetObject(1), 2, Symbol("INLINE"));
    set(adHoc, 3, a);

    // Handles that write nothing, and a field outside the list.
    set(Object(), 0, 1);
    Object dead = database.CreateObject();
    database.KillUnreachableObjects();
    set(dead, 0, 1);
    if (places)
        played.m_Answers.push_back(places->Set(adHoc, 6, 1));
    else
        played.m_Answers.push_back(false);

    // The database takes another image: its strings and its struct of the
    // same index lie otherwise.
    {
        Database update;
        update.GetCData("weight");
        update.GetCData("missing");
        update.GetCData("label");
        Struct moved = update.CreateStruct("Record");
        moved.AddField("next", FieldType(TYPE_OBJECT, 0));
        moved.AddField("count", FieldType(TYPE_INT16, 0));
        Object updated = update.CreateObject(moved);
        update.GetRoot().Set("a", updated);
        update.GetRoot().Set("adHoc", update.CreateObject());
        update.GetRoot().GetObject("adHoc").Set("label", 1);
        MemoryBuffer image;
        MemoryBufferStream output(image);
        EXPECT_TRUE(update.Save(output));
        MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
        EXPECT_TRUE(database.Load(input));
    }
    root = database.GetRoot();
    set(root.GetObject("a"), 0, 21);
    set(root.GetObject("a"), 1, 1.0f);
    set(root.GetObject("adHoc"), 2, 8);
    set(root.GetObject("adHoc"), 1, 4.5);
    set(root.GetObject("adHoc"), 4, Symbol("THIRD"));

    played.m_Writes = database.GetWriteCount();
    MemoryBufferStream output(played.m_Image);
    EXPECT_TRUE(database.Save(output));
    return played;
}

// Writes through places leave the bytes the writes by name leave, answer
// as they answer and count as they count, through structs of other
// layouts, inline structs, ad-hoc entries new, kept and retyped, absent
// fields, dead handles and another image of the database.
TEST(FieldPlaces, WritesLeaveTheBytesTheWritesByNameLeave)
{
    const WritesPlayed byName = PlayWrites(nullptr);
    FieldPlaces places({kWritten[0], kWritten[1], kWritten[2], kWritten[3], kWritten[4], kWritten[5]});
    const WritesPlayed byIndex = PlayWrites(&places);
    EXPECT_EQ(byIndex.m_Answers, byName.m_Answers);
    EXPECT_EQ(byIndex.m_Writes, byName.m_Writes);
    ASSERT_EQ(byIndex.m_Image.GetSize(), byName.m_Image.GetSize());
    EXPECT_EQ(std::memcmp(byIndex.m_Image.GetData(), byName.m_Image.GetData(), byName.m_Image.GetSize()), 0);
    // The answers themselves: the refused writes are the fields the structs
    // lack, the value the text field does not take, the dead handles and
    // the field outside the list.
    const std::vector<bool> expected = {true, true, true, true, true, true, true, true, true, true, true,
                                        false, true, true, false, false, true, true, true, false, false, false,
                                        true, false, true, true, true};
    EXPECT_EQ(byName.m_Answers, expected);
}

} // namespace
} // namespace qf::serialization
