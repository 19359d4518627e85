// Copying objects between databases: shared references and cycles, struct
// and enum declarations matched by name or made anew, values of every kind,
// a destination whose declarations differ, the clone index, and copies that
// survive a save and a reload.
#include "qf/serialization/Database.h"

#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/Symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace qf::serialization {
namespace {

// Round trip through memory: writes the database to a buffer and builds a new one from the bytes.
// The buffer and both streams are locals, so callers read the result after its input is gone. The
// checks here are EXPECTs, so a failed save or load is reported and a database still comes back,
// never a null pointer.
std::unique_ptr<Database> SaveAndReload(Database& database)
{
    MemoryBuffer buffer;
    MemoryBufferStream out(buffer);
    EXPECT_TRUE(database.Save(out));
    MemoryInputStream in(buffer.GetData(), uint32_t(buffer.GetSize()));
    auto loaded = std::make_unique<Database>(in);
    EXPECT_TRUE(loaded->IsValid());
    return loaded;
}

// Makes the text array that serves both as an ordinary value and as the list of names of an enum.
// The array is created at its full size and filled in order, so a name's place in the list is its
// position in the enum: with Red, Green, Blue, Blue is at 2.
Array Names(Database& database, std::initializer_list<const char*> names)
{
    Array values = database.CreateArray(FieldType(TYPE_CSTRING, 0), int(names.size()));
    int i = 0;
    for (const char* name : names)
        values.Set(i++, name);
    return values;
}

// Stores a bulk item's index as the four raw bytes of a TYPE_BULK slot. Asking for the slot with
// that type gives an ad-hoc object the entry if it has none, so the index is kept as a bulk
// reference and not as a plain number.
void SetBulk(Object object, const char* name, int32_t item)
{
    std::memcpy(object.GetDataForWrite(name, FieldType(TYPE_BULK, 0)), &item, 4);
}

TEST(DatabaseClone, SharedReferencesStayShared)
{
    Database source;
    Object holder = source.CreateObject();
    Object shared = source.CreateObject();
    shared.Set("value", 3);
    // Two fields name one object, so a copy that followed each field by itself would make two.
    holder.Set("a", shared);
    holder.Set("b", shared);

    Database target;
    Object copy = target.CloneObject(holder);
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.GetObject("a"), copy.GetObject("b"));
    EXPECT_EQ(copy.GetObject("a").Get<int>("value"), 3);
    // Three objects are the target's own root, the holder and one copy of the shared object; a
    // second copy of it would give four.
    EXPECT_EQ(target.GetObjectCount(), 3);
}

// Three ways to come back to an object already being copied: directly to itself, around a loop of
// two, and through the source's root. Each must resolve to the copy made the first time, or the
// walk would not end.
TEST(DatabaseClone, CyclesAndSelfReferencesTerminate)
{
    Database source;
    Object a = source.CreateObject();
    Object b = source.CreateObject();
    a.Set("self", a);
    a.Set("next", b);
    b.Set("next", a);
    b.Set("root", source.GetRoot());

    Database target;
    Object copy = target.CloneObject(a);
    EXPECT_EQ(copy.GetObject("self"), copy);
    EXPECT_EQ(copy.GetObject("next").GetObject("next"), copy);
    // The source's root is copied like any object: into a new one.
    const Object root = copy.GetObject("next").GetObject("root");
    EXPECT_TRUE(root.IsValid());
    // Index 0 is the target's own root, which must not stand in for the source's.
    EXPECT_NE(root.GetObjectIndex(), 0);
    // The target's root, the copies of a and b, and the copy of the source's root.
    EXPECT_EQ(target.GetObjectCount(), 4);
}

// The clone index maps an object's index in the source to the index of its copy in the target, and
// it outlives a single CloneObject call. A repeated call therefore returns the earlier copy until
// BeginClone empties the map for that source.
TEST(DatabaseClone, CloneIndexGivesTheSameCopyUntilBeginClone)
{
    Database source;
    Object template_ = source.CreateObject();
    template_.Set("name", "house");

    Database target;
    const Object first = target.CloneObject(template_);
    EXPECT_EQ(target.CloneObject(template_), first);
    EXPECT_EQ(target.GetCloneIndex(&source).at(template_.GetObjectIndex()), first.GetObjectIndex());
    target.BeginClone(source);
    EXPECT_TRUE(target.GetCloneIndex(&source).empty());
    // With the index emptied the same object counts as not yet copied, so a new one is made beside
    // the first, which stays in the target.
    const Object second = target.CloneObject(template_);
    EXPECT_NE(second, first);
    EXPECT_STREQ(second.Get("name", ""), "house");
    // The text is interned once, however many copies carry it.
    const int strings = target.GetCDataCount();
    target.BeginClone(source);
    target.CloneObject(template_);
    EXPECT_EQ(target.GetCDataCount(), strings);
}

