// Runs the real zdb tool on databases the tests make: JSON round trips that
// keep every value and every table, the faults that "check" names in damaged
// images, and JSON that "build" refuses without touching its target.
#include "ImageChecker.h"

#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/Symbol.h"
#include "qf/serialization/Binary.h"
#include "qf/serialization/BulkItem.h"
#include "qf/serialization/Checksum.h"
#include "qf/serialization/Database.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace qf::serialization;
using Bytes = std::string;

using Result = zt::CommandResult;

// The tool's exit status and everything it printed.
Result RunZdb(const std::string& arguments)
{
    // The arguments join the command line as they stand, so a path in them must already be quoted,
    // which InTemp does.
    return zt::RunCommandCapturingOutput(std::string(ZDB_BINARY) + " " + arguments, "zdb");
}

// A path for a command line: the single quotes keep a temporary folder with spaces in its name in
// one argument. A name must not hold a single quote itself.
std::string InTemp(const std::string& name)
{
    return "'" + zt::TempRoot() + "/" + name + "'";
}

// The same place as InTemp but unquoted, for the helpers that open files directly, where quotes
// would become part of the name.
std::string TempPath(const std::string& name)
{
    return zt::TempRoot() + "/" + name;
}

// Image bytes are kept in a std::string built with an explicit length, so zero bytes survive and
// images compare with ==. A failed save is recorded as a test failure, but the function still
// returns what the buffer holds.
Bytes Save(Database& database, bool compressed = false)
{
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream stream(buffer);
    Database::Options options;
    options.compressed = compressed;
    EXPECT_TRUE(database.Save(stream, options));
    return Bytes(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// Returns the loader's verdict without an expectation of its own, because the damage tests need a
// refusal as much as the others need success.
bool Loads(const Bytes& bytes, Database& database)
{
    qf::MemoryInputStream stream(bytes.data(), uint32_t(bytes.size()));
    return database.Load(stream);
}

// Every value type, and the layouts that only later changes leave behind: a
// struct whose fields moved, element definitions, moved objects with
// abandoned bytes, removed entries, shrunk arrays, a dead object, bulk items
// both loaded and made in memory, text that is not plain ASCII, floating
// values JSON cannot write as numbers, and a version other than 3.
//   Returns the image; the root holds "tile" (a Tile), "list", "names", ...
Bytes MakeRichImage()
{
    Database first;
    Struct vec = first.CreateStruct("Vec");
    vec.AddField("x", FieldType(TYPE_FLOAT, 0));
    // Extra's field is added between Vec's two, so Vec's x no longer ends the field table when y
    // arrives. The table then runs x, e, x, y, and the first x belongs to no struct.
    Struct extra = first.CreateStruct("Extra");
    extra.AddField("e", FieldType(TYPE_UINT8, 0));
    // Vec's fields move to the end of the field table, leaving a copy behind.
    vec.AddField("y", FieldType(TYPE_DOUBLE, 0));

    Object root = first.GetRoot();
    // This array does double duty: it is a value of the root and, through its object index, the
    // list of names of the enum made below. It has to exist before the enum.
    Array names = root.GetOrCreateArray("names", FieldType(TYPE_CSTRING, 0), 3);
    names.Set(0, "Low");
    names.Set(1, "Mid");
    names.Set(2, "High");
    Enum level = first.CreateEnumWithArray("Level", names.GetObjectIndex());
    // Defines the elements of an array type. The index it returns is the parameter of the
    // TYPE_ARRAY field below.
    const int element = first.AllocateArrayField(TYPE_INT16, 0);

    Struct tile = first.CreateStruct("Tile");
    // The second number of each entry depends on the type: a byte count for TYPE_BYTES, a struct
    // index, an element definition's index or an enum index, and 0 where the type needs none.
    const FieldType tileFields[] = {
        {TYPE_INT8, 0},    {TYPE_UINT8, 0},  {TYPE_INT16, 0},     {TYPE_UINT16, 0},       {TYPE_INT32, 0},
        {TYPE_UINT32, 0},  {TYPE_INT64, 0},  {TYPE_UINT64, 0},    {TYPE_BOOL, 0},         {TYPE_FLOAT, 0},
        {TYPE_DOUBLE, 0},  {TYPE_CHAR, 0},   {TYPE_STRING, 0},    {TYPE_BYTES, 3},        {TYPE_OBJECT, 0},
        {TYPE_STRUCT, vec.GetIndex()},       {TYPE_ARRAY, element}, {TYPE_ENUM, level.GetIndex()},
        {TYPE_ENUM_BITS, level.GetIndex()},  {TYPE_SYMBOL, 0},    {TYPE_CSTRING, 0},      {TYPE_BULK, 0},
    };
    // Fields are named by the number of their type, so f1 is TYPE_INT8 and f22 is TYPE_BULK. The
    // names used below hold only while the type numbers run from 1 in the order of this list.
    for (const FieldType& type : tileFields)
        tile.AddField(("f" + std::to_string(type.m_Type)).c_str(), type);

    Object object = first.CreateObject(tile);
    object.Set("f1", -5);
    object.Set("f2", 200);
    object.Set("f3", -30000);
    object.Set("f4", 60000);
    // The lowest values of the signed types are used here and for f7, since their magnitude does
    // not fit the positive range of the same type.
    object.Set("f5", std::numeric_limits<int>::min());
    // Above INT32_MAX, so a dump that treated the value as signed would print a negative number.
    object.Set("f6", 4000000000u);
    object.Set("f7", std::numeric_limits<long long>::min());
    // Neither a signed 64-bit integer nor a double holds this value exactly (a double rounds it to
    // 2^64), so a detour through either on the way to JSON or back would change it.
    const uint64_t all = UINT64_MAX;
    std::memcpy(object.GetDataForWrite("f8", FieldType(TYPE_UINT64, 0)), &all, 8);
    // A stored bool that is neither 0 nor 1 is kept as it is.
    *object.GetDataForWrite("f9", FieldType(TYPE_BOOL, 0)) = 2;
    // 0.1 has no exact binary form, so the dump must print enough digits for the same float to
    // come back.
    object.Set("f10", 0.1f);
    // A subnormal double, below the smallest normal one of about 2.2e-308. It is lost if small
    // values are flushed to zero.
    object.Set("f11", -1e-310);
    // A character code that needs more than eight bits.
    object.Set("f12", 0x263A);
    // Holds a two-byte UTF-8 sequence and a control character, which JSON text may carry only as
    // an escape.
    object.Set("f13", qf::CString("caf\xC3\xA9 \x01"));
    // The first byte is zero, so the three bytes are copied by count and not as text.
    std::memcpy(object.GetDataForWrite("f14", FieldType(TYPE_BYTES, 3)), "\x00\xFF\x10", 3);
    // Closes a cycle, since the root in turn holds this object as "tile". A dump that followed
    // references without end would not finish.
    object.Set("f15", root);
    // f16 lies inline in the tile, so this handle writes into the tile's own storage. Its x keeps
    // its initial value, and f17, the array field, is not set at all.
    object.GetObject("f16").Set("y", 2.5);
    object.Set("f18", 2);
    // Bits 31, 2 and 0 are set. The top bit makes the value negative as an int, and it must come
    // back with the same bits.
    object.Set("f19", int(0x80000005));
    object.Set("f20", qf::Symbol("symbol"));
    // The length of 9 counts the zero in the middle (4 + 1 + 4). Without it the text would end
    // after "with".
    object.Set("f21", qf::CString("with\0zero", 9));
    // The index is written before there is any bulk item. Item 1 becomes "abc" further down, so
    // the reference is good by the time the image is saved.
    const int32_t firstBulk = 1;
    std::memcpy(object.GetDataForWrite("f22", FieldType(TYPE_BULK, 0)), &firstBulk, 4);
    root.Set("tile", object);

    // An ad-hoc object that grows after another object was made moves.
    Object mover = root.GetOrCreateObject("mover");
    Array list = root.GetOrCreateArray("list", FieldType(TYPE_INT32, 0), 5);
    for (int i = 0; i < 5; ++i)
        list.Set(i, i * 11);
    // Cuts the array from five elements to two, leaving 0 and 11. The later tests expect a size of
    // 2.
    list.Resize(2);
    mover.Set("later", 1.5f);
    // The field first holds an integer and then a text, so its entry changes type. The text is
    // what must survive.
    mover.Set("retyped", 3);
    mover.Set("retyped", "now text");
    mover.Set("gone", true);
    // Values are not checked on loading: an index beyond the string table
    // loads, and is kept.
    mover.Set("dangling", qf::CString("x"));
    // 0xFFF0 is 65520, the number that "check" is expected to print for this field. The text set
    // before it gives the entry its type, and the raw write then replaces just the index.
    const uint16_t dangling = 0xFFF0;
    std::memcpy(mover.GetDataForWrite("dangling", FieldType(TYPE_CSTRING, 0)), &dangling, 2);
    // Removed after "dangling" was added, so the removed entry does not lie at the end of the
    // object's fields.
    mover.Unset("gone");

    Array floats = root.GetOrCreateArray("floats", FieldType(TYPE_FLOAT, 0), 4);
    // Negative zero equals zero under ==, so its survival is tested by its sign bit.
    floats.Set(0, -0.0f);
    floats.Set(1, std::numeric_limits<float>::infinity());
    // A quiet NaN with 0x1234 in its low bits. It is copied as an integer's bytes, so that no
    // floating-point operation can alter those bits.
    uint32_t nanBits = 0x7FC01234;
    std::memcpy(floats.GetDataForWrite(2, FieldType(TYPE_FLOAT, 0)), &nanBits, 4);
    floats.Set(3, std::numeric_limits<float>::denorm_min());
    // The array holds two whole tiles inline, not references. GetObject(1) is a handle into the
    // second one, and the first keeps its initial values.
    Array tiles = first.CreateArray(tile, 2);
    tiles.GetObject(1).Set("f5", 77);
    root.Set("tiles", tiles);

    // A header value of 0 marks an object as dead. This must remain the last object made, because
    // the round-trip test looks for the dead one at the highest index.
    Object dead = first.CreateObject();
    first.GetObjectHeader(dead.GetObjectIndex())->m_Value = 0;

    // Items of 5, 3 and later 2 bytes have sizes that are not multiples of four, so the bulk data
    // does not line up by chance.
    const uint8_t fiveBytes[] = {1, 2, 3, 4, 5};
    first.CreateBulkItem(qf::MemoryBuffer(fiveBytes, 5));
    first.CreateBulkItem(qf::MemoryBuffer("abc", 3));
    first.SetVersion(7);

    // Loaded again, changed, and saved: loaded and appended parts both show.
    Database second;
    EXPECT_TRUE(Loads(Save(first), second));
    second.GetRoot().Set("afterLoad", qf::CString("appended"));
    // The loaded database already has items 0 and 1, so this one gets index 2.
    second.CreateBulkItem(qf::MemoryBuffer("xy", 2));
    // Turns the tile's bulk reference from loaded item 1 to the appended item 2, which the
    // round-trip test then expects.
    const int32_t lastBulk = 2;
    std::memcpy(second.GetRoot().GetObject("tile").GetDataForWrite("f22", FieldType(TYPE_BULK, 0)), &lastBulk, 4);
    return Save(second);
}

// The offset of the first section with that identifier; 0 when absent.
size_t FindSection(const Bytes& image, const char* identifier)
{
    // The first section starts at 8, after the identifier and the version, so 0 can stand for
    // absent. The loop ends when fewer than 12 bytes remain, too few for a section header.
    for (size_t position = 8; position + 12 <= image.size();) {
        if (image.compare(position, 4, identifier) == 0)
            return position;
        // A section header is identifier, length and checksum, four bytes each. The length counts
        // the content without its padding.
        uint32_t length = 0;
        std::memcpy(&length, image.data() + position + 4, 4);
        // Skips the header and the content rounded up to a multiple of four: a length of 5 moves
        // on by 12 + 8 = 20 bytes.
        position += 12 + (length + 3) / 4 * 4;
    }
    return 0;
}

// Changes a record of a section and gives the section the checksum of its
// new content, so that only the record is wrong.
void PatchRecord(Bytes& image, const char* identifier, size_t offset, const void* bytes, size_t count)
{
    const size_t section = FindSection(image, identifier);
    // A failed ASSERT leaves just this helper, not the calling test. It prevents the patch from
    // landing in the file header when the section is absent.
    ASSERT_NE(section, 0u) << identifier;
    // The offset counts from the start of the section's content, past its 12-byte header.
    std::memcpy(image.data() + section + 12 + offset, bytes, count);
    uint32_t length = 0;
    std::memcpy(&length, image.data() + section + 4, 4);
    // The checksum covers the unpadded length. Without the new checksum the loader would stop at
    // the mismatch and the bad record would not be reached.
    const uint32_t checksum = binary::Checksum::Of(image.data() + section + 12, length);
    std::memcpy(image.data() + section + 8, &checksum, 4);
}

// Compares text with text first, since two equal dumps show that what the JSON carries came
// through the build, and then reads values through the engine to catch what a dump might itself
// leave out or misstate.
TEST(Zdb, DumpBuildDumpKeepsEveryTableAndValue)
{
    const Bytes image = MakeRichImage();
    ASSERT_TRUE(zt::WriteFile(TempPath("rich.sbin"), image));
    const Result first = RunZdb("dump " + InTemp("rich.sbin"));
    ASSERT_EQ(first.m_Status, 0) << first.m_Output;
    ASSERT_TRUE(zt::WriteFile(TempPath("rich.json"), first.m_Output));

    // The option carries its own leading space because it is appended straight after the quoted
    // target name.
    for (const char* compress : {"", " --compress"}) {
        SCOPED_TRACE(compress);
        ASSERT_EQ(RunZdb("build " + InTemp("rich.json") + " " + InTemp("built") + compress).m_Status, 0);
        const Bytes built = zt::ReadFile(TempPath("built"));
        // The first character decides: it is the terminating zero for the plain pass and a space
        // for the compressed one.
        EXPECT_EQ(built.substr(0, 4), *compress ? "ZBIN" : "SBIN");
        const Result again = RunZdb("dump " + InTemp("built"));
        ASSERT_EQ(again.m_Status, 0) << again.m_Output;
        EXPECT_EQ(again.m_Output, first.m_Output);

        // build -> dump -> build gives the same bytes.
        ASSERT_TRUE(zt::WriteFile(TempPath("again.json"), again.m_Output));
        ASSERT_EQ(RunZdb("build " + InTemp("again.json") + " " + InTemp("rebuilt") + compress).m_Status, 0);
        // The bytes are compared with the first build and not with the original image, which has
        // abandoned bytes and other leftovers of its history.
        EXPECT_EQ(zt::ReadFile(TempPath("rebuilt")), built);
    }

    // The rebuilt database reads as the original through the engine's handles.
    Database original;
    // The loop's last pass wrote "built" with --compress, so the values below also go through the
    // compressed form.
    Database rebuilt;
    ASSERT_TRUE(Loads(image, original));
    ASSERT_TRUE(Loads(zt::ReadFile(TempPath("built")), rebuilt));
    EXPECT_EQ(rebuilt.GetVersion(), 7u);
    Object tile = rebuilt.GetRoot().GetObject("tile");
    EXPECT_EQ(tile.GetStruct().GetName(), std::string("Tile"));
    EXPECT_EQ(tile.Get<long long>("f7"), std::numeric_limits<long long>::min());
    uint64_t all = 0;
    std::memcpy(&all, tile.GetData("f8"), 8);
    EXPECT_EQ(all, UINT64_MAX);
    // Read as a raw byte, since a bool could not tell 2 from 1.
    EXPECT_EQ(*tile.GetData("f9"), 2);
    EXPECT_EQ(tile.Get<float>("f10"), 0.1f);
    EXPECT_EQ(tile.Get<double>("f11"), -1e-310);
    EXPECT_EQ(tile.Get<qf::CString>("f13"), "caf\xC3\xA9 \x01");
    EXPECT_EQ(std::memcmp(tile.GetData("f14"), "\x00\xFF\x10", 3), 0);
    EXPECT_EQ(tile.GetObject("f16").Get<double>("y"), 2.5);
    EXPECT_EQ(tile.Get<int>("f19"), int(0x80000005));
    EXPECT_EQ(tile.Get<qf::CString>("f21"), qf::CString("with\0zero", 9));
    int32_t bulkIndex = 0;
    std::memcpy(&bulkIndex, tile.GetData("f22"), 4);
    EXPECT_EQ(bulkIndex, 2);
    Array floats = rebuilt.GetRoot().GetArray("floats");
    EXPECT_TRUE(std::signbit(floats.Get<float>(0)));
    uint32_t nanBits = 0;
    // A NaN is unequal to itself, so the bits are compared instead of the floats.
    std::memcpy(&nanBits, floats.GetData(2), 4);
    EXPECT_EQ(nanBits, 0x7FC01234u);
    EXPECT_EQ(floats.Get<float>(3), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(rebuilt.GetRoot().GetArray("tiles").GetObject(1).Get<int>("f5"), 77);
    EXPECT_EQ(rebuilt.GetRoot().GetArray("list").Size(), 2);
    EXPECT_EQ(rebuilt.GetRoot().GetObject("mover").Get<qf::CString>("retyped"), "now text");
    EXPECT_FALSE(rebuilt.GetRoot().GetObject("mover").HasField("gone"));
    EXPECT_EQ(rebuilt.GetEnum("Level").GetName(2), std::string("High"));
    // The counts must agree before the loop uses one index for both databases.
    ASSERT_EQ(rebuilt.GetBulkItemCount(), original.GetBulkItemCount());
    for (int i = 0; i < original.GetBulkItemCount(); ++i) {
        BulkItem a;
        BulkItem b;
        ASSERT_TRUE(original.GetBulkItem(i, a));
        ASSERT_TRUE(rebuilt.GetBulkItem(i, b));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetConstData()), b.GetSize()),
                  std::string(reinterpret_cast<const char*>(a.GetConstData()), a.GetSize()));
    }
    // The schema tables keep their order and their leftovers.
    ASSERT_EQ(rebuilt.GetFieldDefinitionCount(), original.GetFieldDefinitionCount());
    // Compares each 8-byte definition whole, including Vec's abandoned x, so a build that tidied
    // the table would fail here.
    for (int i = 0; i < original.GetFieldDefinitionCount(); ++i)
        EXPECT_EQ(std::memcmp(rebuilt.GetFieldDefinition(i), original.GetFieldDefinition(i), 8), 0) << i;
    EXPECT_FALSE(rebuilt.IsObjectAlive(original.GetObjectCount() - 1));
}

