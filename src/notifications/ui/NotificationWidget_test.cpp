// The notification widget: its transition states over the clips its layout
// has, its opening and closing sounds and the music's quieting, the
// keep-open condition, its one texture pack and the pointer events it drops
// while a clip opens or closes it.
#include "notifications/ui/NotificationWidget.h"

#include "NotificationQueueTestSupport.h"
#include "RecordingSoundManager.h"
#include "TestAppEngine.h"

#include "game/IGameApplication.h"
#include "notifications/ui/AppSettings.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "qf/LayerEvents.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "toolkit/GameUIEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::ClipSignalLayoutEvent;
using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;
using State = NotificationWidget::TransitionState;

// A child that notes the identifiers of the events delivered to it.
class ProbeNode : public LayoutWidget {
public:
    // The type is noted before the base class handles the event, and the base class's answer is
    // returned unchanged, so the probe does not alter who consumes an event.
    bool OnEvent(const Event& event) override
    {
        m_Seen.push_back(event.m_Type);
        return LayoutWidget::OnEvent(event);
    }
    std::vector<int32_t> m_Seen;
};

// A widget that notes every clip it starts ("NAME" or "NAME reversed") and
// may name opening and closing clips of its own.
class ProbeWidget : public NotificationWidget {
public:
    using NotificationWidget::NotificationWidget;

    // The base class plays the clip first and only a clip that started is noted. A name the layout
    // lacks leaves no entry: when "OPEN" is missing and "TRANSITION_IN" plays in its place,
    // m_Played holds just "TRANSITION_IN".
    bool SetAnimation(qf::Symbol name, float time, bool reversed, float speed) override
    {
        const bool played = NotificationWidget::SetAnimation(name, time, reversed, speed);
        if (played)
            m_Played.push_back(std::string(name.c_str()) + (reversed ? " reversed" : ""));
        return played;
    }
    // An empty own name falls back to the base class's choice, so one probe type serves layouts
    // with and without clips of their own.
    Symbol GetTransitionInAnim() const override
    {
        return m_OwnIn.empty() ? NotificationWidget::GetTransitionInAnim() : Symbol(m_OwnIn.c_str());
    }
    Symbol GetTransitionOutAnim() const override
    {
        return m_OwnOut.empty() ? NotificationWidget::GetTransitionOutAnim() : Symbol(m_OwnOut.c_str());
    }

    std::string m_OwnIn;
    std::string m_OwnOut;
    // Grows until a test clears it; the tests clear it before a step so that the next comparison
    // sees that step's clips alone.
    std::vector<std::string> m_Played;
};

// The fake layout builder: a 100 x 100 widget whose layout has only the
// clips named, with one 100 x 100 child node "BODY" that signals their ends.
struct FakeLayout {
    std::vector<const char*> m_Clips;
    // This name and the next need not appear in m_Clips: naming a clip the layout lacks is how a
    // row exercises the fallback to another clip.
    std::string m_OwnIn = {};
    std::string m_OwnOut = {};
};

struct Built {
    std::shared_ptr<ProbeWidget> m_Widget;
    std::shared_ptr<ProbeNode> m_Body;

    // The body reports the end of the clip the widget waits for.
    void EndClip() const
    {
        // The clip name is read from the widget at the moment of the call, so the same helper ends
        // an opening or a closing clip. The signal is handed over directly and no time has to
        // pass.
        m_Widget->OnEvent(ClipSignalLayoutEvent(m_Widget->GetAnimEndClip(), m_Body.get(),
                                                ClipSignalLayoutEvent::CodeFinished));
    }
};