TEST(DatabaseClone, CloneIndexCountsEachSourceOnceWhereverItsEntryLies)
{
    // Entries inside the reserved room and beyond it, replaced and forgotten.
    struct Step {
        // Index of an object in the source database; a negative one is not stored.
        int source;
        // Index of its copy, where -1 takes the entry out. 0 is a real copy, as the step with 3
        // and 0 shows: it is counted and found.
        int copy;
        // Number of sources with a copy after the step. Replacing leaves it alone: 1 to 5 and then
        // 1 to 6 is still one entry.
        size_t count;
        // What Find must give for the step's source right after it, -1 meaning no copy.
        int found;
    };
    // The steps build on one another, so their order matters. The count goes 1, 1, 2, 3, 3 while
    // entries are added and replaced, then falls to 2 when 1 is forgotten. Forgetting 1 again,
    // forgetting 20, which had no entry, and setting a copy for -1 all leave it at 2; forgetting 3
    // leaves just the entry for 9.
    const Step steps[] = {
        {1, 5, 1, 5}, {1, 6, 1, 6}, {3, 0, 2, 0}, {9, 7, 3, 7}, {9, 8, 3, 8},
        {1, -1, 2, -1}, {1, -1, 2, -1}, {20, -1, 2, -1}, {-1, 4, 2, -1}, {3, -1, 1, -1},
    };
    Database::CloneIndex index;
    // Room for sources 0 to 3, so 1 and 3 lie inside it while 9 and 20 lie beyond.
    index.Reserve(4);
    for (const Step& step : steps) {
        index.Set(step.source, step.copy);
        EXPECT_EQ(index.size(), step.count) << "after " << step.source << " -> " << step.copy;
        EXPECT_EQ(index.Find(step.source), step.found) << "after " << step.source << " -> " << step.copy;
    }
    // The entry from 9 to 8 is still there, and it lies beyond the reserved room, so this holds
    // only if such entries count too.
    EXPECT_FALSE(index.empty());
}

TEST(DatabaseClone, EmptyDeadAndInvalidSourcesGiveEmptyHandles)
{
    Database source;
    Object orphan = source.CreateObject();
    Array list = source.CreateArray(FieldType(TYPE_INT32, 0), 1);
    // Neither object is reachable from the root, so compacting removes both and leaves the two
    // handles naming dead objects.
    ASSERT_TRUE(source.InternalCompact(false));
    // An empty stream holds no database image, which gives a database that is not valid; its root
    // serves as the invalid source below.
    MemoryInputStream nothing(nullptr, 0);
    Database invalid(nothing);

    Database target;
    // Taken before the calls so that the last check can show that none of them left a half-made
    // object behind.
    const int objects = target.GetObjectCount();
    EXPECT_FALSE(target.CloneObject(Object()).IsValid());
    EXPECT_FALSE(target.CloneObject(Array()).IsValid());
    EXPECT_FALSE(target.CloneObject(orphan).IsValid());
    EXPECT_FALSE(target.CloneObject(list).IsValid());
    EXPECT_FALSE(target.CloneObject(invalid.GetRoot()).IsValid());
    EXPECT_FALSE(target.CloneStruct(Struct()).IsValid());
    EXPECT_FALSE(target.CloneEnum(Enum()).IsValid());
    EXPECT_EQ(target.GetObjectCount(), objects);
}

// A source with every kind of value: a struct nesting another, with an
// array, an enum and a flag set; an ad-hoc object holding text of all three
// kinds, numbers, raw bytes, a bulk item, an inline struct and arrays of
// numbers, text, structs, arrays and enums.
class CloneOfEveryKind : public ::testing::Test {
protected:
    // Declares the enum and both structs before the first object is made from them, then fills a
    // declared "Shape" and an ad-hoc object that refers to it. ExpectValues repeats these values
    // one by one, so a change here needs the same change there.
    CloneOfEveryKind()
    {
        Enum color = m_Source.CreateEnumWithArray("Color", Names(m_Source, {"Red", "Green", "Blue"}).GetObjectIndex());
        Struct point = m_Source.CreateStruct("Point");
        point.AddField("x", FieldType(TYPE_INT32, 0));
        point.AddField("y", FieldType(TYPE_FLOAT, 0));
        Struct shape = m_Source.CreateStruct("Shape");
        // The order of these fields is relied on elsewhere: "points" is the field at index 4,
        // which the test of declarations looks up by that number.
        shape.AddField("flag", FieldType(TYPE_BOOL, 0));
        shape.AddField("at", FieldType(TYPE_STRUCT, point.GetIndex()));
        shape.AddField("color", FieldType(TYPE_ENUM, color.GetIndex()));
        shape.AddField("colors", FieldType(TYPE_ENUM_BITS, color.GetIndex()));
        // An array type carries the index of a separate field definition that describes its
        // elements. That index belongs to this database, so a copy has to make or find a
        // definition of its own.
        shape.AddField("points", FieldType(TYPE_ARRAY, m_Source.AllocateArrayField(TYPE_STRUCT, point.GetIndex())));
        shape.AddField("label", FieldType(TYPE_STRING, 0));

        Object shapeObject = m_Source.CreateObject(shape);
        shapeObject.Set("flag", true);
        shapeObject.GetObject("at").Set("x", -4);
        shapeObject.GetObject("at").Set("y", 2.5f);
        // 2 is the position of "Blue" in the enum's names. The flag set 5 below has bits 0 and 2,
        // so it means Red and Blue.
        shapeObject.Set("color", 2);
        shapeObject.Set("colors", 5);
        shapeObject.Set("label", String(L"wide \u00e9"));
        // Only the second point is given a value; the first stays as it was created.
        Array points = m_Source.CreateArray(point, 2);
        points.GetObject(1).Set("x", 11);
        shapeObject.Set("points", points);

        m_Object = m_Source.CreateObject();
        m_Object.Set("shape", shapeObject);
        m_Object.Set("text", "narrow");
        m_Object.Set("symbol", Symbol("SYMBOL_A"));
        // Needs 41 bits, so a copy that passes through 32 bits would lose it.
        m_Object.Set("long", 1ll << 40);
        m_Object.Set("double", 0.25);
        // Each byte differs, so a shortened or reordered copy cannot compare equal.
        m_Object.Set("raw", uint64_t(0x0102030405060708ull));
        const uint8_t blob[5] = {9, 8, 7, 6, 5};
        SetBulk(m_Object, "blob", m_Source.CreateBulkItem(MemoryBuffer(blob, sizeof(blob))));
        // Called for its effect: it makes an entry that holds a "Point" inside the ad-hoc object
        // itself. The next line then reaches that entry as an object to set its field.
        m_Object.GetDataForWrite("inline", FieldType(TYPE_STRUCT, point.GetIndex()));
        m_Object.GetObject("inline").Set("x", 77);
        Array numbers = m_Source.CreateArray(FieldType(TYPE_INT16, 0), 3);
        for (int i = 0; i < 3; ++i)
            numbers.Set(i, 100 + i);
        m_Object.Set("numbers", numbers);
        m_Object.Set("names", Names(m_Source, {"one", "two"}));
        // An array whose elements are arrays of small numbers. Element 0 is left unset on purpose,
        // as an empty reference has to stay one in the copy.
        Array nested = m_Source.CreateArray(FieldType(TYPE_ARRAY, m_Source.AllocateArrayField(TYPE_INT8, 0)), 2);
        Array innerNumbers = m_Source.CreateArray(FieldType(TYPE_INT8, 0), 1);
        innerNumbers.Set(0, 9);
        nested.Set(1, innerNumbers);
        m_Object.Set("nested", nested);
        Array enums = m_Source.CreateArray(FieldType(TYPE_ENUM, color.GetIndex()), 2);
        enums.Set(0, 1);
        enums.Set(1, 0);
        m_Object.Set("enums", enums);
    }

