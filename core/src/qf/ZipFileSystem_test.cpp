/*
 * Checks how the zip reader lists, describes and unpacks the entries of an archive, and what it
 * gives back when an entry or the whole archive is damaged. A Python script, run once before the
 * first test, writes the archives into a temporary folder that the tests share and only read. A
 * test then loads an archive into memory, builds a reader on it and compares the answers with
 * values that repeat the script's data, so an entry changed in the script needs the same change in
 * the tests. The last test reads through a file stream instead of memory.
 */
#include "qf/ArrayInputStream.h"
#include "qf/ZipFileSystem.h"

#include "platform/posix/PosixFileSystem.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes the archives with Python's zipfile, so that the reader is tested on
// what another tool wrote; the damaged copies are patched byte by byte.
const char kMakeArchives[] = R"PY(
import struct, sys, zipfile
out = sys.argv[1]
date = (2013, 6, 15, 12, 34, 56)
text = b"The quick brown fox jumps over the lazy dog. " * 40
long_name = "n" * 300 + ".txt"

def entry(name, data, method):
    info = zipfile.ZipInfo(name, date)
    info.compress_type = method
    return info, data

entries = [
    entry("a/b/c.txt", b"deep", zipfile.ZIP_DEFLATED),
    entry("stored.bin", text, zipfile.ZIP_STORED),
    entry("deflated.bin", text, zipfile.ZIP_DEFLATED),
    entry("dir/", b"", zipfile.ZIP_STORED),
    entry("dir/inner.txt", b"inner", zipfile.ZIP_STORED),
    entry("Case.txt", b"case", zipfile.ZIP_STORED),
    entry("empty-stored", b"", zipfile.ZIP_STORED),
    entry("empty-deflated", b"", zipfile.ZIP_DEFLATED),
    entry("zeros.bin", bytes(1 << 20), zipfile.ZIP_DEFLATED),
    entry(long_name, b"long", zipfile.ZIP_STORED),
]
with zipfile.ZipFile(out + "/tree.zip", "w") as z:
    for info, data in entries:
        z.writestr(info, data)

# A two-entry archive whose entries are damaged afterwards, one way per copy.
with zipfile.ZipFile(out + "/pair.zip", "w") as z:
    for info, data in [entry("stored.bin", text, zipfile.ZIP_STORED),
                       entry("deflated.bin", text, zipfile.ZIP_DEFLATED),
                       entry("good.txt", b"good", zipfile.ZIP_DEFLATED)]:
        z.writestr(info, data)
pair = bytearray(open(out + "/pair.zip", "rb").read())
infos = {i.filename: i for i in zipfile.ZipFile(out + "/pair.zip").infolist()}

def data_offset(name):
    i = infos[name]
    name_len, extra_len = struct.unpack_from("<HH", pair, i.header_offset + 26)
    return i.header_offset + 30 + name_len + extra_len

def central_offset(name):
    position = pair.find(b"PK\x01\x02")
    while position >= 0:
        name_len = struct.unpack_from("<H", pair, position + 28)[0]
        if pair[position + 46:position + 46 + name_len] == name.encode():
            return position
        position = pair.find(b"PK\x01\x02", position + 1)
    raise KeyError(name)

def damaged(file_name, change):
    copy = bytearray(pair)
    change(copy)
    open(out + "/" + file_name, "wb").write(copy)

def flip(offset, count=1):
    def change(copy):
        for k in range(count):
            copy[offset + k] ^= 0x5A
    return change

def declare(name, size):
    def change(copy):
        struct.pack_into("<I", copy, central_offset(name) + 24, size)
        struct.pack_into("<I", copy, infos[name].header_offset + 22, size)
    return change

