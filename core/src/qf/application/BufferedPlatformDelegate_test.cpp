// The buffered platform delegate: which notifications go through at once and
// which wait for the run-loop thread's flush, the order and texts of the
// replay, switching buffering off, and the older models' suspension.
#include "qf/application/BufferedPlatformDelegate.h"

#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include "TestProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using qf::BufferedPlatformDelegate;
using qf::IPlatformDelegate;
using Calls = std::vector<std::string>;

// The application's side: notes every callback with its argument.
class RecordingTarget : public IPlatformDelegate {
public:
    // Each record is the callback's name without "On", so a plain callback and its thread-unsafe
    // variant can be told apart in the expected lists.
    void OnCreate() override { Note("Create"); }
    void OnDestroy() override { Note("Destroy"); }
    void OnDestroyThreadUnsafe() override { Note("DestroyThreadUnsafe"); }
    void OnActivate() override { Note("Activate"); }
    void OnActivateThreadUnsafe() override { Note("ActivateThreadUnsafe"); }
    void OnDeactivate() override { Note("Deactivate"); }
    void OnDeactivateThreadUnsafe() override { Note("DeactivateThreadUnsafe"); }
    void OnSuspend() override { Note("Suspend"); }
    void OnSuspendThreadUnsafe() override { Note("SuspendThreadUnsafe"); }
    void OnResume() override { Note("Resume"); }
    void OnResumeThreadUnsafe() override { Note("ResumeThreadUnsafe"); }
    void OnMemoryWarning() override { Note("MemoryWarning"); }
    void OnOrientationChange() override { Note("OrientationChange"); }
    void OnMusicPlayerStateChange() override { Note("MusicPlayerStateChange"); }
    void OnRegisterDeviceToken() override { Note("RegisterDeviceToken"); }
    void OnRunLoopTick() override { Note("RunLoopTick"); }
    void OnLocalNotificationReceived(const qf::CString& name) override
    {
        // The argument follows the name after one space, giving "LocalNotification ALARM" for the
        // text ALARM. The expected strings have to use the same form.
        Note("LocalNotification " + std::string(name.c_str()));
    }
    void OnPipeMessageReceived(const qf::CString& message) override
    {
        Note("PipeMessage " + std::string(message.c_str()));
    }
    void OnOpenURL(const qf::String& url) override { Note("OpenURL " + std::string(qf::StringToCString(url).c_str())); }
    void OnBlock() override { Note("Block"); }
    void OnUnblock() override { Note("Unblock"); }

    // Hands over the calls noted since the previous Take and leaves the list empty, so each check
    // sees only the step before it.
    Calls Take()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        Calls calls;
        calls.swap(m_Calls);
        return calls;
    }

    // Runs once inside the next callback.
    std::function<void()> m_Hook;

private:
    // The inner block releases m_Mutex before the hook runs. A hook may cause another callback and
    // so enter Note again, and std::mutex must not be locked twice by one thread.
    void Note(const std::string& call)
    {
        {
            std::lock_guard<std::mutex> hold(m_Mutex);
            m_Calls.push_back(call);
        }
        // The hook is taken out and cleared before it is called, so a nested Note finds none and
        // it runs once. The explicit nullptr is needed because a moved-from std::function is not
        // guaranteed to be empty.
        if (m_Hook) {
            std::function<void()> hook = std::move(m_Hook);
            m_Hook = nullptr;
            hook();
        }
    }

    std::mutex m_Mutex;
    Calls m_Calls;
};

// How the platform reaches the delegate, one notification each.
struct Notification {
    // Doubles as the record expected from RecordingTarget, so it includes the argument where the
    // callback has one.
    const char* name;
    std::function<void(IPlatformDelegate&)> send;
};

// The order differs from the numbers in EventType: MemoryWarning (6) comes before Create (0). A
// replay sorted by type instead of by arrival would therefore not match.
const std::vector<Notification>& QueuedNotifications()
{
    static const std::vector<Notification> notifications = {
        {"MemoryWarning", [](IPlatformDelegate& d) { d.OnMemoryWarning(); }},
        {"OrientationChange", [](IPlatformDelegate& d) { d.OnOrientationChange(); }},
        {"OpenURL http://a/b?c=d", [](IPlatformDelegate& d) { d.OnOpenURL(qf::String(L"http://a/b?c=d")); }},
        {"Create", [](IPlatformDelegate& d) { d.OnCreate(); }},
        {"MusicPlayerStateChange", [](IPlatformDelegate& d) { d.OnMusicPlayerStateChange(); }},
        {"RegisterDeviceToken", [](IPlatformDelegate& d) { d.OnRegisterDeviceToken(); }},
        {"LocalNotification ALARM", [](IPlatformDelegate& d) { d.OnLocalNotificationReceived(qf::CString("ALARM")); }},
        {"PipeMessage hello", [](IPlatformDelegate& d) { d.OnPipeMessageReceived(qf::CString("hello")); }},
    };
    return notifications;
}