    // Every value above, read back from an object of `database`.
    static void ExpectValues(const Object& object)
    {
        const Object shape = object.GetObject("shape");
        // Being fatal, this check ends ExpectValues early if there is no shape, but the calling
        // test goes on.
        ASSERT_TRUE(shape.IsValid());
        EXPECT_STREQ(shape.GetStruct().GetName(), "Shape");
        EXPECT_TRUE(shape.Get<bool>("flag"));
        EXPECT_EQ(shape.GetObject("at").Get<int>("x"), -4);
        EXPECT_EQ(shape.GetObject("at").Get<float>("y"), 2.5f);
        EXPECT_EQ(shape.Get<int>("color"), 2);
        EXPECT_EQ(shape.Get<int>("colors"), 5);
        EXPECT_EQ(shape.Get<String>("label"), String(L"wide \u00e9"));
        // The value alone would not tell a wide text from another kind that converts on reading,
        // so the stored type is checked as well.
        EXPECT_EQ(shape.GetFieldType("label").m_Type, TYPE_STRING);
        EXPECT_EQ(shape.GetArray("points").Size(), 2);
        EXPECT_EQ(shape.GetArray("points").GetObject(1).Get<int>("x"), 11);
        EXPECT_STREQ(object.Get("text", ""), "narrow");
        EXPECT_EQ(object.Get<Symbol>("symbol"), Symbol("SYMBOL_A"));
        EXPECT_EQ(object.GetFieldType("symbol").m_Type, TYPE_SYMBOL);
        EXPECT_EQ(object.Get<long long>("long"), 1ll << 40);
        EXPECT_EQ(object.Get<double>("double"), 0.25);
        EXPECT_EQ(object.Get<uint64_t>("raw"), 0x0102030405060708ull);
        const BulkItem blob = object.GetBulkItem("blob");
        ASSERT_EQ(blob.GetSize(), 5u);
        EXPECT_EQ(blob.GetConstData()[4], 5);
        EXPECT_EQ(object.GetObject("inline").Get<int>("x"), 77);
        EXPECT_EQ(object.GetArray("numbers").Get<int>(2), 102);
        EXPECT_STREQ(object.GetArray("names").Get(1, ""), "two");
        EXPECT_EQ(object.GetArray("nested").GetArray(1).Get<int>(0), 9);
        // The element that was never set reads as index -1, no object, and not as 0, which is the
        // root.
        EXPECT_EQ(object.GetArray("nested").GetArray(0).GetObjectIndex(), -1);
        EXPECT_EQ(object.GetArray("enums").Get<int>(0), 1);
    }

    // Declared before m_Object, so the database is built first and destroyed last, and the handle
    // into it does not outlive it.
    Database m_Source;
    // The ad-hoc object that leads to the other values. It starts as an empty handle and is
    // assigned in the constructor once the shape is ready.
    Object m_Object;
};

TEST_F(CloneOfEveryKind, IntoAnEmptyDatabaseAndBackFromItsImage)
{
    // Checks the fixture itself first, so a later failure points at the copy and not at the values
    // it came from.
    ExpectValues(m_Object);
    Database target;
    Object copy = target.CloneObject(m_Object);
    // A handle belongs to one database, so after the reload the copy has to be found again by name
    // from the root.
    target.GetRoot().Set("copy", copy);
    ExpectValues(copy);
    // Declarations made anew have the source's layout.
    for (const char* name : {"Point", "Shape"})
        EXPECT_EQ(target.GetStructSize(target.GetStruct(name).GetIndex()),
                  m_Source.GetStructSize(m_Source.GetStruct(name).GetIndex()))
            << name;
    // The copy's bulk bytes are its own.
    BulkItem sourceBlob = m_Object.GetBulkItem("blob");
    // From here on m_Object would fail ExpectValues, whose last blob byte is 5, so the remaining
    // checks look at the target's copy alone.
    sourceBlob.GetData()[4] = 0;
    EXPECT_EQ(copy.GetBulkItem("blob").GetConstData()[4], 5);

    std::unique_ptr<Database> loaded = SaveAndReload(target);
    ExpectValues(loaded->GetRoot().GetObject("copy"));
}

