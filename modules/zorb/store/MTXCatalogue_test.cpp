// The catalogue cache "mtxprods": its three entries through a save and a
// load, the files it leaves alone, and the controller's start and the move
// to the background that read and write it.
#include "zorb/store/MTXCatalogue.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/store/MTXStore.h"
#include "zorb/wire/CoreUserInfoStore.h"
#include "zorb/wire/RequestEngine.h"

#include "platform/posix/PosixFileSystem.h"

#include "FailingFileSystem.h"
#include "ScriptedZorbWire.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using zorb::Value;

// Installs a store over the core harness for the length of a test. The catalogue state belongs to
// the process, so it is reset on both sides of a test to keep products and badges from leaking
// into the next.
class ProductsCache : public ::testing::Test {
protected:
    zt::ZorbCoreHarness core;
    zorb::MTXStore store;

    void SetUp() override
    {
        zorb::ResetMTXCatalogue();
        zorb::SetZorbStore(&store);
    }
    void TearDown() override
    {
        // The registered pointer leads to a member of this fixture, so it is taken back before the
        // member is destroyed.
        zorb::SetZorbStore(nullptr);
        zorb::ResetMTXCatalogue();
    }
    static std::string CacheFile(const char* name)
    {
        return zorb::GetPreferenceFolder(false) + "/" + name;
    }
    // A file that can't be opened reads as no bytes, the same as an empty one.
    static std::vector<uint8_t> FileBytes(const char* name)
    {
        std::ifstream in(CacheFile(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Writes any value as the cache, past SaveProductsData, so that a test can store contents a
    // save would not produce.
    static void Store(const Value& root)
    {
        ASSERT_TRUE(zorb::SavePreferences(zorb::ArchiveValue(root), zorb::kProductsCacheKey, false, false));
    }
    // Fills fields of several kinds (text, number, bytes, flag) to be compared after a load, and
    // m_Dummy, which must not come back.
    static zorb::MTXProduct Product(int sellId)
    {
        zorb::MTXProduct product;
        product.m_iSellId = sellId;
        product.m_Title = "Item " + std::to_string(sellId);
        product.m_dItemPrice = 1.99;
        product.m_Category = "3,7";
        product.m_BinPack = {1, 2, 3};
        product.m_bGranted = true;
        product.m_Dummy = "spare";
        return product;
    }
};

TEST_F(ProductsCache, TheThreeEntriesComeBackAndTheOrderListStaysEmpty)
{
    // This reference is used again after the reset below, which works because the reset assigns
    // into the same object.
    zorb::MTXCatalogueState& state = zorb::mtxCatalogue();
    zorb::mtxUserInfo().m_VNUID = "U-7";
    zorb::mtxUserInfo().m_Password = "hunter2";
    state.mtxProdsList.emplace();
    (*state.mtxProdsList)["1042"] = Product(1042);
    state.prodSellIds = {"1042"};
    state.m_BadgesDict["3"] = {"1042"};
    state.m_BadgesDict["new"] = {"1042", "1043"};
    ASSERT_TRUE(zorb::SaveProductsData());

    struct stat info {};
    ASSERT_EQ(::stat(CacheFile(zorb::kProductsCacheKey).c_str(), &info), 0);
    // The mask leaves the permission bits: reading and writing for the owner, nothing for group or
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the user's ids and sealed password are the owner's alone";
    const std::vector<uint8_t> bytes = FileBytes(zorb::kProductsCacheKey);
    // The password must not stand in the file as plain text, yet the load below has to give it
    // back unchanged.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("hunter2"), std::string::npos);

    // The catalogue and the user info are separate states and both are emptied; otherwise the
    // checks below could pass on what was still in memory.
    zorb::ResetMTXCatalogue();
    zorb::mtxUserInfo() = zorb::CoreUserInfo();
    zorb::LoadProductsData();
    EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "U-7");
    EXPECT_EQ(zorb::mtxUserInfo().m_Password, "hunter2");
    ASSERT_TRUE(state.mtxProdsList);
    ASSERT_EQ(state.mtxProdsList->count("1042"), 1u);
    const zorb::MTXProduct& read = state.mtxProdsList->at("1042");
    EXPECT_EQ(read.m_Title, "Item 1042");
    EXPECT_DOUBLE_EQ(read.m_dItemPrice, 1.99);
    EXPECT_EQ(read.m_BinPack, (Value::Bytes{1, 2, 3}));
    EXPECT_TRUE(read.m_bGranted);
    EXPECT_EQ(read.m_Dummy, "") << "the spare text is never stored";
    // The order list was set before the save but isn't among the three archived entries.
    EXPECT_TRUE(state.prodSellIds.empty());
    EXPECT_EQ(state.m_BadgesDict["new"], (std::vector<std::string>{"1042", "1043"}));
    EXPECT_EQ(state.m_BadgesDict["3"], (std::vector<std::string>{"1042"}));
}

// Records under the legacy class names decode like the current ones, and catalogue entries that
// aren't a product fitting their key are left out without spoiling the rest.
TEST_F(ProductsCache, LegacyRecordsReadAsTheBaseOnesAndStrangersAreDropped)
{
    Value product = zorb::EncodeMTXProduct(Product(5));
    // A current record with its class name exchanged, so the name is the one thing that differs
    // from what a save writes.
    product.SetText("$class", zorb::kLegacyMTXProductClass);
    Value userInfo = zorb::EncodeCoreUserInfo(zorb::CoreUserInfo());
    userInfo.SetText(zorb::kArchiveClassKey, zorb::kLegacyUserInfoClass);
    userInfo.SetText("vnuid", "OLD");
    Value catalogue = Value::MakeDictionary();
    // Three entries of which one survives: "5" holds product 5, "6" holds a text, and "7" holds a
    // product whose sell id is 8 and so disagrees with its key.
    catalogue.Set("5", product);
    catalogue.SetText("6", "no product");
    catalogue.Set("7", zorb::EncodeMTXProduct(Product(8)));
    Value root = Value::MakeArray();
    root.Append(userInfo);
    root.Append(catalogue);
    root.Append(Value::MakeDictionary());
    Store(root);

    zorb::LoadProductsData();
    EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "OLD");
    ASSERT_TRUE(zorb::mtxCatalogue().mtxProdsList);
    EXPECT_EQ(zorb::mtxCatalogue().mtxProdsList->size(), 1u);
    EXPECT_EQ(zorb::mtxCatalogue().mtxProdsList->at("5").m_Title, "Item 5");
}

// Just the bytes that don't decode are moved aside. The short list and the text decode well but
// have the wrong shape, and the empty file is passed over before any decoding.
TEST_F(ProductsCache, ShortListsAndOtherValuesChangeNothingAndUndecodableBytesAreKeptBeside)
{
    Value two = Value::MakeArray();
    two.Append(zorb::EncodeCoreUserInfo(zorb::CoreUserInfo()));
    two.Append(Value::MakeDictionary());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool keptBeside;
    } cases[] = {
        {"two entries", zorb::ArchiveValue(two), false},
        {"a text", zorb::ArchiveValue(Value::MakeText("a text, not a list")), false},
        {"no archive", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'}, true},
        {"empty file", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the copy an earlier case may have left, so that the check for it speaks of this
        // case alone.
        std::filesystem::remove(CacheFile(zorb::kDamagedProductsCacheName));
        ASSERT_TRUE(zorb::SavePreferences(c.bytes, zorb::kProductsCacheKey, false, false));
        // Live values that differ from the stored ones: the list of two holds a blank user info
        // and an empty catalogue, so taking either would show below.
        zorb::mtxUserInfo().m_VNUID = "live";
        zorb::mtxCatalogue().mtxProdsList.emplace();
        (*zorb::mtxCatalogue().mtxProdsList)["9"] = Product(9);
        zorb::LoadProductsData();
        EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "live");
        EXPECT_EQ(zorb::mtxCatalogue().mtxProdsList->size(), 1u);
        EXPECT_EQ(std::filesystem::exists(CacheFile(zorb::kDamagedProductsCacheName)), c.keptBeside);
        if (c.keptBeside) {
            // The file is renamed and not rewritten, so the copy holds the very bytes that failed
            // to decode.
            EXPECT_EQ(FileBytes(zorb::kDamagedProductsCacheName), c.bytes);
        }
    }
}

TEST_F(ProductsCache, AWriteThatFailsIsReportedAsFailed)
{
    // Documents is a plain file: nothing can be written under it.
    const std::string root = zt::MakeTempDir("cache-unwritable");
    ASSERT_TRUE(zt::WriteFile(root + "/Documents", "a file"));
    zorb::SetPreferenceFolders(root + "/Documents", root + "/Caches");
    EXPECT_FALSE(zorb::SaveProductsData());
}

// Follows the cache through a launch: a save before the load must leave the file alone, the start
// reads it, and going to the background writes the changed user info back.
TEST_F(ProductsCache, TheControllersStartReadsItAndTheBackgroundWritesItBack)
{
    zorb::mtxUserInfo().m_VNUID = "U-1";
    zorb::mtxUserInfo().m_ItemsLastUpdatedTime = 500;
    ASSERT_TRUE(zorb::SaveProductsData());
    // Stands for a new process, whose user info is still empty while the file holds "U-1".
    zorb::mtxUserInfo() = zorb::CoreUserInfo();
    // A store that never loaded would write the process's empty user info
    // over the stored one.
    store.SaveProductsData();
    zorb::CoreController::Get().Start(3);
    EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "U-1");
    // The file holds 500, so the 0 shows that the start clears the time after reading it.
    EXPECT_EQ(zorb::mtxUserInfo().m_ItemsLastUpdatedTime, 0) << "the first list after a launch asks the service";

