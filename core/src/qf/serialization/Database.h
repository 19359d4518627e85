// An object database held in memory: one image of the file format, used in
// place, whose tables gain appended records as objects, fields and strings are
// added. Handles (Object, Array, Struct, Field, Enum) read and change it.
// A database has no lock: one thread uses it at a time.
#pragma once

#include "qf/MemoryBuffer.h"
#include "qf/MemoryMap.h"
#include "qf/RefCounted.h"
#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Binary.h"
#include "qf/serialization/BulkItem.h"
#include "qf/serialization/ChunkedByteArray.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/ExtendableArray.h"
#include "qf/serialization/Field.h"
#include "qf/serialization/FieldType.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>

namespace qf {
class IInputStream;
class IOutputStream;
} // namespace qf

namespace qf::serialization {

namespace internal {
class ImageValidator;
class SectionChecksummer;

// Where one copied field of a struct was found: its definition and value
// size, remembered while a copy between databases runs.
struct ClonedFieldPlace {
    bool m_Known = false;
    binary::FieldDefinition m_Definition{};
    uint32_t m_Size = 0;
};
} // namespace internal

class Database {
public:
    struct Options {
        Options() : compressed(false) {}
        // Write a "ZBIN" image.
        bool compressed;
    };

    // Option bits of the loading constructors.
    using LoadOptions = int;
    // Read the file through a stream into an owned copy instead of mapping it,
    // and compact (with renumbering) after loading.
    static constexpr LoadOptions kLoadCopy = 1;

    // Object indexes of a source database mapped to their copies in this one:
    // a table by source index, since a copy of a whole database fills most
    // of it and looks it up for every reference.
    class CloneIndex {
    public:
        // The copy of `source`, or -1.
        int Find(int source) const
        {
            return source >= 0 && uint32_t(source) < m_Copies.size() ? m_Copies[uint32_t(source)] : -1;
        }
        // Records `copy` (-1 forgets the entry).
        void Set(int source, int copy)
        {
            // A new copy of a source the table has room for, as a whole
            // database's copy records for every object, without the call.
            if (source >= 0 && uint32_t(source) < m_Copies.size() && copy >= 0) {
                int& entry = m_Copies[uint32_t(source)];
                m_Count += entry < 0 ? 1 : 0;
                entry = copy;
                return;
            }
            SetOutsideOrForget(source, copy);
        }
        // The copy of `source`; std::out_of_range when there is none.
        int at(int source) const;
        bool empty() const { return m_Count == 0; }
        size_t size() const { return m_Count; }
        // Room for sources below `count`.
        void Reserve(uint32_t count);
        // Replaces each copy by what `update` returns for it; -1 forgets it.
        template <class Update>
        void UpdateCopies(Update update)
        {
            for (int& copy : m_Copies) {
                if (copy < 0)
                    continue;
                copy = update(copy);
                if (copy < 0)
                    --m_Count;
            }
        }

    private:
        void SetOutsideOrForget(int source, int copy);

        vnstl::vector<int> m_Copies;
        size_t m_Count = 0;
    };

    // The object data never grows to this size (offsets have 29 bits).
    static constexpr uint32_t kMaxObjectData = binary::ObjectHeaderDefinition::kMaxOffset + 1;
    // Indexes stored in 16 bits: strings, structs and field definitions.
    static constexpr int kMaxIndexed = 0x10000;

    // An empty, valid database: version 3, the empty string (index 0) and
    // the root, an ad-hoc object without fields.
    Database();
    // Loads the file at `path` (a virtual path): mapped, unless `options`
    // asks for a copy or the file cannot be mapped. Invalid when the file
    // cannot be opened or is not a valid image. A file that exists but does
    // not load is named with the fault on the "serialization/error" channel,
    // once per path and fault in a process however many owners open it; an
    // absent file is not (owners probe for optional files).
    explicit Database(const CString& path, LoadOptions options = 0);
    // Loads from an owned copy of the whole stream.
    explicit Database(IInputStream& stream, LoadOptions options = 0);
    // A copy with tables, strings and image bytes of its own; bulk buffers are
    // shared (as every copy of a buffer is).
    Database(const Database& other);
    Database& operator=(const Database&) = delete;
    ~Database();

    // The result of the last load; true for a database constructed empty.
    bool IsValid() const { return m_Valid; }
    // Why the last load failed, in a few words for a log line (the image is
    // cut short, a checksum does not match, ...); null when nothing failed.
    const char* GetLoadFault() const { return m_LoadFault; }
    uint32_t GetVersion() const { return m_Version; }
    // The version written by the next save (tools that rebuild an image).
    void SetVersion(uint32_t version) { m_Version = version; }

