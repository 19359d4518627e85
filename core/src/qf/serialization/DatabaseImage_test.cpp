// The image format: exact bytes of a saved database, round trips in both
// forms, refusal of damaged images (each damage written into a valid image),
// the variations a reader accepts, and saving to a path without losing the
// previous file.
#include "qf/serialization/Database.h"

#include "qf/GZipOutputStream.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Binary.h"
#include "qf/serialization/BulkItem.h"
#include "qf/serialization/Checksum.h"
#include "qf/serialization/Field.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include "FailingFileSystem.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace qf::serialization {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the saved image out of a local buffer, so the caller owns the bytes and may damage them
// freely. A failed save is recorded as a test failure, yet the function still returns whatever was
// written.
Bytes SaveToBytes(Database& database, bool compressed = false)
{
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    Database::Options options;
    options.compressed = compressed;
    EXPECT_TRUE(database.Save(stream, options));
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Whether the bytes load; a load that lets its caller read while the
// checksums are computed beside it accepts and refuses the same bytes, for
// the same fault, and has its caller read an accepted image once.
bool LoadsFrom(const Bytes& bytes)
{
    // Two streams over the same bytes, because the first load moves its stream's position. Both
    // only refer to the bytes, which must outlive them and the databases loaded here.
    MemoryInputStream stream(bytes.data(), uint32_t(bytes.size()));
    Database database(stream);
    MemoryInputStream again(bytes.data(), uint32_t(bytes.size()));
    Database beside;
    int uses = 0;
    // The callback adds 1 for a readable root and 100 for an invalid one, so a total of 1 means
    // exactly one call with a valid root. Two calls would give 2, and one call on an invalid root
    // would give 100.
    const bool loaded = beside.LoadWhileChecking(again, [&uses](Database& image) {
        uses += image.GetRoot().IsValid() ? 1 : 100;
    });
    EXPECT_EQ(loaded, database.IsValid());
    EXPECT_EQ(loaded, beside.IsValid());
    // The fault may be null, and a std::string must not be built from null, so an empty string
    // takes its place on both sides of the comparison.
    EXPECT_EQ(std::string(beside.GetLoadFault() ? beside.GetLoadFault() : ""),
              std::string(database.GetLoadFault() ? database.GetLoadFault() : ""));
    // The number of calls is checked only for an accepted image; for a refused one this helper
    // makes no demand on it.
    if (loaded) {
        EXPECT_EQ(uses, 1);
    }
    return database.IsValid();
}

// A database with something in every table: two structs (one nesting the
// other, with an array field), an enum, an ad-hoc root with fields of several
// kinds, a structured object, an array and a bulk item.
//   object 0: root; 1: a "Line" object; 2: an int array; 3: the enum's names.
void BuildSample(Database& database)
{
    // Creation order matters here: the damage tests address Point as struct 0 and Line as struct
    // 1, and the objects by the indices listed above. A declaration or object added in between
    // shifts them.
    Struct point = database.CreateStruct("Point");
    point.AddField("x", FieldType(TYPE_INT32, 0));
    point.AddField("y", FieldType(TYPE_FLOAT, 0));
    Struct line = database.CreateStruct("Line");
    line.AddField("a", FieldType(TYPE_STRUCT, point.GetIndex()));
    line.AddField("b", FieldType(TYPE_STRUCT, point.GetIndex()));
    line.AddField("tag", FieldType(TYPE_CSTRING, 0));
    // An array field's parameter is not the element type but the index of a further field
    // definition that describes the element. The damage tests follow that index to reach the
    // element definition.
    line.AddField("items", FieldType(TYPE_ARRAY, database.AllocateArrayField(TYPE_INT16, 0)));

    Object root = database.GetRoot();
    Object object = database.CreateObject(line);
    Array numbers = database.CreateArray(FieldType(TYPE_INT32, 0), 3);
    // The names array must be created and filled before the enum, which refers to it by object
    // index. It holds CSTRING elements, so an enum value is a position in it: 1 stands for
    // "Green".
    Array names = database.CreateArray(FieldType(TYPE_CSTRING, 0), 3);
    names.Set(0, "Red");
    names.Set(1, "Green");
    names.Set(2, "Blue");
    Enum color = database.CreateEnumWithArray("Color", names.GetObjectIndex());

    // "count" is set first and so becomes the root's first entry, which the ad-hoc entry damage
    // aims at. The root ends with six entries: count, name, line, list, color and blob.
    root.Set("count", 5);
    root.Set("name", "hello");
    root.Set("line", object);
    root.Set("list", numbers);
    root.Set("color", 1, FieldType(TYPE_ENUM, color.GetIndex()));
    const uint8_t blob[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A bulk index is stored as it stands: no native type writes TYPE_BULK.
    const int32_t item = database.CreateBulkItem(MemoryBuffer(blob, sizeof(blob)));
    std::memcpy(root.GetDataForWrite("blob", FieldType(TYPE_BULK, 0)), &item, 4);
    object.Set("tag", "first");
    object.GetObject("a").Set("x", 7);
    // Gives 10, 20 and 30; the round trip test reads element 2 and expects 30.
    for (int i = 0; i < 3; ++i)
        numbers.Set(i, 10 * (i + 1));
}

// A view of an image's sections, to damage and re-checksum them.
class Image {
public:
    explicit Image(Bytes bytes) : m_Bytes(std::move(bytes))
    {
        // Sections start at 8, after four bytes of magic and four of version. Each has a 12-byte
        // header (name, length, checksum) and data padded to a multiple of four, so a length of 6
        // advances by 12 + 8 = 20. The table is built once: later changes to a length in the bytes
        // do not alter it. Only the uncompressed form can be walked this way.
        for (size_t at = 8; at + 12 <= m_Bytes.size();) {
            Section section;
            std::memcpy(section.m_Name, &m_Bytes[at], 4);
            section.m_Header = at;
            section.m_Length = U32(at + 4);
            m_Sections.push_back(section);
            at += 12 + (section.m_Length + 3) / 4 * 4;
        }
    }

    // Gives out the bytes for changing in place. Resizing them or moving sections would leave the
    // recorded header offsets stale.
    Bytes& GetBytes() { return m_Bytes; }
    // Offset of a section's data in the image.
    size_t Data(const char* name) const { return Find(name).m_Header + 12; }
    uint32_t Length(const char* name) const { return Find(name).m_Length; }
    size_t Header(const char* name) const { return Find(name).m_Header; }

    uint16_t U16(size_t at) const { return uint16_t(m_Bytes[at] | m_Bytes[at + 1] << 8); }
    // Joins two little-endian halves: the bytes 4, 0, 1, 0 give 4 | 1 << 16 = 65540.
    uint32_t U32(size_t at) const { return uint32_t(U16(at)) | uint32_t(U16(at + 2)) << 16; }
    // Copies the value in host byte order, which agrees with the little-endian readers above on a
    // little-endian host. The section's checksum is left as it was, so structural damage needs
    // FixChecksum or FixAll afterwards.
    void SetU16(size_t at, uint16_t value) { std::memcpy(&m_Bytes[at], &value, 2); }
    void SetU32(size_t at, uint32_t value) { std::memcpy(&m_Bytes[at], &value, 4); }

    // Makes a damaged section's checksum match it again.
    void FixChecksum(const char* name)
    {
        // The checksum is the third header word, 8 bytes in, and covers just the unpadded data.
        // Name and length lie outside it, so changing those needs no new checksum.
        SetU32(Header(name) + 8, binary::Checksum::Of(&m_Bytes[Data(name)], Length(name)));
    }
    void FixAll()
    {
        // The stored name has four characters and no terminating zero, so a string of exactly four
        // is built before it is passed on as a C string.
        for (const Section& section : m_Sections)
            FixChecksum(std::string(section.m_Name, 4).c_str());
    }

    // The object data offset of an object, from the object table.
    uint32_t ObjectOffset(int index) const { return U32(Data("OHDR") + 4 * size_t(index)) >> 3; }
    // An object table entry keeps the offset in its upper 29 bits and the object's kind in the low
    // three. An entry of 1 is therefore offset 0 with kind 1, the ad-hoc root of an empty
    // database. The result is an offset into the whole image.
    size_t ObjectAt(int index) const { return Data("DATA") + ObjectOffset(index); }
    // The image offset of field definition i.
    size_t FieldAt(int i) const { return Data("FIEL") + 8 * size_t(i); }
    // A struct record is 6 bytes: name, first field and field count, 16 bits each. For struct 1
    // the first field is read at byte 6 + 2 = 8 of STRU.
    int FirstField(int structIndex) const { return U16(Data("STRU") + 6 * size_t(structIndex) + 2); }

private:
    struct Section {
        char m_Name[4];
        size_t m_Header;
        uint32_t m_Length;
    };

    const Section& Find(const char* name) const
    {
        // The first section of a name wins, so in an image with a repeated section the later one
        // cannot be reached through this class.
        for (const Section& section : m_Sections)
            if (std::memcmp(section.m_Name, name, 4) == 0)
                return section;
        // A wrong name fails the test but still returns a section, so the caller has a valid
        // reference to go on with. This needs at least one parsed section.
        ADD_FAILURE() << "no section " << name;
        return m_Sections.front();
    }

    Bytes m_Bytes;
    std::vector<Section> m_Sections;
};

TEST(DatabaseImage, EmptyDatabaseSavesTheExactImage)
{
    // Even an empty database has content: a root object, whose four bytes are a live count of 0
    // and a used size of 4, padded to eight, and string 0, which is empty and takes one zero byte
    // in CDAT. The three sections without data carry the checksum's start value, 0x811C9DC5,
    // stored low byte first.
    Database database;
    const Bytes expected = {
        'S', 'B', 'I', 'N', 3, 0, 0, 0,
        'S', 'T', 'R', 'U', 0, 0, 0, 0, 0xC5, 0x9D, 0x1C, 0x81,
        'F', 'I', 'E', 'L', 0, 0, 0, 0, 0xC5, 0x9D, 0x1C, 0x81,
        'E', 'N', 'U', 'M', 0, 0, 0, 0, 0xC5, 0x9D, 0x1C, 0x81,
        'O', 'H', 'D', 'R', 4, 0, 0, 0, 0xCA, 0x41, 0xAF, 0x0C, 1, 0, 0, 0,
        'D', 'A', 'T', 'A', 8, 0, 0, 0, 0x59, 0x52, 0x44, 0x81, 0, 0, 4, 0, 0, 0, 0, 0,
        'C', 'H', 'D', 'R', 8, 0, 0, 0, 0x65, 0x71, 0xE1, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0,
        'C', 'D', 'A', 'T', 1, 0, 0, 0, 0x1F, 0x5D, 0x0C, 0x05, 0, 0, 0, 0,
    };
    EXPECT_EQ(SaveToBytes(database), expected);
    // Saving again changes nothing: the padding stayed in the database.
    EXPECT_EQ(SaveToBytes(database), expected);
}

TEST(DatabaseImage, ChecksumIsFnv1OfTheDataAlone)
{
    EXPECT_EQ(binary::Checksum::Of("", 0), 0x811C9DC5u);
    // FNV-1 multiplies before it mixes in the byte: the start value times the prime is 0x050C5D1F,
    // and XOR with 'a' (0x61) gives 0x050C5D7E. The FNV-1a order would give another value.
    EXPECT_EQ(binary::Checksum::Of("a", 1), 0x050C5D7Eu);
    binary::Checksum running;
    running.Add("ab", 2);
    // A negative count must add nothing. If it changed the state, the total below would differ
    // from that of "abc".
    running.Add("c", -1);
    running.Add("c", 1);
    EXPECT_EQ(running.Get(), binary::Checksum::Of("abc", 3));
}

TEST(DatabaseImage, SectionWithOneStructHasLengthSixAndTwoBytesOfPadding)
{
    Database database;
    database.CreateStruct("S");
    Image image(SaveToBytes(database));
    // The length field holds the true 6 bytes, while the next section starts after 8: a reader
    // must round up to find it, but must not checksum the two extra bytes.
    EXPECT_EQ(image.Length("STRU"), 6u);
    EXPECT_EQ(image.Header("FIEL"), image.Header("STRU") + 12 + 8);
}

TEST(DatabaseImage, SampleRoundTripsInBothForms)
{
    Database original;
    BuildSample(original);
    const Bytes plain = SaveToBytes(original);
    const Bytes compressed = SaveToBytes(original, true);
    ASSERT_EQ(std::string(compressed.begin(), compressed.begin() + 4), "ZBIN");

    // Both forms run through the same checks, and each loaded database is saved uncompressed at
    // the end, so the compressed form must also give back the plain image exactly.
    for (const Bytes* bytes : {&plain, &compressed}) {
        MemoryInputStream stream(bytes->data(), uint32_t(bytes->size()));
        Database loaded(stream);
        ASSERT_TRUE(loaded.IsValid());
        Object root = loaded.GetRoot();
        EXPECT_EQ(root.Get<int>("count"), 5);
        EXPECT_STREQ(root.Get("name", ""), "hello");
        Object line = root.GetObject("line");
        EXPECT_STREQ(line.GetStruct().GetName(), "Line");
        EXPECT_EQ(line.GetObject("a").Get<int>("x"), 7);
        EXPECT_STREQ(line.Get("tag", ""), "first");
        Array list = root.GetArray("list");
        ASSERT_EQ(list.Size(), 3);
        EXPECT_EQ(list.Get<int>(2), 30);
        // The stored value is 1 and the names were set as Red, Green, Blue, so the lookup passes
        // from the enum to its names array and takes element 1.
        EXPECT_EQ(loaded.GetEnum("Color").GetName(root.Get<int>("color")), std::string("Green"));
        EXPECT_EQ(root.GetBulkItem("blob").GetSize(), 10u);
        // Loading and saving again gives the same sections, byte for byte.
        EXPECT_EQ(SaveToBytes(loaded), plain);
    }
}

TEST(DatabaseImage, CopiesMadeWhileTheChecksumsRunOnSeveralThreadsHoldTheSample)
{
    // Each load's checksum thread reads the image while its caller copies
    // from it; loads on several threads share nothing.
    Database original;
    BuildSample(original);
    const Bytes plain = SaveToBytes(original);
    constexpr int kThreads = 4;
    // Each thread writes only its own element, and the vector is not resized while they run, so no
    // lock is needed. The start value of -1 cannot be mistaken for the expected 5.
    std::vector<int> counts(kThreads, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&plain, &counts, t] {
            for (int round = 0; round < 5; ++round) {
                MemoryInputStream stream(plain.data(), uint32_t(plain.size()));
                Database loaded;
                Database copy;
                // The copying happens inside the callback, while the checksums may still be
                // running, and the copy counts only once the load returns true. The copy is
                // declared outside the callback, so it can be read afterwards.
                const bool valid = loaded.LoadWhileChecking(stream, [&copy](Database& image) {
                    // Declarations go first, because the root holds an object of struct Line and a
                    // value of enum Color.
                    copy.CloneDeclarations(image);
                    copy.GetRoot().Clone(image.GetRoot());
                });
                counts[size_t(t)] = valid ? copy.GetRoot().Get<int>("count") : -1;
            }
        });
    }
    // Joining comes before the counts are read, and also keeps the image bytes alive for as long
    // as a thread reads them.
    for (std::thread& thread : threads)
        thread.join();
    for (int count : counts)
        EXPECT_EQ(count, 5);
}

