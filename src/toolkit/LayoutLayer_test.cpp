// The game screen layer base: the pointer policy, cancelling on activation
// changes, the layer's own widget hook around the layout factory, path
// lookups, replacing the screen's content within one frame, and a published
// message box drawn on Mesa in both languages with its button held down.
#include "toolkit/LayoutLayer.h"

#include "toolkit/GestureProcessor.h"
#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "toolkit/LayoutLayerRoot.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "qf/ApplicationEvents.h"
#include "qf/HostInputEvents.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/TextNode.h"
#include "symbols/SymbolConstant.h"
#include "ui/StringHelper.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IGraphicsContext.h"
#include "qf/VFS.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TexturePack.h"

#include "OffscreenGL.h"
#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::NodePtr;
using scene2d_new::layouts::LayoutCache;
using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::LayoutTestLayouts;
using scene2d_new::layouts::LayoutTestSave;
using scene2d_new::layouts::SubLayoutEntity;
using scene2d_new::layouts::Widget;
using serialization::Object;

// A layer that notes the identifiers of the events its OnEvent is given.
class RecordingLayer : public LayoutLayer {
public:
    // At 300 by 300 the layer covers the places the tests touch: x 20 on the button, x 150 on the
    // panel and x 250, where nothing lies.
    RecordingLayer() : LayoutLayer("recording") { SetSize(300, 300); }

    bool OnEvent(const Event& event) override
    {
        // Noted before the base class runs, so an event that the base handler sends back through
        // OnEvent is listed after the event that caused it.
        m_Seen.push_back(event.m_Type);
        return LayoutLayer::OnEvent(event);
    }

    // Identifiers in the order they arrived, nested events included. The list keeps growing until
    // a test clears it.
    std::vector<int32_t> m_Seen;
};

// Builds a named, placed node without any layout file. T must take a layout entity pointer in its
// constructor, and until the node is added to a parent the returned pointer is what keeps it
// alive.
template <class T>
std::shared_ptr<T> MakeLayerNode(const char* name, float x, float y, float width, float height)
{
    // The entity pointer is empty, so there is no layout data to take a name or place from; the
    // two calls below supply them.
    auto node = std::make_shared<T>(std::shared_ptr<LayoutEntity>());
    node->SetIdentifier(qf::Symbol(name));
    node->SetBox(x, y, width, height, false);
    return node;
}

TEST(LayoutLayer, TheRootIsALayerRootNamedLayoutRoot)
{
    LayoutLayer layer("screen");
    ASSERT_TRUE(layer.GetLayoutRoot());
    // Both accessors must lead to the same node, or content added through one would be missing
    // from what the other shows.
    EXPECT_EQ(layer.GetRoot(), layer.GetLayoutRoot());
    EXPECT_EQ(layer.GetLayoutRoot()->GetIdentifier(), Symbol(LAYOUT_ROOT).GetSymbol());
    EXPECT_TRUE(layer.GetGestureProcessor());
    // The four channels differ, so the check for 40 can't pass by picking up red, green or blue
    // instead of alpha.
    layer.SetTintColor(Color(10, 20, 30, 40));
    EXPECT_EQ(layer.GetLayoutRoot()->GetColor().m_A, 40);
}