TEST(BufferedPlatformDelegate, BufferedNotificationsWaitForTheFlushAndReplayInOrder)
{
    RecordingTarget target;
    BufferedPlatformDelegate delegate(target);
    delegate.SetBuffered(true);
    Calls expected;
    for (const Notification& n : QueuedNotifications()) {
        // Each text dies right after the call.
        n.send(delegate);
        // Built in sending order, which makes the comparison after the flush check the order and
        // the texts together.
        expected.push_back(n.name);
    }
    EXPECT_TRUE(target.Take().empty());
    delegate.Flush();
    EXPECT_EQ(target.Take(), expected);
    // The first flush must have removed what it replayed, otherwise the same calls would be noted
    // again here.
    delegate.Flush();
    EXPECT_TRUE(target.Take().empty()) << "a flush of an empty queue dispatches nothing";
}

TEST(BufferedPlatformDelegate, WithoutBufferingNotificationsArriveBeforeTheCallReturns)
{
    RecordingTarget target;
    BufferedPlatformDelegate delegate(target);
    // Buffering is never switched on, so this also covers the delegate's initial state. Taking the
    // calls inside the loop shows that each arrived without a flush.
    for (const Notification& n : QueuedNotifications()) {
        n.send(delegate);
        EXPECT_EQ(target.Take(), Calls{n.name});
    }
}

TEST(BufferedPlatformDelegate, LifeCycleNotificationsGoThroughAtOnceInBothModes)
{
    struct Case {
        const char* name;
        std::function<void(IPlatformDelegate&)> send;
        // The calls expected with buffering on and with it off. Only the destroy row differs
        // between the two.
        Calls buffered;
        Calls direct;
    };
    const Case cases[] = {
        {"activate", [](IPlatformDelegate& d) { d.OnActivate(); }, {"ActivateThreadUnsafe"}, {"ActivateThreadUnsafe"}},
        {"deactivate", [](IPlatformDelegate& d) { d.OnDeactivate(); }, {"DeactivateThreadUnsafe"},
         {"DeactivateThreadUnsafe"}},
        {"suspend", [](IPlatformDelegate& d) { d.OnSuspend(); }, {"SuspendThreadUnsafe"}, {"SuspendThreadUnsafe"}},
        {"resume", [](IPlatformDelegate& d) { d.OnResume(); }, {"ResumeThreadUnsafe"}, {"ResumeThreadUnsafe"}},
        {"destroy", [](IPlatformDelegate& d) { d.OnDestroy(); }, {"DestroyThreadUnsafe"}, {"Destroy"}},
        {"tick", [](IPlatformDelegate& d) { d.OnRunLoopTick(); }, {"RunLoopTick"}, {"RunLoopTick"}},
        {"block", [](IPlatformDelegate& d) { d.OnBlock(); }, {"Block"}, {"Block"}},
        {"unblock", [](IPlatformDelegate& d) { d.OnUnblock(); }, {"Unblock"}, {"Unblock"}},
        {"thread-unsafe callbacks",
         [](IPlatformDelegate& d) {
             // Called on the delegate itself, these must not reach the target, so both expected
             // lists are empty.
             d.OnActivateThreadUnsafe();
             d.OnDeactivateThreadUnsafe();
             d.OnSuspendThreadUnsafe();
             d.OnResumeThreadUnsafe();
             d.OnDestroyThreadUnsafe();
             // The delegate does not override this callback or the next one, so the versions of
             // IPlatformDelegate run.
             d.OnPreRender();
             d.OnRemoteNotificationReceived(nullptr);
         },
         {}, {}},
    };
    // Only the x86_64 model runs here, so suspension has no deactivation.
    ASSERT_NE(qf::Platform::GetPlatform()->GetPhysicalDeviceType(), qf::DevicePlatformiPhone1_2);
    for (const Case& c : cases) {
        // A new target and delegate for each combination keep a leftover event or flag from
        // affecting the next one.
        for (bool buffered : {true, false}) {
            RecordingTarget target;
            BufferedPlatformDelegate delegate(target);
            delegate.SetBuffered(buffered);
            c.send(delegate);
            EXPECT_EQ(target.Take(), buffered ? c.buffered : c.direct) << c.name << (buffered ? " buffered" : "");
            // The direct calls have already been taken, so anything noted now could only have come
            // out of the queue.
            delegate.Flush();
            EXPECT_TRUE(target.Take().empty()) << c.name << " queued something";
        }
    }
}