TEST(DatabaseImage, LoadedDatabaseKeepsItsVersion)
{
    Database database;
    Image image(SaveToBytes(database));
    // The version is the word at offset 4, before the first section and outside the section
    // checksums, so it can be changed without fixing one.
    image.SetU32(4, 77);
    MemoryInputStream stream(image.GetBytes().data(), uint32_t(image.GetBytes().size()));
    Database loaded(stream);
    ASSERT_TRUE(loaded.IsValid());
    EXPECT_EQ(loaded.GetVersion(), 77u);
    EXPECT_EQ(Image(SaveToBytes(loaded)).U32(4), 77u);
}

TEST(DatabaseImage, AppendedObjectBytesArePaddedToEight)
{
    Database database;
    BuildSample(database);
    Image image(SaveToBytes(database));
    EXPECT_EQ(image.Length("DATA") % 8, 0u);
    // Bytes appended after a load are padded on their own.
    MemoryInputStream stream(image.GetBytes().data(), uint32_t(image.GetBytes().size()));
    Database loaded(stream);
    // A new empty object needs only its 4-byte header, the live count and used size. Padding
    // brings it to 8, which is the growth expected below.
    loaded.CreateObject();
    EXPECT_EQ(Image(SaveToBytes(loaded)).Length("DATA"), image.Length("DATA") + 8);
}

