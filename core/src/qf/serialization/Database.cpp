// The database in memory: construction, the string table, the schema with its
// layout rules, and the placement and growth of objects in the object data.
#include "qf/serialization/Database.h"

#include "qf/serialization/BulkItem.h"
#include "qf/serialization/Checksum.h"
#include "qf/serialization/DataAccess.h"
#include "qf/serialization/EntryIterator.h"
#include "qf/serialization/OwnerMemoryMap.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

namespace qf::serialization {

using binary::ArrayObjectDefinition;
using binary::CharacterHeader;
using binary::EnumDefinition;
using binary::FieldDefinition;
using binary::ObjectHeaderDefinition;
using binary::StructDefinition;
using internal::AlignUp;
using internal::EntryIterator;
using internal::LoadValue;
using internal::StoreValue;
using internal::UnstructuredEntry;

namespace {

// The order of these values matters: GetStructMetrics takes a state of kStateKnown or above as a
// final answer, so kStateBad must stay above it and the two unfinished states below it.
constexpr uint8_t kStateUnknown = 0;
constexpr uint8_t kStateComputing = 1;
constexpr uint8_t kStateKnown = 2; // Database::StructMetrics::kKnown
constexpr uint8_t kStateBad = 3;

// An unstructured object stores its used size, header included, in 16 bits at its third byte, so
// it cannot grow past 65535 bytes.
constexpr uint32_t kMaxUnstructuredSize = 0xFFFF;

// The element type of an array header.
FieldType ElementTypeOf(const ArrayObjectDefinition& header)
{
    return FieldType(PrimitiveType(header.m_ElementType), header.m_ElementParameter);
}

// The string index's hash: the standard library's, which takes a word at a
// time (the index is never stored, so any hash serves).
uint32_t HashText(std::string_view text)
{
    // Cutting the hash to 32 bits may add collisions but cannot give a wrong match, because the
    // index compares the text itself after an equal hash.
    return uint32_t(std::hash<std::string_view>{}(text));
}

} // namespace

// ---- Construction ----------------------------------------------------------

Database::Database()
    : m_Valid(false), m_Version(binary::kFormatVersion), m_Indexing(true), m_IndexedCount(0),
      m_BulkBytes(nullptr), m_BulkBytesLength(0)
{
    CreateEmpty();
}

// The string index is not copied. With m_IndexedCount at zero the copy starts without one and
// builds its own from its own string table when lookups call for it.
Database::Database(const Database& other)
    : m_Valid(other.m_Valid), m_LoadFault(other.m_LoadFault), m_Version(other.m_Version), m_Indexing(other.m_Indexing), m_IndexedCount(0),
      m_Image(other.m_Image), m_Structs(other.m_Structs), m_Fields(other.m_Fields), m_Enums(other.m_Enums),
      m_ObjectHeaders(other.m_ObjectHeaders), m_ObjectData(other.m_ObjectData),
      m_StringHeaders(other.m_StringHeaders), m_StringData(other.m_StringData), m_BulkItems(other.m_BulkItems),
      m_BulkBytes(other.m_BulkBytes), m_BulkBytesLength(other.m_BulkBytesLength),
      m_BulkBuffers(other.m_BulkBuffers), m_StructMetrics(other.m_StructMetrics),
      m_HasBadStructMetrics(other.m_HasBadStructMetrics)
{
    // The copy changes its loaded records in bytes of its own, so that writes
    // through one database never show in the other.
    if (m_Image && m_Image->GetLength() > 0) {
        // If the bytes cannot be copied, the new database ends up reset and not valid, rather than
        // writing into the image of the other one.
        Ref<MemoryMap> copy(OwnerMemoryMap::Copy(m_Image->GetAddress(), m_Image->GetLength()));
        if (!copy) {
            Reset();
            return;
        }
        // The tables copied above still point into the other database's image, so their loaded
        // parts are shifted by the distance between the two images. With the old image at 0x1000
        // and the copy at 0x5000, a record at 0x1040 is then read at 0x5040.
        const ptrdiff_t delta = copy->GetAddress() - m_Image->GetAddress();
        RelocateLoadedParts(delta);
        m_Image = copy;
    }
    // The map holds shared pointers, so copying them alone would leave both databases using one
    // clone index. Each index is therefore duplicated.
    for (const auto& [source, index] : other.m_CloneIndexes)
        m_CloneIndexes[source] = std::make_shared<CloneIndex>(*index);
}

Database::~Database() = default;

// Shifts what points into the loaded image after its bytes were copied elsewhere. A table with
// loaded records that is missing from this list would go on reading and writing the old image, so
// a new table must be added here too.
void Database::RelocateLoadedParts(ptrdiff_t delta)
{
    m_Structs.Relocate(delta);
    m_Fields.Relocate(delta);
    m_Enums.Relocate(delta);
    m_ObjectHeaders.Relocate(delta);
    m_ObjectData.Relocate(delta);
    m_StringHeaders.Relocate(delta);
    m_StringData.Relocate(delta);
    m_BulkItems.Relocate(delta);
    if (m_BulkBytes)
        m_BulkBytes += delta;
}

// Serials are shared by the databases of the process, so two images do not get the same one.
// Relaxed ordering is enough, since the number only has to be unique and no other memory is
// published through it.
uint64_t Database::TakeImageSerial()
{
    static std::atomic<uint64_t> s_NextImageSerial{1};
    return s_NextImageSerial.fetch_add(1, std::memory_order_relaxed);
}

// Leaves the database not valid and without an image. The tables are cleared before the image is
// let go, because their loaded records lie in its bytes.
void Database::Reset()
{
    CountWrite();
    // The indexes name the objects of the image that goes.
    m_ObjectWriteStamps.clear();
    m_Valid = false;
    m_ImageSerial = TakeImageSerial();
    ClearStringIndex();
    // FindString trusts a remembered index to be the first of its text, which holds only while
    // strings are appended to the same table.
    m_RecentTexts = {};
    m_Structs.Clear();
    m_Fields.Clear();
    m_Enums.Clear();
    m_ObjectHeaders.Clear();
    m_ObjectData.Clear();
    m_StringHeaders.Clear();
    m_StringData.Clear();
    m_BulkItems.Clear();
    m_BulkBytes = nullptr;
    m_BulkBytesLength = 0;
    m_BulkBuffers.clear();
    m_CloneIndexes.clear();
    InvalidateStructMetrics();
    m_Image = nullptr;
    // This drops the hold on images kept for text handed out earlier, so text taken from a
    // database must not be used after it was reset.
    m_RetiredImages.clear();
}

// Builds the smallest usable database, and the order of the last two calls fixes two indexes that
// other code counts on: the first string and the first object both get index 0.
void Database::CreateEmpty()
{
    Reset();
    m_Image = new OwnerMemoryMap();
    m_Valid = true;
    m_Version = binary::kFormatVersion;
    m_Indexing = true;
    // The first text interned becomes string 0, which is the name AllocateArrayField gives to its
    // definitions.
    GetCData("", 0);
    // The first object created becomes object 0, the one GetRoot hands out.
    CreateObject();
}

// Moves a database off a mapped image into memory it owns, and does nothing when the image is not
// mapped. When the copy fails the database keeps working on the mapped image, so a caller that
// needs the map gone must check for that.
void Database::ReleaseMemoryMap()
{
    if (!m_Image || !m_Image->IsMapped())
        return;
    Ref<MemoryMap> copy(OwnerMemoryMap::Copy(m_Image->GetAddress(), m_Image->GetLength()));
    if (!copy)
        return;
    const ptrdiff_t delta = copy->GetAddress() - m_Image->GetAddress();
    RelocateLoadedParts(delta);
    // The old image stays mapped for the text handed out from it; the
    // string index names strings by index and holds.
    m_RetiredImages.push_back(m_Image);
    m_Image = copy;
}

// The root is object 0 by position, not by a stored mark, so nothing may be placed in the object
// header table ahead of it. A database that is not valid or has no objects gives an empty handle.
Object Database::GetRoot()
{
    if (!m_Valid || m_ObjectHeaders.GetCount() == 0)
        return Object();
    return Object(*this, 0, -1, 0);
}

// ---- Strings ---------------------------------------------------------------

int Database::GetCData(const char* text)
{
    return GetCData(text, text ? std::strlen(text) : 0);
}

// Returns the index of a text, adding it when it is absent, so a text interned here is stored
// once. Null counts as the empty text, whatever length comes with it. The result is -1 when the
// text is new and the table has no room for it.
int Database::GetCData(const char* text, size_t length)
{
    if (!text) {
        text = "";
        length = 0;
    }
    const int found = GetCDataIfExists(text, length);
    if (found >= 0)
        return found;
    return InternString(text, length);
}

int Database::GetCDataIfExists(const char* text) const
{
    return GetCDataIfExists(text, text ? std::strlen(text) : 0);
}

// Looks a text up without adding it, which lets queries by name leave the string table unchanged.
// Null is looked up as the empty text.
int Database::GetCDataIfExists(const char* text, size_t length) const
{
    return FindString(std::string_view(text ? text : "", text ? length : 0));
}

// Appends without looking for the text first. Callers must have found it absent, as GetCData does,
// or the table would hold it twice.
int Database::InternString(const char* text, size_t length)
{
    const uint32_t index = m_StringHeaders.GetCount();
    if (index >= uint32_t(kMaxIndexed) || length >= UINT32_MAX)
        return -1;
    const uint32_t offset = m_StringData.Append(text, uint32_t(length), 1);
    if (offset == UINT32_MAX)
        return -1;
    m_StringHeaders.Append(CharacterHeader{offset, uint32_t(length)});
    // The index is extended only when it already covered each earlier string. After a table of 100
    // strings was loaded and not yet indexed, string 100 is left out and m_IndexedCount stays 0,
    // so that IndexStrings later starts at 0 and takes in all 101. Raising the count here would
    // hide the first 100 from lookups.
    if (m_Indexing && m_IndexedCount == index) {
        const char* stored = reinterpret_cast<const char*>(m_StringData.GetRange(offset, length));
        IndexText(stored, uint32_t(length), int(index));
        m_IndexedCount = index + 1;
    }
    return int(index);
}

// Brings the index up to the end of the string table, starting where it stopped. A string that
// GetCData refuses, because it lies outside the string data or lacks its closing zero, is passed
// over, so an indexed lookup does not return it.
void Database::IndexStrings() const
{
    const uint32_t count = m_StringHeaders.GetCount();
    for (uint32_t i = m_IndexedCount; i < count; ++i) {
        const char* text = GetCData(int(i));
        if (text)
            IndexText(text, m_StringHeaders[i].m_Length, int(i));
    }
    m_IndexedCount = count;
}

// Adds one string to an open hash table with linear probing. The size is a power of two, so that
// the mask can replace a division, and at most half of the slots are filled. That leaves free
// slots, which is what ends the probing loops here and in FindString.
void Database::IndexText(const char* text, uint32_t length, int index) const
{
    // With 32 texts in 64 slots, (32 + 1) * 2 is 66 and the table grows: the wanted 66 rounds up
    // to 128. For a loaded table of 1000 strings the first call already wants 2000 and takes 2048
    // slots.
    if ((uint64_t(m_IndexedTexts) + 1) * 2 > m_StringIndex.size()) {
        // Twice the texts to come, so that loading a table rehashes once.
        const uint64_t wanted = std::max<uint64_t>(
            {64, uint64_t(m_IndexedTexts + 1) * 2, uint64_t(m_StringHeaders.GetCount()) * 2});
        uint64_t size = 64;
        while (size < wanted)
            size *= 2;
        // After the swap the member is the new table, still free, and the local vector holds the
        // old entries until they are placed again.
        vnstl::vector<IndexedText> previous(size);
        previous.swap(m_StringIndex);
        const uint64_t mask = size - 1;
        // The old entries are known to have different texts, so placing them again needs their
        // stored hashes but no text comparison. A negative index marks a free slot.
        for (const IndexedText& entry : previous) {
            if (entry.m_Index < 0)
                continue;
            uint64_t slot = entry.m_Hash & mask;
            while (m_StringIndex[slot].m_Index >= 0)
                slot = (slot + 1) & mask;
            m_StringIndex[slot] = entry;
        }
    }
    const uint32_t hash = HashText(std::string_view(text, length));
    const uint64_t mask = m_StringIndex.size() - 1;
    for (uint64_t slot = hash & mask;; slot = (slot + 1) & mask) {
        IndexedText& entry = m_StringIndex[slot];
        if (entry.m_Index < 0) {
            entry = IndexedText{hash, index};
            ++m_IndexedTexts;
            return;
        }
        // The text is already indexed under an earlier string, which is kept. Strings are indexed
        // in rising order, so a text stored twice is found at its lowest index, just as
        // ScanStrings would find it.
        if (entry.m_Hash == hash && HasText(entry.m_Index, std::string_view(text, length)))
            return;
    }
}

// Compares one string of the table with a text, length first. A header whose range lies outside
// the string data matches nothing. The index must lie inside the table, which holds for those
// taken from the string index.
bool Database::HasText(int index, std::string_view text) const
{
    const CharacterHeader& header = m_StringHeaders[uint32_t(index)];
    if (header.m_Length != text.size())
        return false;
    const uint8_t* bytes = m_StringData.GetRange(header.m_Offset, header.m_Length);
    return bytes && (text.empty() || std::memcmp(bytes, text.data(), text.size()) == 0);
}

// Setting the count of scanned lookups back to zero lets the next few lookups scan again before an
// index is built for the table.
void Database::ClearStringIndex() const
{
    m_ScannedLookups = 0;
    m_StringIndex.clear();
    m_IndexedTexts = 0;
    m_IndexedCount = 0;
}

// Finds the first string with this text, or -1. With indexing on it tries three ways in turn: the
// string remembered for the text's address, a scan while few lookups have been made on a table not
// yet indexed, and then the hash index.
int Database::FindString(std::string_view text) const
{
    if (m_Indexing) {
        // The whole table is indexed on the first lookup, so a miss means the
        // text is absent; the first index of a text wins, as a scan would find.
        // Callers mostly ask for the same few names from the same literals:
        // a text met at that address before is checked against the string
        // it found, which stays the first of its text as strings are only
        // appended (until Reset).
        RecentText& recent =
            m_RecentTexts[((reinterpret_cast<uintptr_t>(text.data()) >> 2) ^ text.size()) % m_RecentTexts.size()];
        // An equal address proves nothing by itself, as the buffer may hold other characters by
        // now. The length is compared here and the bytes below, and the index is checked against
        // the table before it is used to read a header.
        if (recent.m_Text == text.data() && recent.m_Length == text.size() && recent.m_Index >= 0 &&
            uint32_t(recent.m_Index) < m_StringHeaders.GetCount() &&
            m_StringHeaders[uint32_t(recent.m_Index)].m_Length == text.size()) {
            const CharacterHeader& header = m_StringHeaders[uint32_t(recent.m_Index)];
            const uint8_t* bytes = m_StringData.GetRange(header.m_Offset, header.m_Length);
            if (bytes && (text.empty() || std::memcmp(bytes, text.data(), text.size()) == 0))
                return recent.m_Index;
        }
        if (m_IndexedCount < m_StringHeaders.GetCount()) {
            // A loaded table is indexed once a few texts were not found
            // above: most databases are read for a few field names, each
            // looked up from its literal again and again, and indexing a
            // whole table costs as much as scanning it for dozens of texts.
            if (m_IndexedCount == 0 && m_ScannedLookups < kScannedLookupsBeforeIndex) {
                ++m_ScannedLookups;
                // Only a hit is remembered. A text that is absent now may be interned later, so a
                // stored miss could become wrong.
                const int found = ScanStrings(text);
                if (found >= 0)
                    recent = RecentText{text.data(), text.size(), found};
                return found;
            }
            // Reached when enough lookups have scanned, or when part of the table is indexed and
            // strings came after it. From here on a miss in the index needs no scan to confirm it.
            IndexStrings();
        }
        // Without slots the mask below would wrap round to all ones and the probe would read
        // outside the table. This happens when no string has been indexed, as in an empty string
        // table.
        if (m_StringIndex.empty())
            return -1;
        const uint32_t hash = HashText(text);
        const uint64_t mask = m_StringIndex.size() - 1;
        // Entries are not taken out one by one, so the first free slot on the probe path proves
        // that the text is not indexed.
        for (uint64_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const IndexedText& entry = m_StringIndex[slot];
            if (entry.m_Index < 0)
                return -1;
            if (entry.m_Hash == hash && HasText(entry.m_Index, text)) {
                recent = RecentText{text.data(), text.size(), entry.m_Index};
                return entry.m_Index;
            }
        }
    }
    // With indexing off each lookup reads the headers from the start, and nothing is remembered
    // between calls.
    return ScanStrings(text);
}

// The slow search over the table in index order, which gives the lowest index when a text occurs
// twice. Comparing lengths first spares reading the bytes of most strings that differ.
int Database::ScanStrings(std::string_view text) const
{
    const uint32_t count = m_StringHeaders.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const CharacterHeader& header = m_StringHeaders[i];
        if (header.m_Length != text.size())
            continue;
        const uint8_t* bytes = m_StringData.GetRange(header.m_Offset, header.m_Length);
        if (bytes && std::memcmp(bytes, text.data(), text.size()) == 0)
            return int(i);
    }
    return -1;
}

