// Reads the segment-mapping subtables of a font's 'cmap' table into a hash map.
// Font files come from content and downloads, so every read is checked: data
// that runs out or points outside itself ends what is being read, and the
// work per table stays bounded whatever the counts and offsets claim.
#include "qf/scene2dnew/TTFInfo.h"

#include "qf/DataInputStreamSwapEndian.h"
#include "qf/IInputStream.h"
#include "qf/MemoryInputStream.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace qf {

namespace {

constexpr uint32_t kTTFInfoCMapTag = 0x636D6170; // "cmap"
constexpr uint16_t kTTFInfoSegmentMappingFormat = 4;
// Bytes of a segment-mapping subtable before its arrays.
constexpr int kTTFInfoSubtableHeaderSize = 14;
// Valid segments never overlap, so a subtable covers each 16-bit code at most
// once; overlapping segments could otherwise ask for billions of codes.
constexpr int kTTFInfoMaxCodesPerSubtable = 65536;

// The absolute position `offset` bytes past `base`, when it lies inside the
// stream's data (a stream that cannot tell its size is trusted).
bool TTFInfoTarget(int base, uint32_t offset, int size, int& target)
{
    const int64_t position = int64_t(base) + int64_t(offset);
    if (position > INT_MAX || (size >= 0 && position >= size))
        return false;
    target = int(position);
    return true;
}

// Reads `count` big-endian 16-bit values; on a short read `values` keeps the
// complete ones that arrived and the answer is false.
template <class T>
bool TTFInfoReadArray(DataInputStreamSwapEndian& stream, int count, std::vector<T>& values)
{
    std::vector<uint8_t> bytes(size_t(count) * 2);
    const int got = count > 0 ? stream.Read(bytes.data(), count * 2) : 0;
    const int complete = std::max(got, 0) / 2;
    values.resize(size_t(complete));
    for (int i = 0; i < complete; ++i)
        values[size_t(i)] = T(uint16_t((bytes[size_t(i) * 2] << 8) | bytes[size_t(i) * 2 + 1]));
    return complete == count;
}

} // namespace

std::shared_ptr<TTFInfo> TTFInfo::CreateFromStream(IInputStream& stream)
{
    std::shared_ptr<TTFInfo> info(new TTFInfo());
    if (!info->ReadHeader(stream))
        return nullptr;
    return info;
}

TTFInfo::TTFInfo(const void* bytes, size_t length)
{
    const uint32_t size = bytes ? uint32_t(std::min<size_t>(length, UINT32_MAX)) : 0;
    MemoryInputStream memory(bytes, size);
    DataInputStreamSwapEndian stream(memory);
    ReadCMapTable(stream);
}

bool TTFInfo::HasGlyph(wchar_t character) const
{
    return m_Map.find(character) != m_Map.end();
}

uint16_t TTFInfo::GetGlyph(wchar_t character) const
{
    const auto found = m_Map.find(character);
    return found != m_Map.end() ? found->second : 0;
}

bool TTFInfo::HasGlyphsInString(const String& text) const
{
    return std::all_of(text.begin(), text.end(), [this](wchar_t c) { return HasGlyph(c); });
}

void TTFInfo::GetGlyphsInString(const String& text, std::vector<uint16_t>& glyphs) const
{
    glyphs.reserve(glyphs.size() + text.size());
    for (const wchar_t c : text)
        glyphs.push_back(GetGlyph(c));
}

bool TTFInfo::ReadHeader(IInputStream& source)
{
    DataInputStreamSwapEndian stream(source);
    const int base = stream.GetPosition();
    if (base < 0)
        return false;
    const int size = stream.GetSize();
    uint32_t version = 0;
    uint16_t tableCount = 0, searchRange = 0, entrySelector = 0, rangeShift = 0;
    if (!stream.Read(version) || !stream.Read(tableCount) || !stream.Read(searchRange) ||
        !stream.Read(entrySelector) || !stream.Read(rangeShift))
        return false;

    bool read = false;
    // A second record naming a 'cmap' table already read adds nothing but work.
    std::unordered_set<uint32_t> tablesRead;
    for (int i = 0; i < tableCount; ++i) {
        uint32_t tag = 0, checkSum = 0, offset = 0, length = 0;
        if (!stream.Read(tag) || !stream.Read(checkSum) || !stream.Read(offset) || !stream.Read(length))
            break;
        int target = 0;
        if (tag != kTTFInfoCMapTag || !tablesRead.insert(offset).second ||
            !TTFInfoTarget(base, offset, size, target))
            continue;
        const int resume = stream.GetPosition();
        stream.SetPosition(target, DataInputStreamSwapEndian::SeekStart);
        read = ReadCMapTable(stream) || read;
        stream.SetPosition(resume, DataInputStreamSwapEndian::SeekStart);
    }
    return read;
}

