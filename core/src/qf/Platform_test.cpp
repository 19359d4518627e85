// The platform object's portable half: its singleton life, the version
// comparison, delegate slots and broadcasts, view stacks, the device model
// and the application version.
#include "qf/Platform.h"

#include "TestProcess.h"
#include "TestSupport.h"
#include "qf/IThread.h"
#include "qf/IView.h"
#include "qf/PlatformSettings.h"
#include "qf/System.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives the one process-wide platform object through its public calls and compares the results,
// or a log of strings, with an expected list. Delegates and views write into the same log vector,
// so an expected list fixes the order of calls across both. The fixtures undo what they register,
// because the platform holds on to delegates and views beyond a single test. Tests that shut the
// platform down, or that need settings in place before it is created, run in a child process so
// that the other tests keep a working instance.
TEST(Platform, CompareVersionText)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    };
    // Each dotted part is compared as a number and the first difference decides: "6.010" beats
    // "6.9" because 10 > 9, and "6.1.0-18-amd64" beats "4.0" at 6 against 4, before its suffix
    // matters.
    const Case cases[] = {
        {L"6.1", L"6.0", 1},
        {L"5.1.1", L"6", -1},
        {L"6.0", L"6.0", 0},
        {L"6.0", L"6.0.0", -1}, // the text that runs out first is lower
        {L"5.0.1", L"5.0", 1},
        {L"4.3.5", L"5.0", -1},
        {L"9.0", L"10.0", -1},   // numbers, not characters
        {L"3.2", L"4.0", -1},
        {L"4.0", L"4.0", 0},
        {L"6.1.0-18-amd64", L"4.0", 1},
        {L"6.01", L"6.1", 0},   // leading zeros do not count
        {L"6.010", L"6.9", 1},
        {L"", L"", 0},
        {L"", L"1", -1},
        {L"1", L"", 1},
        {L"99999999999999999999999", L"99999999999999999998", 1}, // longer than 64 bits
    };
    for (const Case& c : cases) {
        // EXPECT_EQ fixes the result to exactly -1, 0 or 1; a comparison that returned some other
        // negative or positive number would fail here.
        EXPECT_EQ(qf::Platform::CompareVersionText(c.a, c.b), c.expected)
            << qf::String(c.a) << " vs " << qf::String(c.b);
    }
}

// Eight threads race for the first GetPlatform() call, and all must come back with the same
// pointer.
TEST(Platform, OneInstanceForEveryThread)
{
    // Sized before any thread starts: the lambdas keep references to the elements, which a growing
    // vector would invalidate. Each thread writes only its own element.
    std::vector<qf::Platform*> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = qf::Platform::GetPlatform(); });
    // The joins order the threads' writes before the reads below.
    for (auto& thread : threads)
        thread.join();
    // Without this check eight null pointers would also count as equal.
    ASSERT_NE(seen[0], nullptr);
    for (qf::Platform* platform : seen)
        EXPECT_EQ(platform, seen[0]);
    EXPECT_TRUE(qf::Platform::IsInitialized());

    qf::Platform* platform = qf::Platform::GetPlatform();
    qf::String version = platform->GetDeviceVersion();
    // An empty version would compare equal to itself too, so the 0 below only means something for
    // a non-empty text.
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(platform->CompareDeviceVersion(version), 0);
}

// Shutdown is final for the process, since GetPlatform() returns null from then on, hence the
// child process.
TEST(Platform, AfterReleaseNothingIsCreatedAndThreadsAreStillNamed)
{
    zt::RunInChildProcess([] {
        // The instance has to exist first, so that the shutdown has something to release.
        ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
        qf::System::ShutdownRegisteredItems();
        EXPECT_EQ(qf::Platform::GetPlatform(), nullptr);
        EXPECT_FALSE(qf::Platform::IsInitialized());

        std::string name;
        std::thread worker([&] {
            qf::IThread::SetName("Late Worker");
            // Zero-filled, so the text is terminated and reads as empty if the name cannot be
            // fetched. "Late Worker" has 11 characters and fits the 15 that Linux allows for a
            // thread name.
            char buffer[32] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
            name = buffer;
        });
        // `name` is written by the worker, so it may be read only after the join.
        worker.join();
        EXPECT_EQ(name, "Late Worker");
    });
}

// --- delegates ------------------------------------------------------------------

