// World-anchored widgets: placement through a scripted camera (in front,
// behind, storeys, the scale range, a zero-height box), lifetimes from clips,
// replaced images, the person-following location functions, and the press
// and release rules of tappable widgets.
#include "worldview/ui/ClickableWorldspaceWidget.h"
#include "worldview/ui/WorldspaceWidget.h"

#include "RecordingSoundManager.h"
#include "WorldspaceTestScene.h"

#include "qf/Event.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "symbols/SymbolConstant.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;
using Vectormath::Aos::Point3;

// Builds widgets against a scripted scene and checks where they land, when they show and how they
// take touches. The scene is never passed to a widget, yet its camera, storey and notification
// fields decide the results, so a test that places or taps a widget creates the scene first.
// Placement tests set a widget up, call UpdatePosition or OnUpdate and read the box back, with
// MakeWidget's box at the origin giving the size that the scale multiplies. Touch tests go through
// Tappable, which wires a widget to an owner, a button child and a click counter.
std::shared_ptr<WorldspaceWidget> MakeWidget(float width, float height)
{
    auto widget = std::make_shared<WorldspaceWidget>(std::shared_ptr<LayoutEntity>());
    widget->SetBox(0.0f, 0.0f, width, height, false);
    return widget;
}

TEST(WorldspaceWidget, PlacementFollowsTheProjectedAnchor)
{
    struct Case {
        const char* m_What;
        Point3 m_Anchor;
        // The scale height is in world units and the two limits are plain factors, so only the
        // first takes part in the projection.
        float m_ScaleMin, m_ScaleMax, m_ScaleHeight;
        float m_BoxHeight;
        float m_Left, m_Top, m_Width, m_Height;
    };
    // The scripted camera puts (x, y, z) at screen (x, 200 - y), depth z: a
    // segment of h world units measures h on screen, so the raw scale is
    // 2h over the box height.
    const Case cases[] = {
        {"in front, constant size", Point3(100, 0, 10), 1, 1, 8, 20, 80, 190, 40, 20},
        {"zoomed out to the minimum", Point3(100, 0, 10), 0.5f, 2, 2, 20, 90, 195, 20, 10},
        {"between the limits", Point3(100, 0, 10), 0.5f, 2, 8, 20, 84, 192, 32, 16},
        {"zoomed in to the maximum", Point3(100, 0, 10), 0.5f, 2, 40, 20, 60, 180, 80, 40},
        {"behind the camera: parked at the minimum", Point3(100, 0, -5), 0.5f, 2, 8, 20, -110, -105, 20, 10},
        {"behind the camera, minimum 0: scale 0", Point3(100, 0, -5), 0, 2, 8, 20, -100, -100, 0, 0},
        {"a zero-height box takes the minimum", Point3(100, 0, 10), 0.5f, 2, 8, 0, 90, 200, 20, 0},
    };
    WorldspaceTestScene scene;
    // The third row in numbers: 2 * 8 / 20 is 0.8, inside 0.5 to 2, so 40 x 20 becomes 32 x 16
    // centred on (100, 200), with left 84 and top 192. A scale height of 2 gives 0.2, raised to
    // 0.5; one of 40 gives 4, cut to 2.
    for (const Case& c : cases) {
        auto widget = MakeWidget(40, c.m_BoxHeight);
        widget->SetScaleMinMax(c.m_ScaleMin, c.m_ScaleMax);
        widget->SetScaleHeight(c.m_ScaleHeight);
        widget->SetPosition(c.m_Anchor);
        // For an anchor behind the camera the box is centred on (-100, -100) instead of the
        // projected point: at scale 0.5 it is 20 x 10, so left is -110 and top -105.
        widget->UpdatePosition();
        EXPECT_FLOAT_EQ(widget->GetLeft(), c.m_Left) << c.m_What;
        EXPECT_FLOAT_EQ(widget->GetTop(), c.m_Top) << c.m_What;
        EXPECT_FLOAT_EQ(widget->GetRight() - widget->GetLeft(), c.m_Width) << c.m_What;
        EXPECT_FLOAT_EQ(widget->GetBottom() - widget->GetTop(), c.m_Height) << c.m_What;
    }
}

