// The construction dialogs as the player sees them: each of the three
// published layouts filled from the shipped lot and career data, with the
// two-locale fixture's fonts and texts, drawn on Mesa once its opening clip
// has played, probed and matched with its reference picture.
#include "contextmenus/ui/ConstructionDialog.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TestAppEngine.h"
#include "TwoLocalesInterface.h"
#include "definitions/BuildableLotData.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "qf/renderer/FramePixels.h"
#include "qf/serialization/Database.h"
#include "savegame/CareerFactory.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::app {
namespace {

constexpr int kConstructWidth = LayoutFactoryTestApplication::kWidth;
constexpr int kConstructHeight = LayoutFactoryTestApplication::kHeight;

class ConstructionSiteOnMesa final : public test::FakePlacedObject {
public:
    using FakePlacedObject::FakePlacedObject;
};

class PlayConstructionOnMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Frame.IsValid());
        ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
        m_Layer.SetSize(kConstructWidth, kConstructHeight);
        m_Lots.ApplyDatabaseUpdate(CString("/published/data/buildable_lots.sb"));
        ASSERT_TRUE(m_Lots.IsLoaded());
        m_PreviousLots = BuildableLotData::m_Instance;
        BuildableLotData::m_Instance = &m_Lots;
        m_Careers = std::make_unique<CareerFactory>();
        m_PreviousCareers = CareerFactory::m_Instance;
        CareerFactory::m_Instance = m_Careers.get();
        m_Engine.SetSaveGame(m_Save);
    }
    void TearDown() override
    {
        m_Engine.SetSaveGame(nullptr);
        CareerFactory::m_Instance = m_PreviousCareers;
        BuildableLotData::m_Instance = m_PreviousLots;
    }
    // The site's dialog in its own layout, or in `layout`.
    void Show(IMapObject& site, const char* layout = nullptr)
    {
        if (layout == nullptr)
            layout = ConstructionDialog::LayoutFor(site);
        ASSERT_NE(layout, nullptr);
        const auto dialog = UILayoutFactory::CreateLayoutOfType<ConstructionDialog>(CString(layout));
        ASSERT_TRUE(dialog);
        dialog->Setup(&site);
        ASSERT_NE(dialog->GetLot(), nullptr);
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
    // What every construction dialog shows: the world dimmed around the
    // teal panel in its gold rim, the title along the header, the white
    // figures of the cost row, and the build button along the bottom with
    // its label.
    void ExpectTheCommonParts() const
    {
        EXPECT_LT(Sum(At(8, 8)), 0x100) << std::hex << At(8, 8);
        const uint32_t panel = At(kConstructWidth / 2, 160);
        EXPECT_GT(zt::PixelBlue(panel), zt::PixelRed(panel) + 0x30) << std::hex << panel;
        const uint32_t rim = At(kConstructWidth / 2 - 202, kConstructHeight / 2);
        EXPECT_GT(zt::PixelRed(rim), 0xC0) << std::hex << rim;
        EXPECT_LT(zt::PixelBlue(rim), 0x80) << std::hex << rim;
        EXPECT_GT(Count(kConstructWidth / 2 - 190, 22, 200, 32, [](uint32_t pixel) { return IsCream(pixel); }), 40);
        // The Zebcoins' figure beside their icon.
        EXPECT_GT(Count(kConstructWidth / 2 - 68, 126, 72, 24, IsWhite), 10);
        // The build button's label in its middle.
        EXPECT_GT(Count(kConstructWidth / 2 - 40, 256, 80, 28, IsWhite), 10);
    }

    zt::LayerMesaFrame m_Frame { kConstructWidth, kConstructHeight };
    LayoutFactoryTestApplication m_Application;
    LayoutLayer m_Layer { "dialog" };
    m3g::FramePixels m_Pixels;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit {});
    BuildableLotData m_Lots;
    BuildableLotData* m_PreviousLots = nullptr;
    std::unique_ptr<CareerFactory> m_Careers;
    CareerFactory* m_PreviousCareers = nullptr;
    test::FakeObjectType m_Town { Symbol("OBJECT_ABSTRACT_TOWN_BUILDING"), nullptr };
    test::FakeObjectType m_Workplace { Symbol(OBJECT_ABSTRACT_WORKPLACE), &m_Town };
    test::FakeObjectType m_Business { Symbol(OBJECT_ABSTRACT_BUSINESS), &m_Town };
    test::FakeObjectType m_Social { Symbol(OBJECT_ABSTRACT_BUILDING_SOCIAL), &m_Town };
};

// The workplace layout (no shipped workplace but the school, which takes the
// business layout, uses it): the school's first shift, its hours and days,
// and its pay and experience under the costs beside the job's icon.
TEST_F(PlayConstructionOnMesa, AWorkplaceShowsItsCostsAndTheFirstShift)
{
    test::FakeObjectType school { Symbol(OBJECT_MM_SCHOOL), &m_Workplace };
    ConstructionSiteOnMesa site(&school);
    Show(site, ConstructionDialog::kWorkplaceLayout);
    ExpectTheCommonParts();
    // The shift's pay and experience beside their icons.
    EXPECT_GT(Count(kConstructWidth / 2 - 160, 216, 80, 24, IsWhite), 0);
    // The teacher's green book on the career icon beside them.
    EXPECT_GT(Count(kConstructWidth / 2 + 148, 204, 40, 40,
                    [](uint32_t pixel) { return zt::PixelGreen(pixel) > zt::PixelRed(pixel) + 40; }),
              50);
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/ConstructWorkplace.png"));
}

// The school's business layout: its heading, the costs and Zebs, and the
// building's picture in its light frame; nothing under the costs.
TEST_F(PlayConstructionOnMesa, TheSchoolShowsTheBusinessLayout)
{
    test::FakeObjectType school { Symbol(OBJECT_MM_SCHOOL), &m_Workplace };
    ConstructionSiteOnMesa site(&school);
    Show(site);
    ExpectTheCommonParts();
    EXPECT_EQ(Count(kConstructWidth / 2 - 190, 188, 380, 52, IsWhite), 0);
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/ConstructBusiness.png"));
}

// The community centre: the friends it takes and the lifestyle points that
// stand in for them under the costs.
TEST_F(PlayConstructionOnMesa, ASocialBuildingShowsItsFriendsAndLifestylePoints)
{
    test::FakeObjectType centre { Symbol("OBJECT_MM_COMMUNITYCENTER"), &m_Social };
    ConstructionSiteOnMesa site(&centre);
    Show(site);
    ExpectTheCommonParts();
    EXPECT_GT(Count(kConstructWidth / 2 - 160, 188, 100, 24, IsWhite), 0);
    EXPECT_GT(Count(kConstructWidth / 2 - 24, 188, 104, 24, IsWhite), 0);
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/ConstructSocial.png"));
}

} // namespace
} // namespace qf::app
