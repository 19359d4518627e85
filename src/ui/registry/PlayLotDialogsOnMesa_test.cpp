// The lot dialogs of houses and cots as the player sees them: the published
// layouts filled from the shipped house designs, lot data and the cot's
// picture, with the two-locale fixture's fonts and texts, drawn on Mesa once
// the opening clip has played, probed and matched with their reference
// pictures: the add-house dialog of an empty lot, the baby build offer and
// the baby's progress.
#include "contextmenus/ui/AddHouseDialog.h"
#include "contextmenus/ui/BabyConstructionDialog.h"
#include "contextmenus/ui/BabyProgressDialog.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TestAppEngine.h"
#include "TwoLocalesInterface.h"
#include "data/HouseTemplateData.h"
#include "definitions/ActionServices.h"
#include "definitions/BuildableLotData.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "game/Time.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/renderer/FramePixels.h"
#include "qf/serialization/Database.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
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

constexpr int kLotWidth = LayoutFactoryTestApplication::kWidth;
constexpr int kLotHeight = LayoutFactoryTestApplication::kHeight;
constexpr int64_t kLotNow = 1800000000;

int LotHourPrice(unsigned hours)
{
    return 4 + int(hours) * 3;
}

// A cot whose baby's timer of ten hours started four hours ago.
class CotOnMesa final : public test::FakePlacedObject {
public:
    using FakePlacedObject::FakePlacedObject;
    PersistentTimer GetPersistentTimer(const Symbol& eventId) const override
    {
        if (eventId != Symbol(EVENT_INFANT_TIMER))
            return PersistentTimer();
        return PersistentTimer { true, int64_t(10 * 3600) * 1000, kLotNow - 4 * 3600 };
    }
};

class PlayLotDialogsOnMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Frame.IsValid());
        ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
        // The cot's and the designs' pictures are loose textures of the
        // published tree.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                             CString((std::string(ZT_PUBLISHED_CONTENT_DIR) + "/textures").c_str()),
                             "/published/textures");
        m_Layer.SetSize(kLotWidth, kLotHeight);
        m_Lots.ApplyDatabaseUpdate(CString("/published/data/buildable_lots.sb"));
        ASSERT_TRUE(m_Lots.IsLoaded());
        m_PreviousLots = BuildableLotData::m_Instance;
        BuildableLotData::m_Instance = &m_Lots;
        m_Templates.ApplyDatabaseUpdate(CString("/published/data/houses.sb"));
        ASSERT_TRUE(m_Templates.GetDatabase());
        m_PreviousTemplates = HouseTemplateData::m_Instance;
        HouseTemplateData::m_Instance = &m_Templates;
        ActionServices services;
        services.m_GetLPCostForHours = &LotHourPrice;
        InstallActionServices(services);
        m_BuildingTime = Tweaks::BABY_BUILDING_TIME;
        // The shipped tuning's four hours.
        Tweaks::BABY_BUILDING_TIME = 4 * 3600;
        Time::Get().SetFixedNowUTC(kLotNow);
        m_Engine.SetSaveGame(m_Save);
    }
    void TearDown() override
    {
        m_Engine.SetSaveGame(nullptr);
        Time::Get().ClearFixedNowUTC();
        Tweaks::BABY_BUILDING_TIME = m_BuildingTime;
        InstallActionServices(ActionServices());
        HouseTemplateData::m_Instance = m_PreviousTemplates;
        BuildableLotData::m_Instance = m_PreviousLots;
    }
    template <class Dialog>
    void Draw(const std::shared_ptr<Dialog>& dialog)
    {
        ASSERT_TRUE(zt::PlayDialogOpening(m_Layer, dialog));
        ASSERT_TRUE(m_Frame.Draw(m_Layer, m_Pixels));
    }
    uint32_t At(int x, int y) const { return m_Pixels.GetPixel(x, y); }
    int Count(int left, int top, int width, int height, const std::function<bool(uint32_t)>& passes) const
    {
        return zt::CountFramePixels(m_Pixels, left, top, width, height, passes);
    }
    static int Sum(uint32_t pixel) { return zt::PixelSum(pixel); }
    static bool IsWhite(uint32_t pixel) { return Sum(pixel) > 3 * 0xE0; }
    static bool IsCream(uint32_t pixel) { return zt::PixelRed(pixel) > 0xD0 && zt::PixelBlue(pixel) < 0xC0; }
    // The world dimmed at the screen's corner, the gold rim left of the
    // panel at `rimX` from the middle.
    void ExpectDimAndRim(int rimX) const
    {
        EXPECT_LT(Sum(At(8, 8)), 0x100) << std::hex << At(8, 8);
        const uint32_t rim = At(kLotWidth / 2 - rimX, kLotHeight / 2);
        EXPECT_GT(zt::PixelRed(rim), 0xC0) << std::hex << rim;
        EXPECT_LT(zt::PixelBlue(rim), 0x80) << std::hex << rim;
    }

    zt::LayerMesaFrame m_Frame { kLotWidth, kLotHeight };
    LayoutFactoryTestApplication m_Application;
    LayoutLayer m_Layer { "dialog" };
    m3g::FramePixels m_Pixels;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit {});
    BuildableLotData m_Lots;
    BuildableLotData* m_PreviousLots = nullptr;
    HouseTemplateData m_Templates;
    HouseTemplateData* m_PreviousTemplates = nullptr;
    int m_BuildingTime = 0;
    test::FakeObjectType m_CotType { Symbol("OBJECT_TEST_COT"), nullptr };
    CotOnMesa m_Cot { &m_CotType };
};