TEST(WorldspaceWidget, PivotScreenOffsetAndWorldOffsetMoveTheBox)
{
    WorldspaceTestScene scene;
    auto widget = MakeWidget(40, 20);
    // Equal limits pin the scale at 2, so the result does not depend on the scale height, which
    // this test leaves unset.
    widget->SetScaleMinMax(2, 2);
    widget->SetPivot(0.5f, 1.0f);
    widget->SetScreenOffset(3, -4);
    // The world offset is added before projection, so 15 units up turn screen y 200 into 185. The
    // screen offset is applied after it and grows with the scale: (3, -4) moves the box by (6,
    // -8).
    widget->SetWorldOffset(Point3(0, 15, 0));
    widget->SetPosition(Point3(100, 0, 10));
    widget->UpdatePosition();
    // Anchor on screen (100, 185); box 80 x 40 with its bottom centre there,
    // moved by the offset at scale 2.
    EXPECT_FLOAT_EQ(widget->GetLeft(), 100 - 40 + 6);
    // The pivot's y of 1 puts the whole height of 40 above the anchor, which gives 137; a centred
    // pivot would take off only 20.
    EXPECT_FLOAT_EQ(widget->GetTop(), 185 - 40 - 8);
}

// Visibility needs both the anchor's storey to equal the shown one and the widget not to be
// suppressed. Heights outside the building are clamped to the nearest storey rather than hidden.
TEST(WorldspaceWidget, VisibleOnlyOnTheStoreyTheWorldShows)
{
    struct Case {
        float m_Y;
        int32_t m_Floor;
        bool m_Suppressed;
        bool m_Visible;
    };
    const Case cases[] = {
        {0, 0, false, true},     {96, 0, false, false},  {96, 1, false, true},
        {-500, 0, false, true},  // below the ground counts as the ground
        {5000, 1, false, true},  // above the roof counts as the top storey
        {0, 0, true, false},     // suppressed by the icon layer
    };
    WorldspaceTestScene scene;
    for (const Case& c : cases) {
        scene.m_Floor = c.m_Floor;
        auto widget = MakeWidget(40, 20);
        // The world offset does not count towards the storey.
        widget->SetWorldOffset(Point3(0, 200, 0));
        // With the offset of 200 counted, the first row's height of 0 would land above the ground
        // storey and the widget would be hidden on storey 0.
        widget->SetPosition(Point3(0, c.m_Y, 10));
        widget->SetSuppressed(c.m_Suppressed);
        widget->UpdatePosition();
        EXPECT_EQ(widget->GetVisible(), c.m_Visible) << c.m_Y << " on storey " << c.m_Floor;
    }
}

// A storey spans 96 units of height starting 16 below its floor; a height
// that is not a number is on the ground.
TEST(WorldspaceWidget, AStoreyStartsSixteenBelowItsFloorHeight)
{
    struct Case {
        float m_Y;
        int32_t m_Floor;
        bool m_Visible;
    };
    // The storey is (y + 16) / 96 rounded down, then clamped: 79.5 gives 95.5 / 96, storey 0,
    // while 80 gives exactly 1 and 176 gives exactly 2. At -16.5 the quotient is below zero and is
    // raised to 0; infinity ends on the top storey.
    const Case cases[] = {
        {-16.0f, 0, true},  {-16.5f, 0, true},  {79.5f, 0, true},   {79.5f, 1, false}, {80.0f, 1, true},
        {80.0f, 0, false},  {175.5f, 1, true},  {176.0f, 2, true},  {176.0f, 1, false},
        {std::numeric_limits<float>::quiet_NaN(), 0, true},
        {std::numeric_limits<float>::infinity(), 2, true},
    };
    WorldspaceTestScene scene;
    // The rows at 176 and at infinity need a storey 2 to land on; a lower top storey would clamp
    // them below it.
    scene.m_TopFloor = 2;
    for (const Case& c : cases) {
        scene.m_Floor = c.m_Floor;
        auto widget = MakeWidget(40, 20);
        widget->SetPosition(Point3(0, c.m_Y, 10));
        widget->UpdatePosition();
        EXPECT_EQ(widget->GetVisible(), c.m_Visible) << c.m_Y << " on storey " << c.m_Floor;
    }
}

