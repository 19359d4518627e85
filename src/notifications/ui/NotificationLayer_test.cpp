// The notification layer: where it places a notification, the pointer
// events it swallows while it shows one, its background, and its pause while
// the game's context menu is open.
#include "notifications/ui/NotificationLayer.h"

#include "notifications/IContextMenuLayer.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationWidget.h"
#include "qf/LayerEvents.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "toolkit/LayoutLayerRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace qf::app {
namespace {

// There is no layout entity behind the widget, so its box comes from these numbers alone. They are
// a width and a height, while the expectations below are given as right and bottom edges.
std::shared_ptr<NotificationWidget> MakeNotification(uint16_t flags, float left, float top, float width, float height)
{
    auto widget = std::make_shared<NotificationWidget>(nullptr, NOTIFICATION_NONE, NOTIFICATION_PRIORITY_LOW, flags);
    widget->SetBox(left, top, width, height, false);
    return widget;
}

// Each layer gets a director of its own with nothing queued, so an update finds no notification to
// show. The expected positions below are worked out from the size of 1024 by 768.
std::shared_ptr<NotificationLayer> MakeLayer(uint16_t mask)
{
    auto layer = std::make_shared<NotificationLayer>(std::make_shared<NotificationDirector>(), mask);
    layer->SetSize(1024, 768);
    return layer;
}

TEST(NotificationLayer, PlacesTheNotificationAsItsFlagsAskAndShowsIt)
{
    struct Row {
        const char* m_Case;
        uint16_t m_Flags;
        float m_Left, m_Top, m_Right, m_Bottom;
    };
    // Each widget starts at 10, 20 and measures 400 by 300, which puts its right edge at 410 and
    // its bottom at 320. Centred, the left edge is (1024 - 400) / 2 = 312 and the top (768 - 300)
    // / 2 = 234, which gives 712 and 534 for the far edges.
    const std::vector<Row> rows {
        { "as laid out", 0, 10.0f, 20.0f, 410.0f, 320.0f },
        { "centred", NOTIFICATION_FLAG_CENTRED, 312.0f, 234.0f, 712.0f, 534.0f },
        { "full screen", NOTIFICATION_FLAG_FULLSCREEN, 0.0f, 0.0f, 1024.0f, 768.0f },
        { "both: full screen wins", NOTIFICATION_FLAG_CENTRED | NOTIFICATION_FLAG_FULLSCREEN, 0.0f, 0.0f, 1024.0f,
          768.0f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Case);
        const auto layer = MakeLayer(NOTIFICATION_FLAG_APP_LAYER);
        const auto widget = MakeNotification(row.m_Flags, 10.0f, 20.0f, 400.0f, 300.0f);
        layer->SetNotification(widget);
        EXPECT_EQ(layer->GetNotification(), widget);
        EXPECT_EQ(widget->GetLeft(), row.m_Left);
        EXPECT_EQ(widget->GetTop(), row.m_Top);
        EXPECT_EQ(widget->GetRight(), row.m_Right);
        EXPECT_EQ(widget->GetBottom(), row.m_Bottom);
        // Layout children hang under the layer's layout root, not under the layer itself.
        EXPECT_EQ(widget->GetParent(), layer->GetLayoutRoot().get());
        // Without a layout there is no clip to play, so NotificationDisplaying goes straight to
        // SHOWN and does not stop at IN.
        EXPECT_EQ(widget->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);

        layer->ClearNotification();
        EXPECT_EQ(layer->GetNotification(), nullptr);
        // The test's own pointer keeps the widget alive after the layer has dropped it, so its
        // parent can still be read.
        EXPECT_EQ(widget->GetParent(), nullptr);
    }
}

// A notification's own node that may take the releases it is given.
class ReleaseTakingNode : public LayoutWidget {
public:
    explicit ReleaseTakingNode(bool takes) : m_Takes(takes) {}
    bool OnEvent(const Event& event) override
    {
        const bool consumed = LayoutWidget::OnEvent(event);
        // The position is not checked: a release that reaches the node is taken whenever m_Takes
        // is set.
        return consumed || (m_Takes && event.m_Type == EventPointerRelease);
    }
    bool m_Takes;
};

TEST(NotificationLayer, SwallowsPressesAndMovesWhileItShowsANotificationButNotReleasesOrCancels)
{
    struct Row {
        const char* m_Case;
        bool m_Showing;
        bool m_NodeTakesReleases;
        // Answers for press, move, release and cancel.
        std::vector<bool> m_Consumed;
    };
    // The last row shows that the layer hands on its nodes' answer for a release, whereas presses
    // and moves depend only on whether a notification is up. The cancel stays false there because
    // the node takes nothing but releases.
    const std::vector<Row> rows {
        { "nothing shown", false, false, { false, false, false, false } },
        { "shown, its nodes take nothing", true, false, { true, true, false, false } },
        { "shown, a node takes releases", true, true, { true, true, true, false } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Case);
        const auto layer = MakeLayer(NOTIFICATION_FLAG_APP_LAYER);
        if (row.m_Showing) {
            const auto widget = MakeNotification(0, 0.0f, 0.0f, 200.0f, 200.0f);
            auto node = std::make_shared<ReleaseTakingNode>(row.m_NodeTakesReleases);
            // The node fills the widget, so the events sent at 50, 50 fall inside both.
            node->SetBox(0.0f, 0.0f, 200.0f, 200.0f, false);
            widget->AppendChild(node);
            layer->SetNotification(widget);
        }
        std::vector<bool> consumed;
        for (const int32_t type : { EventPointerPress, EventPointerMove, EventPointerRelease, EventPointerCancel })
            consumed.push_back(layer->OnEvent(PointerEvent(type, 50.0f, 50.0f, 0)));
        EXPECT_EQ(consumed, row.m_Consumed);
    }
}

// A background node that counts its updates.
class CountingNode : public LayoutWidget {
public:
    void OnUpdate(const Timestep& timestep) override
    {
        ++m_Updates;
        LayoutWidget::OnUpdate(timestep);
    }
    int m_Updates = 0;

protected:
    // The node refuses to rest, so a count of zero means that the layer did not update its
    // background, not that the node was skipped as idle.
    bool CanUpdateRest() const override { return false; }
};

TEST(NotificationLayer, TheBackgroundTakesTheLayersSizeAndHoldsNodesUntilCleared)
{
    LayerStack stack;
    const auto layer = MakeLayer(NOTIFICATION_FLAG_APP_LAYER);
    stack.Push(layer);
    // The layer is resized after the push, so the background can have 800 by 600 only from the
    // insert event sent by hand below.
    layer->SetSize(800, 600);
    // Insertion sizes the background and is not consumed.
    EXPECT_FALSE(layer->OnEvent(LayerInsertEvent()));
    EXPECT_EQ(layer->GetBackgroundLayer()->GetWidth(), 800);
    EXPECT_EQ(layer->GetBackgroundLayer()->GetHeight(), 600);
    EXPECT_FALSE(layer->OnEvent(LayerRemoveEvent()));

    const auto& background = layer->GetBackgroundLayer()->GetLayoutRoot();
    // The count is compared with its value beforehand, so the test does not depend on the root
    // starting out empty.
    const int before = background->GetChildCount();
    layer->AddBackgroundNode(nullptr);
    EXPECT_EQ(background->GetChildCount(), before);
    auto first = std::make_shared<CountingNode>();
    auto second = std::make_shared<CountingNode>();
    layer->AddBackgroundNode(first);
    layer->AddBackgroundNode(second);
    EXPECT_EQ(first->GetParent(), background.get());
    EXPECT_EQ(second->GetParent(), background.get());
    // The layer's mask lacks the game layer flag, so the context menu is not consulted and the
    // update goes through to the background.
    layer->OnUpdate(Timestep(16));
    EXPECT_GT(first->m_Updates, 0);
    // Clearing the notification leaves the background.
    layer->ClearNotification();
    EXPECT_EQ(first->GetParent(), background.get());
    layer->ClearBackground();
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(second->GetParent(), nullptr);
}

// The game's context-menu layer with a menu the test opens and closes.
class FakeContextMenuLayer : public Layer, public IContextMenuLayer {
public:
    FakeContextMenuLayer() : Layer("FakeContextMenuLayer") {}
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
    bool IsMenuOpen() const override { return m_Open; }
    void CloseContextMenu() override { m_Open = false; }
    uint32_t GetHideFlags() const override { return 0; }
    // The test sets this directly to open or close the menu, and IsMenuOpen reports it to the
    // layer.
    bool m_Open = false;
};

TEST(NotificationLayer, TheGameLayersLayerPausesWhileAContextMenuIsOpen)
{
    auto menu = std::make_shared<FakeContextMenuLayer>();
    // The factory hands out the test's own menu, so the test can open and close it after the game
    // layer has taken it. It is reset once the game layer is built, so that game layers made later
    // do not receive this menu.
    GameLayer::SetContextMenuLayerFactory([menu] { return menu; });
    auto game = std::make_shared<GameLayer>();
    GameLayer::SetContextMenuLayerFactory(nullptr);
    // If the game layer had not taken the fake menu, the rows below would prove nothing, so the
    // test stops here.
    ASSERT_EQ(game->GetContextMenuLayer(), menu.get());

    struct Row {
        uint16_t m_Mask;
        bool m_Open;
        bool m_Updated;
    };
    // Only the game layer's mask together with an open menu pauses the layer. The last row keeps
    // the menu open under the other mask and still expects an update.
    for (const Row& row : std::vector<Row> { { NOTIFICATION_FLAG_GAME_LAYER, false, true },
                                             { NOTIFICATION_FLAG_GAME_LAYER, true, false },
                                             { NOTIFICATION_FLAG_APP_LAYER, true, true } }) {
        SCOPED_TRACE(testing::Message() << "mask " << row.m_Mask << (row.m_Open ? " menu open" : ""));
        const auto layer = MakeLayer(row.m_Mask);
        auto node = std::make_shared<CountingNode>();
        layer->AddBackgroundNode(node);
        menu->m_Open = row.m_Open;
        // The layer is never handed the game layer; it finds it through IGameLayer::GetCurrent.
        // That is why game has to live until the loop is over.
        layer->OnUpdate(Timestep(16));
        // The background node's count is what reveals the pause, because OnUpdate returns the
        // base's answer whether it pauses or not.
        EXPECT_EQ(node->m_Updates > 0, row.m_Updated);
    }
    game.reset();
}

} // namespace
} // namespace qf::app
