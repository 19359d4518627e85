// The panel tab: its icon centred on the "ICON_POS" marker by the picture's
// size on every draw, halves rounded away from zero, and the tab-switch sound
// as the tab's own click handler.
#include "toolkit/MAZPanelTab.h"

#include "RecordingSoundManager.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextureImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Checks the tab on nodes built by hand instead of a loaded layout. MakeTabPicture supplies an
// image with a size but no texture behind it, since centring reads only width and height. TabRig
// joins tab, marker and icon and runs Init, after which each test sets boxes or pictures and calls
// OnDraw or OnClick directly.
std::shared_ptr<TextureImage> MakeTabPicture(int width, int height)
{
    return std::make_shared<TextureImage>(nullptr, width, height, BaseRectangle<int>{0, 0, width, height},
                                          BaseRectangle<int>{0, 0, width, height}, true, 1);
}

// The child nodes carry the identifiers that Init searches for; leaving the marker out gives the
// tab a layout without "ICON_POS".
struct TabRig {
    explicit TabRig(bool withMarker)
    {
        m_Tab = std::make_shared<MAZPanelTab>(Symbol("TAB_TOPS"), nullptr);
        m_Tab->SetBox(0.0f, 0.0f, 200.0f, 100.0f, false);
        if (withMarker) {
            m_Marker = std::make_shared<scene2d_new::Group>();
            m_Marker->SetIdentifier(qf::Symbol("ICON_POS"));
            m_Tab->AppendChild(m_Marker);
        }
        m_Icon = std::make_shared<scene2d_new::Sprite>();
        m_Icon->SetIdentifier(qf::Symbol("ICON"));
        // The left 3 and top 4 are what the second test expects to find again when nothing centres
        // the icon.
        m_Icon->SetBox(3.0f, 4.0f, 20.0f, 20.0f, false);
        m_Tab->AppendChild(m_Icon);
        // Init looks the nodes up once, so they must already be children of the tab.
        m_Tab->Init();
    }

    std::shared_ptr<MAZPanelTab> m_Tab;
    std::shared_ptr<scene2d_new::Group> m_Marker;
    std::shared_ptr<scene2d_new::Sprite> m_Icon;
    SpriteGraphics m_Graphics;
};

