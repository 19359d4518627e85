// The notification queue's order and its rules over the two notification
// layers, driven by scripts of arrivals, checks, closes and layer changes.
#include "notifications/ui/NotificationDirector.h"

#include "notifications/IGameLayer.h"
#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/NotificationQueueTestSupport.h"
#include "notifications/ui/NotificationWidget.h"
#include "qf/Event.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qf::app::NotificationDirector;
using qf::app::NotificationLayer;
using qf::app::NotificationWidget;

// A widget that writes what the queue does with it to a log: "~id" when it
// leaves the screen, "?id" when it is asked whether it may show and says no.
class ScriptWidget final : public qf::app::test::ScriptedWidget {
public:
    // The log is kept by reference, so the string must outlive the widget. The tests declare it
    // first for that reason.
    ScriptWidget(NotificationDirector& director, std::string& log, std::string id, int type, int priority,
                 uint16_t flags, bool ready, bool slow)
        : ScriptedWidget(director, type, priority, flags, ready, slow), m_Log(log), m_ID(std::move(id))
    {
    }
    // Only a refusal is logged, so a "?id" in the expected text shows that the queue got as far as
    // asking this widget. A widget held back for another reason leaves no mark.
    bool ReadyToSpawn() override
    {
        if (!m_Ready)
            m_Log += " ?" + m_ID;
        return m_Ready;
    }
    void OnNotificationRemoved() override { m_Log += " ~" + m_ID; }

    std::string& m_Log;
    std::string m_ID;
};

// Runs the steps; a check writes the id the layer shows afterwards, or "-".
//   add ID TYPE PRIORITY FLAGS [wait|slow]   queue a widget
//   check A|G       the application's (mask 4) or the game's (mask 8) layer asks
//   close           the shown widget closes
//   end             the shown widget's closing clip ends
//   ready ID        a waiting widget becomes ready
//   min P           minimum priority
//   on G / off G    a layer enters or leaves its stack
//   remove ID / removetype T / closetype T / removeall
std::string RunScript(const std::vector<std::string>& steps)
{
    // Before the queue and its layers, which may still write to it as they go.
    std::string log;
    // Holds every widget until the script ends, so an id still resolves after the queue has let
    // its widget go.
    std::vector<std::shared_ptr<ScriptWidget>> made;
    const auto owner = std::make_shared<NotificationDirector>();
    NotificationDirector& director = *owner;
    const auto app = std::make_shared<NotificationLayer>(owner, 0x4);
    const auto game = std::make_shared<NotificationLayer>(owner, 0x8);
    // Gives the first widget made with the id, or null. The "ready" step uses the result
    // unchecked, so a script must add an id before it makes it ready.
    const auto find = [&](const std::string& id) -> ScriptWidget* {
        for (const auto& widget : made) {
            if (widget->m_ID == id)
                return widget.get();
        }
        return nullptr;
    };
    for (const std::string& step : steps) {
        std::istringstream in(step);
        std::string op, arg;
        in >> op >> arg;
        // Any argument other than "A" picks the game's layer, even one that is an id or a number.
        // Only check, on and off use the result.
        NotificationLayer& layer = arg == "A" ? *app : *game;
        if (op == "add") {
            // A missing option leaves the string empty, which below means a widget that is ready
            // and not slow.
            int type = 0, priority = 0;
            std::string flags, option;
            in >> type >> priority >> flags >> option;
            // Flags are read as hex: 8 puts a widget on the game's layer and 4 on the
            // application's, 1 lets it pre-empt and 2 makes its type unique. So "9" is a
            // pre-empting game widget (8 + 1), "5" a pre-empting application one (4 + 1) and "a" a
            // unique game one (8 + 2).
            made.push_back(std::make_shared<ScriptWidget>(director, log, arg, type, priority,
                                                          uint16_t(std::stoi(flags, nullptr, 16)), option != "wait",
                                                          option == "slow"));
            director.AddNotification(made.back());
        } else if (op == "check") {
            // What gets logged is the widget the layer holds after the check, not what the check
            // took. A second check with the same widget still up therefore writes its id again, as
            // in "a a".
            director.CheckForNotification(&layer);
            // The downcast holds because a script queues nothing but ScriptWidgets.
            const auto shown = std::static_pointer_cast<ScriptWidget>(layer.GetNotification());
            log += " " + (shown ? shown->m_ID : std::string("-"));
        } else if (op == "close") {
            // The copied pointer keeps the widget alive through its own close, during which the
            // director may give it up.
            if (const auto shown = director.GetDisplayedNotification())
                shown->CloseNotification();
        } else if (op == "end") {
            // A slow widget stays on screen after "close" until this step ends its closing. With
            // nothing shown the step does nothing.
            if (const auto shown = director.GetDisplayedNotification())
                shown->OnTransitionOutEnded();
        } else if (op == "ready") {
            find(arg)->m_Ready = true;
        } else if (op == "min") {
            director.SetMinimumPriority(std::stoi(arg));
        } else if (op == "on") {
            director.OnLayerActive(uint16_t(layer.GetFlagMask()));
        } else if (op == "off") {
            director.OnLayerInactive(uint16_t(layer.GetFlagMask()));
        } else if (op == "remove") {
            director.RemoveNotification(find(arg));
        } else if (op == "removetype") {
            director.RemoveNotificationsOfType(std::stoi(arg));
        } else if (op == "closetype") {
            director.CloseNotificationOfType(std::stoi(arg));
        } else if (op == "removeall") {
            director.RemoveAllNotifications();
        } else {
            ADD_FAILURE() << "unknown step " << step;
        }
    }
    // Each entry is written with a leading space, and the first one is cut here. An empty log is
    // returned as it is, because substr(1) on an empty string throws.
    return log.empty() ? log : log.substr(1);
}