TEST(DatabaseImage, BulkItemsAreLaidOutAtMultiplesOfFour)
{
    Database database;
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    const uint8_t three[3] = {6, 7, 8};
    database.CreateBulkItem(MemoryBuffer(five, 5));
    database.CreateBulkItem(MemoryBuffer(three, 3));
    Image image(SaveToBytes(database));
    // A BULK entry is 8 bytes, an offset into BARG and a size. The first item is 5 bytes, so the
    // second starts at the next multiple of four, 8; it ends at 11 and is padded to 12. The sizes
    // stay 5 and 3, while the length of BARG includes the padding.
    const size_t bulk = image.Data("BULK");
    EXPECT_EQ(image.Length("BULK"), 16u);
    EXPECT_EQ(image.U32(bulk), 0u);
    EXPECT_EQ(image.U32(bulk + 4), 5u);
    EXPECT_EQ(image.U32(bulk + 8), 8u);
    EXPECT_EQ(image.U32(bulk + 12), 3u);
    EXPECT_EQ(image.Length("BARG"), 12u);
    const Bytes barg(image.GetBytes().begin() + long(image.Data("BARG")), image.GetBytes().begin() + long(image.Data("BARG")) + 12);
    EXPECT_EQ(barg, (Bytes{1, 2, 3, 4, 5, 0, 0, 0, 6, 7, 8, 0}));
    // The database's own entries still say "in memory".
    BulkItem item;
    ASSERT_TRUE(database.GetBulkItem(1, item));
    EXPECT_FALSE(item.IsView());
}

TEST(DatabaseImage, WithoutBulkItemsNeitherBulkSectionIsWritten)
{
    Database database;
    const Bytes bytes = SaveToBytes(database);
    // A plain search for the section names is enough, because the database holds no strings or
    // other content that could contain them by chance.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("BULK"), std::string::npos);
    EXPECT_EQ(text.find("BARG"), std::string::npos);
}

// An output stream that takes `capacity` bytes and then fails.
class FullStream : public IOutputStream {
public:
    explicit FullStream(size_t capacity) : m_Capacity(capacity) {}
    int Write(const void*, int count) override
    {
        // The written count never passes the capacity, so the subtraction cannot wrap. With a
        // capacity of 10 and 8 bytes written, a write of 4 takes 2 and returns 2.
        const size_t taken = std::min(size_t(count), m_Capacity - m_Written);
        m_Written += taken;
        // The failure is sticky: once a write has been cut short, HadError stays true even if a
        // later write of zero bytes fits.
        m_Failed = m_Failed || taken < size_t(count);
        return int(taken);
    }
    void Flush() override {}
    void Close() override {}
    bool IsClosed() const override { return false; }
    int GetPosition() const override { return int(m_Written); }
    void SetPosition(int, SeekOffset) override {}
    bool HadError() const override { return m_Failed; }

private:
    size_t m_Capacity;
    size_t m_Written = 0;
    bool m_Failed = false;
};

