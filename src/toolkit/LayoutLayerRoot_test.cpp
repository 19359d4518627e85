// The screen root's safe removal and resizing seen through a real screen
// layer and its event dispatch, the pointer-block layer over the published
// region layout, and the clearing layer's three flags.
#include "toolkit/LayoutLayerRoot.h"

#include "LayoutFactoryTestSupport.h"
#include "toolkit/ClearBackgroundLayer.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/PointerBlockLayer.h"
#include "toolkit/PointerBlockWidget.h"
#include "toolkit/UIButton.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/LayerEvents.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/renderer/RendererTestSupport.h"
#include "qf/scene2dnew/LayoutCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::NodePtr;
using scene2d_new::layouts::LayoutEntity;

// A screen of 200 x 100 at the top left holding one 100 x 50 button.
struct RootScreen {
    // The layer's root shares ownership of the screen with this rig, so a test that waits for the
    // nodes to be released has to let the rig go first.
    explicit RootScreen(LayoutLayer& layer)
    {
        screen = std::make_shared<LayoutWidget>(std::shared_ptr<LayoutEntity>());
        screen->SetBox(0.0f, 0.0f, 200.0f, 100.0f, false);
        button = std::make_shared<UIButton>(std::shared_ptr<LayoutEntity>());
        button->SetBox(0.0f, 0.0f, 100.0f, 50.0f, false);
        screen->AppendChild(button);
        layer.AddLayoutChild(screen);
    }

    // A click as the player makes it: a press, a frame drawn showing the
    // button pressed, a release, and the update in which the button runs its
    // click handlers.
    static void Click(LayoutLayer& layer)
    {
        // The point 20, 20 lies inside the 100 x 50 button at the origin, and pointer 0 is the one
        // whose press the layer passes on as a press.
        layer.OnEvent(PointerPressEvent(20.0f, 20.0f, 0));
        SpriteGraphics graphics;
        layer.OnDraw(graphics);
        layer.OnEvent(PointerReleaseEvent(20.0f, 20.0f, 0));
        layer.OnUpdate(Timestep(16));
    }

    std::shared_ptr<LayoutWidget> screen;
    std::shared_ptr<UIButton> button;
};

// A widget that asks for its own removal from its update.
class SelfRemovingWidget : public LayoutWidget {
public:
    explicit SelfRemovingWidget(LayoutLayer& layer) : LayoutWidget(std::shared_ptr<LayoutEntity>()), m_Layer(layer) {}

    void OnUpdate(const Timestep& timestep) override
    {
        LayoutWidget::OnUpdate(timestep);
        // Detaches the widget while its parent's update is still running it. The root's pending
        // list holds a reference, so the object outlives this call.
        m_Layer.RemoveLayoutChild(m_Self.lock());
    }

    // Weak, because a strong pointer to itself would keep the widget alive for good. It is set
    // from outside, as no shared pointer owns the object yet while its constructor runs.
    std::weak_ptr<scene2d_new::Node> m_Self;

private:
    LayoutLayer& m_Layer;
};

// A widget that notes the identifiers of the events it is offered.
class EventNotingWidget : public LayoutWidget {
public:
    EventNotingWidget() : LayoutWidget(std::shared_ptr<LayoutEntity>()) {}

    bool OnEvent(const Event& event) override
    {
        // Noted before the base handles the event, so the record does not depend on what the base
        // answers.
        m_Seen.push_back(event.m_Type);
        return LayoutWidget::OnEvent(event);
    }

    std::vector<int32_t> m_Seen;
};