const char* Database::GetCData(int index) const
{
    if (index < 0 || uint32_t(index) >= m_StringHeaders.GetCount())
        return nullptr;
    const CharacterHeader& header = m_StringHeaders[uint32_t(index)];
    // One byte more than the text is asked for, so that the closing zero can be checked before the
    // pointer is used as a C string. The sum is done in 64 bits because a stored length of
    // 0xFFFFFFFF plus one would become 0 in 32 bits.
    const uint8_t* bytes = m_StringData.GetRange(header.m_Offset, uint64_t(header.m_Length) + 1);
    if (!bytes || bytes[header.m_Length] != 0)
        return nullptr;
    return reinterpret_cast<const char*>(bytes);
}

// Goes through GetCData so that a string that cannot be read gives -1 here as well. The two
// answers agree on which indexes are good.
int Database::GetCDataLength(int index) const
{
    if (!GetCData(index))
        return -1;
    return int(m_StringHeaders[uint32_t(index)].m_Length);
}

// Turning indexing off frees the index and makes lookups scan. Turning it on builds nothing at
// once: the next lookups do that.
void Database::EnableIndexing(bool on)
{
    m_Indexing = on;
    if (!on)
        ClearStringIndex();
}

// ---- Schema ----------------------------------------------------------------

Struct Database::CreateStruct(const char* name)
{
    // The struct starts without fields, and AddFieldDefinition adds them one at a time. Nothing
    // here looks for a struct of the same name. When two share one, GetStruct finds the first.
    return CreateStruct(GetCData(name), 0);
}

// Reserves fieldCount consecutive records at the end of the field table for the new struct. The
// records are not filled in here, so the caller must write each of them before the struct's layout
// is asked for.
Struct Database::CreateStruct(int nameIndex, int fieldCount)
{
    const uint32_t index = m_Structs.GetCount();
    const uint32_t first = m_Fields.GetCount();
    // The name, the first field and the count are stored in 16 bits, so values that would be cut
    // off are refused here. The sum is taken in 64 bits so that it cannot wrap.
    if (nameIndex < 0 || nameIndex >= kMaxIndexed || fieldCount < 0 || index >= uint32_t(kMaxIndexed) ||
        uint64_t(first) + uint32_t(fieldCount) > uint32_t(kMaxIndexed) || first > 0xFFFF)
        return Struct();
    m_Fields.Grow(uint32_t(fieldCount));
    m_Structs.Append(StructDefinition{uint16_t(nameIndex), uint16_t(first), uint16_t(fieldCount)});
    return Struct(this, int(index));
}

