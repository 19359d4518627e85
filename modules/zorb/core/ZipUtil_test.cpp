/*
 * Looks up entries in real zip packs and compares the bytes, covering names, broken archives and
 * refused entries. A Python script builds the packs once for the whole suite in a temporary
 * folder, so python3 must be on the machine. Each test then loads the packs it needs into memory
 * and hands them to a ZipUtil, which it reuses from one case to the next.
 */
#include "zorb/core/ZipUtil.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The packs are written by Python's zipfile, so the reader is tested on what
// another tool wrote; the damaged copy is patched byte by byte.
const char kMakePacks[] = R"PY(
import sys, zipfile
out = sys.argv[1]
with zipfile.ZipFile(out + "/pack.zip", "w") as z:
    z.writestr(zipfile.ZipInfo("Item_Screenshot.png"), b"large picture " * 100, zipfile.ZIP_DEFLATED)
    z.writestr(zipfile.ZipInfo("dir/item_screenshot_lo.png"), b"small picture", zipfile.ZIP_STORED)
    z.writestr(zipfile.ZipInfo("empty.txt"), b"", zipfile.ZIP_STORED)
pack = bytearray(open(out + "/pack.zip", "rb").read())
at = pack.find(b"small picture")
pack[at] ^= 0x5A
open(out + "/damaged.zip", "wb").write(pack)
with zipfile.ZipFile(out + "/bomb.zip", "w") as z:
    z.writestr(zipfile.ZipInfo("zeros.bin"), bytes((64 << 20) + 1), zipfile.ZIP_DEFLATED)
)PY";

zorb::Value::Bytes BytesOf(const std::string& text)
{
    return zorb::Value::Bytes(text.begin(), text.end());
}

// The folder is static because the suite's set-up runs once, before any fixture object exists.
class ZorbZipUtil : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_Folder = zt::MakeTempDir("zorb-zip");
        ASSERT_TRUE(zt::WriteFile(s_Folder + "/make.py", kMakePacks));
        // The folder is passed as the script's argument, and the packs are written there under the
        // names that Pack later reads.
        ASSERT_EQ(zt::RunCommand("python3 " + s_Folder + "/make.py " + s_Folder), 0);
    }
    static zorb::Value::Bytes Pack(const char* name) { return BytesOf(zt::ReadFile(s_Folder + "/" + name)); }

    static std::string s_Folder;
};
std::string ZorbZipUtil::s_Folder;

TEST_F(ZorbZipUtil, EntriesAreFoundByNameWithoutRegardToCase)
{
    const zorb::Value::Bytes pack = Pack("pack.zip");
    // Rebuilds the 1400 bytes the script compressed: 14 characters, 100 times.
    std::string large;
    for (int i = 0; i < 100; ++i)
        large += "large picture ";
    struct Case {
        const char* m_Name;
        bool m_Found;
        std::string m_Bytes;
    };
    // Case is ignored but the path is not: the small picture is found under "DIR/" and not by its
    // bare name. "empty.txt" is found with no bytes, which differs from not being found.
    const Case cases[] = {
        {"Item_Screenshot.png", true, large},
        {"ITEM_SCREENSHOT.PNG", true, large},
        {"DIR/Item_Screenshot_Lo.png", true, "small picture"},
        {"empty.txt", true, ""},
        {"item_screenshot_lo.png", false, ""},
        {"missing.png", false, ""},
        {"", false, ""},
    };
    zorb::ZipUtil zip;
    for (const Case& c : cases) {
        const std::optional<zorb::Value::Bytes> data = zip.GetFileData(pack, c.m_Name);
        // ASSERT stops the test here on a mismatch, so `data` is never dereferenced while empty.
        ASSERT_EQ(data.has_value(), c.m_Found) << c.m_Name;
        if (c.m_Found) {
            EXPECT_EQ(*data, BytesOf(c.m_Bytes)) << c.m_Name;
        }
        // Each look-up closes the archive it opened.
        EXPECT_FALSE(zip.IsOpen());
    }
}

TEST_F(ZorbZipUtil, DataThatIsNoWholeArchiveGivesNothing)
{
    const zorb::Value::Bytes pack = Pack("pack.zip");
    // Half a pack has lost the directory that a zip keeps at its end. Without its first byte,
    // every offset the pack records is one too high.
    const zorb::Value::Bytes cases[] = {
        {},
        BytesOf("not a zip archive at all"),
        zorb::Value::Bytes(pack.begin(), pack.begin() + long(pack.size() / 2)),
        zorb::Value::Bytes(pack.begin() + 1, pack.end()),
    };
    zorb::ZipUtil zip;
    for (const zorb::Value::Bytes& data : cases) {
        EXPECT_FALSE(zip.GetFileData(data, "Item_Screenshot.png")) << data.size();
        EXPECT_FALSE(zip.IsOpen());
    }
    // Two bytes are too short to hold a zip's end record, so nothing opens.
    EXPECT_FALSE(zip.CreateAndOpenFile(BytesOf("PK")));
    EXPECT_TRUE(zip.CreateAndOpenFile(pack));
    // Opening again replaces the open archive; closing twice is harmless.
    EXPECT_TRUE(zip.CreateAndOpenFile(pack));
    zip.CloseAndDeleteFile();
    zip.CloseAndDeleteFile();
    EXPECT_FALSE(zip.IsOpen());
}

TEST_F(ZorbZipUtil, ADamagedOrOversizedEntryGivesNothingRatherThanWrongBytes)
{
    zorb::ZipUtil zip;
    // The damaged entry's bytes no longer match its CRC; the others still read.
    const zorb::Value::Bytes damaged = Pack("damaged.zip");
    // The script altered the first byte of this stored picture and left the directory alone, so
    // the entry is still located and is refused only when closing it compares the CRC.
    EXPECT_FALSE(zip.GetFileData(damaged, "dir/item_screenshot_lo.png"));
    EXPECT_TRUE(zip.GetFileData(damaged, "Item_Screenshot.png"));
    // A few kilobytes inflating to one byte more than any pack entry may hold.
    const zorb::Value::Bytes bomb = Pack("bomb.zip");
    // The pack itself is under 1 MiB, so the refusal below comes from the inflated size: 67108865
    // bytes against a limit of 67108864.
    EXPECT_LT(bomb.size(), size_t(1) << 20);
    EXPECT_FALSE(zip.GetFileData(bomb, "zeros.bin"));
}

} // namespace