TEST(DatabaseImage, SaveIntoAStreamThatFillsUpFails)
{
    Database database;
    BuildSample(database);
    for (bool compressed : {false, true}) {
        // The capacities below are derived from this size, so the test relies on saving the same
        // database twice giving the same number of bytes.
        const size_t size = SaveToBytes(database, compressed).size();
        Database::Options options;
        options.compressed = compressed;
        // The limits cut before the magic (0), within it (3), right after it (4), soon after that
        // (9), midway, and close to the end. In the compressed form the last two fall in the
        // 8-byte gzip trailer, so an error that shows up only while the stream is being finished
        // must still make Save return false.
        for (size_t capacity : {size_t(0), size_t(3), size_t(4), size_t(9), size / 2, size - 5, size - 1}) {
            FullStream stream(capacity);
            EXPECT_FALSE(database.Save(stream, options)) << (compressed ? "ZBIN" : "SBIN") << " " << capacity;
        }
        // A stream of exactly the image's size must succeed, which shows that the failures above
        // come from the lack of room and not from the stream class.
        FullStream roomy(size);
        EXPECT_TRUE(database.Save(roomy, options));
    }
}

// ---- Damage -------------------------------------------------------------------

TEST(DatabaseImage, ChangedByteInAnySectionIsRefusedButPaddingIsNot)
{
    Database database;
    BuildSample(database);
    const Bytes valid = SaveToBytes(database);
    ASSERT_TRUE(LoadsFrom(valid));
    const Image sections(valid);
    for (const char* name : {"STRU", "FIEL", "ENUM", "OHDR", "DATA", "CHDR", "CDAT", "BULK", "BARG"}) {
        for (uint32_t at = 0; at < sections.Length(name); ++at) {
            Bytes damaged = valid;
            // XOR with a nonzero mask alters the byte whatever its value. The checksum is
            // deliberately not fixed, so the refusal may come from the checksum as well as from
            // the structure.
            damaged[sections.Data(name) + at] ^= 0x40;
            EXPECT_FALSE(LoadsFrom(damaged)) << name << " byte " << at;
        }
        if (sections.Length(name) % 4) {
            Bytes padded = valid;
            // The first byte after the data is padding, which no checksum covers; a reader must
            // ignore its value.
            padded[sections.Data(name) + sections.Length(name)] = 0x77;
            EXPECT_TRUE(LoadsFrom(padded)) << name << " padding";
        }
    }
}

TEST(DatabaseImage, ImageCutShortIsRefusedExceptInTheLastPadding)
{
    Database database;
    BuildSample(database);
    const Bytes valid = SaveToBytes(database);
    const Image sections(valid);
    // Where the bulk bytes end. BARG is written last, so a cut at or after this point loses no
    // data.
    const size_t lastDataEnd = sections.Data("BARG") + sections.Length("BARG");
    // From here up to the BULK header only string padding can be lost. A cut in that range leaves
    // an image with no bulk sections, and it loads although the root's "blob" still holds bulk
    // index 0. One byte further, a started BULK header makes the image incomplete.
    const size_t stringsEnd = sections.Data("CDAT") + sections.Length("CDAT");
    const size_t bulkStart = sections.Header("BULK");
    for (size_t size = 0; size < valid.size(); ++size) {
        const Bytes cut(valid.begin(), valid.begin() + long(size));
        // Cut before BULK, the image is whole without bulk items.
        const bool whole = size >= lastDataEnd || (size >= stringsEnd && size <= bulkStart);
        EXPECT_EQ(LoadsFrom(cut), whole) << "cut at " << size;
    }
}

// Structural damage whose checksums are made to match: only the check of
// the structure can refuse it.
struct Damage {
    const char* m_What;
    // Works on an Image instead of raw bytes, so a case can address sections, fields and objects
    // by name or index and fix checksums itself where it has to.
    std::function<void(Image&)> m_Apply;
};