namespace {

// Record `index` of a table, or null outside it.
template <class Table>
auto RecordAt(Table& table, int index) -> decltype(&table[0u])
{
    // The negative test must come first, because the cast would turn -1 into 4294967295.
    if (index < 0 || uint32_t(index) >= table.GetCount())
        return nullptr;
    return &table[uint32_t(index)];
}

// The first definition of `table` named by string `nameIndex`, or -1.
template <class Table>
int FindNamed(const Table& table, int nameIndex)
{
    if (nameIndex < 0)
        return -1;
    const uint32_t count = table.GetCount();
    for (uint32_t i = 0; i < count; ++i)
        if (table[i].m_Name == nameIndex)
            return int(i);
    return -1;
}

} // namespace

// The name is looked up without interning it, so asking for an unknown struct adds no string. The
// -1 of an unknown name passes through FindNamed and ends as an empty handle.
Struct Database::GetStruct(const char* name)
{
    const int index = FindNamed(m_Structs, GetCDataIfExists(name));
    return index < 0 ? Struct() : Struct(this, index);
}

Struct Database::GetStruct(int index)
{
    if (index < 0 || uint32_t(index) >= m_Structs.GetCount())
        return Struct();
    return Struct(this, index);
}

StructDefinition* Database::GetStructDefinition(int index)
{
    return RecordAt(m_Structs, index);
}

const StructDefinition* Database::GetStructDefinition(int index) const
{
    return RecordAt(m_Structs, index);
}

FieldDefinition* Database::GetFieldDefinition(int index)
{
    return RecordAt(m_Fields, index);
}

const FieldDefinition* Database::GetFieldDefinition(int index) const
{
    return RecordAt(m_Fields, index);
}

// Tells which types may be used before the thing they name is declared. Structs are not among
// them, since the offset of a following field depends on their size. The parameter must still fit
// the 16 bits of a field record.
bool Database::IsForwardReference(FieldType type) const
{
    // Enum and array values take four bytes whatever they name, so the
    // layout does not wait for the declaration.
    return (type.m_Type == TYPE_ENUM || type.m_Type == TYPE_ENUM_BITS || type.m_Type == TYPE_ARRAY) &&
           type.m_Parameter >= 0 && type.m_Parameter <= 0xFFFF;
}

// Appends a field to a struct and returns its index in the field table, or -1. It sets the type,
// the parameter and the offset but not the name. The struct's fields must stay consecutive in the
// table, so the whole list may move and indexes of its fields taken earlier may no longer hold.
int Database::AddFieldDefinition(int structIndex, FieldType type)
{
    CountWrite();
    StructDefinition* definition = GetStructDefinition(structIndex);
    if (!definition || (!IsValidFieldType(type) && !IsForwardReference(type)) || definition->m_FieldCount == 0xFFFF)
        return -1;
    if (type.m_Type == TYPE_STRUCT) {
        // A struct must not contain itself, however deep the nesting.
        vnstl::vector<int> pending{type.m_Parameter};
        // The walk starts at the new field's type and looks for the struct being changed. If A
        // holds a B and a field of type A is to be added to B, it visits A, reaches B and refuses.
        // Marking visited structs keeps the work small when one struct is reached by many ways.
        vnstl::vector<uint8_t> seen(m_Structs.GetCount(), 0);
        while (!pending.empty()) {
            const int current = pending.back();
            pending.pop_back();
            if (current == structIndex)
                return -1;
            if (seen[uint32_t(current)])
                continue;
            seen[uint32_t(current)] = 1;
            const StructDefinition& nested = m_Structs[uint32_t(current)];
            for (uint32_t i = 0; i < nested.m_FieldCount; ++i) {
                const FieldDefinition& field = m_Fields[nested.m_FirstField + i];
                if (field.m_Type == TYPE_STRUCT && field.m_Parameter < m_Structs.GetCount())
                    pending.push_back(field.m_Parameter);
            }
        }
    }
    const uint32_t first = definition->m_FirstField;
    const uint32_t count = definition->m_FieldCount;
    // The first field lies at 0, and a later one follows the last field, rounded up to its own
    // alignment. After a field at offset 4 with size 1, a field with alignment 4 goes to
    // AlignUp(5, 4), which is 8.
    uint64_t offset = 0;
    if (count > 0) {
        const FieldDefinition& last = m_Fields[first + count - 1];
        const FieldType lastType(PrimitiveType(last.m_Type), last.m_Parameter);
        offset = AlignUp(uint64_t(last.m_Offset) + GetFieldSize(lastType), GetFieldAlign(type));
    }
    // Indexes and offsets are stored in 16 bits; a move may place the list
    // at the end of the table.
    if (offset > 0xFFFF || uint64_t(m_Fields.GetCount()) + count + 1 > uint32_t(kMaxIndexed))
        return -1;
    // Asks for one record more than the list has. The result may differ from the old first index,
    // which is why the struct's record is updated below.
    const uint32_t newFirst = m_Fields.Realloc(first, count, count + 1, 1, 0);
    if (newFirst == m_Fields.kNoOffset)
        return -1;
    FieldDefinition& field = m_Fields[newFirst + count];
    field.m_Type = uint16_t(type.m_Type);
    field.m_Parameter = uint16_t(type.m_Parameter);
    field.m_Offset = uint16_t(offset);
    definition = GetStructDefinition(structIndex);
    definition->m_FirstField = uint16_t(newFirst);
    definition->m_FieldCount = uint16_t(count + 1);
    // A struct's new size also changes the structs that contain it, so the kept sizes are dropped
    // as a whole.
    InvalidateStructMetrics();
    return int(newFirst + count);
}

// Adds a field definition that belongs to no struct and describes the elements of an array. An
// array type carries its index as the parameter, and a definition may itself be of array type,
// which gives arrays of arrays.
int Database::AllocateArrayField(PrimitiveType type, int parameter)
{
    const uint32_t index = m_Fields.GetCount();
    if (index >= uint32_t(kMaxIndexed) || parameter < 0 || parameter > 0xFFFF)
        return -1;
    m_Fields.Append(FieldDefinition{0, uint16_t(type), 0, uint16_t(parameter)});
    // A struct field may have named this definition before it existed.
    ForgetBadStructMetrics();
    return int(index);
}

Enum Database::CreateEnumWithArray(const char* name, int arrayObject)
{
    CountWrite();
    // The name is interned before its index is checked, so a refused enum can still leave its name
    // in the string table. The record keeps the name's index in 16 bits, hence the limit.
    const int nameIndex = GetCData(name);
    if (nameIndex < 0 || nameIndex >= kMaxIndexed)
        return Enum();
    const uint32_t index = m_Enums.Append(EnumDefinition{uint16_t(nameIndex), 0xCDCD, uint32_t(arrayObject)});
    // A struct field may have named this enum before it existed.
    ForgetBadStructMetrics();
    return Enum(this, int(index));
}

Enum Database::GetEnum(const char* name)
{
    const int index = FindNamed(m_Enums, GetCDataIfExists(name));
    return index < 0 ? Enum() : Enum(this, index);
}

Enum Database::GetEnum(int index)
{
    if (index < 0 || uint32_t(index) >= m_Enums.GetCount())
        return Enum();
    return Enum(this, index);
}

const EnumDefinition* Database::GetEnumDefinition(int index) const
{
    return RecordAt(m_Enums, index);
}

// ---- Layout ------------------------------------------------------------------

bool Database::GetCheckedFieldLayout(FieldType type, uint32_t& size, uint32_t& align) const
{
    // Both results are zero whenever the answer is false, so a caller that reads them without
    // testing the answer gets zeros rather than stray values.
    size = 0;
    align = 0;
    if (!FieldType::IsValidCode(type.m_Type) || type.m_Parameter < 0)
        return false;
    switch (type.m_Type) {
    // Runs of 0, 1 and 2 bytes are aligned to their own length, longer ones to 4. A run of 3 bytes
    // thus has size 3 and alignment 4, and takes 4 bytes per element in an array.
    case TYPE_BYTES:
        if (type.m_Parameter > 0xFFFF)
            return false;
        size = uint32_t(type.m_Parameter);
        align = size < 3 ? size : 4;
        return true;
    case TYPE_STRUCT: {
        if (uint32_t(type.m_Parameter) >= m_Structs.GetCount())
            return false;
        // A struct that is still being computed is refused along with a bad one, so a struct that
        // leads back to itself does not count as a valid type.
        const StructMetrics& metrics = GetStructMetrics(type.m_Parameter);
        if (metrics.m_State != kStateKnown)
            return false;
        size = metrics.m_Size;
        align = metrics.m_Align;
        return true;
    }
    // Checks only that the element definition exists. Whether that definition is valid, and
    // whether a chain of them ends, is tested by CheckDeclarations.
    case TYPE_ARRAY:
        if (uint32_t(type.m_Parameter) >= m_Fields.GetCount())
            return false;
        break;
    case TYPE_ENUM:
    case TYPE_ENUM_BITS:
        if (uint32_t(type.m_Parameter) >= m_Enums.GetCount())
            return false;
        break;
    default:
        break;
    }
    size = kPrimitiveSizes[type.m_Type];
    align = kPrimitiveAligns[type.m_Type];
    return true;
}

bool Database::IsValidFieldType(FieldType type) const
{
    uint32_t size, align;
    return GetFieldLayout(type, size, align);
}

uint32_t Database::GetFieldSize(FieldType type) const
{
    // Types of fixed size are answered without looking at their parameter. An enum or array that
    // is not declared yet therefore still has its size, which lets AddFieldDefinition lay out
    // forward references.
    if (FieldType::IsValidCode(type.m_Type) && type.m_Type != TYPE_STRUCT && type.m_Type != TYPE_BYTES)
        return kPrimitiveSizes[type.m_Type];
    uint32_t size, align;
    GetFieldLayout(type, size, align);
    return size;
}