// Records every callback as "name:callback" into a shared log.
class RecordingDelegate : public qf::IPlatformDelegate {
public:
    // The log is held by reference and must outlive the delegate.
    RecordingDelegate(std::vector<std::string>& log, std::string name) : m_Log(log), m_Name(std::move(name)) {}

    void OnCreate() override { Record("create"); }
    void OnDestroy() override { Record("destroy"); }
    // Callbacks with an empty body leave no trace, so the expected lists hold only the events that
    // the tests look at.
    void OnDestroyThreadUnsafe() override {}
    void OnActivate() override {}
    void OnActivateThreadUnsafe() override {}
    void OnDeactivate() override {}
    void OnDeactivateThreadUnsafe() override {}
    void OnSuspend() override {}
    void OnSuspendThreadUnsafe() override {}
    void OnResume() override {}
    void OnResumeThreadUnsafe() override {}
    void OnMemoryWarning() override { Record("memory"); }
    void OnOrientationChange() override { Record("orientation"); }
    void OnMusicPlayerStateChange() override {}
    void OnRegisterDeviceToken() override { Record("token"); }
    void OnRunLoopTick() override {}
    void OnLocalNotificationReceived(const qf::CString& name) override { Record("local " + std::string(name.c_str())); }
    void OnOpenURL(const qf::String& url) override
    {
        Record("url " + std::string(qf::StringToCString(url).c_str()));
    }
    void OnBlock() override { Record("block"); }
    void OnUnblock() override { Record("unblock"); }

private:
    // An empty name drops the prefix: "a" logs "a:memory", while "" logs just "memory".
    void Record(const std::string& what) { m_Log.push_back(m_Name.empty() ? what : m_Name + ":" + what); }

    std::vector<std::string>& m_Log;
    std::string m_Name;
};

// Registers delegates on the process's platform and takes them off again.
class PlatformDelegates : public testing::Test {
protected:
    // Takes the shared instance and makes the test's own thread the main thread, the one that
    // later pumps queued work.
    void SetUp() override
    {
        m_Platform = qf::Platform::GetPlatform();
        ASSERT_NE(m_Platform, nullptr);
        qf::Platform::SetMainThread();
    }
    // The platform is handed raw pointers, so they must be taken off before the fixture destroys
    // the delegates. Delegates that a test never added or has already removed can go through the
    // same loop, as removing an absent one changes nothing.
    void TearDown() override
    {
        for (auto& delegate : m_Delegates)
            m_Platform->RemovePlatformDelegate(delegate.get());
    }

    // The fixture owns the delegate. The returned pointer stays valid while m_Delegates grows,
    // because only the unique_ptrs move, not the objects. Making a delegate does not register it.
    RecordingDelegate* Make(const std::string& name)
    {
        m_Delegates.push_back(std::make_unique<RecordingDelegate>(m_Log, name));
        return m_Delegates.back().get();
    }

    // Empties the log first, so the result shows exactly which delegates one event reached and in
    // which order. The memory warning stands in for any callback without an argument.
    std::vector<std::string> Broadcast()
    {
        m_Log.clear();
        m_Platform->OnPlatformEvent(&qf::IPlatformDelegate::OnMemoryWarning);
        return m_Log;
    }

    // Builds the log that Broadcast() should return: {"a", "twice"} becomes "a:memory",
    // "twice:memory".
    static std::vector<std::string> Names(std::initializer_list<const char*> names)
    {
        std::vector<std::string> result;
        for (const char* name : names)
            result.push_back(std::string(name) + ":memory");
        return result;
    }

    qf::Platform* m_Platform = nullptr;
    std::vector<std::string> m_Log;
    // Declared after m_Log and therefore destroyed before it, so the delegates' references to the
    // log never dangle.
    std::vector<std::unique_ptr<RecordingDelegate>> m_Delegates;
};

// Slots are filled from the front, events visit them in slot order, and an add with all slots
// taken has no effect.
TEST_F(PlatformDelegates, SixteenSlotsInOrderAndAFreedSlotIsReused)
{
    std::vector<RecordingDelegate*> delegates;
    // One more than there are slots: d0 to d15 fill them and d16 is left over.
    for (int i = 0; i < 17; ++i)
        delegates.push_back(Make("d" + std::to_string(i)));
    for (RecordingDelegate* delegate : delegates)
        m_Platform->AddPlatformDelegate(delegate);
    // The seventeenth found no slot.
    EXPECT_EQ(Broadcast(), Names({"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10", "d11", "d12",
                                  "d13", "d14", "d15"}));

    // Frees a slot in the middle. The next add takes that first free slot, not one at the end, so
    // d16 is called between d4 and d6.
    m_Platform->RemovePlatformDelegate(delegates[5]);
    m_Platform->AddPlatformDelegate(delegates[16]);
    EXPECT_EQ(Broadcast(), Names({"d0", "d1", "d2", "d3", "d4", "d16", "d6", "d7", "d8", "d9", "d10", "d11", "d12",
                                  "d13", "d14", "d15"}));
}

