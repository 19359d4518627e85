// Declaring structs: fields that name enums and element definitions declared
// later, saves refused (with their reason) while a declaration is missing, and
// refused fields reported rather than lost.
#include "qf/serialization/Database.h"

#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Field.h"
#include "qf/serialization/Struct.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace qf::serialization {
namespace {

// The stderr text and result of a save into memory, and the bytes written.
struct SaveResult {
    bool saved;
    size_t written;
    std::string log;
};

// Captures stderr around a single save, so the text returned belongs to that save alone.
// GoogleTest allows one stderr capture at a time, so a caller must not have its own capture open.
// The saved bytes go away with the local buffer; their count is what remains.
SaveResult SaveCapturingLog(Database& database)
{
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    testing::internal::CaptureStderr();
    const bool saved = database.Save(stream);
    return SaveResult{saved, buffer.GetSize(), testing::internal::GetCapturedStderr()};
}

// Makes an enum from an array of its value names. A name's position is its value, so "Low", "Mid"
// and "High" are 0, 1 and 2, and their bit values are 1, 2 and 4.
Enum DeclareLevels(Database& database)
{
    Array names = database.CreateArray(FieldType(TYPE_CSTRING, 0), 3);
    names.Set(0, "Low");
    names.Set(1, "Mid");
    names.Set(2, "High");
    return database.CreateEnumWithArray("Level", names.GetObjectIndex());
}

// Follows one struct from forward references to a reloaded image: first nothing can be made or
// saved, then the element definition arrives, then the enum, and from there objects and saves
// work.
TEST(Struct, FieldsMayNameEnumsAndElementDefinitionsDeclaredLater)
{
    Database database;
    Struct unit = database.CreateStruct("Unit");
    // Enum 0 does not exist yet, nor the element definition that the last
    // field names: the one after that field's own definition.
    ASSERT_TRUE(unit.AddField("level", FieldType(TYPE_ENUM, 0)).IsValid());
    ASSERT_TRUE(unit.AddField("flags", FieldType(TYPE_ENUM_BITS, 0)).IsValid());
    ASSERT_TRUE(unit.AddField("hp", FieldType(TYPE_INT16, 0)).IsValid());
    // With n definitions in the table, the field added next takes entry n, so the following
    // allocation gets n + 1. The assertion on AllocateArrayField below holds the test to this.
    const int element = database.GetFieldDefinitionCount() + 1;
    ASSERT_TRUE(unit.AddField("levels", FieldType(TYPE_ARRAY, element)).IsValid());
    ASSERT_EQ(unit.GetFieldCount(), 4);
    // The layout does not wait: enum and array values are four bytes.
    EXPECT_EQ(unit.GetField(2).GetFieldDefinition().m_Offset, 8);
    // The two-byte "hp" ends at 10, and the four-byte array value is aligned up to 12.
    EXPECT_EQ(unit.GetField(3).GetFieldDefinition().m_Offset, 12);

    // Until they are declared no object of the struct can be made, and no
    // image can be saved: it would not load.
    EXPECT_FALSE(database.CreateObject(unit).IsValid());
    CString reason;
    EXPECT_FALSE(database.CheckDeclarations(reason));
    EXPECT_EQ(reason, "struct \"Unit\" field \"level\" names enum 0, which is not declared");
    SaveResult result = SaveCapturingLog(database);
    EXPECT_FALSE(result.saved);
    // Zero bytes shows that the declarations are checked before the first write, not found missing
    // halfway through.
    EXPECT_EQ(result.written, 0u);
    EXPECT_NE(result.log.find("not saved: struct \"Unit\" field \"level\" names enum 0"), std::string::npos)
        << result.log;

    // The element definition arrives, itself naming the enum still missing.
    ASSERT_EQ(database.AllocateArrayField(TYPE_ENUM, 0), element);
    // One of the two missing declarations is not enough: "level", "flags" and the new element
    // definition all still name enum 0.
    EXPECT_FALSE(database.CreateObject(unit).IsValid());
    const Enum level = DeclareLevels(database);
    // The fields above were declared with the literal index 0, so the test depends on this being
    // the database's first enum.
    ASSERT_EQ(level.GetIndex(), 0);
    EXPECT_TRUE(database.CheckDeclarations(reason)) << reason;

    Object object = database.CreateObject(unit);
    ASSERT_TRUE(object.IsValid());
    EXPECT_TRUE(object.Set("level", 2));
    // Low is bit 1 and High is bit 4, together 5, which is read back below as 0b101.
    EXPECT_TRUE(object.Set("flags", level.GetBitValue("Low") | level.GetBitValue("High")));
    EXPECT_TRUE(object.Set("hp", 30));
    Array levels = database.CreateArray(FieldType(TYPE_ENUM, 0), 2);
    levels.Set(1, 1);
    EXPECT_TRUE(object.Set("levels", levels));
    // The object is hung on the root so that it can be found by name after loading.
    database.GetRoot().Set("unit", object);

    result = SaveCapturingLog(database);
    // This save is for its result and log. The helper drops the bytes, so the image to load is
    // saved again below.
    ASSERT_TRUE(result.saved) << result.log;
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    ASSERT_TRUE(database.Save(stream));
    MemoryInputStream input(buffer.GetData(), uint32_t(buffer.GetSize()));
    Database loaded(input);
    ASSERT_TRUE(loaded.IsValid());
    const Object stored = loaded.GetRoot().GetObject("unit");
    const Enum storedLevel = loaded.GetEnum("Level");
    // Going from the stored 2 back to "High" checks the value, the enum and its name array in one
    // step.
    EXPECT_STREQ(storedLevel.GetName(stored.Get<int>("level")), "High");
    EXPECT_EQ(stored.Get<int>("flags"), 0b101);
    EXPECT_EQ(stored.Get<int>("hp"), 30);
    EXPECT_EQ(stored.GetArray("levels").Get<int>(1), 1);
    EXPECT_EQ(stored.GetFieldType("levels"), FieldType(TYPE_ARRAY, element));
}

// A refused save must not cost the author the last good file: the target keeps its old text and
// the temporary file beside it holds nothing.
TEST(Struct, SaveToAPathWithAMissingDeclarationKeepsThePreviousFile)
{
    const std::string folder = zt::MakeTempDir("undeclared");
    ASSERT_TRUE(zt::WriteFile(folder + "/table.sb", "previous"));
    Database database;
    Struct row = database.CreateStruct("Row");
    // No element definition 7 is ever declared in this database, which makes the save fail.
    ASSERT_TRUE(row.AddField("kinds", FieldType(TYPE_ARRAY, 7)).IsValid());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(database.Save(CString("@") + folder.c_str() + "/table.sb"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("struct \"Row\" field \"kinds\" names element definition 7, which is not declared"),
              std::string::npos)
        << log;
    EXPECT_EQ(zt::ReadFile(folder + "/table.sb"), "previous");
    EXPECT_TRUE(zt::ReadFile(folder + "/table.sb.tmp").empty());
}

// Each case leaves a different kind of reference open behind the same field, and the full reason
// text is compared so that it names the struct, the field and the missing index.
TEST(Struct, MissingDeclarationsAreNamedInTheReason)
{
    struct Case {
        const char* what;
        PrimitiveType elementType;
        int elementParameter;
        const char* reason;
    };
    // A field {TYPE_ARRAY, 1} whose element definition (index 1) names these.
    const Case cases[] = {
        {"enum", TYPE_ENUM_BITS, 3, "struct \"S\" field \"f\" has element definition 1 that names enum 3, which is "
                                    "not declared"},
        {"element", TYPE_ARRAY, 9, "struct \"S\" field \"f\" has element definition 1 that names element definition "
                                   "9, which is not declared"},
        {"struct", TYPE_STRUCT, 5, "struct \"S\" field \"f\" has element definition 1 that names struct 5, which is "
                                   "not declared"},
        {"cycle", TYPE_ARRAY, 1, "struct \"S\" field \"f\" has element definitions that lead back to themselves"},
    };
    for (const Case& c : cases) {
        // A fresh database for each case keeps the indexes fixed: the field "f" takes definition 0
        // and the element definition gets 1, which is the number the field and the expected
        // reasons use. In the "cycle" case definition 1 names itself.
        Database database;
        ASSERT_TRUE(database.CreateStruct("S").AddField("f", FieldType(TYPE_ARRAY, 1)).IsValid());
        ASSERT_EQ(database.AllocateArrayField(c.elementType, c.elementParameter), 1);
        CString reason;
        EXPECT_FALSE(database.CheckDeclarations(reason)) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        EXPECT_FALSE(SaveCapturingLog(database).saved) << c.what;
    }

    // Fields sharing a chain of element definitions (an array of arrays) are fine.
    Database database;
    // "rows" and "columns" reach the same outer and inner definitions, and "cells" reaches the
    // inner one directly. Meeting a definition again from another field must not be taken for a
    // cycle.
    const int inner = database.AllocateArrayField(TYPE_INT8, 0);
    const int outer = database.AllocateArrayField(TYPE_ARRAY, inner);
    Struct grid = database.CreateStruct("Grid");
    ASSERT_TRUE(grid.AddField("rows", FieldType(TYPE_ARRAY, outer)).IsValid());
    ASSERT_TRUE(grid.AddField("columns", FieldType(TYPE_ARRAY, outer)).IsValid());
    ASSERT_TRUE(grid.AddField("cells", FieldType(TYPE_ARRAY, inner)).IsValid());
    CString reason;
    EXPECT_TRUE(database.CheckDeclarations(reason)) << reason;
}

// Tries one unusable type after another on a struct that already has one good field, then a handle
// without a database and a field without a name.
TEST(Struct, RefusedFieldIsReportedAndNothingIsAdded)
{
    struct Case {
        const char* what;
        FieldType type;
    };
    Database database;
    Struct point = database.CreateStruct("Point");
    ASSERT_TRUE(point.AddField("x", FieldType(TYPE_INT32, 0)).IsValid());
    const Case cases[] = {
        {"no type", FieldType(TYPE_NONE, 0)},
        {"unknown code", FieldType(PrimitiveType(40), 0)},
        {"itself inline", FieldType(TYPE_STRUCT, point.GetIndex())},
        {"undeclared struct", FieldType(TYPE_STRUCT, 7)},
        {"enum beyond 16 bits", FieldType(TYPE_ENUM, 0x10000)},
        {"negative element definition", FieldType(TYPE_ARRAY, -1)},
        {"bytes beyond 16 bits", FieldType(TYPE_BYTES, 0x10000)},
    };
    for (const Case& c : cases) {
        // The count covers the whole field table. Checking it beside the struct's own count
        // catches a definition that was appended but never attached to the struct.
        const int fields = database.GetFieldDefinitionCount();
        testing::internal::CaptureStderr();
        const Field added = point.AddField("y", c.type);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(added.IsValid()) << c.what;
        EXPECT_NE(log.find("struct \"Point\": field \"y\""), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(log.find("not added"), std::string::npos) << c.what << ": " << log;
        EXPECT_EQ(point.GetFieldCount(), 1) << c.what;
        EXPECT_EQ(database.GetFieldDefinitionCount(), fields) << c.what;
    }
    // Neither call reaches the type check: the default handle has no database, and the second
    // field has no name.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Struct().AddField("x", FieldType(TYPE_INT32, 0)).IsValid());
    EXPECT_FALSE(point.AddField(nullptr, FieldType(TYPE_INT32, 0)).IsValid());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not added"), std::string::npos);
    // The refusals leave no half-made declaration behind, so the database can still be saved.
    EXPECT_TRUE(SaveCapturingLog(database).saved);
}

// A typed write has to match the declared type, for object fields and array elements alike, while
// an untyped write converts the value.
TEST(Struct, WritesAskingForAnotherTypeThanTheDeclaredOneAreRefused)
{
    Database database;
    const Enum level = DeclareLevels(database);
    Array other = database.CreateArray(FieldType(TYPE_CSTRING, 0), 0);
    // An enum without value names is enough here, since its index alone makes it a different type.
    const Enum second = database.CreateEnumWithArray("Other", other.GetObjectIndex());
    Struct unit = database.CreateStruct("Unit");
    ASSERT_TRUE(unit.AddField("level", FieldType(TYPE_ENUM, level.GetIndex())).IsValid());
    Object object = database.CreateObject(unit);
    Array levels = database.CreateArray(FieldType(TYPE_ENUM, level.GetIndex()), 1);
    // Codes 14 to 19 compare their parameters too: another enum is another type.
    EXPECT_EQ(object.GetDataForWrite("level", FieldType(TYPE_ENUM, second.GetIndex())), nullptr);
    EXPECT_FALSE(object.Set("level", 1, FieldType(TYPE_ENUM, second.GetIndex())));
    EXPECT_EQ(levels.GetDataForWrite(0, FieldType(TYPE_ENUM, second.GetIndex())), nullptr);
    // An enum value is stored in four bytes like an int32, yet the differing code is enough for a
    // refusal.
    EXPECT_FALSE(levels.Set(0, 1, FieldType(TYPE_INT32, 0)));
    // Without a type the declared one is asked for, and the value converts.
    EXPECT_TRUE(object.Set("level", 2.0f));
    EXPECT_TRUE(levels.Set(0, 1));
    EXPECT_EQ(object.Get<int>("level"), 2);
    EXPECT_EQ(levels.Get<int>(0), 1);
}

} // namespace
} // namespace qf::serialization
