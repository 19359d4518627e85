// Native objects built from small databases made in the test: numeric
// conversions, strings, enums, vectors and boxes, embedded structures,
// references and lists of references, and the inputs that must fail.
#include "qf/reflect/DeserializationContext.h"

#include "ReflectTestSupport.h"
#include "qf/reflect/Value.h"
#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace qf::reflect::test {
namespace {

using namespace serialization;
using Vectormath::Aos::Vector3;
using Stored = serialization::Object;

// Three consecutive floats, 12 bytes, written as one block into the "raw" field, whose stored type
// is TYPE_BYTES with size 12.
struct Float3 {
    float x, y, z;
};

// Checked downcast for the assertions: null for an empty reference or another type. The type must
// be exactly T's own, so an object of a derived type gives null too. The pointer is borrowed and
// stays valid only while some reference holds the object.
template <class T>
T* As(const Ref<Object>& object)
{
    return object && object->GetType() == T::s_Type ? static_cast<T*>(object.get()) : nullptr;
}

// Two references, read in order: the first may point back at the pair.
class Pair : public TestObject<Pair> {
public:
    Ref<Object> m_First;
    Ref<Object> m_Second;
};

class DeserializeTest : public ::testing::Test {
protected:
    // The types are registered in the constructor body, when the members, m_Types among them, are
    // already initialised.
    DeserializeTest() : m_Database(std::make_shared<Database>()) { MakeTestTypes(m_Types); }
    // Every test releases all it made (a leak in one test does not fail the next).
    ~DeserializeTest() override { EXPECT_EQ(LiveTestObjects(), m_LiveAtStart); }

    // Looks up the current m_Database on each call, so helpers and lambdas that use it follow a
    // test that swaps the database.
    Database& Db() { return *m_Database; }

    // Creates the struct on first use and then returns the same handle. The handle belongs to the
    // database it was made in, so a test that replaces m_Database must also reset m_Link before it
    // makes another link.
    Struct LinkStruct()
    {
        if (!m_Link.IsValid()) {
            m_Link = Db().CreateStruct("Link");
            m_Link.AddField("value", FieldType(TYPE_INT32, 0));
            m_Link.AddField("next", FieldType(TYPE_OBJECT, 0));
        }
        return m_Link;
    }
    // Leaves "next" unset, and a link whose "next" holds no object cannot be built. A test that
    // wants the link to succeed must set "next", if need be to the link itself.
    Stored MakeLink(int value)
    {
        Stored link = Db().CreateObject(LinkStruct());
        link.Set("value", value);
        return link;
    }
    // Stores the items in a new array in the given order, duplicates and empty handles included.
    // An empty vector gives a group with an array of length 0, not one without an array. The
    // struct handle is cached like that of the links and needs the same reset after a database
    // swap.
    Stored MakeGroup(const std::vector<Stored>& items)
    {
        if (!m_Group.IsValid()) {
            m_Group = Db().CreateStruct("Group");
            m_Group.AddField("items", FieldType(TYPE_OBJECT, 0));
            m_Group.AddField("tag", FieldType(TYPE_CSTRING, 0));
        }
        Array list = Db().CreateArray(FieldType(TYPE_OBJECT, 0), int(items.size()));
        for (size_t i = 0; i < items.size(); ++i)
            list.Set(int(i), items[i]);
        Stored group = Db().CreateObject(m_Group);
        group.Set("items", list);
        return group;
    }
    // Must run before a stored "Pair" is deserialized, because a stored struct finds its native
    // type by name. The order of the two AddField calls matters: the tests rely on "first" being
    // followed before "second" turns out to be missing.
    void RegisterPair()
    {
        Type* pair = m_Types.Make("Pair", Object::GetStaticType(), &Construct<Pair>);
        pair->AddField(FieldInfo("m_First", "first", FieldType(TYPE_OBJECT, 0), OffsetOf(&Pair::m_First),
                                 TypeOf<Ref<Object>>::GetStaticType()));
        pair->AddField(FieldInfo("m_Second", "second", FieldType(TYPE_OBJECT, 0), OffsetOf(&Pair::m_Second),
                                 TypeOf<Ref<Object>>::GetStaticType()));
        Pair::s_Type = m_Types.Register(pair);
    }

