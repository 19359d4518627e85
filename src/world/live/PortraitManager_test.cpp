// The people's portraits through the virtual file system and, for rendering,
// the real offscreen frame buffer on Mesa: the portrait file written by a
// draw and loaded back, the cache, the waiting list, damaged files and ids
// that may name no file.
#include "world/live/PortraitManager.h"

#include "TestAppEngine.h"
#include "maz/MAZModelFactory.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/renderer/Renderer.h"
#include "qf/scene2dnew/TextureImage.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "world/model/ModelTestSupport.h"
#include "world/model/PersonStubModels.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Drives a portrait manager through its request and draw cycle. GetPortrait answers from the cache
// or from a loadable file; otherwise it returns null and puts the person on the waiting list,
// which the next OnDraw with a renderer empties. The fixture mounts the shipped content at
// /published and a temporary folder at /tmp, so a test can plant a file on disk before asking, or
// inspect what a draw wrote. Waiting list, rendered count and file opens together tell whether a
// portrait was cached, loaded or rendered.
constexpr const char* kPortraitPlayer = "ZEB_PLAYER_CREATED";
constexpr const char* kNormal = "PORTRAIT_NORMAL";
// The published portrait type's side in pixels.
constexpr int32_t kNormalSize = 64;

// The real files, counting every open.
class CountingFileSystem final : public PosixFileSystem {
public:
    std::unique_ptr<IInputStream> OpenInputStream(const CString& path) override
    {
        // Counted before the call is passed on, so an open that fails counts too.
        ++m_Opens;
        return PosixFileSystem::OpenInputStream(path);
    }
    std::unique_ptr<IOutputStream> OpenOutputStream(const CString& path) override
    {
        ++m_Opens;
        return PosixFileSystem::OpenOutputStream(path);
    }
    // Covers reads and writes together; tests set it to zero before the step they measure.
    int m_Opens = 0;
};

class TestPortraits final : public PortraitManager {
public:
    TestPortraits() { LoadData(); }
};

// A portrait file's bytes: the header's four values, then `pixelBytes` bytes.
std::string PortraitBytes(int32_t width, int32_t height, int32_t version, int32_t format, size_t pixelBytes)
{
    // Each header value is written as four bytes, lowest first: 64 becomes 40 00 00 00 in hex. The
    // cast to unsigned keeps the shifts well defined for the negative sizes one test uses, so -64
    // becomes C0 FF FF FF.
    std::string bytes;
    for (int32_t value : {width, height, version, format})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char(uint32_t(value) >> (8 * i)));
    // The filler repeats every 256 bytes, and its first alpha byte (i = 3) is 21. A rendered
    // portrait is opaque, so filler can't be mistaken for a drawn picture.
    for (size_t i = 0; i < pixelBytes; ++i)
        bytes.push_back(char(i * 7));
    return bytes;
}

class PortraitFiles : public ::m3g::test::MesaFrameTest {
protected:
    // Every test has a context: the textures and models the manager lets go
    // give their GL names back.
    void SetUp() override
    {
        // The order matters from here on: the GL context comes first, then the mounts, because the
        // save is opened through /published, and the manager last, when the save and the model
        // factory it works with are in place.
        Open(16, 16);
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        m_Root = zt::MakeTempDir("portraits");
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        VFS::GetVFS()->Mount(m_Files, CString(m_Root.c_str()), "/tmp");
        m_Save = std::make_shared<SaveGame>(VFS::GetVFS()->OpenInputStream(CString("/published/savegames/default.sb")));
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        m_Application.m_Factory = &m_Factory;
        PersonStubModels::Install(m_Factory, "person_stub.m3g");
        m_Portraits = std::make_unique<TestPortraits>();
        // A fatal failure in SetUp keeps the test body from running, so every test can rely on the
        // 64 pixel side.
        ASSERT_EQ(m_Portraits->GetPortraitSize(Symbol(kNormal)), kNormalSize);
    }
    void TearDown() override
    {
        // The manager goes while the context still exists, since its textures return their GL
        // names on destruction.
        m_Portraits.reset();
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        ::m3g::test::MesaFrameTest::TearDown();
        // The file system is shared by the whole process, so mounts left here would still be
        // present in the next test.
        VFS::GetVFS()->Clear();
    }

