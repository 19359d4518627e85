// The house options dialog as the player sees it: the published layouts of
// the dialog and of its items filled with the two-locale fixture's fonts and
// texts and the shipped lot data's move prices, drawn on Mesa once the
// opening clip has played, probed and matched with their reference pictures:
// the main row with a refused option, and a row of households of two, three
// and four.
#include "contextmenus/ui/HouseOptionsDialog.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TestAppEngine.h"
#include "TwoLocalesInterface.h"
#include "contextmenus/ui/HouseOptionItem.h"
#include "definitions/BuildableLotData.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/renderer/FramePixels.h"
#include "qf/serialization/Database.h"
#include "savegame/SaveGame.h"
#include "store/Price.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qf::app {
namespace {

constexpr int kHouseWidth = LayoutFactoryTestApplication::kWidth;
constexpr int kHouseHeight = LayoutFactoryTestApplication::kHeight;

class PlayHouseOptionsOnMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Frame.IsValid());
        ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
        // The options' pictures are loose textures of the published tree.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                             CString((std::string(ZT_PUBLISHED_CONTENT_DIR) + "/textures").c_str()),
                             "/published/textures");
        m_Layer.SetSize(kHouseWidth, kHouseHeight);
        m_Lots.ApplyDatabaseUpdate(CString("/published/data/buildable_lots.sb"));
        ASSERT_TRUE(m_Lots.IsLoaded());
        m_PreviousLots = BuildableLotData::m_Instance;
        BuildableLotData::m_Instance = &m_Lots;
        m_Engine.SetSaveGame(m_Save);
        m_Dialog = UILayoutFactory::CreateLayoutOfType<HouseOptionsDialog>(CString(HouseOptionsDialog::kLayout));
        ASSERT_TRUE(m_Dialog);
        // A house the save does not hold: its options as a new house shows
        // them, with nobody who could move in as a household.
        m_Dialog->Setup(nullptr);
        ASSERT_TRUE(m_Dialog->GetList());
    }
    void TearDown() override
    {
        m_Engine.SetSaveGame(nullptr);
        BuildableLotData::m_Instance = m_PreviousLots;
    }
    void Draw()
    {
        ASSERT_TRUE(zt::PlayDialogOpening(m_Layer, m_Dialog));
        ASSERT_TRUE(m_Frame.Draw(m_Layer, m_Pixels));
    }
    uint32_t At(int x, int y) const { return m_Pixels.GetPixel(x, y); }
    int Count(int left, int top, int width, int height, const std::function<bool(uint32_t)>& passes) const
    {
        return zt::CountFramePixels(m_Pixels, left, top, width, height, passes);
    }
    static int Sum(uint32_t pixel) { return zt::PixelSum(pixel); }
    static bool IsCream(uint32_t pixel) { return zt::PixelRed(pixel) > 0xD0 && zt::PixelBlue(pixel) < 0xC0; }
    static bool IsDark(uint32_t pixel) { return Sum(pixel) < 3 * 0x60; }
    // The cards' face.
    static bool IsFace(uint32_t pixel)
    {
        return zt::PixelRed(pixel) > 0xF0 && zt::PixelGreen(pixel) > 0xEC && zt::PixelBlue(pixel) > 0xE0;
    }
    // The card of the item at `index` of the row: its face's middle, left
    // of the item's right gap.
    static int CardX(int index) { return kHouseWidth / 2 - 190 + index * kItemWidth + 58; }
    // What the dialog always shows: the world dimmed around the teal panel
    // in its gold rim, the heading along the header bar, the red close
    // button in its corner.
    void ExpectTheFrame() const
    {
        EXPECT_LT(Sum(At(8, 8)), 0x100) << std::hex << At(8, 8);
        const uint32_t rim = At(kHouseWidth / 2 - 202, kHouseHeight / 2);
        EXPECT_GT(zt::PixelRed(rim), 0xC0) << std::hex << rim;
        EXPECT_LT(zt::PixelBlue(rim), 0x80) << std::hex << rim;
        EXPECT_GT(Count(kHouseWidth / 2 - 150, 24, 280, 30, IsCream), 40);
        const uint32_t close = At(kHouseWidth / 2 + 170, 30);
        EXPECT_GT(zt::PixelRed(close), zt::PixelBlue(close) + 0x40) << std::hex << close;
    }

    static constexpr int kItemWidth = 124;
    // Rows of the cards on the screen: the picture on the band, the words,
    // the face below them, the price along the bottom.
    static constexpr int kPictureY = 80;
    static constexpr int kWordsY = 172;
    static constexpr int kFaceY = 226;
    static constexpr int kPriceY = 234;
    zt::LayerMesaFrame m_Frame { kHouseWidth, kHouseHeight };
    LayoutFactoryTestApplication m_Application;
    LayoutLayer m_Layer { "dialog" };
    m3g::FramePixels m_Pixels;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit {});
    BuildableLotData m_Lots;
    BuildableLotData* m_PreviousLots = nullptr;
    std::shared_ptr<HouseOptionsDialog> m_Dialog;
};

