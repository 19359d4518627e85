// The SDK's store screen: a frame of the store table of 100 items with its
// rows and navigation and category bars laid out again and drawn through its
// window's layer, against the sprite batch drawing the same pictures and strings
// where the views put them, both over the published pictures and fonts. The
// SDK's files go to the run's folder.
#include "BenchSupport.h"

#include "zorb/core/Preferences.h"
#include "zorb/store/ui/MTXStoreController.h"
#include "zorb/store/ui/MTXStoreInfo.h"
#include "zorb/store/ui/MTXStoreLayout.h"
#include "zorb/store/ui/MTXStoreBars.h"
#include "zorb/store/ui/MTXStoreViewController.h"

#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/Window.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/IGraphicsContext.h"
#include "qf/MainThreadQueue.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextAlignment.h"
#include "qf/scene2dnew/TextureImage.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kStoreBenchItems = 100;

// The published content under its folder of the engine's file namespace, and
// glyphs rasterised by the host's bitmap drawing as the game's host does. It
// comes before the first screen: the store keeps each font it makes, and a
// font made before its file is there has no face and draws nothing.
void StoreBenchContent()
{
    static const bool s_Mounted = [] {
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
        return true;
    }();
    (void)s_Mounted;
}

// The store open on New with 100 items, six categories and a ticker, over
// a window of a 1024 by 768 screen.
struct StoreBenchScreen {
    StoreBenchScreen()
    {
        StoreBenchContent();
        zorb::SetStoreLayoutForScreen(1024, 768, true);
        auto info = std::make_unique<zorb::MTXStoreInfo>();
        std::vector<zorb::MTXProduct> items;
        for (int i = 0; i < kStoreBenchItems; ++i) {
            zorb::MTXProduct item;
            item.m_iSellId = 1000 + i;
            item.m_Title = "Store item number " + std::to_string(i);
            item.m_Desc = "A piece of furniture for the house, in three colours.";
            item.m_CurrencySymbol = "$";
            item.m_dItemPrice = 0.99 + i;
            item.m_bItemNew = i % 3 == 0;
            items.push_back(item);
        }
        info->mtxItemsList = std::move(items);
        for (int i = 0; i < 6; ++i) {
            zorb::MTXCategory category;
            category.m_iCategoryId = 10 + i;
            category.m_Title = "Category " + std::to_string(i);
            category.m_BadgesCount = i;
            info->mtxCatsList.push_back(category);
        }
        zorb::Ticker ticker;
        ticker.m_Message = "New items in the store every week";
        info->mtxTickerList = {ticker};
        zorb::SetMTXStoreInfo(std::move(info));
        m_Controller = std::make_unique<zorb::MTXStoreController>();
        m_Window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 1024, 768));
        zorb::MTXStoreViewController& screen = *m_Controller->storeView();
        screen.initDlg();
        m_Window->addSubview(m_Controller->window());
        m_Controller->window()->addSubview(screen.view());
        screen.loadMtxProductsList();
        m_Layer = std::make_unique<qf::ui::WindowLayer>(m_Window);
        m_Layer->SetSize(1024, 768);
        Collect(*m_Window, qf::ui::Point{});
    }
    ~StoreBenchScreen()
    {
        m_Layer.reset();
        m_Controller.reset();
        zorb::SetMTXStoreInfo(nullptr);
    }

    // The pictures and strings on screen, where the views put them.
    void Collect(const qf::ui::View& view, qf::ui::Point origin)
    {
        if (view.isHidden())
            return;
        const qf::ui::Point at{origin.x + view.frame().origin.x, origin.y + view.frame().origin.y};
        if (const auto* picture = dynamic_cast<const qf::ui::ImageView*>(&view); picture && picture->image())
            m_Pictures.push_back({picture->image()->texture(), at, view.frame().size});
        if (const auto* label = dynamic_cast<const qf::ui::Label*>(&view); label && !label->text().empty())
            m_Strings.push_back({label->text(), label->font(), at});
        for (const auto& child : view.subviews())
            Collect(*child, at);
    }

    struct Picture {
        std::shared_ptr<qf::TextureImage> texture;
        qf::ui::Point at;
        qf::ui::Size size;
    };
    struct Words {
        qf::String text;
        std::shared_ptr<qf::IFont> font;
        qf::ui::Point at;
    };
    std::unique_ptr<zorb::MTXStoreController> m_Controller;
    std::shared_ptr<qf::ui::Window> m_Window;
    std::unique_ptr<qf::ui::WindowLayer> m_Layer;
    std::vector<Picture> m_Pictures;
    std::vector<Words> m_Strings;
    qf::SpriteGraphics m_Graphics;
};

void BM_StoreTableFrame(benchmark::State& state)
{
    StoreBenchScreen screen;
    zorb::MTXStoreViewController& store = *screen.m_Controller->storeView();
    for (auto _ : state) {
        // The rows and both bars laid out again; the list's pictures were
        // decoded when it arrived.
        store.itemsView()->reloadData();
        store.catBar()->updateCategoriesList();
        store.navBar()->update();
        screen.m_Layer->OnPrepare(screen.m_Graphics);
        screen.m_Layer->OnDraw(screen.m_Graphics);
    }
    state.counters["pictures"] = static_cast<double>(screen.m_Pictures.size());
    state.counters["strings"] = static_cast<double>(screen.m_Strings.size());
}

void BM_SpriteBatchSameFrame(benchmark::State& state)
{
    StoreBenchScreen screen;
    const qf::TextAlignment alignment(qf::TextAlignment::LEFT, qf::TextAlignment::TOP);
    for (auto _ : state) {
        for (const auto& picture : screen.m_Pictures)
            screen.m_Graphics.DrawImage(picture.texture, picture.at.x, picture.at.y, picture.at.x + picture.size.width,
                                        picture.at.y + picture.size.height);
        for (const auto& words : screen.m_Strings) {
            screen.m_Graphics.SetFont(words.font);
            screen.m_Graphics.DrawString(words.text, words.at.x, words.at.y, alignment, nullptr, 0);
        }
    }
}

BENCHMARK(BM_StoreTableFrame)->UseRealTime();
BENCHMARK(BM_SpriteBatchSameFrame)->UseRealTime();

const zt::bench::RegisterRatio s_StoreTableRatio(
    "store table frame / sprite batch of the same pictures and strings, 100 items", "BM_StoreTableFrame",
    "BM_SpriteBatchSameFrame", zt::bench::AtMost(1.5));

} // namespace