    std::string DiskPath(const char* zeb, const char* type) const
    {
        // Gives the real path behind the /tmp mount, such as
        // <root>/portraits/ZEB_PLAYER_CREATED_PORTRAIT_NORMAL.portrait. It must match the name the
        // manager builds, or planted files would go unnoticed.
        return m_Root + "/portraits/" + zeb + "_" + type + ".portrait";
    }
    void WriteFile(const std::string& path, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The unnamed stream is closed at the end of this statement, so the bytes are on disk
        // before the manager looks. Writing past the virtual file system also leaves m_Opens
        // alone.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path)
    {
        // A file that can't be opened reads as an empty string, which the callers' size checks
        // catch.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t FileCount() const
    {
        // Iterating a missing folder would throw, so it counts as empty. Subfolders count as
        // entries as well as files.
        const std::filesystem::path folder(m_Root + "/portraits");
        if (!std::filesystem::exists(folder))
            return 0;
        return size_t(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
    }

    std::string m_Root;
    // Shared with the mount made in SetUp, so the tests see the opens the manager causes.
    std::shared_ptr<CountingFileSystem> m_Files = std::make_shared<CountingFileSystem>();
    // Declared ahead of m_Application, which keeps its address, so that it is destroyed after it.
    qf::m3g::ObjectCache m_Cache;
    test::CacheApplication m_Application{&m_Cache};
    MAZModelFactory m_Factory;
    std::shared_ptr<SaveGame> m_Save;
    TestAppEngine m_Engine;
    std::unique_ptr<TestPortraits> m_Portraits;
};

TEST_F(PortraitFiles, TheStubPersonIsRenderedSavedAndLoadedBackEqual)
{
    const Symbol player(kPortraitPlayer), normal(kNormal);
    // The temporary folder holds no portrait yet, so the first request can only queue the person.
    EXPECT_EQ(m_Portraits->GetPortrait(player, normal), nullptr);
    ASSERT_TRUE(m_Portraits->IsPending(player));

    m_Portraits->OnDraw(m_Renderer.get());
    EXPECT_TRUE(m_Portraits->GetPending().empty());
    EXPECT_EQ(m_Portraits->GetRenderedCount(), 1);
    const std::string bytes = ReadFile(DiskPath(kPortraitPlayer, kNormal));
    // 16 header bytes plus 64 * 64 pixels of 4 bytes make 16400. This has to be fatal, because the
    // later offsets and the pixel copy are computed from the size.
    ASSERT_EQ(bytes.size(), size_t(16 + kNormalSize * kNormalSize * 4));
    // With no pixel bytes asked for, PortraitBytes yields just the 16 byte header to compare with.
    EXPECT_EQ(bytes.substr(0, 16), PortraitBytes(kNormalSize, kNormalSize, 1, 32868, 0));
    // The frame was cleared and read back: every pixel opaque.
    for (size_t alpha = 16 + 3; alpha < bytes.size(); alpha += 4)
        ASSERT_EQ(uint8_t(bytes[alpha]), 0xFF) << "pixel " << (alpha - 19) / 4;

    const std::shared_ptr<TextureImage> loaded = m_Portraits->GetPortrait(player, normal);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetWidth(), kNormalSize);
    const ::m3g::Image2D* image = loaded->GetTexture()->GetImage();
    ASSERT_EQ(image->GetWidth(), kNormalSize);
    // Copies 16384 bytes from the image's top level, the length of the file without its header.
    const std::string pixels(reinterpret_cast<const char*>(image->GetMipMapData(0)), bytes.size() - 16);
    EXPECT_EQ(pixels, bytes.substr(16));
    EXPECT_EQ(m_Portraits->GetRenderedCount(), 1) << "loaded, not rendered again";
}

TEST_F(PortraitFiles, ASecondRequestTouchesNoFile)
{
    // Planted before the first request, so the manager loads it instead of queueing the person.
    WriteFile(DiskPath(kPortraitPlayer, kNormal), PortraitBytes(kNormalSize, kNormalSize, 1, 32868, kNormalSize * kNormalSize * 4));
    m_Files->m_Opens = 0;
    const std::shared_ptr<TextureImage> first = m_Portraits->GetPortrait(Symbol(kPortraitPlayer), Symbol(kNormal));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_Files->m_Opens, 1);
    // Compares pointers: the second request must return the same texture object, not an equal
    // copy.
    EXPECT_EQ(m_Portraits->GetPortrait(Symbol(kPortraitPlayer), Symbol(kNormal)), first);
    EXPECT_EQ(m_Files->m_Opens, 1);
    EXPECT_TRUE(m_Portraits->GetPending().empty());

    // A refresh drops the cache: the person waits, and meanwhile has none.
    m_Portraits->RefreshZebPortraits(Symbol(kPortraitPlayer));
    // The old file is still on disk, yet a waiting person isn't loaded from it; the unchanged open
    // count shows that it wasn't even tried.
    EXPECT_EQ(m_Portraits->GetPortrait(Symbol(kPortraitPlayer), Symbol(kNormal)), nullptr);
    EXPECT_EQ(m_Files->m_Opens, 1);
}

TEST_F(PortraitFiles, ARefreshedPersonsFileIsOverwrittenByTheNextDraw)
{
    const std::string kept = PortraitBytes(kNormalSize, kNormalSize, 1, 32868, kNormalSize * kNormalSize * 4);
    WriteFile(DiskPath(kPortraitPlayer, kNormal), kept);
    // Brings the old picture into the cache first, so that a stale entry surviving the refresh
    // would show up in the last comparison.
    ASSERT_NE(m_Portraits->GetPortrait(Symbol(kPortraitPlayer), Symbol(kNormal)), nullptr);

    m_Portraits->RefreshZebPortraits(Symbol(kPortraitPlayer));
    EXPECT_EQ(ReadFile(DiskPath(kPortraitPlayer, kNormal)), kept) << "kept until the draw";
    m_Portraits->OnDraw(m_Renderer.get());
    EXPECT_EQ(m_Portraits->GetRenderedCount(), 1);
    const std::string drawn = ReadFile(DiskPath(kPortraitPlayer, kNormal));
    EXPECT_EQ(drawn.size(), kept.size());
    // The sizes are equal, so the difference lies in the content: the filler's alpha bytes vary
    // while a drawn portrait's are all 0xFF.
    EXPECT_NE(drawn, kept);
    const std::shared_ptr<TextureImage> loaded = m_Portraits->GetPortrait(Symbol(kPortraitPlayer), Symbol(kNormal));
    ASSERT_NE(loaded, nullptr);
    const ::m3g::Image2D* image = loaded->GetTexture()->GetImage();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image->GetMipMapData(0)), drawn.size() - 16), drawn.substr(16));
}