TEST(DatabaseImage, StructuralDamageWithMatchingChecksumsIsRefused)
{
    Database database;
    BuildSample(database);
    const Bytes valid = SaveToBytes(database);
    const Image sample(valid);
    // Field indices are read from the image rather than written as constants, since array element
    // definitions occupy the same table. Within Line, field 0 is "a" and field 3 is "items".
    const int pointFirst = sample.FirstField(0);
    const int lineFirst = sample.FirstField(1);
    // The parameter of "items", 6 bytes into its definition, is the index of the element's own
    // definition.
    const int element = sample.U16(sample.FieldAt(lineFirst + 3) + 6);
    // Used to place object 2 at or beyond the end of DATA: an offset is shifted left by three and
    // joined with 2, the kind of an array. An offset equal to the size is already bad, because no
    // byte is left for the object's header.
    const uint32_t dataSize = sample.Length("DATA");

    // Offsets used below: a field definition holds name, type, offset and parameter at 0, 2, 4 and
    // 6. An ENUM entry has its name at 0 and its values' object index at 4. An ad-hoc object has
    // its live count at 0 and used size at 2, then entries from 4 on, each starting with name,
    // type and value position. That puts the first entry's type at 6, and a used size of 9 ends
    // inside that entry. An array has its element type at 0, the type's parameter at 2 and its
    // count at 4.
    const std::vector<Damage> cases = {
        {"struct field count past the field table", [](Image& i) { i.SetU16(i.Data("STRU") + 4, 500); }},
        {"struct first field past the field table", [](Image& i) { i.SetU16(i.Data("STRU") + 2, 0xFFF0); }},
        {"struct name past the strings", [](Image& i) { i.SetU16(i.Data("STRU"), 999); }},
        {"field name past the strings", [&](Image& i) { i.SetU16(i.FieldAt(pointFirst), 999); }},
        {"field type code 0", [&](Image& i) { i.SetU16(i.FieldAt(pointFirst) + 2, 0); }},
        {"field type code 23", [&](Image& i) { i.SetU16(i.FieldAt(pointFirst) + 2, 23); }},
        {"field type code of fill bytes", [&](Image& i) { i.SetU16(i.FieldAt(pointFirst) + 2, 0xCDCD); }},
        {"nested struct index past the structs", [&](Image& i) { i.SetU16(i.FieldAt(lineFirst) + 6, 2); }},
        {"struct nesting itself", [&](Image& i) { i.SetU16(i.FieldAt(lineFirst) + 6, 1); }},
        {"two structs nesting each other",
         [&](Image& i) {
             // Point's "x" becomes a nested struct with index 1, which is Line, while Line's "a"
             // already nests Point. Neither struct contains itself directly, so only following the
             // chain finds the cycle.
             i.SetU16(i.FieldAt(pointFirst) + 2, TYPE_STRUCT);
             i.SetU16(i.FieldAt(pointFirst) + 6, 1);
         }},
        {"field outside its struct", [&](Image& i) { i.SetU16(i.FieldAt(pointFirst) + 4, 200); }},
        {"array element definition past the fields", [&](Image& i) { i.SetU16(i.FieldAt(lineFirst + 3) + 6, 999); }},
        {"array element definition of code 0", [&](Image& i) { i.SetU16(i.FieldAt(element) + 2, 0); }},
        {"element definitions in a cycle",
         [&](Image& i) {
             // The element definition becomes an array whose own element definition is itself, so
             // following parameters would never end.
             i.SetU16(i.FieldAt(element) + 2, TYPE_ARRAY);
             i.SetU16(i.FieldAt(element) + 6, uint16_t(element));
         }},
        {"enum parameter past the enums",
         [&](Image& i) {
             // The sample has one enum, so the only valid index is 0 and a parameter of 5 points
             // past the table.
             i.SetU16(i.FieldAt(pointFirst) + 2, TYPE_ENUM);
             i.SetU16(i.FieldAt(pointFirst) + 6, 5);
         }},
        {"enum name past the strings", [](Image& i) { i.SetU16(i.Data("ENUM"), 999); }},
        {"enum values past the objects", [](Image& i) { i.SetU32(i.Data("ENUM") + 4, 99); }},
        {"enum values not an array", [](Image& i) { i.SetU32(i.Data("ENUM") + 4, 1); }},
        {"enum values not strings", [](Image& i) { i.SetU32(i.Data("ENUM") + 4, 2); }},
        {"object kind 3", [](Image& i) { i.SetU32(i.Data("OHDR") + 4, i.U32(i.Data("OHDR") + 4) | 3); }},
        {"root not ad-hoc", [](Image& i) { i.SetU32(i.Data("OHDR"), i.U32(i.Data("OHDR")) & ~7u); }},
        {"object past the object data", [&](Image& i) { i.SetU32(i.Data("OHDR") + 8, (dataSize + 8) << 3 | 2); }},
        {"object at the end of the object data", [&](Image& i) { i.SetU32(i.Data("OHDR") + 8, dataSize << 3 | 2); }},
        {"structured object of a missing struct", [](Image& i) { i.SetU16(i.ObjectAt(1), 40); }},
        {"ad-hoc used size past the data", [](Image& i) { i.SetU16(i.ObjectAt(0) + 2, 0xFFFF); }},
        {"ad-hoc used size below its header", [](Image& i) { i.SetU16(i.ObjectAt(0) + 2, 3); }},
        {"ad-hoc used size inside an entry", [](Image& i) { i.SetU16(i.ObjectAt(0) + 2, 9); }},
        {"ad-hoc live count too high", [](Image& i) { i.SetU16(i.ObjectAt(0), 9); }},
        {"ad-hoc live count too low", [](Image& i) { i.SetU16(i.ObjectAt(0), 0); }},
        {"ad-hoc entry of code 0", [](Image& i) { i.SetU16(i.ObjectAt(0) + 6, 0); }},
        {"ad-hoc entry of a wider type", [](Image& i) { i.SetU16(i.ObjectAt(0) + 6, TYPE_DOUBLE); }},
        {"ad-hoc entry value misplaced", [](Image& i) { i.SetU16(i.ObjectAt(0) + 8, i.U16(i.ObjectAt(0) + 8) + 2); }},
        {"ad-hoc entry name past the strings", [](Image& i) { i.SetU16(i.ObjectAt(0) + 4, 999); }},
        {"array count past the data", [](Image& i) { i.SetU32(i.ObjectAt(2) + 4, 0x7FFFFFFF); }},
        {"array element code 30", [](Image& i) { i.SetU16(i.ObjectAt(2), 30); }},
        {"array of a missing struct",
         [](Image& i) {
             // The int array is turned into an array of structs with struct index 9, while the
             // sample has only structs 0 and 1.
             i.SetU16(i.ObjectAt(2), TYPE_STRUCT);
             i.SetU16(i.ObjectAt(2) + 2, 9);
         }},
        {"string offset past the string data", [](Image& i) { i.SetU32(i.Data("CHDR") + 8, 5000); }},
        {"string length past the string data", [](Image& i) { i.SetU32(i.Data("CHDR") + 12, 5000); }},
        {"string without its zero", [](Image& i) { i.GetBytes()[i.Data("CDAT")] = 'x'; }},
        {"bulk offset negative", [](Image& i) { i.SetU32(i.Data("BULK"), 0xFFFFFFFF); }},
        {"bulk size past its bytes", [](Image& i) { i.SetU32(i.Data("BULK") + 4, 13); }},
        {"bulk size negative", [](Image& i) { i.SetU32(i.Data("BULK") + 4, 0x80000000); }},
    };
    // Each case gets a fresh copy, so damages do not add up. The checksums are fixed after the
    // damage; in the other order the checksum would refuse the image and the structural check
    // would go untested. The bulk size of 13 is one more than BARG's 12 bytes, ten of data and two
    // of padding.
    for (const Damage& damage : cases) {
        Image image(valid);
        damage.m_Apply(image);
        image.FixAll();
        EXPECT_FALSE(LoadsFrom(image.GetBytes())) << damage.m_What;
    }
}

TEST(DatabaseImage, SectionLengthPastTheEndIsRefused)
{
    Database database;
    Image image(SaveToBytes(database));
    // CDAT is the last section and has one byte of data and three of padding. A length of 4 would
    // still fit into the remaining bytes; 5 is the smallest that reaches past the end.
    image.SetU32(image.Header("CDAT") + 4, 5);
    EXPECT_FALSE(LoadsFrom(image.GetBytes()));
}