// Both rounds end in the root's RemoveNodeSafely, once by a direct call and once through
// OnSafeRemoveNode, so they must give the same results.
TEST(LayoutLayerRoot, AButtonRemovingItsOwnScreenFinishesItsClickAndTheScreenGoesAfterTheWidgetsUpdate)
{
    // Through the layer's removal, and through a removal event the button
    // posts up its own tree.
    for (const bool byEvent : {false, true}) {
        SCOPED_TRACE(byEvent ? "by event" : "by the layer");
        LayoutFactoryTestApplication application({});
        LayoutLayer layer("self-closing");
        layer.SetSize(480, 320);
        // Weak pointers show when the nodes are destroyed without keeping them alive; the rig's
        // strong ones end with the inner block, which leaves the layer as the owner.
        std::weak_ptr<scene2d_new::Node> screenAlive;
        std::weak_ptr<UIButton> buttonAlive;
        bool detachedInHandler = false;
        bool aliveInHandler = false;
        size_t pendingInHandler = 0;
        int clicks = 0;
        {
            RootScreen rig(layer);
            screenAlive = rig.screen;
            buttonAlive = rig.button;
            // The handler captures raw pointers, since a shared pointer stored in the button's own
            // handler would form a cycle and the button would never expire.
            UIButton* button = rig.button.get();
            LayoutWidget* screen = rig.screen.get();
            rig.button->AddHandler(
                &layer,
                [&, button, screen](const UIButton*, uint32_t) {
                    if (byEvent)
                        button->PostEvent(SafeRemoveEvent(screenAlive.lock()));
                    else
                        layer.RemoveLayoutChild(screenAlive.lock());
                    // Checks both ends of the link: the screen has no parent and the root has no
                    // child.
                    detachedInHandler = screen->GetParent() == nullptr && layer.GetLayoutRoot()->GetChildCount() == 0;
                    // The handler goes on using its button and screen.
                    button->SetBox(0.0f, 0.0f, 90.0f, 40.0f, false);
                    // Adds the screen's child count, which is 1 while its button is still
                    // attached. One run of the handler on an intact screen therefore gives exactly
                    // 1.
                    clicks += screen->GetChildCount();
                    aliveInHandler = !screenAlive.expired() && !buttonAlive.expired();
                    pendingInHandler = layer.GetLayoutRoot()->GetPendingRemovals().size();
                },
                UIButton::ButtonEventClick);
        }
        RootScreen::Click(layer);
        EXPECT_EQ(clicks, 1);
        EXPECT_TRUE(detachedInHandler);
        EXPECT_TRUE(aliveInHandler);
        // Only the screen is listed; the button stays alive as its child.
        EXPECT_EQ(pendingInHandler, 1u) << "the root holds the screen until its update ends";
        // The click ran in the widgets' update, so the screen went at its end.
        EXPECT_TRUE(screenAlive.expired());
        EXPECT_TRUE(buttonAlive.expired());
        EXPECT_TRUE(layer.GetLayoutRoot()->GetPendingRemovals().empty());
    }
}

TEST(LayoutLayerRoot, ClearSceneDuringDispatchEmptiesTheRootAtOnceAndReleasesAllOnTheNextUpdate)
{
    LayoutFactoryTestApplication application({});
    LayoutLayer layer("cleared");
    layer.SetSize(480, 320);
    std::vector<std::weak_ptr<scene2d_new::Node>> old;
    // Starts at a value the handler must overwrite, so the 0 expected below cannot come from a
    // handler that did not run.
    size_t childrenInHandler = 99;
    {
        RootScreen rig(layer);
        auto second = std::make_shared<LayoutWidget>(std::shared_ptr<LayoutEntity>());
        auto third = std::make_shared<LayoutWidget>(std::shared_ptr<LayoutEntity>());
        layer.AddLayoutChild(second);
        layer.AddLayoutChild(third);
        old = {rig.screen, rig.button, second, third};
        rig.button->AddHandler(
            &layer,
            [&layer, &childrenInHandler](const UIButton*, uint32_t) {
                layer.ClearScene();
                childrenInHandler = layer.GetLayoutRoot()->GetChildCount();
            },
            UIButton::ButtonEventPress);
    }
    // The press handlers run while the press is dispatched.
    layer.OnEvent(PointerPressEvent(20.0f, 20.0f, 0));
    EXPECT_EQ(childrenInHandler, 0u);
    // Four nodes are watched but three are pending, because the button is held by its screen and
    // not by the root.
    EXPECT_EQ(layer.GetLayoutRoot()->GetPendingRemovals().size(), 3u);
    // No update has run yet, so even the button whose handler emptied the scene must still exist.
    for (const auto& node : old)
        EXPECT_FALSE(node.expired());
    // One update is enough: the root swaps its pending list out and clears it.
    layer.OnUpdate(Timestep(16));
    for (const auto& node : old)
        EXPECT_TRUE(node.expired());
    EXPECT_TRUE(layer.GetLayoutRoot()->GetPendingRemovals().empty());
}

TEST(LayoutLayerRoot, ANodeRemovedWhileTheWidgetsUpdateIsReleasedAtTheEndOfThatUpdate)
{
    LayoutFactoryTestApplication application({});
    LayoutLayer layer("updating");
    std::weak_ptr<scene2d_new::Node> alive;
    {
        auto widget = std::make_shared<SelfRemovingWidget>(layer);
        // Has to be set before the update: an empty pointer would ask for the removal of null,
        // which the root ignores, and the widget would stay.
        widget->m_Self = widget;
        layer.AddLayoutChild(widget);
        alive = widget;
    }
    // The root updates the tree first and empties the pending list after it, so this single call
    // both detaches and releases the widget.
    layer.OnUpdate(Timestep(16));
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(layer.GetLayoutRoot()->GetChildCount(), 0);
}