    // Declared first because members are initialised in declaration order: the count is taken
    // before the other members exist. Comparing with this start value rather than with zero keeps
    // an earlier test's leak out of this one.
    const int m_LiveAtStart = LiveTestObjects();
    TypeScope m_Types;
    std::shared_ptr<Database> m_Database;
    // Empty until the first link or group is made. Both handles are valid only for the current
    // m_Database.
    Struct m_Link;
    Struct m_Group;
};

// Gives three native members (int, float and bool) the same stored type and the same written
// value, so that each row checks three conversions at once.
TEST_F(DeserializeTest, NumericMembersConvertFromEveryStoredNumericType)
{
    // What is written to the stored fields, followed by what each of the three native members must
    // hold afterwards.
    struct Case {
        PrimitiveType stored;
        double written;
        int count;
        float scale;
        bool on;
    };
    // The int result keeps the low 32 bits: 4294967301 is 2^32 + 5 and gives 5, 8589934592 is 2^33
    // and gives 0, and 4000000000 wraps to a negative number. Fractions are cut towards zero, so
    // -2.7 gives -2. The bool comes from the full stored value, not from the int: 2^33 and 0.5
    // both give count 0 but still true.
    const Case cases[] = {
        {TYPE_INT8, -56, -56, -56.0f, true},
        {TYPE_UINT8, 200, 200, 200.0f, true},
        {TYPE_INT16, -300, -300, -300.0f, true},
        {TYPE_UINT16, 65535, 65535, 65535.0f, true},
        {TYPE_INT32, 0, 0, 0.0f, false},
        {TYPE_UINT32, 4000000000.0, int(4000000000u), 4000000000.0f, true},
        {TYPE_INT64, 4294967301.0, 5, 4294967301.0f, true},
        {TYPE_UINT64, 8589934592.0, 0, 8589934592.0f, true},
        {TYPE_BOOL, 1, 1, 1.0f, true},
        {TYPE_FLOAT, -2.7, -2, -2.7f, true},
        {TYPE_DOUBLE, 0.5, 0, 0.5f, true},
        {TYPE_CHAR, 65, 65, 65.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored type " << int(c.stored));
        // Each case needs its own struct named "Plain" with other field types, and the name is
        // what ties it to the native type, so each gets a fresh database.
        auto database = std::make_shared<Database>();
        Struct plain = database->CreateStruct("Plain");
        for (const char* name : {"count", "scale", "on"})
            plain.AddField(name, FieldType(c.stored, 0));
        Stored stored = database->CreateObject(plain);
        // The value is passed as a double and converted to the field's stored type here. The
        // assertion stops the case if that write fails, before the conversion under test is
        // judged.
        for (const char* name : {"count", "scale", "on"})
            ASSERT_TRUE(stored.Set(name, c.written));

        Ref<Object> built = Deserialize(database, stored);
        Plain* native = As<Plain>(built);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->m_Count, c.count);
        // Compared with a tolerance of a few units in the last place, since values such as -2.7
        // and 4294967301 have no exact float.
        EXPECT_FLOAT_EQ(native->m_Scale, c.scale);
        EXPECT_EQ(native->m_On, c.on);
        // Members the stored struct lacks keep their constructed values.
        EXPECT_EQ(native->m_Name, "unset");
        EXPECT_EQ(native->m_Mode, -1);
    }
}

TEST_F(DeserializeTest, StringsEnumsVectorsBoxesAndBulkItems)
{
    // The position in this array is the stored enum value: 0 is "Low", 1 is "Mid", 2 is "High".
    Array names = Db().CreateArray(FieldType(TYPE_CSTRING, 0), 3);
    names.Set(0, "Low");
    names.Set(1, "Mid");
    names.Set(2, "High");
    const serialization::Enum level = Db().CreateEnumWithArray("Level", names.GetObjectIndex());

    // Stored component order and types differ from the native ones: fields match by name.
    Struct vec = Db().CreateStruct("Vec");
    vec.AddField("z", FieldType(TYPE_FLOAT, 0));
    vec.AddField("y", FieldType(TYPE_INT16, 0));
    vec.AddField("x", FieldType(TYPE_DOUBLE, 0));
    Struct box = Db().CreateStruct("Box");
    box.AddField("max", FieldType(TYPE_STRUCT, vec.GetIndex()));
    box.AddField("min", FieldType(TYPE_STRUCT, vec.GetIndex()));
    // Only two of the four components are stored, so the others must keep what the native
    // constructor gave them.
    Struct rotation = Db().CreateStruct("Rotation");
    rotation.AddField("w", FieldType(TYPE_INT32, 0));
    rotation.AddField("x", FieldType(TYPE_FLOAT, 0));
    Struct column = Db().CreateStruct("Column");
    for (const char* name : {"x", "y", "z", "w"})
        column.AddField(name, FieldType(TYPE_FLOAT, 0));
    // Stores a single column of the matrix. The remaining columns are expected to stay as
    // constructed.
    Struct frame = Db().CreateStruct("Frame");
    frame.AddField("col3", FieldType(TYPE_STRUCT, column.GetIndex()));

    Struct plain = Db().CreateStruct("Plain");
    plain.AddField("name", FieldType(TYPE_CSTRING, 0));
    plain.AddField("label", FieldType(TYPE_STRING, 0));
    plain.AddField("mode", FieldType(TYPE_ENUM, level.GetIndex()));
    // Twelve bytes are three floats, the layout of Float3, so the vector is filled from one raw
    // block instead of from named components.
    plain.AddField("raw", FieldType(TYPE_BYTES, 12));
    plain.AddField("bounds", FieldType(TYPE_STRUCT, box.GetIndex()));
    plain.AddField("turn", FieldType(TYPE_STRUCT, rotation.GetIndex()));
    plain.AddField("frame", FieldType(TYPE_STRUCT, frame.GetIndex()));
    plain.AddField("blob", FieldType(TYPE_BULK, 0));

    Stored stored = Db().CreateObject(plain);
    stored.Set("name", "alpha");
    stored.Set("label", String(L"wide \u00e9"));
    stored.Set("mode", 0); // "Low", which is 1 natively
    stored.Set("raw", Float3{1.0f, 2.0f, 3.0f});
    // The handle refers to the data embedded in the outer object, not to a copy, so the values set
    // through it below end up in `stored`.
    Stored bounds = stored.GetObject("bounds");
    Stored min = bounds.GetObject("min");
    min.Set("x", -1.0);
    min.Set("y", -2);
    min.Set("z", -3.0f);
    Stored max = bounds.GetObject("max");
    max.Set("x", 4.0);
    max.Set("y", 5);
    max.Set("z", 6.0f);
    Stored turn = stored.GetObject("turn");
    turn.Set("w", 1);
    turn.Set("x", 0.5f);
    Stored translation = stored.GetObject("frame").GetObject("col3");
    translation.Set("x", 7.0f);
    translation.Set("y", 8.0f);
    translation.Set("z", 9.0f);
    translation.Set("w", 1.0f);
    const uint8_t blob[3] = {9, 8, 7};
    // A bulk field holds the index of an item kept by the database, not the bytes themselves. The
    // index is therefore copied straight into the field's storage, and the native member must come
    // back with the three bytes of the item.
    const int32_t item = Db().CreateBulkItem(MemoryBuffer(blob, sizeof(blob)));
    std::memcpy(stored.GetDataForWrite("blob", FieldType(TYPE_BULK, 0)), &item, sizeof(item));

    Ref<Object> built = Deserialize(m_Database, stored);
    Plain* native = As<Plain>(built);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->m_Name, "alpha");
    EXPECT_EQ(native->m_Label, L"wide \u00e9");
    // Enum values are matched by name. Copying the number would give 0 and leaving the member
    // alone would give -1, so 1 can only come from looking up "Low".
    EXPECT_EQ(native->m_Mode, 1);
    EXPECT_EQ(native->m_Raw.getX(), 1.0f);
    EXPECT_EQ(native->m_Raw.getY(), 2.0f);
    EXPECT_EQ(native->m_Raw.getZ(), 3.0f);
    EXPECT_EQ(native->m_Bounds.m_Min.getX(), -1.0f);
    EXPECT_EQ(native->m_Bounds.m_Min.getY(), -2.0f);
    EXPECT_EQ(native->m_Bounds.m_Min.getZ(), -3.0f);
    EXPECT_EQ(native->m_Bounds.m_Max.getX(), 4.0f);
    EXPECT_EQ(native->m_Bounds.m_Max.getY(), 5.0f);
    EXPECT_EQ(native->m_Bounds.m_Max.getZ(), 6.0f);
    EXPECT_EQ(native->m_Turn.getX(), 0.5f);
    // The stored rotation has no "y", so this is the constructed value.
    EXPECT_EQ(native->m_Turn.getY(), 0.0f);
    EXPECT_EQ(native->m_Turn.getW(), 1.0f);
    EXPECT_EQ(native->m_Frame.getCol3().getX(), 7.0f);
    EXPECT_EQ(native->m_Frame.getCol3().getW(), 1.0f);
    EXPECT_EQ(native->m_Frame.getCol0().getX(), 0.0f);
    ASSERT_EQ(native->m_Blob.GetSize(), 3u);
    EXPECT_EQ(native->m_Blob.GetConstData()[2], 7);
    EXPECT_EQ(native->m_Count, -1);
}