// A database made in index order through the database's operations comes back
// byte for byte.
TEST(Zdb, BuildRemakesADatabaseMadeInOrder)
{
    // The root alone and the root with two fields: nothing has moved, shrunk or been removed, so
    // equal bytes can be asked for here, unlike with the rich image.
    Database empty;
    Database simple;
    simple.GetRoot().Set("a", 1);
    simple.GetRoot().Set("b", qf::CString("text"));
    for (Database* database : {&empty, &simple}) {
        const Bytes image = Save(*database);
        ASSERT_TRUE(zt::WriteFile(TempPath("made.sbin"), image));
        const Result dump = RunZdb("dump " + InTemp("made.sbin"));
        ASSERT_EQ(dump.m_Status, 0) << dump.m_Output;
        ASSERT_TRUE(zt::WriteFile(TempPath("made.json"), dump.m_Output));
        ASSERT_EQ(RunZdb("build " + InTemp("made.json") + " " + InTemp("remade.sbin")).m_Status, 0);
        EXPECT_EQ(zt::ReadFile(TempPath("remade.sbin")), image);
    }
}

// Hand-written JSON may leave out what follows from the rest: the string
// table, field offsets (the layout rule) and the field table's places.
TEST(Zdb, BuildFillsInWhatTheJsonLeavesOut)
{
    // References in the JSON are indices into "objects", so the value 1 of "p" is the second
    // entry. Only "c" is given a value, which leaves "a" and "b" to their defaults.
    ASSERT_TRUE(zt::WriteFile(TempPath("short.json"), R"({
      "structs": [{"name": "P", "fields": [{"name": "a", "type": "TYPE_UINT8"},
                                           {"name": "b", "type": "TYPE_INT32"},
                                           {"name": "c", "type": "TYPE_INT16"}]}],
      "objects": [{"kind": "object", "fields": [{"name": "p", "type": "TYPE_OBJECT", "value": 1}]},
                  {"kind": "struct", "struct": "P", "values": {"c": -3}}]
    })"));
    const Result result = RunZdb("build " + InTemp("short.json") + " " + InTemp("short.sbin"));
    ASSERT_EQ(result.m_Status, 0) << result.m_Output;
    Database database;
    ASSERT_TRUE(Loads(zt::ReadFile(TempPath("short.sbin")), database));
    const binary::StructDefinition* p = database.GetStructDefinition(0);
    // The count is asserted first because the next lines step to the second and third field from
    // m_FirstField.
    ASSERT_EQ(p->m_FieldCount, 3);
    // The field "a" takes byte 0, and the 32-bit "b" is aligned up from 1 to 4. It ends at 8,
    // which already suits the 16-bit "c".
    EXPECT_EQ(database.GetFieldDefinition(p->m_FirstField + 1)->m_Offset, 4);
    EXPECT_EQ(database.GetFieldDefinition(p->m_FirstField + 2)->m_Offset, 8);
    Object object = database.GetRoot().GetObject("p");
    EXPECT_EQ(object.Get<int>("c"), -3);
    // The 9 is what Get returns when it finds no value, so a result of 0 shows that the field is
    // there and holds zero.
    EXPECT_EQ(object.Get<int>("b", 9), 0);
}