    // Rises with every change that handles make to stored values and
    // entries (storage handed out for a write, an entry added or removed, an
    // array resized or shortened), with every copy into this database, with
    // new enums and struct fields, and with loads and compaction; reads never
    // raise it. A reader that keeps what it read knows it still holds while
    // the count stays. A caller writing through the raw object data below
    // counts its write itself.
    uint64_t GetWriteCount() const { return m_WriteCount; }
    // Counts a write whose object is not known: every object's write stamp
    // rises with it.
    void CountWrite()
    {
        ++m_WriteCount;
        ++m_EntryChanges;
        m_WholeWriteStamp = ++m_StampClock;
    }
    // Counts a write of object `index` alone (its values, entries or
    // elements, inline structs included); the write count rises as well.
    void CountObjectWrite(int index)
    {
        ++m_WriteCount;
        NoteObjectWrite(index);
    }
    // A finer stamp than the write count, for a reader that keeps what it
    // read from a few objects: it changes with every change that may have
    // touched object `index` (a counted write of it, its creation) and with
    // every change that may have touched any object (a load, compaction, a
    // copy into this database, new declarations, entries added or removed,
    // arrays resized, a write counted without its object), but not with
    // writes of other objects. An index outside the table has the whole
    // database's stamp. Stamps of one database only ever rise.
    uint64_t GetObjectWriteStamp(int index) const
    {
        const uint64_t own =
            index >= 0 && size_t(index) < m_ObjectWriteStamps.size() ? m_ObjectWriteStamps[size_t(index)] : 0;
        return own > m_WholeWriteStamp ? own : m_WholeWriteStamp;
    }

    // ---- The image file ------------------------------------------------

    // Writes the image to the stream, compressed when the options say so.
    // False when any part of the image could not be written, for an invalid
    // database (which has no image to write), and, before anything is
    // written, when a declaration is missing (CheckDeclarations; the reason
    // goes to the "serialization/error" log).
    bool Save(IOutputStream& stream, const Options& options = Options());
    // Writes the image to "path.tmp" and renames it over `path` once it has
    // been written, flushed and closed without error; on failure removes the
    // temporary file, leaves `path` as it was and returns false.
    bool Save(const CString& path, const Options& options = Options());
    // Reads an image (either form) from the rest of the stream, replacing
    // everything the database held. False, and an invalid database, when the
    // bytes are not a valid image.
    bool Load(IInputStream& stream, LoadOptions options = 0);
    // Loads as Load does and, once the image's structure holds, runs `use`
    // on the database while a second thread computes the section checksums,
    // so that their long serial computation overlaps the caller's reading.
    // `use` only reads the database: the checksums are being computed over
    // its bytes. False, and an invalid database, when the bytes are not a
    // valid image; `use` may then have run, on bytes whose checksums did not
    // match, and the caller throws away whatever it made of them.
    bool LoadWhileChecking(IInputStream& stream, const std::function<void(Database&)>& use);
    // Swaps a file mapping for an owned copy of the image; an owned image is
    // left as it is. Text handed out before stays readable.
    void ReleaseMemoryMap();
    const Ref<MemoryMap>& GetMemoryMap() const { return m_Image; }

    // The root (object 0) of a valid database, else an invalid handle.
    Object GetRoot();

    // ---- Strings ---------------------------------------------------------

    // The index of the string with this text, interned first when absent.
    int GetCData(const char* text);
    int GetCData(const char* text, size_t length);
    int GetCData(const CString& text) { return GetCData(text.data(), text.size()); }
    // The index of the string with this text, or -1; never interns.
    int GetCDataIfExists(const char* text) const;
    int GetCDataIfExists(const char* text, size_t length) const;
    // The text of a string, valid while the database lives (later strings
    // never move it) and until it loads another image; null for an index
    // outside the table.
    const char* GetCData(int index) const;
    // (The same; spares calls with 0 on a changeable database from choosing
    // the text overload.)
    const char* GetCData(int index) { return static_cast<const Database&>(*this).GetCData(index); }
    // The byte length of a string, -1 for an index outside the table.
    int GetCDataLength(int index) const;
    int GetCDataCount() const { return int(m_StringHeaders.GetCount()); }
    // Lookups by text go through a hash index while on; off empties it.
    void EnableIndexing(bool on);
    // A number no other image of the process had: it changes whenever the
    // database takes another image (a load, or the emptying that a failed
    // one leaves), and a copy has one of its own. While it stays, every
    // string keeps its index and text, so a caller that reads every frame
    // may keep the indexes it looked up by text until it changes.
    uint64_t GetImageSerial() const { return m_ImageSerial; }

    // ---- Schema ----------------------------------------------------------