// A field whose stored type cannot be converted is skipped. It does not fail the object, and it
// does not stop the fields after it from being filled.
TEST_F(DeserializeTest, StoredTypesThatDoNotFitKeepTheConstructedValues)
{
    Struct plain = Db().CreateStruct("Plain");
    plain.AddField("count", FieldType(TYPE_CSTRING, 0));
    plain.AddField("name", FieldType(TYPE_INT32, 0));
    // One float cannot fill a vector, and the x component must not be filled from it either.
    plain.AddField("raw", FieldType(TYPE_FLOAT, 0));
    plain.AddField("bounds", FieldType(TYPE_INT32, 0));
    plain.AddField("scale", FieldType(TYPE_FLOAT, 0));
    Stored stored = Db().CreateObject(plain);
    // Text is not parsed as a number, so the count must stay at -1 rather than become 7.
    stored.Set("count", "7");
    stored.Set("name", 5);
    stored.Set("raw", 1.0f);
    stored.Set("bounds", 3);
    // The one field that fits, added after the four that do not, to show that the rest of the
    // layout is still applied.
    stored.Set("scale", 0.25f);

    Ref<Object> built = Deserialize(m_Database, stored);
    Plain* native = As<Plain>(built);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->m_Count, -1);
    EXPECT_EQ(native->m_Name, "unset");
    EXPECT_EQ(native->m_Raw.getX(), 0.0f);
    // Compared with a freshly constructed box, so the test does not depend on which values an
    // empty box starts with.
    EXPECT_EQ(native->m_Bounds.m_Min.getX(), math::AABB().m_Min.getX());
    EXPECT_EQ(native->m_Scale, 0.25f);
}