// A widget keeps its placement while nothing it reads changes; each change
// below, made between two placements of the same widget, must give the
// placement a new widget with the same settings gets.
TEST(WorldspaceWidget, AKeptPlacementIsRedoneWhenAnythingItReadsChanges)
{
    struct Case {
        const char* m_What;
        // A plain function pointer takes only lambdas without captures, so whatever a change
        // touches has to arrive through these three parameters.
        void (*m_Change)(PanningWorldspaceTestScene& scene, WorldspaceTestObject& person, WorldspaceWidget& widget);
    };
    // The first row is the control: with no change at all, the kept placement must already match a
    // fresh one. The later rows each alter one input, or overwrite the box or visibility that the
    // placement itself writes.
    const Case cases[] = {
        {"nothing", [](PanningWorldspaceTestScene&, WorldspaceTestObject&, WorldspaceWidget&) {}},
        {"the person moves", [](PanningWorldspaceTestScene&, WorldspaceTestObject& p, WorldspaceWidget&) {
             // The height stays at 100, still on storey 1, so the row tests the moved point and
             // not a change of visibility.
             p.m_Pelvis = Point3(130, 100, 12);
         }},
        {"the camera pans", [](PanningWorldspaceTestScene& s, WorldspaceTestObject&, WorldspaceWidget&) { s.m_PanX = 25; }},
        {"the shown storey", [](PanningWorldspaceTestScene& s, WorldspaceTestObject&, WorldspaceWidget&) { s.m_Floor = 0; }},
        {"the top storey", [](PanningWorldspaceTestScene& s, WorldspaceTestObject&, WorldspaceWidget&) { s.m_TopFloor = 0; }},
        {"the world offset", [](PanningWorldspaceTestScene&, WorldspaceTestObject&, WorldspaceWidget& w) {
             w.SetWorldOffset(Point3(0, 30, 0));
         }},
        {"the screen offset", [](PanningWorldspaceTestScene&, WorldspaceTestObject&, WorldspaceWidget& w) {
             w.SetScreenOffset(3, -7);
         }},
        {"the pivot", [](PanningWorldspaceTestScene&, WorldspaceTestObject&, WorldspaceWidget& w) { w.SetPivot(0, 1); }},
        {"the scale height", [](PanningWorldspaceTestScene&, WorldspaceTestObject&, WorldspaceWidget& w) {
             w.SetScaleHeight(30);
         }},
        {"the scale range", [](PanningWorldspaceTestScene&, WorldspaceTestObject&, WorldspaceWidget& w) {
             w.SetScaleMinMax(0.25f, 0.5f);
         }},
        {"the base size", [](PanningWorldspaceTestScene&, WorldspaceTestObject&, WorldspaceWidget& w) { w.SetBaseSize(60, 10); }},
        {"suppressed", [](PanningWorldspaceTestScene&, WorldspaceTestObject&, WorldspaceWidget& w) { w.SetSuppressed(true); }},
        {"the box moved by someone else", [](PanningWorldspaceTestScene&, WorldspaceTestObject&, WorldspaceWidget& w) {
             // The position and settings are untouched here, so a check of the inputs alone would
             // miss this; the second placement has to notice that the box is no longer the one it
             // wrote.
             w.SetBox(1, 2, 3, 4, false);
         }},
        {"hidden by someone else", [](PanningWorldspaceTestScene&, WorldspaceTestObject&, WorldspaceWidget& w) {
             w.SetVisible(false);
         }},
    };
    for (const Case& c : cases) {
        PanningWorldspaceTestScene scene;
        // The person's height of 100 is on storey 1, since 116 / 96 rounds down to 1. Showing
        // storey 0, or lowering the top storey to 0 while 1 is shown, therefore makes the two
        // storeys differ.
        scene.m_Floor = 1;
        scene.m_TopFloor = 1;
        WorldspaceTestObject person;
        person.m_HasModel = true;
        person.m_Active = true;
        person.m_Pelvis = Point3(100, 100, 10);
        // The fresh widget takes the change before its first placement.
        const auto make = [&](bool changed) {
            auto widget = MakeWidget(40, 20);
            // States the unscaled size apart from the box, because one of the changes overwrites
            // the box with 3 x 4 before the fresh widget is placed.
            widget->SetBaseSize(40, 20);
            widget->SetScaleMinMax(0.5f, 2.0f);
            if (changed)
                c.m_Change(scene, person, *widget);
            // The accessor is set last because setting it already places the widget; a setting
            // made after it would not be part of the first placement.
            widget->SetLocationAccessor(WorldspaceWidget::GetPelvisAccessor(person.AsZebObject()));
            return widget;
        };
        auto kept = make(false);
        kept->UpdatePosition();
        // Starting from a visible widget keeps the storey and suppression rows meaningful: each of
        // them has to turn this state around.
        ASSERT_TRUE(kept->GetVisible()) << c.m_What;
        c.m_Change(scene, person, *kept);
        kept->UpdatePosition();

        // The same change runs a second time here. That is harmless because the changes store
        // fixed values instead of adding to old ones, so both widgets see the same scene and
        // person.
        auto fresh = make(true);
        // Compared exactly, not within a tolerance: a redone placement has to reach the very same
        // numbers as a first one.
        EXPECT_EQ(kept->GetLeft(), fresh->GetLeft()) << c.m_What;
        EXPECT_EQ(kept->GetTop(), fresh->GetTop()) << c.m_What;
        EXPECT_EQ(kept->GetRight(), fresh->GetRight()) << c.m_What;
        EXPECT_EQ(kept->GetBottom(), fresh->GetBottom()) << c.m_What;
        EXPECT_EQ(kept->GetVisible(), fresh->GetVisible()) << c.m_What;
    }
}