TEST_F(CloneOfEveryKind, IntoAnExistingObjectOverwritingItsFields)
{
    Database target;
    Object existing = target.CreateObject();
    // Holds a number where the source has text, so the copy must change the entry's type along
    // with its value.
    existing.Set("text", 5);
    existing.Set("kept", 1);
    existing.Clone(m_Object);
    ExpectValues(existing);
    EXPECT_EQ(existing.Get<int>("kept"), 1);
}

TEST_F(CloneOfEveryKind, IntoADatabaseWhoseDeclarationsDiffer)
{
    // "Shape" exists with other fields: a narrower number, a number where the
    // source has text, a field the source lacks; "Color" lists other names.
    Database target;
    // The same enum name with other contents: Blue is at 0 and Red at 1, against 2 and 0 in the
    // source. Enum values therefore have to be translated by name and cannot be copied as numbers.
    target.CreateEnumWithArray("Color", Names(target, {"Blue", "Red"}).GetObjectIndex());
    Struct shape = target.CreateStruct("Shape");
    shape.AddField("extra", FieldType(TYPE_INT32, 0));
    // Parameter 0 names the enum just created, the first one in this database.
    shape.AddField("color", FieldType(TYPE_ENUM, 0));
    shape.AddField("colors", FieldType(TYPE_ENUM_BITS, 0));
    shape.AddField("flag", FieldType(TYPE_INT16, 0));
    shape.AddField("label", FieldType(TYPE_INT32, 0));
    // "Point" has a reference the source's lacks: an ad-hoc entry made for
    // the copy starts from initial values, so it holds none.
    Struct point = target.CreateStruct("Point");
    point.AddField("x", FieldType(TYPE_INT32, 0));
    point.AddField("z", FieldType(TYPE_OBJECT, 0));

    const Object whole = target.CloneObject(m_Object);
    EXPECT_EQ(whole.GetObject("inline").Get<int>("x"), 77);
    // Starts at 0, a value that would name the root, so the check for -1 passes only on bytes read
    // from the slot.
    int32_t z = 0;
    std::memcpy(&z, whole.GetObject("inline").GetData("z"), 4);
    EXPECT_EQ(z, -1);
    const Object copy = whole.GetObject("shape");
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.GetStruct(), shape);
    // A struct that exists already keeps its own fields; copying does not add the source's
    // "points" to it.
    EXPECT_EQ(shape.GetFieldCount(), 5);
    // The default -1 would come back if the field were missing, so 0 shows that it exists with its
    // initial value.
    EXPECT_EQ(copy.Get("extra", -1), 0);
    // The source's bool arrives in a 16-bit number as 1.
    EXPECT_EQ(copy.Get<int>("flag"), 1);
    // Text has no conversion to this number field, which is left at 0.
    EXPECT_EQ(copy.Get("label", -1), 0);
    // "Blue" is at 0 here; "Green" is absent; the flags Red|Blue become 2|1.
    EXPECT_EQ(copy.Get<int>("color"), 0);
    EXPECT_EQ(copy.Get<int>("colors"), 3);
    EXPECT_FALSE(copy.HasField("points"));
    // The field is skipped as a whole: not even its name is added to the target's texts.
    EXPECT_EQ(target.GetCDataIfExists("points"), -1);

    // 1 is Green, which the target's "Color" does not list, so the value becomes -1. BeginClone is
    // needed first, because otherwise the clone index would hand back the earlier copy, whose
    // color is 0.
    m_Object.GetObject("shape").Set("color", 1);
    target.BeginClone(m_Source);
    EXPECT_EQ(target.CloneObject(m_Object).GetObject("shape").Get<int>("color"), -1);
}

TEST_F(CloneOfEveryKind, DeclarationsAreAddedOnceAndMatchedByName)
{
    Database target;
    target.CloneDeclarations(m_Source);
    EXPECT_EQ(target.GetStructCount(), m_Source.GetStructCount());
    EXPECT_EQ(target.GetEnumCount(), m_Source.GetEnumCount());
    // The names come over in their order, so Blue keeps position 2.
    EXPECT_EQ(target.GetEnum("Color").GetValue("Blue"), 2);
    const Struct shape = target.GetStruct("Shape");
    EXPECT_EQ(shape.GetField(4).GetType().m_Type, TYPE_ARRAY);
    // Follows the array type to its element definition in the target. Both the definition's index
    // and the struct index it carries must be the target's own, as the source's numbers may mean
    // something else here.
    const binary::FieldDefinition* element = target.GetFieldDefinition(shape.GetField(4).GetType().m_Parameter);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_Type, TYPE_STRUCT);
    EXPECT_EQ(element->m_Parameter, target.GetStruct("Point").GetIndex());

    // The counts after the first copy. A second one must find a namesake for each declaration and
    // so leave structs, field definitions and objects, among them the enum's array of names, as
    // they are.
    const int structs = target.GetStructCount();
    const int fields = target.GetFieldDefinitionCount();
    const int objects = target.GetObjectCount();
    target.CloneDeclarations(m_Source);
    EXPECT_EQ(target.GetStructCount(), structs);
    EXPECT_EQ(target.GetFieldDefinitionCount(), fields);
    EXPECT_EQ(target.GetObjectCount(), objects);
    std::unique_ptr<Database> loaded = SaveAndReload(target);
    EXPECT_EQ(loaded->GetStructCount(), structs);
}

