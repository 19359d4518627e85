// The blocking highlight: the floor under the object's footprint (or its
// tile), the object's flag while the highlight lives, and the pulse between
// the two tuning colours.
#include "buildmode/live/InvalidatingHighlight.h"
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/BuildModeTestSupport.h"

#include "symbols/Tweaks.h"
#include "world/live/MapObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace qf::app {
namespace {

// Pins the highlight's tuning values to known numbers before each test and puts the earlier ones
// back afterwards, so expected colours and times can be plain figures. One test samples the pulse
// over two periods and with zero times; the other builds highlights on an unplaced, a placed and a
// null object and reads back the mesh and the flag. The pinning matters because GetColor and the
// highlight's constructor read these globals directly.
class InvalidatingHighlightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        int* values[] = {&Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_R0, &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_G0,
                         &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_B0, &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_A0,
                         &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_R1, &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_G1,
                         &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_B1, &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_A1,
                         &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_PULSE_FADE_TIME,
                         &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_PULSE_HOLD_TIME};
        // Paired with the pointers above by index, so both lists must keep the same order and
        // length: first colour, second colour, fade 500, hold 250.
        const int tuned[] = {10, 20, 30, 40, 210, 120, 230, 140, 500, 250};
        for (size_t i = 0; i < std::size(values); ++i) {
            // The old value has to be saved before the next statement overwrites it.
            m_Saved.push_back({values[i], *values[i]});
            *values[i] = tuned[i];
        }
    }
    void TearDown() override
    {
        // The globals outlive the fixture; without this, later tests in the same process would see
        // the pinned values.
        for (const auto& [value, saved] : m_Saved)
            *value = saved;
    }

    std::vector<std::pair<int*, int>> m_Saved;
};

// Compares exactly, alpha included. The halfway colours can be exact too, since the easing gives a
// weight of 0.5 at x = 0.5: 0.125 * (0.5 * (3 - 15) + 10).
bool SameColour(const Color& a, const Color& b)
{
    return a.m_R == b.m_R && a.m_G == b.m_G && a.m_B == b.m_B && a.m_A == b.m_A;
}

TEST_F(InvalidatingHighlightTest, ThePulseRisesHoldsFallsAndHoldsEvery1500Ms)
{
    const Color first(10, 20, 30, 40);
    const Color second(210, 120, 230, 140);
    // Halfway in each channel, for example (10 + 210) / 2 = 110 for red.
    const Color middle(110, 70, 130, 90);
    // The period is 2 * (500 + 250) = 1500. The entry at 1000 is 250 into the fall, which starts
    // at 750, and 1250 is where the low hold begins. From 1500 on the times wrap: 1750 samples the
    // same point as 250.
    struct Case {
        uint32_t ms;
        Color colour;
    } cases[] = {
        {0, first},     {250, middle},  {500, second},  {600, second}, {750, second},
        {1000, middle}, {1250, first},  {1400, first},  {1500, first}, {1750, middle},
        {2000, second}, {3000, first},
    };
    for (const Case& c : cases) {
        const Color colour = InvalidatingHighlight::GetColor(c.ms);
        EXPECT_TRUE(SameColour(colour, c.colour))
            << c.ms << " ms: " << int(colour.m_R) << "," << int(colour.m_G) << "," << int(colour.m_B) << ","
            << int(colour.m_A);
    }
    // A fade of 0 divides by nothing: the colours swap at the hold's ends.
    Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_PULSE_FADE_TIME = 0;
    // With the hold still 250 the period is 500: 100 lies in the high hold, 400 in the low one.
    EXPECT_TRUE(SameColour(InvalidatingHighlight::GetColor(100), second));
    EXPECT_TRUE(SameColour(InvalidatingHighlight::GetColor(400), first));
    Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_PULSE_HOLD_TIME = 0;
    // Both times are 0, so the period is 0 and GetColor returns before taking the remainder by it.
    EXPECT_TRUE(SameColour(InvalidatingHighlight::GetColor(100), first));
}

TEST_F(InvalidatingHighlightTest, AnObjectWithoutFootprintGetsTheTileUnderItAndItsFlagWhileMarked)
{
    // Never placed: no footprint yet, at the origin.
    qf::Ref<MapObject> object(new MapObject(Symbol("OBJECT_TEST_NONE"), Symbol()));
    ASSERT_EQ(object->GetFootprint().m_Width, 0);
    {
        // The highlight keeps a plain pointer and its destructor clears the flag through it, so
        // the object must outlive it; the inner scope ends the highlight first.
        const qf::Ref<InvalidatingHighlight> highlight(new InvalidatingHighlight(object.get(), true));
        EXPECT_TRUE(object->GetRuntimeFlag(InvalidatingHighlight::kRuntimeFlagBlocking));
        const BuildModeMesh* mesh = highlight->GetMesh().get();
        ASSERT_NE(mesh, nullptr);
        // Tile (0, 0), one unit above its floor, in the first colour.
        EXPECT_EQ(test::MeshPositions(mesh->GetFloorMesh()),
                  (std::vector<float>{0, 1, 0, 32, 1, 0, 0, 1, 32, 32, 1, 32}));
        // Packed as alpha, red, green, blue: 0x28 is 40, then 10, 20, 30.
        EXPECT_EQ(mesh->GetFloorMesh()->GetVertexBuffer()->GetDefaultColor(), 0x280A141Eu);
        EXPECT_EQ(mesh->GetWallMesh(), nullptr);
        highlight->SetColor(InvalidatingHighlight::GetColor(500));
        // 500 ms is the top of the pulse, so this is the second colour: 140, then 210, 120, 230.
        EXPECT_EQ(mesh->GetFloorMesh()->GetVertexBuffer()->GetDefaultColor(), 0x8CD278E6u);
    }
    EXPECT_FALSE(object->GetRuntimeFlag(InvalidatingHighlight::kRuntimeFlagBlocking));

    // Unmarked: the object's flag is left as it was.
    object->SetRuntimeFlag(InvalidatingHighlight::kRuntimeFlagBlocking, true);
    {
        const qf::Ref<InvalidatingHighlight> highlight(new InvalidatingHighlight(object.get(), false));
        EXPECT_NE(highlight->GetMesh(), nullptr);
    }
    EXPECT_TRUE(object->GetRuntimeFlag(InvalidatingHighlight::kRuntimeFlagBlocking));

    // A placed object: its footprint.
    object->SetPos(Vectormath::Aos::Point3(100.0f, 96.0f, 50.0f));
    const Footprint area = object->GetFootprint();
    ASSERT_GT(area.m_Width, 0);
    const qf::Ref<InvalidatingHighlight> placed(new InvalidatingHighlight(object.get(), true));
    const std::vector<float> floor = test::MeshPositions(placed->GetMesh()->GetFloorMesh());
    // Four corners of three floats each, so index 0 is the first corner's x, 1 its height and 11
    // the last corner's z.
    ASSERT_EQ(floor.size(), 12u);
    EXPECT_EQ(floor[0], 32.0f * float(area.m_X));
    EXPECT_EQ(floor[1], 96.0f * float(area.m_Floor) + 1.0f);
    EXPECT_EQ(floor[11], 32.0f * float(area.m_Z + area.m_Depth));
    const qf::Ref<InvalidatingHighlight> none(new InvalidatingHighlight(nullptr, true));
    // The constructor returns on a null object before making a mesh or setting a flag, even with
    // marking asked for, and SetColor below then has nothing to recolour.
    EXPECT_EQ(none->GetMesh(), nullptr);
    none->SetColor(Color::WHITE);
}

} // namespace
} // namespace qf::app