// Nothing is shown yet when this returns: the widget is still in TRANSITION_STATE_NONE and each
// test starts it itself.
Built Build(const FakeLayout& layout)
{
    auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntityLayoutRoot);
    for (const char* clip : layout.m_Clips)
        entity->AddChildClip(qf::Symbol(clip), 1.0f);
    Built built { std::make_shared<ProbeWidget>(entity), std::make_shared<ProbeNode>() };
    // The own names are set after construction, so they must be in place before
    // NotificationDisplaying looks for an opening clip.
    built.m_Widget->m_OwnIn = layout.m_OwnIn;
    built.m_Widget->m_OwnOut = layout.m_OwnOut;
    built.m_Widget->SetBox(0.0f, 0.0f, 100.0f, 100.0f, false);
    built.m_Body->SetIdentifier(qf::Symbol("BODY"));
    // The body covers the whole widget, so a pointer at (10, 10) lands on both and one at (200,
    // 200) lands on neither.
    built.m_Body->SetBox(0.0f, 0.0f, 100.0f, 100.0f, false);
    built.m_Widget->AppendChild(built.m_Body);
    return built;
}

TEST(NotificationWidget, OpensAndClosesThroughTheFirstClipsItsLayoutHas)
{
    struct Row {
        const char* m_Case;
        FakeLayout m_Layout;
        // The clips started by opening, by the end of the opening clip and
        // by closing.
        std::vector<std::string> m_Opening;
        // IN when an opening clip was found, SHOWN when there was none to wait for.
        State m_Opened;
        // Compared only when the widget opened through a clip. The row without one proves the
        // missing idle clip through its empty m_Opening instead.
        std::vector<std::string> m_Idle;
        std::vector<std::string> m_Closing;
        // The state right after CloseNotification, before any closing clip has ended: OUT while a
        // clip runs, NONE when there was nothing to play.
        State m_Closed;
    };
    // Together the rows fix the order in which closing looks for a clip: the widget's own closing
    // clip, its own opening clip reversed, "TRANSITION_OUT", and last "TRANSITION_IN" reversed. In
    // the second row "SHUT" is missing, so "OPEN" runs backwards although "TRANSITION_OUT" exists.
    const std::vector<Row> rows {
        { "its own clips", { { "OPEN", "SHUT", "TRANSITION_IN", "TRANSITION_OUT", "IDLE" }, "OPEN", "SHUT" },
          { "OPEN" }, NotificationWidget::TRANSITION_STATE_IN, { "IDLE" }, { "SHUT" },
          NotificationWidget::TRANSITION_STATE_OUT },
        { "its own opening clip only: played back beats the common closing clip",
          { { "OPEN", "TRANSITION_OUT" }, "OPEN", "SHUT" }, { "OPEN" }, NotificationWidget::TRANSITION_STATE_IN, {},
          { "OPEN reversed" }, NotificationWidget::TRANSITION_STATE_OUT },
        { "its own clips missing: the common ones", { { "TRANSITION_IN", "TRANSITION_OUT" }, "OPEN", "SHUT" },
          { "TRANSITION_IN" }, NotificationWidget::TRANSITION_STATE_IN, {}, { "TRANSITION_OUT" },
          NotificationWidget::TRANSITION_STATE_OUT },
        { "only the common opening clip: closes by playing it back", { { "TRANSITION_IN", "IDLE" } },
          { "TRANSITION_IN" }, NotificationWidget::TRANSITION_STATE_IN, { "IDLE" }, { "TRANSITION_IN reversed" },
          NotificationWidget::TRANSITION_STATE_OUT },
        { "no opening or closing clip: shown and gone at once, no idle clip", { { "IDLE" } }, {},
          NotificationWidget::TRANSITION_STATE_SHOWN, {}, {}, NotificationWidget::TRANSITION_STATE_NONE },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Case);
        const Built built = Build(row.m_Layout);
        ProbeWidget& widget = *built.m_Widget;
        EXPECT_EQ(widget.GetTransitionState(), NotificationWidget::TRANSITION_STATE_NONE);
        widget.NotificationDisplaying();
        EXPECT_EQ(widget.m_Played, row.m_Opening);
        EXPECT_EQ(widget.GetTransitionState(), row.m_Opened);
        // A widget without an opening clip is already shown here and has no clip whose end could
        // be signalled.
        if (row.m_Opened == NotificationWidget::TRANSITION_STATE_IN) {
            widget.m_Played.clear();
            built.EndClip();
            EXPECT_EQ(widget.GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
            EXPECT_EQ(widget.m_Played, row.m_Idle);
        }
        // Drops the idle clip, so that what follows holds only what closing starts.
        widget.m_Played.clear();
        widget.CloseNotification();
        EXPECT_EQ(widget.m_Played, row.m_Closing);
        EXPECT_EQ(widget.GetTransitionState(), row.m_Closed);
        // Holds in the last row too, where the state is already back to NONE: the flag is kept
        // apart from the state and tells a closed widget from one never shown.
        EXPECT_TRUE(widget.IsClosing());
        if (row.m_Closed == NotificationWidget::TRANSITION_STATE_OUT) {
            built.EndClip();
            EXPECT_EQ(widget.GetTransitionState(), NotificationWidget::TRANSITION_STATE_NONE);
        }
    }
}