// The queue is taken from its back. Adding a, b, c and d with priorities 0, 2, 1 and 2 builds it
// as a; a b; a c b; a c d b, since a newcomer goes in front of the first one of at least its own
// priority. The checks then show b, d, c and a: the highest priority first, and the older of two
// equals first.
TEST(NotificationDirector, ShowsTheQueueInItsOrderOverTwoLayers)
{
    // The expected text is the whole log in order, so it fixes when a widget leaves or refuses as
    // well as what each check shows.
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        const char* shown;
    };
    // In the pre-empting case a is shown and z (priority 1) waits. The arrival of b (priority 2)
    // first puts a at the very back, giving z a, and then goes behind it, giving z a b. So b
    // shows, then a, and z last although its priority is above a's: a displaced widget is put back
    // without regard to priority. In the case with minimum 3, the put-back m sits behind k and
    // stops the search there, while s with priority 3 lands behind m and can still show.
    const Case cases[] = {
        { "equal priorities in the order queued",
          { "on G", "add a 0 0 8", "add b 0 0 8", "check G", "close", "check G" },
          "a ~a b" },
        { "the most urgent first, then the oldest of a priority",
          { "on G", "add a 0 0 8", "add b 0 2 8", "add c 0 1 8", "add d 0 2 8", "check G", "close", "check G",
            "close", "check G", "close", "check G" },
          "b ~b d ~d c ~c a" },
        { "a unique arrival is dropped while its type is queued or shown",
          { "on G", "add a 4 0 a", "add b 4 0 a", "check G", "add c 4 2 a", "close", "check G" },
          "a ~a -" },
        { "pre-empting a lower priority: the new one, then the displaced one ahead of the rest",
          { "on G", "add a 0 0 8", "check G", "add z 0 1 8", "add b 0 2 9", "check G", "close", "check G", "close",
            "check G" },
          "a ~a b ~b a ~a z" },
        { "a pre-empting arrival leaves a closing widget to finish and shows after it",
          { "on G", "on A", "add g 4 0 8 slow", "check G", "close", "add m 26 1 5", "check A", "end", "check A" },
          "g - ~g m" },
        { "pre-empting an equal priority queues normally",
          { "on G", "add a 0 1 8", "check G", "add b 0 1 9", "check G", "close", "check G" },
          "a a ~a b" },
        { "a waiting widget whose layer is present holds back the other layer's lower ones",
          { "on G", "on A", "add m 26 1 5", "add g 0 2 8 wait", "check A", "check G", "off G", "check A" },
          "- ?g - m" },
        { "readiness is asked last and a ready widget shows",
          { "on G", "add g 0 0 8 wait", "check G", "ready g", "check G" },
          "?g - g" },
        { "a widget for an absent layer does not block",
          { "on A", "add g 0 2 8", "add m 26 1 5", "check A" },
          "m" },
        { "raising the minimum puts a pre-empting shown one back until it drops again",
          { "on A", "add m 26 1 5", "check A", "min 3", "check A", "min 0", "check A" },
          "m ~m - m" },
        { "a widget without pre-empt stays shown over a raised minimum",
          { "on A", "add m 26 1 4", "check A", "min 3", "check A" },
          "m m" },
        { "a put-back closing widget is erased at the next check",
          { "on A", "add m 26 1 5 slow", "add n 26 0 4", "check A", "close", "min 3", "min 0", "check A" },
          "m ~m n" },
        { "a put-back widget below the minimum blocks those in front; a more urgent newcomer goes behind and shows",
          { "on A", "add m 26 1 5", "add k 26 0 4", "check A", "min 3", "add s 7 3 4", "check A", "close",
            "check A" },
          "m ~m s ~s -" },
        { "a layer leaving puts its shown widget back, which comes first when it returns",
          { "on G", "add a 0 0 8", "add b 0 0 8", "check G", "off G", "on G", "check G" },
          "a ~a a" },
        { "a layer leaving leaves a closing widget to finish",
          { "on G", "add a 0 0 8 slow", "check G", "close", "off G", "check G" },
          "a a" },
        { "closing a type removes the queued ones without their animation",
          { "on G", "add a 0 0 8", "add b 3 0 8", "add c 3 0 8", "closetype 3", "check G", "close", "check G" },
          "a ~a -" },
        { "closing the shown type plays its close",
          { "on G", "add a 3 0 8", "check G", "closetype 3", "check G" },
          "a ~a -" },
        { "removing a type leaves a shown closing one",
          { "on G", "add a 3 0 8 slow", "check G", "close", "removetype 3", "check G" },
          "a a" },
        { "removing a widget takes it from the queue or the screen",
          { "on G", "add a 0 0 8", "add b 0 0 8", "remove b", "check G", "remove a", "check G" },
          "a ~a -" },
        { "removing everything with nothing queued does nothing; with some, empties it all",
          { "removeall", "on G", "add a 0 0 8", "add b 0 0 8", "check G", "removeall", "check G" },
          "a ~a -" },
    };
    // Every script gets its own queue and layers, and a mismatch does not stop the loop, so one
    // run reports all failing cases by name.
    for (const Case& c : cases)
        EXPECT_EQ(RunScript(c.steps), c.shown) << c.name;
}

