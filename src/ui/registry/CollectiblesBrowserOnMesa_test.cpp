// The collection browser as the player sees it: the fixture's collection of
// two sets, the first complete, built from the published layouts with the
// game's widget classes and drawn on Mesa.
#include "goals/Collectibles.h"
#include "goals/ui/CollectiblesDialog.h"
#include "goals/ui/CollectiblesThingyWidget.h"

#include "LayerMesaFrame.h"
#include "MessageBoxTestSupport.h"
#include "ReferenceImage.h"
#include "TestAppEngine.h"
#include "TwoLocalesInterface.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/serialization/Array.h"
#include "save/TestSaveGame.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/UIList.h"
#include "toolkit/UIListItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

// A save that has found exactly the items it is told.
class FoundItemsSave final : public TestSaveGame {
public:
    int GetCollectibleCount(const Symbol& item) const override
    {
        return std::find(m_Found.begin(), m_Found.end(), item) != m_Found.end() ? 1 : 0;
    }
    std::vector<Symbol> m_Found;
};

// The red and blue channels of a frame pixel (RGBA from the high byte).
int Red(uint32_t pixel) { return int((pixel >> 24) & 0xFF); }
int Blue(uint32_t pixel) { return int((pixel >> 8) & 0xFF); }

TEST(CollectiblesBrowserOnMesa, TheCompleteSetShowsItsItemsFoundAndTheOtherStillLocked)
{
    zt::LayerMesaFrame frame(kWidth, kHeight);
    ASSERT_TRUE(frame.IsValid());
    MessageBoxTestApplication application { MessageBoxTestApplication::WholeTable {} };
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(ZT_FIXTURES_DIR "/collectibles-1"),
                         "/collectibles-fixture");
    Collectibles collectibles;
    ASSERT_TRUE(collectibles.Reload(CString("/collectibles-fixture/data/collectibles.sb")));
    // The fixture names no rows: the game's row layouts.
    const serialization::Array collections = collectibles.GetRoot().GetArray("collections");
    for (int i = 0; i < collections.Size(); ++i) {
        serialization::Object collection = collections.GetObject(i);
        collection.Set("set_item_layout", CString("collectibles_set_row"));
        collection.Set("final_reward_layout", CString("collectibles_final_row"));
    }
    Collectibles* const previous = Collectibles::m_Instance;
    Collectibles::m_Instance = &collectibles;
    TestAppEngine engine;
    const auto save = std::make_shared<FoundItemsSave>();
    save->m_Found = { Symbol("FISH_TEST_A1"), Symbol("FISH_TEST_A2"), Symbol("FISH_TEST_A3"), Symbol("FISH_TEST_B1") };
    engine.SetSaveGame(save);

    const auto browser = UILayoutFactory::CreateLayoutOfType<CollectiblesDialog>(CString("collectibles_dialog"));
    ASSERT_TRUE(browser);
    browser->Setup(Symbol("HOBBY_FISHING"), Symbol());
    LayoutLayer layer("collectibles");
    layer.SetSize(kWidth, kHeight);
    layer.AddLayoutChild(browser);
    for (int update = 0; update < 10; ++update)
        layer.OnUpdate(Timestep(50));

    // Two set rows and the collection's row; one item missing offers the
    // random unlock.
    std::vector<std::shared_ptr<UIListItem>> rows;
    for (const auto& child : browser->GetItemList()->GetChildren())
        if (auto row = std::dynamic_pointer_cast<UIListItem>(child))
            rows.push_back(row);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(browser->GetNode(CString("BTN_BUY"))->GetVisible());
    EXPECT_FALSE(browser->GetNode(CString("BTN_RESET"))->GetVisible());
    const auto found = rows[0]->GetCastNodeNoCreate<CollectiblesThingyWidget>(CString("ITEM_1"));
    const auto missing = rows[1]->GetCastNodeNoCreate<CollectiblesThingyWidget>(CString("ITEM_3"));
    ASSERT_TRUE(found && missing);

    const auto price = browser->GetCastNodeNoCreate<scene2d_new::Text>(CString("COST_LIFEPOINTS"));
    ASSERT_TRUE(price);
    EXPECT_EQ(price->GetText(), String(L"15"));
    EXPECT_TRUE(price->GetVisible());

    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(layer, pixels));
    // Probes: a found item's frame is gold, a missing one's is grey-blue.
    const auto probe = [&pixels](CollectiblesThingyWidget& widget) {
        const auto bounds = widget.GetNode(CString("FRAME"))->GetBounds();
        return pixels.GetPixel(bounds.x + 2, bounds.y + 2);
    };
    const uint32_t gold = probe(*found);
    EXPECT_GT(Red(gold), Blue(gold) + 60) << std::hex << gold;
    const uint32_t grey = probe(*missing);
    EXPECT_LE(Red(grey), Blue(grey)) << std::hex << grey;
    // The padlock's gold body shows over the locked item only: the status
    // clips drive the pictures, not just the frame.
    const auto padlock = [&pixels](CollectiblesThingyWidget& widget) {
        const auto bounds = widget.GetNode(CString("LOCK"))->GetBounds();
        return pixels.GetPixel(bounds.x + bounds.width / 4, bounds.y + bounds.height * 3 / 4);
    };
    const uint32_t locked = padlock(*missing);
    EXPECT_GT(Red(locked), 200) << std::hex << locked;
    EXPECT_LT(Blue(locked), 100) << std::hex << locked;
    const uint32_t unlocked = padlock(*found);
    EXPECT_LT(Red(unlocked), 100) << std::hex << unlocked;
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels,
                                          "src/ui/registry/testdata/gl-references/CollectiblesBrowserOneSetComplete.png"));

    engine.SetSaveGame(nullptr);
    Collectibles::m_Instance = previous;
}

} // namespace
} // namespace qf::app