TEST_F(CloneOfEveryKind, AdHocObjectsIntoADatabaseThatDeclaresEverything)
{
    // As a loaded save is copied: every declaration has a namesake here, so
    // ad-hoc objects are copied entry by entry from one walk of the source.
    // A removed entry lies between live ones, an entry was retyped (moved to
    // the end), and the object refers to itself and to a shared object.
    m_Object.Set("gone", 3);
    m_Object.Set("retyped", 1.5f);
    m_Object.Set("self", m_Object);
    Object shared = m_Source.CreateObject();
    shared.Set("n", 8);
    m_Object.Set("shared", shared);
    m_Object.GetArray("names");
    m_Object.Unset("gone");
    // Text in place of a float: the entry takes another type and moves behind those added after
    // it.
    m_Object.Set("retyped", "now text");
    Object holder = m_Source.CreateObject();
    // The holder names the shared object before it names m_Object, so the copy meets it first here
    // and later again through m_Object's own field.
    holder.Set("shared", shared);
    holder.Set("object", m_Object);
    m_Source.GetRoot().Set("holder", holder);

    Database target;
    target.CloneDeclarations(m_Source);
    // The root here holds entries already: one kept, one the copy replaces.
    target.GetRoot().Set("before", 1);
    target.GetRoot().Set("holder", 5);
    // Clones into an object that exists, so the source's root is matched with the target's root
    // and no second one is made.
    target.GetRoot().Clone(m_Source.GetRoot());
    EXPECT_EQ(target.GetRoot().Get<int>("before"), 1);
    // "holder" took over the entry that held 5 and did not become a third one.
    EXPECT_EQ(target.GetRoot().GetFieldCount(), 2);
    const Object copy = target.GetRoot().GetObject("holder").GetObject("object");
    ExpectValues(copy);
    EXPECT_STREQ(copy.Get("retyped", ""), "now text");
    EXPECT_EQ(copy.GetObject("self"), copy);
    EXPECT_EQ(copy.GetObject("shared"), target.GetRoot().GetObject("holder").GetObject("shared"));
    EXPECT_EQ(copy.GetObject("shared").Get<int>("n"), 8);
    EXPECT_FALSE(copy.HasField("gone"));
    // The entries in the source's order, each of the source's type.
    ASSERT_EQ(copy.GetFieldCount(), m_Object.GetFieldCount());
    for (int i = 0; i < m_Object.GetFieldCount(); ++i) {
        SCOPED_TRACE(m_Object.GetField(i).GetName());
        EXPECT_STREQ(copy.GetField(i).GetName(), m_Object.GetField(i).GetName());
        EXPECT_EQ(copy.GetField(i).GetType().m_Type, m_Object.GetField(i).GetType().m_Type);
    }
    // Objects are made in the order the fields lead to them, each once (the
    // enum's names came with the declarations).
    const int order[] = {copy.GetObject("shape").GetObjectIndex(), copy.GetArray("numbers").GetObjectIndex(),
                         copy.GetArray("names").GetObjectIndex(), copy.GetArray("nested").GetObjectIndex(),
                         copy.GetArray("enums").GetObjectIndex()};
    EXPECT_TRUE(std::is_sorted(std::begin(order), std::end(order)));
    // Twelve on each side: the root, the enum's names, the holder, the shared object, m_Object,
    // its shape with the points, the numbers, the names, the nested array with its inner one, and
    // the enums. A shared object copied twice would make it thirteen.
    EXPECT_EQ(target.GetObjectCount(), m_Source.GetObjectCount());
    std::unique_ptr<Database> loaded = SaveAndReload(target);
    ExpectValues(loaded->GetRoot().GetObject("holder").GetObject("object"));
}