TEST(NotificationDirector, AnswersWhatIsShownByTypeFlagAndNode)
{
    // Before the queue and its layers, which may still write to it as they go.
    std::string log;
    const auto owner = std::make_shared<NotificationDirector>();
    NotificationDirector& director = *owner;
    const auto game = std::make_shared<NotificationLayer>(owner, 0x8);
    // The layer is on no stack in this test, so its mask is made active by hand.
    director.OnLayerActive(0x8);
    // The flags 0x68 are 0x40, 0x20 and the game layer's 0x8, which is why the query for 0x40
    // below hits and the one for 0x100 misses. The widget is slow so that closing it leaves it on
    // screen in its closing state.
    auto shown = std::make_shared<ScriptWidget>(director, log, "a", 4, 0, 0x68, true, true);
    auto queued = std::make_shared<ScriptWidget>(director, log, "b", 3, 0, 0x8, true, true);
    director.AddNotification(shown);
    // Queueing alone puts nothing on screen; a widget is taken only when a layer checks.
    EXPECT_FALSE(director.IsActiveNoficationNotTransitioningOut()) << "nothing shown yet";
    EXPECT_EQ(director.GetNotificationOfType(4), shown) << "queued";
    director.CheckForNotification(game.get());
    director.AddNotification(queued);

    EXPECT_EQ(director.GetNotificationOfType(4), shown);
    // The lookup by type covers the queue as well as the screen, while the IsDisplaying queries
    // look at the shown widget alone. Type 3 is therefore found here but not displayed below.
    EXPECT_EQ(director.GetNotificationOfType(3), queued);
    EXPECT_EQ(director.GetNotificationOfType(5), nullptr);
    EXPECT_TRUE(director.IsDisplayingNotificationOfType(4));
    EXPECT_FALSE(director.IsDisplayingNotificationOfType(3));
    EXPECT_TRUE(director.IsDisplayingNotificationWithAnyFlag(0x40));
    EXPECT_FALSE(director.IsDisplayingNotificationWithAnyFlag(0x100));
    EXPECT_TRUE(director.IsDisplayingFullscreenNotification());
    EXPECT_TRUE(director.IsActiveNoficationNotTransitioningOut());
    // The shown widget counts as a node on itself. A widget that only waits, or a null node, does
    // not.
    EXPECT_TRUE(director.IsNodeOnActiveNotification(shown.get()));
    EXPECT_FALSE(director.IsNodeOnActiveNotification(queued.get()));
    EXPECT_FALSE(director.IsNodeOnActiveNotification(nullptr));
    // The answer has to turn false as soon as the closing starts, not when the widget is gone.
    shown->CloseNotification();
    EXPECT_FALSE(director.IsActiveNoficationNotTransitioningOut()) << "closing";
}