TEST_F(PortraitFiles, APersonWithoutAFileIsQueuedOnceUntilTheNextDraw)
{
    for (int ask = 0; ask < 3; ++ask)
        EXPECT_EQ(m_Portraits->GetPortrait(Symbol(kPortraitPlayer), Symbol(kNormal)), nullptr);
    m_Portraits->RefreshZebPortraits(Symbol(kPortraitPlayer));
    // Three requests and a refresh still leave a single entry.
    EXPECT_EQ(m_Portraits->GetPending(), std::vector<Symbol>{Symbol(kPortraitPlayer)});
    m_Portraits->GetPortrait(Symbol("ZEB_OTHER"), Symbol(kNormal));
    // The list keeps the order in which people were first asked for.
    EXPECT_EQ(m_Portraits->GetPending(), (std::vector<Symbol>{Symbol(kPortraitPlayer), Symbol("ZEB_OTHER")}));

    // A draw without a renderer (the loading step's, before each person it
    // asks for) renders nothing and forgets nobody.
    m_Portraits->OnDraw(nullptr);
    EXPECT_EQ(m_Portraits->GetPending(), (std::vector<Symbol>{Symbol(kPortraitPlayer), Symbol("ZEB_OTHER")}));
    EXPECT_EQ(m_Portraits->GetRenderedCount(), 0);
    m_Portraits->OnDraw(m_Renderer.get());
    // The draw also drops a person it couldn't render, so someone without a record doesn't stay on
    // the list for good.
    EXPECT_TRUE(m_Portraits->GetPending().empty());
    EXPECT_EQ(m_Portraits->GetRenderedCount(), 1) << "the player; the other person has no record";
    EXPECT_NE(m_Portraits->GetPortrait(Symbol(kPortraitPlayer), Symbol(kNormal)), nullptr);
    m_Portraits->GetPortrait(Symbol("ZEB_OTHER"), Symbol(kNormal));
    // Being dropped isn't remembered as a failure: a new request queues the person again.
    EXPECT_EQ(m_Portraits->GetPending(), std::vector<Symbol>{Symbol("ZEB_OTHER")});
}