TEST_F(DeserializeTest, ReferencesGiveOneNativeObjectPerStoredObject)
{
    Stored a = MakeLink(1);
    Stored b = MakeLink(2);
    a.Set("next", b);
    // A link needs an object in "next", so the chain is ended by letting the last link refer to
    // itself.
    b.Set("next", b);
    Stored group = MakeGroup({a, b, a});

    Ref<Object> built = Deserialize(m_Database, group);
    Group* native = As<Group>(built);
    ASSERT_NE(native, nullptr);
    ASSERT_EQ(native->m_Items.size(), 3u);
    Link* first = As<Link>(native->m_Items[0]);
    Link* second = As<Link>(native->m_Items[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The first and third entries name the same stored object, so both must hold the same native
    // object and not two equal ones.
    EXPECT_EQ(native->m_Items[2], native->m_Items[0]);
    EXPECT_EQ(first->m_Value, 1);
    EXPECT_EQ(first->m_Next.get(), second);
    EXPECT_EQ(second->m_Next.get(), second);
    // Every object built is told once, after the whole graph exists.
    EXPECT_EQ(first->m_Notified, 1);
    EXPECT_EQ(second->m_Notified, 1);

    // The link holds a counted reference to itself and would outlive the group. Breaking the cycle
    // by hand lets the fixture's final count match.
    second->m_Next.reset();
}

// A list tolerates elements that give no object and keeps their positions, whereas a single
// reference without an object fails the object that holds it.
TEST_F(DeserializeTest, ListElementsThatGiveNoObjectStayAsEmptyEntries)
{
    Struct unknown = Db().CreateStruct("Unknown");
    Stored link = MakeLink(4);
    link.Set("next", link);
    // In order: a struct without registered type, an empty handle, an object without a struct, and
    // one good link. The good one comes last to show that the earlier entries neither end the list
    // nor shift it.
    Stored group = MakeGroup({Db().CreateObject(unknown), Stored(), Db().CreateObject(), link});

    Ref<Object> built = Deserialize(m_Database, group);
    Group* native = As<Group>(built);
    ASSERT_NE(native, nullptr);
    ASSERT_EQ(native->m_Items.size(), 4u);
    EXPECT_FALSE(native->m_Items[0]);
    EXPECT_FALSE(native->m_Items[1]);
    EXPECT_FALSE(native->m_Items[2]);
    Link* last = As<Link>(native->m_Items[3]);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_Next.get(), last);
    // Breaks the self-reference so that the link is released with the group.
    last->m_Next.reset();
}

TEST_F(DeserializeTest, EmbeddedStructureReceivesItsPlainValuesAndReferences)
{
    Struct slot = Db().CreateStruct("SlotData");
    slot.AddField("target", FieldType(TYPE_OBJECT, 0));
    slot.AddField("weight", FieldType(TYPE_INT16, 0));
    slot.AddField("label", FieldType(TYPE_CSTRING, 0));
    Struct holder = Db().CreateStruct("Holder");
    holder.AddField("id", FieldType(TYPE_INT32, 0));
    holder.AddField("slot", FieldType(TYPE_STRUCT, slot.GetIndex()));
    Stored target = MakeLink(9);
    // A "Plain" object without fields builds successfully and holds no references, so it ends the
    // chain without a cycle that would have to be broken later.
    target.Set("next", Db().CreateObject(Db().CreateStruct("Plain")));

    Stored stored = Db().CreateObject(holder);
    stored.Set("id", 3);
    stored.GetObject("slot").Set("weight", 12);
    stored.GetObject("slot").Set("target", target);
    stored.GetObject("slot").Set("label", "slot label");
    Ref<Object> built = Deserialize(m_Database, stored);
    Holder* native = As<Holder>(built);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->m_Id, 3);
    EXPECT_EQ(native->m_Slot.m_Weight, 12);
    EXPECT_EQ(native->m_Slot.m_Label, "slot label");
    Link* link = As<Link>(native->m_Slot.m_Target);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->m_Value, 9);
    EXPECT_NE(As<Plain>(link->m_Next), nullptr);

    // The embedded structure's reference is as binding as the object's own.
    Stored empty = Db().CreateObject(holder);
    empty.Set("id", 4);
    EXPECT_FALSE(Deserialize(m_Database, empty));
}

