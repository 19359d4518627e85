// The game widget base: the event policy, lookups, texts, button wiring,
// custom properties, the end-of-clip handler and safe removal.
#include "toolkit/LayoutWidget.h"

#include "RecordingSoundManager.h"

#include "toolkit/GameUIEvents.h"
#include "toolkit/LayoutLayerRoot.h"
#include "toolkit/UIButton.h"
#include "qf/LayerEvents.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/scene2dnew/strings/TextManager.h"
#include "symbols/SymbolConstant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::NodePtr;
using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;

// A widget that notes the identifier of every event its own handler sees.
class RecordingWidget : public LayoutWidget {
public:
    RecordingWidget() = default;
    explicit RecordingWidget(const std::shared_ptr<LayoutEntity>& entity) : LayoutWidget(entity) {}

    bool OnEvent(const Event& event) override
    {
        // Noted before the base handler runs, so an event counts as seen even when it is then
        // consumed. One that SendEvent stops never gets here.
        m_Seen.push_back(event.m_Type);
        return LayoutWidget::OnEvent(event);
    }

    bool Saw(int32_t type) const { return std::find(m_Seen.begin(), m_Seen.end(), type) != m_Seen.end(); }

    std::vector<int32_t> m_Seen;
};

// A well-formed event of each identifier the tables use.
std::unique_ptr<Event> MakeEventOfType(int32_t type)
{
    using namespace scene2d_new::layouts;
    // The widget casts an event to a concrete class by its identifier alone, so each identifier
    // with data needs an object of the matching class; a plain Event would be read as something it
    // is not.
    switch (type) {
    case EventPointerPress:
    case EventPointerMove:
    case EventPointerRelease:
    case EventPointerCancel:
        // The point (10, 10) lies inside the 100 by 100 boxes of the table test.
        return std::make_unique<PointerEvent>(type, 10.0f, 10.0f, 0);
    case EventPointerBlock:
        return std::make_unique<PointerBlockEvent>(10.0f, 10.0f, 0);
    case EventTexturePackChangedLayout:
        return std::make_unique<TexturePackChangedLayoutEvent>(std::vector<std::shared_ptr<TexturePack>>(), false);
    case EventLocalizeLayout:
        return std::make_unique<LocalizeLayoutEvent>(TextManager::GetInstance());
    case EventActivateClipLayout:
        return std::make_unique<ActivateClipLayoutEvent>(qf::Symbol("NO_CLIP"), 0.0f, false, 1.0f, nullptr);
    case EventClipSignalLayout:
        // The null node makes the end-of-clip handler return at once, so the signal passes through
        // unconsumed.
        return std::make_unique<ClipSignalLayoutEvent>(qf::Symbol("NO_CLIP"), nullptr, 1);
    case EventSetAnimationTimeLayout:
        return std::make_unique<SetAnimationTimeLayoutEvent>(0.0f, nullptr);
    case EventStopClipLayout:
        return std::make_unique<StopClipLayoutEvent>(qf::Symbol("NO_CLIP"), nullptr);
    case EventClipEventLayout:
        // The name must not be the sound cue's: the parent would then consume the event and the
        // child would never see it.
        return std::make_unique<ClipEventLayoutEvent>("NOT_A_CUE", "", nullptr, nullptr);
    case EventRefresh:
        return std::make_unique<RefreshEvent>(0);
    case EventSafeRemove:
        return std::make_unique<SafeRemoveEvent>(nullptr);
    default:
        // Bare numbers such as 26, 35 and 1014 end up here, as events with nothing but an
        // identifier.
        return std::make_unique<Event>(type);
    }
}

std::shared_ptr<RecordingWidget> MakeBoxed(float width, float height)
{
    auto widget = std::make_shared<RecordingWidget>();
    // The box starts at the origin, so a widget made here and its parent share the same
    // coordinates until the box is changed.
    widget->SetBox(0.0f, 0.0f, width, height, false);
    return widget;
}

template <class T>
std::shared_ptr<T> MakeNamed(const char* name)
{
    // T has to be constructible from an entity pointer. The empty one gives a node without a
    // layout behind it.
    auto node = std::make_shared<T>(std::shared_ptr<LayoutEntity>());
    node->SetIdentifier(qf::Symbol(name));
    return node;
}