TEST_F(PortraitFiles, PeopleOfATypeWithACameraArePortrayed)
{
    // The starter's person is an adult; people moved in later are made as
    // the adult kind of person: both have the portrait camera.
    const struct {
        const char* m_Zeb;
        const char* m_Type;
        bool m_Portrayed;
    } cases[] = {
        {"ZEB_ADULT", "OBJECT_ADULT", true},
        {"ZEB_MOVED_IN", "OBJECT_ADULT_ZEB", true},
        {"ZEB_CAT", "OBJECT_ABSTRACT_CAT", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_Zeb);
        // The record has to exist before the draw, which skips people without one.
        ASSERT_TRUE(m_Save->CreateZebRecord(Symbol(c.m_Zeb), Symbol(c.m_Type)));
        // The rendered count runs on across the cases, so each case looks at its own difference.
        const int before = m_Portraits->GetRenderedCount();
        EXPECT_EQ(m_Portraits->GetPortrait(Symbol(c.m_Zeb), Symbol(kNormal)), nullptr);
        m_Portraits->OnDraw(m_Renderer.get());
        EXPECT_EQ(m_Portraits->GetRenderedCount() - before, c.m_Portrayed ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(DiskPath(c.m_Zeb, kNormal)), c.m_Portrayed);
    }
}

TEST_F(PortraitFiles, DamagedFilesCountAsMissing)
{
    // 64 * 64 * 4 = 16384 bytes, the pixel data of an intact file.
    const size_t whole = size_t(kNormalSize * kNormalSize * 4);
    // Most rows spoil one thing and keep the rest consistent, so that a single check has to catch
    // it. The taller file really holds 64 * 65 * 4 = 16640 bytes, and -64 * -64 * 4 is again
    // 16384, so the pixel count alone would accept both. For the huge size, 2^20 * 2^20 * 4 is
    // 2^42, which wraps to 0 in 32 bits. Format 100 is the accepted 32868 without its 0x8000 bit.
    const struct {
        const char* m_What;
        std::string m_Bytes;
        bool m_Loads;
    } cases[] = {
        {"as saved", PortraitBytes(kNormalSize, kNormalSize, 1, 32868, whole), true},
        {"version 2", PortraitBytes(kNormalSize, kNormalSize, 2, 32868, whole), false},
        {"a pixel short", PortraitBytes(kNormalSize, kNormalSize, 1, 32868, whole - 1), false},
        {"half a header", PortraitBytes(kNormalSize, kNormalSize, 1, 32868, 0).substr(0, 8), false},
        {"empty", std::string(), false},
        {"larger than its type", PortraitBytes(kNormalSize * 2, kNormalSize * 2, 1, 32868, whole * 4), false},
        {"taller than its type", PortraitBytes(kNormalSize, kNormalSize + 1, 1, 32868, whole + 256), false},
        {"a huge size", PortraitBytes(1 << 20, 1 << 20, 1, 32868, whole), false},
        {"a negative size", PortraitBytes(-kNormalSize, -kNormalSize, 1, 32868, whole), false},
        {"RGB", PortraitBytes(kNormalSize, kNormalSize, 1, 0x8000 | 99, whole), false},
        {"RGBA with levels", PortraitBytes(kNormalSize, kNormalSize, 1, 100, whole), false},
        {"a compressed format", PortraitBytes(kNormalSize, kNormalSize, 1, 125, whole), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_What);
        // A fresh manager for each case, or the texture cached by the intact file would answer for
        // the damaged ones.
        m_Portraits = std::make_unique<TestPortraits>();
        WriteFile(DiskPath(kPortraitPlayer, kNormal), c.m_Bytes);
        const std::shared_ptr<TextureImage> texture = m_Portraits->GetPortrait(Symbol(kPortraitPlayer), Symbol(kNormal));
        EXPECT_EQ(texture != nullptr, c.m_Loads);
        EXPECT_EQ(m_Portraits->IsPending(Symbol(kPortraitPlayer)), !c.m_Loads) << "queued to be rendered again";
    }
}