uint32_t Database::GetFieldAlign(FieldType type) const
{
    if (FieldType::IsValidCode(type.m_Type) && type.m_Type != TYPE_STRUCT && type.m_Type != TYPE_BYTES)
        return kPrimitiveAligns[type.m_Type];
    uint32_t size, align;
    GetFieldLayout(type, size, align);
    return align;
}

// The distance between array elements: the size rounded up to the alignment. A struct of size 5
// and alignment 4 has a stride of 8, so that the next element is aligned as well.
uint32_t Database::GetFieldStride(FieldType type) const
{
    return uint32_t(AlignUp(GetFieldSize(type), GetFieldAlign(type)));
}

// The size ends with the last field and is not rounded up to the alignment: a 4-byte field
// followed by a single byte gives 5. Zero stands for an unknown or bad struct, but also for one
// without fields, so it does not prove an error.
uint32_t Database::GetStructSize(int structIndex) const
{
    if (structIndex < 0 || uint32_t(structIndex) >= m_Structs.GetCount())
        return 0;
    const StructMetrics& metrics = GetStructMetrics(structIndex);
    return metrics.m_State == kStateKnown ? metrics.m_Size : 0;
}

uint32_t Database::GetStructAlign(int structIndex) const
{
    if (structIndex < 0 || uint32_t(structIndex) >= m_Structs.GetCount())
        return 0;
    const StructMetrics& metrics = GetStructMetrics(structIndex);
    return metrics.m_State == kStateKnown ? metrics.m_Align : 0;
}

void Database::ForgetBadStructMetrics()
{
    // The flag spares walking the metrics for each array field or enum declared while no struct is
    // known to be bad.
    if (!m_HasBadStructMetrics)
        return;
    // Only a struct found bad can change its answer: a new declaration
    // never makes a complete struct incomplete.
    for (StructMetrics& metrics : m_StructMetrics)
        if (metrics.m_State == kStateBad)
            metrics.m_State = kStateUnknown;
    m_HasBadStructMetrics = false;
}

// Checks structs in table order and stops at the first fault, which it puts into reason. On
// success reason is left as it was. Fields are checked before the layout of their struct, so that
// the message can name the field where possible.
bool Database::CheckDeclarations(CString& reason) const
{
    // What the loader demands of the schema: every struct field's type
    // valid, with the chain of element definitions behind an array field,
    // and every struct laid out.
    auto number = [](int value) { return CString(std::to_string(value).c_str()); };
    // Returns what is wrong with a type, or an empty text. Missing declarations are tested ahead
    // of the general check, which would refuse them too but could not say what is missing. The
    // casts turn a negative parameter into a large number, so it counts as not declared.
    auto describe = [&](FieldType type) {
        if ((type.m_Type == TYPE_ENUM || type.m_Type == TYPE_ENUM_BITS) && uint32_t(type.m_Parameter) >= m_Enums.GetCount())
            return "names enum " + number(type.m_Parameter) + ", which is not declared";
        if (type.m_Type == TYPE_ARRAY && uint32_t(type.m_Parameter) >= m_Fields.GetCount())
            return "names element definition " + number(type.m_Parameter) + ", which is not declared";
        if (type.m_Type == TYPE_STRUCT && uint32_t(type.m_Parameter) >= m_Structs.GetCount())
            return "names struct " + number(type.m_Parameter) + ", which is not declared";
        if (!IsValidFieldType(type))
            return "has type " + number(int(type.m_Type)) + " with parameter " + number(type.m_Parameter) +
                   ", which is not a valid type";
        return CString();
    };
    // Per field definition, as an element definition: 0 unchecked, 1 on the
    // chain being walked, 2 valid. Each is walked once, however many fields
    // lead to it.
    vnstl::vector<uint8_t> elementStates(m_Fields.GetCount(), 0);
    vnstl::vector<uint32_t> chain;
    const uint32_t structCount = m_Structs.GetCount();
    for (uint32_t s = 0; s < structCount; ++s) {
        const StructDefinition& definition = m_Structs[s];
        const char* structName = GetCData(int(definition.m_Name));
        const CString where = CString("struct \"") + (structName ? structName : "?") + "\"";
        // Must be tested before the loop below, which reads the field table at these positions.
        if (uint64_t(definition.m_FirstField) + definition.m_FieldCount > m_Fields.GetCount()) {
            reason = where + ": its fields lie outside the field table";
            return false;
        }
        for (uint32_t f = 0; f < definition.m_FieldCount; ++f) {
            const FieldDefinition& field = m_Fields[definition.m_FirstField + f];
            const char* fieldName = GetCData(int(field.m_Name));
            const CString at = where + " field \"" + (fieldName ? fieldName : "?") + "\" ";
            FieldType type(PrimitiveType(field.m_Type), field.m_Parameter);
            CString fault = describe(type);
            chain.clear();
            // Follows an array field from one element definition to the next until a type that is
            // no array. If a field names definition 5, which is an array of definition 6, which is
            // a number, the chain becomes 5 and 6.
            while (fault.empty() && type.m_Type == TYPE_ARRAY) {
                const uint32_t index = uint32_t(type.m_Parameter);
                // This definition was reached before and its chain ended well, so the rest need
                // not be walked again.
                if (elementStates[index] == 2)
                    break;
                if (elementStates[index] == 1) {
                    fault = "has element definitions that lead back to themselves";
                    break;
                }
                elementStates[index] = 1;
                chain.push_back(index);
                type = FieldType(PrimitiveType(m_Fields[index].m_Type), m_Fields[index].m_Parameter);
                const CString elementFault = describe(type);
                if (!elementFault.empty())
                    fault = "has element definition " + number(int(index)) + " that " + elementFault;
            }
            if (!fault.empty()) {
                reason = at + fault;
                return false;
            }
            // Definitions become valid only once the whole chain has been followed to its end.
            // Marking them earlier would let a loop pass as valid.
            for (uint32_t index : chain)
                elementStates[index] = 2;
        }
        // The fields have passed one by one, so what can still fail here concerns the struct as a
        // whole, such as its size or a field reaching past the end of the last one.
        if (!IsValidFieldType(FieldType(TYPE_STRUCT, int(s)))) {
            reason = where + " does not lay out: it contains itself, a field lies outside it, or it is too large";
            return false;
        }
    }
    return true;
}

// Computes a struct's size and alignment once and keeps them. The result refers to an element of a
// vector that grows with the struct table, so callers should copy what they need before more
// structs are declared and asked about.
const Database::StructMetrics& Database::GetStructMetrics(int structIndex) const
{
    if (uint32_t(structIndex) < m_StructMetrics.size() && m_StructMetrics[uint32_t(structIndex)].m_State >= kStateKnown)
        return m_StructMetrics[uint32_t(structIndex)];
    if (m_StructMetrics.size() < m_Structs.GetCount())
        m_StructMetrics.resize(m_Structs.GetCount());
    if (m_StructMetrics[uint32_t(structIndex)].m_State >= kStateKnown)
        return m_StructMetrics[uint32_t(structIndex)];

    // Depth first over nested structs with a stack of our own, so that deep
    // nesting cannot exhaust the thread's stack. A struct is bad when its
    // fields leave the field table, a field type is invalid, a field lies
    // outside the struct, the nesting has a cycle or the size is absurd.
    struct Frame {
        uint32_t m_Struct;
        uint32_t m_Next;
    };
    vnstl::vector<Frame> stack;
    stack.push_back(Frame{uint32_t(structIndex), 0});
    // Marks the struct as being on the stack. Meeting this state again from a nested field means
    // that the nesting leads back to itself.
    m_StructMetrics[uint32_t(structIndex)].m_State = kStateComputing;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        StructMetrics& metrics = m_StructMetrics[frame.m_Struct];
        const StructDefinition& definition = m_Structs[frame.m_Struct];
        bool bad = uint64_t(definition.m_FirstField) + definition.m_FieldCount > m_Fields.GetCount();
        bool descended = false;
        // Goes through the fields from where this frame stopped. Leaving to compute a nested
        // struct does not advance m_Next, so the same field is looked at again afterwards, and by
        // then its struct is known or bad.
        while (!bad && frame.m_Next < definition.m_FieldCount) {
            const FieldDefinition& field = m_Fields[definition.m_FirstField + frame.m_Next];
            if (field.m_Type == TYPE_STRUCT && field.m_Parameter < m_Structs.GetCount()) {
                const uint8_t state = m_StructMetrics[field.m_Parameter].m_State;
                if (state == kStateUnknown) {
                    m_StructMetrics[field.m_Parameter].m_State = kStateComputing;
                    // Adding a frame may move the stack's storage, so the reference to the current
                    // frame must not be used after this. The break and the continue below lead
                    // straight back to fetching the top frame afresh.
                    stack.push_back(Frame{field.m_Parameter, 0});
                    descended = true;
                    break;
                }
                // Either the nested struct is bad, which makes this one bad too, or it is still
                // being computed further down the stack, which is a cycle.
                if (state != kStateKnown)
                    bad = true;
            }
            ++frame.m_Next;
        }
        if (descended)
            continue;
        if (!bad) {
            // All nested structs are known: lay the fields out.
            uint64_t size = 0;
            // A struct without fields gets size 0 and alignment 1, so that rounding up to its
            // alignment still works.
            uint32_t align = definition.m_FieldCount ? 0 : 1;
            for (uint32_t i = 0; i < definition.m_FieldCount && !bad; ++i) {
                const FieldDefinition& field = m_Fields[definition.m_FirstField + i];
                const FieldType type(PrimitiveType(field.m_Type), field.m_Parameter);
                uint32_t fieldSize, fieldAlign;
                // For a nested struct this comes back to GetStructMetrics, which returns at once
                // because the loop above left no nested struct unknown. The recursion therefore
                // stays shallow, and the vector is not resized while a reference into it is in
                // use.
                if (!GetFieldLayout(type, fieldSize, fieldAlign)) {
                    bad = true;
                    break;
                }
                align = std::max(align, fieldAlign);
                // Each turn replaces the size, so it ends as the end of the last field in the
                // list, not as the greatest end.
                size = uint64_t(field.m_Offset) + fieldSize;
            }
            // No field may reach past the end of the last one. With 8 bytes at offset 0 and a last
            // field of 2 bytes at offset 4, the size is 6 and the first field ends at 8, so the
            // struct is bad. Without this check, writing that field would go past the memory given
            // to the struct.
            for (uint32_t i = 0; i < definition.m_FieldCount && !bad; ++i) {
                const FieldDefinition& field = m_Fields[definition.m_FirstField + i];
                const FieldType type(PrimitiveType(field.m_Type), field.m_Parameter);
                if (uint64_t(field.m_Offset) + GetFieldSize(type) > size)
                    bad = true;
            }
            if (size >= kMaxObjectData)
                bad = true;
            metrics.m_Size = uint32_t(size);
            metrics.m_Align = align;
        }
        // The size and alignment may hold partial results for a bad struct, so readers must test
        // the state before using them.
        metrics.m_State = bad ? kStateBad : kStateKnown;
        m_HasBadStructMetrics = m_HasBadStructMetrics || bad;
        stack.pop_back();
    }
    return m_StructMetrics[uint32_t(structIndex)];
}

