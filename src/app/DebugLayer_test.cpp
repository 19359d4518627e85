// The developer overlay without a screen: its switches as the developer menu
// lists them, the fingers' trails, the colours of the attribute and
// pathfinding views, the grid labels and the Zeb labels.
#include "app/DebugLayer.h"

#include "qf/PointerEvent.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/IAction.h"
#include "qf/debug/ValueActions.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

using qf::debug::ActionList;
using qf::debug::DebugMenu;
using qf::debug::IAction;
using qf::debug::NamedAction;

// Colours are compared as decimal text so that a failing check prints all four channels.
std::string DebugLayerChannels(const Color& c)
{
    return std::to_string(c.m_R) + "," + std::to_string(c.m_G) + "," + std::to_string(c.m_B) + "," +
           std::to_string(c.m_A);
}

// The action list, the menu's enabled flag and the wall occlusion flag are global, so the fixture
// resets them around each test. The layer under test is built inside the test body, after the menu
// has been enabled or left off.
class DebugLayerSwitches : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shutting down before Init drops whatever an earlier test or the engine has registered in
        // this process.
        ActionList::Shutdown();
        ActionList::Init();
        DebugMenu::GetWhitelistItems().clear();
    }
    void TearDown() override
    {
        // TheShippedBuildRegistersNothing relies on the menu being off, so a test that enables it
        // must not leave it on.
        DebugMenu::SetEnabled(false);
        // A menu entry can set this static, and it outlives the layer, so destroying the layer
        // would not put it back.
        ZebWorld::s_DebugWallOccusion = false;
        ActionList::Shutdown();
        ActionList::Init();
    }

    // Returns the paths in the order of registration, which is what the first test compares.
    // Entries without an action, or with one that can't be triggered, are left out.
    static std::vector<std::string> Entries()
    {
        std::vector<std::string> paths;
        for (const NamedAction& entry : ActionList::GetActionList().GetEntries()) {
            // The engine registers entries of its own on first use.
            if (entry.action && entry.action->Actionable() && entry.name.find("Debug Layer/") == 0)
                paths.emplace_back(entry.name.c_str());
        }
        return paths;
    }
    // Matches the whole path and returns null when there is no such entry. The pointer is borrowed
    // from the list, so it must not be kept beyond the life of the layer whose entry it is.
    static IAction* Find(const char* path)
    {
        for (const NamedAction& entry : ActionList::GetActionList().GetEntries()) {
            if (entry.name == path)
                return entry.action.get();
        }
        return nullptr;
    }
    // The marker text for a missing entry makes a wrong path fail as a readable mismatch instead
    // of a null dereference.
    static std::string Annotation(const char* path)
    {
        IAction* action = Find(path);
        return action ? std::string(qf::StringToCString(action->GetAnnotation()).c_str()) : "<none>";
    }
};

