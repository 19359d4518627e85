// The character map read from byte fixtures assembled here: segment mapping by
// delta and through the glyph array, merging of subtables, other formats, and
// damaged tables (short data, impossible lengths, offsets past the data,
// repeated and overlapping subtables) that must end cleanly and keep what was
// read.
#include "qf/scene2dnew/TTFInfo.h"

#include "qf/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

using TTFInfoBytes = std::vector<uint8_t>;

void TTFInfoPut16(TTFInfoBytes& bytes, unsigned value)
{
    bytes.push_back(uint8_t(value >> 8));
    bytes.push_back(uint8_t(value));
}

void TTFInfoPut32(TTFInfoBytes& bytes, uint32_t value)
{
    TTFInfoPut16(bytes, value >> 16);
    TTFInfoPut16(bytes, value & 0xFFFF);
}

struct TTFInfoSegment {
    unsigned start, end;
    int delta;
    unsigned rangeOffset;
};

// A segment-mapping subtable; `length` overrides the byte count it declares.
TTFInfoBytes TTFInfoFormat4(std::initializer_list<TTFInfoSegment> segments, std::initializer_list<unsigned> glyphs = {},
                            int length = -1)
{
    const unsigned segCount = unsigned(segments.size());
    TTFInfoBytes bytes;
    TTFInfoPut16(bytes, 4);
    TTFInfoPut16(bytes, length >= 0 ? unsigned(length) : 16 + 8 * segCount + 2 * unsigned(glyphs.size()));
    TTFInfoPut16(bytes, 0);
    TTFInfoPut16(bytes, 2 * segCount);
    TTFInfoPut16(bytes, 0);
    TTFInfoPut16(bytes, 0);
    TTFInfoPut16(bytes, 0);
    for (const auto& segment : segments)
        TTFInfoPut16(bytes, segment.end);
    TTFInfoPut16(bytes, 0);
    for (const auto& segment : segments)
        TTFInfoPut16(bytes, segment.start);
    for (const auto& segment : segments)
        TTFInfoPut16(bytes, unsigned(segment.delta) & 0xFFFF);
    for (const auto& segment : segments)
        TTFInfoPut16(bytes, segment.rangeOffset);
    for (const unsigned glyph : glyphs)
        TTFInfoPut16(bytes, glyph);
    return bytes;
}

// A segmented-coverage subtable (a format this reader does not understand),
// mapping 0x41 to glyph 3.
TTFInfoBytes TTFInfoFormat12()
{
    TTFInfoBytes bytes;
    TTFInfoPut16(bytes, 12);
    TTFInfoPut16(bytes, 0);
    TTFInfoPut32(bytes, 28);
    TTFInfoPut32(bytes, 0);
    TTFInfoPut32(bytes, 1);
    TTFInfoPut32(bytes, 0x41);
    TTFInfoPut32(bytes, 0x41);
    TTFInfoPut32(bytes, 3);
    return bytes;
}