// The main row: a new Zeb refused (the town is full), a Zeb moving in at the
// shipped move price, the visit; the demolition begins at the panel's right
// edge, where the row scrolls on.
TEST_F(PlayHouseOptionsOnMesa, TheMainRowShowsEachOptionWithItsPictureAndTheMovesPrice)
{
    ASSERT_EQ(m_Dialog->GetList()->GetItemCount(), 4u);
    const auto addZeb = std::dynamic_pointer_cast<HouseOptionItem>(m_Dialog->GetList()->FindListItem(Symbol("ADD_ZEB")));
    ASSERT_TRUE(addZeb);
    addZeb->SetDisabled();
    Draw();
    ExpectTheFrame();
    for (int index = 1; index < 3; ++index) {
        // Each card's cream face and its picture on the band.
        EXPECT_TRUE(IsFace(At(CardX(index), kFaceY))) << index << " " << std::hex << At(CardX(index), kFaceY);
        EXPECT_GT(Count(CardX(index) - 24, kPictureY, 48, 48, [](uint32_t pixel) { return Sum(pixel) < 3 * 0xA0; }),
                  40)
            << index;
        // The option's words under the band.
        EXPECT_GT(Count(CardX(index) - 50, kWordsY, 100, 30, IsDark), 20) << index;
    }
    // The move's Zebcoins beside their coin at the bottom of its card.
    EXPECT_GT(Count(CardX(1) - 50, kPriceY, 100, 20,
                    [](uint32_t pixel) { return zt::PixelRed(pixel) > 0xC0 && zt::PixelBlue(pixel) < 0x60; }),
              10);
    // The visit is free: nothing at the bottom of its card but its face.
    EXPECT_EQ(Count(CardX(2) - 50, kPriceY, 100, 20, [](uint32_t pixel) { return !IsFace(pixel); }), 0);
    // The refused new Zeb under its grey veil.
    const uint32_t veiled = At(CardX(0), kFaceY);
    EXPECT_LT(zt::PixelRed(veiled), 0xC8) << std::hex << veiled;
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/HouseOptionsMain.png"));
}

// A relocation row of households: each card shows as many portrait tiles as
// its layout holds, the number of humans in its badge, the family's name and
// the household move's price.
TEST_F(PlayHouseOptionsOnMesa, AHouseholdRowShowsEachHouseholdsPortraitsNumberAndPrice)
{
    // The row the household option leads to, under its heading.
    m_Dialog->SetStringValue("TEXT", String(L"Move a household in"));
    const auto list = m_Dialog->GetList();
    list->Clear();
    const Price price(HouseOptionItem::MoveCost(true), Symbol(), 0);
    struct Household {
        const char* m_Layout;
        const wchar_t* m_Name;
        const wchar_t* m_Count;
    };
    for (const Household& household : { Household { HouseOptionItem::kTwoZebsLayout, L"The Ashby family", L"2" },
                                        Household { HouseOptionItem::kThreeZebsLayout, L"The Brook family", L"3" },
                                        Household { HouseOptionItem::kFourZebsLayout, L"The Carter family", L"6" } }) {
        const auto item = UILayoutFactory::CreateLayoutOfType<HouseOptionItem>(Symbol(household.m_Layout),
                                                                             CString(household.m_Layout));
        ASSERT_TRUE(item) << household.m_Layout;
        item->Setup(CString(), String(household.m_Name), price, true);
        item->SetStringValue("AMOUNT", String(household.m_Count));
        list->AddListItem(item);
    }
    Draw();
    ExpectTheFrame();
    const auto isTile = [](uint32_t pixel) {
        return zt::PixelBlue(pixel) > 0xE0 && zt::PixelRed(pixel) > 0xD0 && zt::PixelRed(pixel) < 0xE8;
    };
    // Two tiles side by side, three in a triangle, four in a square.
    for (const int index : { 0, 1, 2 }) {
        const int tiles = Count(CardX(index) - 54, 70, 108, 90, isTile);
        const int expected = index + 2;
        EXPECT_GT(tiles, expected * 1200) << index;
        EXPECT_LT(tiles, (expected + 1) * 1200) << index;
        // The badge's white number on teal in the card's top right corner.
        EXPECT_GT(Count(CardX(index) + 36, 74, 18, 18, [](uint32_t pixel) { return Sum(pixel) > 3 * 0xE0; }), 5)
            << index;
        // The household move's Zebcoins along the bottom.
        EXPECT_GT(Count(CardX(index) - 50, kPriceY, 100, 20,
                        [](uint32_t pixel) { return zt::PixelRed(pixel) > 0xC0 && zt::PixelBlue(pixel) < 0x60; }),
                  10)
            << index;
    }
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/HouseOptionsHouseholds.png"));
}

} // namespace
} // namespace qf::app