TEST_F(DebugLayerSwitches, RegisteredInTheMenusOrderWhileTheLayerLives)
{
    // Has to come before the layer is constructed, since the layer registers its entries only when
    // the menu is enabled.
    DebugMenu::SetEnabled(true);
    const std::vector<std::string> expected = {
        "Debug Layer/Enabled",
        "Debug Layer/Background Opacity",
        "Debug Layer/Show Grid",
        "Debug Layer/Show Grid Coordinates",
        "Debug Layer/Show Attributes",
        "Debug Layer/Show Pathfinding",
        "Debug Layer/Show Hotspots",
        "Debug Layer/Show Interaction Points",
        "Debug Layer/Show Interaction Points Names",
        "Debug Layer/Show Zeb Interaction Points",
        "Debug Layer/Show Zeb Actions",
        "Debug Layer/Show Zeb Animations",
        "Debug Layer/Show Object Bounding Boxes",
        "Debug Layer/Show Object Animations",
        "Debug Layer/Show Object Type",
        "Debug Layer/Show Object Names",
        "Debug Layer/Show Pointer Movement",
        "Debug Layer/Show Zeb Positions",
        "Debug Layer/Attribute Opacity",
        "Debug Layer/Attributes/ATTRIB_ROOM | ROAD_CENTRE",
        "Debug Layer/Attributes/ATTRIB_DOOR | SIDEWALK",
        "Debug Layer/Attributes/ROAD",
        "Debug Layer/Attributes/ATTRIB_WINDOW | ROAD_LEFT",
        "Debug Layer/Attributes/ATTRIB_OBJECT",
        "Debug Layer/Attributes/ATTRIB_NOBUILD",
        "Debug Layer/Attributes/ATTRIB_NONWALKABLE",
        "Debug Layer/Attributes/ATTRIB_OBJECT_INTEREST_POINT",
        "Debug Layer/Attributes/ATTRIB_DEBUG_WALL_OCCLUSION",
        "Debug Layer/Attributes/Debug Wall Occlusion Enabled",
        "Debug Layer/Attributes/ATTRIB_BUILD_EDIT",
        "Debug Layer/Attributes/ATTRIB_FOOTPATH",
        "Debug Layer/Attributes/Walls",
        "Debug Layer/Attributes/Pool",
        "Debug Layer/Attributes/Poolside",
        "Debug Layer/Attributes/ATTRIB_STAIRS",
        "Debug Layer/Attributes/ATTRIB_DOLL",
        "Debug Layer/Attributes/ATTRIB_NOGROUND",
        "Debug Layer/Show House",
    };
    {
        // The inner block ends the layer's life before the last check, which expects its entries
        // to be gone from the list.
        DebugLayer layer;
        EXPECT_EQ(Entries(), expected);
        // The defaults as the menu shows them: off but for the attributes and
        // the interaction points with their names.
        EXPECT_EQ(Annotation("Debug Layer/Enabled"), "Off");
        EXPECT_EQ(Annotation("Debug Layer/Show Attributes"), "On");
        EXPECT_EQ(Annotation("Debug Layer/Show Interaction Points Names"), "On");
        EXPECT_EQ(Annotation("Debug Layer/Background Opacity"), "50");
        EXPECT_EQ(Annotation("Debug Layer/Attribute Opacity"), "100");
        // The cast gives null both for a missing entry and for one of another kind, so a single
        // assertion covers both.
        auto* opacity = dynamic_cast<qf::debug::IntAction*>(Find("Debug Layer/Background Opacity"));
        ASSERT_NE(opacity, nullptr);
        // 300 lies above the range and is clamped to 255. Reading the result from the settings
        // also shows that the entry writes to this layer's own field.
        opacity->SetValue(300);
        EXPECT_EQ(layer.GetSettings().m_BackgroundOpacity, 255);

        Find("Debug Layer/Enabled")->OnAction();
        EXPECT_TRUE(layer.GetSettings().m_Enabled);
        // Listed among the attributes, but it flips a static of ZebWorld and not a bit of the
        // mask.
        Find("Debug Layer/Attributes/Debug Wall Occlusion Enabled")->OnAction();
        EXPECT_TRUE(ZebWorld::s_DebugWallOccusion);
    }
    EXPECT_TRUE(Entries().empty());
}

TEST_F(DebugLayerSwitches, TheShippedBuildRegistersNothing)
{
    // The menu is not enabled here, and that alone keeps the list empty; the layer itself still
    // works with its default settings.
    DebugLayer layer;
    EXPECT_TRUE(Entries().empty());
    EXPECT_FALSE(layer.GetSettings().m_Enabled);
}

TEST_F(DebugLayerSwitches, AttributeEntriesSetAndClearTheirBitsOfTheMask)
{
    DebugMenu::SetEnabled(true);
    DebugLayer layer;
    // A reference to the live mask, so each check below sees what the last action did to it.
    uint32_t& mask = layer.GetSettings().m_AttributeMask;
    ASSERT_EQ(mask, 0xFFFFFFFFu);
    // The walls' entry clears bits 3 to 6, which the non-walkable entry
    // shares: both read off, the rest of the mask stays.
    Find("Debug Layer/Attributes/Walls")->OnAction();
    // 0x78 is bits 3 to 6 (8 + 16 + 32 + 64), so the mask is now 0xFFFFFF87.
    EXPECT_EQ(mask, 0xFFFFFFFFu & ~0x78u);
    // The annotation is worked out from the mask, so an entry can change its reading although it
    // was not the one triggered.
    EXPECT_EQ(Annotation("Debug Layer/Attributes/ATTRIB_NONWALKABLE"), "Off");
    EXPECT_EQ(Annotation("Debug Layer/Attributes/Pool"), "On");
    Find("Debug Layer/Attributes/Pool")->OnAction();
    EXPECT_EQ(mask & ATTRIB_POOL, 0u);
    // This entry reads Off, so triggering it sets all of its bits, including the wall bits cleared
    // above. Only the pool bit, which it does not share, stays cleared.
    Find("Debug Layer/Attributes/ATTRIB_NONWALKABLE")->OnAction();
    EXPECT_EQ(mask, 0xFFFFFFFFu & ~ATTRIB_POOL);
}

