// Schema handles and native bindings: enums by name, enum and struct layouts
// bound to stored definitions, and the copy of stored objects into native
// structures with conversions, skipped fields and translated enum values.
#include "qf/serialization/BoundStructLayout.h"

#include "qf/Symbol.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/StructLayout.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace qf::serialization {
namespace {

// Checks that stored and native data meet by name and not by position or number. MakeEnum and the
// BoundStructLayoutTest fixture build the stored definitions; native layouts with shuffled numbers
// or differing types are then bound to them. The path under test runs from a stored object through
// a BoundStructLayout into a plain C++ struct, with BoundEnumLayout turning stored positions into
// native values. Definitions have to exist before a binding is made, since a binding takes both
// the layout and the stored struct or enum.
Enum MakeEnum(Database& database, const char* name, std::initializer_list<const char*> names)
{
    // The enum is made from this array's object index, so a name's position in the list becomes
    // its stored value.
    Array values = database.CreateArray(FieldType(TYPE_CSTRING, 0), int(names.size()));
    int i = 0;
    for (const char* value : names)
        values.Set(i++, value);
    return database.CreateEnumWithArray(name, values.GetObjectIndex());
}

TEST(Enum, NamesAndValuesArePositionsInTheValueArray)
{
    Database database;
    Enum level = MakeEnum(database, "Level", {"Low", "Mid", "High"});
    EXPECT_STREQ(level.GetName(), "Level");
    EXPECT_EQ(level.GetValue("Mid"), 1);
    EXPECT_EQ(level.GetValue("None"), -1);
    // A bit value is 1 shifted by the position: High at 2 gives 4. An unknown name gives 0, a mask
    // with no bits, where GetValue gives -1.
    EXPECT_EQ(level.GetBitValue("High"), 4);
    EXPECT_EQ(level.GetBitValue("None"), 0);
    EXPECT_STREQ(level.GetName(2), "High");
    EXPECT_STREQ(level.GetName(3), "");
    EXPECT_STREQ(level.GetName(-1), "");
    // Bits 1 and 2 are both set, and the lowest one decides, so the answer is Mid and not High.
    EXPECT_STREQ(level.GetBitName(0b110), "Mid");
    EXPECT_STREQ(level.GetBitName(0), "");
    // Bit 5 lies past the three names, which gives an empty string just as an empty mask does.
    EXPECT_STREQ(level.GetBitName(1 << 5), "");

    // 33 names go one past what a 32-bit mask can hold: v31 takes the top bit, and v32 has no bit
    // and must give 0 instead of wrapping round to bit 0.
    Array many = database.CreateArray(FieldType(TYPE_CSTRING, 0), 33);
    for (int i = 0; i < 33; ++i)
        many.Set(i, ("v" + std::to_string(i)).c_str());
    Enum wide = database.CreateEnumWithArray("Wide", many.GetObjectIndex());
    EXPECT_EQ(uint32_t(wide.GetBitValue("v31")), 0x80000000u);
    EXPECT_EQ(wide.GetBitValue("v32"), 0);
    // The top bit makes the int negative, and the search for the set bit still has to arrive at
    // 31.
    EXPECT_STREQ(wide.GetBitName(int(0x80000000u)), "v31");
}

TEST(EnumLayout, ValuesByNameAndBits)
{
    EnumLayout layout;
    // Add takes the value itself while AddBit takes a mask and keeps its bit position, so 0x8 is
    // stored as 3 and an empty mask as 0. The second Add of A does not replace the first: lookup
    // still gives 5, not 9.
    layout.Add("A", 5);
    layout.AddBit("B", 0x8);
    layout.AddBit("C", 0);
    layout.Add("A", 9);
    EXPECT_EQ(layout.GetValue("A"), 5);
    EXPECT_EQ(layout.GetValue("B"), 3);
    EXPECT_EQ(layout.GetValue("C"), 0);
    EXPECT_EQ(layout.GetValue("D"), -1);
    EXPECT_STREQ(layout.GetValueAsString(3), "B");
    // A value without a name gives null here, unlike Enum::GetName, which gives an empty string.
    EXPECT_EQ(layout.GetValueAsString(4), nullptr);
}

TEST(BoundEnumLayout, TranslatesStoredPositionsByName)
{
    Database database;
    Enum stored = MakeEnum(database, "Level", {"Low", "Mid", "High"});
    // Translation goes from stored position to name to native value: stored 2 is High, which is 0
    // on the native side.
    EnumLayout shuffled;
    shuffled.Add("High", 0);
    shuffled.Add("Low", 1);
    shuffled.Add("Mid", 2);
    BoundEnumLayout bound(shuffled, stored);
    EXPECT_FALSE(bound.IsIdentity());
    struct Case {
        int m_Stored;
        int m_Native;
    };
    // 3 and -1 lie outside the three stored names and become -1.
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 0}, Case{3, -1}, Case{-1, -1}})
        EXPECT_EQ(bound.Deserialize(c.m_Stored), c.m_Native) << c.m_Stored;
    // Bits 0 and 2 are Low and High, whose native values 1 and 0 give 0b10 and 0b01, together
    // 0b11.
    EXPECT_EQ(bound.DeserializeBitField(0b101), 0b11);
    EXPECT_EQ(bound.DeserializeBitField(0), 0);
    // Bit 31 has no stored name, so it is dropped from the result.
    EXPECT_EQ(bound.DeserializeBitField(int(0x80000000u)), 0);

    EnumLayout same;
    same.Add("Low", 0);
    same.Add("Mid", 1);
    same.Add("High", 2);
    EXPECT_TRUE(BoundEnumLayout(same, stored).IsIdentity());
    // The stored names still map to themselves, but a native name that the stored enum lacks is
    // enough to end the identity.
    same.Add("Extra", 3);
    EXPECT_FALSE(BoundEnumLayout(same, stored).IsIdentity());

    EnumLayout partial;
    // Low has no native value at all, and Mid's 40 is too large for a bit in a 32-bit mask, so
    // both stored bits vanish below.
    partial.Add("Mid", 40);
    BoundEnumLayout holes(partial, stored);
    EXPECT_EQ(holes.Deserialize(0), -1);
    EXPECT_EQ(holes.DeserializeBitField(0b11), 0);
}