// The stored struct is flat: the base type's "value" and "next" lie beside the derived "extra",
// and both levels of the native type take their fields from this one struct.
TEST_F(DeserializeTest, BaseTypeMembersAreFilledWithTheDerivedTypes)
{
    Struct derived = Db().CreateStruct("Derived");
    derived.AddField("extra", FieldType(TYPE_INT32, 0));
    derived.AddField("value", FieldType(TYPE_INT32, 0));
    derived.AddField("next", FieldType(TYPE_OBJECT, 0));
    Stored stored = Db().CreateObject(derived);
    stored.Set("extra", 2);
    stored.Set("value", 1);
    Stored storedNext = MakeLink(5);
    storedNext.Set("next", Db().CreateObject(Db().CreateStruct("Plain")));
    stored.Set("next", storedNext);

    Ref<Object> built = Deserialize(m_Database, stored);
    ASSERT_TRUE(built);
    // The derived type is kept in a static member of its own, so the type is compared here
    // directly and the cast follows only once it matches.
    ASSERT_EQ(built->GetType(), Derived::s_DerivedType);
    Derived* native = static_cast<Derived*>(built.get());
    EXPECT_EQ(native->m_Extra, 2);
    EXPECT_EQ(native->m_Value, 1);
    Link* next = As<Link>(native->m_Next);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->m_Value, 5);
}