TEST(MAZPanelTab, TheIconIsCentredOnItsMarkerByThePictureSizeHalvesAwayFromZero)
{
    struct Case {
        const char* m_Name;
        float m_MarkerX, m_MarkerY;
        int m_Width, m_Height;
        float m_Left, m_Top;
    };
    // Worked out, "both halves" is 12 - 9 / 2 = 7.5, so 8; the negative case is -10 - 15.5 =
    // -25.5, so -26, and -10 - 10.5 = -20.5, so -21. In the last case 100.7 counts as 100, and 100
    // - 15 = 85; the unrounded marker would have given 86.
    const Case cases[] = {
        {"odd width: 84.5 goes to 85", 100.0f, 50.0f, 31, 20, 85.0f, 40.0f},
        {"both halves", 12.0f, 12.0f, 9, 9, 8.0f, 8.0f},
        {"negative halves go down", -10.0f, -10.0f, 31, 21, -26.0f, -21.0f},
        {"the marker's bounds are whole pixels", 100.7f, 50.2f, 30, 20, 85.0f, 40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        TabRig rig(true);
        ASSERT_EQ(rig.m_Tab->GetIconPosition(), rig.m_Marker);
        ASSERT_EQ(rig.m_Tab->GetIcon(), rig.m_Icon);
        rig.m_Marker->SetBox(c.m_MarkerX, c.m_MarkerY, 0.0f, 0.0f, false);
        rig.m_Icon->SetImage(MakeTabPicture(c.m_Width, c.m_Height));
        rig.m_Tab->OnDraw(rig.m_Graphics);
        EXPECT_EQ(rig.m_Icon->GetLeft(), c.m_Left);
        EXPECT_EQ(rig.m_Icon->GetTop(), c.m_Top);
        // The box keeps its size: the layout's stretch mode decides the drawing.
        EXPECT_EQ(rig.m_Icon->GetRight() - rig.m_Icon->GetLeft(), 20.0f);

        // Every draw centres again, so a marker that moved takes the icon along.
        rig.m_Marker->SetBox(c.m_MarkerX + 10.0f, c.m_MarkerY, 0.0f, 0.0f, false);
        rig.m_Tab->OnDraw(rig.m_Graphics);
        // A shift by ten whole pixels keeps the fraction, and no case crosses zero, where the
        // rounding direction would turn: 94.5 goes to 95 just as 84.5 goes to 85.
        EXPECT_EQ(rig.m_Icon->GetLeft(), c.m_Left + 10.0f);
    }
}

TEST(MAZPanelTab, WithoutMarkerOrPictureTheIconStaysWhereTheLayoutPutIt)
{
    TabRig noMarker(false);
    EXPECT_FALSE(noMarker.m_Tab->GetIconPosition());
    // A picture is set here, so the missing marker alone has to stop the centring.
    noMarker.m_Icon->SetImage(MakeTabPicture(31, 20));
    noMarker.m_Tab->OnDraw(noMarker.m_Graphics);
    EXPECT_EQ(noMarker.m_Icon->GetLeft(), 3.0f);
    EXPECT_EQ(noMarker.m_Icon->GetTop(), 4.0f);

    TabRig noPicture(true);
    // The marker is moved well away from the icon, so centring without a picture would show in the
    // left edge.
    noPicture.m_Marker->SetBox(100.0f, 50.0f, 0.0f, 0.0f, false);
    noPicture.m_Tab->OnDraw(noPicture.m_Graphics);
    EXPECT_EQ(noPicture.m_Icon->GetLeft(), 3.0f);

    // A layout without either node makes neither.
    MAZPanelTab bare(Symbol("TAB_DNA"), nullptr);
    bare.Init();
    EXPECT_FALSE(bare.GetIcon());
    EXPECT_FALSE(bare.GetIconPosition());
    EXPECT_TRUE(bare.GetChildren().empty());
    // With no icon to fill, Setup has to pass over the picture, and the draw after it has to do
    // without both nodes.
    bare.Setup(Symbol("STRING_MAZ_PANEL_DNA"), CString("hud_icons/maz_category_dna.tif"));
    bare.OnDraw(noPicture.m_Graphics);
}

TEST(MAZPanelTab, SetupMakesTheTabSwitchSoundTheTabsOwnClickHandler)
{
    sound::RecordingSoundManager sounds;
    TabRig rig(true);
    // Starts with a picture, so the empty icon checked below proves that Setup removed it.
    rig.m_Icon->SetImage(MakeTabPicture(9, 9));
    int listClicks = 0;
    // Registered under another owner than the tab itself, as a list would do, so that Setup's
    // SetHandler must leave it alone.
    rig.m_Tab->AddHandler(&listClicks, [&listClicks](const UIButton*, uint32_t) { ++listClicks; },
                          UIButton::ButtonEventClick);
    // Set up twice, as a rebuilt tab row does: one sound a click, and the
    // list's own handler stays.
    rig.m_Tab->Setup(Symbol("STRING_MAZ_PANEL_TOPS"), CString("no_such_picture"));
    rig.m_Tab->Setup(Symbol("STRING_MAZ_PANEL_TOPS"), CString("no_such_picture"));
    EXPECT_EQ(rig.m_Tab->GetTitleID(), Symbol("STRING_MAZ_PANEL_TOPS"));
    EXPECT_FALSE(rig.m_Icon->GetImage()) << "a picture no pack holds leaves the icon empty";
    rig.m_Tab->OnClick();
    std::vector<std::string> played;
    for (const auto& sound : sounds.m_Played)
        played.emplace_back(sound.m_Event.c_str());
    // Comparing the whole list also fails on a second sound, which a handler added twice would
    // play.
    EXPECT_EQ(played, std::vector<std::string>{"sound/ui/maz/switchtabs"});
    EXPECT_EQ(listClicks, 1);
}

} // namespace
} // namespace qf::app