TEST(StructLayout, InlineStructIsFlattenedWithMovedOffsetsAndEnums)
{
    EnumLayout first;
    first.Add("One", 1);
    EnumLayout second;
    second.Add("Two", 2);
    StructLayout nested;
    nested.AddFieldInfoInternal("kind", 4, FieldType(TYPE_ENUM, 0), nested.AddEnumLayout(second));
    nested.AddFieldInfoInternal("size", 8, FieldType(TYPE_FLOAT, 0));

    StructLayout outer;
    outer.AddFieldInfoInternal("mode", 0, FieldType(TYPE_ENUM, 0), outer.AddEnumLayout(first));
    outer.AddInlineStructInternal("inner", 16, nested);

    const auto& fields = outer.GetFields();
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[1].m_Name, CString("inner"));
    // The second part of an inline struct's type is the number of flattened entries that follow
    // it, here kind and size.
    EXPECT_EQ(fields[1].m_Type, FieldType(TYPE_STRUCT, 2));
    EXPECT_EQ(fields[1].m_NativeOffset, 16u);
    // Nested offsets are moved by the struct's own offset: 16 + 4 = 20 for kind and 16 + 8 = 24
    // for size.
    EXPECT_EQ(fields[2].m_NativeOffset, 20u);
    // The index was 0 in the nested layout; it becomes 1 because the outer layout already holds
    // one enum layout. An index of -1, for no enum, must not be moved.
    EXPECT_EQ(fields[2].m_EnumLayoutIndex, 1);
    EXPECT_EQ(fields[3].m_NativeOffset, 24u);
    EXPECT_EQ(fields[3].m_EnumLayoutIndex, -1);
    ASSERT_EQ(outer.GetEnumLayouts().size(), 2u);
    EXPECT_EQ(outer.GetEnumLayouts()[1].GetValue("Two"), 2);
    // Flattening works on copies, so the nested layout can be used again with its own offsets.
    EXPECT_EQ(nested.GetFields().size(), 2u);
    EXPECT_EQ(nested.GetFields()[0].m_NativeOffset, 4u);
}