// A kept placement written again leaves the children laid out against it
// alone, but a child added since is laid out against the box.
TEST(WorldspaceWidget, AChildAddedUnderAKeptPlacementIsLaidOutAgainstIt)
{
    // The position is the same for both placements, so the child appended between them is the only
    // thing that is new to the second.
    WorldspaceTestScene scene;
    auto widget = MakeWidget(40, 20);
    widget->SetPosition(Point3(100, 0, 10));
    widget->UpdatePosition();
    ASSERT_TRUE(widget->GetVisible());

    auto entity = std::make_shared<LayoutEntity>(LayoutEntity::EntityGroup);
    // The child fills its parent's box.
    entity->SetRect(scene2d_new::layouts::Rectangle{0, 0, 0, 0, 0, 0, 1, 1});
    entity->SetVisible(true);
    auto child = std::make_shared<scene2d_new::Node>(entity);
    widget->AppendChild(child);
    widget->UpdatePosition();
    EXPECT_FLOAT_EQ(child->GetLeft(), widget->GetLeft());
    EXPECT_FLOAT_EQ(child->GetTop(), widget->GetTop());
    EXPECT_FLOAT_EQ(child->GetRight(), widget->GetRight());
    EXPECT_FLOAT_EQ(child->GetBottom(), widget->GetBottom());
}

// Once nothing is left to do, the widget skips its base class's update. The rest must end as soon
// as a child has pending work, or that child would keep a stale layout.
TEST(WorldspaceWidget, ASettledWidgetLeavesOutItsLayoutUpdateUntilAPartHasWork)
{
    WorldspaceTestScene scene;
    auto widget = MakeWidget(40, 20);
    widget->SetPosition(Point3(100, 0, 10));
    auto entity = std::make_shared<LayoutEntity>(LayoutEntity::EntityGroup);
    entity->SetRect(scene2d_new::layouts::Rectangle{0, 0, 0, 0, 0, 0, 1, 1});
    entity->SetVisible(true);
    auto child = std::make_shared<scene2d_new::Node>(entity);
    widget->AppendChild(child);
    // The appended child needs its first layout, so the widget is given a few frames to settle
    // before the rest is expected.
    for (int frame = 0; frame < 3; ++frame)
        widget->OnUpdate(qf::Timestep(16));
    ASSERT_TRUE(widget->IsBaseUpdateResting());

    // A part's pending layout is done on the next frame, as without the rest.
    child->SetFlag(scene2d_new::Node::FlagLayoutPending, true);
    // No update has run since the flag was set, so the answer has to come from the child's present
    // state and not from a value stored in the last frame.
    EXPECT_FALSE(widget->IsBaseUpdateResting());
    widget->OnUpdate(qf::Timestep(16));
    EXPECT_FALSE(child->HasFlag(scene2d_new::Node::FlagLayoutPending));
    EXPECT_FLOAT_EQ(child->GetLeft(), widget->GetLeft());
    EXPECT_FLOAT_EQ(child->GetBottom(), widget->GetBottom());
    // The frame that did the layout is followed by one more before the widget must be resting
    // again.
    widget->OnUpdate(qf::Timestep(16));
    EXPECT_TRUE(widget->IsBaseUpdateResting());
}