TEST(DatabaseImage, HeaderOnlyAndForeignImagesAreRefused)
{
    EXPECT_FALSE(LoadsFrom(Bytes{}));
    EXPECT_FALSE(LoadsFrom(Bytes{'S', 'B', 'I', 'N'}));
    // A correct magic and version followed by no sections is refused, as is the lone magic before
    // it. The compressed case below holds only the two bytes that open a gzip member.
    EXPECT_FALSE(LoadsFrom(Bytes{'S', 'B', 'I', 'N', 3, 0, 0, 0}));
    EXPECT_FALSE(LoadsFrom(Bytes{'X', 'B', 'I', 'N', 3, 0, 0, 0}));
    EXPECT_FALSE(LoadsFrom(Bytes{'Z', 'B', 'I', 'N', 0x1f, 0x8b}));
}

// ---- What a reader accepts ---------------------------------------------------------

Bytes InsertSection(const Bytes& image, size_t at, const char* name, const Bytes& data)
{
    // Builds a complete section with a matching checksum, so a test sees only the effect of its
    // name and place. The position must be a section boundary of the image, or the sections behind
    // it can no longer be found.
    Bytes section(name, name + 4);
    const uint32_t length = uint32_t(data.size());
    const uint32_t checksum = binary::Checksum::Of(data.data(), ptrdiff_t(data.size()));
    section.insert(section.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
    section.insert(section.end(), reinterpret_cast<const uint8_t*>(&checksum), reinterpret_cast<const uint8_t*>(&checksum) + 4);
    section.insert(section.end(), data.begin(), data.end());
    // The header is 12 bytes, a multiple of four, so rounding the whole section pads the data
    // correctly: 5 bytes of data make 17, padded to 20.
    section.resize((section.size() + 3) / 4 * 4, 0);
    Bytes result = image;
    result.insert(result.begin() + long(at), section.begin(), section.end());
    return result;
}

TEST(DatabaseImage, ReservedAndUnknownSectionsAreSkipped)
{
    Database database;
    BuildSample(database);
    const Bytes valid = SaveToBytes(database);
    const Image image(valid);
    // Placed in front of DATA, which the image cannot do without. The data is 5 bytes long, so a
    // reader that skipped by the bare length would land 3 bytes short of the next header.
    for (const char* name : {"STRS", "SYMB", "XYZW"})
        EXPECT_TRUE(LoadsFrom(InsertSection(valid, image.Header("DATA"), name, Bytes({1, 2, 3, 4, 5})))) << name;
}

TEST(DatabaseImage, RepeatedSectionReplacesTheFirst)
{
    Database database;
    const Bytes valid = SaveToBytes(database);
    const Image image(valid);
    // A second, empty object table leaves no root.
    EXPECT_FALSE(LoadsFrom(InsertSection(valid, valid.size(), "OHDR", Bytes{})));
    // A second string table with one more string is the one used.
    const Bytes twoStrings = InsertSection(InsertSection(valid, valid.size(), "CHDR", Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}),
                                           valid.size() + 28, "CDAT", Bytes{0, 'q', 0});
    // The added CHDR takes 12 + 16 = 28 bytes, hence the position of the CDAT behind it. Its
    // entries are offset 0 with length 0, and offset 1 with length 1, which in the new string data
    // are "" and "q". The original table has only string 0, so reading string 1 shows that both
    // later sections are in use.
    MemoryInputStream stream(twoStrings.data(), uint32_t(twoStrings.size()));
    Database loaded(stream);
    ASSERT_TRUE(loaded.IsValid());
    EXPECT_STREQ(loaded.GetCData(1), "q");
}

TEST(DatabaseImage, LastSectionWithoutPaddingLoads)
{
    Database database;
    Bytes bytes = SaveToBytes(database);
    // The last section is CDAT with a single byte, so the three bytes removed are exactly its
    // padding.
    bytes.resize(bytes.size() - 3);
    EXPECT_TRUE(LoadsFrom(bytes));
}

TEST(DatabaseImage, CompressedImageAcceptsAnyGzipTimeAndSystemButNoDamage)
{
    Database database;
    BuildSample(database);
    const Bytes compressed = SaveToBytes(database, true);
    ASSERT_TRUE(LoadsFrom(compressed));
    struct Case {
        const char* m_What;
        std::function<void(Bytes&)> m_Apply;
        bool m_Loads;
    };
    // The gzip member starts at 4, after "ZBIN", so its time stamp lies at 4 + 4 to 4 + 7 and its
    // system byte at 4 + 9. The last eight bytes are its trailer, checksum first and then the
    // uncompressed length. Byte 20 is the member's byte 16, beyond the 10-byte fixed header.
    const std::vector<Case> cases = {
        {"time stamp", [](Bytes& b) { b[4 + 4] = 0x12, b[4 + 7] = 0x34; }, true},
        {"operating system", [](Bytes& b) { b[4 + 9] = 0x0B; }, true},
        {"trailer checksum", [](Bytes& b) { b[b.size() - 8] ^= 1; }, false},
        {"trailer length", [](Bytes& b) { b[b.size() - 4] ^= 1; }, false},
        {"trailer missing", [](Bytes& b) { b.resize(b.size() - 8); }, false},
        {"member cut in half", [](Bytes& b) { b.resize(b.size() / 2); }, false},
        {"deflate data", [](Bytes& b) { b[20] ^= 0xFF; }, false},
    };
    for (const Case& c : cases) {
        Bytes bytes = compressed;
        c.m_Apply(bytes);
        EXPECT_EQ(LoadsFrom(bytes), c.m_Loads) << c.m_What;
    }
}

// ---- Large images ------------------------------------------------------------------
//
// Large images check their biggest section beside the rest, and compressed
// ones checksum their sections while they inflate: the same rules hold.

class LargeImage : public ::testing::Test {
protected:
    // Runs once for the suite, and the tests share the two images. They must copy an image before
    // damaging it, or the tests that follow would see the damage.
    static void SetUpTestSuite()
    {
        Database database;
        int n = 0;
        // Grows the object data to at least 3 MiB. The size hint test depends on this, as two of
        // its hints have to be smaller than the inflated image.
        while (database.GetObjectDataSize() < 3u << 20) {
            Object object = database.CreateObject();
            object.Set("n", n++);
            object.Set("text", "shared");
        }
        s_Plain = new Bytes(SaveToBytes(database));
        s_Compressed = new Bytes(SaveToBytes(database, true));
    }
    static void TearDownTestSuite()
    {
        delete s_Plain;
        delete s_Compressed;
    }