// The native side of the bindings below.
struct NativeInner {
    float m_Size;
    int m_Kind;
};

// Member types differ on purpose from the stored Thing: a uint8 goes into an int, an int32 into a
// float, and a float into four raw bytes.
struct Native {
    int m_Small;
    float m_Count;
    uint8_t m_Raw[4];
    const char* m_Label;
    String m_Title;
    Symbol m_Tag;
    // Stored as an int32, which has no conversion to text, so the binding leaves this member
    // alone.
    const char* m_Mismatch;
    // Stored as a symbol, which is not accepted for a String member.
    String m_WrongKind;
    // The stored struct has no field of this name.
    int m_Missing;
    int m_Level;
    int m_Flags;
    NativeInner m_Inner;
};

class BoundStructLayoutTest : public ::testing::Test {
protected:
    BoundStructLayoutTest()
    {
        // The enum and the inner struct come first because the fields added below refer to them by
        // index.
        m_Level = MakeEnum(m_Database, "Level", {"Low", "Mid", "High"});
        m_Inner = m_Database.CreateStruct("Inner");
        m_Inner.AddField("size", FieldType(TYPE_DOUBLE, 0));
        m_Inner.AddField("kind", FieldType(TYPE_ENUM, m_Level.GetIndex()));
        m_Stored = m_Database.CreateStruct("Thing");
        m_Stored.AddField("small", FieldType(TYPE_UINT8, 0));
        m_Stored.AddField("count", FieldType(TYPE_INT32, 0));
        m_Stored.AddField("raw", FieldType(TYPE_FLOAT, 0));
        m_Stored.AddField("label", FieldType(TYPE_CSTRING, 0));
        m_Stored.AddField("title", FieldType(TYPE_STRING, 0));
        m_Stored.AddField("tag", FieldType(TYPE_SYMBOL, 0));
        m_Stored.AddField("mismatch", FieldType(TYPE_INT32, 0));
        m_Stored.AddField("wrongKind", FieldType(TYPE_SYMBOL, 0));
        m_Stored.AddField("level", FieldType(TYPE_ENUM, m_Level.GetIndex()));
        m_Stored.AddField("flags", FieldType(TYPE_ENUM_BITS, m_Level.GetIndex()));
        m_Stored.AddField("inner", FieldType(TYPE_STRUCT, m_Inner.GetIndex()));

        EnumLayout native;
        native.Add("High", 0);
        native.Add("Low", 1);
        native.Add("Mid", 2);
        // The nested layout carries its own copy of the enum layout, since its entries index the
        // list of the layout they were added to.
        StructLayout inner;
        inner.AddFieldInfoInternal("size", offsetof(NativeInner, m_Size), FieldType(TYPE_FLOAT, 0));
        inner.AddFieldInfoInternal("kind", offsetof(NativeInner, m_Kind), FieldType(TYPE_ENUM, 0),
                                   inner.AddEnumLayout(native));
        // One enum layout serves both level and flags, one as a value and the other as a mask.
        const int levels = m_Layout.AddEnumLayout(native);
        m_Layout.AddFieldInfoInternal("small", offsetof(Native, m_Small), FieldType(TYPE_INT32, 0));
        m_Layout.AddFieldInfoInternal("count", offsetof(Native, m_Count), FieldType(TYPE_FLOAT, 0));
        m_Layout.AddFieldInfoInternal("raw", offsetof(Native, m_Raw), FieldType(TYPE_BYTES, 4));
        m_Layout.AddFieldInfoInternal("label", offsetof(Native, m_Label), FieldType(TYPE_CSTRING, 0));
        m_Layout.AddFieldInfoInternal("title", offsetof(Native, m_Title), FieldType(TYPE_STRING, 0));
        m_Layout.AddFieldInfoInternal("tag", offsetof(Native, m_Tag), FieldType(TYPE_SYMBOL, 0));
        m_Layout.AddFieldInfoInternal("mismatch", offsetof(Native, m_Mismatch), FieldType(TYPE_CSTRING, 0));
        m_Layout.AddFieldInfoInternal("wrongKind", offsetof(Native, m_WrongKind), FieldType(TYPE_STRING, 0));
        m_Layout.AddFieldInfoInternal("missing", offsetof(Native, m_Missing), FieldType(TYPE_INT32, 0));
        m_Layout.AddFieldInfoInternal("level", offsetof(Native, m_Level), FieldType(TYPE_ENUM, 0), levels);
        m_Layout.AddFieldInfoInternal("flags", offsetof(Native, m_Flags), FieldType(TYPE_ENUM_BITS, 0), levels);
        m_Layout.AddInlineStructInternal("inner", offsetof(Native, m_Inner), inner);
    }

