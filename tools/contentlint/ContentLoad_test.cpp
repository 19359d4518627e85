// Every file of the published tree opens through the reader the game opens
// it with: databases through the database loader, interface packs through
// the pack reader, fonts through the character-map reader, layouts through
// the layout cache, string tables through the text manager in each
// language, and the new-game template through the save file's validation.
#include "savegame/generic/MarkInvalidContentFilesForEachHandler.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IFileSystem.h"
#include "qf/IInputStream.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/TTFInfo.h"
#include "qf/scene2dnew/TexturePack.h"
#include "qf/scene2dnew/Widget.h"
#include "qf/scene2dnew/strings/StringTable.h"
#include "qf/scene2dnew/strings/TextManager.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zt::content {
namespace {

namespace fs = std::filesystem;

// The published tree mounted at "/published", with a language's strings over
// it when one is given, as the game mounts them.
class ContentLoadTest : public ::testing::Test {
protected:
    void SetUp() override { Mount(""); }
    void TearDown() override { qf::VFS::GetVFS()->Clear(); }

    static void Mount(const std::string& language)
    {
        qf::VFS* vfs = qf::VFS::GetVFS();
        auto files = std::make_shared<qf::PosixFileSystem>();
        vfs->Clear();
        vfs->Mount(files, ZT_PUBLISHED_DIR, "/published");
        if (!language.empty())
            vfs->Mount(files, qf::CString((std::string(ZT_PUBLISHED_DIR) + "/strings/" + language).c_str()),
                       "/published");
    }

    // Published files below `folder` whose names end in `extension`, as
    // paths below the published tree, sorted.
    static std::vector<std::string> Files(const std::string& folder, const std::string& extension)
    {
        std::vector<std::string> found;
        const fs::path root = fs::path(ZT_PUBLISHED_DIR) / folder;
        std::error_code error;
        if (!fs::is_directory(root, error))
            return found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().extension() == extension)
                found.push_back(fs::relative(entry.path(), ZT_PUBLISHED_DIR).generic_string());
        std::sort(found.begin(), found.end());
        return found;
    }

    static qf::CString Published(const std::string& relative)
    {
        return qf::CString(("/published/" + relative).c_str());
    }
};

TEST_F(ContentLoadTest, EveryDatabaseLoadsWithARoot)
{
    const std::vector<std::string> databases = Files("", ".sb");
    EXPECT_FALSE(databases.empty());
    for (const std::string& path : databases) {
        qf::serialization::Database database(Published(path));
        EXPECT_TRUE(database.IsValid()) << path;
        EXPECT_TRUE(database.GetRoot().IsValid()) << path;
    }
}

TEST_F(ContentLoadTest, EveryInterfacePackHoldsAnImage)
{
    std::vector<std::string> packs = Files("texturepacks_ui", ".m3g");
    const std::vector<std::string> thumbnails = Files("texturepacks_thumbnails", ".m3g");
    packs.insert(packs.end(), thumbnails.begin(), thumbnails.end());
    EXPECT_FALSE(packs.empty());
    for (const std::string& path : packs) {
        const std::shared_ptr<qf::TexturePack> pack = qf::TexturePack::Load(Published(path));
        ASSERT_TRUE(pack) << path;
        EXPECT_TRUE(pack->IsValid()) << path;
        EXPECT_GE(pack->GetImages().size(), 1u) << path;
    }
}

TEST_F(ContentLoadTest, EveryFontReadsThroughTheCharacterMap)
{
    const std::vector<std::string> fonts = Files("fonts", ".ttf");
    EXPECT_FALSE(fonts.empty());
    for (const std::string& path : fonts) {
        std::unique_ptr<qf::IInputStream> stream = qf::VFS::GetVFS()->OpenInputStream(Published(path));
        ASSERT_TRUE(stream) << path;
        const std::shared_ptr<qf::TTFInfo> info = qf::TTFInfo::CreateFromStream(*stream);
        ASSERT_TRUE(info) << path;
        EXPECT_GT(info->GetGlyphCount(), 0u) << path;
        EXPECT_TRUE(info->HasGlyph(L'A')) << path;
    }
}

TEST_F(ContentLoadTest, EveryLayoutInstantiatesThroughTheLayoutCache)
{
    qf::serialization::Database layouts(Published("layouts/layouts.sb"));
    ASSERT_TRUE(layouts.IsValid());
    std::vector<std::string> names;
    const qf::serialization::Array list = layouts.GetRoot().GetArray("Layouts");
    for (int index = 0; index < list.Size(); ++index)
        names.push_back(list.GetObject(index).Get("name", ""));
    EXPECT_FALSE(names.empty());

    using qf::scene2d_new::layouts::LayoutCache;
    LayoutCache cache;
    cache.LoadFonts("/published/fonts/fonts.sb", "/published/fonts");
    cache.LoadLayouts("/published/layouts/layouts.sb", false);
    for (const std::string& pack : Files("texturepacks_ui", ".m3g"))
        cache.LoadTexturePack(Published(pack));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(cache.GetLayoutData(qf::CString(name.c_str())));
        EXPECT_TRUE(cache.GetLayout(qf::CString(name.c_str()), -1.0f, -1.0f));
    }
}

TEST_F(ContentLoadTest, StringTablesLoadThroughTheTextManagerInEachLanguage)
{
    std::vector<std::string> languages;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(ZT_PUBLISHED_DIR) / "strings"))
        if (entry.is_directory())
            languages.push_back(entry.path().filename().string());
    std::sort(languages.begin(), languages.end());
    EXPECT_TRUE(std::find(languages.begin(), languages.end(), "en") != languages.end());
    EXPECT_TRUE(std::find(languages.begin(), languages.end(), "fr") != languages.end());
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        Mount(language);
        qf::TextManager texts;
        const std::vector<std::string> tables = Files("strings/" + language, ".sb");
        EXPECT_FALSE(tables.empty());
        for (const std::string& table : tables) {
            // The language's folder is mounted over the published root.
            const std::string path = fs::path(table).filename().string();
            texts.LoadStringTable(Published(path));
            const std::shared_ptr<const qf::StringTable> loaded = texts.GetStringTable(Published(path));
            ASSERT_TRUE(loaded) << table;
            EXPECT_GT(loaded->GetStringCount(), 0u) << table;
        }
    }
}

TEST_F(ContentLoadTest, SaveTemplatePassesTheSaveFilesValidation)
{
    EXPECT_TRUE(qf::app::generic::MarkInvalidContentFilesForEachHandler::IsValidSave("/published/savegames/default.sb"));
}

} // namespace
} // namespace zt::content