TEST(WorldspaceWidget, WithoutACameraNothingIsTouched)
{
    WorldspaceTestScene scene;
    scene.m_HasCamera = false;
    // Height 0 is not on storey 1, so with a camera the widget would be hidden. That it stays
    // visible shows the update stops before visibility is decided, not just before the box is
    // written.
    scene.m_Floor = 1;
    auto widget = MakeWidget(40, 20);
    widget->SetPosition(Point3(100, 0, 10));
    widget->UpdatePosition();
    EXPECT_FLOAT_EQ(widget->GetLeft(), 0);
    EXPECT_FLOAT_EQ(widget->GetTop(), 0);
    EXPECT_TRUE(widget->GetVisible());
}

// A clip length in seconds becomes a lifetime in milliseconds, 1.5 to 1500. An unknown clip
// returns false and leaves the widget without a lifetime, so it is not given one of zero.
TEST(WorldspaceWidget, AClipSetsTheLifetimeAndUpdatesCountItDown)
{
    WorldspaceTestScene scene;
    auto widget = std::make_shared<WorldspaceWidget>(WorldspaceTestEntity({{"FLOAT", 1.5f}}));
    EXPECT_FALSE(widget->SetAnimationCalculateLifetime(Symbol("MISSING")));
    EXPECT_FALSE(widget->HasLifetime());
    ASSERT_TRUE(widget->SetAnimationCalculateLifetime(Symbol("FLOAT")));
    EXPECT_EQ(widget->GetLifetime(), 1500);
    // Fourteen steps use 1400 of the 1500 ms. The fifteenth uses up exactly the rest, so a widget
    // is dead on reaching zero, not only after passing it.
    for (int i = 0; i < 14; ++i)
        widget->OnUpdate(Timestep(100));
    EXPECT_FALSE(widget->IsDead());
    widget->OnUpdate(Timestep(100));
    EXPECT_TRUE(widget->IsDead());
}

// The return value carries the rule: without a replaced image the event passes through, and with
// one it is consumed. The widget has no layout, yet the replacement is still recorded.
TEST(WorldspaceWidget, AReplacedImageSurvivesATexturePackChange)
{
    auto widget = MakeWidget(40, 20);
    const Event packChanged(28);
    EXPECT_FALSE(widget->OnEvent(packChanged));
    widget->ReplaceImage(Symbol("ICON_REPLACE"), CString("missing.png"));
    EXPECT_TRUE(widget->IsImageReplaced());
    EXPECT_TRUE(widget->OnEvent(packChanged)) << "consumed before the layout puts its image back";
}

TEST(WorldspaceWidget, PersonAccessorsFollowTheModelAndKeepTheLastPointOnceTheyAreGone)
{
    WorldspaceTestScene scene;
    // Made on the heap and held by one reference, so that the Release further down destroys the
    // person while a widget still follows it.
    auto* zeb = new WorldspaceTestObject(Point3(1, 2, 3));
    zeb->AddRef();
    // Without a model both fall back to the person's position.
    EXPECT_EQ(WorldspaceWidget::GetPelvisAccessor(zeb->AsZebObject())().getY(), 2.0f);
    zeb->m_HasModel = true;
    zeb->m_Pelvis = Point3(5, 6, 7);
    // The fallback to the person's position works even though the person is not active; a model
    // without a gem locator counts like no model for this accessor.
    EXPECT_EQ(WorldspaceWidget::GetMoodgemAccessor(zeb->AsZebObject())().getY(), 2.0f) << "no gem locator";
    zeb->m_HasMoodGem = true;
    zeb->m_MoodGem = Point3(5, 60, 7);

    auto pelvis = WorldspaceWidget::GetPelvisAccessor(zeb->AsZebObject());
    auto gem = WorldspaceWidget::GetMoodgemAccessor(zeb->AsZebObject());
    EXPECT_EQ(pelvis().getY(), 0.0f) << "not yet active: the last known point, the origin";
    zeb->m_Active = true;
    // A read while the person is active also stores the point, and this stored 6 is what the
    // accessor returns later.
    EXPECT_EQ(pelvis().getY(), 6.0f);
    EXPECT_EQ(gem().getY(), 60.0f);
    zeb->m_Pelvis = Point3(5, 9, 7);
    // The pelvis moved to 9 before the person went inactive, but no read happened in between, so
    // the last known height is still 6.
    zeb->m_Active = false;
    EXPECT_EQ(pelvis().getY(), 6.0f) << "left the scene: the last known point";

    // A widget following a person that is destroyed keeps its last point.
    auto widget = MakeWidget(40, 20);
    // The person must be active before the accessor is set, because the widget reads its position
    // at once; otherwise it would start from the origin instead of 60.
    zeb->m_Active = true;
    widget->SetLocationAccessor(WorldspaceWidget::GetMoodgemAccessor(zeb->AsZebObject()));
    EXPECT_EQ(widget->GetPosition().getY(), 60.0f);
    zeb->Release();
    // The widget still holds the accessor here, which must answer from its stored point without
    // touching the destroyed person.
    widget->OnUpdate(Timestep(16));
    EXPECT_EQ(widget->GetPosition().getY(), 60.0f);
}