TEST(LayoutWidget, HiddenOrTransparentWidgetsGetOnlyTheRefreshAndLayoutEvents)
{
    // Hidden and AlphaZero are separate reasons for refusing an event; AlphaOne is the smallest
    // alpha that still lets it through.
    enum Look { Hidden, AlphaZero, AlphaOne };
    struct Case {
        int32_t m_Event;
        Look m_Look;
        bool m_Delivered;
    };
    // The rows for 26, 27 and 35 sit at the edges of the range that IsDeliveredWhenHidden accepts,
    // so a shifted bound fails here.
    const Case cases[] = {
        {EventPointerPress, Hidden, false},     {EventPointerPress, AlphaZero, false},
        {EventPointerPress, AlphaOne, true},    {EventPointerRelease, Hidden, false},
        {EventAppDeactivate, Hidden, false},    {EventNodeAdd, AlphaZero, false},
        {26, Hidden, false},                    {27, Hidden, true},
        {EventTexturePackChangedLayout, Hidden, true}, {EventActivateClipLayout, Hidden, true},
        {EventClipSignalLayout, AlphaZero, true}, {EventSetAnimationTimeLayout, Hidden, true},
        {EventStopClipLayout, Hidden, true},
        {EventLocalizeLayout, AlphaZero, true}, {EventClipEventLayout, Hidden, true},
        {35, Hidden, false},                    {EventRefresh, Hidden, true},
        {EventSafeRemove, Hidden, false},       {EventGoalChanged, Hidden, true},
        {EventGoalChanged, AlphaZero, true},    {EventZebChanged, Hidden, false},
        {EventPortraitRefresh, Hidden, true},   {EventPointerBlock, AlphaZero, false},
        {EventPointerBlock, AlphaOne, true},    {1014, Hidden, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.m_Event << " look " << c.m_Look);
        auto parent = MakeBoxed(100, 100);
        auto child = MakeBoxed(100, 100);
        parent->AppendChild(child);
        // Forgets what the parent noted while the tree was built, so that a row such as
        // EventNodeAdd judges only the event sent below.
        parent->m_Seen.clear();
        if (c.m_Look == Hidden)
            parent->SetVisible(false);
        Color color = parent->GetColor();
        // Hidden rows keep an alpha of 255, so that visibility alone can be the reason for a
        // refusal.
        color.m_A = c.m_Look == AlphaZero ? 0 : (c.m_Look == AlphaOne ? 1 : 255);
        parent->SetColor(color);
        parent->SendEvent(*MakeEventOfType(c.m_Event));
        EXPECT_EQ(parent->Saw(c.m_Event), c.m_Delivered);
        // The child must agree with the parent in both directions: a refused event stops the whole
        // subtree, and a delivered one is not consumed on the way down.
        EXPECT_EQ(child->Saw(c.m_Event), c.m_Delivered);
    }
}


// A button that remembers whether it was pressed; the blocking tests use it
// as the blocking panel's child.
std::shared_ptr<UIButton> MakeButton(const char* name, float x, float y, float width, float height)
{
    auto button = MakeNamed<UIButton>(name);
    button->SetBox(x, y, width, height, false);
    return button;
}