    Struct CreateStruct(const char* name);
    // A struct of `fieldCount` field definitions reserved (unfilled) at the
    // end of the field table.
    Struct CreateStruct(int nameIndex, int fieldCount);
    // The first struct of that name, else an invalid handle.
    Struct GetStruct(const char* name);
    Struct GetStruct(int index);
    int GetStructCount() const { return int(m_Structs.GetCount()); }
    // Null for an index outside the table.
    binary::StructDefinition* GetStructDefinition(int index);
    const binary::StructDefinition* GetStructDefinition(int index) const;

    // Appends a field of `type` to the struct, laid out after its last field
    // (the struct's fields move to the end of the table unless they are
    // already last); the caller names it. Returns the new field's index in the
    // field table, or -1 when the struct is invalid or a limit is reached.
    int AddFieldDefinition(int structIndex, FieldType type);
    int GetFieldDefinitionCount() const { return int(m_Fields.GetCount()); }
    binary::FieldDefinition* GetFieldDefinition(int index);
    const binary::FieldDefinition* GetFieldDefinition(int index) const;
    // A free-standing field definition {no name, type, offset 0, parameter}:
    // the element definition of a TYPE_ARRAY field. -1 when the table is full.
    int AllocateArrayField(PrimitiveType type, int parameter);
    // Whether every struct field names a declared enum, element definition
    // and struct, and every struct lays out, as a loader demands. False with
    // a one-line reason naming the struct and field otherwise. A field may
    // name an enum or element definition before it is declared (content
    // declares them in any order), but no object of its struct can be made,
    // and no image saved, until it is.
    bool CheckDeclarations(CString& reason) const;

    Enum CreateEnumWithArray(const char* name, int arrayObject);
    Enum GetEnum(const char* name);
    Enum GetEnum(int index);
    int GetEnumCount() const { return int(m_Enums.GetCount()); }
    const binary::EnumDefinition* GetEnumDefinition(int index) const;

    // Sizes and alignments of stored values (a struct's from its fields).
    uint32_t GetFieldSize(FieldType type) const;
    uint32_t GetFieldAlign(FieldType type) const;
    // The size rounded up to the alignment: the distance of array elements.
    uint32_t GetFieldStride(FieldType type) const;
    uint32_t GetStructSize(int structIndex) const;
    uint32_t GetStructAlign(int structIndex) const;
    // A known code whose parameter names an existing struct, element
    // definition or enum (a struct without nesting cycles).
    bool IsValidFieldType(FieldType type) const;
    // Validity, size and alignment in one look-up; false (size and alignment
    // 0) for an invalid type.
    bool GetFieldLayout(FieldType type, uint32_t& size, uint32_t& align) const
    {
        // Codes whose parameter means nothing need no table.
        const int code = type.m_Type;
        if (code > TYPE_NONE && code < kPrimitiveTypeCount && !FieldType::HasTypedParameter(type.m_Type) &&
            type.m_Parameter >= 0) {
            size = kPrimitiveSizes[code];
            align = kPrimitiveAligns[code];
            return true;
        }
        // A struct already laid out: asked for at every object made or read.
        if (code == TYPE_STRUCT && type.m_Parameter >= 0 && uint32_t(type.m_Parameter) < m_Structs.GetCount() &&
            uint32_t(type.m_Parameter) < m_StructMetrics.size() &&
            m_StructMetrics[uint32_t(type.m_Parameter)].m_State == StructMetrics::kKnown) {
            size = m_StructMetrics[uint32_t(type.m_Parameter)].m_Size;
            align = m_StructMetrics[uint32_t(type.m_Parameter)].m_Align;
            return true;
        }
        return GetCheckedFieldLayout(type, size, align);
    }

    // ---- Objects ---------------------------------------------------------

    // A new ad-hoc object; an invalid handle when the object data is full.
    Object CreateObject();
    // A new structured object with its body initialised.
    Object CreateObject(const Struct& definition);
    // A new array of `count` initialised elements.
    Array CreateArray(FieldType elementType, int count);
    Array CreateArray(const Struct& definition, int count);
    // A handle for an ad-hoc or structured object; an empty handle for an
    // array, -1 or an index outside the table.
    Object GetObject(int index);
    // A handle for an array object, else an empty handle.
    Array GetArray(int index);
    bool IsObjectAlive(int index) const { return GetAliveObjectHeader(index) != nullptr; }
    // The table entry of a live object (what IsObjectAlive accepts); null
    // otherwise: one look-up where the check and the entry are both wanted.
    const binary::ObjectHeaderDefinition* GetAliveObjectHeader(int index) const
    {
        if (index < 0 || uint32_t(index) >= m_ObjectHeaders.GetCount())
            return nullptr;
        const binary::ObjectHeaderDefinition& header = m_ObjectHeaders[uint32_t(index)];
        return IsAliveEntry(index, header) ? &header : nullptr;
    }
    // Whether the table entry of object `index` (inside the table) names a
    // live object: what GetAliveObjectHeader decides, for a caller that
    // already holds the entry.
    static bool IsAliveEntry(int index, const binary::ObjectHeaderDefinition& header)
    {
        return index == 0 || header.m_Value >= 8;
    }
    int GetObjectCount() const { return int(m_ObjectHeaders.GetCount()); }
    // The object table entry; null outside the table. Entries never move.
    binary::ObjectHeaderDefinition* GetObjectHeader(int index)
    {
        if (index < 0 || uint32_t(index) >= m_ObjectHeaders.GetCount())
            return nullptr;
        return &m_ObjectHeaders[uint32_t(index)];
    }
    const binary::ObjectHeaderDefinition* GetObjectHeader(int index) const
    {
        if (index < 0 || uint32_t(index) >= m_ObjectHeaders.GetCount())
            return nullptr;
        return &m_ObjectHeaders[uint32_t(index)];
    }