TEST(Zdb, CheckNamesTheFaultOfADamagedImage)
{
    const Bytes valid = MakeRichImage();
    // Each case changes a fresh copy of the valid image and names a part of the message it must
    // lead to. The parts leave out numbers that depend on the layout, such as the offset of DATA.
    struct Case {
        const char* m_Name;
        std::function<void(Bytes&)> m_Damage;
        const char* m_Reason;
    };
    // As a string's place this lies far beyond the text of the few short strings in the image.
    const uint32_t badOffset = 0xFFFF;
    const uint32_t badKind = 0x7F;
    const uint16_t manyFields = 0xFFFF;
    // The enum's values must be an array, and object 0 is the root, which is an ad-hoc object.
    const uint32_t rootIndex = 0;
    // The three bulk items together have 10 bytes, so a size of 1000 runs past the bulk data.
    const int32_t hugeSize = 1000;
    // Cuts are chosen to fall inside a structure: 2 and 6 bytes end within the 8-byte file header,
    // and 6 bytes past a section's start end within its 12-byte header. Record offsets follow the
    // record size, so offset 8 is index 1 in CHDR, with 8-byte records, but index 2 in OHDR, with
    // 4-byte ones. The changed byte in DATA keeps its old checksum on purpose, while PatchRecord
    // renews it.
    const Case cases[] = {
        {"identifier", [](Bytes& b) { b[0] = 'X'; }, "bad identifier \"XBIN\""},
        {"no identifier", [](Bytes& b) { b.resize(2); }, "short header"},
        {"no version", [](Bytes& b) { b.resize(6); }, "short header"},
        {"section header", [](Bytes& b) { b.resize(FindSection(b, "FIEL") + 6); }, "short section header"},
        {"cut section", [](Bytes& b) { b.resize(FindSection(b, "DATA") + 16); }, "section DATA at offset"},
        {"changed byte", [](Bytes& b) { b[FindSection(b, "DATA") + 14] ^= 1; }, "checksum mismatch in section DATA"},
        {"no root", [](Bytes& b) { b.resize(8); }, "no root"},
        {"string record", [&](Bytes& b) { PatchRecord(b, "CHDR", 8, &badOffset, 4); },
         "bad record in section CHDR at index 1"},
        {"struct record", [&](Bytes& b) { PatchRecord(b, "STRU", 4, &manyFields, 2); },
         "bad record in section STRU at index 0"},
        {"object kind", [&](Bytes& b) { PatchRecord(b, "OHDR", 8, &badKind, 4); },
         "bad record in section OHDR at index 2: kind 7"},
        {"enum values", [&](Bytes& b) { PatchRecord(b, "ENUM", 4, &rootIndex, 4); },
         "bad record in section ENUM at index 0"},
        {"bulk size", [&](Bytes& b) { PatchRecord(b, "BULK", 4, &hugeSize, 4); },
         "bad record in section BULK at index 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Bytes damaged = valid;
        c.m_Damage(damaged);
        Database database;
        // The loader itself must refuse the image. Otherwise "check" would go on to the stored
        // values and the fault would not be looked for.
        EXPECT_FALSE(Loads(damaged, database));
        ASSERT_TRUE(zt::WriteFile(TempPath("damaged.sbin"), damaged));
        const Result result = RunZdb("check " + InTemp("damaged.sbin"));
        EXPECT_EQ(result.m_Status, 1);
        EXPECT_NE(result.m_Output.find(c.m_Reason), std::string::npos) << result.m_Output;
        // The first newline must also be the last character.
        EXPECT_EQ(result.m_Output.find('\n'), result.m_Output.size() - 1) << "one line";
        EXPECT_EQ(RunZdb("dump " + InTemp("damaged.sbin")).m_Status, 1);
    }

    // The rich image loads, but one of its values names no string.
    ASSERT_TRUE(zt::WriteFile(TempPath("rich.sbin"), valid));
    const Result rich = RunZdb("check " + InTemp("rich.sbin"));
    EXPECT_EQ(rich.m_Status, 1);
    EXPECT_NE(rich.m_Output.find("field \"dangling\": string index 65520 is beyond the string table"), std::string::npos)
        << rich.m_Output;

    // A compressed image whose member's trailer no longer matches its data.
    // (The rich image's one value that names nothing is taken out, so that
    // the image passes the whole check.)
    Database database;
    ASSERT_TRUE(Loads(valid, database));
    ASSERT_TRUE(database.GetRoot().GetObject("mover").Unset("dangling"));
    // The same database is saved plain and compressed, so both files differ only in form.
    const Bytes clean = Save(database);
    Bytes compressed = Save(database, true);
    ASSERT_TRUE(zt::WriteFile(TempPath("valid.zbin"), compressed));
    // The undamaged file must pass first, so that the failure below can come from the changed bit
    // alone.
    EXPECT_EQ(RunZdb("check " + InTemp("valid.zbin")).m_Status, 0);
    // A gzip member ends with a 4-byte CRC and a 4-byte length, so the sixth byte from the end
    // belongs to the CRC. The compressed data stays as it was.
    compressed[compressed.size() - 6] ^= 1;
    ASSERT_TRUE(zt::WriteFile(TempPath("damaged.zbin"), compressed));
    const Result result = RunZdb("check " + InTemp("damaged.zbin"));
    EXPECT_EQ(result.m_Status, 1);
    EXPECT_NE(result.m_Output.find("damaged gzip member"), std::string::npos) << result.m_Output;

    // What the loader accepts, the image checker finds no fault in.
    ASSERT_TRUE(zt::WriteFile(TempPath("valid.sbin"), clean));
    EXPECT_EQ(RunZdb("check " + InTemp("valid.sbin")).m_Status, 0);
    // This uses the image that still has the dangling string index: FindFault judges the structure
    // of an image and leaves stored values to ValueChecker.
    EXPECT_EQ(zdb::ImageChecker::FindFault(reinterpret_cast<const uint8_t*>(valid.data()), valid.size()), "");
}

TEST(Zdb, CheckListsStoredValuesThatNameNothing)
{
    // Values written raw, as a damaged or hand-made image would hold them;
    // the image loads, since the loader leaves values to the accessors.
    Database database;
    // Inner is placed inside Unit below, so its two bad values must be reported with both field
    // names on the way to them.
    Struct inner = database.CreateStruct("Inner");
    ASSERT_TRUE(inner.AddField("label", FieldType(TYPE_SYMBOL, 0)).IsValid());
    ASSERT_TRUE(inner.AddField("blob", FieldType(TYPE_BULK, 0)).IsValid());
    Struct unit = database.CreateStruct("Unit");
    ASSERT_TRUE(unit.AddField("owner", FieldType(TYPE_OBJECT, 0)).IsValid());
    ASSERT_TRUE(unit.AddField("inner", FieldType(TYPE_STRUCT, inner.GetIndex())).IsValid());
    ASSERT_TRUE(unit.AddField("parts", FieldType(TYPE_ARRAY, database.AllocateArrayField(TYPE_INT32, 0))).IsValid());
    // With one item in the table, index 1 is the first that is out of range, which tests the exact
    // limit.
    database.CreateBulkItem(qf::MemoryBuffer("abc", 3));
    Object root = database.GetRoot();
    // The number of bytes written follows from the type of the value, so each call casts to the
    // stored width: uint16_t for a string index, int32_t for an object, array or bulk index.
    auto put = [](uint8_t* storage, auto value) {
        ASSERT_NE(storage, nullptr);
        std::memcpy(storage, &value, sizeof(value));
    };

    Object object = database.CreateObject(unit);
    root.Set("unit", object);
    // The dead object keeps its place in the table, so a reference to it is within range and must
    // be refused for another reason than the index.
    Object dead = database.CreateObject();
    const int deadIndex = dead.GetObjectIndex();
    database.GetObjectHeader(deadIndex)->m_Value = 0;
    put(object.GetDataForWrite("owner", FieldType(TYPE_OBJECT, 0)), int32_t(deadIndex));
    put(object.GetObject("inner").GetDataForWrite("label", FieldType(TYPE_SYMBOL, 0)), uint16_t(0xFFF0));
    put(object.GetObject("inner").GetDataForWrite("blob", FieldType(TYPE_BULK, 0)), int32_t(1));
    // An array field naming an ad-hoc object: the root.
    put(object.GetDataForWrite("parts", object.GetFieldType("parts")), int32_t(0));
    // The root has none of these three fields yet. Asking for writable storage with a name and a
    // type adds the entry, and put fails the test if no storage comes back.
    put(root.GetDataForWrite("text", FieldType(TYPE_CSTRING, 0)), uint16_t(5000));
    put(root.GetDataForWrite("far", FieldType(TYPE_OBJECT, 0)), int32_t(1000));
    put(root.GetDataForWrite("negative", FieldType(TYPE_BULK, 0)), int32_t(-1));
    // Element 0 is a good reference, element 1 stays as created and element 2 is bad. The total of
    // 8 expected below leaves no room for a report on element 1.
    Array references = database.CreateArray(FieldType(TYPE_OBJECT, 0), 3);
    references.Set(0, root);
    put(references.GetDataForWrite(2, FieldType(TYPE_OBJECT, 0)), int32_t(-7));
    root.Set("references", references);
    // Values that name something, and references to none, are fine.
    root.Set("fine", qf::CString("text"));
    root.Set("none", Object());

    const Bytes image = Save(database);
    Database loaded;
    ASSERT_TRUE(Loads(image, loaded));
    ASSERT_TRUE(zt::WriteFile(TempPath("dangling.sbin"), image));
    const Result result = RunZdb("check " + InTemp("dangling.sbin"));
    EXPECT_EQ(result.m_Status, 1);
    // Indices are taken from the database in memory, since saving and loading keep the object
    // order.
    const int unitIndex = object.GetObjectIndex();
    const int arrayIndex = references.GetObjectIndex();
    const std::string objects = std::to_string(database.GetObjectCount());
    const std::string unitText = "object " + std::to_string(unitIndex) + " (Unit)";
    // Eight places, four in the unit, three in the root and one in the array, followed by the
    // summary line with their count.
    const std::vector<std::string> lines = {
             unitText + " field \"owner\": object reference " + std::to_string(deadIndex) + " names a dead object",
             unitText + " field \"inner\" field \"label\": string index 65520 is beyond the string table",
             unitText + " field \"inner\" field \"blob\": bulk index 1 is beyond the bulk table (1 item)",
             unitText + " field \"parts\": array reference 0 names an object that is not an array",
             "object 0 field \"text\": string index 5000 is beyond the string table",
             "object 0 field \"far\": object reference 1000 is beyond the object table (" + objects + " objects)",
             "object 0 field \"negative\": bulk index -1 is beyond the bulk table",
             "object " + std::to_string(arrayIndex) + " element 2: object reference -7 is beyond the object table",
             "8 stored values name nothing\n",
    };
    // Each text is searched for separately, so the order of the lines is not tested. The summary
    // line guards against extra reports.
    for (const std::string& expected : lines)
        EXPECT_NE(result.m_Output.find(expected), std::string::npos) << expected << "\n" << result.m_Output;
    // The good values must not be mentioned: the two root fields by name and the array's first
    // element by its index.
    EXPECT_EQ(result.m_Output.find("fine"), std::string::npos) << result.m_Output;
    EXPECT_EQ(result.m_Output.find("none"), std::string::npos) << result.m_Output;
    EXPECT_EQ(result.m_Output.find("element 0"), std::string::npos) << result.m_Output;
}

TEST(Zdb, CheckNamesTheFirstLevelsOfADeeplyNestedValue)
{
    // Struct i holds struct i-1 inline; struct 0 holds a text.
    Database database;
    Struct previous = database.CreateStruct("S0");
    ASSERT_TRUE(previous.AddField("text", FieldType(TYPE_CSTRING, 0)).IsValid());
    for (int i = 1; i < 200; ++i) {
        Struct next = database.CreateStruct(("S" + std::to_string(i)).c_str());
        ASSERT_TRUE(next.AddField("in", FieldType(TYPE_STRUCT, previous.GetIndex())).IsValid());
        // Carries the struct just made into the next round, so after the loop it is S199, the
        // outermost one.
        previous = next;
    }
    Object object = database.CreateObject(previous);
    ASSERT_TRUE(object.IsValid());
    database.GetRoot().Set("deep", object);
    // Counted after the last name has been added to the database, so that an index derived from it
    // still lies beyond the table in the saved image.
    const int stringCount = database.GetCDataCount();
    Object inner = object;
    // There are 199 steps from S199 down to S0, each a handle into the same object's storage, so
    // the write below lands deep inside that one object.
    for (int i = 0; i < 199; ++i)
        inner = inner.GetObject("in");
    const uint16_t missing = uint16_t(stringCount + 10);
    std::memcpy(inner.GetDataForWrite("text", FieldType(TYPE_CSTRING, 0)), &missing, 2);

    ASSERT_TRUE(zt::WriteFile(TempPath("deep.sbin"), Save(database)));
    const Result result = RunZdb("check " + InTemp("deep.sbin"));
    EXPECT_EQ(result.m_Status, 1);
    std::string place = "object " + std::to_string(object.GetObjectIndex()) + " (S199)";
    // The report names the first 32 levels, then an ellipsis for the other 167, then the field
    // that holds the value, so a deep nesting does not give an endless line.
    for (int i = 0; i < 32; ++i)
        place += " field \"in\"";
    place += " field ... field \"text\": string index " + std::to_string(missing);
    EXPECT_NE(result.m_Output.find(place), std::string::npos) << result.m_Output;
}

TEST(Zdb, CheckListsTheFirstHundredValuesThatNameNothingAndCountsAll)
{
    Database database;
    // 250 elements are well over the tool's listing limit of 100, so the list is cut while the
    // count is not.
    Array references = database.CreateArray(FieldType(TYPE_OBJECT, 0), 250);
    for (int i = 0; i < references.Size(); ++i) {
        // A different number for each element, 5000 to 5249, ties every reported line to its
        // element.
        const int32_t missing = 5000 + i;
        std::memcpy(references.GetDataForWrite(i, FieldType(TYPE_OBJECT, 0)), &missing, 4);
    }
    database.GetRoot().Set("references", references);
    ASSERT_TRUE(zt::WriteFile(TempPath("many.sbin"), Save(database, true)));
    const Result result = RunZdb("check " + InTemp("many.sbin"));
    EXPECT_EQ(result.m_Status, 1);
    // 100 listed values and the summary line make 101 newlines.
    EXPECT_EQ(std::count(result.m_Output.begin(), result.m_Output.end(), '\n'), 101) << result.m_Output;
    // Element 99 is the hundredth and last one listed, with 5000 + 99 as its reference. The next
    // check makes sure that element 100 is left out.
    EXPECT_NE(result.m_Output.find("element 99: object reference 5099"), std::string::npos);
    EXPECT_EQ(result.m_Output.find("element 100:"), std::string::npos);
    EXPECT_NE(result.m_Output.find("250 stored values name nothing (the first are listed)"), std::string::npos)
        << result.m_Output;
}

TEST(Zdb, BuildRefusesBadJsonAndKeepsTheTarget)
{
    struct Case {
        // A std::string, since some of the texts are put together at run time and are far too long
        // to write out.
        std::string m_Json;
        const char* m_Reason;
    };
    // The cases go from broken syntax through unknown keys and bad values to a database that
    // builds but does not load. In the last one the opening key takes 12 columns, so the 256th
    // bracket is at column 268. The outer object is level 1, which makes that bracket level 257,
    // the first one too deep.
    const Case cases[] = {
        {"{", "line 1, column 2"},
        {"[]", "must be an object"},
        {"{\"versoin\": 3}", "unknown key \"versoin\""},
        {"{\"version\": 3, \"version\": 4}", "the key \"version\" is given twice"},
        {"{\"strings\": [\"x\"]}", "empty string"},
        {"{\"strings\": [\"\", \"a\", \"a\"]}", "repeats strings[1]"},
        {"{\"objects\": [null]}", "root"},
        {R"({"objects": [{"kind": "object", "fields": [{"name": "a", "type": "TYPE_INT8", "value": 300}]}]})",
         "objects[0].fields[0].value: expected an integer from -128 to 127"},
        {R"({"objects": [{"kind": "object", "fields": [{"name": "a", "type": "TYPE_BYTES", "parameter": 2, "value": "abc"}]}]})",
         "expected 2 bytes as hex digits"},
        {R"({"objects": [{"kind": "object"}, {"kind": "array", "type": "TYPE_NONE"}]})", "unknown type \"TYPE_NONE\""},
        {R"({"objects": [{"kind": "object"}, {"kind": "array", "type": "TYPE_STRUCT", "parameter": 4}]})",
         "is not a valid element type"},
        {R"({"structs": [{"name": "S", "fields": [{"name": "a", "type": "TYPE_INT8"}]}],
             "objects": [{"kind": "object"}, {"kind": "struct", "struct": 0, "values": {"b": 1}}]})",
         "struct \"S\" has no such field"},
        {R"({"structs": [{"name": "S", "fields": [{"name": "a", "type": "TYPE_STRUCT", "parameter": 0}]}]})",
         "contains itself"},
        {R"({"structs": [{"name": "S", "firstField": 0, "fields": [{"name": "a", "type": "TYPE_INT8"}]}],
             "freeFields": [{"index": 0, "type": "TYPE_INT32"}]})",
         "field table entry 0 is also"},
        {R"({"enums": [{"name": "E", "values": 0}]})", "does not load: bad record in section ENUM at index 0"},
        {std::string(100000, '['), "line 1"},
        {"{\"objects\": " + std::string(200000, '[') + std::string(200000, ']') + "}",
         "bad.json: line 1, column 268: arrays and objects nest more than 256 levels deep"},
    };
    const std::string target = TempPath("kept.sbin");
    for (const Case& c : cases) {
        // Cut to 80 characters because two of the texts have 100000 characters or more.
        SCOPED_TRACE(c.m_Json.substr(0, 80));
        // Written anew for every case, so that one case that damages the target does not make the
        // following ones fail too.
        ASSERT_TRUE(zt::WriteFile(target, "previous"));
        ASSERT_TRUE(zt::WriteFile(TempPath("bad.json"), c.m_Json));
        const Result result = RunZdb("build " + InTemp("bad.json") + " " + InTemp("kept.sbin"));
        // Exactly 1, the tool's own failure status, so a crash on the deeply nested texts would
        // not pass as a refusal.
        EXPECT_EQ(result.m_Status, 1);
        EXPECT_NE(result.m_Output.find(c.m_Reason), std::string::npos) << result.m_Output;
        EXPECT_EQ(zt::ReadFile(target), "previous");
    }
    // A source that cannot be read is an ordinary failure with status 1, while an unknown command
    // gets the usage text and status 2.
    EXPECT_EQ(RunZdb("build " + InTemp("missing.json") + " " + InTemp("kept.sbin")).m_Status, 1);
    EXPECT_EQ(RunZdb("frobnicate").m_Status, 2);
}

} // namespace