// ---- the fingers' trails --------------------------------------------------

struct DebugLayerTrailMove {
    // Any pointer event type, not just moves: presses, releases and cancels are played through the
    // same struct.
    int32_t m_Type;
    int32_t m_Pointer;
    float m_X, m_Y;
};

// OnEvent must return false for each event: the overlay watches the fingers but does not consume
// their input.
void DebugLayerPlay(DebugLayer& layer, const std::vector<DebugLayerTrailMove>& events)
{
    for (const DebugLayerTrailMove& e : events)
        EXPECT_FALSE(layer.OnEvent(PointerEvent(e.m_Type, e.m_X, e.m_Y, e.m_Pointer)));
}

TEST(DebugLayerTrails, MovesOfTheFirstFourPointersAreKeptInWholePixels)
{
    struct Case {
        const char* m_Name;
        std::vector<DebugLayerTrailMove> m_Events;
        int m_Pointer;
        // The -1 for pointer 5 is never compared, because the loop below stops at kTrailPointers.
        // That case instead checks that all the followed trails stayed empty.
        int m_Count;
        // Stays 0 while the trail is filling and moves only once it is full, so it is 0 in all of
        // these short cases.
        int m_WritePosition;
        // Rounding is the floor of x + 0.5: 2.5 becomes 3, -2.5 becomes -2 and 1.49 becomes 1.
        // Rounding halves away from zero would give -3 for the second.
        std::vector<int> m_X;
    };
    const Case cases[] = {
        { "rounded half up", { { EventPointerMove, 0, 2.5f, 0 }, { EventPointerMove, 0, -2.5f, 1.49f },
                               { EventPointerMove, 0, 1.49f, -0.5f } }, 0, 3, 0, { 3, -2, 1 } },
        { "pointer 5 is not followed", { { EventPointerMove, 5, 4.0f, 4.0f } }, 5, -1, 0, {} },
        { "pointer 3 is", { { EventPointerMove, 3, 4.0f, 4.0f } }, 3, 1, 0, { 4 } },
        { "a press empties", { { EventPointerMove, 1, 4.0f, 4.0f }, { EventPointerPress, 1, 9.0f, 9.0f } }, 1, 0, 0,
          {} },
        { "a release empties", { { EventPointerMove, 2, 4.0f, 4.0f }, { EventPointerRelease, 2, 9.0f, 9.0f } }, 2, 0, 0,
          {} },
        { "a cancel empties", { { EventPointerMove, 0, 4.0f, 4.0f }, { EventPointerCancel, 0, 9.0f, 9.0f } }, 0, 0, 0,
          {} },
        { "another pointer's press keeps it",
          { { EventPointerMove, 0, 4.0f, 4.0f }, { EventPointerPress, 1, 9.0f, 9.0f } }, 0, 1, 0, { 4 } },
    };
    for (const Case& c : cases) {
        // A fresh layer for each case, since trails would otherwise carry over.
        DebugLayer layer;
        DebugLayerPlay(layer, c.m_Events);
        for (int p = 0; p < DebugLayer::kTrailPointers; ++p) {
            const DebugLayer::PointerTrail& trail = layer.GetSettings().m_Trails[p];
            // The other trails have to be empty, which also shows that a press adds no point of
            // its own to the trail of its pointer.
            if (p != c.m_Pointer) {
                EXPECT_EQ(trail.m_Count, 0) << c.m_Name << " pointer " << p;
                continue;
            }
            EXPECT_EQ(trail.m_Count, c.m_Count) << c.m_Name;
            EXPECT_EQ(trail.m_WritePosition, c.m_WritePosition) << c.m_Name;
            for (size_t i = 0; i < c.m_X.size(); ++i)
                EXPECT_EQ(trail.m_X[i], c.m_X[i]) << c.m_Name << " point " << i;
        }
    }
}