    // ---- Object data, for the handles -----------------------------------
    //
    // Pointers into the object data stay valid only until the next operation
    // that may move or grow it (creating objects, adding entries, resizing
    // arrays). Every pointer handed out lies, with its value, inside the data.

    // Size of the header before an object's body: 2, 4 or 8 by kind.
    static uint32_t GetObjectHeaderSize(uint32_t kind);
    // `size` bytes at `offset` in the object data, when they lie in one part.
    uint8_t* GetObjectData(uint64_t offset, uint64_t size);
    uint32_t GetObjectDataSize() const { return m_ObjectData.GetCount(); }

    // The value of the struct field named by `nameIndex`, for a struct whose
    // body lies `position` bytes after the header of the object; null when
    // the struct has no such field. `definition` receives the field.
    uint8_t* GetStructuredObjectField(const binary::ObjectHeaderDefinition* header, int structIndex, int position,
                                      int nameIndex, binary::FieldDefinition* definition = nullptr);
    // The value of the live ad-hoc entry named by `nameIndex`, or null.
    // With `entryHint`, the entry that starts that many bytes into the
    // object is tried before the walk over the entries, and the hint is
    // left on the entry found. Entries never move within their object and
    // their names change only to removed, so a hint that a lookup in the
    // same object left finds what the walk would; one from another object
    // must not be given (0 asks for the walk).
    uint8_t* GetUnstructuredObjectField(const binary::ObjectHeaderDefinition* header, int nameIndex,
                                        binary::FieldDefinition* definition = nullptr, uint32_t* entryHint = nullptr);
    // The same for object `objectIndex`, whose table entry `header` is: the
    // entries of the last few objects read so are kept from their walk until
    // any object's entries change (values written in place keep them), so
    // that reading many fields of one object walks its entries once, not
    // once a field. -1 walks as the form above does.
    uint8_t* GetUnstructuredObjectField(int objectIndex, const binary::ObjectHeaderDefinition* header, int nameIndex,
                                        binary::FieldDefinition* definition = nullptr, uint32_t* entryHint = nullptr);
    // The value of the n-th live entry in entry order, or null.
    uint8_t* GetUnstructuredObjectFieldByIndex(const binary::ObjectHeaderDefinition* header, int index,
                                               binary::FieldDefinition* definition = nullptr);
    int GetUnstructuredObjectFieldCount(const binary::ObjectHeaderDefinition* header);
    // Adds an entry and returns its (uninitialised) value; null when the
    // object is damaged or would outgrow 65,535 bytes or the object data.
    uint8_t* AddUnstructuredObjectField(binary::ObjectHeaderDefinition* header, int nameIndex, FieldType type);
    // Marks every live entry named by `nameIndex` removed (a damaged save
    // may hold a name twice); false when absent.
    bool RemoveUnstructuredObjectField(binary::ObjectHeaderDefinition* header, int nameIndex);
    // The distance of `pointer` from the first byte after the object's header.
    int GetObjectDataOffset(int objectIndex, const void* pointer);
    // Copies the struct body that `handle` denotes (struct size bytes) to
    // `destination`; false when the handle does not denote one inside the data.
    bool CopyStructuredObjectData(void* destination, const Object& handle);

    // The stored element count of an array object, 0 when it is damaged.
    uint32_t GetArrayCount(const binary::ObjectHeaderDefinition* header);
    // Grows (initialising the new elements) or lowers the stored count.
    bool ResizeArray(binary::ObjectHeaderDefinition* header, int count);
    // Moves the later elements one stride down; outside the array, nothing.
    void RemoveArrayElement(binary::ObjectHeaderDefinition* header, int index);

    // ---- Bulk items --------------------------------------------------------

    // Appends an in-memory item sharing `buffer`; returns its index.
    int CreateBulkItem(const MemoryBuffer& buffer);
    // Fills `item` with the item's bytes: a view into the image for a loaded
    // item, the shared buffer for one made in memory. False outside the table.
    bool GetBulkItem(int index, BulkItem& item);
    int GetBulkItemCount() const { return int(m_BulkItems.GetCount()); }