// A 'cmap' table: the subtables laid out one after another, and one encoding
// record for each entry of `records` (an index into `subtables`).
TTFInfoBytes TTFInfoCMap(const std::vector<TTFInfoBytes>& subtables, std::vector<size_t> records = {})
{
    if (records.empty()) {
        for (size_t i = 0; i < subtables.size(); ++i)
            records.push_back(i);
    }
    std::vector<uint32_t> offsets;
    uint32_t offset = 4 + 8 * uint32_t(records.size());
    for (const auto& subtable : subtables) {
        offsets.push_back(offset);
        offset += uint32_t(subtable.size());
    }
    TTFInfoBytes bytes;
    TTFInfoPut16(bytes, 0);
    TTFInfoPut16(bytes, unsigned(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        TTFInfoPut16(bytes, i % 2 == 0 ? 0 : 3);
        TTFInfoPut16(bytes, i % 2 == 0 ? 3 : 1);
        TTFInfoPut32(bytes, offsets[records[i]]);
    }
    for (const auto& subtable : subtables)
        bytes.insert(bytes.end(), subtable.begin(), subtable.end());
    return bytes;
}

// A font file whose table directory lists a 'glyf' record and then the 'cmap'
// table, laid out after the directory.
TTFInfoBytes TTFInfoFont(const TTFInfoBytes& cmap)
{
    TTFInfoBytes bytes;
    TTFInfoPut32(bytes, 0x00010000);
    TTFInfoPut16(bytes, 2);
    TTFInfoPut16(bytes, 32);
    TTFInfoPut16(bytes, 1);
    TTFInfoPut16(bytes, 0);
    TTFInfoPut32(bytes, 0x676C7966); // "glyf"
    TTFInfoPut32(bytes, 0);
    TTFInfoPut32(bytes, 12);
    TTFInfoPut32(bytes, 0);
    TTFInfoPut32(bytes, 0x636D6170); // "cmap"
    TTFInfoPut32(bytes, 0);
    TTFInfoPut32(bytes, 44);
    TTFInfoPut32(bytes, uint32_t(cmap.size()));
    bytes.insert(bytes.end(), cmap.begin(), cmap.end());
    return bytes;
}

TTFInfoBytes TTFInfoCut(TTFInfoBytes bytes, size_t removed)
{
    bytes.resize(bytes.size() - removed);
    return bytes;
}

// The usual Latin font: printable ASCII by delta, and the closing segment.
TTFInfoBytes TTFInfoAscii()
{
    return TTFInfoFormat4({{0x20, 0x7E, -29, 0}, {0xFFFF, 0xFFFF, 1, 0}});
}

constexpr int kTTFInfoUncovered = -1;

struct TTFInfoProbe {
    wchar_t character;
    int glyph; // kTTFInfoUncovered when the character has no entry
};

struct TTFInfoCase {
    const char* name;
    TTFInfoBytes cmap;
    // Whether a font file holding this table gives a map.
    bool readable;
    std::vector<TTFInfoProbe> probes;
};

std::vector<TTFInfoCase> TTFInfoTableCases()
{
    const TTFInfoBytes ascii = TTFInfoAscii();
    const TTFInfoBytes latinA = TTFInfoFormat4({{0x41, 0x42, -29, 0}});
    const TTFInfoBytes otherA = TTFInfoFormat4({{0x41, 0x41, 35, 0}});
    // Glyphs 5, 0, 7 for A to C through the glyph array (its first entry
    // sits 4 bytes after the segment's range offset: 2 segments, this first).
    const TTFInfoBytes throughArray =
        TTFInfoFormat4({{0x41, 0x43, 10, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {5, 0, 7});
    return {
        {"printable ASCII by delta with the closing segment",
         ascii,
         true,
         {{L'A', 36}, {L' ', 3}, {L'~', 97}, {0xFFFF, 0}, {0xE9, kTTFInfoUncovered}, {0x1F, kTTFInfoUncovered},
          {0x10041, kTTFInfoUncovered}}},
        {"a zero in the glyph array leaves its code uncovered",
         TTFInfoCMap({throughArray}),
         true,
         {{L'A', 15}, {L'B', kTTFInfoUncovered}, {L'C', 17}, {L'D', kTTFInfoUncovered}}},
        {"a segment above U+7FFF",
         TTFInfoCMap({TTFInfoFormat4({{0x4E00, 0x9FFF, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}})}),
         true,
         {{0x4E00, 0x4E01}, {0x8000, 0x8001}, {0x9FFF, 0xA000}, {0xA000, kTTFInfoUncovered}}},
        {"the later of two subtables decides",
         TTFInfoCMap({latinA, otherA}),
         true,
         {{L'A', 100}, {L'B', 37}}},
        {"format 12 alone gives nothing",
         TTFInfoCMap({TTFInfoFormat12()}),
         false,
         {{L'A', kTTFInfoUncovered}}},
        {"a format 12 subtable beside a format 4 one is passed over",
         TTFInfoCMap({TTFInfoFormat12(), latinA}),
         true,
         {{L'A', 36}, {L'B', 37}}},
        {"no encoding records", TTFInfoCMap({}), false, {{L'A', kTTFInfoUncovered}}},
        {"a glyph array past the data ends the table and keeps the entries read",
         TTFInfoCut(TTFInfoCMap({throughArray}), 2),
         true,
         {{L'A', 15}, {L'B', kTTFInfoUncovered}, {L'C', kTTFInfoUncovered}}},
        {"segment arrays past the data add nothing and keep the earlier subtable",
         TTFInfoCut(TTFInfoCMap({latinA, ascii}), 8),
         true,
         {{L'A', 36}, {L'B', 37}, {L'C', kTTFInfoUncovered}}},
        {"a short read ends the table: later records are not read",
         TTFInfoCut(TTFInfoCMap({latinA, otherA}, {1, 0}), 2),
         false,
         {{L'A', kTTFInfoUncovered}, {L'B', kTTFInfoUncovered}}},
        {"encoding records past the data",
         TTFInfoCut(TTFInfoCMap({latinA}), 18),
         false,
         {{L'A', kTTFInfoUncovered}}},
        {"a length too small for the segments leaves the glyph array empty",
         TTFInfoCMap({TTFInfoFormat4({{0x41, 0x43, 10, 4}, {0x61, 0x61, -29, 0}}, {5, 6, 7}, 16)}),
         true,
         {{L'A', kTTFInfoUncovered}, {L'C', kTTFInfoUncovered}, {L'a', 68}}},
        {"a subtable named twice is read once, so the other one decides",
         TTFInfoCMap({latinA, otherA}, {0, 1, 0}),
         true,
         {{L'A', 100}, {L'B', 37}}},
        {"overlapping segments store at most one 16-bit range of codes",
         TTFInfoCMap({TTFInfoFormat4({{0, 0xFFFF, 0, 0}, {0, 0xFFFF, 5, 0}})}),
         true,
         {{L'A', 0x41}, {0xFFFF, 0xFFFF}}},
        {"an end below the start adds nothing",
         TTFInfoCMap({TTFInfoFormat4({{0x42, 0x41, 0, 0}, {0x61, 0x61, 0, 0}})}),
         true,
         {{L'A', kTTFInfoUncovered}, {L'B', kTTFInfoUncovered}, {L'a', 0x61}}},
    };
}

void TTFInfoCheck(const qf::TTFInfo& info, const std::vector<TTFInfoProbe>& probes)
{
    for (const TTFInfoProbe& probe : probes) {
        SCOPED_TRACE(testing::Message() << "character 0x" << std::hex << unsigned(probe.character));
        ASSERT_EQ(info.HasGlyph(probe.character), probe.glyph != kTTFInfoUncovered);
        if (probe.glyph != kTTFInfoUncovered) {
            EXPECT_EQ(info.GetGlyph(probe.character), probe.glyph);
        }
    }
}

TEST(TTFInfo, TableCasesMapTheSameFromTheTableAndFromTheFontFile)
{
    for (const TTFInfoCase& c : TTFInfoTableCases()) {
        SCOPED_TRACE(c.name);
        const qf::TTFInfo fromTable(c.cmap.data(), c.cmap.size());
        TTFInfoCheck(fromTable, c.probes);

        const TTFInfoBytes font = TTFInfoFont(c.cmap);
        qf::MemoryInputStream stream(font.data(), uint32_t(font.size()));
        const std::shared_ptr<qf::TTFInfo> fromFile = qf::TTFInfo::CreateFromStream(stream);
        ASSERT_EQ(fromFile != nullptr, c.readable);
        if (fromFile) {
            TTFInfoCheck(*fromFile, c.probes);
            EXPECT_EQ(fromFile->GetGlyphCount(), fromTable.GetGlyphCount());
        }
    }
}

} // namespace