bool TTFInfo::ReadCMapTable(DataInputStreamSwapEndian& stream)
{
    const int start = stream.GetPosition();
    if (start < 0)
        return false;
    const int size = stream.GetSize();
    uint16_t version = 0, recordCount = 0;
    if (!stream.Read(version) || !stream.Read(recordCount))
        return false;

    bool read = false;
    // Many records may name one subtable; reading it again could only repeat
    // the same entries, at up to 65,536 codes each time.
    std::unordered_set<uint32_t> subtablesRead;
    for (int i = 0; i < recordCount; ++i) {
        uint16_t platformID = 0, encodingID = 0;
        uint32_t offset = 0;
        if (!stream.Read(platformID) || !stream.Read(encodingID) || !stream.Read(offset))
            break;
        if (!subtablesRead.insert(offset).second)
            continue;
        int target = 0;
        if (!TTFInfoTarget(start, offset, size, target))
            break;
        const int resume = stream.GetPosition();
        stream.SetPosition(target, DataInputStreamSwapEndian::SeekStart);
        bool ended = false;
        read = ReadEncodingRecord(stream, ended) || read;
        if (ended)
            break;
        stream.SetPosition(resume, DataInputStreamSwapEndian::SeekStart);
    }
    return read;
}

bool TTFInfo::ReadEncodingRecord(DataInputStreamSwapEndian& stream, bool& ended)
{
    uint16_t format = 0;
    if (!stream.Read(format)) {
        ended = true;
        return false;
    }
    if (format != kTTFInfoSegmentMappingFormat)
        return false;
    uint16_t length = 0, language = 0, segCountX2 = 0, searchRange = 0, entrySelector = 0, rangeShift = 0;
    if (!stream.Read(length) || !stream.Read(language) || !stream.Read(segCountX2) ||
        !stream.Read(searchRange) || !stream.Read(entrySelector) || !stream.Read(rangeShift)) {
        ended = true;
        return false;
    }
    const int segCount = segCountX2 / 2;
    uint16_t reservedPad = 0;
    std::vector<uint16_t> endCode, startCode, idRangeOffset, glyphIdArray;
    std::vector<int16_t> idDelta;
    if (!TTFInfoReadArray(stream, segCount, endCode) || !stream.Read(reservedPad) ||
        !TTFInfoReadArray(stream, segCount, startCode) || !TTFInfoReadArray(stream, segCount, idDelta) ||
        !TTFInfoReadArray(stream, segCount, idRangeOffset)) {
        ended = true;
        return false;
    }
    // The glyph array fills the rest of the subtable; a length too small to
    // hold even the segment arrays leaves it empty. When the data ends inside
    // it, the entries that arrived still serve and the table ends here.
    const int glyphCount = (int(length) - kTTFInfoSubtableHeaderSize - 2 - 4 * int(segCountX2)) / 2;
    if (glyphCount > 0 && !TTFInfoReadArray(stream, glyphCount, glyphIdArray))
        ended = true;

    int codes = 0;
    for (int i = 0; i < segCount && codes < kTTFInfoMaxCodesPerSubtable; ++i) {
        const int first = startCode[size_t(i)];
        const int last = std::min<int>(endCode[size_t(i)], first + kTTFInfoMaxCodesPerSubtable - codes - 1);
        const int delta = idDelta[size_t(i)];
        const int rangeOffset = idRangeOffset[size_t(i)];
        for (int c = first; c <= last; ++c) {
            ++codes;
            if (rangeOffset == 0) {
                m_Map[wchar_t(c)] = uint16_t(c + delta);
                continue;
            }
            // The position the format's pointer arithmetic selects, counted
            // from the start of the glyph array.
            const int k = rangeOffset / 2 + (c - first) + i - segCount;
            if (k < 0 || k >= int(glyphIdArray.size()))
                continue;
            const uint16_t glyph = glyphIdArray[size_t(k)];
            if (glyph != 0)
                m_Map[wchar_t(c)] = uint16_t(glyph + delta);
        }
    }
    return true;
}

} // namespace qf