// Adding does not look for an existing entry, while removing clears every slot that holds the
// delegate.
TEST_F(PlatformDelegates, ADelegateAddedTwiceIsCalledTwiceAndRemovedFromBothSlots)
{
    // Created first but added third: the order of the calls comes from the adds, not from
    // creation.
    RecordingDelegate* twice = Make("twice");
    for (const char* name : {"a", "b"})
        m_Platform->AddPlatformDelegate(Make(name));
    // With a and b in slots 0 and 1 this add takes slot 2; the second one below takes slot 5,
    // after c and d.
    m_Platform->AddPlatformDelegate(twice);
    for (const char* name : {"c", "d"})
        m_Platform->AddPlatformDelegate(Make(name));
    m_Platform->AddPlatformDelegate(twice);
    EXPECT_EQ(Broadcast(), Names({"a", "b", "twice", "c", "d", "twice"}));

    // One call empties both slots 2 and 5, and the others keep their places.
    m_Platform->RemovePlatformDelegate(twice);
    EXPECT_EQ(Broadcast(), Names({"a", "b", "c", "d"}));
    // The two freed slots are taken again in order.
    m_Platform->AddPlatformDelegate(Make("e"));
    // Slot 2 already went to e, so f lands in slot 5, behind c and d.
    m_Platform->AddPlatformDelegate(Make("f"));
    EXPECT_EQ(Broadcast(), Names({"a", "b", "e", "c", "d", "f"}));
    // Removing what is not there changes nothing.
    m_Platform->RemovePlatformDelegate(twice);
    EXPECT_EQ(Broadcast(), Names({"a", "b", "e", "c", "d", "f"}));
}

// An event's argument is passed on to each delegate, and one event reaches all delegates before
// the next begins.
TEST_F(PlatformDelegates, CallbacksWithAnArgumentAndTheDeviceToken)
{
    m_Platform->AddPlatformDelegate(Make("a"));
    m_Platform->AddPlatformDelegate(Make("b"));
    m_Platform->OnPlatformEvent(&qf::IPlatformDelegate::OnOpenURL, qf::String(L"https://example.org/x"));
    m_Platform->OnPlatformEvent(&qf::IPlatformDelegate::OnLocalNotificationReceived, qf::CString("alarm"));

    auto token = std::make_shared<const qf::ByteVector>(qf::ByteVector{1, 2, 3});
    m_Platform->SetDeviceToken(token);
    // Compares the pointers, not the bytes: the platform must hand back the very object it was
    // given.
    EXPECT_EQ(m_Platform->GetDeviceToken(), token);
    // Clearing the token is announced like setting it, which is why the log ends with two rounds
    // of "token".
    m_Platform->SetDeviceToken(nullptr);
    EXPECT_EQ(m_Platform->GetDeviceToken(), nullptr);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"a:url https://example.org/x", "b:url https://example.org/x",
                                               "a:local alarm", "b:local alarm", "a:token", "b:token", "a:token",
                                               "b:token"}));
}

// --- views ------------------------------------------------------------------------

// A view that logs what the platform does to it.
class FakeView : public qf::IView {
public:
    FakeView(std::vector<std::string>& log, std::string name, int screen)
        : m_Log(log), m_Name(std::move(name)), m_Screen(screen)
    {
    }

    qf::ViewHandle GetViewHandle() override { return qf::ViewHandle{this, 0}; }
    void SetSize(int width, int height) override
    {
        m_Width = width;
        m_Height = height;
        // Keeps the calling thread, so that a test can tell where the platform ran the resize.
        m_SizedOn = std::this_thread::get_id();
        m_Log.push_back(m_Name + ":size " + std::to_string(width) + "x" + std::to_string(height));
    }
    // Width and height are 0 until the platform has called SetSize().
    int GetWidth() override { return m_Width; }
    int GetHeight() override { return m_Height; }
    int GetScreenID() override { return m_Screen; }
    void ClearInput() override { m_Log.push_back(m_Name + ":clear"); }
    qf::IEventListener* GetListener() override { return nullptr; }