    zorb::mtxUserInfo().m_VNUID = "U-2";
    zorb::RequestEngine::Get().SendZORBIntoBackground();
    // Emptied again so that "U-2" can come from nowhere but the file written on the way to the
    // background.
    zorb::mtxUserInfo() = zorb::CoreUserInfo();
    zorb::LoadProductsData();
    EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "U-2");
}

// Passes every call on to the disk and notes the mode of each file written,
// once it is open for writing and again as it is renamed into place.
class ModeRecordingFiles : public zt::FailingFileSystem {
public:
    struct Seen {
        std::string path;
        // The permission bits, or 01000 when there is no file to look at: a value outside 0777
        // that no real mode can equal.
        unsigned mode;
    };
    std::vector<Seen> seen;

    ModeRecordingFiles() : FailingFileSystem(std::make_shared<qf::PosixFileSystem>()) {}
    std::unique_ptr<qf::IOutputStream> OpenOutputStream(const qf::CString& path) override
    {
        // The file is opened while the arguments are worked out, so it already exists when Note
        // looks at its mode.
        return Note(path, FailingFileSystem::OpenOutputStream(path));
    }
    std::unique_ptr<qf::IOutputStream> OpenOwnerOnlyOutputStream(const qf::CString& path) override
    {
        // Both ways of opening are noted, so a save that took the ordinary one would show up with
        // its wider mode.
        return Note(path, FailingFileSystem::OpenOwnerOnlyOutputStream(path));
    }
    bool Rename(const qf::CString& from, const qf::CString& to) override
    {
        // Noted before the rename, while the file still has its old name.
        seen.push_back({from.c_str(), ModeOf(from.c_str())});
        return FailingFileSystem::Rename(from, to);
    }
    static unsigned ModeOf(const std::string& path)
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000;
    }

