/*
 * Holds the archive format to its rules from two sides. A sample value goes through ArchiveValue
 * and UnarchiveValue and must come back equal, while archives that are altered, cut short or
 * nested too deep must give nothing. The last test builds its chunks by hand with small byte
 * helpers instead of the writer, so the reader is also tried on layouts the writer need not
 * produce. Refused reads start from a stale text, which shows that the output is reset to null.
 */
#include "zorb/core/ValueArchive.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using zorb::Value;

// Puts scalars, bytes, null and both container kinds into one value, with an empty text and empty
// containers in the list because zero-length content is an edge case of its own.
Value Sample() {
    Value entry = Value::MakeDictionary();
    entry.Set("data", Value::MakeBool(false));
    entry.SetNumber("updateTimeStamp", 1735566300.25);
    entry.Set("raw", Value::MakeData({0, 1, 2, 255, 7}));
    entry.SetText("id", "233533342F2D");
    entry.Set("none", Value());
    Value list = Value::MakeArray();
    list.Append(Value::MakeText(""));
    list.Append(Value::MakeNumber(-0.5));
    list.Append(Value::MakeArray());
    list.Append(Value::MakeDictionary());
    entry.Set("list", list);
    return entry;
}

TEST(ZorbArchive, EveryKindReadsBackExactly) {
    const Value value = Sample();
    std::vector<uint8_t> bytes = zorb::ArchiveValue(value);
    ASSERT_FALSE(bytes.empty());
    Value back;
    ASSERT_TRUE(zorb::UnarchiveValue(bytes.data(), bytes.size(), back));
    EXPECT_TRUE(back == value);
    EXPECT_EQ(back.Find("raw")->GetKind(), Value::Kind::Data);
    EXPECT_EQ(zorb::ArchiveValue(back), bytes);

    // Three characters are an odd length, so the chunk needs a pad byte, which must not turn up in
    // the text. `back` still holds the dictionary and must be replaced.
    Value text = Value::MakeText("odd");
    bytes = zorb::ArchiveValue(text);
    ASSERT_TRUE(zorb::UnarchiveValue(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.AsText(), "odd");
}

TEST(ZorbArchive, DamagedArchivesGiveNothing) {
    const std::vector<uint8_t> good = zorb::ArchiveValue(Sample());
    auto damaged = [&](size_t at, uint8_t byte) {
        std::vector<uint8_t> bytes = good;
        bytes[at] = byte;
        return bytes;
    };
    // The outer FORM's id and size take bytes 0 to 7, so the marker's id starts at 8. The marker's
    // own id and size take 8 to 15, which puts its one content byte, the version, at 16.
    std::vector<uint8_t> cases[] = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
        damaged(8, 'X'),               // the marker
        damaged(16, 2),                // the version
        damaged(3, 0xFF),              // the top FORM's size
        damaged(good.size() - 13, 'X'), // the kind of a value
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Value out = Value::MakeText("stale");
        const std::vector<uint8_t>& bytes = cases[i];
        EXPECT_FALSE(zorb::UnarchiveValue(bytes.data(), bytes.size(), out)) << i;
        EXPECT_TRUE(out.IsNull()) << i;
    }

    // The innermost array and its 60 wrappers make 61 levels, one more than kMaxArchiveDepth.
    Value deep = Value::MakeArray();
    for (int i = 0; i < zorb::kMaxArchiveDepth; ++i) {
        Value outer = Value::MakeArray();
        outer.Append(std::move(deep));
        deep = std::move(outer);
    }
    EXPECT_TRUE(zorb::ArchiveValue(deep).empty());
}

// The chunk layouts the engine's chunk reader takes, built by hand: the
// archive is read as that reader reads chunks, so fillers, a pad byte the
// bytes end before, and a few spare bytes at a group's end read as it does,
// and every group but a FORM is refused. `shrink` lowers the size the chunk
// declares below what it holds.
std::vector<uint8_t> ChunkBytes(const char* id, std::vector<uint8_t> content, size_t shrink = 0) {
    std::vector<uint8_t> bytes(id, id + 4);
    const size_t size = content.size() - shrink;
    // Big-endian: the shifts are 24, 16, 8 and 0, so a size of 18 is written as 0, 0, 0, 18.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(size >> (24 - 8 * i)));
    bytes.insert(bytes.end(), content.begin(), content.end());
    // The pad byte follows the real length and is not counted in the size: the single byte 'k'
    // declares 1 but makes a chunk of 10 bytes.
    if (content.size() & 1)
        bytes.push_back(0);
    return bytes;
}

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

TEST(ZorbArchive, ChunksReadAsTheEnginesChunkReaderReadsThem) {
    const std::vector<uint8_t> marker = ChunkBytes("ZARC", {1});
    const std::vector<uint8_t> filler = ChunkBytes("    ", {9, 9, 9});
    const std::vector<uint8_t> text = ChunkBytes("TEXT", {'h', 'i'});
    const std::vector<uint8_t> key = ChunkBytes("KEY ", {'k'});
    auto archive = [&](const std::vector<uint8_t>& value) { return ChunkBytes("FORM", Joined({marker, value})); };
    // A group names its kind in an empty chunk at the start of the FORM, which takes eight bytes
    // of its content. `shrink` applies to that FORM, not to the chunks inside it.
    auto group = [&](const char* kind, const std::vector<uint8_t>& chunks, size_t shrink = 0) {
        return ChunkBytes("FORM", Joined({ChunkBytes(kind, {}), chunks}), shrink);
    };
    // The last chunk's pad byte left out of the file.
    std::vector<uint8_t> unpadded = archive(group("ARRY", ChunkBytes("TEXT", {'x'})));
    // The outer FORM still declares 36 bytes, but only 35 now follow its header.
    unpadded.pop_back();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool reads;
        size_t entries;
    };
    // `entries` counts direct members, so a nested array is one. Six spare bytes are too few for
    // another eight-byte chunk header. In the last case the array holds 18 bytes, 8 for its kind
    // and 10 for the text, but declares 16, so the text's two characters lie past its end.
    const Case cases[] = {
        {"plain", archive(group("ARRY", text)), true, 1},
        {"fillers between the elements", archive(group("ARRY", Joined({filler, text, filler, text}))), true, 2},
        {"a filler before the marker", ChunkBytes("FORM", Joined({filler, marker, group("ARRY", text)})), true, 1},
        {"spare bytes at a group's end",
         archive(group("ARRY", Joined({group("ARRY", Joined({text, {1, 2, 3, 4, 5, 6}})), text}))), true, 2},
        {"the last pad byte missing", unpadded, true, 1},
        {"a filler inside a dictionary's pair", archive(group("DICT", Joined({key, filler, text}))), true, 1},
        {"a list among the elements", archive(group("ARRY", Joined({text, ChunkBytes("LIST", text)}))), false, 0},
        {"a reserved group name", archive(group("ARRY", ChunkBytes("FOR3", {}))), false, 0},
        {"a key without its value", archive(group("DICT", key)), false, 0},
        {"a group without its kind", archive(ChunkBytes("FORM", {})), false, 0},
        {"a second value", ChunkBytes("FORM", Joined({marker, text, text})), false, 0},
        {"an element past its group", archive(group("ARRY", text, 2)), false, 0},
    };
    for (const Case& test : cases) {
        Value out = Value::MakeText("stale");
        EXPECT_EQ(zorb::UnarchiveValue(test.bytes.data(), test.bytes.size(), out), test.reads) << test.what;
        EXPECT_EQ(out.Size(), test.entries) << test.what;
        EXPECT_EQ(out.IsNull(), !test.reads) << test.what;
    }
}

} // namespace
