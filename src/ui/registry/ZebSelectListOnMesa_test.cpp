// The pet's relocation list as the player sees it: the published list
// layout with the published item layout, drawn on Mesa once its opening
// clip has played, probed and matched with its reference picture.
#include "store/ui/ZebSelectList.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/renderer/FramePixels.h"
#include "qf/serialization/Database.h"
#include "savegame/ZebRecord.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/UIList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {
namespace {

constexpr int kZebListWidth = LayoutFactoryTestApplication::kWidth;
constexpr int kZebListHeight = LayoutFactoryTestApplication::kHeight;

// Two Zebs, the second whose home has a pet (dimmed), in a row after the
// panel's header, with the adoption entry after them.
TEST(ZebSelectListOnMesa, TheRelocationListShowsEachZebsNameAndSubtitleInARow)
{
    zt::LayerMesaFrame frame { kZebListWidth, kZebListHeight };
    ASSERT_TRUE(frame.IsValid());
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
    // The item's subtitle is in the game's "body" font, which the fixture's
    // fonts lack: the game's own fonts while this list draws, the fixture's
    // again afterwards for the other pictures of the process.
    scene2d_new::layouts::LayoutCache* const cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(ZT_PUBLISHED_CONTENT_DIR "/fonts"),
                         "/zeb_list_game_fonts");
    cache->LoadFonts(CString("/zeb_list_game_fonts/fonts.sb"), CString("/zeb_list_game_fonts"));
    struct FixtureFonts {
        ~FixtureFonts()
        {
            scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadFonts(CString("/published/fonts/fonts.sb"),
                                                                           CString("/published/fonts"));
        }
    } restore;
    LayoutFactoryTestApplication application;
    LayoutLayer layer { "zeb list" };
    layer.SetSize(kZebListWidth, kZebListHeight);

    const auto list = UILayoutFactory::CreateLayoutOfType<ZebSelectList>(CString("hud_caryard_zeb_base"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->GetList()) << "the published list has its scrolling area";
    layer.AddLayoutChild(list);
    list->CalculateChildLayouts();
    // No save: the list shows what the owner adds.
    list->Display(nullptr, {}, {});

    auto database = std::make_shared<serialization::Database>();
    std::vector<std::shared_ptr<ZebRecord>> zebs;
    const struct {
        const char* m_Id;
        const wchar_t* m_Name;
        const wchar_t* m_Subtitle;
        bool m_Dimmed;
    } rows[] = { { "ZEB_RENDER_1", L"Ann", L"No pet yet", false }, { "ZEB_RENDER_2", L"Bob", L"Dog", true } };
    for (const auto& row : rows) {
        serialization::Object entry = database->CreateObject();
        entry.Set("zebid", Symbol(row.m_Id));
        zebs.push_back(std::make_shared<ZebRecord>(nullptr, database, entry));
        zebs.back()->SetFirstName(String(row.m_Name));
        const auto item = ZebSelectItem::Create(Symbol(row.m_Id), "hud_caryard_zeb_details");
        item->Setup(*zebs.back(), std::wstring(row.m_Subtitle));
        if (row.m_Dimmed)
            item->SetSingleAnimation(Symbol("DISABLED"));
        list->AddItem(item);
    }
    const auto adopt = ZebSelectItem::Create(Symbol("ADOPT"), "hud_caryard_zeb_details");
    adopt->SetStringValue(Symbol("TEXT_NAME"), String(L"Adopt"));
    adopt->SetNodeVisibility("TEXT_CAR_NAME", false);
    list->AddItem(adopt);
    ASSERT_EQ(list->GetItemCount(), 3);

    for (int update = 0; update < 20; ++update)
        layer.OnUpdate(Timestep(50));
    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(layer, pixels));
    const auto lightPixels = [&pixels](int left, int top, int width, int height) {
        int count = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                count += zt::PixelRed(pixels.GetPixel(x, y)) > 0xC0 ? 1 : 0;
        return count;
    };
    EXPECT_GT(lightPixels(90, 82, 40, 16), 20) << "the first Zeb's name";
    EXPECT_GT(lightPixels(90, 98, 60, 14), 20) << "its subtitle under the name";
    EXPECT_EQ(lightPixels(90, 150, 200, 100), 0) << "the items stand in one row";
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/ui/registry/testdata/gl-references/ZebSelectListRow.png"));
}

} // namespace
} // namespace qf::app
