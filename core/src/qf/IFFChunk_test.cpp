// The chunk reader on files built byte by byte: the layout of groups, data,
// properties and fillers, groups inside groups, and damaged files that must
// fail the load without reading past what they hold.
#include "qf/IFFChunk.h"
#include "qf/IFFCodec.h"
#include "qf/MemoryInputStream.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace {

using Bytes = std::string;

Bytes BigEndian(uint32_t value)
{
    return Bytes{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// A chunk with its header; `size` overrides the stored size.
Bytes Chunk(const char* id, const Bytes& content, int64_t size = -1)
{
    Bytes bytes = Bytes(id, 4) + BigEndian(size < 0 ? uint32_t(content.size()) : uint32_t(size)) + content;
    if (content.size() & 1)
        bytes += '\0';
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const Bytes& part : parts)
        bytes += part;
    return bytes;
}

Bytes Prop(const char* type, const Bytes& content)
{
    return Bytes("PROP", 4) + Bytes(type, 4) + BigEndian(uint32_t(content.size())) + content;
}

// The loaded tree; the bytes stay alive beside it while the test reads.
std::shared_ptr<qf::IFFChunk> Load(const Bytes& bytes)
{
    static Bytes s_Kept;
    s_Kept = bytes;
    return qf::IFFCodec::Load(std::make_unique<qf::MemoryInputStream>(s_Kept.data(), uint32_t(s_Kept.size())));
}

Bytes Read(qf::IInputStream& stream)
{
    const qf::ByteVector bytes = stream.Read();
    return Bytes(bytes.begin(), bytes.end());
}

TEST(IFFChunk, ExampleFormLoadsItsTwoChunksInOrder)
{
    // "FORM", size 26, then "HEDR" (5 bytes and a pad byte) and "DATA" (4 bytes).
    const Bytes file = {'F', 'O', 'R', 'M', 0, 0, 0, 26,
                        'H', 'E', 'D', 'R', 0, 0, 0, 5, 1, 2, 3, 4, 5, 0,
                        'D', 'A', 'T', 'A', 0, 0, 0, 4, 6, 7, 8, 9};
    const std::shared_ptr<qf::IFFChunk> form = Load(file);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->GetKind(), qf::IFFChunk::KIND_FORM);
    EXPECT_EQ(form->GetName(), L"FORM");
    EXPECT_EQ(form->GetSize(), 26u);
    EXPECT_EQ(form->GetChunkSize(), 52u);
    EXPECT_EQ(form->GetChunkData(), nullptr);
    ASSERT_EQ(form->GetChildCount(), 2);
    EXPECT_EQ(form->GetChild(0)->GetName(), L"HEDR");
    EXPECT_EQ(form->GetChild(1)->GetName(), L"DATA");
    EXPECT_EQ(form->GetChild(1)->GetParent(), form.get());
    EXPECT_EQ(form->GetChild(2), nullptr);
    EXPECT_EQ(form->GetChild(-1), nullptr);
    EXPECT_EQ(form->GetNamedChild(L"DATA"), form->GetChild(1));
    EXPECT_EQ(form->GetNamedChild(L"data"), nullptr);
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(form->GetChild(0)->GetChunkData()), 5), Bytes("\1\2\3\4\5", 5));
    std::unique_ptr<qf::IInputStream> stream = form->GetChild(1)->GetDataStream();
    ASSERT_TRUE(stream);
    EXPECT_EQ(Read(*stream), Bytes("\6\7\10\11", 4));
    // Two children: the FORM has no single stream to give.
    EXPECT_EQ(form->GetDataStream(), nullptr);
}

TEST(IFFChunk, FormWithOneDataChildStreamsThatChild)
{
    const std::shared_ptr<qf::IFFChunk> form = Load(Chunk("FORM", Chunk("BODY", "abc")));
    ASSERT_TRUE(form);
    std::unique_ptr<qf::IInputStream> stream = form->GetDataStream();
    ASSERT_TRUE(stream);
    EXPECT_EQ(Read(*stream), "abc");
    // A lone group child gives none.
    const std::shared_ptr<qf::IFFChunk> outer = Load(Chunk("FORM", Chunk("FORM", Chunk("BODY", "abc"))));
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->GetDataStream(), nullptr);
}

TEST(IFFChunk, FillerIsSkippedAndNotKept)
{
    const std::shared_ptr<qf::IFFChunk> form =
        Load(Chunk("FORM", Join({Chunk("AAAA", "1"), Chunk("    ", "pad"), Chunk("BBBB", "22")})));
    ASSERT_TRUE(form);
    ASSERT_EQ(form->GetChildCount(), 2);
    EXPECT_EQ(form->GetChild(0)->GetName(), L"AAAA");
    EXPECT_EQ(form->GetChild(1)->GetName(), L"BBBB");
    EXPECT_EQ(form->GetChild(1)->GetChunkData()[1], '2');
}