TEST(NotificationWidget, ShowsOnlyFromNotShownAndClosesOnlyWhileOpeningOrShown)
{
    // Declared before the widget and so destroyed after it: the widget may still hold a sound
    // handle when it goes.
    sound::RecordingSoundManager sounds;
    const Built built = Build({ { "TRANSITION_IN", "TRANSITION_OUT" } });
    ProbeWidget& widget = *built.m_Widget;
    widget.SetCloseSound(Symbol("SOUND_UI_CLOSE"));

    // Not shown: closing does nothing, not even the sound.
    widget.CloseNotification();
    EXPECT_EQ(widget.GetTransitionState(), NotificationWidget::TRANSITION_STATE_NONE);
    EXPECT_FALSE(widget.IsClosing());
    EXPECT_TRUE(sounds.m_Played.empty());

    // Closing while it still opens is allowed.
    widget.NotificationDisplaying();
    // No EndClip comes between, so the close arrives in state IN and has to replace the running
    // opening clip.
    widget.CloseNotification();
    EXPECT_EQ(widget.GetTransitionState(), NotificationWidget::TRANSITION_STATE_OUT);
    // Stops the test when nothing was played, since the next check reads the first entry.
    ASSERT_EQ(sounds.m_Played.size(), 1u);
    // The symbol reaches the sound manager as an event path: "SOUND_UI_CLOSE" becomes
    // "sound/ui/close".
    EXPECT_EQ(sounds.m_Played[0].m_Event, CString("sound/ui/close"));

    // Closing again, or showing again (back from the queue), changes nothing.
    widget.m_Played.clear();
    // The state is OUT here. A second close that took effect would restart the clip and play the
    // sound again, which the empty clip list and the unchanged sound count rule out.
    widget.CloseNotification();
    widget.NotificationDisplaying();
    EXPECT_EQ(widget.GetTransitionState(), NotificationWidget::TRANSITION_STATE_OUT);
    EXPECT_TRUE(widget.m_Played.empty());
    EXPECT_EQ(sounds.m_Played.size(), 1u);

    // Once the closing clip ended it may be shown anew.
    built.EndClip();
    // The end of the closing clip put the state back to NONE, the one state from which showing
    // starts. Starting also clears the closing flag that the earlier close had set.
    widget.NotificationDisplaying();
    EXPECT_EQ(widget.GetTransitionState(), NotificationWidget::TRANSITION_STATE_IN);
    EXPECT_FALSE(widget.IsClosing());
}