deflated = infos["deflated.bin"]
damaged("stored-flipped.zip", flip(data_offset("stored.bin") + 100))
damaged("deflated-flipped.zip", flip(data_offset("deflated.bin") + deflated.compress_size // 2, 4))
damaged("deflated-tail-cut.zip", flip(data_offset("deflated.bin") + deflated.compress_size - 3, 3))
damaged("declared-huge.zip", declare("deflated.bin", 600 << 20))
damaged("declared-ratio.zip", declare("deflated.bin", deflated.compress_size * 1032 + 1))
damaged("declared-longer.zip", declare("deflated.bin", len(text) + 10))
damaged("declared-shorter.zip", declare("deflated.bin", len(text) - 10))
damaged("stored-declared-shorter.zip", declare("stored.bin", len(text) - 10))
open(out + "/truncated.zip", "wb").write(pair[: len(pair) // 2])
open(out + "/garbage.zip", "wb").write(b"PK\x03\x04 not really an archive" * 10)
open(out + "/empty.zip", "wb").write(b"")
)PY";

// Must stay equal to `text` in the script. The sentence is 45 bytes with its trailing space, so 40
// copies make 1800 bytes, the size that the declared-size archives move up or down.
const std::string kText = [] {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "The quick brown fox jumps over the lazy dog. ";
    return text;
}();

class ZipFileSystemTest : public testing::Test {
protected:
    // The script path and its output folder are both built from s_Folder, so the folder has to
    // exist before the script is written, and the script before it is run. A nonzero exit from
    // Python fails the suite here instead of showing up later as missing archives.
    static void SetUpTestSuite()
    {
        s_Folder = zt::MakeTempDir("zip");
        ASSERT_TRUE(zt::WriteFile(s_Folder + "/make.py", kMakeArchives));
        ASSERT_EQ(zt::RunCommand("python3 '" + s_Folder + "/make.py' '" + s_Folder + "'"), 0);
    }

    // The archive held in memory, as the game holds downloaded ones.
    static qf::ZipFileSystem Open(const char* archive)
    {
        const std::string bytes = zt::ReadFile(s_Folder + "/" + archive);
        return qf::ZipFileSystem(std::make_unique<qf::ArrayInputStream>(qf::ByteVector(bytes.begin(), bytes.end())));
    }

    // A refused open becomes the text "<null>", which keeps it apart from an empty entry, whose
    // contents are "". No archive may therefore hold an entry with exactly that text.
    static std::string Contents(qf::IFileSystem& files, const char* path)
    {
        std::unique_ptr<qf::IInputStream> stream = files.OpenInputStream(path);
        if (!stream)
            return "<null>";
        const qf::ByteVector bytes = stream->Read();
        return std::string(bytes.begin(), bytes.end());
    }

    // Keeps the order in which ForEach reports the names, so comparisons against the result check
    // order as well as content.
    static std::vector<std::string> Names(qf::IFileSystem& files, const char* path)
    {
        std::vector<std::string> names;
        files.ForEach(path, [&](const qf::CString& name) { names.emplace_back(name.c_str()); });
        return names;
    }

    static std::string s_Folder;
};

std::string ZipFileSystemTest::s_Folder;

TEST_F(ZipFileSystemTest, EntriesFormATree)
{
    qf::ZipFileSystem zip = Open("tree.zip");
    struct Case {
        const char* path;
        bool isFile, isDirectory;
    };
    // The archive has no entries for "a" or "a/b"; both directories exist only because "a/b/c.txt"
    // passes through them, while "dir" has an entry of its own. The leading slash is optional, a
    // trailing slash still finds a file, and letter case matters.
    const Case cases[] = {
        {"/", false, true},          {"", false, true},           {"/a", false, true},
        {"/a/b", false, true},       {"/a/b/c.txt", true, false}, {"a/b/c.txt", true, false},
        {"/a/b/c.txt/", true, false}, {"/dir", false, true},      {"/dir/inner.txt", true, false},
        {"/A/b/c.txt", false, false}, {"/case.txt", false, false}, {"/Case.txt", true, false},
        {"/missing", false, false},  {"/a/missing", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(zip.Exists(c.path), c.isFile || c.isDirectory);
        EXPECT_EQ(zip.FileExists(c.path), c.isFile);
        EXPECT_EQ(zip.DirectoryExists(c.path), c.isDirectory);
    }
    EXPECT_EQ(Names(zip, "/a"), (std::vector<std::string>{"b"}));
    // Names come in the order of their first appearance in the archive. "dir" is listed once
    // although both "dir/" and "dir/inner.txt" lead to it, and the 304-byte long name appears as
    // its first 255 bytes, which drops the ".txt".
    EXPECT_EQ(Names(zip, "/"), (std::vector<std::string>{"a", "stored.bin", "deflated.bin", "dir", "Case.txt",
                                                         "empty-stored", "empty-deflated", "zeros.bin",
                                                         std::string(255, 'n')}));
    EXPECT_TRUE(Names(zip, "/missing").empty());
    // Listing a file reports nothing, just like listing a missing path.
    EXPECT_TRUE(Names(zip, "/a/b/c.txt").empty());
}

TEST_F(ZipFileSystemTest, OpensStoredAndDeflatedEntries)
{
    qf::ZipFileSystem zip = Open("tree.zip");
    struct Case {
        std::string path;
        std::string contents;
    };
    // Directories, whether implied or with their own entry, give no stream, the same as a missing
    // path.
    const Case cases[] = {
        {"/stored.bin", kText},
        {"/deflated.bin", kText},
        {"/a/b/c.txt", "deep"},
        {"/dir/inner.txt", "inner"},
        {"/empty-stored", ""},
        {"/empty-deflated", ""},
        {"/zeros.bin", std::string(1 << 20, '\0')}, // near the largest ratio deflate reaches
        {"/" + std::string(255, 'n'), "long"},      // the name is kept to 255 bytes
        {"/dir", "<null>"},
        {"/a", "<null>"},
        {"/", "<null>"},
        {"/missing", "<null>"},
    };
    for (const Case& c : cases) {
        // The long-name path is 256 bytes, so the trace shows only its start.
        SCOPED_TRACE(c.path.substr(0, 40));
        EXPECT_EQ(Contents(zip, c.path.c_str()), c.contents);
    }
    // Entries can be opened again, in any order.
    EXPECT_EQ(Contents(zip, "/a/b/c.txt"), "deep");
}

TEST_F(ZipFileSystemTest, FileInfoOfEntriesAndDirectories)
{
    qf::ZipFileSystem zip = Open("tree.zip");
    qf::IFileSystem::FileInfo info;
    ASSERT_TRUE(zip.GetFileInfo("/deflated.bin", info));
    EXPECT_FALSE(info.m_IsDirectory);
    // The size reported is the unpacked 1800 bytes, not the smaller compressed size.
    EXPECT_EQ(info.m_Size, int(kText.size()));
    using DateTime = VN::StdC::DateTime;
    // Zip timestamps count seconds in steps of two, so the script's time needs an even second,
    // here 56, to come back exactly.
    const std::pair<DateTime::Parameter, uint32_t> expected[] = {
        {DateTime::kYear, 2013}, {DateTime::kMonth, 6},   {DateTime::kDayOfMonth, 15},
        {DateTime::kHour, 12},   {DateTime::kMinute, 34}, {DateTime::kSecond, 56},
    };
    for (const auto& [parameter, value] : expected)
        EXPECT_EQ(info.m_Modified.GetParameter(parameter), value) << "parameter " << parameter;

    // A directory only sets its flag.
    info.m_Size = 77;
    // `info` is reused on purpose: its flag is still false from the file above, so true must come
    // from this call, and 77 would be overwritten if the call wrote a size.
    ASSERT_TRUE(zip.GetFileInfo("/a/b", info));
    EXPECT_TRUE(info.m_IsDirectory);
    EXPECT_EQ(info.m_Size, 77);
    EXPECT_FALSE(zip.GetFileInfo("/a/c", info));
}

TEST_F(ZipFileSystemTest, IsReadOnly)
{
    qf::ZipFileSystem zip = Open("tree.zip");
    EXPECT_EQ(zip.OpenOutputStream("/stored.bin"), nullptr);
    EXPECT_EQ(zip.OpenOutputStreamAppend("/stored.bin"), nullptr);
    EXPECT_EQ(zip.OpenOutputStreamReserved("/new"), nullptr);
    EXPECT_EQ(zip.OpenMemoryMap("/stored.bin"), nullptr);
    // The call's outcome is not checked here; the read at the end shows that the entry outlived
    // this and the other attempts to change it.
    zip.DeleteFile("/stored.bin");
    EXPECT_FALSE(zip.Rename("/stored.bin", "/moved.bin"));
    EXPECT_FALSE(zip.Sync("/stored.bin"));
    EXPECT_FALSE(zip.Sync("/"));
    EXPECT_EQ(Contents(zip, "/stored.bin"), kText);
}

TEST_F(ZipFileSystemTest, DamagedEntriesGiveNoStream)
{
    struct Case {
        const char* archive;
        const char* damagedEntry;
    };
    // The size cases patch the local and the central header alike, so the two agree and only the
    // data contradicts them. Against the real 1800 bytes, "longer" declares 1810 and "shorter"
    // 1790. "ratio" declares one byte more than 1032 times the compressed size, just past what
    // deflate can expand to. The tail case keeps its length and alters the last three bytes.
    const Case cases[] = {
        {"stored-flipped.zip", "/stored.bin"},  // only the checksum shows it
        {"deflated-flipped.zip", "/deflated.bin"},
        {"deflated-tail-cut.zip", "/deflated.bin"},
        {"declared-huge.zip", "/deflated.bin"}, // refused before allocating
        {"declared-ratio.zip", "/deflated.bin"},
        {"declared-longer.zip", "/deflated.bin"},
        {"declared-shorter.zip", "/deflated.bin"},
        {"stored-declared-shorter.zip", "/stored.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        qf::ZipFileSystem zip = Open(c.archive);
        // Damage does not hide the entry: it is still listed as a file and only opening it fails.
        // The intact neighbour must still open from the same reader.
        EXPECT_TRUE(zip.FileExists(c.damagedEntry));
        EXPECT_EQ(Contents(zip, c.damagedEntry), "<null>");
        EXPECT_EQ(Contents(zip, "/good.txt"), "good");
    }
    // The unpatched source of the copies must read correctly, otherwise the refusals above could
    // come from the archive itself and not from the damage.
    qf::ZipFileSystem intact = Open("pair.zip");
    EXPECT_EQ(Contents(intact, "/stored.bin"), kText);
    EXPECT_EQ(Contents(intact, "/deflated.bin"), kText);
}

TEST_F(ZipFileSystemTest, UnreadableArchivesHoldOnlyTheRoot)
{
    // The truncated copy is the first half of pair.zip, so it lacks the central directory, which a
    // zip keeps at its end. The garbage one begins with a valid local header signature, which must
    // not be enough to produce entries.
    for (const char* archive : {"truncated.zip", "garbage.zip", "empty.zip"}) {
        SCOPED_TRACE(archive);
        qf::ZipFileSystem zip = Open(archive);
        EXPECT_TRUE(zip.DirectoryExists("/"));
        EXPECT_FALSE(zip.Exists("/good.txt"));
        EXPECT_EQ(Contents(zip, "/good.txt"), "<null>");
        EXPECT_TRUE(Names(zip, "/").empty());
    }
    // A reader built without a stream behaves like one on an empty archive.
    qf::ZipFileSystem none(nullptr);
    EXPECT_TRUE(Names(none, "/").empty());
    EXPECT_EQ(Contents(none, "/x"), "<null>");
}

TEST_F(ZipFileSystemTest, ReadsFromAFileStream)
{
    qf::PosixFileSystem files;
    qf::ZipFileSystem zip(files.OpenInputStream((s_Folder + "/tree.zip").c_str()));
    // deflated.bin is stored after stored.bin, so reading it first makes the second open go back
    // to an earlier place in the file stream.
    EXPECT_EQ(Contents(zip, "/deflated.bin"), kText);
    EXPECT_EQ(Contents(zip, "/stored.bin"), kText);
}

} // namespace
