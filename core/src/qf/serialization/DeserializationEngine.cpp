// Validation and loading of chunked object files. Each table is read with a
// bounded little-endian reader, and every count, name index, type number,
// relocation number and object extent is checked against the chunk it lies
// in before anything is allocated or used: a damaged file gives no engine.
#include "qf/serialization/DeserializationEngine.h"

#include "qf/IFFChunk.h"
#include "qf/LogBuffer.h"
#include "qf/serialization/Checksum.h"
#include "qf/serialization/DeserializerState.h"
#include "qf/serialization/SerializationTypeInformation.h"
#include "qf/serialization/StructRelocation.h"

#include <cstring>

namespace qf::serialization_old {

// The format's channels. An invalid file yields no engine without a word, so
// nothing is written to them; they are there for whoever debugs a file.
log::LogBuffer info("serialization_old/info", nullptr, true, false);
log::LogBuffer warn("serialization_old/warn", nullptr, true, false);
log::LogBuffer error("serialization_old/error", nullptr, true, false);

namespace {

// Four bytes of magic, two of major and two of minor version, then five 4-byte checksums: 4 + 2 +
// 2 + 20 = 28.
constexpr uint32_t kMasterSize = 28;

const wchar_t* const kChunkNames[] = {L"MSTR", L"HEDR", L"DATA", L"STRT", L"RLC0", L"ROOT"};

// The data chunk of that name directly inside the FORM, or null.
const IFFChunk* FindDataChunk(const IFFChunk& form, const wchar_t* name)
{
    // The local shared_ptr ends with this function, so the raw pointer it returns owns nothing and
    // is to be used only while the FORM is held.
    const std::shared_ptr<IFFChunk> chunk = form.GetNamedChild(name);
    return chunk && chunk->GetKind() == IFFChunk::KIND_DATA ? chunk.get() : nullptr;
}

uint32_t ChecksumOf(const IFFChunk& chunk)
{
    return serialization::binary::Checksum::Of(chunk.GetChunkData(), ptrdiff_t(chunk.GetSize()));
}

} // namespace

// Little-endian values from a chunk's bytes; every read fails once the bytes
// run out, so a count read from the file can be checked against what is left.
class DeserializationEngine::Reader {
public:
    // The reader borrows the chunk's bytes. Copying a reader copies its position, so a copy
    // advances independently of the original.
    explicit Reader(const IFFChunk& chunk) : m_Bytes(chunk.GetChunkData()), m_Size(chunk.GetSize()), m_At(0) {}

    // m_At never passes m_Size, because each advance is checked first, so this subtraction can't
    // wrap.
    uint32_t GetRemaining() const { return m_Size - m_At; }
    const uint8_t* GetCurrent() const { return m_Bytes + m_At; }