TEST(DebugLayerTrails, AFullTrailOverwritesItsOldestPoints)
{
    DebugLayer layer;
    // Move number i goes to slot i - 1 up to 64; moves 65 to 70 then overwrite slots 0 to 5. The
    // negated y tells the two coordinate arrays apart.
    for (int i = 1; i <= 70; ++i)
        layer.OnEvent(PointerEvent(EventPointerMove, float(i), float(-i), 0));
    const DebugLayer::PointerTrail& trail = layer.GetSettings().m_Trails[0];
    EXPECT_EQ(trail.m_Count, 64);
    // 70 - 64 = 6 is the next slot to be overwritten and so holds the oldest point that is left.
    EXPECT_EQ(trail.m_WritePosition, 6);
    // The drawing starts at the write position: the 7th point received.
    EXPECT_EQ(trail.m_X[trail.m_WritePosition], 7);
    EXPECT_EQ(trail.m_Y[trail.m_WritePosition], -7);
    // The slot just before the write position holds the newest point.
    EXPECT_EQ(trail.m_X[5], 70);
}

// ---- the floor views ------------------------------------------------------

TEST(DebugLayerViews, AttributeTilesShowTheirSummedColourAndTheirWalls)
{
    using Quad = DebugLayer::TileQuad;
    struct Case {
        const char* m_Name;
        uint32_t m_Bits;
        std::vector<Quad> m_Quads;
    };
    // The colour of wall strips, with the opacity of 100 that the loop below passes in.
    const Color red(255, 0, 0, 100);
    // The tile at (3, 4) spans x 3 to 4 and z 4 to 5, and a wall strip is 0.2 of a tile deep. Bits
    // 3 and 4 lie on the low and high x sides, bits 5 and 6 on the low and high z sides. All four
    // together become one full quad. Colour sums wrap and do not clamp, which is why the last
    // coloured case has 244 and not 255.
    const Case cases[] = {
        { "nothing", 0, {} },
        { "counts alone are not shown", 0x7000u | 0x80000u, {} },
        { "room", 0x1u, { { 3, 4, 4, 5, Color(50, 0, 0, 100) } } },
        { "room and traffic: the fill of the room", 0x1u | 0x8000u, { { 3, 4, 4, 5, Color(50, 0, 0, 100) } } },
        { "walls 3 and 4 are two strips without a fill", 0x18u,
          { { 3.0f, 4, 3.2f, 5, red }, { 3.8f, 4, 4, 5, red } } },
        { "walls 5 and 6", 0x60u, { { 3, 4, 4, 4.2f, red }, { 3, 4.8f, 4, 5, red } } },
        { "all four walls fill the tile", 0x78u | 0x1u, { { 3, 4, 4, 5, Color(50, 0, 0, 100) }, { 3, 4, 4, 5, red } } },
        { "sums wrap at 256", (1u << 21) | (1u << 23), { { 3, 4, 4, 5, Color(244, 250, 250, 100) } } },
        { "bits 30 and 31 show without colour", 1u << 30, {} },
    };
    for (const Case& c : cases) {
        // The function is not told the array's length, so the caller must bring enough room: five
        // holds a fill and a strip for each of the four walls.
        Quad quads[5];
        const int count = DebugLayer::GetAttributeQuads(c.m_Bits, 3, 4, 100, quads);
        // Has to be an ASSERT: the loop below indexes the expected quads by this count and would
        // run past their end on a mismatch.
        ASSERT_EQ(count, int(c.m_Quads.size())) << c.m_Name;
        for (int i = 0; i < count; ++i) {
            EXPECT_FLOAT_EQ(quads[i].m_X0, c.m_Quads[size_t(i)].m_X0) << c.m_Name;
            EXPECT_FLOAT_EQ(quads[i].m_Z0, c.m_Quads[size_t(i)].m_Z0) << c.m_Name;
            EXPECT_FLOAT_EQ(quads[i].m_X1, c.m_Quads[size_t(i)].m_X1) << c.m_Name;
            EXPECT_FLOAT_EQ(quads[i].m_Z1, c.m_Quads[size_t(i)].m_Z1) << c.m_Name;
            // Quads are compared by index, so their order counts too: the fill comes first and the
            // walls after it.
            EXPECT_EQ(DebugLayerChannels(quads[i].m_Colour), DebugLayerChannels(c.m_Quads[size_t(i)].m_Colour))
                << c.m_Name;
        }
    }
    // The opacity is taken modulo 256.
    Quad quads[5];
    // 256 + 7 = 263 leaves 7, so an opacity above 255 starts again from transparent.
    ASSERT_EQ(DebugLayer::GetAttributeQuads(0x1u, 0, 0, 256 + 7, quads), 1);
    EXPECT_EQ(quads[0].m_Colour.m_A, 7);
}