// The offer: the heading, the cot's picture on its light frame, the words,
// the price beside the lifestyle points' icon and the time beside the clock,
// the build button along the bottom.
TEST_F(PlayLotDialogsOnMesa, TheBabyOfferShowsTheCotsPictureThePriceAndTheTime)
{
    const auto dialog =
        UILayoutFactory::CreateLayoutOfType<BabyConstructionDialog>(CString(BabyConstructionDialog::kLayout));
    ASSERT_TRUE(dialog);
    dialog->Setup(&m_Cot);
    Draw(dialog);
    ExpectDimAndRim(202);
    // The heading's cream words along the header bar.
    EXPECT_GT(Count(kLotWidth / 2 - 190, 42, 300, 32, IsCream), 40);
    // The cot's brown bars and the baby's pink blanket in the picture.
    const int pictureX = kLotWidth / 2 - 188;
    const int pictureY = kLotHeight / 2 - 72;
    EXPECT_GT(Count(pictureX, pictureY, 112, 112,
                    [](uint32_t pixel) {
                        return zt::PixelRed(pixel) > 0xE8 && zt::PixelGreen(pixel) < 0xC0 && zt::PixelBlue(pixel) > 0xA8;
                    }),
              30);
    // The price's and the time's white figures beside their icons.
    EXPECT_GT(Count(kLotWidth / 2 - 36, kLotHeight / 2 + 12, 72, 24, IsWhite), 10);
    EXPECT_GT(Count(kLotWidth / 2 + 76, kLotHeight / 2 + 12, 120, 24, IsWhite), 10);
    // The build button's label in its middle.
    EXPECT_GT(Count(kLotWidth / 2 - 40, kLotHeight / 2 + 72, 80, 28, IsWhite), 10);
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/BabyOffer.png"));
}

// The progress: the baby's title, the bar four tenths full, the share and
// the time left, the finish-now price on its button.
TEST_F(PlayLotDialogsOnMesa, TheBabysProgressShowsTheShareDoneAndTheTimeLeft)
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<BabyProgressDialog>(CString(BabyProgressDialog::kLayout));
    ASSERT_TRUE(dialog);
    dialog->Setup(&m_Cot);
    // Centred, as the notification layer places it.
    dialog->SetBoxPosition((float(kLotWidth) + dialog->GetLeft() - dialog->GetRight()) / 2.0f,
                           (float(kLotHeight) + dialog->GetTop() - dialog->GetBottom()) / 2.0f, false);
    dialog->CalculateChildLayouts();
    Draw(dialog);
    const int left = kLotWidth / 2 - 160;
    const int top = kLotHeight / 2 - 75;
    // The title's dark words along the top of the cream panel.
    EXPECT_GT(Count(left + 12, top + 10, 260, 26, [](uint32_t pixel) { return Sum(pixel) < 3 * 0x80; }), 40);
    // The bar's green share: four tenths of its width, then its dark rest.
    const int barY = top + 53;
    EXPECT_GT(zt::PixelGreen(At(left + 16 + 100, barY)), zt::PixelRed(At(left + 16 + 100, barY)) + 0x30);
    EXPECT_LT(Sum(At(left + 16 + 200, barY)), 3 * 0x60) << std::hex << At(left + 16 + 200, barY);
    // The share and the time left in dark figures under the bar.
    EXPECT_GT(Count(left + 16, top + 70, 60, 22, [](uint32_t pixel) { return Sum(pixel) < 3 * 0x80; }), 10);
    EXPECT_GT(Count(left + 240, top + 70, 64, 22, [](uint32_t pixel) { return Sum(pixel) < 3 * 0x80; }), 10);
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/BabyProgress.png"));
}

// An empty lot of the town map without size data: the designs for 18 by
// 18, cheapest first, each on its card with its picture and price.
TEST_F(PlayLotDialogsOnMesa, AnEmptyLotShowsTheDesignsThatFitIt)
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<AddHouseDialog>(CString(AddHouseDialog::kLayout));
    ASSERT_TRUE(dialog);
    dialog->Setup(nullptr, 0);
    ASSERT_TRUE(dialog->GetList());
    EXPECT_GE(dialog->GetList()->GetItemCount(), 2u);
    Draw(dialog);
    ExpectDimAndRim(202);
    // The heading's cream words along the header bar.
    EXPECT_GT(Count(kLotWidth / 2 - 150, 24, 280, 30, IsCream), 40);
    // Each card's face, the design's name under its picture band, and the
    // price and the town value in dark figures on their own rows along the
    // bottom (the two rows once lay over each other).
    const auto isInk = [](uint32_t pixel) { return Sum(pixel) < 3 * 0x90; };
    for (int index = 0; index < 3; ++index) {
        const int cardX = kLotWidth / 2 - 190 + index * 124 + 58;
        const uint32_t face = At(cardX, 215);
        EXPECT_GT(zt::PixelRed(face), 0xF0) << index << " " << std::hex << face;
        EXPECT_GT(Count(cardX - 50, 168, 100, 18, isInk), 10) << index;
        EXPECT_GT(Count(cardX - 30, 241, 60, 16, isInk), 10) << index;
        EXPECT_GT(Count(cardX - 30, 261, 60, 16, isInk), 10) << index;
        EXPECT_EQ(Count(cardX - 50, 257, 100, 3, isInk), 0) << index;
    }
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/AddHouseEmptyLot.png"));
}

} // namespace
} // namespace qf::app