    bool Read(uint32_t& value)
    {
        // A failed read leaves both the value and the position as they were.
        if (GetRemaining() < 4)
            return false;
        const uint8_t* p = m_Bytes + m_At;
        value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        m_At += 4;
        return true;
    }
    bool Read(uint8_t& value)
    {
        if (GetRemaining() < 1)
            return false;
        value = m_Bytes[m_At++];
        return true;
    }
    bool Skip(uint32_t count)
    {
        // Compared with what is left rather than by adding to m_At, since that sum could wrap for
        // a huge count.
        if (GetRemaining() < count)
            return false;
        m_At += count;
        return true;
    }
    // A count of records of at least `recordSize` bytes each, which the
    // rest of the chunk must be able to hold.
    bool ReadCount(uint32_t& count, uint32_t recordSize)
    {
        // The product is taken in 64 bits: 0x10000000 records of 16 bytes would wrap to 0 in 32
        // bits and pass. What remains is measured after the count itself has been read.
        return Read(count) && uint64_t(count) * recordSize <= GetRemaining();
    }

private:
    const uint8_t* m_Bytes;
    uint32_t m_Size;
    uint32_t m_At;
};

// Defaulted here and not in the header, which only forward-declares the types held by unique_ptr;
// destroying them needs their full definitions.
DeserializationEngine::DeserializationEngine() = default;
DeserializationEngine::~DeserializationEngine() = default;

bool DeserializationEngine::IsValidSerializationData(const std::shared_ptr<IFFChunk>& form)
{
    if (!form)
        return false;
    // Once this loop has passed, the results of FindDataChunk for these names can be dereferenced
    // without a test, here and in Load.
    for (const wchar_t* name : kChunkNames)
        if (!FindDataChunk(*form, name))
            return false;
    const IFFChunk& master = *FindDataChunk(*form, L"MSTR");
    if (master.GetSize() < kMasterSize)
        return false;
    const uint8_t* header = master.GetChunkData();
    if (std::memcmp(header, "BINX", 4) != 0)
        return false;
    const uint32_t major = uint32_t(header[4]) | uint32_t(header[5]) << 8;
    const uint32_t minor = uint32_t(header[6]) | uint32_t(header[7]) << 8;
    if (major != 1 || minor != 0)
        return false;
    // This is the order in which the master header stores the checksums, not that of kChunkNames.
    // STRT's is at byte 8 and DATA's at byte 24, ending exactly at kMasterSize.
    const wchar_t* const checked[] = {L"STRT", L"HEDR", L"ROOT", L"RLC0", L"DATA"};
    for (int i = 0; i < 5; ++i) {
        const uint8_t* stored = header + 8 + 4 * i;
        const uint32_t expected =
            uint32_t(stored[0]) | uint32_t(stored[1]) << 8 | uint32_t(stored[2]) << 16 | uint32_t(stored[3]) << 24;
        if (ChecksumOf(*FindDataChunk(*form, checked[i])) != expected)
            return false;
    }
    return true;
}

std::shared_ptr<DeserializationEngine> DeserializationEngine::Create(const std::shared_ptr<IFFChunk>& form)
{
    // Must come before Load, which dereferences each chunk without checking that it exists.
    if (!IsValidSerializationData(form))
        return nullptr;
    std::shared_ptr<DeserializationEngine> engine = std::make_shared<DeserializationEngine>();
    // Load may stop halfway with some tables filled; the engine is then dropped here, so callers
    // never see a partial one.
    if (!engine->Load(*form))
        return nullptr;
    return engine;
}

bool DeserializationEngine::Load(const IFFChunk& form)
{
    // The order matters, and && keeps it and stops at the first failure. Types, relocations and
    // roots look up names in the strings, relocations need the types' field lists, and objects
    // point to both types and relocations.
    return ReadStrings(Reader(*FindDataChunk(form, L"STRT"))) && ReadTypes(Reader(*FindDataChunk(form, L"HEDR"))) &&
           ReadRelocations(Reader(*FindDataChunk(form, L"RLC0"))) &&
           ReadObjects(Reader(*FindDataChunk(form, L"DATA"))) && ReadRoots(Reader(*FindDataChunk(form, L"ROOT")));
}

bool DeserializationEngine::GetName(uint32_t index, String& name) const
{
    if (index >= m_Strings.size())
        return false;
    name = m_Strings[index];
    return true;
}

bool DeserializationEngine::ReadStrings(Reader reader)
{
    uint32_t count = 0;
    // Each string takes at least the 4 bytes of its length, even when empty.
    if (!reader.ReadCount(count, 4))
        return false;
    m_Strings.reserve(size_t(count) + 1);
    // Index 0 is the empty string and isn't stored in the file, so the file's first string gets
    // index 1.
    m_Strings.emplace_back();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!reader.Read(length) || length > reader.GetRemaining())
            return false;
        String text;
        UTF8ToWChar(reinterpret_cast<const char*>(reader.GetCurrent()), int(length), text);
        // The result can be ignored because the length was checked against the remaining bytes
        // above.
        reader.Skip(length);
        m_Strings.push_back(std::move(text));
    }
    return true;
}

