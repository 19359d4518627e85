// Frames object records as a scene file.
#include "SceneFileWriter.h"

#include "ByteWriter.h"

#include <zlib.h>

#include <algorithm>

namespace zm3g {

// Collects typed records and frames them as an identifier followed by checksummed sections, with
// an optional header record, size prefix and gzip wrapping chosen by the options. AddRecord
// returns the index by which other records can refer to the new one, and Write lays the records
// out in that same order. Write works on a copy of the list, so it can be called again after more
// records are added.
SceneFileWriter::SceneFileWriter(const FileOptions& options) : m_Options(options) {}

// Indices start at 1, as M3G keeps 0 for the null reference. With a header, which Write puts in
// front, the header is 1 and the first added record is 2.
uint32_t SceneFileWriter::GetNextIndex() const
{
    return static_cast<uint32_t>(m_Records.size()) + (m_Options.m_Header ? 2u : 1u);
}

uint32_t SceneFileWriter::AddRecord(const Record& record)
{
    // Taken before the push, which would raise it by one.
    const uint32_t index = GetNextIndex();
    m_Records.push_back(record);
    return index;
}

std::vector<uint8_t> SceneFileWriter::IdentifierBytes(Identifier identifier)
{
    // The rows follow the order of the Identifier values, which index them. Each row is six
    // letters and a closing zero that is not copied.
    static const char kMiddle[4][7] = {"JSR184", "QF-M3G", "QF2M3G", "QF3M3G"};
    const char* middle = kMiddle[static_cast<int>(identifier)];
    std::vector<uint8_t> bytes(12);
    bytes[0] = 0xAB;
    for (int i = 0; i < 6; ++i)
        bytes[1 + i] = static_cast<uint8_t>(middle[i]);
    const uint8_t tail[5] = {0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    for (int i = 0; i < 5; ++i)
        bytes[7 + i] = tail[i];
    return bytes;
}

std::vector<uint8_t> SceneFileWriter::Section(const std::vector<Record>& records, Identifier identifier)
{
    ByteWriter body;
    for (const Record& record : records) {
        body.U8(record.m_Type);
        body.U32(static_cast<uint32_t>(record.m_Data.size()));
        body.Bytes(record.m_Data);
    }
    ByteWriter section;
    section.U8(0);
    // The section length counts the whole section, itself and the checksum included: a record with
    // 10 data bytes makes a body of 1 + 4 + 10 = 15 and a length of 28.
    section.U32(static_cast<uint32_t>(1 + 4 + 4 + body.Get().size() + 4));
    section.U32(static_cast<uint32_t>(body.Get().size()));
    section.Bytes(body.Get());
    // The standard checksum also covers the 9 bytes before the body, the other identifiers' only
    // the body. It is computed before being appended, so it does not cover itself.
    const std::vector<uint8_t>& covered = identifier == Identifier::Standard ? section.Get() : body.Get();
    const uLong checksum = adler32(1, covered.data(), static_cast<uInt>(covered.size()));
    section.U32(static_cast<uint32_t>(checksum));
    return section.Get();
}

std::vector<uint8_t> SceneFileWriter::Gzip(const std::vector<uint8_t>& content)
{
    z_stream stream{};
    // Window bits 31: a gzip header and trailer around the deflate data.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // Room for the worst case lets a single deflate call finish the stream.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(content.size())) + 32);
    stream.next_in = const_cast<Bytef*>(content.data());
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // An empty result means failure to Write; a finished gzip stream has at least its header and
    // trailer.
    if (result != Z_STREAM_END)
        return {};
    return out;
}

std::vector<uint8_t> SceneFileWriter::Write() const
{
    std::vector<Record> records;
    // Reserves the first place for the header, which the lambda below fills on each call.
    if (m_Options.m_Header)
        records.push_back(Record{});
    records.insert(records.end(), m_Records.begin(), m_Records.end());

    // The header names the file size, which depends on the header itself;
    // the standard header's size fields are informational, so they hold the
    // uncompressed size of the content.
    auto content = [&](uint32_t totalSize) {
        if (m_Options.m_Header) {
            ByteWriter header;
            header.U8(1);
            header.U8(0);
            header.Bool(false);
            header.U32(totalSize);
            header.U32(totalSize);
            header.Text(m_Options.m_AuthoringText);
            header.U8(0);
            records[0].m_Type = 0;
            records[0].m_Data = header.Get();
        }
        std::vector<uint8_t> bytes = IdentifierBytes(m_Options.m_Identifier);
        // Zero puts everything in one section. The header counts as a record: five records at two
        // per section make sections of 2, 2 and 1.
        const size_t perSection = m_Options.m_RecordsPerSection ? m_Options.m_RecordsPerSection : records.size();
        for (size_t first = 0; first < records.size(); first += perSection) {
            const size_t last = std::min(records.size(), first + perSection);
            std::vector<Record> part(records.begin() + first, records.begin() + last);
            std::vector<uint8_t> section = Section(part, m_Options.m_Identifier);
            bytes.insert(bytes.end(), section.begin(), section.end());
        }
        return bytes;
    };
    // The first pass only measures. The size fields have a fixed width, so the second pass, with
    // the real size, has the same length.
    std::vector<uint8_t> bytes = content(0);
    bytes = content(static_cast<uint32_t>(bytes.size()));

    std::vector<uint8_t> file;
    // The prefix stays outside the gzip data and holds the size before packing.
    if (m_Options.m_SizePrefix) {
        ByteWriter prefix;
        prefix.U8(0x1F);
        prefix.U8(0x8C);
        prefix.U32(static_cast<uint32_t>(bytes.size()));
        file = prefix.Get();
    }
    if (m_Options.m_Gzip) {
        std::vector<uint8_t> packed = Gzip(bytes);
        if (packed.empty())
            return {};
        file.insert(file.end(), packed.begin(), packed.end());
    } else {
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    return file;
}

} // namespace zm3g