    std::thread::id m_SizedOn;

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
    int m_Screen;
    int m_Width = 0;
    int m_Height = 0;
};

// Adds view stacks to the delegate fixture; one delegate is registered throughout, so block,
// unblock and orientation events appear among the views' own entries.
class PlatformViews : public PlatformDelegates {
protected:
    void SetUp() override
    {
        // Has to come first, as it fetches the platform used on the next line.
        PlatformDelegates::SetUp();
        // The empty name gives bare entries such as "block", which cannot be confused with a
        // view's "a:clear".
        m_Platform->AddPlatformDelegate(Make(""));
    }
    // The stacks share ownership of their views, and the views refer to this fixture's log. A view
    // left behind would outlive the log, so every screen is emptied before the base class takes
    // the delegates off.
    void TearDown() override
    {
        for (int screen = 0; screen < qf::Platform::kScreenCount; ++screen) {
            while (m_Platform->GetViewCount(screen) > 0)
                m_Platform->PopView(screen);
        }
        PlatformDelegates::TearDown();
    }

    std::shared_ptr<FakeView> View(const std::string& name, int screen = 0)
    {
        return std::make_shared<FakeView>(m_Log, name, screen);
    }

    // Returns what was logged since the last call and leaves the log empty, so each step of a test
    // can be checked by itself.
    std::vector<std::string> Take()
    {
        std::vector<std::string> log;
        log.swap(m_Log);
        return log;
    }
};

