// The developer overlay's markers over the test lot: interest-point arrows
// that turn green when taken, people's points only on their own switch,
// traffic lights with their state, labels by the switches, boxes and the
// current storey.
#include "app/DebugLayer.h"

#include "app/SceneGameTestLot.h"
#include "world/live/TrafficLightObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using Vectormath::Aos::Point3;

// A bench whose interest points anybody may take.
class DebugLayerBench final : public TestLotObject {
public:
    using TestLotObject::TestLotObject;
    bool CanOccupy() const override { return true; }
};

// int() drops the fraction toward zero, so expected strings hold whole units and a coordinate of
// 0.7 or -0.7 prints as 0.
std::string DebugMarkersText(const Point3& p)
{
    return "(" + std::to_string(int(p.getX())) + ", " + std::to_string(int(p.getY())) + ", " +
           std::to_string(int(p.getZ())) + ")";
}

// Writes a line as start, end, then the colour as R,G,B,A. Only style 1 adds the word arrow, so a
// plain line and an arrow between the same points compare as different.
std::string DebugMarkersLineText(const qf::debug::DebugGraphics::Line& line)
{
    const Color& c = line.m_Colour;
    return DebugMarkersText(Point3(line.m_Start.getXYZ())) + "->" + DebugMarkersText(Point3(line.m_End.getXYZ())) +
           " " + std::to_string(c.m_R) + "," + std::to_string(c.m_G) + "," + std::to_string(c.m_B) + "," +
           std::to_string(c.m_A) + (line.m_Style == 1 ? " arrow" : "");
}

// Collects markers without drawing them: a test flips switches in the layer's settings, calls
// Lines() and compares text. The layer's own m_Enabled stays untouched here, since AddMarkers is
// called directly.
class DebugLayerMarkers : public SceneGameTestLot<> {
protected:
    void SetUp() override
    {
        SceneGameTestLot<>::SetUp();
        BuildLot();
        // Only what a test switches on.
        DebugLayer::Settings& s = m_Layer.GetSettings();
        // These two start switched on, so they are cleared by hand; the tests that expect no lines
        // or no labels at first count on it.
        s.m_ShowInteractionPoints = false;
        s.m_ShowInteractionPointNames = false;
    }

    // The lines and labels of one frame's markers, emptied for the next.
    std::vector<std::string> Lines()
    {
        m_Layer.AddMarkers(*m_Scene, *m_World);
        std::vector<std::string> lines;
        for (const auto& line : m_Layer.GetSettings().m_Graphics.m_Lines)
            lines.push_back(DebugMarkersLineText(line));
        // m_Texts is the second result of this call and describes the latest frame only, so a test
        // must call Lines() before it reads the labels.
        m_Texts.clear();
        for (const auto& text : m_Layer.GetSettings().m_Graphics.m_Texts)
            m_Texts.push_back(std::string(StringToCString(text.m_Text).c_str()) + " at " +
                              DebugMarkersText(Point3(text.m_Position.getXYZ())));
        // AddMarkers adds to these batches. Without the clearing, a second call in one test would
        // return the first call's markers again.
        m_Layer.GetSettings().m_Graphics.m_Lines.clear();
        m_Layer.GetSettings().m_Graphics.m_Texts.clear();
        return lines;
    }

    // The bench gets exactly one interest point, at index 0. The returned pointer lets a test
    // occupy, move or remove the bench.
    DebugLayerBench* AddBench(const char* id, const Point3& point, int facing, uint32_t flags = 0)
    {
        auto* bench = new DebugLayerBench("OBJECT_TEST_BENCH", id, Point3(96, 0, 192), Point3(128, 24, 224), flags);
        bench->AddInterestPoint({ point, facing, true });
        AddObject(bench);
        return bench;
    }

    DebugLayer m_Layer;
    std::vector<std::string> m_Texts;
};