TEST(NotificationDirector, TheBackgroundOverrideReplacesAndOutlivesTheWidgetsBackground)
{
    // Before the queue and its layers, which may still write to it as they go.
    std::string log;
    const auto owner = std::make_shared<NotificationDirector>();
    NotificationDirector& director = *owner;
    const auto game = std::make_shared<NotificationLayer>(owner, 0x8);
    director.OnLayerActive(0x8);
    // A bare widget serves as the background, since the override takes any scene node. Its parent
    // tells whether it is in a layer.
    const auto cover = std::make_shared<NotificationWidget>(nullptr);
    director.AddNotification(std::make_shared<ScriptWidget>(director, log, "a", 0, 0, 0x8, true, false));
    director.CheckForNotification(game.get());
    director.SetBackgroundOverride(cover);
    EXPECT_NE(cover->GetParent(), nullptr) << "added to the shown one's layer at once";
    director.RemoveDisplayingNotification();
    EXPECT_NE(cover->GetParent(), nullptr) << "a removal keeps the override up";
    // The cover is looked at only after another widget has come and gone, so the last check speaks
    // for the removal and not for the moment the override ends.
    director.SetBackgroundOverride(nullptr);
    director.AddNotification(std::make_shared<ScriptWidget>(director, log, "b", 0, 0, 0x8, true, false));
    director.CheckForNotification(game.get());
    director.RemoveDisplayingNotification();
    EXPECT_EQ(cover->GetParent(), nullptr) << "without it the removal clears the background";
}

// A layer that counts the events of one type it hears.
class CountingLayer final : public qf::Layer {
public:
    explicit CountingLayer(int32_t type) : Layer("CountingLayer"), m_Type(type) {}
    bool OnEvent(const qf::Event& event) override
    {
        // Events of other types pass uncounted, so other traffic on the stack cannot disturb the
        // expected numbers.
        m_Count += event.m_Type == m_Type ? 1 : 0;
        return false;
    }
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
    const int32_t m_Type;
    int m_Count = 0;
};

// The game layer as the queue asks it: its modes and the events it hands on.
class ModesGameLayer final : public qf::app::IGameLayer {
public:
    // Registered for exactly as long as it lives, so the modes set by one test or one case do not
    // reach the next.
    ModesGameLayer() { Register(this); }
    ~ModesGameLayer() { Deregister(this); }
    uint32_t GetGameMode() const override { return m_Current; }
    // The target and the transition mode give the same value, so a change is under way exactly
    // when m_Current and m_Transition differ.
    uint32_t GetTargetGameMode() const override { return m_Transition; }
    uint32_t GetTransitionGameMode() const override { return m_Transition; }
    bool SendEventToHUD(const qf::Event&) override { return false; }
    // 1008 is the value of kNotificationChangedEventID. Other events are ignored.
    void SendEventToGameLayers(const qf::Event& event) override { m_Changes += event.m_Type == 1008 ? 1 : 0; }
    // Both modes start out equal, so a test that leaves them alone has no change under way to hold
    // widgets back.
    uint32_t m_Current = GAME_MODE_HUD;
    uint32_t m_Transition = GAME_MODE_HUD;
    int m_Changes = 0;
};