// Subtracting a nested group's chunk size (which counts its children twice)
// would end the outer group early and lose what follows the inner one.
TEST(IFFChunk, GroupsInsideGroupsKeepEverySibling)
{
    const Bytes inner = Chunk("LIST", Join({Chunk("FORM", Chunk("ODD_", "xyz")), Chunk("EVEN", "ab")}));
    const std::shared_ptr<qf::IFFChunk> top = Load(Chunk("CAT ", Join({inner, Chunk("LAST", "tail"), inner})));
    ASSERT_TRUE(top);
    ASSERT_EQ(top->GetChildCount(), 3);
    EXPECT_EQ(top->GetKind(), qf::IFFChunk::KIND_CAT);
    const std::shared_ptr<qf::IFFChunk> list = top->GetChild(0);
    EXPECT_EQ(list->GetKind(), qf::IFFChunk::KIND_LIST);
    ASSERT_EQ(list->GetChildCount(), 2);
    EXPECT_EQ(list->GetChild(0)->GetChild(0)->GetName(), L"ODD_");
    EXPECT_EQ(list->GetChild(1)->GetName(), L"EVEN");
    EXPECT_EQ(top->GetChild(1)->GetName(), L"LAST");
    EXPECT_EQ(top->GetChild(2)->GetChildCount(), 2);
    // FORM: stored 12, plus ODD_'s 3 + 1 + 8 = 24. LIST: stored 30, plus the
    // FORM's 24 + 8 and EVEN's 2 + 8 = 72.
    EXPECT_EQ(list->GetChild(0)->GetChunkSize(), 24u);
    EXPECT_EQ(list->GetChunkSize(), 72u);
}

TEST(IFFChunk, PropertiesAreFoundByTypeInheritedAndDefaulted)
{
    // LIST { PROP FORM {SIZE}, PROP "    " {SIZE, NAME}, FORM { LIST { FORM {BODY} } } }
    const Bytes leaf = Chunk("FORM", Chunk("BODY", "b"));
    const Bytes file = Chunk("LIST", Join({Prop("FORM", Chunk("SIZE", "1")), Prop("    ", Chunk("NAME", "d")),
                                           Prop("    ", Chunk("SIZE", "2")), Chunk("LIST", leaf)}));
    const std::shared_ptr<qf::IFFChunk> top = Load(file);
    ASSERT_TRUE(top);
    ASSERT_EQ(top->GetChildCount(), 4);
    EXPECT_EQ(top->GetChild(0)->GetKind(), qf::IFFChunk::KIND_PROP);
    EXPECT_EQ(top->GetChild(0)->GetName(), L"FORM");
    const std::shared_ptr<qf::IFFChunk> form = top->GetChild(3)->GetChild(0);
    ASSERT_TRUE(form);
    // The inner LIST has no properties; the outer LIST is asked for type "LIST".
    EXPECT_EQ(form->GetNamedProperty(L"SIZE", L"FORM", false), nullptr);
    EXPECT_EQ(form->GetNamedProperty(L"SIZE", L"FORM", true), top->GetChild(2).get());
    EXPECT_EQ(top->GetNamedProperty(L"SIZE", L"FORM", false), top->GetChild(0).get());
    EXPECT_EQ(top->GetNamedProperty(L"NAME", L"FORM", true), top->GetChild(1).get());
    EXPECT_EQ(top->GetNamedProperty(L"NONE", L"FORM", true), nullptr);
}

TEST(IFFChunk, DamagedFilesFailTheLoad)
{
    const Bytes body = Chunk("BODY", "abcd");
    Bytes deep = body;
    for (int i = 0; i <= qf::IFFChunk::kMaxDepth; ++i)
        deep = Chunk("FORM", deep);
    struct Case {
        const char* m_What;
        Bytes m_File;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"short identifier", "FOR"},
        {"short size", Bytes("FORM\0\0", 6)},
        {"data chunk at the top", body},
        {"filler at the top", Chunk("    ", "ab")},
        {"property inside a FORM", Chunk("FORM", Prop("TYPE", body))},
        {"property smaller than 8", Chunk("LIST", Prop("TYPE", "1234"))},
        {"reserved LIS3", Chunk("FORM", Chunk("LIS3", "abcd"))},
        {"reserved CAT9 at the top", Chunk("CAT9", body)},
        {"truncated data", Chunk("FORM", body).substr(0, 18)},
        {"data overruns its group", Chunk("FORM", Chunk("BODY", "abcd", 6) + "xy", 12)},
        {"data larger than the file", Chunk("FORM", Chunk("BODY", "abcd", 0xFFFFFFF0u), 0xFFFFFFFFu)},
        {"filler overruns the file", Chunk("FORM", Chunk("    ", "ab", 0x7FFFFFFF), 0xFFFFFFFFu)},
        {"truncated nested group", Chunk("FORM", Chunk("FORM", body) + body).substr(0, 30)},
        {"nesting too deep", deep},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.m_File), nullptr) << c.m_What;
    // One level less than the limit loads.
    EXPECT_TRUE(Load(deep.substr(8, deep.size() - 8)));
}

TEST(IFFCodec, LoadsAFileByPath)
{
    const std::string path = zt::TempRoot() + "/effect.iff";
    ASSERT_TRUE(zt::WriteFile(path, Chunk("FORM", Chunk("BODY", "abc"))));
    const std::shared_ptr<qf::IFFChunk> form = qf::IFFCodec::Load(qf::CString("@" + path));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->GetChild(0)->GetSize(), 3u);
    EXPECT_EQ(qf::IFFCodec::Load(qf::CString("@" + path + ".missing")), nullptr);
}

} // namespace