    // ---- Garbage collection and compaction -------------------------------

    // Kills the objects that the root does not reach, packs the survivors'
    // bytes without gaps and, when `renumber` is set, gives them consecutive
    // indexes and rewrites every reference. Handles and data pointers taken
    // before are stale after it (object handles too when renumbering).
    // Strings, definitions and bulk items are never collected. False, with
    // only the killing done, when the packed objects would not fit (objects
    // of a damaged image sharing their bytes); false for an invalid database.
    bool InternalCompact(bool renumber);
    // Kills every object other than the root that the root does not reach
    // through references, and that is not an enum's value list. Nothing for
    // an invalid database.
    void KillUnreachableObjects();

    // ---- Copying from other databases -------------------------------------

    // Object indexes of `source` mapped to their copies here, made empty on first use.
    CloneIndex& GetCloneIndex(const Database* source);
    // Forgets the copies made from `source`: the next copies are made afresh.
    void BeginClone(const Database& source);
    // The struct of the same name here (its fields are not compared), or a
    // new one with the source's fields translated to this database.
    Struct CloneStruct(const Struct& source);
    // A new free-standing element definition translating `definition` of
    // `source`; -1 when it cannot be made.
    int CloneField(Database& source, const binary::FieldDefinition& definition);
    // The enum of the same name here, or a new one over a copy of the
    // source's value list.
    Enum CloneEnum(const Enum& source);
    // Every struct of `source`, then every enum, in index order.
    void CloneDeclarations(Database& source);
    // Makes sure the struct of an object, or the element struct or enum of
    // an array, exists here.
    void CloneObjectStructs(const Object& source);
    void CloneObjectStructs(const Array& source);
    // A copy of an object of another database, with the objects it
    // references copied once each (shared references and cycles stay so);
    // an empty handle for an empty or dead source. While the clone index for
    // the source lives, copying the same object again gives the same copy.
    Object CloneObject(const Object& source);
    Array CloneObject(const Array& source);

private:
    friend class internal::ImageValidator;
    friend class Object;
    friend class Array;
    friend class Struct;
    // Writes by field index add entries as Object does.
    friend class FieldPlaces;

    // Nested clone operations run inside these: the outermost copy scope
    // fills the copies queued meanwhile, and the outermost declaration scope
    // lays out the structs made meanwhile.
    class CopyScope;
    class DeclarationScope;
    // A copy made but not yet filled, an object or an array: the source
    // handle's parts and the copy's (a copy is a whole object here). Kept
    // small, as a whole database's copy queues an entry per object.
    struct PendingCopy {
        Database* m_From;
        int32_t m_Source;
        int32_t m_SourceStruct;
        int32_t m_SourcePosition;
        int32_t m_Copy;
        int32_t m_CopyStruct;
        bool m_IsArray;
    };

    // A field of a source struct copied into a struct of this database: its
    // position in the source struct and the indexes of its name in each
    // database (the first string of that text, as lookups by text find).
    struct ClonedField {
        int m_Position;
        int m_SourceName;
        int m_Name;
        // The field in the source struct and in the struct here, once found.
        internal::ClonedFieldPlace m_SourcePlace;
        internal::ClonedFieldPlace m_Place;
    };
    // A source database, its struct and the struct here that receives it.
    using ClonedStructPair = std::tuple<const Database*, int, int>;

    struct StructMetrics {
        // The state of a struct that lays out.
        static constexpr uint8_t kKnown = 2;
        uint32_t m_Size = 0;
        uint32_t m_Align = 0;
        // 0 unknown, 1 being computed, 2 known, 3 bad.
        uint8_t m_State = 0;
    };

    bool GetCheckedFieldLayout(FieldType type, uint32_t& size, uint32_t& align) const;
    void Reset();
    // Moves every loaded part (and the bulk bytes) by `delta` bytes, after
    // the image was copied elsewhere.
    void RelocateLoadedParts(ptrdiff_t delta);
    void CreateEmpty();
    // One section's data and the checksum stored for it.
    struct SectionData {
        const uint8_t* m_Bytes;
        uint32_t m_Length;
        uint32_t m_Checksum;
    };