// ---- Initial values ----------------------------------------------------------

void Database::InitializeValue(uint8_t* value, FieldType type)
{
    // Writes the starting value of one field or element.
    switch (type.m_Type) {
    case TYPE_OBJECT:
    case TYPE_ARRAY:
        // References start at -1, since zero would name object 0, the root.
        StoreValue<int32_t>(value, -1);
        break;
    case TYPE_STRUCT:
        InitializeStruct(value, type.m_Parameter);
        break;
    default:
        std::memset(value, 0, GetFieldSize(type));
        break;
    }
}

// Sets the fields of a struct and of the structs nested in it, leaving the padding between them
// untouched. The validity check also rules out cycles, so the walk ends. Its own stack keeps deep
// nesting from using up the thread's stack.
void Database::InitializeStruct(uint8_t* body, int structIndex)
{
    if (!IsValidFieldType(FieldType(TYPE_STRUCT, structIndex)))
        return;
    struct Frame {
        uint8_t* m_Body;
        uint32_t m_Struct;
        uint32_t m_Next;
    };
    vnstl::vector<Frame> stack;
    stack.push_back(Frame{body, uint32_t(structIndex), 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const StructDefinition& definition = m_Structs[frame.m_Struct];
        if (frame.m_Next >= definition.m_FieldCount) {
            stack.pop_back();
            continue;
        }
        // The position is advanced and the field's address worked out before a nested frame is
        // pushed, because the push may move the frames and leave this reference dangling.
        const FieldDefinition& field = m_Fields[definition.m_FirstField + frame.m_Next++];
        const FieldType type(PrimitiveType(field.m_Type), field.m_Parameter);
        uint8_t* value = frame.m_Body + field.m_Offset;
        if (type.m_Type == TYPE_STRUCT)
            stack.push_back(Frame{value, field.m_Parameter, 0});
        else
            InitializeValue(value, type);
    }
}

// Keeps one ready body per struct, so that creating many objects of a struct copies bytes instead
// of visiting the fields each time. The returned reference points into a vector that may grow on a
// later call, so it is meant for immediate use.
const vnstl::vector<uint8_t>& Database::GetInitialBody(int structIndex)
{
    static const vnstl::vector<uint8_t> s_None;
    if (structIndex < 0 || uint32_t(structIndex) >= m_Structs.GetCount())
        return s_None;
    if (m_InitialBodies.size() <= uint32_t(structIndex))
        m_InitialBodies.resize(m_Structs.GetCount());
    InitialBody& entry = m_InitialBodies[uint32_t(structIndex)];
    if (!entry.m_Made) {
        // Set before the layout is known, so a struct that does not lay out keeps an empty body.
        // CreateObject compares the sizes and sets the fields directly when they differ.
        entry.m_Made = true;
        uint32_t size = 0, align = 0;
        if (GetFieldLayout(FieldType(TYPE_STRUCT, structIndex), size, align)) {
            // Padding gets the same fill byte as newly grown object data, so an object copied from
            // this body has the same bytes as one set field by field.
            entry.m_Bytes.assign(size, decltype(m_ObjectData)::kFillByte);
            InitializeStruct(entry.m_Bytes.data(), structIndex);
        }
    }
    return entry.m_Bytes;
}

void Database::InitializeArrayElements(uint8_t* first, FieldType type, uint32_t stride, uint32_t count)
{
    if (count == 0)
        return;
    // Every element starts alike: the first is copied, its padding left alone.
    InitializeValue(first, type);
    const uint32_t size = GetFieldSize(type);
    // Most elements are one value of 4 or 8 bytes (references, numbers):
    // copied by a move of that width rather than a call each.
    switch (size) {
    case 4:
        for (uint32_t i = 1; i < count; ++i)
            std::memcpy(first + uint64_t(i) * stride, first, 4);
        break;
    case 8:
        for (uint32_t i = 1; i < count; ++i)
            std::memcpy(first + uint64_t(i) * stride, first, 8);
        break;
    default:
        for (uint32_t i = 1; i < count; ++i)
            std::memcpy(first + uint64_t(i) * stride, first, size);
        break;
    }
}

// ---- Objects -------------------------------------------------------------------

uint32_t Database::GetObjectHeaderSize(uint32_t kind)
{
    // An unknown kind gives 0, which no real header size equals, so callers can use it as the sign
    // of a bad header.
    switch (kind) {
    case binary::OBJECT_STRUCTURED:
        return binary::kStructuredObjectHeaderSize;
    case binary::OBJECT_UNSTRUCTURED:
        return binary::kUnstructuredObjectHeaderSize;
    case binary::OBJECT_ARRAY:
        return binary::kArrayObjectHeaderSize;
    default:
        return 0;
    }
}

// Gives null when the range does not lie inside the object data. The methods below rely on that
// when they follow offsets and sizes read from stored records.
uint8_t* Database::GetObjectData(uint64_t offset, uint64_t size)
{
    return m_ObjectData.GetRange(offset, size);
}

// Finds the whole extent of an object, header included, from what its first bytes say. The size
// may already be written when the range check fails, so callers must judge by the pointer alone.
uint8_t* Database::GetObjectBytes(const ObjectHeaderDefinition* header, uint32_t& size)
{
    if (!header)
        return nullptr;
    const uint32_t offset = header->GetOffset();
    switch (header->GetKind()) {
    case binary::OBJECT_STRUCTURED: {
        const uint8_t* start = GetObjectData(offset, binary::kStructuredObjectHeaderSize);
        if (!start)
            return nullptr;
        // A structured object begins with the 16-bit index of its struct, and the struct's layout
        // gives the length of the rest.
        const FieldType type(TYPE_STRUCT, LoadValue<uint16_t>(start));
        if (!IsValidFieldType(type))
            return nullptr;
        size = binary::kStructuredObjectHeaderSize + GetFieldSize(type);
        return GetObjectData(offset, size);
    }
    case binary::OBJECT_UNSTRUCTURED: {
        const uint8_t* start = GetObjectData(offset, binary::kUnstructuredObjectHeaderSize);
        if (!start)
            return nullptr;
        // The used size is stored in the object itself and counts its header, so a smaller value
        // cannot be right.
        size = LoadValue<uint16_t>(start + 2);
        if (size < binary::kUnstructuredObjectHeaderSize)
            return nullptr;
        return GetObjectData(offset, size);
    }
    case binary::OBJECT_ARRAY: {
        const uint8_t* start = GetObjectData(offset, binary::kArrayObjectHeaderSize);
        if (!start)
            return nullptr;
        const auto array = LoadValue<ArrayObjectDefinition>(start);
        const FieldType type = ElementTypeOf(array);
        if (!IsValidFieldType(type))
            return nullptr;
        // Worked out in 64 bits: a count of 0x20000000 with a stride of 8 would come to 0 in 32
        // bits and make a huge array look empty.
        const uint64_t total = binary::kArrayObjectHeaderSize + uint64_t(array.m_Count) * GetFieldStride(type);
        if (total >= kMaxObjectData)
            return nullptr;
        size = uint32_t(total);
        return GetObjectData(offset, size);
    }
    default:
        return nullptr;
    }
}

// Reserves space at the end of the object data. The bias is the number of bytes ahead of the place
// that must be aligned. With the end at 9, a bias of 2 and alignment 4, the object starts at 10
// and what follows its first two bytes lies at 12.
uint32_t Database::AllocateObjectData(uint32_t size, uint32_t alignment, uint32_t bias)
{
    const uint32_t end = m_ObjectData.GetCount();
    const uint64_t offset = AlignUp(uint64_t(end) + bias, alignment) - bias;
    if (offset + size >= kMaxObjectData)
        return ExtendableArray<uint8_t>::kNoOffset;
    // The growth covers both the object and the padding ahead of it, here measured from the old
    // end.
    m_ObjectData.Grow(uint32_t(offset + size - end));
    return uint32_t(offset);
}

// An object's index is its position in the header table, so headers are appended and the order
// must not change. The creating methods write the object's bytes first, so that the index never
// names an object without contents.
int Database::AddObjectHeader(uint32_t kind, uint32_t offset)
{
    ObjectHeaderDefinition header;
    header.Set(kind, offset);
    if (m_ObjectHeaders.GetCount() >= uint32_t(INT32_MAX))
        return -1;
    const int index = int(m_ObjectHeaders.Append(header));
    // A reader may have found no object at this index before.
    NoteObjectWrite(index);
    return index;
}

// Gives the object a stamp higher than any handed out before by this clock, so that a later write
// can be told from an earlier one. An index outside the table, such as the -1 of the overloads
// that do not know their object, raises the stamp that stands for all objects.
void Database::NoteObjectWrite(int index)
{
    const uint64_t stamp = ++m_StampClock;
    if (index < 0 || uint32_t(index) >= m_ObjectHeaders.GetCount()) {
        m_WholeWriteStamp = stamp;
        return;
    }
    // Objects are made one after another: a new one's stamp is nearly
    // always the next, which an append keeps out of the resize's call.
    if (size_t(index) == m_ObjectWriteStamps.size()) {
        m_ObjectWriteStamps.push_back(stamp);
        return;
    }
    // Objects skipped over by this growth get stamp 0, below the first stamp the clock hands out.
    if (size_t(index) > m_ObjectWriteStamps.size())
        m_ObjectWriteStamps.resize(size_t(index) + 1, 0);
    m_ObjectWriteStamps[size_t(index)] = stamp;
}

Object Database::CreateObject()
{
    const uint32_t offset = AllocateObjectData(binary::kUnstructuredObjectHeaderSize, 2, 0);
    if (offset == ExtendableArray<uint8_t>::kNoOffset)
        return Object();
    uint8_t* bytes = GetObjectData(offset, binary::kUnstructuredObjectHeaderSize);
    // A new unstructured object holds a count of zero entries and a used size that covers just its
    // header.
    StoreValue<uint16_t>(bytes, 0);
    StoreValue<uint16_t>(bytes + 2, uint16_t(binary::kUnstructuredObjectHeaderSize));
    const int index = AddObjectHeader(binary::OBJECT_UNSTRUCTURED, offset);
    if (index < 0)
        return Object();
    return Object(*this, index, -1, 0);
}

Object Database::CreateObject(const Struct& definition)
{
    const FieldType type(TYPE_STRUCT, definition.GetIndex());
    uint32_t size = 0, align = 0;
    // A struct is known by its index alone, and the same index in another database may mean a
    // different struct, so handles from elsewhere are refused.
    if (definition.GetDatabase() != this || !GetFieldLayout(type, size, align))
        return Object();
    // The bias puts the body on the struct's alignment rather than the header. The alignment is at
    // least 2 because the header holds a 16-bit index.
    const uint32_t offset = AllocateObjectData(binary::kStructuredObjectHeaderSize + size, std::max(2u, align),
                                               binary::kStructuredObjectHeaderSize);
    if (offset == ExtendableArray<uint8_t>::kNoOffset)
        return Object();
    uint8_t* bytes = GetObjectData(offset, binary::kStructuredObjectHeaderSize + size);
    StoreValue<uint16_t>(bytes, uint16_t(definition.GetIndex()));
    // The new bytes hold the fill byte: so does the initial body's padding.
    const vnstl::vector<uint8_t>& initial = GetInitialBody(definition.GetIndex());
    // An empty body has no bytes to copy from (its data pointer may be null).
    if (size != 0 && initial.size() == size)
        std::memcpy(bytes + binary::kStructuredObjectHeaderSize, initial.data(), size);
    else
        InitializeStruct(bytes + binary::kStructuredObjectHeaderSize, definition.GetIndex());
    const int index = AddObjectHeader(binary::OBJECT_STRUCTURED, offset);
    if (index < 0)
        return Object();
    return Object(*this, index, definition.GetIndex(), 0);
}

// Places an object whose bytes, header included, are already complete. The contents are copied as
// they come, so the caller must have written a struct index of this database at the front.
int Database::CreateStructuredObject(uint32_t align, const vnstl::vector<uint8_t>& object)
{
    constexpr uint32_t headerSize = binary::kStructuredObjectHeaderSize;
    const uint32_t end = m_ObjectData.GetCount();
    // The same placement as in AllocateObjectdata would give, worked out here so that the bytes
    // can be appended in one step instead of being filled first and then overwritten.
    const uint64_t offset = AlignUp(uint64_t(end) + headerSize, std::max(2u, align)) - headerSize;
    if (object.size() < headerSize || offset + object.size() >= kMaxObjectData)
        return -1;
    // The padding holds the fill byte, as AllocateObjectData leaves it.
    m_ObjectData.Append(object.data(), uint32_t(object.size()), uint32_t(offset - end));
    return AddObjectHeader(binary::OBJECT_STRUCTURED, uint32_t(offset));
}

Array Database::CreateArray(FieldType elementType, int count)
{
    if (count < 0 || !IsValidFieldType(elementType))
        return Array();
    const uint32_t stride = GetFieldStride(elementType);
    const uint64_t body = uint64_t(uint32_t(count)) * stride;
    // The count is limited apart from the size in bytes, because elements without any bytes, such
    // as an empty struct, have stride 0 and would let any count through.
    if (body >= kMaxObjectData || uint32_t(count) >= kMaxObjectData)
        return Array();
    // The place behind the header must suit the elements and the header's own count field, so the
    // larger of both alignments is used.
    const uint32_t alignment = std::max(GetFieldAlign(elementType), uint32_t(ArrayObjectDefinition::Alignment));
    const uint32_t offset = AllocateObjectData(binary::kArrayObjectHeaderSize + uint32_t(body), alignment,
                                               binary::kArrayObjectHeaderSize);
    if (offset == ExtendableArray<uint8_t>::kNoOffset)
        return Array();
    uint8_t* bytes = GetObjectData(offset, binary::kArrayObjectHeaderSize + body);
    StoreValue(bytes, ArrayObjectDefinition{uint16_t(elementType.m_Type), uint16_t(elementType.m_Parameter),
                                            uint32_t(count)});
    InitializeArrayElements(bytes + binary::kArrayObjectHeaderSize, elementType, stride, uint32_t(count));
    const int index = AddObjectHeader(binary::OBJECT_ARRAY, offset);
    if (index < 0)
        return Array();
    return Array(*this, index);
}

Array Database::CreateArray(const Struct& definition, int count)
{
    if (definition.GetDatabase() != this)
        return Array();
    return CreateArray(FieldType(TYPE_STRUCT, definition.GetIndex()), count);
}

// Gives a handle for a structured or unstructured object. An array gives an empty handle here,
// since those are reached through GetArray.
Object Database::GetObject(int index)
{
    const ObjectHeaderDefinition* header = GetObjectHeader(index);
    if (!header)
        return Object();
    switch (header->GetKind()) {
    case binary::OBJECT_UNSTRUCTURED:
        return Object(*this, index, -1, 0);
    case binary::OBJECT_STRUCTURED: {
        // Stays -1 for an object that is no longer alive: the handle is still made, but it names
        // no struct, and the struct index in the object's bytes is not read.
        int structIndex = -1;
        // The entry in hand says whether the object lives, without a
        // second look-up of the table.
        if (IsAliveEntry(index, *header)) {
            if (const uint8_t* start = GetObjectData(header->GetOffset(), binary::kStructuredObjectHeaderSize))
                structIndex = LoadValue<uint16_t>(start);
            if (!IsValidFieldType(FieldType(TYPE_STRUCT, structIndex)))
                return Object();
        }
        return Object(*this, index, structIndex, 0);
    }
    default:
        return Object();
    }
}

Array Database::GetArray(int index)
{
    return Array(*this, index);
}

// ---- Fields of objects ---------------------------------------------------------

uint8_t* Database::GetStructuredObjectField(const ObjectHeaderDefinition* header, int structIndex, int position,
                                            int nameIndex, FieldDefinition* definition)
{
    // Finds a named field of a struct that lies at a given position behind the object's header.
    // The position is 0 for the object's own struct and larger for a nested struct or an array
    // element.
    if (!header || position < 0 || nameIndex < 0 || !IsValidFieldType(FieldType(TYPE_STRUCT, structIndex)))
        return nullptr;
    // The header's length depends on the kind, as the struct may lie in an array as well as in a
    // structured object.
    const uint32_t headerSize = GetObjectHeaderSize(header->GetKind());
    if (headerSize == 0)
        return nullptr;
    const StructDefinition& structDefinition = m_Structs[uint32_t(structIndex)];
    for (uint32_t i = 0; i < structDefinition.m_FieldCount; ++i) {
        const FieldDefinition& field = m_Fields[structDefinition.m_FirstField + i];
        if (field.m_Name != nameIndex)
            continue;
        const FieldType type(PrimitiveType(field.m_Type), field.m_Parameter);
        // The offset is summed in 64 bits so that it cannot wrap round to a place inside the data.
        // The definition is filled in only when the value could be reached.
        uint8_t* value = GetObjectData(uint64_t(header->GetOffset()) + headerSize + uint32_t(position) + field.m_Offset,
                                       GetFieldSize(type));
        if (value && definition)
            *definition = field;
        return value;
    }
    return nullptr;
}

uint8_t* Database::GetUnstructuredObjectField(const ObjectHeaderDefinition* header, int nameIndex,
                                              FieldDefinition* definition, uint32_t* entryHint)
{
    return GetUnstructuredObjectField(-1, header, nameIndex, definition, entryHint);
}

// Finds an entry by name in up to three ways: at the offset the caller remembers from an earlier
// read, in the entries kept for the object when its index is given, or by walking the object's
// bytes. The caller's definition and hint are written only on success.
uint8_t* Database::GetUnstructuredObjectField(int objectIndex, const ObjectHeaderDefinition* header, int nameIndex,
                                              FieldDefinition* definition, uint32_t* entryHint)
{
    // kRemovedName marks entries that were removed, so it and higher values cannot be searched for
    // as names.
    if (!header || header->GetKind() != binary::OBJECT_UNSTRUCTURED || nameIndex < 0 ||
        nameIndex >= FieldDefinition::kRemovedName)
        return nullptr;
    uint32_t used = 0;
    uint8_t* bytes = GetObjectBytes(header, used);
    if (!bytes)
        return nullptr;
    EntryIterator entries(*this, bytes, header->GetOffset(), used);
    UnstructuredEntry entry;
    const auto found = [&](const FieldDefinition& field, uint32_t entryOffset, uint32_t valueOffset) {
        if (definition)
            *definition = field;
        if (entryHint)
            *entryHint = entryOffset;
        return bytes + valueOffset;
    };
    // The entry before the hinted one never gains this name (new entries
    // are appended), so the hinted entry is still the first of the name.
    if (entryHint && *entryHint != 0 && entries.At(*entryHint, entry) && entry.m_Definition.m_Name == nameIndex)
        return found(entry.m_Definition, entry.m_EntryOffset, entry.m_ValueOffset);
    if (objectIndex >= 0) {
        for (const KeptEntry& kept : GetKeptEntries(objectIndex, *header, bytes, used).m_Entries) {
            if (kept.m_Definition.m_Name == nameIndex)
                return found(kept.m_Definition, kept.m_EntryOffset, kept.m_ValueOffset);
        }
        return nullptr;
    }
    // Without an object index there is no key under which the entries could be kept, so the object
    // is walked on each such call.
    while (entries.Next(entry)) {
        if (entry.m_Definition.m_Name == nameIndex)
            return found(entry.m_Definition, entry.m_EntryOffset, entry.m_ValueOffset);
    }
    return nullptr;
}

const Database::KeptEntries& Database::GetKeptEntries(int objectIndex, const ObjectHeaderDefinition& header,
                                                      const uint8_t* bytes, uint32_t used)
{
    const uint32_t offset = header.GetOffset();
    if (const KeptEntries* kept = FindHeldKeptEntries(objectIndex, offset, used))
        return *kept;
    return KeepEntries(objectIndex, offset, bytes, used);
}

Database::KeptEntries* Database::FindHeldKeptEntries(int objectIndex, uint32_t offset, uint32_t used)
{
    // Kept entries hold while nothing they were read from has changed. Moving an object changes
    // its offset, and adding an entry changes its used size. Removing an entry changes neither,
    // which is why removal drops them itself or, without an object index, raises m_EntryChanges.
    const auto holds = [&](const KeptEntries& kept) {
        return kept.m_Object == objectIndex && kept.m_EntryChanges == m_EntryChanges && kept.m_Offset == offset &&
               kept.m_Used == used;
    };
    // Reads mostly follow each other in one object.
    if (holds(m_KeptEntries[m_LastKeptEntries]))
        return &m_KeptEntries[m_LastKeptEntries];
    for (uint32_t i = 0; i < m_KeptEntries.size(); ++i) {
        if (holds(m_KeptEntries[i])) {
            m_LastKeptEntries = i;
            return &m_KeptEntries[i];
        }
    }
    return nullptr;
}

// The mark -1 matches no later search, because searches are made only for an index of zero or
// more.
void Database::DropKeptEntries(int objectIndex)
{
    for (KeptEntries& kept : m_KeptEntries) {
        if (kept.m_Object == objectIndex)
            kept.m_Object = -1;
    }
}

// Walks an object once and keeps its live entries in one of a fixed set of slots. The reference
// stays good only until the slot is used again, so callers read from it at once.
const Database::KeptEntries& Database::KeepEntries(int objectIndex, uint32_t offset, const uint8_t* bytes,
                                                   uint32_t used)
{
    // The object's own slot when it has one (its entries changed), else the
    // next in turn.
    uint32_t slot = m_NextKeptEntries;
    bool own = false;
    for (uint32_t i = 0; i < m_KeptEntries.size(); ++i) {
        if (m_KeptEntries[i].m_Object == objectIndex) {
            slot = i;
            own = true;
            break;
        }
    }
    // The turn moves on only when a new object takes a slot. An object that is read again after a
    // change uses its own slot and pushes nobody else out.
    if (!own)
        m_NextKeptEntries = (m_NextKeptEntries + 1) % uint32_t(m_KeptEntries.size());
    m_LastKeptEntries = slot;
    KeptEntries& kept = m_KeptEntries[slot];
    kept.m_Object = objectIndex;
    kept.m_EntryChanges = m_EntryChanges;
    kept.m_Offset = offset;
    kept.m_Used = used;
    kept.m_Entries.clear();
    EntryIterator entries(*this, bytes, offset, used);
    UnstructuredEntry entry;
    // Removed entries never match a name, so only live ones are kept.
    while (entries.Next(entry)) {
        if (entry.IsLive())
            kept.m_Entries.push_back(KeptEntry{entry.m_Definition, entry.m_EntryOffset, entry.m_ValueOffset});
    }
    // A walk that stopped at a damaged entry did not see the end of the object.
    // AddUnstructuredObjectField must then not append to this list, as a new walk would not reach
    // the added entry either.
    kept.m_Complete = !entries.IsDamaged();
    return kept;
}

// Counts live entries only, so removing an entry lowers the index of those behind it. The object
// is walked from the start each time, which makes going through an object by index slow for long
// objects.
uint8_t* Database::GetUnstructuredObjectFieldByIndex(const ObjectHeaderDefinition* header, int index,
                                                     FieldDefinition* definition)
{
    if (!header || header->GetKind() != binary::OBJECT_UNSTRUCTURED || index < 0)
        return nullptr;
    uint32_t used = 0;
    uint8_t* bytes = GetObjectBytes(header, used);
    if (!bytes)
        return nullptr;
    EntryIterator entries(*this, bytes, header->GetOffset(), used);
    UnstructuredEntry entry;
    int live = 0;
    while (entries.Next(entry)) {
        if (!entry.IsLive())
            continue;
        if (live++ == index) {
            if (definition)
                *definition = entry.m_Definition;
            return bytes + entry.m_ValueOffset;
        }
    }
    return nullptr;
}

// Reads the stored count of live entries instead of walking the object, so it depends on adding
// and removing keeping that count right.
int Database::GetUnstructuredObjectFieldCount(const ObjectHeaderDefinition* header)
{
    if (!header || header->GetKind() != binary::OBJECT_UNSTRUCTURED)
        return 0;
    const uint8_t* start = GetObjectData(header->GetOffset(), binary::kUnstructuredObjectHeaderSize);
    return start ? LoadValue<uint16_t>(start) : 0;
}

uint8_t* Database::AddUnstructuredObjectField(ObjectHeaderDefinition* header, int nameIndex, FieldType type)
{
    // Without its object, every object's write stamp rises.
    return AddUnstructuredObjectField(-1, header, nameIndex, type);
}

// Appends an entry, a field definition followed by its value, and returns the value's address, or
// null. The object may move, in which case its header gets the new offset and addresses taken
// inside it before no longer hold. Names are not checked for duplicates here, and the value itself
// is not written.
uint8_t* Database::AddUnstructuredObjectField(int objectIndex, ObjectHeaderDefinition* header, int nameIndex, FieldType type)
{
    CountObjectWrite(objectIndex);
    // An entry added through its object's index leaves the other objects'
    // entries as they were: only that object's kept entries change (below),
    // so that filling a new object entry by entry does not walk every other
    // object read meanwhile again.
    if (objectIndex < 0)
        ++m_EntryChanges;
    if (!header || header->GetKind() != binary::OBJECT_UNSTRUCTURED || nameIndex < 0 ||
        nameIndex >= FieldDefinition::kRemovedName || !IsValidFieldType(type) || type.m_Parameter > 0xFFFF)
        return nullptr;
    uint32_t used = 0;
    const uint8_t* bytes = GetObjectBytes(header, used);
    if (!bytes)
        return nullptr;
    const uint32_t base = header->GetOffset();
    const uint16_t live = LoadValue<uint16_t>(bytes);
    // The count of live entries has 16 bits, so one more would wrap it to zero.
    if (live == 0xFFFF)
        return nullptr;
    const uint32_t entryOffset = EntryIterator::NextEntryOffset(base, used);
    // Alignment counts from the start of the object data, while the stored offset counts from the
    // object. With the object at 6, the entry at 4 and a definition of 8 bytes, the value could
    // start at 18, is moved to 20, and is stored as 14.
    const uint64_t valueOffset =
        AlignUp(uint64_t(base) + entryOffset + sizeof(FieldDefinition), GetFieldAlign(type)) - base;
    const uint64_t newUsed = valueOffset + GetFieldSize(type);
    // A move needs the object's new size plus up to 3 bytes of padding.
    if (newUsed > kMaxUnstructuredSize || uint64_t(m_ObjectData.GetCount()) + newUsed + 3 >= kMaxObjectData)
        return nullptr;
    // The entries kept of this object, when they still hold and the walk
    // reached the end: the entry added is the next a walk finds. Entries
    // kept otherwise never hold again, as the object's used size grows.
    KeptEntries* kept = objectIndex >= 0 ? FindHeldKeptEntries(objectIndex, base, used) : nullptr;
    if (kept && !kept->m_Complete)
        kept = nullptr;
    // The bias keeps the object's place modulo 4, because the padding between its entries was
    // worked out for that place. An object at 6 gives a bias of 2, and a new offset that is a
    // multiple of 4 after adding 2 again leaves 2 as its remainder.
    const uint32_t offset = m_ObjectData.Realloc(base, used, uint32_t(newUsed), 4, (4 - base % 4) % 4);
    if (offset == m_ObjectData.kNoOffset)
        return nullptr;
    // From here on the object is reached through its new offset. The pointer read before the
    // growth may belong to its old place.
    header->SetOffset(offset);
    uint8_t* object = GetObjectData(offset, newUsed);
    StoreValue<uint16_t>(object, uint16_t(live + 1));
    StoreValue<uint16_t>(object + 2, uint16_t(newUsed));
    StoreValue(object + entryOffset, FieldDefinition{uint16_t(nameIndex), uint16_t(type.m_Type),
                                                     uint16_t(valueOffset), uint16_t(type.m_Parameter)});
    if (kept) {
        // A move keeps the place modulo 4, every field's greatest alignment,
        // so the entries before lie where they lay; the new one is checked
        // as a walk checks it.
        kept->m_Offset = offset;
        kept->m_Used = uint32_t(newUsed);
        const EntryIterator entries(*this, object, offset, uint32_t(newUsed));
        UnstructuredEntry entry;
        if (object && entries.At(entryOffset, entry))
            kept->m_Entries.push_back(KeptEntry{entry.m_Definition, entry.m_EntryOffset, entry.m_ValueOffset});
        else
            kept->m_Complete = false;
    }
    return object + valueOffset;
}

bool Database::RemoveUnstructuredObjectField(ObjectHeaderDefinition* header, int nameIndex)
{
    // Without its object, every object's write stamp rises.
    return RemoveUnstructuredObjectField(-1, header, nameIndex);
}

// Removes by overwriting the entry's name, so the object keeps its size and the other entries
// their offsets. The space is not reused by this method. The stamp rises even when nothing is
// found.
bool Database::RemoveUnstructuredObjectField(int objectIndex, ObjectHeaderDefinition* header, int nameIndex)
{
    CountObjectWrite(objectIndex);
    // Without the object's index it is not known whose kept entries changed, so raising the
    // counter makes all of them stale. With the index only that object's entries are dropped.
    if (objectIndex < 0)
        ++m_EntryChanges;
    else
        DropKeptEntries(objectIndex);
    if (!header || header->GetKind() != binary::OBJECT_UNSTRUCTURED || nameIndex < 0 ||
        nameIndex >= FieldDefinition::kRemovedName)
        return false;
    uint32_t used = 0;
    uint8_t* bytes = GetObjectBytes(header, used);
    if (!bytes)
        return false;
    EntryIterator entries(*this, bytes, header->GetOffset(), used);
    UnstructuredEntry entry;
    // A damaged save may hold the name twice, and reads find its first live
    // entry: removing only that one would uncover the next, so that an entry
    // removed (or retyped, which adds the new one at the end) would still
    // read the older value.
    bool removed = false;
    while (entries.Next(entry)) {
        if (entry.m_Definition.m_Name != nameIndex)
            continue;
        StoreValue<uint16_t>(bytes + entry.m_EntryOffset, FieldDefinition::kRemovedName);
        const uint16_t live = LoadValue<uint16_t>(bytes);
        // A damaged object may hold fewer in its count than it has live entries, so the count
        // stops at 0 instead of wrapping to 65535.
        StoreValue<uint16_t>(bytes, uint16_t(live ? live - 1 : 0));
        removed = true;
    }
    return removed;
}

// Turns an address inside an object into its distance from the end of the object's header, the
// form in which handles and field lookups name a place. The pointer must belong to this object.
// Zero is returned for an object that cannot be found, and also for the first byte of its data.
int Database::GetObjectDataOffset(int objectIndex, const void* pointer)
{
    const ObjectHeaderDefinition* header = GetObjectHeader(objectIndex);
    if (!header)
        return 0;
    const uint32_t headerSize = GetObjectHeaderSize(header->GetKind());
    const uint8_t* start = GetObjectData(header->GetOffset(), headerSize);
    if (!start)
        return 0;
    return int(static_cast<const uint8_t*>(pointer) - (start + headerSize));
}

// Copies the bytes of the struct a handle names, which may be nested in an object. The destination
// must have room for the struct's size. References are copied as plain indexes, so they mean the
// same only within this database.
bool Database::CopyStructuredObjectData(void* destination, const Object& handle)
{
    if (handle.GetDatabase() != this || !handle.IsValid() || handle.GetDataOffset() < 0)
        return false;
    const FieldType type(TYPE_STRUCT, handle.GetStructIndex());
    if (!IsValidFieldType(type))
        return false;
    const ObjectHeaderDefinition* header = GetObjectHeader(handle.GetObjectIndex());
    const uint32_t size = GetFieldSize(type);
    const uint8_t* source = GetObjectData(
        uint64_t(header->GetOffset()) + GetObjectHeaderSize(header->GetKind()) + uint32_t(handle.GetDataOffset()), size);
    if (!source)
        return false;
    // The destination may be the same struct or overlap it.
    std::memmove(destination, source, size);
    return true;
}

// ---- Arrays ----------------------------------------------------------------------

uint32_t Database::GetArrayCount(const ObjectHeaderDefinition* header)
{
    if (!header || header->GetKind() != binary::OBJECT_ARRAY)
        return 0;
    uint32_t size = 0;
    // Going through GetObjectBytes means that a count whose elements would not fit the object data
    // is answered with 0, so a loop over the result stays inside the data.
    const uint8_t* bytes = GetObjectBytes(header, size);
    return bytes ? LoadValue<ArrayObjectDefinition>(bytes).m_Count : 0;
}

bool Database::ResizeArray(ObjectHeaderDefinition* header, int count)
{
    // Without its object, every object's write stamp rises.
    return ResizeArray(-1, header, count);
}

// Changes the number of elements, and growing may move the array and change its header's offset.
// Addresses of elements taken earlier must not be used after a growth. Elements that stay keep
// their values and their order.
bool Database::ResizeArray(int objectIndex, ObjectHeaderDefinition* header, int count)
{
    CountObjectWrite(objectIndex);
    if (!header || header->GetKind() != binary::OBJECT_ARRAY || count < 0)
        return false;
    uint32_t size = 0;
    const uint8_t* bytes = GetObjectBytes(header, size);
    if (!bytes)
        return false;
    const auto array = LoadValue<ArrayObjectDefinition>(bytes);
    const FieldType type = ElementTypeOf(array);
    const uint32_t oldCount = array.m_Count;
    const uint32_t newCount = uint32_t(count);
    const uint32_t base = header->GetOffset();
    // Shrinking lowers the count and leaves the bytes in place. If the array grows again, the
    // elements beyond the smaller count are given starting values and do not show their old
    // contents.
    if (newCount <= oldCount) {
        // The count lies 4 bytes into the header, behind the 16-bit element type and the 16-bit
        // parameter.
        StoreValue<uint32_t>(GetObjectData(base, binary::kArrayObjectHeaderSize) + 4, newCount);
        return true;
    }
    const uint32_t stride = GetFieldStride(type);
    const uint64_t newSize = binary::kArrayObjectHeaderSize + uint64_t(newCount) * stride;
    const uint32_t alignment = std::max(GetFieldAlign(type), uint32_t(ArrayObjectDefinition::Alignment));
    // Allows for the case that the array has to be placed anew at the end, where it needs its full
    // new size and some padding on top of the data already there.
    if (newCount >= kMaxObjectData || uint64_t(m_ObjectData.GetCount()) + newSize + alignment >= kMaxObjectData)
        return false;
    const uint32_t offset = m_ObjectData.Realloc(base, size, uint32_t(newSize), alignment, binary::kArrayObjectHeaderSize);
    if (offset == m_ObjectData.kNoOffset)
        return false;
    header->SetOffset(offset);
    uint8_t* object = GetObjectData(offset, newSize);
    StoreValue<uint32_t>(object + 4, newCount);
    // Only the added elements are set. Growing from 3 to 5 with a stride of 4 starts 12 bytes
    // behind the header and sets 2 elements.
    InitializeArrayElements(object + binary::kArrayObjectHeaderSize + uint64_t(oldCount) * stride, type, stride,
                            newCount - oldCount);
    return true;
}

void Database::RemoveArrayElement(ObjectHeaderDefinition* header, int index)
{
    // Without its object, every object's write stamp rises.
    RemoveArrayElement(-1, header, index);
}

// Closes the gap by moving the later elements down, so the order is kept but each later element's
// index falls by one. Handles or addresses that point at them then name their neighbour.
void Database::RemoveArrayElement(int objectIndex, ObjectHeaderDefinition* header, int index)
{
    CountObjectWrite(objectIndex);
    if (!header || header->GetKind() != binary::OBJECT_ARRAY || index < 0)
        return;
    uint32_t size = 0;
    uint8_t* bytes = GetObjectBytes(header, size);
    if (!bytes)
        return;
    const auto array = LoadValue<ArrayObjectDefinition>(bytes);
    if (uint32_t(index) >= array.m_Count)
        return;
    const uint32_t stride = GetFieldStride(ElementTypeOf(array));
    uint8_t* element = bytes + binary::kArrayObjectHeaderSize + uint64_t(uint32_t(index)) * stride;
    // With 5 elements and index 1, three elements move. For the last element the length is 0 and
    // nothing moves. The areas overlap, so memcpy would not do.
    std::memmove(element, element + stride, uint64_t(array.m_Count - uint32_t(index) - 1) * stride);
    StoreValue<uint32_t>(bytes + 4, array.m_Count - 1);
}

// ---- Bulk items -------------------------------------------------------------------

int Database::CreateBulkItem(const MemoryBuffer& buffer)
{
    if (m_BulkItems.GetCount() >= uint32_t(INT32_MAX))
        return -1;
    // The offset -1 says that the item's bytes are not in the image. They are in the buffer added
    // next, and the two lists must grow together for GetBulkItem to pair them.
    const uint32_t index = m_BulkItems.Append(binary::BulkItemDefinition{-1, 0});
    m_BulkBuffers.push_back(buffer);
    return int(index);
}

// Serves items from two sources. Those that came with the image point into its bulk bytes, and
// those created later use their own buffer.
bool Database::GetBulkItem(int index, BulkItem& item)
{
    if (index < 0 || uint32_t(index) >= m_BulkItems.GetCount())
        return false;
    if (uint32_t(index) >= m_BulkItems.GetLoadedCount()) {
        // Buffers exist only for created items, so the loaded ones are subtracted: with 10 loaded
        // items, item 12 uses buffer 2.
        item.SetData(m_BulkBuffers[uint32_t(index) - m_BulkItems.GetLoadedCount()]);
        return true;
    }
    const binary::BulkItemDefinition& definition = m_BulkItems[uint32_t(index)];
    // The offset and size are signed and come from the image, so negative values are refused
    // before the casts. The sum is taken in 64 bits so that it cannot wrap below the length.
    if (definition.m_Offset < 0 || definition.m_Size < 0 ||
        uint64_t(definition.m_Offset) + uint32_t(definition.m_Size) > m_BulkBytesLength)
        return false;
    // The item points into the image's bytes rather than owning a copy, so the image is handed
    // over along with them.
    item.SetData(m_BulkBytes ? m_BulkBytes + definition.m_Offset : nullptr, unsigned(definition.m_Size), m_Image.get());
    return true;
}

} // namespace qf::serialization