// A tappable widget at (0, 0) sized 40 x 20 with a button child whose
// layout lists the clips given.
struct Tappable {
    explicit Tappable(std::initializer_list<std::pair<const char*, float>> buttonClips)
    {
        widget = std::make_shared<ClickableWorldspaceWidget>(std::shared_ptr<LayoutEntity>());
        // The touch tests run no placement, so the box stays here and points such as (10, 10) hit
        // it.
        widget->SetBox(0, 0, 40, 20, false);
        button = std::make_shared<LayoutWidget>(WorldspaceTestEntity(buttonClips));
        widget->AppendChild(button);
        widget->SetOwner(owner.AsMapObject());
        // The callback captures this object's address, so a Tappable must stay where it was built;
        // a copy would count its clicks in the original.
        widget->SetClickCallback([this] { ++clicks; });
        widget->SetClickSound(Symbol(SOUND_UI_GENERIC_SELECTITEM));
    }
    // Returns whether the widget consumed the event. In the cases below type 1 is a press, 3 a
    // release and 4 a cancel.
    bool Send(int32_t type, float x, float y, int32_t pointer)
    {
        return widget->OnEvent(PointerEvent(type, x, y, pointer));
    }

    // Declared before the widget so that it is destroyed after it: members go in reverse order,
    // and the widget refers to this owner.
    WorldspaceTestObject owner;
    std::shared_ptr<ClickableWorldspaceWidget> widget;
    std::shared_ptr<LayoutWidget> button;
    int clicks = 0;
};

// A click needs a press and a release by the same finger, both on the box. The press is consumed,
// while the release is not, even when it clicks.
TEST(ClickableWorldspaceWidget, PressAndReleaseRules)
{
    struct Step {
        int32_t m_Type;
        float m_X, m_Y;
        int32_t m_Pointer;
        bool m_Consumed;
    };
    struct Case {
        const char* m_What;
        std::vector<Step> m_Steps;
        int m_Clicks;
        int32_t m_Pressed;
    };
    // In the rounding row -0.4 becomes 0, 19.4 becomes 19 and 39.4 becomes 39, which all lie on
    // the 40 x 20 box. A pressed pointer of -1 means that no finger is held.
    const Case cases[] = {
        {"a tap clicks", {{1, 10, 10, 1, true}, {3, 10, 10, 1, false}}, 1, -1},
        {"a position rounded onto the box counts", {{1, -0.4f, 19.4f, 1, true}, {3, 39.4f, 0, 1, false}}, 1, -1},
        {"a second finger's release does nothing", {{1, 10, 10, 1, true}, {3, 10, 10, 2, false}}, 0, 1},
        {"the pressing finger released outside: no click, still pressed",
         {{1, 10, 10, 1, true}, {3, 80, 10, 1, false}},
         0,
         1},
        {"a press outside is not taken", {{1, 80, 10, 1, false}, {3, 10, 10, 1, false}}, 0, -1},
        {"a cancel clears the press", {{1, 10, 10, 1, true}, {4, 0, 0, 1, false}, {3, 10, 10, 1, false}}, 0, -1},
    };
    WorldspaceTestScene scene;
    for (const Case& c : cases) {
        // A new widget for each case, since some cases end with a finger still pressed that would
        // affect the next one.
        Tappable tap({});
        for (const Step& s : c.m_Steps)
            EXPECT_EQ(tap.Send(s.m_Type, s.m_X, s.m_Y, s.m_Pointer), s.m_Consumed) << c.m_What;
        EXPECT_EQ(tap.clicks, c.m_Clicks) << c.m_What;
        EXPECT_EQ(tap.widget->GetPressedPointer(), c.m_Pressed) << c.m_What;
    }
}