TEST_F(PortraitFiles, IdsAndTypesThatAreNotPlainNamesGetNoFile)
{
    // Letters, digits and underscores pass in either part; a slash, a dot, a space or an empty
    // part refuses the whole name.
    const struct {
        const char* m_Zeb;
        const char* m_Type;
        bool m_Named;
    } cases[] = {
        {kPortraitPlayer, kNormal, true},
        {"Zeb_09", "t", true},
        {"../ZEB_PLAYER_CREATED", kNormal, false},
        {"a/b", kNormal, false},
        {"/etc/passwd", kNormal, false},
        {kPortraitPlayer, "../PORTRAIT_NORMAL", false},
        {"", kNormal, false},
        {kPortraitPlayer, "", false},
        {"ZEB ONE", kNormal, false},
        {"ZEB.ONE", kNormal, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_Zeb + std::string(" ") + c.m_Type);
        // An empty filename is the manager's answer for no file; nothing is opened or written
        // here.
        EXPECT_EQ(!m_Portraits->GetPortraitFilename(Symbol(c.m_Zeb), Symbol(c.m_Type)).empty(), c.m_Named);
    }
    // 64 characters at most.
    EXPECT_FALSE(m_Portraits->GetPortraitFilename(Symbol(std::string(64, 'Z').c_str()), Symbol(kNormal)).empty());
    // One character too many gives no name at all, rather than a shortened one that two people
    // could share.
    EXPECT_TRUE(m_Portraits->GetPortraitFilename(Symbol(std::string(65, 'Z').c_str()), Symbol(kNormal)).empty());
}

TEST_F(PortraitFiles, APersonWhoseIdLeavesTheFolderIsRenderedIntoMemoryOnly)
{
    // Joined to the folder unchecked, the first id would land beside the portraits folder, and the
    // second in a subfolder that FileCount would see.
    for (const char* id : {"../ZEB_ESCAPED", "a/ZEB_NESTED"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(m_Save->CreateZebRecord(Symbol(id), Symbol("OBJECT_ADULT")));
        m_Files->m_Opens = 0;
        EXPECT_EQ(m_Portraits->GetPortrait(Symbol(id), Symbol(kNormal)), nullptr);
        m_Portraits->OnDraw(m_Renderer.get());
        // Neither the lookup before the draw nor the saving after it may try to open a file.
        EXPECT_EQ(m_Files->m_Opens, 0);
        EXPECT_EQ(FileCount(), 0u);
        EXPECT_FALSE(std::filesystem::exists(m_Root + "/ZEB_ESCAPED_PORTRAIT_NORMAL.portrait"));
        // With no file to load from, this texture can only come from what the draw left in the
        // cache.
        const std::shared_ptr<TextureImage> texture = m_Portraits->GetPortrait(Symbol(id), Symbol(kNormal));
        ASSERT_NE(texture, nullptr) << "kept in memory";
        EXPECT_EQ(texture->GetWidth(), kNormalSize);
        EXPECT_TRUE(m_Portraits->GetPending().empty());
    }
}

TEST_F(PortraitFiles, DeleteAllPortraitFilesEmptiesTheFolder)
{
    const std::string bytes = PortraitBytes(kNormalSize, kNormalSize, 1, 32868, kNormalSize * kNormalSize * 4);
    WriteFile(DiskPath(kPortraitPlayer, kNormal), bytes);
    WriteFile(DiskPath("ZEB_OTHER", kNormal), bytes);
    // A file that is no portrait goes as well, while its neighbour one level up has to stay.
    WriteFile(m_Root + "/portraits/stray.txt", "x");
    WriteFile(m_Root + "/kept.txt", "x");
    m_Portraits->DeleteAllPortraitFiles();
    EXPECT_EQ(FileCount(), 0u);
    EXPECT_TRUE(std::filesystem::exists(m_Root + "/kept.txt"));
    // Nothing was loaded before the deletion, so no cached texture can answer here.
    EXPECT_EQ(m_Portraits->GetPortrait(Symbol(kPortraitPlayer), Symbol(kNormal)), nullptr);
    // An empty or missing folder is no fault.
    m_Portraits->DeleteAllPortraitFiles();
    std::filesystem::remove_all(m_Root + "/portraits");
    m_Portraits->DeleteAllPortraitFiles();
}

// The world view's portraits come from the installed manager while it is
// installed, and from the game's own once it is removed.
TEST(PortraitManager, TheInstalledOrTheGamesOwnManagerIsThePortraitSource)
{
    PortraitManager* own = PortraitManager::GetInstance();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(IPortraitSource::Get(), own);
    {
        TestPortraits installed;
        PortraitManager::Install(&installed);
        EXPECT_EQ(IPortraitSource::Get(), &installed);
        // Must happen before the scope ends: the manager is a local, and a pointer still installed
        // would dangle.
        PortraitManager::Install(nullptr);
    }
    EXPECT_EQ(IPortraitSource::Get(), own);
}

} // namespace
} // namespace qf::app