TEST(LayoutLayerRoot, ARemovalEventForANodeWithoutAParentOnlyKeepsItUntilTheNextUpdate)
{
    LayoutLayerRoot root;
    std::weak_ptr<scene2d_new::Node> alive;
    {
        auto loose = std::make_shared<LayoutWidget>(std::shared_ptr<LayoutEntity>());
        alive = loose;
        // The answer is true because the root consumes removal requests. The node is put on the
        // pending list before its parent is looked up, so a missing parent skips only the
        // detaching.
        EXPECT_TRUE(root.OnEvent(SafeRemoveEvent(loose)));
    }
    EXPECT_FALSE(alive.expired());
    root.OnUpdate(Timestep(16));
    EXPECT_TRUE(alive.expired());
}

TEST(LayoutLayerRoot, ResizingTheLayerSetsTheRootsBoundsAndTheEventGoesOnToTheWidgets)
{
    LayoutFactoryTestApplication application({});
    LayoutLayer layer("resized");
    auto child = std::make_shared<EventNotingWidget>();
    child->SetBox(0.0f, 0.0f, 10.0f, 10.0f, false);
    layer.AddLayoutChild(child);
    // Forgets what was noted while the child was being added, so the comparison at the end sees
    // the resize alone.
    child->m_Seen.clear();
    layer.SetSize(1024, 768);
    const auto bounds = layer.GetLayoutRoot()->GetBounds();
    EXPECT_EQ(bounds.x, 0);
    EXPECT_EQ(bounds.y, 0);
    EXPECT_EQ(bounds.width, 1024);
    EXPECT_EQ(bounds.height, 768);
    // The root's resize handler answers false, which lets the event go on to the widget base; the
    // child must see it exactly once.
    EXPECT_EQ(child->m_Seen, std::vector<int32_t>{EventLayerResize});
}

// A widget whose class does work of its own each frame: it counts them.
class FrameCountingWidget : public LayoutWidget {
public:
    FrameCountingWidget() : LayoutWidget(std::shared_ptr<LayoutEntity>()) {}

    void OnUpdate(const Timestep& timestep) override
    {
        LayoutWidget::OnUpdate(timestep);
        // Work outside the base's update, which would be missed in each frame the root leaves its
        // tree out.
        ++m_Frames;
    }

    int m_Frames = 0;
};

TEST(LayoutLayerRoot, ASettledScreenLeavesItsTreeOutOfTheFrameYetLayoutsRemovalsAndOwnWorkStillHappen)
{
    LayoutFactoryTestApplication application({});
    LayoutLayer layer("settled");
    layer.SetSize(480, 320);
    RootScreen rig(layer);
    const auto root = layer.GetLayoutRoot();
    // Gives the new tree a few frames to finish its first work before it is expected to rest.
    for (int frame = 0; frame < 3; ++frame)
        layer.OnUpdate(Timestep(16));
    // Stops the test on failure, since the waking checks below would show nothing on a root that
    // never rested.
    ASSERT_TRUE(root->IsBaseUpdateResting());

    // A layout request deep in the tree is done on the next frame.
    rig.button->SetFlag(scene2d_new::Node::FlagLayoutPending, true);
    // The request wakes the root at once, before a frame has run.
    EXPECT_FALSE(root->IsBaseUpdateResting());
    layer.OnUpdate(Timestep(16));
    EXPECT_FALSE(rig.button->HasFlag(scene2d_new::Node::FlagLayoutPending));
    // The frame before did the layout; this one finds no work left, and the root rests again.
    layer.OnUpdate(Timestep(16));
    EXPECT_TRUE(root->IsBaseUpdateResting());

    // A node taken out is still released on the next update.
    std::weak_ptr<scene2d_new::Node> removed = rig.screen;
    layer.RemoveLayoutChild(rig.screen);
    // The rig's own references must go as well, or the screen would outlive its release by the
    // root.
    rig.screen.reset();
    rig.button.reset();
    // The root's release step lies outside its resting check, so pending nodes go whether or not
    // the tree itself is updated.
    layer.OnUpdate(Timestep(16));
    EXPECT_TRUE(removed.expired());
    EXPECT_TRUE(root->GetPendingRemovals().empty());

    // A widget with work of its own each frame keeps the tree in every frame.
    auto counting = std::make_shared<FrameCountingWidget>();
    layer.AddLayoutChild(counting);
    for (int frame = 0; frame < 4; ++frame)
        layer.OnUpdate(Timestep(16));
    // Four frames must give four counts. The plain tree above was resting after three, so a root
    // that wrongly rested here would be likely to fall short.
    EXPECT_EQ(counting->m_Frames, 4);
    EXPECT_FALSE(root->IsBaseUpdateResting());
}

