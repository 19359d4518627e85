// Frames object records as a scene file: the optional size prefix and gzip
// wrapper, one of the four file identifiers, the header record and sections.
// Records are written as given, so that tests can also make damaged files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zm3g {

// The file identifiers; the engine's ones select the format version.
enum class Identifier { Standard, Version1, Version2, Version3 };

struct Record {
    uint8_t m_Type = 0;
    std::vector<uint8_t> m_Data;
};

struct FileOptions {
    Identifier m_Identifier = Identifier::Version3;
    // Wraps everything after the prefix in one gzip stream.
    bool m_Gzip = false;
    // Writes 0x1F 0x8C and the size of the content in front.
    bool m_SizePrefix = false;
    // The header record (type 0) as the first record.
    bool m_Header = true;
    std::string m_AuthoringText = "zm3g";
    // Records per section; 0 puts every record in one section.
    size_t m_RecordsPerSection = 0;
};

class SceneFileWriter {
public:
    explicit SceneFileWriter(const FileOptions& options = FileOptions());

    // The record's number in the file (the header, when written, is 1).
    uint32_t AddRecord(const Record& record);
    uint32_t GetNextIndex() const;

    // The whole file; empty when compression failed.
    std::vector<uint8_t> Write() const;

    // The 12 identifier bytes of a version.
    static std::vector<uint8_t> IdentifierBytes(Identifier identifier);
    // One uncompressed section holding the records. Its checksum is the
    // Adler-32 the standard format defines (over every section byte before
    // it) for standard files, and over the records alone for the engine's
    // versions, whose reader does not check it.
    static std::vector<uint8_t> Section(const std::vector<Record>& records,
                                        Identifier identifier = Identifier::Version3);
    // The gzip stream of `content` (default header, default level).
    static std::vector<uint8_t> Gzip(const std::vector<uint8_t>& content);

private:
    FileOptions m_Options;
    std::vector<Record> m_Records;
};

} // namespace zm3g