TEST(ClickableWorldspaceWidget, TouchesNeedAnOwnerAnEnabledWidgetAndNoFullScreenNotification)
{
    WorldspaceTestScene scene;
    sound::RecordingSoundManager sounds;
    {
        Tappable tap({});
        tap.widget->SetOwner(nullptr);
        EXPECT_FALSE(tap.Send(1, 10, 10, 1)) << "without owner";
        // Each obstacle is removed before the next is set up, so every refusal below has a single
        // cause.
        tap.widget->SetOwner(tap.owner.AsMapObject());
        tap.widget->SetEnabled(false);
        EXPECT_FALSE(tap.Send(1, 10, 10, 1)) << "disabled";
        tap.widget->SetEnabled(true);
        scene.m_FullScreen = true;
        EXPECT_FALSE(tap.Send(1, 10, 10, 1)) << "under a full-screen notification";
        tap.widget->SetClickableDuringFullscreen(true);
        EXPECT_TRUE(tap.Send(1, 10, 10, 1));
        tap.Send(3, 10, 10, 1);
        EXPECT_EQ(tap.clicks, 1);
        // Counts the sounds of the whole block: the refused presses played none and the one click
        // played one.
        ASSERT_EQ(sounds.m_Played.size(), 1u);
        // The scene is shared with the next block, whose widget is not allowed clicks under a
        // full-screen notification and would refuse the press.
        scene.m_FullScreen = false;
    }
    {
        // A press without a click callback is seen but not consumed.
        Tappable tap({});
        tap.widget->SetClickCallback(nullptr);
        EXPECT_FALSE(tap.Send(1, 10, 10, 1));
        EXPECT_EQ(tap.widget->GetPressedPointer(), 1);
    }
}

// When the button has an ACTIVE clip, the click itself disables the widget, so a quick second tap
// cannot click again until ResetState enables it.
TEST(ClickableWorldspaceWidget, AnActiveClipDisablesTheWidgetAndClearsTheDismissAnimation)
{
    WorldspaceTestScene scene;
    Tappable tap({{"ACTIVE", 0.5f}, {"PRESSING", 0.2f}, {"IDLE", 0.2f}});
    tap.widget->SetDismissAnimated(true);
    tap.Send(1, 10, 10, 1);
    tap.Send(3, 10, 10, 1);
    EXPECT_EQ(tap.clicks, 1);
    EXPECT_FALSE(tap.widget->IsEnabled());
    EXPECT_FALSE(tap.widget->IsDismissAnimated());
    // Disabled now: a second tap does nothing.
    tap.Send(1, 10, 10, 1);
    tap.Send(3, 10, 10, 1);
    EXPECT_EQ(tap.clicks, 1);
    tap.widget->ResetState();
    EXPECT_TRUE(tap.widget->IsEnabled());
}

TEST(ClickableWorldspaceWidget, AnOwnerDestroyedWhileTheIconLivesStopsItsTouches)
{
    WorldspaceTestScene scene;
    Tappable tap({});
    // A separate owner on the heap, because the one inside Tappable lives as long as the widget
    // and could not be destroyed first.
    auto* owner = new WorldspaceTestObject();
    owner->AddRef();
    tap.widget->SetOwner(owner->AsMapObject());
    EXPECT_EQ(tap.widget->GetOwner(), owner->AsMapObject());
    owner->Release();
    EXPECT_EQ(tap.widget->GetOwner(), nullptr);
    // With the owner gone the press is refused just as for a widget that was given no owner.
    EXPECT_FALSE(tap.Send(1, 10, 10, 1));
    EXPECT_EQ(tap.clicks, 0);
}

} // namespace
} // namespace qf::app