// A whole database copied into one that declares every struct and enum of
// the source already, as a loaded save is: the struct bodies are copied by a
// plan made once per pair of structs, plain values in blocks where both
// layouts agree. Each case declares "Item" here differently; the values
// must come across the same whatever the layout.
TEST(DatabaseClone, PlainValuesCopyAsBlocksOnlyWhereBothLayoutsAgree)
{
    // One field of "Item" as a target declares it. A struct field gets the index of "Point" when
    // it is added, since that index belongs to the database at hand.
    struct Declared {
        const char* name;
        PrimitiveType type;
    };
    struct Case {
        const char* what;
        std::vector<Declared> item;
    };
    // The first case also defines the source's "Item", so changing it changes what the others are
    // compared with. The rest differ from it in one respect each: wider types, another order, a
    // field that breaks up a run of neighbours, and an additional reference.
    const Case cases[] = {
        {"the same layout",
         {{"a", TYPE_INT32}, {"b", TYPE_INT16}, {"c", TYPE_INT16}, {"d", TYPE_FLOAT}, {"label", TYPE_CSTRING},
          {"next", TYPE_OBJECT}, {"at", TYPE_STRUCT}, {"big", TYPE_INT64}}},
        {"a field of another type",
         {{"a", TYPE_INT32}, {"b", TYPE_INT32}, {"c", TYPE_INT16}, {"d", TYPE_DOUBLE}, {"label", TYPE_CSTRING},
          {"next", TYPE_OBJECT}, {"at", TYPE_STRUCT}, {"big", TYPE_INT64}}},
        {"fields in another order",
         {{"big", TYPE_INT64}, {"d", TYPE_FLOAT}, {"c", TYPE_INT16}, {"b", TYPE_INT16}, {"a", TYPE_INT32},
          {"at", TYPE_STRUCT}, {"next", TYPE_OBJECT}, {"label", TYPE_CSTRING}}},
        {"a field between two neighbours",
         {{"a", TYPE_INT32}, {"b", TYPE_INT16}, {"extra", TYPE_INT16}, {"c", TYPE_INT16}, {"d", TYPE_FLOAT},
          {"label", TYPE_CSTRING}, {"next", TYPE_OBJECT}, {"at", TYPE_STRUCT}, {"big", TYPE_INT64}}},
        // A field the source lacks keeps the value a new object starts with.
        {"a reference the source lacks",
         {{"a", TYPE_INT32}, {"b", TYPE_INT16}, {"c", TYPE_INT16}, {"d", TYPE_FLOAT}, {"label", TYPE_CSTRING},
          {"next", TYPE_OBJECT}, {"spare", TYPE_OBJECT}, {"at", TYPE_STRUCT}, {"big", TYPE_INT64}}},
    };

    Database source;
    Struct point = source.CreateStruct("Point");
    point.AddField("x", FieldType(TYPE_INT32, 0));
    point.AddField("y", FieldType(TYPE_INT32, 0));
    Struct item = source.CreateStruct("Item");
    for (const Declared& field : cases[0].item)
        item.AddField(field.name, FieldType(field.type, field.type == TYPE_STRUCT ? point.GetIndex() : 0));
    // Two items, the first leading to the second; and an array of items held
    // inline, an array of references to them and an array of texts.
    const auto fill = [](Object object, int n) {
        object.Set("a", 1000 + n);
        object.Set("b", 20 + n);
        object.Set("c", -30 - n);
        object.Set("d", 0.5f + float(n));
        object.Set("label", ("item " + std::to_string(n)).c_str());
        object.Set("big", (1ll << 40) + n);
        object.GetObject("at").Set("x", 7 * n);
        object.GetObject("at").Set("y", -7 * n);
    };
    Object first = source.CreateObject(item);
    Object second = source.CreateObject(item);
    fill(first, 1);
    fill(second, 2);
    // The second item's own "next" stays empty, which ends the chain there.
    first.Set("next", second);
    Array inlineItems = source.CreateArray(item, 2);
    fill(inlineItems.GetObject(0), 3);
    fill(inlineItems.GetObject(1), 4);
    Array references = source.CreateArray(FieldType(TYPE_OBJECT, 0), 3);
    // The items are listed in reverse with an unset element between them, so order, sharing and
    // the empty reference are all checked in one array.
    references.Set(0, second);
    references.Set(2, first);
    Object root = source.GetRoot();
    root.Set("first", first);
    root.Set("inline", inlineItems);
    root.Set("references", references);
    // "item 1" is also the first item's label, so one text is used both by a struct field and by
    // an array element.
    root.Set("names", Names(source, {"one", "item 1", "two"}));

    // Counterpart of fill: checks an item against the values for n, whatever the target's layout.
    // The two fields the source lacks must hold their initial values, 0 for the number and no
    // object for the reference.
    const auto expect = [](const Object& object, int n, bool extra) {
        ASSERT_TRUE(object.IsValid());
        EXPECT_EQ(object.Get<int>("a"), 1000 + n);
        EXPECT_EQ(object.Get<int>("b"), 20 + n);
        EXPECT_EQ(object.Get<int>("c"), -30 - n);
        EXPECT_EQ(object.Get<float>("d"), 0.5f + float(n));
        EXPECT_STREQ(object.Get("label", ""), ("item " + std::to_string(n)).c_str());
        EXPECT_EQ(object.Get<long long>("big"), (1ll << 40) + n);
        EXPECT_EQ(object.GetObject("at").Get<int>("x"), 7 * n);
        EXPECT_EQ(object.GetObject("at").Get<int>("y"), -7 * n);
        if (extra) {
            EXPECT_EQ(object.Get("extra", -1), 0);
        }
        if (object.GetStruct().HasField("spare")) {
            EXPECT_FALSE(object.GetObject("spare").IsValid());
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Database target;
        Struct here = target.CreateStruct("Point");
        // Here y comes before x in each case, the reverse of the source. Even where "Item" is
        // declared alike, its nested point cannot be copied as one block: item 1 would come out as
        // x = -7 and y = 7.
        here.AddField("y", FieldType(TYPE_INT32, 0));
        here.AddField("x", FieldType(TYPE_INT32, 0));
        Struct declared = target.CreateStruct("Item");
        for (const Declared& field : c.item)
            declared.AddField(field.name, FieldType(field.type, field.type == TYPE_STRUCT ? here.GetIndex() : 0));
        // The target's structs exist already but its root is empty, so this one call brings over
        // both items and all three arrays.
        target.GetRoot().Clone(source.GetRoot());

        const bool extra = std::any_of(c.item.begin(), c.item.end(),
                                       [](const Declared& field) { return std::strcmp(field.name, "extra") == 0; });
        const Object copy = target.GetRoot().GetObject("first");
        expect(copy, 1, extra);
        EXPECT_EQ(copy.GetStruct(), declared);
        expect(copy.GetObject("next"), 2, extra);
        const Array copiedInline = target.GetRoot().GetArray("inline");
        ASSERT_EQ(copiedInline.Size(), 2);
        expect(copiedInline.GetObject(0), 3, extra);
        expect(copiedInline.GetObject(1), 4, extra);
        const Array copiedReferences = target.GetRoot().GetArray("references");
        ASSERT_EQ(copiedReferences.Size(), 3);
        // The same objects as those reached through the fields, not copies made for the array.
        EXPECT_EQ(copiedReferences.GetObject(0), copy.GetObject("next"));
        EXPECT_FALSE(copiedReferences.GetObject(1).IsValid());
        EXPECT_EQ(copiedReferences.GetObject(2), copy);
        EXPECT_STREQ(target.GetRoot().GetArray("names").Get(1, ""), "item 1");
        EXPECT_STREQ(target.GetRoot().GetArray("names").Get(2, ""), "two");
        // Each object once: the root, two items, three arrays.
        EXPECT_EQ(target.GetObjectCount(), 6);
        std::unique_ptr<Database> loaded = SaveAndReload(target);
        expect(loaded->GetRoot().GetObject("first"), 1, extra);
    }
}

TEST(DatabaseClone, EmptyAndDanglingReferencesCopyAsNoObjectWhateverEitherSideDeclares)
{
    // Most references of a save name no object: each copies as a reference
    // to nothing, in a field or an array element, whether each side declares
    // the slot as an object or an array, and next to one that names an
    // object, which is copied.
    struct Case {
        PrimitiveType source;
        PrimitiveType destination;
    };
    const Case cases[] = {
        {TYPE_OBJECT, TYPE_OBJECT}, {TYPE_OBJECT, TYPE_ARRAY}, {TYPE_ARRAY, TYPE_OBJECT}, {TYPE_ARRAY, TYPE_ARRAY}};
    // Gives the reference type for one side. An array type needs an element definition allocated
    // in that database, so the result must not be used with the other one.
    const auto referenceType = [](Database& database, PrimitiveType type) {
        return type == TYPE_ARRAY ? FieldType(TYPE_ARRAY, database.AllocateArrayField(TYPE_INT32, 0))
                                  : FieldType(TYPE_OBJECT, 0);
    };
    // Writes a raw index into a reference slot, which lets the test plant a reference to an object
    // that does not exist.
    const auto store = [](uint8_t* slot, int32_t value) {
        ASSERT_NE(slot, nullptr);
        std::memcpy(slot, &value, 4);
    };
    // Reads the raw index back. A missing slot gives 0, which differs from the expected -1, so the
    // check fails instead of reading through a null pointer.
    const auto stored = [](const uint8_t* slot) {
        int32_t value = 0;
        if (slot)
            std::memcpy(&value, slot, 4);
        return value;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " into " + std::to_string(c.destination));
        Database source;
        const FieldType sourceType = referenceType(source, c.source);
        Struct holder = source.CreateStruct("Holder");
        holder.AddField("none", sourceType);
        holder.AddField("dangling", sourceType);
        holder.AddField("kept", FieldType(TYPE_OBJECT, 0));
        Object object = source.CreateObject(holder);
        // Far beyond the five objects of this database, so the index names none. The "none" field
        // is left untouched and keeps its initial value.
        store(object.GetDataForWrite("dangling", sourceType), 100000);
        object.Set("kept", source.CreateObject(holder));
        Array list = source.CreateArray(sourceType, 3);
        store(list.GetDataForWrite(1, sourceType), 100000);
        // The one real element of the list, an array, so the copy has to follow it even where the
        // elements are declared as objects.
        list.Set(2, source.CreateArray(FieldType(TYPE_INT32, 0), 1));
        source.GetRoot().Set("holder", object);
        source.GetRoot().Set("list", list);

        Database target;
        const FieldType type = referenceType(target, c.destination);
        Struct here = target.CreateStruct("Holder");
        here.AddField("none", type);
        here.AddField("dangling", type);
        here.AddField("kept", FieldType(TYPE_OBJECT, 0));
        target.GetRoot().Clone(source.GetRoot());

        Object copy = target.GetRoot().GetObject("holder");
        ASSERT_TRUE(copy.IsValid());
        // Read as raw bytes, since a handle that is not valid would not tell -1 from a leftover
        // 100000.
        EXPECT_EQ(stored(copy.GetDataForWrite("none", type)), -1);
        EXPECT_EQ(stored(copy.GetDataForWrite("dangling", type)), -1);
        EXPECT_TRUE(copy.GetObject("kept").IsValid());
        Array copiedList = target.GetRoot().GetArray("list");
        ASSERT_EQ(copiedList.Size(), 3);
        // The list was made by the copy and not declared in the target, so its element type is
        // asked for and not assumed to be the type used for "Holder".
        const FieldType elementType = copiedList.GetElementType();
        EXPECT_EQ(stored(copiedList.GetDataForWrite(0, elementType)), -1);
        EXPECT_EQ(stored(copiedList.GetDataForWrite(1, elementType)), -1);
        EXPECT_EQ(copiedList.GetArray(2).Size(), 1);
        // The root, the two holders, the list and the array it holds.
        EXPECT_EQ(target.GetObjectCount(), 5);
    }
}