    // "ZBIN" and a gzip member of the bytes as they are.
    static Bytes Compress(const Bytes& plain)
    {
        // Compresses given bytes directly, which makes it possible to wrap a damaged image in an
        // intact gzip member. The refusal then has to come from the image inside and not from
        // gzip's own checksum.
        MemoryBuffer buffer;
        MemoryBufferStream stream(buffer);
        stream.Write("ZBIN", 4);
        {
            // The inner scope destroys the gzip stream before the buffer is read, so whatever it
            // writes on closing is part of the copied bytes.
            GZipOutputStream gzip(stream, 4096);
            gzip.Write(plain.data(), int(plain.size()));
        }
        return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }

    // Pointers, so that the images exist only between suite setup and teardown.
    static Bytes* s_Plain;
    static Bytes* s_Compressed;
};

Bytes* LargeImage::s_Plain = nullptr;
Bytes* LargeImage::s_Compressed = nullptr;

TEST_F(LargeImage, LoadsInBothForms)
{
    for (const Bytes* bytes : {s_Plain, s_Compressed}) {
        MemoryInputStream stream(bytes->data(), uint32_t(bytes->size()));
        Database database(stream);
        ASSERT_TRUE(database.IsValid());
        // Object 0 is the root, so the loop's first object has index 1 and n = 0. With five
        // objects the last has index 4 and n = 3, which is the count minus 2.
        EXPECT_EQ(database.GetObject(database.GetObjectCount() - 1).Get<int>("n"), database.GetObjectCount() - 2);
    }
}

TEST_F(LargeImage, DamageIsRefusedInBothForms)
{
    // The undamaged image must load through Compress first; otherwise the refusals below could be
    // due to the wrapping rather than the damage.
    ASSERT_TRUE(LoadsFrom(Compress(*s_Plain)));
    const Image sections(*s_Plain);
    // The object table has 4 bytes per object, so its length gives the last index. The position is
    // taken from the intact image and holds for each copy, since the damage moves nothing.
    const size_t lastObject = sections.ObjectAt(int(sections.Length("OHDR") / 4) - 1);
    const std::vector<Damage> cases = {
        {"object data byte", [&](Image& i) { i.GetBytes()[i.Data("DATA") + i.Length("DATA") / 2] ^= 1; }},
        {"string table byte", [](Image& i) { i.GetBytes()[i.Data("CHDR")] ^= 1; }},
        {"entry of the last object, checksums matching",
         [&](Image& i) {
             // Sets the type code of the object's first entry to 0: 4 bytes of object header and 2
             // of entry name come before it. With the checksums fixed, the structural check must
             // reach the very last object to notice.
             i.SetU16(lastObject + 6, 0);
             i.FixAll();
         }},
    };
    for (const Damage& damage : cases) {
        Image image(*s_Plain);
        damage.m_Apply(image);
        EXPECT_FALSE(LoadsFrom(image.GetBytes())) << damage.m_What;
        EXPECT_FALSE(LoadsFrom(Compress(image.GetBytes()))) << damage.m_What << " compressed";
    }
}

TEST_F(LargeImage, CompressedImageWhoseSizeHintIsWrongStillLoads)
{
    // Bytes after the member are never read, but the size hint is taken from
    // the image's last four: a hint too small makes the block grow midway.
    for (uint32_t hint : {uint32_t(1) << 20, uint32_t(2) << 20, uint32_t(64) << 20}) {
        // The hint is appended after the member, where gzip's uncompressed length would otherwise
        // stand. The image inflates to more than 3 MiB, so hints of 1 and 2 MiB are too small and
        // 64 MiB is far too large; none of them may decide whether the image loads.
        Bytes bytes = *s_Compressed;
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&hint), reinterpret_cast<const uint8_t*>(&hint) + 4);
        EXPECT_TRUE(LoadsFrom(bytes)) << hint;
    }
    Bytes cut = *s_Compressed;
    // Removes the 8-byte trailer and the end of the compressed data, so the member is incomplete.
    cut.resize(cut.size() - 100);
    EXPECT_FALSE(LoadsFrom(cut));
}

// ---- Files ------------------------------------------------------------------------

TEST(DatabaseImage, SaveToPathReplacesTheFileAndLoadsBackMappedOrCopied)
{
    const std::string dir = zt::MakeTempDir("save");
    // The database takes the path with "@" in front, while the test helpers take the same path
    // without it; both mean the same file.
    const CString path = CString("@") + dir.c_str() + "/game.sb";
    ASSERT_TRUE(zt::WriteFile(dir + "/game.sb", "old contents"));
    Database database;
    BuildSample(database);
    ASSERT_TRUE(database.Save(path));
    EXPECT_EQ(zt::ReadFile(dir + "/game.sb").size(), SaveToBytes(database).size());
    EXPECT_TRUE(zt::ReadFile(dir + "/game.sb.tmp").empty());
    // Carries over between the two rounds: the mapped round loads 5 and saves 6, then the copied
    // round expects 6 and saves 7.
    int count = 5;
    for (Database::LoadOptions options : {0, Database::kLoadCopy}) {
        Database loaded(path, options);
        ASSERT_TRUE(loaded.IsValid());
        EXPECT_EQ(loaded.GetMemoryMap()->IsMapped(), options == 0);
        EXPECT_EQ(loaded.GetRoot().Get<int>("count"), count);
        // Points into memory held by the loaded database. It is kept across the save, when a
        // mapped database lets go of its mapping, and is read again afterwards.
        const char* name = loaded.GetRoot().Get("name", "");
        // A mapped database saves over its own file; text it handed out
        // stays readable.
        loaded.GetRoot().Set("count", ++count);
        EXPECT_TRUE(loaded.Save(path));
        EXPECT_FALSE(loaded.GetMemoryMap()->IsMapped());
        EXPECT_STREQ(name, "hello");
        // Opens the path afresh, so the value comes from the file and not from the database that
        // was just changed.
        EXPECT_EQ(Database(path).GetRoot().Get<int>("count"), count);
    }
}