TEST(LayoutWidget, ABlockingWidgetConsumesPressesThatHitIt)
{
    struct Case {
        const char* m_Name;
        float m_X;
        float m_Y;
        bool m_Blocking;
        bool m_Consumed;
        int m_ButtonState;
    };
    // The button covers 10 to 30 on both axes of a panel that covers 0 to 100. So (15, 15) hits
    // both, (80, 80) only the panel and (150, 20) neither.
    const Case cases[] = {
        {"on the button", 15, 15, true, true, UIButton::ButtonStatePressing},
        {"on the panel beside the button", 80, 80, true, true, UIButton::ButtonStateIdle},
        {"outside the panel", 150, 20, true, false, UIButton::ButtonStateIdle},
        {"on the panel, not blocking", 80, 80, false, false, UIButton::ButtonStateIdle},
        {"on the button, not blocking", 15, 15, false, true, UIButton::ButtonStatePressing},
        // The press is taken to whole units: 99.6 is 100, outside.
        {"just past the edge", 99.6f, 10, true, false, UIButton::ButtonStateIdle},
        {"just inside the edge", 99.4f, 10, true, true, UIButton::ButtonStateIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        auto panel = MakeBoxed(100, 100);
        panel->SetBlocking(c.m_Blocking);
        auto button = MakeButton("OK", 10, 10, 20, 20);
        panel->AppendChild(button);
        // Beside the button, only the blocking flag makes the result true. On the button of a
        // panel that does not block, the true comes from the button itself.
        EXPECT_EQ(panel->SendEvent(PointerPressEvent(c.m_X, c.m_Y, 0)), c.m_Consumed);
        // The pressing state under a blocking panel proves that the panel hands the press to its
        // children before consuming it.
        EXPECT_EQ(button->GetState(), c.m_ButtonState);
        // True in every row, the one outside the panel included: SendEvent checks visibility, not
        // position, and leaves hit tests to the handlers.
        EXPECT_EQ(panel->Saw(EventPointerPress), true);
    }
}

TEST(LayoutWidget, AButtonThatDoesNotBlockHandledInputLetsWidgetsBelowHaveThePress)
{
    for (bool block : {true, false}) {
        SCOPED_TRACE(block);
        auto screen = MakeBoxed(100, 100);
        auto below = MakeBoxed(100, 100);
        auto button = MakeButton("OK", 0, 0, 50, 50);
        button->SetBlockHandledInput(block);
        screen->AppendChild(below);
        // Appended last, the button has to be offered the press before its sibling. In the other
        // order `below` would see the press whatever the button's setting.
        screen->AppendChild(button);
        screen->SendEvent(PointerPressEvent(10, 10, 0));
        // The button reacts in both rounds; the setting decides only whether the press goes on to
        // others.
        EXPECT_EQ(button->GetState(), UIButton::ButtonStatePressing);
        EXPECT_EQ(below->Saw(EventPointerPress), !block);
    }
}

TEST(LayoutWidget, OnlyABlockingWidgetUnderTheProbeSwallowsAPointerBlock)
{
    struct Case {
        float m_X;
        bool m_Blocking;
        bool m_Consumed;
    };
    // In the last row, 250 is inside the root, which is 300 wide, but past the panel's 100, so
    // blocking does not help.
    const Case cases[] = {{50, true, true}, {50, false, false}, {250, true, false}};
    for (const Case& c : cases) {
        auto root = MakeBoxed(300, 300);
        auto panel = MakeBoxed(100, 100);
        panel->SetBlocking(c.m_Blocking);
        root->AppendChild(panel);
        // The root does not block, so its own handler leaves the probe alone and the result is the
        // panel's answer, passed up through the children.
        EXPECT_EQ(root->SendEvent(PointerBlockEvent(c.m_X, 50, 1)), c.m_Consumed) << c.m_X << " " << c.m_Blocking;
    }
}

TEST(LayoutWidget, TheBlockProbeIsConvertedIntoEachWidgetsCoordinates)
{
    auto root = MakeBoxed(300, 300);
    auto panel = MakeBoxed(100, 100);
    // Moves the panel to cover 200 to 300 in the root's coordinates, so that its own coordinates
    // differ from the root's.
    panel->SetBox(200.0f, 0.0f, 100.0f, 100.0f, false);
    panel->SetBlocking(true);
    root->AppendChild(panel);
    // Read without conversion, 50 would fall inside the panel's width of 100; converted it is -150
    // and misses.
    EXPECT_FALSE(root->SendEvent(PointerBlockEvent(50, 50, 1)));
    // Here 250 becomes 50 in the panel's coordinates and hits, although 250 itself is beyond the
    // panel's width.
    EXPECT_TRUE(root->SendEvent(PointerBlockEvent(250, 50, 1)));
    // Once hidden, the same panel refuses the same probe before its blocking flag is looked at.
    panel->SetVisible(false);
    EXPECT_FALSE(root->SendEvent(PointerBlockEvent(250, 50, 1)));
}

TEST(LayoutWidget, OnlyAClipEventNamedPlaySoundIsASoundCue)
{
    struct Case {
        const char* m_Name;
        bool m_Cue;
    };
    // A longer name, a shorter one and another case must all fail, so neither a prefix match nor a
    // comparison that ignores case would pass.
    const Case cases[] = {{"PLAY_SOUND", true}, {"PLAY_SOUND_LATER", false}, {"PLAY_SOUN", false},
                          {"play_sound", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // It has to exist before the event is handled, as the widget reaches the sound manager
        // through its single instance. A new one for each row starts the count at zero.
        sound::RecordingSoundManager sounds;
        auto widget = MakeBoxed(10, 10);
        const bool consumed =
            widget->OnEvent(scene2d_new::layouts::ClipEventLayoutEvent(c.m_Name, "SOUND_UI_POP_UP", nullptr, nullptr));
        EXPECT_EQ(consumed, c.m_Cue);
        // An assertion that ends the test, because the next check reads the first entry and the
        // list could be empty.
        ASSERT_EQ(sounds.m_Played.size(), c.m_Cue ? 1u : 0u);
        if (c.m_Cue) {
            // The recorded name is the symbol in path form: SOUND_UI_POP_UP turns into lower case,
            // with slashes for underscores.
            EXPECT_EQ(sounds.m_Played[0].m_Event, "sound/ui/pop/up");
        }
    }
}

TEST(LayoutWidget, TheEmptyStringIDHidesTheTextAndARealOneShowsIt)
{
    auto widget = MakeBoxed(10, 10);
    auto text = MakeNamed<scene2d_new::Text>("TITLE");
    widget->AppendChild(text);
    // A default symbol is the empty identifier, which takes the hiding branch and sets no string.
    widget->SetStringID(Symbol("TITLE"), Symbol());
    EXPECT_FALSE(text->GetVisible());
    // The node is hidden at this point, so the call must show it again as well as set its string.
    // The three calls on TITLE go through the three overloads.
    widget->SetStringID("TITLE", Symbol("STRING_OKAY"));
    EXPECT_TRUE(text->GetVisible());
    EXPECT_EQ(text->GetStringID(), qf::Symbol("STRING_OKAY"));
    widget->SetStringID(CString("TITLE"), Symbol(SYMBOL_NULL));
    EXPECT_FALSE(text->GetVisible());
    // No text node of that name: nothing is made.
    widget->SetStringID("SUBTITLE", Symbol("STRING_OKAY"));
    // Still just the title: the lookup behind SetStringID does not create nodes.
    EXPECT_EQ(widget->GetChildCount(), 1);
}

TEST(LayoutWidget, SetStringValueBySymbolCreatesTheTextNodeAndByNameDoesNot)
{
    auto widget = MakeBoxed(10, 10);
    widget->SetStringValue("BODY", String(L"by name"));
    widget->SetStringValue(CString("BODY"), String(L"by name"));
    // Both name forms have missed by now, and neither has left a node behind.
    EXPECT_EQ(widget->GetChildCount(), 0);
    widget->SetStringValue(Symbol("BODY"), String(L"by symbol"));
    ASSERT_EQ(widget->GetChildCount(), 1);
    auto text = std::dynamic_pointer_cast<scene2d_new::Text>(widget->GetChildren()[0]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetText(), String(L"by symbol"));
    // The name form now finds the node that the symbol form made, since both compare the same
    // identifier.
    widget->SetStringValue("BODY", String(L"by name"));
    EXPECT_EQ(text->GetText(), String(L"by name"));
    EXPECT_EQ(widget->GetChildCount(), 1);
}

TEST(LayoutWidget, SetLayoutWidgetStringSetsTheFirstDirectTextChild)
{
    auto screen = MakeBoxed(10, 10);
    auto panel = MakeNamed<LayoutWidget>("PANEL");
    auto group = MakeNamed<scene2d_new::Group>("GROUP");
    auto deep = MakeNamed<scene2d_new::Text>("DEEP");
    auto first = MakeNamed<scene2d_new::Text>("FIRST");
    auto second = MakeNamed<scene2d_new::Text>("SECOND");
    // A depth-first search would reach this text first. It must be passed over, because only
    // direct children of the panel count.
    group->AppendChild(deep);
    panel->AppendChild(group);
    panel->AppendChild(first);
    panel->AppendChild(second);
    screen->AppendChild(panel);
    screen->SetLayoutWidgetString(Symbol("PANEL"), Symbol("STRING_OKAY"));
    EXPECT_EQ(first->GetStringID(), qf::Symbol("STRING_OKAY"));
    // Stays empty because the loop returns after the first text it finds.
    EXPECT_EQ(second->GetStringID(), qf::Symbol());
    EXPECT_EQ(deep->GetStringID(), qf::Symbol());
}

TEST(LayoutWidget, WiringAButtonTwiceLeavesOneMethodAndOneSoundOfThisWidget)
{
    auto screen = MakeBoxed(100, 100);
    auto button = MakeButton("OK", 0, 0, 10, 10);
    screen->AppendChild(button);
    int other = 0;
    // The address of a local serves only as a different owner. Its handler must survive each
    // wiring below, which replaces only the handlers of the screen.
    button->AddHandler(&other, nullptr, UIButton::ButtonEventClick);
    int calls = 0;
    auto method = [&calls](const UIButton*, uint32_t) { ++calls; };
    screen->SetMethodForButton("OK", method, Symbol("SOUND_UI_CLICK"));
    screen->SetMethodForButton(Symbol("OK"), method, Symbol("SOUND_UI_CLICK"));
    // The third wiring of the same button, each through another overload. Every one removes the
    // pair left by the one before, otherwise six handlers would belong to the screen.
    screen->SetMethodForButtonWithSymbol(Symbol("OK"), method, Symbol("SOUND_UI_CLICK"));
    int mine = 0;
    for (const auto& record : button->GetHandlers())
        mine += record.m_Owner == screen.get() ? 1 : 0;
    // One handler for the method and one for the sound.
    EXPECT_EQ(mine, 2);
    // The screen's two and the one of the other owner.
    EXPECT_EQ(button->GetHandlers().size(), 3u);
    // Made just before the click, so the count below holds only what the click plays.
    sound::RecordingSoundManager sounds;
    button->OnClick();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sounds.m_Played.size(), 1u);
    // A name that is no button changes nothing.
    screen->SetMethodForButton("MISSING", method, Symbol("SOUND_UI_CLICK"));
    // The lookup gives an empty button here, and the call has to accept that without touching the
    // wired one.
    EXPECT_EQ(button->GetHandlers().size(), 3u);
}

TEST(LayoutWidget, APlaceholderChildIsNotAppended)
{
    auto widget = MakeBoxed(10, 10);
    // A plain node is enough, since the filter looks at the name and not at the class.
    widget->AppendChild(MakeNamed<scene2d_new::Node>("PLACEHOLDER"));
    widget->AppendChild(MakeNamed<scene2d_new::Node>("REAL"));
    ASSERT_EQ(widget->GetChildCount(), 1);
    EXPECT_EQ(widget->GetChildren()[0]->GetIdentifier(), qf::Symbol("REAL"));
}

TEST(LayoutWidget, TheAnimationEndHandlerRunsOnceForItsClipFromADirectChild)
{
    auto widget = MakeBoxed(10, 10);
    auto child = MakeBoxed(10, 10);
    auto grandchild = MakeBoxed(10, 10);
    child->AppendChild(grandchild);
    widget->AppendChild(child);
    const qf::Symbol clipA("CLIP_A");
    int runs = 0;
    widget->SetAnimEndHandler(clipA, [&runs] { ++runs; });
    using scene2d_new::layouts::ClipSignalLayoutEvent;
    // The right child with the wrong clip. The result is false here and in the checks below,
    // whether or not the handler runs, so that the base handling follows.
    EXPECT_FALSE(widget->OnEvent(ClipSignalLayoutEvent(qf::Symbol("CLIP_B"), child.get(), 1)));
    // The right clip from a grandchild, whose parent is the child and not the widget. Neither miss
    // may disarm the handler, or the next signal would find nothing to run.
    EXPECT_FALSE(widget->OnEvent(ClipSignalLayoutEvent(clipA, grandchild.get(), 1)));
    EXPECT_EQ(runs, 0);
    // Any kind of signal counts.
    EXPECT_FALSE(widget->OnEvent(ClipSignalLayoutEvent(clipA, child.get(), 0)));
    EXPECT_EQ(runs, 1);
    // An empty clip is the disarmed state; the repeated signal below is ignored because of it.
    EXPECT_EQ(widget->GetAnimEndClip(), qf::Symbol());
    widget->OnEvent(ClipSignalLayoutEvent(clipA, child.get(), 1));
    EXPECT_EQ(runs, 1);
}

TEST(LayoutWidget, TheAnimationEndHandlerMayArmANewOneFromInside)
{
    auto widget = MakeBoxed(10, 10);
    auto child = MakeBoxed(10, 10);
    widget->AppendChild(child);
    std::vector<std::string> runs;
    // A raw pointer, because a shared one captured by a handler stored in the widget would make
    // the widget own itself and never be freed.
    LayoutWidget* raw = widget.get();
    widget->SetAnimEndHandler(qf::Symbol("OUT"), [raw, &runs] {
        runs.push_back("out");
        // Replaces the handler from within its own call. This works because the widget has already
        // moved the running one out of its member; a later reset of the member would also wipe the
        // new one.
        raw->SetAnimEndHandler(qf::Symbol("IN"), [&runs] { runs.push_back("in"); });
    });
    using scene2d_new::layouts::ClipSignalLayoutEvent;
    widget->OnEvent(ClipSignalLayoutEvent(qf::Symbol("OUT"), child.get(), 1));
    widget->OnEvent(ClipSignalLayoutEvent(qf::Symbol("IN"), child.get(), 1));
    // The second "IN" signal finds nothing armed, which shows that a handler armed from inside
    // runs once as well.
    widget->OnEvent(ClipSignalLayoutEvent(qf::Symbol("IN"), child.get(), 1));
    EXPECT_EQ(runs, (std::vector<std::string>{"out", "in"}));
    widget->SetAnimEndHandler(qf::Symbol("OUT"), [&runs] { runs.push_back("cleared"); });
    widget->ClearAnimEndHandler();
    widget->OnEvent(ClipSignalLayoutEvent(qf::Symbol("OUT"), child.get(), 1));
    // Still the two runs from before: the cleared handler added nothing.
    EXPECT_EQ(runs.size(), 2u);
}

// Run under the sanitizers: the widget asks for its own removal from inside
// a handler of its own button; it must stay alive until the root's update.
TEST(LayoutWidget, RemoveSafelyFromItsOwnButtonHandlerDetachesNowAndReleasesAfterTheUpdate)
{
    auto root = std::make_shared<LayoutLayerRoot>();
    root->SetBox(0.0f, 0.0f, 200.0f, 200.0f, false);
    // Watches the dialog's lifetime without extending it.
    std::weak_ptr<LayoutWidget> watch;
    bool detachedInHandler = false;
    bool readAfterRemoval = false;
    {
        auto dialog = std::make_shared<LayoutWidget>(std::shared_ptr<LayoutEntity>());
        dialog->SetBox(0.0f, 0.0f, 100.0f, 100.0f, false);
        auto button = MakeButton("CLOSE", 0, 0, 50, 50);
        dialog->AppendChild(button);
        root->AppendChild(dialog);
        watch = dialog;
        // Raw for the sake of ownership: the dialog owns the button and the button owns the
        // handler, so a shared pointer here would close a cycle and the dialog would never be
        // released.
        LayoutWidget* self = dialog.get();
        button->AddHandler(
            self,
            [self, &detachedInHandler, &readAfterRemoval](const UIButton*, uint32_t) {
                // Runs while the press is still on its way through the dialog and the button, so
                // both objects must outlive this call.
                self->RemoveSafely();
                detachedInHandler = self->GetParent() == nullptr;
                // The handler goes on using the widget.
                readAfterRemoval = self->GetChildCount() == 1 && self->GetCustomPropertyString("k", "d") == "d";
            },
            UIButton::ButtonEventPress);
    }
    // The scope above has ended, so the tree alone owns the dialog when the press travels from the
    // root to the button.
    EXPECT_TRUE(root->SendEvent(PointerPressEvent(10, 10, 0)));
    EXPECT_TRUE(detachedInHandler);
    EXPECT_TRUE(readAfterRemoval);
    EXPECT_EQ(root->GetChildCount(), 0);
    // Already out of the tree but still alive: the root holds it until its next update.
    EXPECT_FALSE(watch.expired());
    root->OnUpdate(Timestep(16));
    EXPECT_TRUE(watch.expired());
}

TEST(LayoutWidget, RemoveSafelyIgnoresAWidgetWithoutParent)
{
    auto widget = MakeBoxed(10, 10);
    // Without a parent there is no child list to take an owning pointer from, so the call returns
    // before it posts anything.
    widget->RemoveSafely();
    auto parent = MakeBoxed(10, 10);
    parent->AppendChild(widget);
    LayoutWidget::Orphan(widget);
    EXPECT_EQ(widget->GetParent(), nullptr);
    EXPECT_EQ(parent->GetChildCount(), 0);
    // The second call finds no parent and must do nothing.
    LayoutWidget::Orphan(widget);
}

TEST(LayoutWidget, CustomPropertiesComeFromTheLayoutEntity)
{
    auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
    entity->SetProperty("sound", "SOUND_UI_CLICK");
    entity->SetProperty("empty", "");
    LayoutWidget widget(entity);
    struct Case {
        const char* m_Key;
        const char* m_String;
        const char* m_Symbol;
    };
    // The key "Sound" misses because the lookup heeds case. An empty property is a real value for
    // the string form, which returns it instead of the fallback, but counts as absent for the
    // symbol form.
    const Case cases[] = {
        {"sound", "SOUND_UI_CLICK", "SOUND_UI_CLICK"},
        {"Sound", "fallback", "DEFAULT_SYMBOL"},
        {"empty", "", "DEFAULT_SYMBOL"},
        {"absent", "fallback", "DEFAULT_SYMBOL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Key);
        EXPECT_EQ(widget.GetCustomPropertyString(c.m_Key, "fallback"), c.m_String);
        EXPECT_EQ(widget.GetCustomPropertySymbol(c.m_Key, Symbol("DEFAULT_SYMBOL")), Symbol(c.m_Symbol));
    }
    // A widget made without an entity has no properties.
    LayoutWidget bare;
    // Here the default comes from the check for a missing entity, before any property is looked
    // up.
    EXPECT_EQ(bare.GetCustomPropertyString("sound", "fallback"), "fallback");
    EXPECT_EQ(bare.GetCustomPropertySymbol("sound", Symbol("DEFAULT_SYMBOL")), Symbol("DEFAULT_SYMBOL"));
}

TEST(LayoutWidget, VisibilityAndEnablingGoToTheFirstNodeOfThatName)
{
    auto widget = MakeBoxed(10, 10);
    auto group = MakeNamed<scene2d_new::Group>("ICON_GROUP");
    auto first = MakeNamed<scene2d_new::Group>("ICON");
    auto second = MakeNamed<scene2d_new::Group>("ICON");
    group->AppendChild(first);
    // The group goes in before the direct "ICON", so the depth-first search meets the nested one
    // first.
    widget->AppendChild(group);
    widget->AppendChild(second);
    widget->SetNodeVisibility("ICON", false);
    EXPECT_FALSE(first->GetVisible());
    EXPECT_TRUE(second->GetVisible());
    widget->SetNodeVisibility(Symbol("ICON"), true);
    // The whole name has to match: "ICON" above did not touch the group, and "ICON_GROUP" does not
    // touch the icons.
    widget->SetNodeVisibility(CString("ICON_GROUP"), false);
    // The icon's own flag is still set although its group is hidden; GetVisible does not take the
    // parent into account.
    EXPECT_TRUE(first->GetVisible());
    EXPECT_FALSE(group->GetVisible());
    widget->SetNodeEnabled(Symbol("ICON"), false);
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_TRUE(second->IsEnabled());
    // A name that matches nothing is ignored.
    widget->SetNodeVisibility("NOTHING", false);
}


// --- typed lookups ----------------------------------------------------------------------------

TEST(LayoutWidgetTypedLookup, ANameOfTheWrongClassIsPassedOver)
{
    auto widget = MakeBoxed(10, 10);
    auto sprite = MakeNamed<scene2d_new::Sprite>("TITLE");
    auto group = MakeNamed<scene2d_new::Group>("GROUP");
    auto text = MakeNamed<scene2d_new::Text>("TITLE");
    widget->AppendChild(sprite);
    group->AppendChild(text);
    widget->AppendChild(group);

    // The sprite of the same name comes first in the search order, but it is no text, so the
    // search goes on into the group.
    EXPECT_EQ(widget->GetCastNodeNoCreate<scene2d_new::Text>("TITLE"), text);
    EXPECT_EQ(widget->GetCastNodeNoCreate<scene2d_new::Sprite>("TITLE"), sprite);
    EXPECT_EQ(widget->GetCastNodeFromSymbolNoCreate<scene2d_new::Text>(Symbol("TITLE")), text);
    EXPECT_EQ(widget->GetCastNodeFromSymbol<scene2d_new::Sprite>(Symbol("TITLE")), sprite);
    // The creating forms find the nested text node and make nothing.
    EXPECT_EQ(widget->GetCastNode<scene2d_new::Text>("TITLE"), text);
    EXPECT_EQ(widget->GetCastNodeFromSymbol<scene2d_new::Text>(Symbol("TITLE")), text);
    // The sprite and the group; a created text would have made it three.
    EXPECT_EQ(widget->GetChildCount(), 2);
    // Any node of that name is a Node.
    EXPECT_EQ(widget->GetCastNodeNoCreate<scene2d_new::Node>("TITLE"), sprite);
    EXPECT_EQ(widget->GetNode("TITLE"), sprite);
    EXPECT_EQ(widget->GetNodeFromSymbol(Symbol("GROUP")), group);
    // Searching from the group leaves the sprite out, so the untyped lookup gives the text here
    // and the sprite above.
    EXPECT_EQ(LayoutWidget::FindNodeInNodeFromSymbol(Symbol("TITLE"), group), text);
    EXPECT_EQ(LayoutWidget::FindNodeInNodeFromSymbol(Symbol("TITLE"), nullptr), nullptr);
}

TEST(LayoutWidgetTypedLookup, SearchOrderAndClassTestRows)
{
    // The tree: a group holding a deep "KEY" button, then a direct "KEY"
    // text, then a direct "KEY" layout widget.
    auto widget = MakeBoxed(10, 10);
    auto group = MakeNamed<scene2d_new::Group>("GROUP");
    // The button is a LayoutWidget too, which lets it match lookups for either class.
    auto button = std::make_shared<UIButton>(nullptr);
    button->SetIdentifier(qf::Symbol("KEY"));
    group->AppendChild(button);
    widget->AppendChild(group);
    auto text = MakeNamed<scene2d_new::Text>("KEY");
    widget->AppendChild(text);
    auto plain = MakeNamed<LayoutWidget>("KEY");
    widget->AppendChild(plain);
    struct Case {
        const char* m_Name;
        NodePtr m_Found;
        NodePtr m_Expected;
    };
    // The lookups run while the table is being filled, so the tree has to be complete by this
    // point.
    const Case cases[] = {
        {"a deep first match wins over a later direct child", widget->GetCastNodeNoCreate<LayoutWidget>("KEY"),
         button},
        {"a class derived from T passes", widget->GetCastNodeFromSymbolNoCreate<LayoutWidget>(Symbol("KEY")),
         button},
        {"Node takes the first of any class", widget->GetCastNodeNoCreate<scene2d_new::Node>("KEY"), button},
        {"another class is passed over", widget->GetCastNodeNoCreate<scene2d_new::Text>("KEY"), text},
        {"the creating form finds the deep one", widget->GetCastNode<UIButton>("KEY"), button},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.m_Found, c.m_Expected) << c.m_Name;
    // The group, the text and the plain widget: the creating form in the last row found the button
    // and added nothing.
    EXPECT_EQ(widget->GetChildCount(), 3);
}

TEST(LayoutWidgetTypedLookup, TheWidgetItselfIsNeverAMatch)
{
    auto widget = MakeNamed<LayoutWidget>("SELF");
    // The search starts with the children, so a widget cannot find itself by its own name.
    EXPECT_EQ(widget->GetNode("SELF"), nullptr);
    EXPECT_EQ(widget->GetCastNodeNoCreate<LayoutWidget>("SELF"), nullptr);
}

TEST(LayoutWidgetTypedLookup, ACreatingLookupMakesTheNodeOnceAndFindsItAfterwards)
{
    struct Case {
        const char* m_Name;
        std::function<NodePtr(LayoutWidget&)> m_Lookup;
    };
    const Case cases[] = {
        {"by name", [](LayoutWidget& w) { return w.GetCastNode<scene2d_new::Text>("LABEL"); }},
        {"by symbol", [](LayoutWidget& w) { return w.GetCastNodeFromSymbol<scene2d_new::Text>(Symbol("LABEL")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        auto widget = MakeBoxed(10, 10);
        // A child that is already there lets the checks below see that the new node is appended
        // after it.
        widget->AppendChild(MakeNamed<scene2d_new::Group>("OTHER"));
        NodePtr made = c.m_Lookup(*widget);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetIdentifier(), qf::Symbol("LABEL"));
        ASSERT_EQ(widget->GetChildCount(), 2);
        EXPECT_EQ(widget->GetChildren().back(), made);
        // The second lookup must return the very same node, not another one of that name.
        EXPECT_EQ(c.m_Lookup(*widget), made);
        EXPECT_EQ(widget->GetChildCount(), 2);
    }
}

TEST(LayoutWidgetTypedLookup, APlaceholderIsMadeAfreshEachTimeAndNeverJoinsTheTree)
{
    auto widget = MakeBoxed(10, 10);
    // The node is made, but AppendChild drops it because of its name. The next lookup therefore
    // finds nothing and makes another one.
    auto first = widget->GetCastNode<scene2d_new::Text>("PLACEHOLDER");
    auto second = widget->GetCastNodeFromSymbol<scene2d_new::Text>(Symbol(PLACEHOLDER));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(widget->GetChildCount(), 0);
}

TEST(LayoutWidgetTypedLookup, NoCreateFormsLeaveTheTreeUnchangedOnAMiss)
{
    auto widget = MakeBoxed(10, 10);
    widget->AppendChild(MakeNamed<scene2d_new::Sprite>("ICON"));
    // The name matches but the class does not, which counts as a miss just like an unknown name.
    EXPECT_EQ(widget->GetCastNodeNoCreate<scene2d_new::Text>("ICON"), nullptr);
    EXPECT_EQ(widget->GetCastNodeNoCreate<UIButton>("MISSING"), nullptr);
    EXPECT_EQ(widget->GetCastNodeFromSymbolNoCreate<LayoutWidget>(Symbol("ICON")), nullptr);
    EXPECT_EQ(widget->GetChildCount(), 1);
}

// --- the screen root ----------------------------------------------------------------------------

TEST(LayoutLayerRoot, RemovedNodesLeaveAtOnceAndAreReleasedAfterTheNextUpdate)
{
    auto root = std::make_shared<LayoutLayerRoot>();
    std::weak_ptr<scene2d_new::Node> first;
    std::weak_ptr<scene2d_new::Node> second;
    std::weak_ptr<scene2d_new::Node> nested;
    {
        auto a = MakeBoxed(10, 10);
        auto b = MakeBoxed(10, 10);
        auto c = MakeBoxed(10, 10);
        // Nested one level down, so that its request has to travel up through its parent to reach
        // the root.
        b->AppendChild(c);
        root->AppendChild(a);
        root->AppendChild(b);
        first = a;
        second = b;
        nested = c;
        // A removal request posted from deep inside is taken and consumed.
        EXPECT_TRUE(c->PostEvent(SafeRemoveEvent(c)));
        // The root takes the node from its actual parent, although that parent is not the root
        // itself.
        EXPECT_EQ(c->GetParent(), nullptr);
        EXPECT_EQ(b->GetChildCount(), 0);
    }
    root->RemoveNodeSafely(first.lock());
    // Only the second widget is left, for the next call to remove.
    EXPECT_EQ(root->GetChildCount(), 1);
    root->RemoveChildrenSafely();
    EXPECT_EQ(root->GetChildCount(), 0);
    // The local pointers ended with the scope, so the three nodes are alive only because the root
    // keeps them until its update.
    EXPECT_FALSE(first.expired());
    EXPECT_FALSE(second.expired());
    EXPECT_FALSE(nested.expired());
    root->OnUpdate(Timestep(16));
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(second.expired());
    EXPECT_TRUE(nested.expired());
    // The update also empties the list itself, so nothing is held over to a later one.
    EXPECT_TRUE(root->GetPendingRemovals().empty());
}

TEST(LayoutLayerRoot, AResizeSetsTheRootsBoxAndIsNotConsumed)
{
    LayoutLayerRoot root;
    // False lets the resize go on to others that need it.
    EXPECT_FALSE(root.OnEvent(LayerResizeEvent(320, 480)));
    // The box starts at the origin, so its right and bottom edges equal the new width and height.
    EXPECT_EQ(root.GetRight(), 320.0f);
    EXPECT_EQ(root.GetBottom(), 480.0f);
}

} // namespace
} // namespace qf::app