// The first view on an empty stack also triggers an orientation event; later pushes do not.
TEST_F(PlatformViews, FirstPushIsTheMainViewAndLaterPushesStackOnTop)
{
    // The expected size of 1024x768 holds only in landscape, so any other orientation stops the
    // test here.
    ASSERT_TRUE(qf::Platform::IsLandscape());
    auto a = View("a");
    auto b = View("b");
    m_Platform->PushView(a);
    // Sized to the screen with the sides exchanged for landscape.
    EXPECT_EQ(Take(), (std::vector<std::string>{"block", "a:size 1024x768", "unblock", "orientation", "a:clear"}));
    // The new view is sized alone, but input is cleared on the whole stack, bottom to top, with
    // the new view already in it.
    m_Platform->PushView(b);
    EXPECT_EQ(Take(), (std::vector<std::string>{"block", "b:size 1024x768", "unblock", "a:clear", "b:clear"}));
    EXPECT_EQ(m_Platform->GetView(0), b);
    // Screen 1 has its own stack, untouched by pushes to screen 0.
    EXPECT_EQ(m_Platform->GetView(1), nullptr);

    // Input is cleared before the removal, so b still gets its clear; block and unblock then
    // enclose the removal itself.
    m_Platform->PopView(0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a:clear", "b:clear", "block", "unblock"}));
    EXPECT_EQ(m_Platform->GetView(0), a);
    m_Platform->PopView(0);
    EXPECT_EQ(m_Platform->GetView(0), nullptr);
    // Drops the entries of the last pop, so that the check on the empty stack starts from an empty
    // log.
    Take();
    // An empty stack pops nothing.
    m_Platform->PopView(0);
    EXPECT_TRUE(Take().empty());
}

// A repeated push reorders the stack instead of growing it.
TEST_F(PlatformViews, AViewPushedAgainMovesToTheTopWithoutASecondEntry)
{
    auto a = View("a");
    auto b = View("b");
    auto c = View("c");
    m_Platform->PushView(a);
    m_Platform->PushView(b);
    m_Platform->PushView(c);
    // Turns a, b, c into a, c, b. The next push finds b on top already and leaves the order as it
    // is.
    m_Platform->PushView(b);
    m_Platform->PushView(b);
    EXPECT_EQ(m_Platform->GetViewCount(0), 3u);
    EXPECT_EQ(m_Platform->GetView(0), b);
    // Once removed it is gone from the stack.
    m_Platform->RemoveView(b);
    // Had b been stored twice, an entry would remain and the count would be 3.
    EXPECT_EQ(m_Platform->GetViewCount(0), 2u);
    EXPECT_EQ(m_Platform->GetView(0), c);
    m_Platform->PopView(0);
    m_Platform->PopView(0);
    EXPECT_EQ(m_Platform->GetViewCount(0), 0u);
}

// The stack has no limit at eight views: the ninth is counted, returned as the top and reached by
// clears.
TEST_F(PlatformViews, ANinthViewIsStoredLikeTheOthers)
{
    std::vector<std::shared_ptr<FakeView>> views;
    for (int i = 0; i < 9; ++i) {
        views.push_back(View("v" + std::to_string(i)));
        m_Platform->PushView(views.back());
    }
    EXPECT_EQ(m_Platform->GetViewCount(0), 9u);
    EXPECT_EQ(m_Platform->GetView(0), views[8]);
    // Throws away the entries of the nine pushes, leaving only those of the clear below.
    Take();
    m_Platform->ClearViewInput(0);
    std::vector<std::string> expected;
    for (int i = 0; i < 9; ++i)
        expected.push_back("v" + std::to_string(i) + ":clear");
    EXPECT_EQ(Take(), expected); // bottom to top
}

// Removal works below the top, and even a view that is not on the stack causes a clear of the
// input.
TEST_F(PlatformViews, RemoveViewTakesItFromAnywhereInTheStack)
{
    auto a = View("a");
    auto b = View("b");
    auto c = View("c");
    auto outside = View("outside");
    // The braces hold copies of the pointers only for the length of the loop, so they do not add
    // to the use count checked at the end.
    for (auto& view : {a, b, c})
        m_Platform->PushView(view);
    Take();

    // The clear comes before the search: all three views log it, but without a match there is no
    // block and unblock and the count stays at 3.
    m_Platform->RemoveView(outside);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a:clear", "b:clear", "c:clear"}));
    EXPECT_EQ(m_Platform->GetViewCount(0), 3u);

    // b sits in the middle and is still present during the clear, so it logs one last time before
    // it is taken out.
    m_Platform->RemoveView(b);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a:clear", "b:clear", "c:clear", "block", "unblock"}));
    EXPECT_EQ(m_Platform->GetViewCount(0), 2u);
    // Pops c, which leaves a as the only view.
    m_Platform->PopView(0);
    EXPECT_EQ(m_Platform->GetView(0), a);
    // The stack let go of the removed view.
    EXPECT_EQ(b.use_count(), 1);
}

TEST_F(PlatformViews, ScreenIdsOutsideTheTwoScreensAreRefused)
{
    // Valid ids are 0 and 1, so -1 and 2 are the nearest values outside on either side, and 1000
    // lies far beyond.
    for (int screen : {-1, 2, 1000}) {
        SCOPED_TRACE(screen);
        EXPECT_FALSE(qf::Platform::ValidateScreenID(screen));
        // The view reports the bad id through GetScreenID(), which is where PushView() has to get
        // the screen from, as it takes no screen argument.
        auto view = View("bad", screen);
        m_Platform->PushView(view);
        m_Platform->PopView(screen);
        m_Platform->ClearViewInput(screen);
        EXPECT_EQ(m_Platform->GetView(screen), nullptr);
        EXPECT_EQ(m_Platform->GetViewCount(screen), 0u);
        EXPECT_TRUE(Take().empty());
        m_Platform->RemoveView(view); // only screen 0's input is cleared
        // Screen 0 holds no views in this test, so that clear logs nothing.
        EXPECT_TRUE(Take().empty());
    }
    // Null views are ignored by both calls, without so much as a block event.
    m_Platform->PushView(nullptr);
    m_Platform->RemoveView(nullptr);
    EXPECT_TRUE(Take().empty());
}

// The push comes from a worker, but the view work is carried out by the main thread when it pumps
// its queue.
TEST_F(PlatformViews, APushFromAnotherThreadWaitsForTheMainThread)
{
    auto view = View("a");
    // Set by the worker while this thread polls it, hence atomic.
    std::atomic<bool> pushed{false};
    std::thread update([&] {
        m_Platform->PushView(view);
        pushed = true;
    });
    // Bounds the polling, so that a push that never completes is not waited for in this loop
    // forever.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!pushed && std::chrono::steady_clock::now() < deadline) {
        // The worker's push completes only through these calls; a plain join here would leave both
        // threads waiting for each other.
        qf::Platform::PumpMainThreadQueue();
        std::this_thread::yield();
    }
    update.join();
    ASSERT_TRUE(pushed);
    // The resize ran on this thread although the worker asked for it. The log below is the same as
    // for a first push made directly.
    EXPECT_EQ(view->m_SizedOn, std::this_thread::get_id());
    EXPECT_EQ(Take(), (std::vector<std::string>{"block", "a:size 1024x768", "unblock", "orientation", "a:clear"}));
}