TEST(NotificationWidget, TheDisplaySoundPlaysOnceStartsMusicOrQuietsTheMusicUntilItEnds)
{
    struct Row {
        const char* m_Sound;
        bool m_QuietMusic;
        std::vector<std::string> m_Sounds;
        std::vector<std::string> m_Music;
        // Only the quieting can appear here, because no row lets its sound end.
        std::vector<std::string> m_VolumeCalls;
    };
    // The name and the flag together choose the player. "MUSIC_PARTY" without quieting becomes a
    // request to the music manager under its own name; with quieting it is played as the sound
    // "music/party" and no music is requested, while the current music is quieted.
    const std::vector<Row> rows {
        { "", false, {}, {}, {} },
        { "SOUND_UI_OPEN", false, { "sound/ui/open" }, {}, {} },
        { "MUSIC_PARTY", false, {}, { "MUSIC_PARTY" }, {} },
        { "MUSIC_PARTY", true, { "music/party" }, {}, { "quiet" } },
        { "SOUND_UI_OPEN", true, { "sound/ui/open" }, {}, { "quiet" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.m_Sound) + (row.m_QuietMusic ? " quieting" : ""));
        sound::RecordingSoundManager sounds;
        sound::RecordingMusicManager music;
        const Built built = Build({ { "TRANSITION_IN" } });
        built.m_Widget->SetDisplaySound(Symbol(row.m_Sound), row.m_QuietMusic);
        built.m_Widget->NotificationDisplaying();
        // The recorded events are copied into plain strings so that the whole list, its order
        // included, is compared at once; an empty list proves that no sound was played.
        std::vector<std::string> played;
        for (const auto& sound : sounds.m_Played)
            played.emplace_back(sound.m_Event.c_str());
        EXPECT_EQ(played, row.m_Sounds);
        std::vector<std::string> pieces;
        for (const auto& request : music.m_Requests) {
            pieces.emplace_back(request.m_Music.c_str());
            EXPECT_TRUE(request.m_Flag);
        }
        EXPECT_EQ(pieces, row.m_Music);
        EXPECT_EQ(music.m_VolumeCalls, row.m_VolumeCalls);
    }
}

// The music comes back at the player's volume; before the game engine (and
// so its settings) exists, at full volume.
TEST(NotificationWidget, TheQuietedMusicComesBackWhenTheSoundEndsNotWhileItStarts)
{
    struct Row {
        const char* m_Case;
        bool m_Engine;
        bool m_Settings;
        // The volume expected after the sound: 0.25 only when both the engine and its settings can
        // be reached, otherwise 1.
        float m_Volume;
    };
    for (const Row& row : std::vector<Row> { { "no engine", false, false, 1.0f },
                                             { "an engine without settings", true, false, 1.0f },
                                             { "the player's settings", true, true, 0.25f } }) {
        SCOPED_TRACE(row.m_Case);
        // Made in each row, also where the engine does not get it, so a result of 1 shows that
        // 0.25 was not picked up. It is declared before the engine, which receives only a pointer
        // to it, and so outlives it.
        AppSettings settings;
        settings.SetMusicVolume(0.25f);
        std::unique_ptr<TestAppEngine> engine;
        if (row.m_Engine) {
            engine = std::make_unique<TestAppEngine>();
            engine->SetSettings(row.m_Settings ? &settings : nullptr);
        }
        sound::RecordingSoundManager sounds;
        sound::RecordingMusicManager music;
        const Built built = Build({ { "TRANSITION_IN" } });
        built.m_Widget->SetDisplaySound(Symbol("SOUND_UI_OPEN"), true);
        built.m_Widget->NotificationDisplaying();
        // Checked before any sound has ended: a restore that ran as soon as the sound started
        // would already show up here.
        EXPECT_EQ(music.m_VolumeCalls, (std::vector<std::string> { "quiet" }));
        sounds.FinishSounds();
        // The volume is set before the music resumes. The volume entry is the text std::to_string
        // gives, so 0.25 is compared as "0.250000" and 1 as "1.000000".
        EXPECT_EQ(music.m_VolumeCalls, (std::vector<std::string> { "quiet", std::to_string(row.m_Volume), "resume" }));
        EXPECT_EQ(music.GetVolume(), row.m_Volume);
        // Ending the sounds a second time must not restore the volume again, or a later change to
        // it would be overwritten.
        sounds.FinishSounds();
        EXPECT_EQ(music.m_VolumeCalls.size(), 3u) << "the sound ended once";
    }
}