    // `follower` may already be checksumming `image` as it arrived.
    // `use`, when given, runs on the loaded database as LoadWhileChecking says.
    bool LoadImage(const Ref<MemoryMap>& image, LoadOptions options, internal::SectionChecksummer& follower,
                   const std::function<void(Database&)>* use = nullptr);
    // Binds the tables to their sections; the checksums are collected in
    // `sections` and verified by VerifyImage.
    bool LoadUncompressed(const uint8_t* image, uint32_t length, vnstl::vector<SectionData>& sections);
    bool ReadSection(const uint8_t* image, uint32_t length, uint32_t& position, vnstl::vector<SectionData>& sections);
    // Every checksum matches and the structure holds. Checksums that
    // `follower` computed while the image inflated are used as they are.
    bool VerifyImage(const vnstl::vector<SectionData>& sections, internal::SectionChecksummer& follower);
    // What VerifyImage checks, with `use` run on the database between the
    // structure's check and the checksums' result.
    bool VerifyWhileUsing(const vnstl::vector<SectionData>& sections, const std::function<void(Database&)>& use);
    bool SaveUncompressed(IOutputStream& stream);
    bool WriteBulkItems(IOutputStream& stream);
    // The current bytes of a bulk item: its buffer, or its bytes in the image.
    void BulkItemBytes(uint32_t index, const void*& bytes, uint64_t& size) const;

    int InternString(const char* text, size_t length);
    int FindString(std::string_view text) const;
    void IndexStrings() const;
    // Enters a text into the index unless a text equal to it is there (the
    // first index of a text wins); grows the table to keep it half empty.
    void IndexText(const char* text, uint32_t length, int index) const;
    void ClearStringIndex() const;

    const StructMetrics& GetStructMetrics(int structIndex) const;
    void InvalidateStructMetrics()
    {
        m_StructMetrics.clear();
        m_InitialBodies.clear();
        m_HasBadStructMetrics = false;
    }
    // The body of a new object of a valid struct, as InitializeStruct makes
    // it over new object data (the fill byte); made once per struct while
    // its layout holds.
    const vnstl::vector<uint8_t>& GetInitialBody(int structIndex);
    // Lets structs that lacked a declaration be laid out again once
    // declarations were added.
    void ForgetBadStructMetrics();
    // An enum or array field type whose declaration may come later.
    bool IsForwardReference(FieldType type) const;
    // Writes the initial value of a value of `type` (zero, or -1 for references).
    void InitializeValue(uint8_t* value, FieldType type);
    void InitializeStruct(uint8_t* body, int structIndex);
    void InitializeArrayElements(uint8_t* first, FieldType type, uint32_t stride, uint32_t count);

    // The object's bytes: the whole object (header included) when it lies in
    // the data; `size` receives its extent.
    uint8_t* GetObjectBytes(const binary::ObjectHeaderDefinition* header, uint32_t& size);
    // Reserves `size` bytes at the end of the object data at the least offset
    // p with (p + bias) a multiple of `alignment`; kNoOffset when full.
    uint32_t AllocateObjectData(uint32_t size, uint32_t alignment, uint32_t bias);
    int AddObjectHeader(uint32_t kind, uint32_t offset);
    // What CreateObject makes for a struct whose alignment and new object
    // bytes (the header naming the struct, then the initial body) the
    // caller found once: the object's index, or -1 when the object data is
    // full.
    int CreateStructuredObject(uint32_t align, const vnstl::vector<uint8_t>& object);

    // ---- Compaction ----------------------------------------------------------

    // Marks what an object reaches through its references, walking each
    // newly reached object in turn (with a list of its own, so that long
    // chains cannot exhaust the stack).
    void MarkObjectGraphReachability(const Object& object, vnstl::vector<bool>& reached);
    void MarkObjectGraphReachability(const Array& array, vnstl::vector<bool>& reached);
    void MarkFrom(int objectIndex, vnstl::vector<bool>& reached);
    // Rewrites every stored reference (and every enum's value list) through
    // `indexMap`, old index to new, -1 for a dead object.
    void Reindex(const vnstl::vector<int>& indexMap);
    // Calls `visit` with every TYPE_OBJECT and TYPE_ARRAY value of an object:
    // its fields or elements, inside inline structs too.
    void ForEachReference(const binary::ObjectHeaderDefinition& header,
                          const std::function<void(uint8_t* slot, PrimitiveType type)>& visit);
    // The object that a reference of `type` names, when it is live and its
    // bytes can be read; -1 otherwise.
    int FollowReference(int32_t target, PrimitiveType type);
    // Drops copies that died, and follows renumbering (`indexMap` non-null).
    void UpdateCloneIndexes(const vnstl::vector<int>* indexMap);

    // ---- Copying -------------------------------------------------------------

    // `type` of `source` with its parameter translated to this database; TYPE_NONE when that fails.
    FieldType TranslateFieldType(Database& source, FieldType type);
    // Queues a copy made to be filled by FinishCopies.
    void QueueCopy(Database* from, int source, int sourceStruct, int sourcePosition, int copy, int copyStruct,
                   bool isArray);
    // Lays out the structs whose fields were copied, nested ones first.
    void LayOutClonedStructs();
    void LayOutStructFields(int structIndex);
    void FinishCopies();
    // The fields that copying the structured `source` into the structured
    // `copy` visits, worked out once per pair of structs during the outermost
    // copy; null outside a copy or when either object is ad-hoc.
    vnstl::vector<ClonedField>* GetClonedFields(const Object& source, const Object& copy);