TEST(NotificationDirector, NothingShowsWhileEitherModeOfAChangeFades)
{
    struct Case {
        uint32_t m_Current;
        uint32_t m_Transition;
        bool m_Shows;
    };
    constexpr uint32_t fade = ModesGameLayer::GAME_MODE_FADE;
    constexpr uint32_t hud = ModesGameLayer::GAME_MODE_HUD;
    constexpr uint32_t menu = ModesGameLayer::GAME_MODE_MENU;
    // A check is refused only when the modes differ and one of them carries the fade bit. Going
    // from hud to hud with fade is refused in either direction; fade on both sides is no change
    // and shows, and so does hud to menu, a change without a fade.
    const Case cases[] = {
        { hud, hud | fade, false }, { hud | fade, hud, false }, { hud | fade, hud | fade, true },
        { hud, menu, true },        { hud, hud, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.m_Current << " to " << c.m_Transition);
        // Declared before the queue and its layer, so it is destroyed after them and stays
        // registered while they go.
        ModesGameLayer modes;
        modes.m_Current = c.m_Current;
        modes.m_Transition = c.m_Transition;
        const auto owner = std::make_shared<NotificationDirector>();
        const auto game = std::make_shared<NotificationLayer>(owner, 0x8);
        owner->AddNotification(std::make_shared<NotificationWidget>(nullptr, 0, 0, 0x8));
        owner->CheckForNotification(game.get());
        EXPECT_EQ(owner->IsDisplayingNotification(), c.m_Shows);
        // Completes the change by making both modes equal. The next check must then show the
        // widget, which proves that the refused one stayed in the queue instead of being dropped.
        modes.m_Current = modes.m_Transition;
        owner->CheckForNotification(game.get());
        EXPECT_TRUE(owner->IsDisplayingNotification()) << "after the change";
    }
}

TEST(NotificationDirector, AShownOneCancelsEveryTouchAndTheGameHearsOfEachChange)
{
    ModesGameLayer modes;
    // Before the queue and its layers, which may still write to it as they go.
    std::string log;
    const auto owner = std::make_shared<NotificationDirector>();
    NotificationDirector& director = *owner;
    qf::LayerStack stack;
    // Shares the stack with the notification layer and counts the pointer cancel that showing a
    // widget sends through it.
    const auto touches = std::make_shared<CountingLayer>(qf::EventPointerCancel);
    const auto game = std::make_shared<NotificationLayer>(owner, 0x8);
    stack.Push(touches);
    stack.Push(game);
    director.AddNotification(std::make_shared<ScriptWidget>(director, log, "a", 0, 0, 0x8, true, false));

    director.CheckForNotification(game.get());
    // Stops the test here on failure, as the counts below mean nothing if no widget came up.
    ASSERT_TRUE(director.IsDisplayingNotification());
    EXPECT_EQ(touches->m_Count, 1) << "every touch under way is cancelled";
    // One change after both the queueing and the check: only the showing is announced, not the
    // arrival in the queue.
    EXPECT_EQ(modes.m_Changes, 1);
    director.RemoveDisplayingNotification();
    EXPECT_EQ(modes.m_Changes, 2) << "and the removal";
    // A removal with an empty screen must not announce a change, so the count stays at 2.
    director.RemoveDisplayingNotification();
    EXPECT_EQ(modes.m_Changes, 2) << "nothing shown, nothing removed";
}

TEST(NotificationDirector, ALayerDestroyedWhileItsWidgetClosesIsNeverReachedAgain)
{
    // Before the queue and its layers, which may still write to it as they go.
    std::string log;
    const auto owner = std::make_shared<NotificationDirector>();
    NotificationDirector& director = *owner;
    // Slow, so its close is still unfinished when the layer goes. The test owns it as well, so
    // what is examined is the director's hold on the layer, not the widget's lifetime.
    const auto closing = std::make_shared<ScriptWidget>(director, log, "a", 0, 0, 0x8, true, true);
    const auto waiting = std::make_shared<ScriptWidget>(director, log, "b", 0, 0, 0x8, true, false);
    {
        // The block ends the life of the stack and the layer while the director lives on.
        qf::LayerStack stack;
        auto game = std::make_shared<NotificationLayer>(owner, 0x8);
        stack.Push(game);
        director.AddNotification(closing);
        director.CheckForNotification(game.get());
        closing->CloseNotification();
        // Leaving the stack makes the layer inactive but does not destroy it, since this scope
        // still owns it. That separates the two stages: the closing widget survives the first and
        // goes with the second.
        stack.Remove(game);
        ASSERT_TRUE(director.IsDisplayingNotification()) << "a closing widget is left to finish";
    }
    EXPECT_FALSE(director.IsDisplayingNotification()) << "gone with its layer";
    // RemoveAllNotifications does nothing with an empty queue, so a widget is queued first to make
    // it run in full after the layer is gone.
    director.AddNotification(waiting);
    director.RemoveAllNotifications();
    // The raw log still has its leading space. The waiting widget was queued but never shown, so
    // it leaves no "~b".
    EXPECT_EQ(log, " ~a") << "only the closing one left a screen";
}

