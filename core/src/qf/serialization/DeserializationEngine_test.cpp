// Chunked object files made by hand from the format's tables (master header,
// strings, types, objects, relocations, roots): the field getters, arrays
// and relocations on a small file, the validity checks, and damaged files
// that must give no engine.
#include "qf/IFFChunk.h"
#include "qf/IFFCodec.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/DeserializationEngine.h"
#include "qf/serialization/Deserializer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qf::serialization_old;
using Bytes = std::string;

// Table values are stored low byte first: 1000 (0x3E8) becomes E8 03 00 00. Shifting instead of
// copying memory gives the same bytes on any host.
Bytes U32(uint32_t v)
{
    return Bytes{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

Bytes U16(uint16_t v)
{
    return Bytes{char(v), char(v >> 8)};
}

Bytes F32(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return U32(bits);
}

// Chunk sizes go high byte first, the reverse of the table values inside the chunks, so U32 must
// not be used for them.
Bytes BigEndian(uint32_t v)
{
    return Bytes{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// FNV-1: the multiplication comes before the XOR, and swapping them would give FNV-1a and other
// sums. The cast to uint8_t matters where char is signed, since a byte such as 0xEF would
// otherwise be sign-extended and flip the upper 24 bits as well.
uint32_t Fnv1(const Bytes& bytes)
{
    uint32_t hash = 2166136261u;
    for (char c : bytes)
        hash = (hash * 16777619u) ^ uint8_t(c);
    return hash;
}

// The size counts the content alone; content of odd length is followed by one zero byte that the
// size leaves out. The 49 bytes of relocations from MakeFile are thus written as size 49 and then
// 50 bytes.
Bytes IffChunk(const char* id, const Bytes& content)
{
    return Bytes(id, 4) + BigEndian(uint32_t(content.size())) + content + (content.size() & 1 ? Bytes(1, '\0') : "");
}

// Kind 1 is read back through the single-value getters, 3 through GetArrayData and 4 through
// GetStructArray. For the two array kinds the offset leads to eight bytes, the elements' offset
// and their count, not to the elements.
struct Field {
    uint32_t m_Name, m_Kind, m_ValueType, m_Offset;
};
struct Type {
    uint32_t m_Name, m_FixedSize;
    std::vector<Field> m_Fields;
};
// Type and relocation are numbers starting at 1; relocation 0 means the object is stored in its
// type's own layout. The bytes hold the fixed part and then the array elements.
struct Record {
    uint32_t m_Type;
    Bytes m_Bytes;
    uint32_t m_Relocation;
};

// The tables of one file, encoded as the format lays them out.
struct File {
    std::vector<std::string> m_Strings;
    std::vector<Type> m_Types;
    std::vector<Record> m_Objects;
    Bytes m_Relocations; // the whole "RLC0" content
    std::vector<std::pair<uint32_t, uint32_t>> m_Roots;
    uint16_t m_Minor = 0;
    bool m_WithRelocations = true;
    // Applied to the encoded chunks before the checksums are taken.
    std::function<void(Bytes& strt, Bytes& hedr, Bytes& data, Bytes& root)> m_Damage;

    // Each table starts with its count. The damage hook runs before the checksums are taken, so a
    // damaged table still matches its sum and has to be turned down by the checks on its content.
    Bytes Encode() const
    {
        Bytes strt = U32(uint32_t(m_Strings.size()));
        for (const std::string& s : m_Strings)
            strt += U32(uint32_t(s.size())) + s;
        Bytes hedr = U32(uint32_t(m_Types.size()));
        for (const Type& t : m_Types) {
            // Sixteen bytes precede each type's fields, and each field takes sixteen more. The
            // first type starts at 4, which puts its field count at 16; the damage cases patch by
            // such positions.
            hedr += U32(0) + U32(t.m_Name) + U32(t.m_FixedSize) + U32(uint32_t(t.m_Fields.size()));
            for (const Field& f : t.m_Fields)
                hedr += U32(f.m_Name) + U32(f.m_Kind) + U32(f.m_ValueType) + U32(f.m_Offset);
        }
        Bytes data = U32(uint32_t(m_Objects.size()));
        Bytes payload;
        for (const Record& o : m_Objects) {
            // The offset is the payload's size before this object is appended, so the appending
            // line must come second. The objects of 36, 18 and 12 bytes in MakeFile get offsets 0,
            // 36 and 54.
            data += U32(o.m_Type) + U32(uint32_t(payload.size())) + U32(uint32_t(o.m_Bytes.size())) +
                    U32(o.m_Relocation);
            payload += o.m_Bytes;
        }
        data += payload;
        Bytes root = U32(uint32_t(m_Roots.size()));
        for (const auto& [name, object] : m_Roots)
            root += U32(name) + U32(object);
        if (m_Damage)
            m_Damage(strt, hedr, data, root);
        const Bytes master = Bytes("BINX", 4) + U16(1) + U16(m_Minor) + U32(Fnv1(strt)) + U32(Fnv1(hedr)) +
                             U32(Fnv1(root)) + U32(Fnv1(m_Relocations)) + U32(Fnv1(data));
        // Any order of the chunks is accepted: this one is not the master's.
        return IffChunk("FORM", IffChunk("ROOT", root) + IffChunk("MSTR", master) + IffChunk("STRT", strt) +
                                    IffChunk("HEDR", hedr) +
                                    (m_WithRelocations ? IffChunk("RLC0", m_Relocations) : Bytes()) +
                                    IffChunk("DATA", data));
    }
};

// The values double as string-table indexes, which start at 1, so their order must stay that of
// m_Strings in MakeFile. Index 12 is the first past the table.
enum Name : uint32_t { EFFECT = 1, SCALE, COUNT, LABEL, FLAG, CHILDREN, ROOT, SMOKE, EMITTER, SHORT, VALUES };

// Object 1 an "Effect" whose children are objects 2, 0 and 5; object 2 an
// "Emitter" with an array of two u32; object 3 an "Effect" written with an
// older layout (relocation 1).
File MakeFile()
{
    File file;
    file.m_Strings = {"Effect", "Scale", "Count", "Label", "Flag", "Children", "Root", "smoke",
                      "Emitter", "Short", "Values"};
    file.m_Types = {
        {EFFECT, 24, {{SCALE, 1, 11, 0}, {COUNT, 1, 5, 4}, {LABEL, 1, 14, 8}, {FLAG, 1, 9, 12}, {CHILDREN, 4, 0, 16}}},
        {EMITTER, 10, {{SHORT, 1, 4, 0}, {VALUES, 3, 6, 2}}},
    };
    // The header of Children holds offset 0 and count 3, so the numbers 2, 0 and 5 begin right at
    // the fixed size, 24, and end with the object at 36.
    const Bytes effect = F32(1.5f) + U32(uint32_t(-3)) + U32(SMOKE) + Bytes("\1\0\0\0", 4) + U32(0) + U32(3) +
                         U32(2) + U32(0) + U32(5);
    const Bytes emitter = U16(0xBEEF) + U32(0) + U32(2) + U32(7) + U32(9);
    // Count moved to 0, "Short" added by name at 4, Label retyped to u32,
    // Scale absent; Flag and Children keep offsets past the 12 bytes.
    const Bytes older = U32(41) + U16(0x1234) + U16(0) + U32(SMOKE);
    // One relocation: type 1, stored fixed size 12, one field added by name, then a flag byte for
    // each of the type's five fields in order. Flag 1 drops Scale, 2 is followed by Count's new
    // offset, 4 by Label's new kind and value type, and 0 leaves Flag and Children as the type has
    // them.
    file.m_Relocations = U32(1) + U32(EFFECT) + U32(12) + U32(1) + U32(SHORT) + U32(1) + U32(4) + U32(4) +
                         Bytes("\1", 1) + Bytes("\2", 1) + U32(0) + Bytes("\4", 1) + U32(1) + U32(6) +
                         Bytes("\0\0", 2);
    file.m_Objects = {{1, effect, 0}, {2, emitter, 0}, {1, older, 1}};
    file.m_Roots = {{ROOT, 1}};
    return file;
}

std::shared_ptr<qf::IFFChunk> LoadTree(const Bytes& bytes)
{
    // The chunks copy what they hold, so the bytes may go once it is loaded.
    return qf::IFFCodec::Load(std::make_unique<qf::MemoryInputStream>(bytes.data(), uint32_t(bytes.size())));
}

std::shared_ptr<DeserializationEngine> Create(const Bytes& bytes)
{
    return DeserializationEngine::Create(LoadTree(bytes));
}

TEST(DeserializationEngine, ReadsTheFieldsOfAHandMadeFile)
{
    std::shared_ptr<DeserializationEngine> engine = Create(MakeFile().Encode());
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->GetObjectCount(), 3u);
    const Deserializer root = engine->GetRoot();
    ASSERT_TRUE(root.IsValid());
    EXPECT_EQ(root.GetTypeName(), L"Effect");
    EXPECT_EQ(root.GetFloat(L"Scale"), 1.5f);
    EXPECT_EQ(root.GetInt(L"Count", 0), -3);
    EXPECT_EQ(root.GetString(L"Label"), L"smoke");
    EXPECT_TRUE(root.GetBoolean(L"Flag"));
    // Missing fields and fields of another value type give the default.
    EXPECT_EQ(root.GetInt(L"Nothing", 7), 7);
    EXPECT_EQ(root.GetFloat(L"Count", 2.5f), 2.5f);
    EXPECT_EQ(root.GetUnsignedInt(L"Count"), 0u);
    EXPECT_TRUE(root.GetBoolean(L"Nothing", true));

    // Numbers 2, 0 and 5 in a table of three objects.
    const auto children = root.GetStructArray(L"Children");
    ASSERT_EQ(children.size(), 3u);
    EXPECT_TRUE(children[0].IsValid());
    EXPECT_FALSE(children[1].IsValid());
    EXPECT_FALSE(children[2].IsValid());
    EXPECT_EQ(children[1].GetInt(L"Count", 4), 4);
    const auto emitters = root.GetStructArrayWithType(L"Children", L"Emitter");
    ASSERT_EQ(emitters.size(), 1u);
    EXPECT_TRUE(root.GetStructArrayWithType(L"Children", L"Effect").empty());

    const Deserializer& emitter = emitters[0];
    EXPECT_EQ(emitter.GetUnsignedShort(L"Short"), 0xBEEF);
    const DeserializedArrayData values = emitter.GetArrayData(true, L"Values", 3, 6);
    ASSERT_EQ(values.m_Count, 2u);
    EXPECT_EQ(values.m_ElementSize, 4u);
    ASSERT_NE(values.GetElements(), nullptr);
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(values.GetElements()), 8), U32(7) + U32(9));
    uint32_t out[2] = {};
    // Room for one element where the array has two: nothing may be written, not even the part that
    // fits, which the next line checks through the untouched zero.
    EXPECT_FALSE(emitter.ReadArrayData(values, out, 1));
    EXPECT_EQ(out[0], 0u);
    EXPECT_TRUE(emitter.ReadArrayData(values, out, 2));
    EXPECT_EQ(out[1], 9u);
    EXPECT_EQ(emitter.GetArrayData(false, L"Values", 3, 6).GetElements(), nullptr);
    EXPECT_EQ(emitter.GetArrayData(true, L"Values", 4, 0).m_Count, 0u);

    EXPECT_FALSE(engine->GetDeserializerWithID(0).IsValid());
    EXPECT_FALSE(engine->GetDeserializerWithID(4).IsValid());
}

TEST(DeserializationEngine, RelocationMovesRetypesAndRemovesFields)
{
    std::shared_ptr<DeserializationEngine> engine = Create(MakeFile().Encode());
    ASSERT_TRUE(engine);
    const Deserializer older = engine->GetDeserializerWithID(3);
    EXPECT_EQ(older.GetTypeName(), L"Effect");
    EXPECT_EQ(older.GetFloat(L"Scale", 4.0f), 4.0f);
    EXPECT_EQ(older.GetInt(L"Count", 0), 41);
    EXPECT_EQ(older.GetUnsignedShort(L"Short"), 0x1234);
    // Label's value type is now 6, so only the getter for that type sees the stored index 8; the
    // string and signed getters fall back to their defaults.
    EXPECT_EQ(older.GetString(L"Label"), L"");
    EXPECT_EQ(older.GetUnsignedInt(L"Label"), uint32_t(SMOKE));
    EXPECT_EQ(older.GetInt(L"Label", 7), 7);
    // Past the stored object's 12 bytes: defaults, not reads beyond it.
    EXPECT_TRUE(older.GetBoolean(L"Flag", true));
    EXPECT_TRUE(older.GetStructArray(L"Children").empty());
}

TEST(DeserializationEngine, StringIndexZeroOrOutsideTheTableIsEmpty)
{
    for (uint32_t index : {0u, 12u, 0xFFFFFFFFu}) {
        File file = MakeFile();
        // Label lies at offset 8 of the first object. The engine must still be created: a bad
        // index in an object's field spoils that field, not the file.
        file.m_Objects[0].m_Bytes.replace(8, 4, U32(index));
        std::shared_ptr<DeserializationEngine> engine = Create(file.Encode());
        ASSERT_TRUE(engine);
        EXPECT_EQ(engine->GetRoot().GetString(L"Label"), L"") << index;
    }
}

TEST(DeserializationEngine, RejectsDataThatIsNotValid)
{
    File newer = MakeFile();
    newer.m_Minor = 1;
    File noRelocations = MakeFile();
    noRelocations.m_WithRelocations = false;
    // One bit of the ROOT chunk changed after its checksum was taken.
    Bytes flipped = MakeFile().Encode();
    const size_t root = flipped.find("ROOT") + 8;
    // This turns the root's name index from 7 into 6, which is still inside the string table, so
    // the checksum is what has to catch it.
    flipped[root + 4] ^= 1;

    EXPECT_TRUE(DeserializationEngine::IsValidSerializationData(LoadTree(MakeFile().Encode())));
    for (const Bytes& bytes : {newer.Encode(), noRelocations.Encode(), flipped}) {
        const std::shared_ptr<qf::IFFChunk> tree = LoadTree(bytes);
        ASSERT_TRUE(tree);
        EXPECT_FALSE(DeserializationEngine::IsValidSerializationData(tree));
        EXPECT_EQ(DeserializationEngine::Create(tree), nullptr);
    }
    EXPECT_EQ(DeserializationEngine::Create(nullptr), nullptr);
}

TEST(DeserializationEngine, DamagedFilesGiveNoEngine)
{
    using Damage = std::function<void(File&)>;
    using Chunks = std::function<void(Bytes&, Bytes&, Bytes&, Bytes&)>;
    // Each case sets one of the two hooks: m_Damage changes the tables before they are encoded,
    // m_Chunks the encoded bytes.
    struct Case {
        const char* m_What;
        Damage m_Damage;
        Chunks m_Chunks;
    };
    // Several numbers would slip past a size check done in 32 bits: 1 << 28 types of at least 16
    // bytes come to 2^32, which wraps to 0, and offset 0xFFFFFFF0 plus the first object's 36 bytes
    // wraps to 20, inside the 66-byte payload.
    const Case cases[] = {
        {"type name index past the strings", [](File& f) { f.m_Types[1].m_Name = 12; }, nullptr},
        {"field name index past the strings", [](File& f) { f.m_Types[0].m_Fields[2].m_Name = 99; }, nullptr},
        {"object of type 3 of 2", [](File& f) { f.m_Objects[1].m_Type = 3; }, nullptr},
        {"relocation 2 of 1", [](File& f) { f.m_Objects[0].m_Relocation = 2; }, nullptr},
        {"root name index past the strings", [](File& f) { f.m_Roots[0].first = 0x80000000u; }, nullptr},
        {"relocation of type 0", [](File& f) { f.m_Relocations.replace(4, 4, U32(0)); }, nullptr},
        {"relocation of type 9", [](File& f) { f.m_Relocations.replace(4, 4, U32(9)); }, nullptr},
        {"relocation entry count beyond the chunk", [](File& f) { f.m_Relocations.replace(12, 4, U32(1u << 30)); },
         nullptr},
        {"relocation flags cut off", [](File& f) { f.m_Relocations.resize(f.m_Relocations.size() - 3); }, nullptr},
        {"string longer than the table", nullptr, [](Bytes& s, Bytes&, Bytes&, Bytes&) { s.replace(4, 4, U32(1000)); }},
        {"string count beyond the table", nullptr, [](Bytes& s, Bytes&, Bytes&, Bytes&) { s.replace(0, 4, U32(~0u)); }},
        {"type count beyond the table", nullptr, [](Bytes&, Bytes& h, Bytes&, Bytes&) { h.replace(0, 4, U32(1u << 28)); }},
        {"field count beyond the table", nullptr, [](Bytes&, Bytes& h, Bytes&, Bytes&) { h.replace(16, 4, U32(~0u)); }},
        {"types cut off", nullptr, [](Bytes&, Bytes& h, Bytes&, Bytes&) { h.resize(h.size() - 2); }},
        {"object count beyond the table", nullptr, [](Bytes&, Bytes&, Bytes& d, Bytes&) { d.replace(0, 4, U32(1u << 29)); }},
        {"object extent past the payload", nullptr, [](Bytes&, Bytes&, Bytes& d, Bytes&) { d.replace(12, 4, U32(1000)); }},
        {"object offset past the payload", nullptr,
         [](Bytes&, Bytes&, Bytes& d, Bytes&) { d.replace(8, 4, U32(0xFFFFFFF0u)); }},
        {"empty object table", nullptr, [](Bytes&, Bytes&, Bytes& d, Bytes&) { d.clear(); }},
        {"root count beyond the table", nullptr, [](Bytes&, Bytes&, Bytes&, Bytes& r) { r.replace(0, 4, U32(5)); }},
    };
    for (const Case& c : cases) {
        File file = MakeFile();
        if (c.m_Damage)
            c.m_Damage(file);
        file.m_Damage = c.m_Chunks;
        EXPECT_EQ(Create(file.Encode()), nullptr) << c.m_What;
    }

    // The chunk layer's own damage: a cut file, a chunk size past the file.
    const Bytes whole = MakeFile().Encode();
    // The undamaged file must load, or the failures below would prove nothing. Cut at 40, the file
    // ends four bytes into the master header's content; without its last byte the DATA chunk is
    // one short, as its 118 bytes need no padding.
    EXPECT_TRUE(Create(whole));
    for (size_t cut : {size_t(0), size_t(7), size_t(40), whole.size() - 1})
        EXPECT_EQ(Create(whole.substr(0, cut)), nullptr) << cut;
    Bytes oversized = whole;
    const size_t data = oversized.find("DATA");
    oversized.replace(data + 4, 4, BigEndian(0x7FFFFFF0u));
    EXPECT_EQ(Create(oversized), nullptr);
}

} // namespace