    // Copying by plan: what the outermost copy worked out once (per source
    // database: whether its declarations all have namesakes here, its strings'
    // indexes here, and a plan per pair of structs), defined with the copying.
    struct CopyPlan;
    struct CopySource;
    struct CopyState;
    // The state of `source` for the outermost copy when its values can be
    // copied by plan: a copy is running, `source` is another database and
    // each of its structs and enums has a namesake here, so that copying
    // declares nothing and the struct passes (InternalCloneStructs) have
    // nothing to do. Null otherwise.
    CopySource* GetPlannedSource(const Database* source);
    CopyPlan* GetCopyPlan(CopySource& source, int sourceStruct, int structIndex, int depth);
    // Copies a struct body by `plan`: the source's at `sourceBody` (object,
    // position) into the body here at `body`.
    void CopyByPlan(CopySource& source, const CopyPlan& plan, int sourceObject, int sourcePosition, int object,
                    int position, int depth);
    // A reference value of `sourceType` copied into a slot of `type` here, as
    // the handles' reads and writes would: the index to store, or false when
    // nothing is stored.
    bool CopyReference(CopySource& source, FieldType type, FieldType sourceType, int32_t reference, int32_t& copy);
    // The copy here of the structured object `reference` of the source, as
    // CloneObject makes it; -1 when there is none.
    int CloneStructuredReference(CopySource& source, int reference, const binary::ObjectHeaderDefinition& header);
    CloneIndex& GetCloneIndex(CopySource& source);
    // The index here of source string `index` (its text, interned once per copy).
    int CopyString(CopySource& source, int index);
    // Copies the first `count` elements of references, strings or inline
    // structs element by element without handles; false (nothing copied)
    // for other element types.
    bool CopyArrayByPlan(CopySource& source, const Array& from, const Array& copy, int count);
    // Copies the ad-hoc `sourceObject` of the source into the empty ad-hoc
    // `object` here as InternalCloneStructs and InternalClone would, with
    // each entry's name looked up once rather than at every access; false,
    // with nothing done, when the copy is not empty or a name of the source
    // repeats or is not the first string of its text (lookups by text would
    // then find other entries than the walk).
    bool CopyUnstructuredByPlan(CopySource& source, int sourceObject, int object);

    // The changes of entries and array lengths above, made through a handle
    // of object `objectIndex` (whose table entry `header` is): only that object's
    // write stamp rises; a caller with the entry alone passes -1, which
    // raises every object's.
    uint8_t* AddUnstructuredObjectField(int objectIndex, binary::ObjectHeaderDefinition* header, int nameIndex,
                                        FieldType type);
    bool RemoveUnstructuredObjectField(int objectIndex, binary::ObjectHeaderDefinition* header, int nameIndex);
    bool ResizeArray(int objectIndex, binary::ObjectHeaderDefinition* header, int count);
    void RemoveArrayElement(int objectIndex, binary::ObjectHeaderDefinition* header, int index);

    // A new serial from the process's count.
    static uint64_t TakeImageSerial();
    // Gives object `index` a stamp of its own that no earlier stamp had
    // (outside the table, the whole database's stamp rises instead).
    void NoteObjectWrite(int index);

    bool m_Valid;
    uint64_t m_ImageSerial = TakeImageSerial();
    uint64_t m_WriteCount = 0;
    // The object write stamps: each is a value the clock had, by object
    // index (0 where no write was noted since the whole database's last),
    // and the stamp of the last change that may have touched every object.
    uint64_t m_StampClock = 0;
    uint64_t m_WholeWriteStamp = 0;
    vnstl::vector<uint64_t> m_ObjectWriteStamps;
    // A text with static storage, or null.
    const char* m_LoadFault = nullptr;
    uint32_t m_Version;