// Shutdown empties the screens in order, each from the top down, and clears the token last.
TEST(PlatformShutdown, PopsEveryViewAndClearsTheToken)
{
    zt::RunInChildProcess([] {
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        std::vector<std::string> log;
        RecordingDelegate delegate(log, "");
        auto a = std::make_shared<FakeView>(log, "a", 0);
        auto b = std::make_shared<FakeView>(log, "b", 0);
        // The only view on screen 1, so its pop shows up after those of screen 0.
        auto c = std::make_shared<FakeView>(log, "c", 1);
        for (auto& view : {a, b, c})
            platform->PushView(view);
        platform->SetDeviceToken(std::make_shared<const qf::ByteVector>(qf::ByteVector{7}));
        platform->AddPlatformDelegate(&delegate);
        // Drops what the three pushes logged.
        log.clear();
        platform->Shutdown();
        // Popping b clears a and b, popping a clears just a, and then c follows on its own screen.
        // The delegate still hears the closing "token", so it is registered until then.
        EXPECT_EQ(log, (std::vector<std::string>{"a:clear", "b:clear", "block", "unblock", "a:clear", "block",
                                                 "unblock", "c:clear", "block", "unblock", "token"}));
        EXPECT_EQ(platform->GetDeviceToken(), nullptr);
        EXPECT_EQ(qf::Platform::GetPlatform(), nullptr);
    });
}

// --- device and versions ------------------------------------------------------------------

TEST(PlatformDevice, ModelAndScreenComeFromTheSettings)
{
    zt::RunInChildProcess([] {
        // Filled in before the first GetPlatform() call, because the platform reads the content
        // scale when it is created.
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        settings.m_ModelIdentifier = "iPad4,1";
        settings.m_ContentScale = 2;
        settings.m_ScreenWidth = 320;
        settings.m_ScreenHeight = 480;
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        // One model identifier yields two answers: the physical type and the target type are
        // separate values.
        EXPECT_EQ(platform->GetPhysicalDeviceType(), qf::DevicePlatformiPadNewer);
        EXPECT_EQ(platform->GetTargetDeviceType(), qf::DevicePlatformiPad3Late);
        EXPECT_TRUE(platform->IsTargetDeviceiPad());
        EXPECT_EQ(platform->GetDefaultContentScale(), 2);
        EXPECT_EQ(platform->GetPhysicalName(), qf::String(L"iPhone"));
        // The scale was taken at creation; the idiom follows the bounds.
        settings.m_ContentScale = 1;
        // Same instance, new bounds: 320x480 gave "iPhone" despite the iPad model, and 768x1024
        // now gives "iPad".
        settings.m_ScreenWidth = 768;
        settings.m_ScreenHeight = 1024;
        EXPECT_EQ(platform->GetDefaultContentScale(), 2);
        EXPECT_EQ(platform->GetPhysicalName(), qf::String(L"iPad"));
    });
}

// A resource folder whose published property list holds `text`, made the
// platform's resource path; returns the folder.
std::string PlatformPublishProperties(const char* hint, const char* text)
{
    // Call it before GetPlatform(), as the tests here do. The checks are EXPECT, not ASSERT,
    // because ASSERT returns without a value and cannot be used in a function that returns a
    // string.
    std::string resources = zt::MakeTempDir(hint);
    EXPECT_EQ(zt::RunCommand("mkdir -p '" + resources + "/published'"), 0);
    EXPECT_TRUE(zt::WriteFile(resources + "/published/properties.txt", text));
    qf::PlatformSettings::Get().m_ResourcePath = resources.c_str();
    return resources;
}