// Each row sends one press and checks three results: whether the layer consumed it, what state the
// button is in, and how many pointers the gesture processor holds.
TEST(LayoutLayer, OnlyTheFirstPointerPressesAndMoves)
{
    struct Case {
        const char* m_Name;
        int32_t m_Type;
        float m_X;
        int32_t m_Pointer;
        bool m_Consumed;
        int m_ButtonState;
    };
    // All presses have y 20, so x alone picks the target: 20 falls in the button's 0 to 50, 150 in
    // the panel's 100 to 200, and 250 beyond both. Pointer 1 is refused by the button yet still
    // consumed by the blocking panel, so a second finger doesn't fall through to what lies below
    // the screen.
    const Case cases[] = {
        {"first finger on the button", EventPointerPress, 20, 0, true, UIButton::ButtonStatePressing},
        {"second finger on the button", EventPointerPress, 20, 1, false, UIButton::ButtonStateIdle},
        {"second finger on the blocking panel", EventPointerPress, 150, 1, true, UIButton::ButtonStateIdle},
        {"first finger on the blocking panel", EventPointerPress, 150, 0, true, UIButton::ButtonStateIdle},
        {"first finger on empty screen", EventPointerPress, 250, 0, false, UIButton::ButtonStateIdle},
        {"second finger on empty screen", EventPointerPress, 250, 1, false, UIButton::ButtonStateIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // A press leaves state in the button and the gesture processor, so each row starts from a
        // new layer and new nodes.
        RecordingLayer layer;
        auto button = MakeLayerNode<UIButton>("OK", 0, 0, 50, 50);
        auto panel = MakeLayerNode<LayoutWidget>("PANEL", 100, 0, 100, 100);
        // Blocking makes the panel consume a press although it has no handler of its own; over
        // empty screen the same press comes back unconsumed.
        panel->SetBlocking(true);
        layer.AddLayoutChild(button);
        layer.AddLayoutChild(panel);
        EXPECT_EQ(layer.OnEvent(PointerPressEvent(c.m_X, 20, c.m_Pointer)), c.m_Consumed);
        EXPECT_EQ(button->GetState(), c.m_ButtonState);
        // A second finger's press never reaches the gesture processor.
        EXPECT_EQ(layer.GetGestureProcessor()->GetPointerCount(), c.m_Pointer == 0 ? 1 : 0);
    }
}

TEST(LayoutLayer, ASecondFingersMoveIsIgnoredAndTheFirstFingersIsHandled)
{
    RecordingLayer layer;
    auto button = MakeLayerNode<UIButton>("OK", 0, 0, 50, 50);
    layer.AddLayoutChild(button);
    ASSERT_TRUE(layer.OnEvent(PointerPressEvent(20, 20, 0)));
    // The point (200, 200) is outside the button. Had this move of pointer 1 been heeded, the
    // button would have left the pressing state.
    EXPECT_FALSE(layer.OnEvent(PointerMoveEvent(200, 200, 1)));
    EXPECT_EQ(button->GetState(), UIButton::ButtonStatePressing);
    // The same move by pointer 0, the one that pressed, is consumed and takes the button to the
    // not-inside state.
    EXPECT_TRUE(layer.OnEvent(PointerMoveEvent(200, 200, 0)));
    EXPECT_EQ(button->GetState(), UIButton::ButtonStateNotInside);
}

TEST(LayoutLayer, ActivationChangesCancelThePointerFirst)
{
    struct Case {
        const char* m_Name;
        // Held by pointer to the base class, so one table can carry both event classes without
        // slicing them.
        std::shared_ptr<Event> m_Event;
    };
    const Case cases[] = {
        {"deactivate", std::make_shared<AppDeactivateEvent>()},
        {"activate", std::make_shared<AppActivateEvent>()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        RecordingLayer layer;
        auto button = MakeLayerNode<UIButton>("OK", 0, 0, 50, 50);
        layer.AddLayoutChild(button);
        layer.OnEvent(PointerPressEvent(20, 20, 0));
        // Drops the press itself, leaving the list to hold just what the activation event sets
        // off.
        layer.m_Seen.clear();
        layer.OnEvent(*c.m_Event);
        // Two entries are expected: the activation event, then the cancel that the layer sends
        // through its own OnEvent while still handling it. A subclass that overrides OnEvent
        // therefore sees the cancel as well.
        EXPECT_EQ(layer.m_Seen, (std::vector<int32_t>{c.m_Event->m_Type, EventPointerCancel}));
        EXPECT_EQ(button->GetState(), UIButton::ButtonStateIdle);
        // The cancel must reach both the button and the gesture processor; a pointer left counted
        // here would outlast the finger that made it.
        EXPECT_EQ(layer.GetGestureProcessor()->GetPointerCount(), 0);
    }
}

// Widget classes for the layer's hook.
class LayerOwnWidget : public LayoutWidget {
public:
    using LayoutWidget::LayoutWidget;
};
// Stands in the application's table under "Own". Finding one in the layer's tree would mean that
// the table had answered before the layer's hook.
class LayerSentinelWidget : public LayoutWidget {
public:
    using LayoutWidget::LayoutWidget;
};

// Makes its own widget for sub-layouts of the widget class "Own".
class OverridingLayer : public LayoutLayer {
public:
    // The size matters to the tests: a layout added by name is expected to come out 200 wide and
    // 100 high.
    OverridingLayer() : LayoutLayer("overriding") { SetSize(200, 100); }

    // Returning a widget settles the entity's class; returning an empty pointer hands the choice
    // on to the application's table.
    WidgetPtr OverrideEntity(const EntityPtr& entity) override
    {
        // Counted before the class name is looked at, so entities that the hook declines count
        // too.
        ++m_Asked;
        // The cast is unchecked and holds because the test's entities are all sub-layouts. Another
        // kind of entity would have to be told apart before this line.
        const auto& subLayout = static_cast<const SubLayoutEntity&>(*entity);
        if (subLayout.m_WidgetClass == "Own")
            return std::make_shared<LayerOwnWidget>(entity);
        return {};
    }

    // How often the hook was asked. The test compares it before and after a later call to show
    // that the hook is no longer in place.
    int m_Asked = 0;
};

TEST(LayoutLayer, TheLayersHookIsAskedBeforeTheTableAndIsGoneAfterwards)
{
    // "Own" is known to both the table and the layer's hook, with different widget classes, so the
    // class that gets built shows which of them was asked first.
    LayoutFactoryTestApplication application({
        {"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
        {"Own", &UILayoutFactory::CreateWidgetOfType<LayerSentinelWidget>},
    });
    LayoutTestLayouts db;
    db.AddLayout("layer_own").Set("widget_class", "Own");
    db.AddLayout("layer_button").Set("widget_class", "UIButton");
    // "Foo" is known to neither the hook nor the table, so its entity ends up as a plain
    // LayoutWidget.
    db.AddLayout("layer_other").Set("widget_class", "Foo");
    Object screen = db.AddLayout("layer_screen");
    db.AddEntity(screen, "own", db.MakeSubLayout("layer_own"));
    db.AddEntity(screen, "button", db.MakeSubLayout("layer_button"));
    db.AddEntity(screen, "other", db.MakeSubLayout("layer_other"));
    // The fourth entity differs from the third in its name alone, so it is the name PLACEHOLDER
    // that keeps it out of the three children counted below.
    db.AddEntity(screen, "PLACEHOLDER", db.MakeSubLayout("layer_other"));
    // The layouts must be registered before AddLayoutChild asks for "layer_screen" by name; an
    // unknown name gives an empty widget.
    RegisterTestLayouts(LayoutTestSave(db.GetDatabase(), "layer_hook.sb"));

    LayoutCache* cache = LayoutCache::GetLayoutCache();
    // The cache is shared by the tests of this process, so its factory is kept here and put back
    // on the last line.
    const LayoutCache::WidgetFactory before = cache->m_WidgetClassFactory;
    int sentinelCalls = 0;
    // A factory that counts its calls and makes nothing. The count must stay 0 both while the
    // screen is built and when the cache's factory is called by hand later.
    cache->m_WidgetClassFactory = [&sentinelCalls](const std::shared_ptr<LayoutEntity>&) {
        ++sentinelCalls;
        return std::shared_ptr<Widget>();
    };

    OverridingLayer layer;
    const auto child = layer.AddLayoutChild("layer_screen");
    ASSERT_TRUE(child);
    // The added screen takes the layer's size, 200 by 100; the layout itself was given none here.
    EXPECT_EQ(child->GetBounds().width, 200);
    EXPECT_EQ(child->GetBounds().height, 100);
    EXPECT_EQ(layer.GetLayoutRoot()->GetChildCount(), 1);
    // The placeholder entity is not appended.
    ASSERT_EQ(child->GetChildren().size(), 3u);
    // typeid compares the exact class. LayerOwnWidget and LayerSentinelWidget both derive from
    // LayoutWidget, so a cast to that base would accept either of them.
    EXPECT_EQ(typeid(*child->GetChildren()[0]), typeid(LayerOwnWidget));
    EXPECT_EQ(typeid(*child->GetChildren()[1]), typeid(UIButton));
    EXPECT_EQ(typeid(*child->GetChildren()[2]), typeid(LayoutWidget));
    EXPECT_EQ(sentinelCalls, 0);

    // Afterwards the cache holds the application table's function: neither
    // the layer's hook nor what was there before.
    ASSERT_TRUE(cache->m_WidgetClassFactory);
    // Taken after the screen is built, so that a rise during the direct call below can be told
    // from the earlier questions.
    const int asked = layer.m_Asked;
    auto own = std::make_shared<SubLayoutEntity>(SubLayoutEntity::EntitySubLayout);
    // The class name is what both the hook and the table choose by, so an entity made by hand
    // needs nothing more.
    own->m_WidgetClass = "Own";
    const auto made = cache->m_WidgetClassFactory(own);
    ASSERT_TRUE(made);
    // For the same name "Own" the answer is now the table's class, where the layer's hook had
    // given LayerOwnWidget during the build.
    EXPECT_EQ(typeid(*made), typeid(LayerSentinelWidget));
    EXPECT_EQ(layer.m_Asked, asked);
    EXPECT_EQ(sentinelCalls, 0);
    cache->m_WidgetClassFactory = before;
}

TEST(LayoutLayer, AnUnknownLayoutIsAnEmptyWidgetOfTheLayersSize)
{
    LayoutFactoryTestApplication application({});
    OverridingLayer layer;
    // The name isn't registered, yet the call still returns a widget and adds it to the root.
    // Callers can't tell a misspelt layout by a null result; here it shows in the missing
    // children.
    const auto child = layer.AddLayoutChild("no_such_layer_layout");
    ASSERT_TRUE(child);
    EXPECT_TRUE(child->GetChildren().empty());
    EXPECT_EQ(child->GetBounds().width, 200);
    EXPECT_EQ(layer.GetLayoutRoot()->GetChildCount(), 1);
}

TEST(LayoutLayer, PathLookupsLookForEachGroupOnTheWholeScreen)
{
    // ITEMS holds HEADER_TEXT; the group HEADER is a sibling of ITEMS, and
    // COST_GROUP holds COST; a second COST sits at the top.
    LayoutLayer layer("paths");
    auto items = MakeLayerNode<scene2d_new::Group>("ITEMS", 0, 0, 10, 10);
    auto header = MakeLayerNode<scene2d_new::Group>("HEADER", 0, 0, 10, 10);
    auto costGroup = MakeLayerNode<scene2d_new::Group>("COST_GROUP", 0, 0, 10, 10);
    auto topCost = MakeLayerNode<scene2d_new::Text>("COST", 0, 0, 10, 10);
    auto groupCost = MakeLayerNode<scene2d_new::Text>("COST", 0, 0, 10, 10);
    auto category = MakeLayerNode<scene2d_new::Text>("CATEGORY_NAME", 0, 0, 10, 10);
    auto lonely = MakeLayerNode<scene2d_new::Text>("LONELY", 0, 0, 10, 10);
    costGroup->AppendChild(groupCost);
    header->AppendChild(category);
    // This COST is added before the group that holds the other one, and a lookup by bare name is
    // expected to find it first.
    layer.AddLayoutChild(topCost);
    layer.AddLayoutChild(items);
    layer.AddLayoutChild(header);
    layer.AddLayoutChild(costGroup);
    layer.AddLayoutChild(lonely);

    struct Case {
        const char* m_Path;
        // The one text the path should reach, or null when the call must leave all four texts
        // alone.
        std::shared_ptr<scene2d_new::Text> m_Changed;
    };
    // HEADER is found after ITEMS although it isn't inside it, because each group is searched for
    // on the whole screen. The last name is stricter: ITEMS/LONELY fails since LONELY isn't below
    // ITEMS, and MISSING/LONELY doesn't fall back to the bare name. An empty path, or an empty
    // name after the slash, changes nothing.
    const Case cases[] = {
        {"COST_GROUP/COST", groupCost},
        {"COST", topCost},
        {"ITEMS/HEADER/CATEGORY_NAME", category},
        {"MISSING/LONELY", nullptr},
        {"ITEMS/NOT_HERE", nullptr},
        {"ITEMS/LONELY", nullptr},
        {"", nullptr},
        {"COST_GROUP/", nullptr},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Path);
        // The text differs in each round, "round 1", "round 2" and so on, so a text left over from
        // an earlier case can't be taken for this one's.
        const String text = String(L"round ") + String(std::to_wstring(++round).c_str());
        std::vector<String> before;
        for (const auto& node : {topCost, groupCost, category, lonely})
            before.push_back(node->GetText());
        layer.SetStringValue(c.m_Path, text);
        // One comparison checks both directions: the expected node must hold the new text and the
        // others must not. With a null expectation none of the four may hold it.
        for (const auto& node : {topCost, groupCost, category, lonely})
            EXPECT_EQ(node->GetText() == text, node == c.m_Changed);
    }
    EXPECT_EQ(layer.GetNode("CATEGORY_NAME"), category);
    EXPECT_EQ(layer.GetCastNode<scene2d_new::Text>(header, "CATEGORY_NAME"), category);
    // The node exists but is a Text, so asking for it as a Group gives null rather than a wrongly
    // typed pointer.
    EXPECT_EQ(layer.GetCastNode<scene2d_new::Group>("CATEGORY_NAME"), nullptr);
    // Both COST nodes would fit the base class Node, so this checks the search order: the one
    // added first wins.
    EXPECT_EQ(layer.GetCastNode<scene2d_new::Node>("COST"), topCost);
}

TEST(LayoutLayer, ClearSceneThenAddInOneFrameSwapsAtOnceAndReleasesAfterTheUpdate)
{
    LayoutFactoryTestApplication application({});
    LayoutLayer layer("swap");
    // Weak pointers watch the two nodes without keeping them alive, so expiry shows when the layer
    // lets go.
    std::weak_ptr<scene2d_new::Node> oldContent;
    std::weak_ptr<scene2d_new::Node> removed;
    {
        // The strong pointers end with this block. From then on it is the layer that keeps the
        // nodes alive.
        auto old = MakeLayerNode<LayoutWidget>("OLD", 0, 0, 10, 10);
        auto other = MakeLayerNode<LayoutWidget>("OTHER", 0, 0, 10, 10);
        layer.AddLayoutChild(old);
        layer.AddLayoutChild(other);
        oldContent = old;
        removed = other;
        // Taking out a single child clears its parent at once, but the node itself is kept until
        // the next update, just like the content that ClearScene drops.
        layer.RemoveLayoutChild(other);
        EXPECT_EQ(other->GetParent(), nullptr);
    }
    layer.ClearScene();
    // Added with no update in between. The root must hold just this child, so the old content is
    // already out of the tree although it still exists.
    const auto fresh = layer.AddLayoutChild("no_such_layer_layout");
    ASSERT_EQ(layer.GetLayoutRoot()->GetChildCount(), 1);
    EXPECT_EQ(layer.GetLayoutRoot()->GetChildren()[0], fresh);
    EXPECT_FALSE(oldContent.expired());
    EXPECT_FALSE(removed.expired());
    // This update releases both old nodes. Until then, code still running on a removed node, such
    // as a button's own click handler, keeps a live object.
    EXPECT_FALSE(layer.OnUpdate(Timestep(16)));
    EXPECT_TRUE(oldContent.expired());
    EXPECT_TRUE(removed.expired());
    EXPECT_EQ(layer.GetLayoutRoot()->GetChildCount(), 1);
}

TEST(LayoutLayer, ButtonsAreWiredWithTheLayerAsOwner)
{
    LayoutLayer layer("buttons");
    auto button = MakeLayerNode<UIButton>("OK", 0, 0, 10, 10);
    auto group = MakeLayerNode<scene2d_new::Group>("GROUP", 0, 0, 10, 10);
    group->AppendChild(button);
    layer.AddLayoutChild(group);
    int calls = 0;
    auto method = [&calls](const UIButton*, uint32_t) { ++calls; };
    // Wired twice with the same arguments. The button ends with two handler records, yet one click
    // below runs the method once, so wiring again doesn't double the action.
    layer.SetMethodForButton("OK", method, Symbol("SOUND_UI_CLICK"));
    layer.SetMethodForButton("OK", method, Symbol("SOUND_UI_CLICK"));
    // An unknown name and an empty button pointer are both accepted quietly, so a screen can wire
    // buttons that its layout may not have.
    layer.SetMethodForButton("MISSING", method, Symbol());
    layer.SetMethodForButton(std::shared_ptr<UIButton>(), method, Symbol());
    ASSERT_EQ(button->GetHandlers().size(), 2u);
    // The owner is compared by address and must be the layer itself, for handlers wired by name
    // through the layer.
    for (const auto& record : button->GetHandlers())
        EXPECT_EQ(record.m_Owner, &layer);
    button->OnClick();
    EXPECT_EQ(calls, 1);
}


TEST(LayoutLayer, TheBackKeyClicksTheTopmostShownBackButton)
{
    struct Case {
        const char* m_Name;
        // Applied after the buttons are wired and before the key is sent, so it can hide, disable
        // or rewire what is already in place.
        std::function<void(const std::shared_ptr<UIButton>& later, scene2d_new::Group& group)> m_Change;
        bool m_Consumed;
        int m_EarlierClicks;
        int m_LaterClicks;
    };
    using Later = const std::shared_ptr<UIButton>&;
    // With nothing changed the later button takes the key, giving 0 and 1 clicks. Each other row
    // takes the later button out of the running by one means, and the key must then go to the
    // earlier button, giving 1 and 0, and still be consumed.
    const Case cases[] = {
        { "the later of two back buttons is on top", [](Later, scene2d_new::Group&) {}, true, 0, 1 },
        { "a hidden one is passed over", [](Later later, scene2d_new::Group&) { later->SetVisible(false); }, true, 1,
          0 },
        { "so is one in a hidden group", [](Later, scene2d_new::Group& group) { group.SetVisible(false); }, true, 1,
          0 },
        { "and a disabled one", [](Later later, scene2d_new::Group&) { later->SetEnabled(false); }, true, 1, 0 },
        { "and one without input", [](Later later, scene2d_new::Group&) { later->SetInputEnabled(false); }, true, 1,
          0 },
        { "and one faded out", [](Later, scene2d_new::Group& group) { group.SetColor(Color(255, 255, 255, 0)); },
          true, 1, 0 },
        { "a button wired again with another sound leads back no more",
          [](Later later, scene2d_new::Group&) {
              // The new sound replaces the one that made this a back button. It stays visible and
              // enabled, so the sound is all that removes it from the search.
              UIButton::WireClick(later, nullptr, [](const UIButton*, uint32_t) {}, Symbol(SOUND_UI_GENERIC_SELECTITEM));
          },
          true, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        LayoutLayer layer("back");
        auto earlier = MakeLayerNode<UIButton>("CLOSE", 0, 0, 10, 10);
        auto group = MakeLayerNode<scene2d_new::Group>("PANEL", 0, 0, 10, 10);
        auto later = MakeLayerNode<UIButton>("BTN_NO", 0, 0, 10, 10);
        auto other = MakeLayerNode<UIButton>("BTN_YES", 0, 0, 10, 10);
        group->AppendChild(later);
        // Added last and shown, this button would win if position alone decided. Its clicks must
        // stay 0, because its sound isn't one of the back sounds.
        group->AppendChild(other);
        layer.AddLayoutChild(earlier);
        layer.AddLayoutChild(group);
        int earlierClicks = 0;
        int laterClicks = 0;
        int otherClicks = 0;
        // The two back buttons use different sound symbols, and both must count as leading back.
        layer.SetMethodForButton(earlier, [&](const UIButton*, uint32_t) { ++earlierClicks; },
                                 Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
        layer.SetMethodForButton(later, [&](const UIButton*, uint32_t) { ++laterClicks; },
                                 Symbol(SOUND_UI_GENERIC_BACKBUTTON));
        layer.SetMethodForButton(other, [&](const UIButton*, uint32_t) { ++otherClicks; },
                                 Symbol(SOUND_UI_GENERIC_SELECTITEM));
        EXPECT_TRUE(later->IsBackButton());
        EXPECT_FALSE(other->IsBackButton());
        c.m_Change(later, *group);
        EXPECT_EQ(layer.OnEvent(BackEvent()), c.m_Consumed);
        EXPECT_EQ(earlierClicks, c.m_EarlierClicks);
        EXPECT_EQ(laterClicks, c.m_LaterClicks);
        EXPECT_EQ(otherClicks, 0);
    }

    // A screen without a shown back button lets the key go on down.
    LayoutLayer layer("none");
    auto ok = MakeLayerNode<UIButton>("OK", 0, 0, 10, 10);
    layer.AddLayoutChild(ok);
    layer.SetMethodForButton(ok, [](const UIButton*, uint32_t) {}, Symbol(SOUND_UI_GENERIC_SELECTITEM));
    // With a single button that has no back sound, the event comes back unconsumed and that button
    // isn't clicked.
    EXPECT_FALSE(layer.OnEvent(BackEvent()));
}

TEST(LayoutLayer, TheWheelStopsOnlyOverABlockingPanel)
{
    RecordingLayer layer;
    auto button = MakeLayerNode<UIButton>("OK", 0, 0, 50, 50);
    auto panel = MakeLayerNode<LayoutWidget>("PANEL", 100, 0, 100, 100);
    panel->SetBlocking(true);
    layer.AddLayoutChild(button);
    layer.AddLayoutChild(panel);
    EXPECT_TRUE(layer.OnEvent(WheelEvent(150, 20, 1)));
    // The button isn't blocking, so the wheel passes through it just as it passes over empty
    // screen; a press at the same point would have been consumed.
    EXPECT_FALSE(layer.OnEvent(WheelEvent(20, 20, 1)));
    EXPECT_FALSE(layer.OnEvent(WheelEvent(250, 20, -1)));
    // The wheel is no pointer: neither the button nor the gestures hear of it.
    EXPECT_EQ(button->GetState(), UIButton::ButtonStateIdle);
    EXPECT_EQ(layer.GetGestureProcessor()->GetPointerCount(), 0);
}

// --- a published screen on Mesa -------------------------------------------------------------

// The message box layout's own size.
constexpr int kLayerMesaWidth = 260;
constexpr int kLayerMesaHeight = 150;

// Mounts the published content with a language's strings and localised
// packs over it, as the game does, and loads what screens are built from.
void MountPublishedLanguage(const char* language)
{
    const std::string published = ZT_PUBLISHED_CONTENT_DIR;
    auto files = std::make_shared<PosixFileSystem>();
    VFS* vfs = VFS::GetVFS();
    // The order matters: the common content goes in first, then the language's folders over the
    // same paths. The second language is mounted over the first without unmounting it, so its
    // files must take precedence.
    vfs->Mount(files, CString(published.c_str()), "/published");
    vfs->Mount(files, CString((published + "/strings/" + language).c_str()), "/published");
    vfs->Mount(files, CString((published + "/texturepacks_ui/localized/" + language).c_str()),
               "/published/texturepacks_ui/localized");
}

// Needs the content mounted and a GL context in place. It returns void because ASSERT_TRUE leaves
// a function by a plain return, so a failed assertion ends this function and not the test that
// called it.
void LoadPublishedInterface()
{
    SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().SetContextFactory(&IGraphicsContext::Create);
    LayoutCache* cache = LayoutCache::GetLayoutCache();
    cache->LoadFonts("/published/fonts/fonts.sb", "/published/fonts");
    cache->LoadLayouts("/published/layouts/layouts.sb", false);
    // Loaded afresh: a pack an earlier test of this process loaded holds
    // textures of that test's GL context, which is gone.
    cache->ReloadTexturePack("/published/texturepacks_ui/common.m3g");
    const std::shared_ptr<TexturePack> common = cache->FindTexturePack("/published/texturepacks_ui/common.m3g");
    ASSERT_TRUE(common && common->IsValid());
    // The glyph image comes out of the common pack, so that pack must be loaded and valid before
    // this step.
    SpriteGraphics::GetSpriteGraphics().AddGlyphTextureImage(
        common->GetImage(TexturePack::kGlyphsImageName, TexturePack::kImageWarningsOn));
    cache->ReloadTexturePack("/published/texturepacks_ui/alphamask.m3g");
    cache->ReloadTexturePack("/published/texturepacks_ui/localized/ui_localized.m3g");
}

TEST(LayoutLayerOnMesa, TheMessageBoxDrawsInBothLanguagesWithItsButtonHeld)
{
    // Created before any texture pack is loaded, because the packs' textures belong to the GL
    // context that is current at that time.
    zt::LayerMesaFrame frame(kLayerMesaWidth, kLayerMesaHeight);
    ASSERT_TRUE(frame.IsValid());

    LayoutFactoryTestApplication application({
        {"MessageBox", &UILayoutFactory::CreateWidgetOfType<LayoutWidget>},
        {"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
    });
    struct Case {
        const char* m_Language;
        const char* m_Reference;
    };
    const Case cases[] = {
        {"en", "src/toolkit/testdata/gl-references/MessageBoxHeldEnglish.png"},
        {"fr", "src/toolkit/testdata/gl-references/MessageBoxHeldFrench.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Language);
        MountPublishedLanguage(c.m_Language);
        // Comparing addresses picks out the first row. Fonts, layouts and the common packs are
        // loaded once there; for the next language just the localised pack is read again, from the
        // same path but a newer mount.
        if (&c == &cases[0])
            LoadPublishedInterface();
        else
            LayoutCache::GetLayoutCache()->ReloadTexturePack("/published/texturepacks_ui/localized/ui_localized.m3g");
        // Has to follow the mount, so that the strings are read from the new language's files, and
        // precede the layer, whose texts are set from them.
        StringHelper::GetInstance().RefreshStringsWithDifferentVFS();

        LayoutLayer layer("message box");
        layer.SetSize(kLayerMesaWidth, kLayerMesaHeight);
        ASSERT_TRUE(layer.AddLayoutChild("confirmation_ok"));
        const auto button = layer.GetCastNode<UIButton>("BTN_DISMISS");
        ASSERT_TRUE(button);
        const auto title = layer.GetCastNode<scene2d_new::Text>("TITLE");
        ASSERT_TRUE(title);
        // The title was filled in from the layout, and the expected text is looked up separately
        // by its symbol. The check for a non-empty title after it rules out two empty strings
        // agreeing.
        EXPECT_EQ(title->GetText(),
                  StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_UNABLETOCONNECT_TITLE")));
        EXPECT_FALSE(title->GetText().empty());

        // Held at its centre: pressed, never released.
        const auto bounds = button->GetBounds();
        ASSERT_TRUE(layer.OnEvent(PointerPressEvent(static_cast<float>(bounds.x + bounds.width / 2),
                                                    static_cast<float>(bounds.y + bounds.height / 2), 0)));
        EXPECT_EQ(button->GetState(), UIButton::ButtonStatePressing);
        // Three steps of 50 move the layer on by 150 before drawing, so the picture shows the
        // button after it has been held for a while and not at the instant of the press.
        for (int update = 0; update < 3; ++update)
            layer.OnUpdate(Timestep(50));

        m3g::FramePixels pixels;
        ASSERT_TRUE(frame.Draw(layer, pixels));
        EXPECT_TRUE(zt::MatchesReferenceImage(pixels, c.m_Reference));
        // Checked again after drawing: neither the updates nor the draw may have let go of the
        // button, or the picture would not be of a held one.
        EXPECT_EQ(button->GetState(), UIButton::ButtonStatePressing);
    }
}

} // namespace
} // namespace qf::app