bool DeserializationEngine::ReadTypes(Reader reader)
{
    // Native type, name, fixed size and field count: 16 bytes at least.
    uint32_t count = 0;
    if (!reader.ReadCount(count, 16))
        return false;
    m_Types.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto type = std::make_unique<SerializationTypeInformation>();
        uint32_t native = 0;
        uint32_t nameIndex = 0;
        uint32_t fieldCount = 0;
        // No native types are registered, so the check value that follows a
        // native identifier is read past and the type is read like any other.
        uint32_t check = 0;
        // The reads run left to right in file order, so these conditions can't be rearranged. A
        // non-zero native identifier makes the record 4 bytes longer. The overload of Read follows
        // the type of the member, so changing a member's type changes how many bytes are taken.
        if (!reader.Read(native) || (native != 0 && !reader.Read(check)) || !reader.Read(nameIndex) ||
            !GetName(nameIndex, type->m_Name) || !reader.Read(type->m_FixedSize) || !reader.ReadCount(fieldCount, 16))
            return false;
        if (nameIndex == 0)
            type->m_Name = L"<anonymous>";
        type->m_Fields.reserve(fieldCount);
        type->m_FieldNames.reserve(fieldCount);
        for (uint32_t f = 0; f < fieldCount; ++f) {
            uint32_t fieldName = 0;
            FieldInformation field;
            String name;
            if (!reader.Read(fieldName) || !GetName(fieldName, name) || !reader.Read(field.m_FieldKind) ||
                !reader.Read(field.m_ValueType) || !reader.Read(field.m_Offset))
                return false;
            // The name is copied here before it is moved into m_FieldNames below. The number f is
            // the field's index in both m_Fields and m_FieldNames, which must stay parallel.
            type->m_FieldNumbers.emplace(name, f);
            type->m_Fields.push_back(field);
            type->m_FieldNames.push_back(std::move(name));
        }
        m_Types.push_back(std::move(type));
    }
    return true;
}

bool DeserializationEngine::ReadRelocations(Reader reader)
{
    // An empty chunk holds no relocations.
    if (reader.GetRemaining() == 0)
        return true;
    // Type, fixed size and entry count: 12 bytes at least.
    uint32_t count = 0;
    if (!reader.ReadCount(count, 12))
        return false;
    m_Relocations.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto relocation = std::make_unique<StructRelocation>();
        uint32_t entries = 0;
        // Type numbers count from 1. Zero is refused here, unlike in ReadObjects, because the
        // type's field list is needed to read the rest of the record.
        if (!reader.Read(relocation->m_Type) || relocation->m_Type == 0 || relocation->m_Type > m_Types.size() ||
            !reader.Read(relocation->m_FixedSize) || !reader.ReadCount(entries, 16))
            return false;
        for (uint32_t e = 0; e < entries; ++e) {
            uint32_t nameIndex = 0;
            String name;
            FieldRelocation entry;
            if (!reader.Read(nameIndex) || !GetName(nameIndex, name) || !reader.Read(entry.m_Field.m_FieldKind) ||
                !reader.Read(entry.m_Field.m_ValueType) || !reader.Read(entry.m_Field.m_Offset))
                return false;
            // When a name occurs twice among these entries, the first one stays.
            relocation->m_Fields.emplace(name, entry);
        }
        const SerializationTypeInformation& type = *m_Types[relocation->m_Type - 1];
        // After the named entries comes one flags value for each field of the type, in the type's
        // field order. Their number isn't stored in the record, so each read has to be checked by
        // itself.
        for (uint32_t f = 0; f < type.GetFieldCount(); ++f) {
            FieldRelocation entry;
            if (!reader.Read(entry.m_Flags))
                return false;
            // Zero flags have no values after them and store nothing, so a named entry read above
            // for the same field stays in force.
            if (entry.m_Flags == 0)
                continue;
            // Starts from the type's own field, so whatever isn't flagged keeps its value. With a
            // field at offset 8 and only FLAG_OFFSET set, followed by 12, the entry gets offset 12
            // and the same kind and value type.
            entry.m_Field = type.m_Fields[f];
            // An absent field has no further values in the file, but its entry is still stored
            // below.
            if (!entry.IsAbsent()) {
                if ((entry.m_Flags & FieldRelocation::FLAG_OFFSET) && !reader.Read(entry.m_Field.m_Offset))
                    return false;
                if ((entry.m_Flags & FieldRelocation::FLAG_KIND) &&
                    (!reader.Read(entry.m_Field.m_FieldKind) || !reader.Read(entry.m_Field.m_ValueType)))
                    return false;
            }
            // Unlike the emplace above, this replaces a named entry of the same name.
            relocation->m_Fields.insert_or_assign(type.m_FieldNames[f], entry);
        }
        m_Relocations.push_back(std::move(relocation));
    }
    return true;
}

