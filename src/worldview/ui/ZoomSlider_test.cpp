// The zoom slider's knob and zoom over a track from y 20 to y 120: a press
// inside its touch region takes the knob, the holding finger's moves place
// the knob's centre on the track and set the scene's zoom within [0, 1],
// and no other finger moves or takes it.
#include "worldview/ui/ZoomSlider.h"

#include "TestAppEngine.h"
#include "game/ISceneGame.h"
#include "savegame/ObjectRecord.h"
#include "worldgrid/Tile.h"

#include "qf/PointerEvent.h"
#include "qf/scene2dnew/Node.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using qf::PointerMoveEvent;
using qf::PointerPressEvent;
using qf::PointerReleaseEvent;

class ZoomScene final : public qf::app::ISceneGame {
public:
    void OnTownValueRewardReceived(int, const qf::app::TownValueReward&) override {}
    void Save() override {}
    qf::app::MapObject* CreateObjectOnWorldTile(const qf::app::Symbol&, const qf::app::Tile&, int32_t,
                                                qf::app::Symbol, qf::app::ObjectRecord, bool) override
    {
        return nullptr;
    }
    void SetZoom(float zoom) override { m_Zooms.push_back(zoom); }
    std::vector<float> m_Zooms;
};

class ZoomSliderTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Engine.SetSceneGame(&m_Scene);
        m_Slider = std::make_shared<qf::app::ZoomSlider>(nullptr);
        m_Region = std::make_shared<qf::scene2d_new::Node>();
        m_Region->SetIdentifier(qf::Symbol("TOUCHREGION"));
        m_Region->SetBox(10.0f, 20.0f, 40.0f, 100.0f, false);
        m_Knob = std::make_shared<qf::scene2d_new::Node>();
        m_Knob->SetIdentifier(qf::Symbol("BUTTON_MAGNIFY"));
        m_Knob->SetBox(15.5f, 20.0f, 30.0f, 24.0f, false);
        m_Slider->AppendChild(m_Region);
        m_Slider->AppendChild(m_Knob);
    }

    qf::app::TestAppEngine m_Engine;
    ZoomScene m_Scene;
    std::shared_ptr<qf::app::ZoomSlider> m_Slider;
    std::shared_ptr<qf::scene2d_new::Node> m_Region;
    std::shared_ptr<qf::scene2d_new::Node> m_Knob;
};

TEST_F(ZoomSliderTest, HoldingFingerPlacesTheKnobAndSetsTheZoomWithinItsTrack)
{
    ASSERT_EQ(m_Slider->GetKnob(), m_Knob);
    ASSERT_EQ(m_Slider->GetTouchRegion(), m_Region);
    EXPECT_TRUE(m_Slider->OnEvent(PointerPressEvent(20.3f, 40.4f, 1)));
    EXPECT_EQ(m_Slider->GetHoldingPointer(), 1);

    struct Case {
        const char* name;
        float y;
        float knobTop;  // the centre on the track less half the knob's width (30)
        float zoom;
    };
    const Case cases[] = {
        {"half way", 69.6f, 55.0f, 0.5f},
        {"above the top", -40.0f, 5.0f, 0.0f},
        {"below the bottom", 300.0f, 105.0f, 1.0f},
        {"a quarter", 44.5f, 30.0f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(m_Slider->OnEvent(PointerMoveEvent(22.0f, c.y, 1)));
        EXPECT_FLOAT_EQ(m_Knob->GetTop(), c.knobTop);
        EXPECT_FLOAT_EQ(m_Knob->GetLeft(), 15.0f) << "the left edge in whole units";
        EXPECT_FLOAT_EQ(m_Knob->GetBottom() - m_Knob->GetTop(), 30.0f) << "placed as a square";
        ASSERT_FALSE(m_Scene.m_Zooms.empty());
        EXPECT_FLOAT_EQ(m_Scene.m_Zooms.back(), c.zoom);
    }

    // Another finger neither moves nor takes the knob, nor frees it.
    const size_t zooms = m_Scene.m_Zooms.size();
    EXPECT_FALSE(m_Slider->OnEvent(PointerMoveEvent(22.0f, 60.0f, 2)));
    EXPECT_FALSE(m_Slider->OnEvent(PointerPressEvent(22.0f, 60.0f, 2)));
    EXPECT_FALSE(m_Slider->OnEvent(PointerReleaseEvent(22.0f, 60.0f, 2)));
    EXPECT_EQ(m_Slider->GetHoldingPointer(), 1);
    EXPECT_EQ(m_Scene.m_Zooms.size(), zooms);

    // The release frees the knob but is never consumed.
    EXPECT_FALSE(m_Slider->OnEvent(PointerReleaseEvent(22.0f, 60.0f, 1)));
    EXPECT_EQ(m_Slider->GetHoldingPointer(), -1);
    EXPECT_FALSE(m_Slider->OnEvent(PointerMoveEvent(22.0f, 60.0f, 1)));
    EXPECT_EQ(m_Scene.m_Zooms.size(), zooms);
}

TEST_F(ZoomSliderTest, APressOutsideTheRegionTakesNothingAndAFlatTrackZoomsToZero)
{
    EXPECT_FALSE(m_Slider->OnEvent(PointerPressEvent(5.0f, 60.0f, 1)));
    EXPECT_FALSE(m_Slider->OnEvent(PointerPressEvent(20.0f, 125.0f, 1)));
    EXPECT_EQ(m_Slider->GetHoldingPointer(), -1);
    EXPECT_FALSE(m_Slider->OnEvent(PointerMoveEvent(20.0f, 60.0f, 1)));
    EXPECT_FLOAT_EQ(m_Knob->GetTop(), 20.0f) << "unmoved";
    EXPECT_TRUE(m_Scene.m_Zooms.empty());

    // A track of no height has no fraction to give: zoom 0, never a division
    // by nothing. (A press cannot hit an empty region, so the knob is taken
    // while the region still has its height.)
    EXPECT_TRUE(m_Slider->OnEvent(PointerPressEvent(20.0f, 60.0f, 1)));
    m_Region->SetBox(10.0f, 20.0f, 40.0f, 0.0f, false);
    EXPECT_TRUE(m_Slider->OnEvent(PointerMoveEvent(20.0f, 60.0f, 1)));
    ASSERT_EQ(m_Scene.m_Zooms.size(), 1u);
    EXPECT_EQ(m_Scene.m_Zooms.back(), 0.0f);
    EXPECT_FLOAT_EQ(m_Knob->GetTop(), 20.0f - 15.0f) << "the knob's centre at the track";
}

} // namespace