private:
    std::unique_ptr<qf::IOutputStream> Note(const qf::CString& path, std::unique_ptr<qf::IOutputStream> stream)
    {
        seen.push_back({path.c_str(), stream ? ModeOf(path.c_str()) : 01000});
        return stream;
    }
};

// The suite changes the process's file mode mask.
ZT_EACH_TEST_ALONE(ProductsCacheMode);

// Runs the cache under a mode mask of 0, where a file made with default permissions would be open
// to others and the recorder would see it.
class ProductsCacheMode : public ProductsCache {
protected:
    // Shared, as it is handed to the preferences while the tests go on reading what it saw.
    std::shared_ptr<ModeRecordingFiles> files = std::make_shared<ModeRecordingFiles>();
    // Setting the mask returns the earlier one, which TearDown puts back. This happens as the
    // fixture is constructed, so the mask is already 0 in SetUp.
    mode_t mask = ::umask(0);

    void SetUp() override
    {
        ProductsCache::SetUp();
        zorb::SetPreferenceFileSystem(files);
    }
    void TearDown() override
    {
        zorb::SetPreferenceFileSystem(nullptr);
        ::umask(mask);
        ProductsCache::TearDown();
    }
};

// With no mask a file made with the default mode could be read by anyone:
// the cache and the copy it is written to first are the user's alone from
// the moment they exist, whatever an earlier run left behind.
TEST_F(ProductsCacheMode, TheCacheIsNeverReadableByOthersOnItsWayToDisk)
{
    const struct {
        const char* name;
        bool leftBehind;
    } cases[] = {
        {"a first save", false},
        {"an older readable cache and an unfinished copy", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = zt::MakeTempDir("cache-mode");
        zorb::SetPreferenceFolders(folder + "/Documents", folder + "/Caches");
        const std::string cache = CacheFile(zorb::kProductsCacheKey);
        // Leaves both the cache and its ".tmp" copy behind at 0644. Opening an existing file
        // normally keeps its mode, so the save has to make sure the old one doesn't survive.
        if (c.leftBehind) {
            std::filesystem::create_directories(folder + "/Documents");
            for (const std::string& path : {cache, cache + ".tmp"}) {
                ASSERT_TRUE(zt::WriteFile(path, "older"));
                std::filesystem::permissions(path, std::filesystem::perms(0644));
            }
        }
        // Drops the previous case's entries, so the count of two belongs to this save.
        files->seen.clear();
        zorb::mtxUserInfo().m_VNUID = "U-9";
        ASSERT_TRUE(zorb::SaveProductsData());

        // One entry from the opening and one from the rename, both for the ".tmp" path: the
        // cache's own name is never opened for writing.
        ASSERT_EQ(files->seen.size(), 2u) << "opened once, renamed once";
        for (const ModeRecordingFiles::Seen& seen : files->seen) {
            EXPECT_EQ(seen.path, cache + ".tmp");
            EXPECT_EQ(seen.mode, 0600u);
        }
        // A rename brings the mode of the copy along, so even the older cache at 0644 ends as
        // 0600.
        EXPECT_EQ(ModeRecordingFiles::ModeOf(cache), 0600u);
        EXPECT_FALSE(std::filesystem::exists(cache + ".tmp"));
        zorb::mtxUserInfo() = zorb::CoreUserInfo();
        // The tighter mode must still let the owner read the cache back.
        zorb::LoadProductsData();
        EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "U-9");
    }
}

} // namespace