TEST_F(DebugLayerMarkers, InterestPointsPointAlongTheirFacingRedWhileFreeGreenWhenTaken)
{
    m_Layer.GetSettings().m_ShowInteractionPoints = true;
    m_Layer.GetSettings().m_ShowInteractionPointNames = true;
    DebugLayerBench* bench = AddBench("BENCH", Point3(100, 0, 200), 1);
    // The arrow is centred on the point and reaches 16 units each way along the facing: facing 1
    // runs toward +z, from 200 - 16 = 184 to 200 + 16 = 216.
    EXPECT_EQ(Lines(), std::vector<std::string>({ "(100, 0, 184)->(100, 0, 216) 100,0,0,100 arrow" }));
    EXPECT_EQ(m_Texts, std::vector<std::string>({ "OBJECT_TEST_BENCH at (100, 0, 200)" }));

    // The lock is declared at test scope so that it is still alive when the markers are gathered
    // again below.
    OccupiedLock lock;
    ASSERT_TRUE(bench->OccupiedCapture(0, Zeb("ANN"), lock));
    EXPECT_EQ(Lines(), std::vector<std::string>({ "(100, 0, 184)->(100, 0, 216) 0,100,0,100 arrow" }));
}

TEST_F(DebugLayerMarkers, PointsByFacingSwitchAndStorey)
{
    struct Case {
        const char* m_Name;
        // Facing 0 points along +x. A diagonal moves 16 on both axes, so facing 6 gives a longer
        // arrow than a straight one, and facing 9 keeps its arrow with both ends on the point.
        int m_Facing;
        // The same bench class serves all cases: the flag 4096, not the C++ type, makes its points
        // count as a person's.
        uint32_t m_Flags;
        float m_Y;
        bool m_Objects, m_Zebs;
        std::vector<std::string> m_Lines;
    };
    const Case cases[] = {
        { "facing 6", 6, 0, 0, true, false, { "(116, 0, 216)->(84, 0, 184) 100,0,0,100 arrow" } },
        { "facing 9 has no length", 9, 0, 0, true, false, { "(100, 0, 200)->(100, 0, 200) 100,0,0,100 arrow" } },
        { "an object's points need their switch", 0, 0, 0, false, true, {} },
        { "a person's points need theirs", 0, 4096, 0, true, false, {} },
        { "a person's points", 0, 4096, 0, false, true, { "(84, 0, 200)->(116, 0, 200) 100,0,0,100 arrow" } },
        { "the storey above is not shown", 0, 0, 96, true, true, {} },
    };
    for (const Case& c : cases) {
        m_Layer.GetSettings().m_ShowInteractionPoints = c.m_Objects;
        m_Layer.GetSettings().m_ShowZebInteractionPoints = c.m_Zebs;
        DebugLayerBench* bench = AddBench("BENCH", Point3(100, 0, 200), c.m_Facing, c.m_Flags);
        // (112, 208) is the middle of the bench's box in x and z, so the arrows stay around (100,
        // 200) and only the height varies. At 96 the bench is a storey up, and both switches are
        // on in that case so that nothing else can hide it.
        bench->SetPos(Point3(112, c.m_Y, 208));
        EXPECT_EQ(Lines(), c.m_Lines) << c.m_Name;
        // Each case adds its own bench, so the previous one has to go or its arrow would join the
        // next list.
        m_Scene->RemoveObject(bench);
    }
}

TEST_F(DebugLayerMarkers, TrafficLightsShowTheirFacingAndState)
{
    m_Layer.GetSettings().m_ShowInteractionPoints = true;
    struct Case {
        int m_State;
        const char* m_Label;
    };
    const Case cases[] = { { TrafficLightObject::kRed, "LIGHT_RED" }, { TrafficLightObject::kGreen, "LIGHT_GREEN" },
                           { TrafficLightObject::kYellow, "LIGHT_YELLOW" }, { -1, "" } };
    // The state shows in the label alone: the arrow keeps the same red for all of them. State -1
    // is none of the three and still yields a text, an empty one at the usual place.
    for (const Case& c : cases) {
        auto* light = new TrafficLightObject(m_Scene.get(), Symbol("OBJECT_TRAFFICLIGHT"));
        light->SetPos(Point3(64, 0, 96));
        light->SetFacing(2);
        light->SetLightStateTo(c.m_State);
        m_Scene->AddObject(light, false);
        // Facing 2 points along -x, 16 units each way from x = 64, and the arrow is drawn 20 above
        // the light's position.
        EXPECT_EQ(Lines(), std::vector<std::string>({ "(80, 20, 96)->(48, 20, 96) 100,0,0,100 arrow" })) << c.m_Label;
        EXPECT_EQ(m_Texts, std::vector<std::string>({ std::string(c.m_Label) + " at (64, 190, 96)" }));
        m_Scene->RemoveObject(light);
    }
}