TEST(DatabaseClone, StructNestingOneThatListsItStillGetsItsLayout)
{
    // "Owner" lists "Part"s in an array, and each "Part" holds an "Owner"
    // inline: copying "Owner" makes "Part" before "Owner" is complete.
    Database source;
    // Both structs are created before either gets a field, because each field type below needs the
    // other's index.
    Struct owner = source.CreateStruct("Owner");
    Struct part = source.CreateStruct("Part");
    owner.AddField("id", FieldType(TYPE_INT16, 0));
    owner.AddField("parts", FieldType(TYPE_ARRAY, source.AllocateArrayField(TYPE_STRUCT, part.GetIndex())));
    owner.AddField("weight", FieldType(TYPE_DOUBLE, 0));
    part.AddField("tag", FieldType(TYPE_INT8, 0));
    part.AddField("owner", FieldType(TYPE_STRUCT, owner.GetIndex()));
    Object object = source.CreateObject(owner);
    object.Set("id", 4);
    object.Set("weight", 1.5);
    Array parts = source.CreateArray(part, 1);
    object.Set("parts", parts);
    parts.GetObject(0).GetObject("owner").Set("weight", 2.5);

    Database target;
    const Object copy = target.CloneObject(object);
    ASSERT_TRUE(copy.IsValid());
    // "Part" contains a whole "Owner", so its size depends on an owner that was unfinished when
    // "Part" was made. Equal sizes show that the layout was worked out from the complete struct.
    for (const char* name : {"Owner", "Part"})
        EXPECT_EQ(target.GetStructSize(target.GetStruct(name).GetIndex()),
                  source.GetStructSize(source.GetStruct(name).GetIndex()))
            << name;
    EXPECT_EQ(copy.Get<double>("weight"), 1.5);
    // Reaches the weight through the inline owner, so both the offset of the owner in "Part" and
    // that of the weight in "Owner" have to be right.
    EXPECT_EQ(copy.GetArray("parts").GetObject(0).GetObject("owner").Get<double>("weight"), 2.5);
    target.GetRoot().Set("copy", copy);
    std::unique_ptr<Database> loaded = SaveAndReload(target);
    EXPECT_EQ(loaded->GetRoot().GetObject("copy").Get<int>("id"), 4);
}