TEST(DatabaseImage, FailedSaveLeavesThePreviousFileAndNoTemporary)
{
    const std::string dir = zt::MakeTempDir("failed-save");
    Database database;
    // The temporary file cannot be created: a folder holds its name.
    ASSERT_TRUE(zt::WriteFile(dir + "/a.sb", "previous"));
    // The save writes to the target's name with ".tmp" added. A folder of that name makes creating
    // the file fail before the target has been touched.
    ASSERT_EQ(mkdir((dir + "/a.sb.tmp").c_str(), 0700), 0);
    EXPECT_FALSE(database.Save(CString("@") + dir.c_str() + "/a.sb"));
    EXPECT_EQ(zt::ReadFile(dir + "/a.sb"), "previous");
    // The rename cannot replace the target: a folder with contents.
    ASSERT_EQ(mkdir((dir + "/b.sb").c_str(), 0700), 0);
    ASSERT_TRUE(zt::WriteFile(dir + "/b.sb/inside", "x"));
    // Here the temporary can be written, but a rename cannot put a file in place of a folder. The
    // temporary then has to be removed, which the failing stat below confirms.
    EXPECT_FALSE(database.Save(CString("@") + dir.c_str() + "/b.sb"));
    struct stat status;
    EXPECT_NE(stat((dir + "/b.sb.tmp").c_str(), &status), 0);
    EXPECT_EQ(zt::ReadFile(dir + "/b.sb/inside"), "x");
}

// Owners of a file that does not load go on with empty data: the log line
// naming the file and the fault is all that shows it.
TEST(DatabaseImage, FileThatDoesNotLoadIsNamedInTheLogOnceWithItsFault)
{
    const std::string dir = zt::MakeTempDir("unloadable");
    Database database;
    BuildSample(database);
    const Bytes plain = SaveToBytes(database);
    const Bytes compressed = SaveToBytes(database, true);
    const Image sections(plain);
    Bytes flippedByte = plain;
    // The checksum is left alone, so this file must be reported as a checksum fault rather than a
    // structural one.
    flippedByte[sections.Data("DATA")] ^= 0x01;
    struct Case {
        const char* m_Name;
        Bytes m_Bytes;
        const char* m_Fault;
    };
    // Each file should fail at a different step of loading. The reversed image begins with the
    // padding and last bytes of the bulk data, so its magic is wrong; the empty one has no bytes
    // to examine.
    const Case cases[] = {
        {"cut.sb", Bytes(plain.begin(), plain.begin() + long(plain.size() / 2)), "cut short"},
        {"cut-compressed.sb", Bytes(compressed.begin(), compressed.begin() + long(compressed.size() / 2)),
         "compressed image is damaged"},
        {"flipped-byte.sb", flippedByte, "checksum does not match"},
        {"reversed.sb", Bytes(plain.rbegin(), plain.rend()), "not a database image"},
        {"empty.sb", Bytes(), "the file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        ASSERT_TRUE(zt::WriteFile(dir + "/" + c.m_Name, std::string(c.m_Bytes.begin(), c.m_Bytes.end())));
        const CString path = CString("@") + dir.c_str() + "/" + c.m_Name;
        // Captured separately for each file, so the single-line check below concerns one path
        // only.
        testing::internal::CaptureStderr();
        // Several owners open the same file, mapped or copied: one line.
        for (Database::LoadOptions options : {0, Database::kLoadCopy, 0}) {
            Database loaded(path, options);
            EXPECT_FALSE(loaded.IsValid());
            ASSERT_NE(loaded.GetLoadFault(), nullptr);
            EXPECT_NE(std::string(loaded.GetLoadFault()).find(c.m_Fault), std::string::npos) << loaded.GetLoadFault();
        }
        const std::string log = testing::internal::GetCapturedStderr();
        const std::string line = std::string("object database ") + path.c_str() + " does not load: ";
        const size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_NE(log.find(c.m_Fault, at), std::string::npos) << log;
        // Searches again from just behind the first match: a second line for the same path would
        // be found here.
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    }

    // An absent file is no fault (owners probe for optional files), and a
    // file that loads says nothing.
    ASSERT_TRUE(zt::WriteFile(dir + "/whole.sb", std::string(plain.begin(), plain.end())));
    testing::internal::CaptureStderr();
    const Database absent(CString("@") + dir.c_str() + "/absent.sb");
    const Database whole(CString("@") + dir.c_str() + "/whole.sb");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The absent database is not usable either, but its null fault sets it apart from a file that
    // was there and did not load.
    EXPECT_EQ(absent.GetLoadFault(), nullptr);
    EXPECT_TRUE(whole.IsValid());
    EXPECT_EQ(whole.GetLoadFault(), nullptr);

    // A file that is there but cannot be opened.
    auto files = std::make_shared<zt::FailingFileSystem>(std::make_shared<PosixFileSystem>());
    const std::string mount = "/unopenable" + dir;
    VFS::GetVFS()->Mount(files, CString(dir.c_str()), CString(mount.c_str()));
    // Lets an open fail on a file that exists and holds a valid image, so the message can come
    // only from opening it. The mount gives the file a second path, and that is the one the log
    // must show.
    files->FailCall(zt::FailingFileSystem::Operation::Open, 1);
    testing::internal::CaptureStderr();
    const Database unopened(CString((mount + "/whole.sb").c_str()), Database::kLoadCopy);
    const std::string log = testing::internal::GetCapturedStderr();
    // Confirms that the injected failure was actually reached; without this the test would not
    // show that the load went through the mounted file system.
    EXPECT_TRUE(files->HasFailed());
    EXPECT_FALSE(unopened.IsValid());
    EXPECT_NE(log.find("object database " + mount + "/whole.sb does not load: the file cannot be opened"),
              std::string::npos)
        << log;
}

TEST(DatabaseImage, InvalidDatabaseNeitherWritesNorReplacesAFile)
{
    const std::string dir = zt::MakeTempDir("invalid");
    Database missing(CString("@") + dir.c_str() + "/absent.sb");
    EXPECT_FALSE(missing.IsValid());
    EXPECT_FALSE(missing.GetRoot().IsValid());
    // Writing to the root of an invalid database must be refused with false, so owners that go on
    // with empty data can call it without checking first.
    EXPECT_FALSE(missing.GetRoot().Set("x", 1));

    // The contents start with the right magic, so the refusal comes from what follows it.
    ASSERT_TRUE(zt::WriteFile(dir + "/damaged.sb", "SBIN damaged"));
    const CString damaged = CString("@") + dir.c_str() + "/damaged.sb";
    Database loaded(damaged);
    EXPECT_FALSE(loaded.IsValid());
    // Saving the unloadable database over its own file must fail before the file is touched, or
    // its remaining contents would be lost to an empty image.
    EXPECT_FALSE(loaded.Save(damaged));
    EXPECT_EQ(zt::ReadFile(dir + "/damaged.sb"), "SBIN damaged");
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    EXPECT_FALSE(loaded.Save(stream));
}

} // namespace
} // namespace qf::serialization