    bool m_Indexing;
    // Text of the strings [0, m_IndexedCount) to their first index: an open
    // table probed in order from a text's hash, a power of two long and at
    // most half full (empty when nothing is indexed). A whole database's
    // copy interns thousands of texts, which a table of nodes would allocate
    // one by one. A slot holds a text's hash and index alone, the text being
    // read from the string table on a match, so that the table, written
    // whole when made, is a third of the size it had with each text's place.
    struct IndexedText {
        uint32_t m_Hash = 0;
        // -1 for an empty slot.
        int32_t m_Index = -1;
    };
    // Whether string `index` (inside the table) has this text.
    bool HasText(int index, std::string_view text) const;
    mutable vnstl::vector<IndexedText> m_StringIndex;
    mutable uint32_t m_IndexedTexts = 0;
    mutable uint32_t m_IndexedCount;
    // Lookups of a table not yet indexed that scanned it (FindString).
    mutable uint32_t m_ScannedLookups = 0;
    static constexpr uint32_t kScannedLookupsBeforeIndex = 16;
    // The first index of the text, found by a scan of the table; -1 when absent.
    int ScanStrings(std::string_view text) const;
    // Texts found lately, by the address the caller gave them at.
    struct RecentText {
        const char* m_Text = nullptr;
        size_t m_Length = 0;
        int m_Index = -1;
    };
    mutable std::array<RecentText, 64> m_RecentTexts{};
    // Rises with every change that may add, remove or move entries of an
    // ad-hoc object it cannot name: an entry added or removed without its
    // object, and every change counted without its object (a load,
    // compaction, a copy into this database). An entry added or removed
    // through its object's index touches that object's kept entries alone.
    uint64_t m_EntryChanges = 0;
    // The entries of ad-hoc objects lately read by name, as a walk found
    // them (the live ones, in entry order, up to the end or the first
    // damaged entry): valid while m_EntryChanges and the object's place and
    // used size stay.
    struct KeptEntry {
        binary::FieldDefinition m_Definition;
        uint32_t m_EntryOffset;
        uint32_t m_ValueOffset;
    };
    struct KeptEntries {
        int m_Object = -1;
        uint64_t m_EntryChanges = 0;
        uint32_t m_Offset = 0;
        uint32_t m_Used = 0;
        // The walk reached the end of the used bytes, so an entry appended
        // there is the next a walk would find.
        bool m_Complete = false;
        vnstl::vector<KeptEntry> m_Entries;
    };
    std::array<KeptEntries, 4> m_KeptEntries;
    // The slot the next object takes, and the slot read last.
    uint32_t m_NextKeptEntries = 0;
    uint32_t m_LastKeptEntries = 0;
    // The kept entries of object `objectIndex` (whose bytes, `used` long,
    // start at `bytes`), walked again when they no longer hold.
    const KeptEntries& GetKeptEntries(int objectIndex, const binary::ObjectHeaderDefinition& header,
                                      const uint8_t* bytes, uint32_t used);
    // The walk of GetKeptEntries: the entries of the object at `offset` kept.
    const KeptEntries& KeepEntries(int objectIndex, uint32_t offset, const uint8_t* bytes, uint32_t used);
    // The kept entries of object `objectIndex` while they hold for its
    // place `offset` and size `used`; null otherwise.
    KeptEntries* FindHeldKeptEntries(int objectIndex, uint32_t offset, uint32_t used);
    // Forgets what is kept of object `objectIndex`.
    void DropKeptEntries(int objectIndex);

    Ref<MemoryMap> m_Image;
    // Images replaced by ReleaseMemoryMap: text handed out from them stays
    // readable while the database lives (until it loads another image).
    vnstl::vector<Ref<MemoryMap>> m_RetiredImages;

    ExtendableArray<binary::StructDefinition> m_Structs;
    ExtendableArray<binary::FieldDefinition> m_Fields;
    ExtendableArray<binary::EnumDefinition> m_Enums;
    ExtendableArray<binary::ObjectHeaderDefinition> m_ObjectHeaders;
    ExtendableArray<uint8_t, ContiguousRecords<uint8_t>> m_ObjectData;
    ExtendableArray<binary::CharacterHeader> m_StringHeaders;
    ChunkedByteArray m_StringData;
    ExtendableArray<binary::BulkItemDefinition> m_BulkItems;

    const uint8_t* m_BulkBytes;
    uint32_t m_BulkBytesLength;
    // The buffers of the items appended since loading, by appended position;
    // loaded items keep their bytes in the image.
    vnstl::vector<MemoryBuffer> m_BulkBuffers;

    std::map<const Database*, std::shared_ptr<CloneIndex>> m_CloneIndexes;
    // Clone operations in progress: their nesting and what they left to finish.
    int m_CopyDepth = 0;
    int m_DeclarationDepth = 0;
    vnstl::vector<PendingCopy> m_PendingCopies;
    vnstl::vector<int> m_PendingLayouts;
    // Kept for the outermost copy only: declarations may change between copies.
    std::map<ClonedStructPair, vnstl::vector<ClonedField>> m_ClonedFields;
    // Source structs (database, index) and their struct here, for the
    // outermost copy too: a struct's name is looked up once per copy.
    std::map<std::pair<const Database*, int>, int> m_ClonedStructs;
    std::shared_ptr<CopyState> m_CopyState;

    mutable vnstl::vector<StructMetrics> m_StructMetrics;
    // By struct index: made on first use while the layouts hold.
    struct InitialBody {
        bool m_Made = false;
        vnstl::vector<uint8_t> m_Bytes;
    };
    vnstl::vector<InitialBody> m_InitialBodies;
    mutable bool m_HasBadStructMetrics = false;
};

} // namespace qf::serialization