TEST(NotificationWidget, AWidgetGoneBeforeItsSoundEndedBringsTheMusicBackItself)
{
    // Both recorders live outside the inner block, so they can still be asked after the widget has
    // been destroyed.
    sound::RecordingSoundManager sounds;
    sound::RecordingMusicManager music;
    {
        // The widget dies at the end of this block while its sound still plays, so its destruction
        // has to restore the music; otherwise it would stay quiet.
        const Built built = Build({ { "TRANSITION_IN" } });
        built.m_Widget->SetDisplaySound(Symbol("SOUND_UI_OPEN"), true);
        built.m_Widget->NotificationDisplaying();
    }
    // No engine exists in this test, so the volume comes back as 1.
    EXPECT_EQ(music.m_VolumeCalls, (std::vector<std::string> { "quiet", std::to_string(1.0f), "resume" }));
    // The sound's end comes after the widget is gone. A callback still attached would reach a
    // destroyed widget or restore the volume twice.
    sounds.FinishSounds();
    EXPECT_EQ(music.m_VolumeCalls.size(), 3u) << "the ended handle runs nothing";

    // A widget that never quieted the music leaves it alone.
    { Build({ { "TRANSITION_IN" } }).m_Widget->NotificationDisplaying(); }
    EXPECT_EQ(music.m_VolumeCalls.size(), 3u);
}

