// Encodes the tables little-endian, as the format stores them, and wraps
// them in a FORM with the master header ("BINX" 1.0) whose FNV-1 checksums
// match the chunks.
#include "BinxWriter.h"

#include "qf/serialization/Checksum.h"

namespace zchunk {

namespace {

// Shifting rather than copying memory fixes the byte order whatever the host's: 0x01020304 is
// appended as 04 03 02 01.
void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

void Put16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

// Covers the chunk's data alone, without its IFF header or pad byte, so the buffer must be
// complete before this is called.
uint32_t ChecksumOf(const std::vector<uint8_t>& bytes)
{
    return qf::serialization::binary::Checksum::Of(bytes.data(), ptrdiff_t(bytes.size()));
}

// Bytes a single value of the type takes in the fixed part.
uint32_t SingleValueSize(uint32_t valueType)
{
    switch (valueType) {
    case 1:
    case 2:
    case 9:
        return 1;
    case 3:
    case 4:
    case 13:
        return 2;
    // These take no room in the fixed part, so the next field gets the same offset.
    case 7:
    case 8:
        return 0;
    case 12:
        return 8;
    // Numbers without a case of their own count as four bytes, among them the 5, 6, 11 and 14 that
    // ChunkJson uses.
    default:
        return 4;
    }
}

} // namespace

// Overwrites the offsets in its own copy of the fields; the caller's are untouched. There is no
// padding: a float, a ushort and an int[] land at 0, 4 and 6 and give a fixed size of 14.
BinxType BinxType::Layout(const std::string& name, std::vector<BinxField> fields)
{
    BinxType type;
    type.m_Name = name;
    uint32_t offset = 0;
    for (BinxField& field : fields) {
        field.m_Offset = offset;
        // Only kind 1 is sized by its value type. Every other kind takes eight bytes here, however
        // many elements it has.
        offset += field.m_Kind == 1 ? SingleValueSize(field.m_ValueType) : 8;
    }
    type.m_Fields = std::move(fields);
    type.m_FixedSize = offset;
    return type;
}

// The pointer leads into m_Fields, so it holds only while that vector is unchanged. With equal
// names the first field wins.
const BinxField* BinxType::FindField(const std::string& name) const
{
    for (const BinxField& field : m_Fields)
        if (field.m_Name == name)
            return &field;
    return nullptr;
}

uint32_t BinxWriter::AddString(const std::string& text)
{
    // Index 0 is kept for the empty string, which is therefore never stored; real entries count
    // from 1, so 0 can also mean "not found" in the lookup below.
    if (text.empty())
        return 0;
    if (const uint32_t index = IndexOf(text))
        return index;
    m_Strings.push_back(text);
    return uint32_t(m_Strings.size());
}

uint32_t BinxWriter::IndexOf(const std::string& text) const
{
    // Every name was added with what it names, so it is found.
    for (size_t i = 0; i < m_Strings.size(); ++i)
        if (m_Strings[i] == text)
            return uint32_t(i + 1);
    // An empty name ends here too and gets the same 0 that AddString returns for it.
    return 0;
}

// Names enter the string table now because MakeForm is const and can only look them up.
// m_TypeNames grows in step with m_Types, one entry for each type.
uint32_t BinxWriter::AddType(const BinxType& type)
{
    m_TypeNames.push_back(AddString(type.m_Name));
    for (const BinxField& field : type.m_Fields)
        AddString(field.m_Name);
    m_Types.push_back(type);
    return uint32_t(m_Types.size());
}

// The type and relocation numbers are not looked up here, so objects may be added before what they
// refer to.
uint32_t BinxWriter::AddObject(const BinxObject& object)
{
    m_Objects.push_back(object);
    return uint32_t(m_Objects.size());
}

// A field that exists only in the older layout has its name in no type, so it is added to the
// string table here.
uint32_t BinxWriter::AddRelocation(const BinxRelocation& relocation)
{
    for (const BinxField& field : relocation.m_Named)
        AddString(field.m_Name);
    m_Relocations.push_back(relocation);
    return uint32_t(m_Relocations.size());
}

void BinxWriter::AddRoot(const std::string& name, uint32_t object)
{
    m_Roots.emplace_back(AddString(name), object);
}

// Fills one buffer for each table, takes the checksums, then moves the buffers into the tree. The
// writer itself is not changed, so more can be added and the form made again.
IFFNode BinxWriter::MakeForm() const
{
    std::vector<uint8_t> strings;
    Put32(strings, uint32_t(m_Strings.size()));
    for (const std::string& text : m_Strings) {
        // The length counts bytes, not characters, and no terminator follows the text.
        Put32(strings, uint32_t(text.size()));
        strings.insert(strings.end(), text.begin(), text.end());
    }

    std::vector<uint8_t> types;
    Put32(types, uint32_t(m_Types.size()));
    for (size_t i = 0; i < m_Types.size(); ++i) {
        const BinxType& type = m_Types[i];
        Put32(types, 0); // no native counterpart
        Put32(types, m_TypeNames[i]);
        Put32(types, type.m_FixedSize);
        Put32(types, uint32_t(type.m_Fields.size()));
        for (const BinxField& field : type.m_Fields) {
            Put32(types, IndexOf(field.m_Name));
            Put32(types, field.m_Kind);
            Put32(types, field.m_ValueType);
            Put32(types, field.m_Offset);
        }
    }

    std::vector<uint8_t> relocations;
    // Without relocations the chunk stays empty, without even a zero count, but it is still
    // checksummed and put in the form.
    if (!m_Relocations.empty()) {
        Put32(relocations, uint32_t(m_Relocations.size()));
        for (const BinxRelocation& relocation : m_Relocations) {
            Put32(relocations, relocation.m_Type);
            Put32(relocations, relocation.m_FixedSize);
            Put32(relocations, uint32_t(relocation.m_Named.size()));
            for (const BinxField& field : relocation.m_Named) {
                Put32(relocations, IndexOf(field.m_Name));
                Put32(relocations, field.m_Kind);
                Put32(relocations, field.m_ValueType);
                Put32(relocations, field.m_Offset);
            }
            // No count of changes is written, so m_Changes must match the type's fields one for
            // one. An entry's length depends on its flags: flags 2 with offset 4 gives 02 04 00 00
            // 00.
            for (const BinxFieldChange& change : relocation.m_Changes) {
                relocations.push_back(change.m_Flags);
                if (change.m_Flags & 1)
                    continue;
                if (change.m_Flags & 2)
                    Put32(relocations, change.m_Offset);
                if (change.m_Flags & 4) {
                    Put32(relocations, change.m_Kind);
                    Put32(relocations, change.m_ValueType);
                }
            }
        }
    }

    std::vector<uint8_t> objects;
    Put32(objects, uint32_t(m_Objects.size()));
    // Offsets count from the first object's bytes, after all the headers. Objects of 51 and 4
    // bytes get offsets 0 and 51.
    uint32_t offset = 0;
    for (const BinxObject& object : m_Objects) {
        Put32(objects, object.m_Type);
        Put32(objects, offset);
        Put32(objects, uint32_t(object.m_Bytes.size()));
        Put32(objects, object.m_Relocation);
        offset += uint32_t(object.m_Bytes.size());
    }
    for (const BinxObject& object : m_Objects)
        objects.insert(objects.end(), object.m_Bytes.begin(), object.m_Bytes.end());

    std::vector<uint8_t> roots;
    Put32(roots, uint32_t(m_Roots.size()));
    for (const auto& [name, object] : m_Roots) {
        Put32(roots, name);
        Put32(roots, object);
    }

    std::vector<uint8_t> master = {'B', 'I', 'N', 'X'};
    Put16(master, 1);
    Put16(master, 0);
    // The order of the checksums differs from that of the chunks below. They must be taken before
    // the moves, which give the buffers away.
    for (const std::vector<uint8_t>* chunk : {&strings, &types, &roots, &relocations, &objects})
        Put32(master, ChecksumOf(*chunk));

    return IFFNode::Group("FORM", {IFFNode::Data("MSTR", std::move(master)), IFFNode::Data("STRT", std::move(strings)),
                                   IFFNode::Data("HEDR", std::move(types)), IFFNode::Data("RLC0", std::move(relocations)),
                                   IFFNode::Data("DATA", std::move(objects)), IFFNode::Data("ROOT", std::move(roots))});
}

// The identifiers are all valid, so only a size past 32 bits can make the tree fail; the result is
// then empty, since IFFWriter clears its output on failure.
std::vector<uint8_t> BinxWriter::Write() const
{
    std::vector<uint8_t> bytes;
    std::string error;
    IFFWriter::Write(MakeForm(), bytes, error);
    return bytes;
}

} // namespace zchunk
