// The menu slider's track: top is the maximum, bottom the minimum, 15 units
// of margin at both ends, one pointer at a time.
#include "qf/debug/DebugMenuSlider.h"

#include "qf/PointerEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qf::BaseRectangle;
using qf::debug::DebugMenuSlider;

// The 230-unit height less 15 at both ends leaves 200 units of travel. At y 115 the pointer has
// covered 100 of them, so 0..50 gives 25 and -10..10 gives 0. Heights 0 and 229 lie in the margins
// and stop at the nearer end. A minimum above the maximum is kept as given: with 50..0, the top
// still yields the maximum, 0.
TEST(DebugMenuSlider, ThePointersHeightOnTheTrackGivesTheValue)
{
    struct Case {
        float minimum, maximum;
        float y;
        float expected;
    };
    // A 230-unit track, wherever it sits in its panel: y is in the
    // slider's own coordinates.
    const Case cases[] = {
        {0, 50, 15, 50},  {0, 50, 215, 0},  {0, 50, 115, 25}, {0, 50, 0, 50},   {0, 50, 229, 0},
        {50, 0, 15, 0},   {50, 0, 215, 50}, {50, 0, 0, 0},    {-10, 10, 115, 0},
    };
    for (const Case& c : cases) {
        for (int panelY : {0, 300}) {
            DebugMenuSlider slider(c.minimum, c.maximum);
            slider.SetBounds(BaseRectangle<int>{100, panelY, 40, 230});
            // A value outside all the ranges, so a press that left the value alone would fail the
            // comparison.
            slider.m_Value = -1000.0f;
            ASSERT_TRUE(slider.OnEvent(qf::PointerPressEvent(10, c.y, 3)));
            EXPECT_FLOAT_EQ(slider.m_Value, c.expected) << c.minimum << ".." << c.maximum << " at " << c.y;
        }
    }
}

TEST(DebugMenuSlider, DraggingFollowsOnePointerAndTellsOnlyChanges)
{
    DebugMenuSlider slider(0, 50);
    slider.SetBounds(BaseRectangle<int>{0, 0, 40, 230});
    // Height 15 maps to 50, the value already set, so the first press has nothing to report.
    slider.m_Value = 50.0f;
    std::vector<float> told;
    slider.m_ValueChanged = [&](float value) { told.push_back(value); };

    EXPECT_TRUE(slider.OnEvent(qf::PointerPressEvent(10, 15, 1))) << "no change: nothing told";
    EXPECT_FALSE(slider.OnEvent(qf::PointerPressEvent(10, 115, 2))) << "a second pointer is ignored";
    EXPECT_FALSE(slider.OnEvent(qf::PointerMoveEvent(10, 115, 2)));
    EXPECT_TRUE(slider.OnEvent(qf::PointerMoveEvent(10, 115, 1)));
    // Past the bottom margin the value stops at 0. The repeated move finds 0 already there, so 0
    // is told once.
    EXPECT_TRUE(slider.OnEvent(qf::PointerMoveEvent(10, 900, 1))) << "below the track";
    EXPECT_TRUE(slider.OnEvent(qf::PointerMoveEvent(10, 900, 1)));
    EXPECT_TRUE(slider.OnEvent(qf::PointerReleaseEvent(10, 900, 1)));
    EXPECT_FALSE(slider.OnEvent(qf::PointerMoveEvent(10, 15, 1))) << "released";
    EXPECT_EQ(told, (std::vector<float>{25.0f, 0.0f}));

    EXPECT_FALSE(slider.OnEvent(qf::PointerPressEvent(60, 100, 1))) << "outside the slider";
    // A different pointer can take the slider once the first was released. The cancel ends the
    // tracking although it returns false, and -1 means no pointer is tracked.
    EXPECT_TRUE(slider.OnEvent(qf::PointerPressEvent(10, 15, 4)));
    EXPECT_FALSE(slider.OnEvent(qf::PointerCancelEvent(10, 15, 4)));
    EXPECT_EQ(slider.m_TrackedPointer, -1);
}

} // namespace