TEST(NotificationWidget, ARefreshClosesItOnlyWhenItsKeepOpenConditionTurnsFalse)
{
    struct Row {
        const char* m_Case;
        bool m_HasCondition;
        // What the condition answers from the refresh on; it is true while the widget opens.
        // Without a condition nothing reads it.
        bool m_KeepOpen;
        State m_After;
    };
    const std::vector<Row> rows {
        { "no condition", false, false, NotificationWidget::TRANSITION_STATE_SHOWN },
        { "still true", true, true, NotificationWidget::TRANSITION_STATE_SHOWN },
        { "turned false", true, false, NotificationWidget::TRANSITION_STATE_OUT },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Case);
        // Without an opening clip the widget is shown at once, and with a closing clip a close
        // stays visible as state OUT.
        const Built built = Build({ { "TRANSITION_OUT" } });
        bool keepOpen = true;
        if (row.m_HasCondition)
            built.m_Widget->SetKeepOpen([&keepOpen] { return keepOpen; });
        built.m_Widget->NotificationDisplaying();
        ASSERT_EQ(built.m_Widget->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
        // Changed before the unrelated event below, so in the last row that event would close the
        // widget if it asked the condition. The lambda holds a reference and sees the new value.
        keepOpen = row.m_KeepOpen;
        // Other events never ask the condition.
        built.m_Widget->OnEvent(PointerEvent(EventPointerRelease, 200.0f, 200.0f, 0));
        EXPECT_EQ(built.m_Widget->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
        // The answer is false even in the row where the refresh closes the widget, so the event
        // goes on to other receivers.
        EXPECT_FALSE(built.m_Widget->OnEvent(RefreshEvent(0)));
        EXPECT_EQ(built.m_Widget->GetTransitionState(), row.m_After);
    }
}

TEST(NotificationWidget, PressesAndMovesReachItsNodesOnlyWhileNoClipOpensOrClosesIt)
{
    const Built built = Build({ { "TRANSITION_IN", "TRANSITION_OUT" } });
    ProbeWidget& widget = *built.m_Widget;
    struct Step {
        const char* m_Case;
        std::function<void()> m_Do;
        State m_State;
        bool m_Delivered;
    };
    // The steps build on one another with a single widget: each starts from the state the one
    // before left, so their order cannot be changed.
    const std::vector<Step> steps {
        { "not shown", [] {}, NotificationWidget::TRANSITION_STATE_NONE, true },
        { "opening", [&] { widget.NotificationDisplaying(); }, NotificationWidget::TRANSITION_STATE_IN, false },
        { "shown", [&] { built.EndClip(); }, NotificationWidget::TRANSITION_STATE_SHOWN, true },
        { "closing", [&] { widget.CloseNotification(); }, NotificationWidget::TRANSITION_STATE_OUT, false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_Case);
        step.m_Do();
        ASSERT_EQ(widget.GetTransitionState(), step.m_State);
        built.m_Body->m_Seen.clear();
        for (const int32_t type : { EventPointerPress, EventPointerMove }) {
            // The answer is checked only for dropped events. For delivered ones it depends on what
            // the nodes do with them, and the body's list is the proof.
            const bool answer = widget.SendEvent(PointerEvent(type, 10.0f, 10.0f, 0));
            if (!step.m_Delivered) {
                EXPECT_FALSE(answer) << type;
            }
        }
        // Stays empty for a step that drops events: the body must have seen nothing at all.
        std::vector<int32_t> expected;
        if (step.m_Delivered)
            expected = { EventPointerPress, EventPointerMove };
        EXPECT_EQ(built.m_Body->m_Seen, expected);
        // Releases and cancels always pass: gestures begun before end.
        built.m_Body->m_Seen.clear();
        widget.SendEvent(PointerEvent(EventPointerRelease, 10.0f, 10.0f, 0));
        widget.SendEvent(PointerEvent(EventPointerCancel, 10.0f, 10.0f, 0));
        EXPECT_EQ(built.m_Body->m_Seen, (std::vector<int32_t> { EventPointerRelease, EventPointerCancel }));
    }
}

// The director takes a widget off the screen also to put it back into its
// queue: the action runs each time, and may replace itself.
TEST(NotificationWidget, TheOnRemovedActionRunsEveryTimeTheWidgetLeavesTheScreen)
{
    const Built built = Build({});
    // A plain pointer, because the action is stored in the widget: a shared pointer captured there
    // would keep the widget alive for ever.
    ProbeWidget* widget = built.m_Widget.get();
    std::vector<std::string> runs;
    // Without an action the call does nothing; an empty std::function would throw when invoked.
    widget->OnNotificationRemoved();
    widget->SetOnRemovedAction([&runs, widget] {
        runs.emplace_back("first");
        // This assigns the stored action while the first one is still running, so the widget must
        // not run it straight out of the member, where the assignment would destroy it in
        // mid-call.
        widget->SetOnRemovedAction([&runs] { runs.emplace_back("second"); });
    });
    widget->OnNotificationRemoved();
    widget->OnNotificationRemoved();
    widget->OnNotificationRemoved();
    // The first removal runs "first" and installs the second action, which then runs for each of
    // the two removals left.
    EXPECT_EQ(runs, (std::vector<std::string> { "first", "second", "second" }));
}

// A widget closed without a clip asks the director to remove it from inside
// its own code; the director keeps it alive for that call even when every
// other owner lets go inside it (under the address sanitizer a touch of the
// widget after the call is reported). At the end of a closing clip the
// layer's safe removal keeps it until the layer's next update.
TEST(NotificationWidget, AClosedWidgetIsRemovedByTheDirectorAndMayBeReleasedInsideThatCall)
{
    test::DirectorApplication application;
    auto layer = std::make_shared<NotificationLayer>(application.m_Director, NOTIFICATION_FLAG_APP_LAYER);
    layer->SetSize(480, 320);
    // The layer is driven by hand: it is told of its insertion here, and a single update below
    // makes it show the queued widget.
    layer->OnEvent(LayerInsertEvent());
    Built built = Build({});
    built.m_Widget->SetFlags(NOTIFICATION_FLAG_APP_LAYER);
    int removed = 0;
    // The layer is captured by reference, so the action drops the test's own hold on it in the
    // middle of the removal, the harshest moment for the widget's owners to let go.
    built.m_Widget->SetOnRemovedAction([&removed, &layer] {
        ++removed;
        layer.reset();
    });
    application.m_Director->AddNotification(built.m_Widget);
    layer->OnUpdate(Timestep(16));
    // A weak pointer watches the widget without keeping it alive; the plain pointer below is
    // usable only as long as another owner exists.
    const std::weak_ptr<ProbeWidget> watched = built.m_Widget;
    ProbeWidget* widget = built.m_Widget.get();
    ASSERT_EQ(widget->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
    // The director and the layer are left holding it.
    built.m_Widget.reset();
    ASSERT_FALSE(watched.expired());

    // With no closing clip everything happens inside this call: the state returns to NONE, the
    // director removes the widget, the action runs and the layer is released. The plain pointer
    // must not be used afterwards.
    widget->CloseNotification();
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(layer, nullptr);
    EXPECT_TRUE(watched.expired());
}

// Two packs of the published interface, mounted where no other test looks.
class NotificationWidgetPacks : public testing::Test {
protected:
    // Runs once for the whole suite, so the mount is made before its first test and shared by the
    // rest.
    static void SetUpTestSuite()
    {
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(ZT_PUBLISHED_CONTENT_DIR), "/widgetpacks");
    }
    // Looks the pack up in the cache by its full path; null means that nobody keeps it loaded.
    static bool Loaded(const char* pack)
    {
        return scene2d_new::layouts::LayoutCache::GetLayoutCache()->FindTexturePack(pack) != nullptr;
    }
    static constexpr const char* kCommon = "/widgetpacks/texturepacks_ui/common.m3g";
    static constexpr const char* kMask = "/widgetpacks/texturepacks_ui/alphamask.m3g";
};

TEST_F(NotificationWidgetPacks, HoldsOnePackAtATimeAndReleasesItWhenItGoes)
{
    {
        const Built built = Build({});
        built.m_Widget->AddTexturePack(kCommon);
        EXPECT_TRUE(Loaded(kCommon));
        // Taking a second pack has to release the first, as nothing else in this test holds it.
        built.m_Widget->AddTexturePack(kMask);
        EXPECT_FALSE(Loaded(kCommon));
        EXPECT_TRUE(Loaded(kMask));
        EXPECT_EQ(built.m_Widget->GetTexturePack().GetPackID(), CString(kMask));
    }
    // The widget was the last holder, so leaving the block unloads the pack.
    EXPECT_FALSE(Loaded(kMask));
}

TEST(NotificationWidget, APlainWidgetRestsOnceSettledButABodysLayoutRequestStillRunsAndASubclassNeverRests)
{
    // Exactly the base type: only such a widget may rest, as its frame update is known to be the
    // layout widget's.
    auto plain = std::make_shared<NotificationWidget>(nullptr);
    auto body = std::make_shared<LayoutWidget>();
    body->SetBox(0.0f, 0.0f, 100.0f, 100.0f, false);
    plain->AppendChild(body);
    auto probe = std::make_shared<ProbeWidget>(nullptr);
    // A few frames let the widget settle, since it may rest only when nothing is left to do.
    for (int frame = 0; frame < 3; ++frame) {
        plain->OnUpdate(Timestep(16));
        probe->OnUpdate(Timestep(16));
    }
    EXPECT_TRUE(plain->IsUpdateResting());
    // The probe adds no work of its own per frame, yet it must not rest: being a subclass is
    // enough.
    EXPECT_FALSE(probe->IsUpdateResting()) << "a subclass may do more each frame";

    // The request is made on the child alone, and the resting parent has to notice it; otherwise
    // the layout would never run.
    body->SetFlag(scene2d_new::Node::FlagLayoutPending, true);
    EXPECT_FALSE(plain->IsUpdateResting());
    plain->OnUpdate(Timestep(16));
    // The cleared flag shows that the update reached the child and carried the layout out.
    EXPECT_FALSE(body->HasFlag(scene2d_new::Node::FlagLayoutPending));
}

} // namespace
} // namespace qf::app