bool DeserializationEngine::ReadObjects(Reader reader)
{
    uint32_t count = 0;
    if (!reader.ReadCount(count, 16))
        return false;
    // A second position at the start of the records, while the original moves on to the payload
    // behind them. With 3 objects, the payload starts at byte 4 + 48 = 52 of the chunk.
    Reader records = reader;
    reader.Skip(16 * count);
    const uint32_t payloadSize = reader.GetRemaining();
    // Copied in full before the loop hands its address to the states; changing its size afterwards
    // could move the bytes.
    m_Payload.assign(reader.GetCurrent(), reader.GetCurrent() + payloadSize);
    m_States.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t typeNumber = 0;
        uint32_t offset = 0;
        uint32_t length = 0;
        uint32_t relocation = 0;
        // These four reads can't fail, as ReadCount made sure of 16 bytes for each record.
        records.Read(typeNumber);
        records.Read(offset);
        records.Read(length);
        records.Read(relocation);
        // The length is compared with the difference because offset + length could wrap: 4 +
        // 0xFFFFFFFF gives 3. An empty object at the very end of the payload passes. Type and
        // relocation number 0 are allowed and become null pointers below.
        if (typeNumber > m_Types.size() || offset > payloadSize || length > payloadSize - offset ||
            relocation > m_Relocations.size())
            return false;
        m_States.push_back(std::make_unique<DeserializerState>(
            this, m_Payload.data(), offset, length, typeNumber, typeNumber ? m_Types[typeNumber - 1].get() : nullptr,
            relocation ? m_Relocations[relocation - 1].get() : nullptr));
    }
    return true;
}

bool DeserializationEngine::ReadRoots(Reader reader)
{
    uint32_t count = 0;
    if (!reader.ReadCount(count, 8))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameIndex = 0;
        uint32_t object = 0;
        String name;
        if (!reader.Read(nameIndex) || !GetName(nameIndex, name) || !reader.Read(object))
            return false;
        // The first of two roots with the same name stays. The object number isn't checked here
        // but when GetDeserializerWithID looks it up.
        m_Roots.emplace(std::move(name), object);
    }
    return true;
}

Deserializer DeserializationEngine::GetRoot()
{
    if (m_Roots.empty())
        return Deserializer();
    return GetDeserializerWithID(m_Roots.begin()->second);
}

Deserializer DeserializationEngine::GetDeserializerWithID(uint32_t id)
{
    if (id == 0 || id > m_States.size())
        return Deserializer();
    // shared_from_this needs an engine owned by a shared_ptr, as Create makes it. The state itself
    // is passed as a plain pointer and remains owned by the engine.
    return Deserializer(shared_from_this(), m_States[id - 1].get());
}

const String* DeserializationEngine::GetString(uint32_t index) const
{
    // The pointer leads into the engine's own table, so it is valid no longer than the engine.
    return index < m_Strings.size() ? &m_Strings[index] : nullptr;
}

} // namespace qf::serialization_old