    Object MakeThing()
    {
        Object thing = m_Database.CreateObject(m_Stored);
        // 200 fits a uint8 but not a signed byte, so reading it with the wrong sign would show up
        // as -56.
        thing.Set("small", 200);
        thing.Set("count", 7);
        thing.Set("raw", 1.25f);
        thing.Set("label", "label text");
        thing.Set("title", "title text");
        thing.Set("tag", "TAG");
        thing.Set("mismatch", 3);
        thing.Set("wrongKind", "kind");
        thing.Set("level", 0);
        thing.Set("flags", 0b101);
        // The handle denotes the struct stored inside the thing, so these writes change the
        // thing's own data.
        thing.GetObject("inner").Set("size", 2.5);
        thing.GetObject("inner").Set("kind", 2);
        return thing;
    }

    static Native Untouched()
    {
        // The three members that binding must skip get recognisable values, so a stray write to
        // them is noticed; the rest start at zero.
        Native native{};
        native.m_Mismatch = "native";
        native.m_WrongKind = L"native";
        native.m_Missing = 77;
        return native;
    }

    // Declared first and therefore destroyed last, after the handles made from it.
    Database m_Database;
    Enum m_Level;
    Struct m_Inner;
    Struct m_Stored;
    StructLayout m_Layout;
};

TEST_F(BoundStructLayoutTest, CopiesConvertsAndSkipsByName)
{
    BoundStructLayout bound(m_Layout, m_Stored);
    Native native = Untouched();
    // Fields left out at binding are not failures: the copy still returns true.
    ASSERT_TRUE(bound.Deserialize(MakeThing(), &native));
    EXPECT_EQ(native.m_Small, 200);
    EXPECT_EQ(native.m_Count, 7.0f);
    float raw = 0;
    std::memcpy(&raw, native.m_Raw, 4);
    EXPECT_EQ(raw, 1.25f);
    EXPECT_STREQ(native.m_Label, "label text");
    EXPECT_EQ(native.m_Title, String(L"title text"));
    EXPECT_EQ(native.m_Tag, Symbol("TAG"));
    EXPECT_STREQ(native.m_Mismatch, "native");
    EXPECT_EQ(native.m_WrongKind, String(L"native"));
    EXPECT_EQ(native.m_Missing, 77);
    // Stored Low (0) is native 1; stored {Low, High} is native {1, 0}.
    EXPECT_EQ(native.m_Level, 1);
    EXPECT_EQ(native.m_Flags, 0b11);
    EXPECT_EQ(native.m_Inner.m_Size, 2.5f);
    EXPECT_EQ(native.m_Inner.m_Kind, 0);
    // One shuffled enum binding per enum field, nested ones included.
    EXPECT_EQ(bound.GetEnumLayouts().size(), 3u);
}