TEST(PlatformDevice, PropertyOverridesReplaceTheListsEntriesAndTheLastWins)
{
    zt::RunInChildProcess([] {
        PlatformPublishProperties("overrides", "CFBundleIdentifier=org.zebtown.game\nRuckusServerURL=\nKept=file\n");
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        // RuckusServerURL replaces the file's empty entry and is given twice, so the later value
        // counts. GameAssetBaseURL is not in the file and is added, while Kept has no override and
        // keeps "file".
        settings.m_PropertyOverrides = {{"RuckusServerURL", "http://127.0.0.1:1"},
                                        {"GameAssetBaseURL", "http://127.0.0.1:2/assets/"},
                                        {"RuckusServerURL", "http://127.0.0.1:3"}};
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        struct Case {
            const wchar_t* key;
            const wchar_t* expected;
        };
        const Case cases[] = {
            {L"RuckusServerURL", L"http://127.0.0.1:3"},
            {L"GameAssetBaseURL", L"http://127.0.0.1:2/assets/"},
            {L"Kept", L"file"},
            {L"CFBundleIdentifier", L"org.zebtown.game"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(platform->GetApplicationPropertyString(c.key), qf::String(c.expected));
    });
    // A second child process, because the first one's platform was already created from its own
    // settings.
    zt::RunInChildProcess([] {
        // Without a readable list the overrides are still the program's entries.
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        settings.m_PropertyListPath = (zt::TempRoot() + "/missing.txt").c_str();
        settings.m_PropertyOverrides = {{"GameAssetBaseURL", "http://127.0.0.1:2/assets/"}};
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform->GetApplicationPropertyString(L"GameAssetBaseURL"),
                  qf::String(L"http://127.0.0.1:2/assets/"));
    });
}

TEST(PlatformDevice, ApplicationVersionWithTheBuildNumber)
{
    zt::RunInChildProcess([] {
        // The comment line is skipped and the blanks around "=" are not part of the value: the
        // version reads "1.4.2".
        std::string resources = PlatformPublishProperties(
            "resources", "# the application\nCFBundleVersion = 1.4.2\nCFBundleIdentifier=org.zebtown.game\n");
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform->GetApplicationID(), qf::String(L"org.zebtown.game"));

        struct Case {
            // Tells a missing file from an empty one: without the file the version stands alone,
            // with an empty file it gets "()".
            bool present;
            std::string hbn;
            const wchar_t* expected;
        };
        // The build number ends at the first CR, LF or NUL, so "8812\r\n9000\n" gives 8812. The
        // last literal is split because "\034" would be read as one octal escape; the length of 5
        // keeps the NUL and the "34" behind it.
        const Case cases[] = {
            {false, "", L"1.4.2"},
            {true, "8812", L"1.4.2 (8812)"},
            {true, "8812\n", L"1.4.2 (8812)"},
            {true, "8812\r\n9000\n", L"1.4.2 (8812)"},
            {true, "77\rx", L"1.4.2 (77)"},
            {true, "", L"1.4.2 ()"},
            {true, std::string("12\0" "34", 5), L"1.4.2 (12)"},
        };
        std::string hbn = resources + "/published/hbn";
        for (const Case& c : cases) {
            // Removes the previous case's file. The result is ignored, as there may be nothing to
            // remove.
            std::remove(hbn.c_str());
            if (c.present) {
                ASSERT_TRUE(zt::WriteFile(hbn, c.hbn));
            }
            // The same platform object gives a different answer for each case, so the file has to
            // be read at each call, not once at creation.
            EXPECT_EQ(platform->GetApplicationVersion(), qf::String(c.expected)) << c.hbn;
        }
    });
}

#ifdef ZT_PUBLISHED_DIR
TEST(PlatformDevice, PublishedPropertyListNamesTheGameAndNoBackEnd)
{
    zt::RunInChildProcess([] {
        // The resource folder the content step publishes, as the game runs on it.
        qf::PlatformSettings::Get().m_ResourcePath = ZT_PUBLISHED_DIR "/..";
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform->GetApplicationID(), qf::String(L"org.zebtown.game"));
        // The "(1)" is the published build number, added to the list's version as in the test
        // above.
        EXPECT_EQ(platform->GetApplicationVersion(), qf::String(L"1.0.0 (1)"));
        EXPECT_EQ(platform->GetApplicationPropertyString(L"CFBundleDisplayName"), qf::String(L"Zebtown"));
        // Development servers: the platform SDK reads "dev" as environment 0.
        EXPECT_EQ(platform->GetApplicationPropertyString(L"ServerEnvironment"), qf::String(L"dev"));
        // No back-end address: only the dev services' --property gives one.
        for (const wchar_t* key : {L"RuckusServerURL", L"GameAssetBaseURL"})
            EXPECT_TRUE(platform->GetApplicationPropertyString(key).empty());
    });
}
#endif

} // namespace