TEST(DebugLayerViews, PathfindingTilesByTheirCountsAndReservation)
{
    struct Case {
        uint32_t m_Bits;
        bool m_Shown;
        Color m_Colour;
    };
    // Red grows by 64 for each step of the count from bit 15: one gives 64, two 128, three 192.
    // Bits 18 and 15 make nine, or 576, which is clamped to 255, unlike the attribute colours.
    // Blue grows by 128 from bit 12 and is clamped as well. Bit 0 alone shows nothing and adds no
    // colour.
    const Case cases[] = {
        { 0, false, {} },
        { 0x1u, false, {} },
        { 0x1u | (1u << 15), true, Color(64, 0, 0, 100) },
        { 1u << 16, true, Color(128, 0, 0, 100) },
        { (1u << 15) | (1u << 16), true, Color(192, 0, 0, 100) },
        { (1u << 18) | (1u << 15), true, Color(255, 0, 0, 100) },
        { 1u << 20, true, Color(0, 255, 0, 100) },
        { 1u << 12, true, Color(0, 0, 128, 100) },
        { (1u << 13) | (1u << 12), true, Color(0, 0, 255, 100) },
    };
    for (const Case& c : cases) {
        Color colour;
        EXPECT_EQ(DebugLayer::GetPathfindingColour(c.m_Bits, 100, colour), c.m_Shown) << std::hex << c.m_Bits;
        // The colour counts only for a tile that is shown; for the others just the return value is
        // checked.
        if (c.m_Shown) {
            EXPECT_EQ(DebugLayerChannels(colour), DebugLayerChannels(c.m_Colour)) << std::hex << c.m_Bits;
        }
    }
}

TEST(DebugLayerViews, TheTownMapLabelsEveryFifthTile)
{
    struct Case {
        int32_t m_X, m_Z;
        bool m_Map, m_Lot;
    };
    // On the town map both coordinates must be multiples of 5, negative ones included: (-5, 10) is
    // labelled, while (1, 5) and (5, -3) each fail on one of them. On a lot all four tiles get a
    // label.
    const Case cases[] = {
        { -5, 10, true, true }, { 0, 0, true, true }, { 1, 5, false, true }, { 5, -3, false, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DebugLayer::LabelsTile(c.m_X, c.m_Z, true), c.m_Map) << c.m_X << "," << c.m_Z;
        EXPECT_EQ(DebugLayer::LabelsTile(c.m_X, c.m_Z, false), c.m_Lot) << c.m_X << "," << c.m_Z;
    }
}

TEST(DebugLayerViews, ZebLabelsByTheSwitches)
{
    struct Case {
        const char* m_Name;
        // The percentage is time * 100 / duration, so 250 of 1000 reads 25%. A time of 0 in a clip
        // with a length reads -1%, and a duration of 0 reads 0% without a division.
        int32_t m_Time, m_Duration;
        bool m_Actions, m_Animations, m_Positions;
        // The parts come in the order action, animation, position, and the position follows the
        // percentage without a line break. Its coordinates are cut toward zero: 10.7 reads 10 and
        // -3.9 reads -3.
        const char* m_Label;
    };
    const Case cases[] = {
        { "action and animation", 250, 1000, true, true, false, "A:B\nANIM_WALK 25%" },
        { "position alone, truncated", 0, 0, false, false, true, "Position: 10, 0, -3" },
        { "a clip not yet started", 0, 1000, false, true, false, "ANIM_WALK -1%" },
        { "a clip without length", 0, 0, false, true, false, "ANIM_WALK 0%" },
        { "everything", 1000, 1000, true, true, true, "A:B\nANIM_WALK 100%Position: 10, 0, -3" },
        { "nothing", 10, 10, false, false, false, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DebugLayer::ZebLabel("A", "B", "ANIM_WALK", c.m_Time, c.m_Duration, 10.7f, 0.0f, -3.9f, c.m_Actions,
                                       c.m_Animations, c.m_Positions),
                  c.m_Label)
            << c.m_Name;
}

} // namespace
} // namespace qf::app