TEST_F(BoundStructLayoutTest, InlineStructsAndElementsDeserializeThroughTheirOwnBinding)
{
    StructLayout inner;
    inner.AddFieldInfoInternal("size", offsetof(NativeInner, m_Size), FieldType(TYPE_FLOAT, 0));
    EnumLayout same;
    same.Add("Low", 0);
    same.Add("Mid", 1);
    same.Add("High", 2);
    inner.AddFieldInfoInternal("kind", offsetof(NativeInner, m_Kind), FieldType(TYPE_ENUM, 0), inner.AddEnumLayout(same));
    BoundStructLayout bound(inner, m_Inner);
    // Stored and native numbering agree, so the binding keeps no translation and the stored 2
    // below stays 2, where the fixture's shuffled layout gives 0.
    EXPECT_TRUE(bound.GetEnumLayouts().empty());

    NativeInner native{};
    ASSERT_TRUE(bound.Deserialize(MakeThing().GetObject("inner"), &native));
    EXPECT_EQ(native.m_Size, 2.5f);
    EXPECT_EQ(native.m_Kind, 2);

    Array elements = m_Database.CreateArray(m_Inner, 2);
    elements.GetObject(1).Set("size", 9.0);
    // Element 1 and not 0, so that the element's own place in the array matters.
    ASSERT_TRUE(bound.Deserialize(elements.GetObject(1), &native));
    EXPECT_EQ(native.m_Size, 9.0f);
    // Not of the bound struct.
    EXPECT_FALSE(bound.Deserialize(MakeThing(), &native));
    // A default handle denotes no object and is refused like one of another struct.
    EXPECT_FALSE(bound.Deserialize(Object(), &native));
}

TEST(BoundStructLayout, AStoredBoolByteBeyondOneIsANativeTrue)
{
    struct Flagged {
        // Both defaults are the opposite of the expected result, so a member that was not written
        // fails the test.
        bool m_On = false;
        bool m_Off = true;
    };
    Database database;
    Struct stored = database.CreateStruct("Flagged");
    stored.AddField("on", FieldType(TYPE_BOOL, 0));
    stored.AddField("off", FieldType(TYPE_BOOL, 0));
    StructLayout layout;
    layout.AddFieldInfoInternal("on", offsetof(Flagged, m_On), FieldType(TYPE_BOOL, 0));
    layout.AddFieldInfoInternal("off", offsetof(Flagged, m_Off), FieldType(TYPE_BOOL, 0));
    Object object = database.CreateObject(stored);
    // A damaged file's byte, neither false nor true.
    *object.GetDataForWrite("on", FieldType(TYPE_BOOL, 0)) = 5;
    object.Set("off", false);
    BoundStructLayout bound(layout, stored);
    Flagged native;
    ASSERT_TRUE(bound.Deserialize(object, &native));
    // A C++ bool holding any byte but 0 or 1 is undefined to read.
    uint8_t bytes[2];
    // Looks at the bytes without reading a bool, relying on the struct being two one-byte members
    // in order.
    std::memcpy(bytes, &native, sizeof(bytes));
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0);
}

TEST_F(BoundStructLayoutTest, InvalidStructBindsNothing)
{
    // A default Struct is invalid. Deserialize then returns false and the native members keep
    // their values.
    BoundStructLayout bound(m_Layout, Struct());
    EXPECT_TRUE(bound.GetFields().empty());
    Native native = Untouched();
    EXPECT_FALSE(bound.Deserialize(MakeThing(), &native));
    EXPECT_EQ(native.m_Missing, 77);
}

} // namespace
} // namespace qf::serialization