TEST_F(DebugLayerMarkers, ObjectLabelsNameTheTypeOrTheId)
{
    DebugLayer::Settings& s = m_Layer.GetSettings();
    s.m_ShowObjectNames = true;
    const std::string at = " at " + DebugMarkersText(m_Table->GetCentrePosition());
    // Called for its side effect of filling m_Texts; the lines are not needed.
    Lines();
    EXPECT_NE(std::find(m_Texts.begin(), m_Texts.end(), "TABLE" + at), m_Texts.end());
    // People are not labelled as objects.
    for (const std::string& text : m_Texts)
        EXPECT_EQ(text.find("ANN"), std::string::npos) << text;
    s.m_ShowObjectType = true;
    Lines();
    EXPECT_NE(std::find(m_Texts.begin(), m_Texts.end(), "OBJECT_TEST_DINING_TABLE" + at), m_Texts.end());
    // Objects without an animation player get no animation label.
    s.m_ShowObjectAnimations = true;
    // The name and type switches are still on here, so the empty result shows that the animation
    // labels take the place of the others.
    Lines();
    EXPECT_TRUE(m_Texts.empty());
}

TEST_F(DebugLayerMarkers, BoundingBoxesAndMarkersOnEveryStorey)
{
    m_Layer.GetSettings().m_ShowObjectBoundingBoxes = true;
    // The exact count of 15 lines below needs the building to be the only object left.
    m_Scene->RemoveObjectAll();
    // The box begins at height 96, a storey up, where interest points would be hidden; boxes and
    // markers must still appear.
    auto* building = new TestLotObject("OBJECT_TEST_BUILDING", "B", Point3(0, 96, 0), Point3(32, 128, 64));
    building->m_HasMacroBounds = true;
    AddObject(building);
    const std::vector<std::string> lines = Lines();
    // The twelve edges of the town-map box, then the marker's three arms.
    ASSERT_EQ(lines.size(), 15u);
    // One line of each group is probed: index 0 opens the box's edges in magenta, index 12 the
    // marker's arms in cyan.
    EXPECT_NE(lines[0].find("255,0,255,255"), std::string::npos) << lines[0];
    EXPECT_NE(lines[12].find("0,255,255,255"), std::string::npos) << lines[12];
    EXPECT_TRUE(m_Texts.empty());
}

TEST_F(DebugLayerMarkers, TheHouseDrawsItsOwnShapesOnItsLot)
{
    ASSERT_NE(m_House, nullptr);
    // The baseline is empty, so whatever appears after the switch comes from the house.
    EXPECT_TRUE(Lines().empty());
    m_Layer.GetSettings().m_ShowHouse = true;
    const std::vector<std::string> lines = Lines();
    // The rooms side by side are linked centre to centre, and every wall
    // shows its normal in magenta.
    const std::string link = DebugMarkersText(m_RoomA->GetCentreInWorldSpace()) + "->" +
                             DebugMarkersText(m_RoomB->GetCentreInWorldSpace()) + " 0,255,0,255";
    EXPECT_NE(std::find(lines.begin(), lines.end(), link), lines.end()) << link;
    const auto normals = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        // The leading space ties the match to the start of the colour. Coordinates are written
        // with a space after each comma, so they can't match by chance.
        return line.find(" 255,0,255,255") != std::string::npos;
    });
    EXPECT_EQ(size_t(normals), m_House->GetWalls().size());
}

} // namespace
} // namespace qf::app::test