// A widget that drops its last other owner and then removes itself; the
// queue keeps it alive until the removal has returned.
class SelfRemovingWidget final : public NotificationWidget {
public:
    // Binds a reference to the test's own pointer, which is still empty while this runs and is
    // assigned only afterwards. The constructor must not use it.
    SelfRemovingWidget(NotificationDirector& director, std::shared_ptr<SelfRemovingWidget>& owner)
        : NotificationWidget(nullptr, 0, 0, 0x8), m_Director(director), m_Owner(owner)
    {
    }
    ~SelfRemovingWidget() override { s_Destroyed = true; }
    // Closing the shown widget leads here, so the removal then happens from inside the widget's
    // own close.
    void OnTransitionOutEnded() override { RemoveSelf(); }
    void RemoveSelf()
    {
        // Dropped first, so that only the queue and its layer can still own the widget. With the
        // test's pointer in place the widget would survive in any case and the test would prove
        // nothing.
        m_Owner.reset();
        m_Director.RemoveNotification(this);
        // Only statics from here on: the widget may be gone.
        s_AliveAfterRemoval = !s_Destroyed;
    }

    NotificationDirector& m_Director;
    std::shared_ptr<SelfRemovingWidget>& m_Owner;
    // Static, because they are read after the widget may have been destroyed.
    static inline bool s_Destroyed = false;
    static inline bool s_AliveAfterRemoval = false;
};

TEST(NotificationDirector, AWidgetRemovingItselfStaysAliveUntilTheRemovalReturns)
{
    // The two passes cover both places a widget can be removed from: the queue, and the screen in
    // the middle of its close.
    for (const bool shown : { false, true }) {
        SCOPED_TRACE(shown ? "shown, closing" : "queued");
        const auto owner = std::make_shared<NotificationDirector>();
        NotificationDirector& director = *owner;
        const auto game = std::make_shared<NotificationLayer>(owner, 0x8);
        director.OnLayerActive(0x8);
        std::shared_ptr<SelfRemovingWidget> widget;
        widget = std::make_shared<SelfRemovingWidget>(director, widget);
        // Watches the widget without owning it, so the end of its life can be seen.
        const std::weak_ptr<SelfRemovingWidget> watch = widget;
        // The first pass ends with the widget destroyed, so without this reset the second would
        // start with s_Destroyed already true and fail.
        SelfRemovingWidget::s_Destroyed = false;
        SelfRemovingWidget::s_AliveAfterRemoval = false;
        director.AddNotification(widget);
        if (shown) {
            director.CheckForNotification(game.get());
            // Compared before the close, since the close empties the test's pointer.
            ASSERT_EQ(game->GetNotification(), widget);
            widget->CloseNotification();
        } else {
            widget->RemoveSelf();
        }

        EXPECT_TRUE(SelfRemovingWidget::s_AliveAfterRemoval);
        // The widget is off the screen and out of the queue at once, even though the object itself
        // is still held for a while.
        EXPECT_FALSE(director.IsDisplayingNotification());
        EXPECT_TRUE(director.GetQueuedNotifications().empty());
        // Released by the next check and the layer's next update.
        director.CheckForNotification(game.get());
        game->OnUpdate(qf::Timestep(16));
        // The extra hold must be temporary: once the check and the update have run, no owner may
        // be left.
        EXPECT_TRUE(watch.expired());
    }
}

} // namespace