TEST_F(DeserializeTest, BadInputGivesNoObject)
{
    // The type has a working constructor, so only the abstract flag can be the reason that no
    // object is made.
    Type* shape = m_Types.Make("Shape", Object::GetStaticType(), &Construct<Plain>);
    shape->SetAbstract(true);
    m_Types.Register(shape);
    m_Types.Register(m_Types.Make("Bare", Object::GetStaticType(), nullptr));
    m_Types.Register(m_Types.Make("Nothing", Object::GetStaticType(), [](DeserializationContext*) {
        return Ref<Object>();
    }));

    // The stored object is made by a function rather than held in the table, because it must be
    // created in the database that the loop installs for its case.
    struct Case {
        const char* what;
        std::function<Stored()> make;
    };
    const Case cases[] = {
        {"a struct without registered type", [&] { return Db().CreateObject(Db().CreateStruct("Unknown")); }},
        {"an ad-hoc object", [&] { return Db().CreateObject(); }},
        {"an empty handle", [] { return Stored(); }},
        {"an abstract type", [&] { return Db().CreateObject(Db().CreateStruct("Shape")); }},
        {"a type without constructor", [&] { return Db().CreateObject(Db().CreateStruct("Bare")); }},
        {"a constructor that makes nothing", [&] { return Db().CreateObject(Db().CreateStruct("Nothing")); }},
        {"a reference holding no object", [&] { return MakeLink(1); }},
        {"a reference to an array",
         [&] {
             // The field accepts the handle of an array, but an array is not an object with a
             // registered struct, so the reference counts as missing and the link fails.
             Stored link = MakeLink(1);
             link.Set("next", Db().CreateArray(FieldType(TYPE_INT32, 0), 1));
             return link;
         }},
        {"a reference missing from the stored struct",
         [&] {
             // Defines its own "Link" instead of using LinkStruct(), because the point is a struct
             // that lacks the reference field. This works because the database is new for each
             // case.
             Struct link = Db().CreateStruct("Link");
             link.AddField("value", FieldType(TYPE_INT32, 0));
             return Db().CreateObject(link);
         }},
        {"a reference stored as a number",
         [&] {
             Struct link = Db().CreateStruct("Link");
             link.AddField("next", FieldType(TYPE_INT32, 0));
             Stored object = Db().CreateObject(link);
             object.Set("next", 0);
             return object;
         }},
        {"a list missing from the stored struct",
         [&] {
             Struct group = Db().CreateStruct("Group");
             group.AddField("tag", FieldType(TYPE_CSTRING, 0));
             return Db().CreateObject(group);
         }},
        {"a list field holding no array",
         [&] {
             Stored group = MakeGroup({});
             // Replaces the empty array that MakeGroup stored. A list of length 0 and a field
             // without an array are different things, and only the latter is tested here.
             group.Set("items", Stored());
             return group;
         }},
        {"an object of another database",
         [&] {
             // Static so that the other database outlives the lambda. With a local one the
             // returned handle would already be dead when it is used, which would be a different
             // case.
             static Database other;
             Struct link = other.CreateStruct("Link");
             link.AddField("value", FieldType(TYPE_INT32, 0));
             return other.CreateObject(link);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: the new database comes first, then the cached struct handles of the
        // old one are dropped, and only then is the case's object made.
        m_Database = std::make_shared<Database>();
        m_Link = Struct();
        m_Group = Struct();
        EXPECT_FALSE(Deserialize(m_Database, c.make()));
    }
    m_Database = std::make_shared<Database>();
    m_Link = Struct();
    EXPECT_FALSE(Deserialize(nullptr, MakeLink(1)));
}

// The order of events is: the pair starts, its first reference builds the link, the link takes a
// reference back to the unfinished pair, and then the missing second reference fails the pair. The
// link was complete by then, so it survives with an emptied "next", although a link that starts
// without one would fail.
TEST_F(DeserializeTest, FailedObjectIsNoneForEveryReferenceAndIsReleased)
{
    RegisterPair();
    Struct pair = Db().CreateStruct("Pair");
    pair.AddField("first", FieldType(TYPE_OBJECT, 0));
    pair.AddField("second", FieldType(TYPE_OBJECT, 0));
    // The pair fails on its second reference, after its first one has
    // already pointed back at it.
    Stored broken = Db().CreateObject(pair);
    Stored linkBack = MakeLink(1);
    linkBack.Set("next", broken);
    broken.Set("first", linkBack);
    // The pair is listed twice so that it is asked for again after it has failed. The second
    // request must give an empty entry as well, not a new attempt or the half-filled object.
    Stored group = MakeGroup({broken, linkBack, broken});

    Ref<Object> built = Deserialize(m_Database, group);
    Group* native = As<Group>(built);
    ASSERT_NE(native, nullptr);
    ASSERT_EQ(native->m_Items.size(), 3u);
    EXPECT_FALSE(native->m_Items[0]);
    EXPECT_FALSE(native->m_Items[2]);
    Link* back = As<Link>(native->m_Items[1]);
    ASSERT_NE(back, nullptr);
    // The reference it took to the pair while the pair was being filled is gone too.
    EXPECT_FALSE(back->m_Next);

    // Lets go of the first graph, then starts from the failed pair itself, so that the failure now
    // hits the root instead of a list element.
    built.reset();
    EXPECT_FALSE(Deserialize(m_Database, broken));
    // The fixture checks that nothing of either graph is left alive.
}

// The two links hold each other and neither refers to the pair, so releasing only the failed pair
// would leave both alive with a count of one each.
TEST_F(DeserializeTest, FailedResultReleasesCyclesAmongTheObjectsBuiltForIt)
{
    RegisterPair();
    Struct pair = Db().CreateStruct("Pair");
    pair.AddField("first", FieldType(TYPE_OBJECT, 0));
    pair.AddField("second", FieldType(TYPE_OBJECT, 0));
    Stored a = MakeLink(1);
    Stored b = MakeLink(2);
    a.Set("next", b);
    b.Set("next", a);
    // The pair's first reference is built completely (a cycle of two
    // links); its second holds no object, so the whole result fails.
    Stored root = Db().CreateObject(pair);
    root.Set("first", a);

    EXPECT_FALSE(Deserialize(m_Database, root));
    // Checked right after the call, so a failure points at the discarded result itself.
    EXPECT_EQ(LiveTestObjects(), m_LiveAtStart);
}

// With a limit of 512, 511 links and the plain object make a chain of exactly 512 and must
// succeed, while 512 links make 513 and must fail.
TEST_F(DeserializeTest, ReferenceChainsDeeperThanTheLimitFail)
{
    Struct plain = Db().CreateStruct("Plain");
    // `links` links, then a plain object one level deeper still.
    for (const int links : {DeserializationContext::kMaxDepth - 1, DeserializationContext::kMaxDepth}) {
        SCOPED_TRACE(links);
        Stored head = Db().CreateObject(plain);
        // Built from the tail: each new link refers to the previous head, so the last one made is
        // where deserialization starts.
        for (int i = 0; i < links; ++i) {
            Stored link = MakeLink(i);
            link.Set("next", head);
            head = link;
        }
        Ref<Object> built = Deserialize(m_Database, head);
        // The plain object at the end counts as a level too, hence the extra one.
        EXPECT_EQ(bool(built), links + 1 <= DeserializationContext::kMaxDepth);
    }
}

TEST_F(DeserializeTest, DeserializerBuildsTheObjectAndEveryObjectIsToldWithTheUserData)
{
    // Registered without a constructor: a type with a deserializer does not need one, as the
    // deserializer makes the object itself.
    Type* counter = m_Types.Make("Counter", Object::GetStaticType(), nullptr);
    counter->SetDeserializer([](DeserializationContext&, const serialization::Object& stored) {
        Ref<Link> link(new Link());
        // Multiplying by ten gives 40 from the stored 4, a result that plain field copying could
        // not produce. The link's "next" stays empty, which is accepted here because the object is
        // the deserializer's own work.
        link->m_Value = stored.Get<int>("n") * 10;
        return Ref<Object>(link);
    });
    m_Types.Register(counter);
    Struct counterStruct = Db().CreateStruct("Counter");
    counterStruct.AddField("n", FieldType(TYPE_INT32, 0));
    Stored made = Db().CreateObject(counterStruct);
    made.Set("n", 4);
    Stored link = MakeLink(1);
    link.Set("next", made);

    // Only the address matters. It is passed as user data and must arrive unchanged.
    int marker = 0;
    // The custom object is reached twice, from the list and through the link. It must be one
    // shared object that is notified once, even though a deserializer made it.
    Ref<Object> built = Deserialize(m_Database, MakeGroup({made, link}), &marker);
    Group* native = As<Group>(built);
    ASSERT_NE(native, nullptr);
    Link* custom = As<Link>(native->m_Items[0]);
    Link* plain = As<Link>(native->m_Items[1]);
    ASSERT_NE(custom, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(custom->m_Value, 40);
    EXPECT_EQ(plain->m_Next.get(), custom);
    EXPECT_EQ(custom->m_Notified, 1);
    EXPECT_EQ(plain->m_Notified, 1);
    EXPECT_EQ(plain->m_UserData, &marker);
}

TEST_F(DeserializeTest, PlainNativeDataIsFilledThroughAValue)
{
    // A plain structure that is not derived from Object and is not reference counted. The caller
    // provides the storage and the context only fills it, so its type is registered without a
    // constructor.
    struct Settings {
        int m_Level = -1;
        CString m_Title;
        Ref<Object> m_Link;
    };
    Type* settings = m_Types.Make("Settings", Value::GetStaticType(), nullptr);
    settings->AddField(FieldInfo("m_Level", "level", FieldType(TYPE_INT32, 0), OffsetOf(&Settings::m_Level),
                                 TypeOf<int>::GetStaticType()));
    settings->AddField(FieldInfo("m_Title", "title", FieldType(TYPE_CSTRING, 0), OffsetOf(&Settings::m_Title),
                                 TypeOf<CString>::GetStaticType()));
    settings->AddField(FieldInfo("m_Link", "link", FieldType(TYPE_OBJECT, 0), OffsetOf(&Settings::m_Link),
                                 TypeOf<Ref<Object>>::GetStaticType()));
    m_Types.Register(settings);
    Struct definition = Db().CreateStruct("Settings");
    // The stored types differ from the native ones on purpose: an unsigned byte goes into an int,
    // and a symbol into a narrow string.
    definition.AddField("level", FieldType(TYPE_UINT8, 0));
    definition.AddField("title", FieldType(TYPE_SYMBOL, 0));
    definition.AddField("link", FieldType(TYPE_OBJECT, 0));
    Stored stored = Db().CreateObject(definition);
    stored.Set("level", 200);
    stored.Set("title", "first");
    Stored link = MakeLink(6);
    link.Set("next", link);
    stored.Set("link", link);

    DeserializationContext context(m_Database, nullptr);
    Settings native;
    // The value only points at `native`, which therefore has to outlive its use.
    Value value{&native};
    ASSERT_TRUE(context.Deserialize(settings, stored, &value));
    EXPECT_EQ(native.m_Level, 200);
    EXPECT_EQ(native.m_Title, "first");
    Link* linked = As<Link>(native.m_Link);
    ASSERT_NE(linked, nullptr);
    // Breaks the link's cycle with itself. The remaining references, in `native` and in the
    // context, go away at the end of the test.
    linked->m_Next.reset();

    EXPECT_FALSE(context.Deserialize(settings, stored, nullptr));
    EXPECT_FALSE(context.Deserialize(Plain::s_Type, stored, &value)); // no stored struct "Plain"
    EXPECT_EQ(context.GetBoundStructLayout(Plain::s_Type), nullptr);
    // The same layout and native data as before, but "link" was never set, so the missing
    // reference must make the call report failure.
    Stored unlinked = Db().CreateObject(definition);
    EXPECT_FALSE(context.Deserialize(settings, unlinked, &value));
}

} // namespace
} // namespace qf::reflect::test