TEST(DatabaseClone, InlineStructIntoAReferenceBecomesAnObjectOfItsOwn)
{
    Database source;
    Struct point = source.CreateStruct("Point");
    point.AddField("x", FieldType(TYPE_INT32, 0));
    Struct holder = source.CreateStruct("Holder");
    holder.AddField("p", FieldType(TYPE_STRUCT, point.GetIndex()));
    Object object = source.CreateObject(holder);
    object.GetObject("p").Set("x", 5);

    // Here "Holder" refers to its point instead of holding it.
    Database target;
    // "Point" is not declared here, so the copy has to bring that struct over as well as create an
    // object of it.
    target.CreateStruct("Holder").AddField("p", FieldType(TYPE_OBJECT, 0));
    const Object copy = target.CloneObject(object);
    const Object p = copy.GetObject("p");
    ASSERT_TRUE(p.IsValid());
    EXPECT_STREQ(p.GetStruct().GetName(), "Point");
    EXPECT_EQ(p.Get<int>("x"), 5);
    // The holder is found in the clone index, so the point that was split off is not made a second
    // time.
    EXPECT_EQ(target.CloneObject(object), copy);
}

TEST(DatabaseClone, LongChainIsCopiedWithoutRecursion)
{
    Database source;
    Object first = source.CreateObject();
    Object previous = first;
    constexpr int kLength = 50000;
    // Starts at 1 because the first object is already there; it carries no "i". Each object refers
    // to the next, so a copy that called itself per reference would go 50000 calls deep.
    for (int i = 1; i < kLength; ++i) {
        Object next = source.CreateObject();
        next.Set("i", i);
        previous.Set("next", next);
        previous = next;
    }
    // Closes the chain into a ring, so the copy must also end by recognising its first object.
    previous.Set("next", first);

    Database target;
    const Object copy = target.CloneObject(first);
    // The whole chain and the target's root.
    EXPECT_EQ(target.GetObjectCount(), kLength + 1);
    Object last = copy;
    // Follows 49999 links from the first copy, which ends at the object whose "i" is 49999.
    for (int i = 1; i < kLength; ++i)
        last = last.GetObject("next");
    EXPECT_EQ(last.Get<int>("i"), kLength - 1);
    EXPECT_EQ(last.GetObject("next"), copy);
}

TEST(DatabaseClone, CopiesSurviveRenumberingOfTheDestination)
{
    Database source;
    Object template_ = source.CreateObject();
    Object other = source.CreateObject();
    Database target;
    // A filler that nothing refers to. It is made before the kept copy, so removing it leaves a
    // gap for the renumbering to close.
    target.CreateObject();
    const Object kept = target.CloneObject(template_);
    target.GetRoot().Set("kept", kept);
    // Not linked from the root, so compacting removes this copy while the clone index has an entry
    // for it.
    target.CloneObject(other);

    ASSERT_TRUE(target.InternalCompact(true));
    // Fetched again through the root, because the handle from before the compaction carries the
    // old number.
    const Object renumbered = target.GetRoot().GetObject("kept");
    // The clone index has to be renumbered together with the objects; with the old number this
    // would give another object or none.
    EXPECT_EQ(target.CloneObject(template_), renumbered);
    // The copy that died is made afresh.
    const int objects = target.GetObjectCount();
    EXPECT_TRUE(target.CloneObject(other).IsValid());
    // One more object shows that the entry of the removed copy was dropped and did not lead to
    // whatever holds its number now.
    EXPECT_EQ(target.GetObjectCount(), objects + 1);
}

} // namespace
} // namespace qf::serialization