TEST(BufferedPlatformDelegate, SwitchingBufferingOffReplaysTheQueueFirst)
{
    RecordingTarget target;
    BufferedPlatformDelegate delegate(target);
    delegate.SetBuffered(true);
    delegate.OnMemoryWarning();
    delegate.OnOrientationChange();
    // No explicit Flush follows: the switch itself must replay both events, in arrival order,
    // before it returns.
    delegate.SetBuffered(false);
    EXPECT_EQ(target.Take(), (Calls{"MemoryWarning", "OrientationChange"}));
    // Now passed straight on, so the record is there without a flush and holds nothing from the
    // earlier replay.
    delegate.OnOpenURL(qf::String(L"x"));
    EXPECT_EQ(target.Take(), Calls{"OpenURL x"});
}

TEST(BufferedPlatformDelegate, EventsQueuedDuringAFlushAreReplayedInTheSameFlush)
{
    RecordingTarget target;
    BufferedPlatformDelegate delegate(target);
    delegate.SetBuffered(true);
    delegate.OnMemoryWarning();
    // No EventType has the value 99, so Dispatch calls nothing for it. Placed between two known
    // events, it shows that the flush carries on past it.
    delegate.AddEvent(BufferedPlatformDelegate::Event(99));
    delegate.OnOrientationChange();
    // Runs inside the MemoryWarning callback, when 99 and OrientationChange are still queued. The
    // delegate is still buffering, so the message goes to the end of the queue and comes out
    // third, from the single Flush below.
    target.m_Hook = [&] { delegate.OnPipeMessageReceived(qf::CString("again")); };
    delegate.Flush();
    EXPECT_EQ(target.Take(), (Calls{"MemoryWarning", "OrientationChange", "PipeMessage again"}))
        << "an unknown type is skipped";
}

TEST(BufferedPlatformDelegate, EventsFromTheUIThreadReachTheFlushingThreadInOrder)
{
    RecordingTarget target;
    BufferedPlatformDelegate delegate(target);
    delegate.SetBuffered(true);
    constexpr int kCount = 2000;
    // This thread only adds to the queue. The target is called from the flushing thread, since
    // buffering stays on throughout.
    std::thread ui([&] {
        for (int i = 0; i < kCount; ++i)
            delegate.OnPipeMessageReceived(qf::CString(std::to_string(i).c_str()));
    });
    Calls replayed;
    // Flushing overlaps with the sending, so the messages arrive in batches of varying size, and
    // appending each batch keeps the overall order. The loop ends once all 2000 are collected,
    // which also makes the indexing below valid.
    while (replayed.size() < static_cast<size_t>(kCount)) {
        delegate.Flush();
        Calls calls = target.Take();
        replayed.insert(replayed.end(), calls.begin(), calls.end());
        // An empty batch means the sender has nothing ready yet, so it is given a chance to run.
        if (calls.empty())
            std::this_thread::yield();
    }
    // A std::thread must be joined before it is destroyed. By now each message has been queued, so
    // the wait is short.
    ui.join();
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(replayed[i], "PipeMessage " + std::to_string(i));
}

TEST(BufferedPlatformDelegate, OnTheOlderModelsSuspensionDeactivatesFirst)
{
    struct Case {
        const char* model;
        // The first two models get the additional deactivation, ahead of the suspension. The third
        // shows that a model outside the check gets the suspension alone.
        Calls expected;
    };
    const Case cases[] = {
        {"iPhone1,2", {"DeactivateThreadUnsafe", "SuspendThreadUnsafe"}},
        {"iPod2,1", {"DeactivateThreadUnsafe", "SuspendThreadUnsafe"}},
        {"iPhone2,1", {"SuspendThreadUnsafe"}},
    };
    for (const Case& c : cases) {
        // The model is read once, when the platform object is created.
        zt::RunInChildProcess([&c] {
            // Has to come before the first GetPlatform in the process, so each case needs a child
            // process of its own.
            qf::PlatformSettings::Get().m_ModelIdentifier = c.model;
            qf::Platform* platform = qf::Platform::GetPlatform();
            // The additional deactivation also depends on the system version: below 4.0 the first
            // two rows would record the suspension alone.
            ASSERT_GE(platform->CompareDeviceVersion(L"4.0"), 0) << "this machine's system version";
            RecordingTarget target;
            BufferedPlatformDelegate delegate(target);
            delegate.SetBuffered(true);
            // Buffering is on and nothing is flushed, so both calls must come straight from
            // OnSuspend.
            delegate.OnSuspend();
            EXPECT_EQ(target.Take(), c.expected) << c.model;
        });
    }
}

} // namespace