// --- the pointer-block layer ------------------------------------------------------------------

TEST(PointerBlockLayer, HiddenAtFirstItsRegionCoversTheWholeLayerAndSwallowsEveryPress)
{
    // The mount comes before the load, because the layout database is read by a path below the
    // mount point.
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
    // The application has to exist before the layer is made: the layer already holds its region
    // after construction, and that region's class comes from this table.
    LayoutFactoryTestApplication application({
        {"PointerBlockWidget", &UILayoutFactory::CreateWidgetOfType<PointerBlockWidget>},
    });

    PointerBlockLayer layer;
    EXPECT_STREQ(layer.GetName(), "PointerBlock");
    // The events below are handed to the layer directly, so the region answers them although the
    // layer is hidden.
    EXPECT_FALSE(layer.IsVisible());
    ASSERT_EQ(layer.GetLayoutRoot()->GetChildCount(), 1);
    const auto region = std::dynamic_pointer_cast<PointerBlockWidget>(layer.GetLayoutRoot()->GetChildren()[0]);
    ASSERT_TRUE(region) << "the region layout's root is the blocking widget";
    EXPECT_TRUE(region->IsBlocking());

    struct Case {
        int m_Width, m_Height;
    };
    // The second size is narrower than the first, so the region has to shrink with the layer as
    // well as grow.
    for (const Case& size : {Case{1024, 768}, Case{320, 480}}) {
        layer.SetSize(size.m_Width, size.m_Height);
        const auto bounds = region->GetBounds();
        EXPECT_EQ(std::tie(bounds.x, bounds.y, bounds.width, bounds.height),
                  std::make_tuple(0, 0, size.m_Width, size.m_Height));
        // The corners and the centre, by the first finger and by another.
        const float right = float(size.m_Width - 1);
        const float bottom = float(size.m_Height - 1);
        const float points[][2] = {{0.0f, 0.0f}, {right, 0.0f}, {0.0f, bottom}, {right, bottom},
                                   {right / 2, bottom / 2}};
        for (const auto& point : points) {
            SCOPED_TRACE(std::to_string(point[0]) + "," + std::to_string(point[1]));
            EXPECT_TRUE(layer.OnEvent(PointerPressEvent(point[0], point[1], 0)));
            layer.OnEvent(PointerReleaseEvent(point[0], point[1], 0));
            // A second finger takes the other path through the layer base, which turns its press
            // into a block event; the region must take that too. The point is rounded on the way,
            // so 511.5 is tested as 512.
            EXPECT_TRUE(layer.OnEvent(PointerPressEvent(point[0], point[1], 1)));
        }
        // Five units past the right edge nothing is hit, so the press is left for others.
        EXPECT_FALSE(layer.OnEvent(PointerPressEvent(float(size.m_Width + 5), 0.0f, 0)));
    }
}

// --- the clearing layer ------------------------------------------------------------------------

// Notes each clear by flags.
class ClearNotingRenderer : public ::m3g::test::RecordingRenderer {
public:
    using RecordingRenderer::Clear;
    // Overrides one form of Clear. The using declaration above keeps the base's other forms
    // visible, which this one would otherwise hide.
    void Clear(bool color, bool depth, bool stencil) override { m_Clears.emplace_back(color, depth, stencil); }

    std::vector<std::tuple<bool, bool, bool>> m_Clears;
};

TEST(ClearBackgroundLayer, ItsDrawClearsWhatItsThreeFlagsSayAndDrawsNothing)
{
    // Each flag is set alone in one case, so two flags passed in the wrong order would be noticed;
    // none and all set complete the row.
    const std::tuple<bool, bool, bool> cases[] = {
        {false, false, false}, {true, false, false}, {false, true, false}, {false, false, true}, {true, true, true},
    };
    for (const auto& flags : cases) {
        ClearBackgroundLayer layer("clear");
        // The order here must match both the tuples above and the parameters of Clear, as the
        // three are compared by position.
        std::tie(layer.m_ClearColor, layer.m_ClearDepth, layer.m_ClearStencil) = flags;
        boost::intrusive_ptr<::m3g::Renderer> renderer(new ClearNotingRenderer);
        layer.OnDraw(renderer);
        // The cast holds because the renderer was created just above as this class.
        const auto& noted = static_cast<ClearNotingRenderer&>(*renderer);
        // Exactly one clear is expected in each case, even when all three flags are false.
        EXPECT_EQ(noted.m_Clears, (std::vector<std::tuple<bool, bool, bool>>{flags}));
        EXPECT_TRUE(noted.m_Calls.empty());
    }
}

} // namespace
} // namespace qf::app
