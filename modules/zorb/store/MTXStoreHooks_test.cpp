// The SDK's hooks into its own store screens: with no store open they do
// nothing, with one open they follow its loading state when the app leaves
// and comes back, and the SDK's background and foreground reach them.
#include "zorb/store/IMTXStoreController.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/store/MTXCatalogue.h"
#include "zorb/store/MTXStore.h"
#include "zorb/wire/RequestEngine.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The store screens as the hooks see them: each call written down.
class RecordingStore : public zorb::IMTXStoreController {
public:
    // The log is held by reference because a hook may destroy the store: calls made up to its
    // release can still be read afterwards. `released` may be null when a test doesn't watch the
    // destruction.
    explicit RecordingStore(std::vector<std::string>& calls, bool* released = nullptr)
        : m_Calls(calls), m_Released(released)
    {
    }
    // Destruction is reported through the caller's flag, since the object itself can't be asked
    // once a hook has dropped it.
    ~RecordingStore() override
    {
        if (m_Released)
            *m_Released = true;
    }
    void pauseApp() override { m_Calls.push_back("pause"); }
    void resumeApp() override { m_Calls.push_back("resume"); }
    void startLoading(int kind) override { m_Calls.push_back("start " + std::to_string(kind)); }
    void stopLoading() override { m_Calls.push_back("stop"); }
    // The code and the reload flag go into one entry, so code -9999 with `reload` true reads
    // "error -9999 reload".
    void showError(int code, bool reload) override
    {
        m_Calls.push_back("error " + std::to_string(code) + (reload ? " reload" : ""));
    }
    void showLowVersionMessage() override { m_Calls.push_back("low version"); }
    bool HasListedItems() const override { return m_Listed; }
    void enterForeground() override { m_Calls.push_back("foreground"); }
    void enterBackground() override { m_Calls.push_back("background"); }
    void clearRestoreList() override { m_Calls.push_back("clear restores"); }

    // What HasListedItems() answers. It decides which message MTXStore_StopLoading() picks when
    // the store is unavailable during its first load.
    bool m_Listed = false;

private:
    std::vector<std::string>& m_Calls;
    bool* m_Released;
};

// CheckMTXController() runs in a constructor so that a member of this type can place the call
// ahead of the members declared after it.
struct StartedOnce {
    StartedOnce() { zorb::CheckMTXController(); }
};

// The setting for one test. Members are built in declaration order, so CheckMTXController() has
// run before the harness exists. The open store, the catalogue and the installed SDK store live
// outside this object, so both its constructor and its destructor put them in a known state.
struct HookCore {
    StartedOnce started;
    zt::ZorbCoreHarness core;
    std::vector<std::string> calls;

    HookCore()
    {
        zorb::ResetMTXCatalogue();
        zorb::SetZorbStore(&zorb::MTXStore::Get());
    }
    // The open store goes first, while `calls`, which it refers to, and the installed SDK store
    // still exist. Without this a controller left by one test would outlive its log and be found
    // by the next.
    ~HookCore()
    {
        zorb::SetMTXStoreController(nullptr);
        zorb::SetZorbStore(nullptr);
        zorb::ResetMTXCatalogue();
    }
    // The reference is taken before the pointer is moved; the move hands over ownership and leaves
    // the object where it is. It dangles as soon as a hook closes the store, so tests that expect
    // a close must not use it afterwards.
    RecordingStore& Open()
    {
        auto store = std::make_unique<RecordingStore>(calls);
        RecordingStore& open = *store;
        zorb::SetMTXStoreController(std::move(store));
        return open;
    }
    // Keeps the events with route 'g' in the order they were sent, so comparing the whole list
    // also catches extra or swapped events.
    std::vector<int> GameEvents() const
    {
        std::vector<int> events;
        for (const auto& event : core.sink.events)
            if (event.route == 'g')
                events.push_back(event.event);
        return events;
    }
};

TEST(MTXStoreHooks, WithNoStoreOpenTheHooksDoNothing)
{
    HookCore s;
    zorb::MTXStore_Pause();
    zorb::MTXStore_Resume();
    zorb::MTXStore_StartLoading(zorb::kStoreLoadingItems);
    zorb::MTXStore_StopLoading();
    zorb::MTXStore_EnterBackground();
    zorb::MTXStore_EnterForeground();
    // Unlike MTXStore_ExitFromStore(), this sends no store-exit event, which is why the sink can
    // be expected empty below.
    zorb::MTXStore_ExitStore();
    EXPECT_EQ(zorb::OpenStoreController(), nullptr);
    EXPECT_TRUE(s.core.sink.events.empty());
}

TEST(MTXStoreHooks, LeavingTheStoreReleasesItAndTellsTheGame)
{
    HookCore s;
    bool released = false;
    // Installed directly rather than through Open(), which passes no release flag.
    zorb::SetMTXStoreController(std::make_unique<RecordingStore>(s.calls, &released));
    zorb::MTXStore_UnlockItem(1204);
    zorb::MTXStore_ExitFromStore();
    EXPECT_TRUE(released);
    EXPECT_EQ(zorb::OpenStoreController(), nullptr);
    EXPECT_EQ(s.GameEvents(), (std::vector<int> {zorb::Event_UnlockItem, zorb::Event_StoreExit}));
    EXPECT_EQ(s.core.sink.events[0].data.TextOf("itemSellId"), "1204");
    EXPECT_EQ(s.core.sink.events[1].requestId, 0);
}

// What a move to the background does to an open store, by what it is doing.
TEST(MTXStoreHooks, TheBackgroundStopsWhatTheStoreWasDoing)
{
    // `calls` is the exact log in order. A download gives "stop", "clear restores", "background";
    // a restore skips the "stop" because the hook calls MTXStore_StopLoading() for the other
    // cancelled kind alone. The first load logs a single "stop" and no message, which relies on
    // the store counting as available.
    const struct {
        const char* name;
        bool firstLoad;
        int loading;
        std::vector<std::string> calls;
        bool forceStop;
        bool cancelled;
        bool closed;
    } rows[] = {
        {"the first load", true, zorb::kStoreLoadingItems, {"stop"}, false, false, true},
        {"nothing running", false, -1, {"background"}, false, false, false},
        {"a category's items", false, zorb::kStoreLoadingItems, {"background"}, false, false, false},
        {"a download", false, zorb::kStoreLoadingDownload, {"stop", "clear restores", "background"}, true, true, false},
        {"a restore", false, zorb::kStoreLoadingRestore, {"clear restores", "background"}, true, true, false},
        {"a purchase", false, zorb::kStoreLoadingPaying, {"stop", "background"}, false, false, false},
        {"a purchase's unlock", false, zorb::kStoreLoadingPurchase, {"stop", "background"}, false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for every row, so logs, events and cancelled ids don't carry over.
        HookCore s;
        RecordingStore& store = s.Open();
        store.m_bLoadStoreFirstTime = row.firstLoad;
        store.loadingState = row.loading;
        // An arbitrary id to look for among the cancelled requests; a download and a restore are
        // expected to cancel it once.
        store.m_currRequestId = 4321;

        zorb::MTXStore_EnterBackground();
        EXPECT_EQ(s.calls, row.calls);
        const std::vector<int>& cancelled = s.core.wire.cancelled;
        EXPECT_EQ(std::count(cancelled.begin(), cancelled.end(), 4321), row.cancelled ? 1 : 0);
        EXPECT_EQ(zorb::OpenStoreController() == nullptr, row.closed);
        EXPECT_EQ(s.GameEvents(), row.closed ? std::vector<int> {zorb::Event_StoreExit} : std::vector<int> {});
        // After the first-load row the hook has destroyed the store, so `store` may be read for
        // the other rows only.
        if (!row.closed) {
            EXPECT_TRUE(store.m_bAppPaused);
            EXPECT_EQ(store.m_ForceStopLoading, row.forceStop);
        }
    }
}

TEST(MTXStoreHooks, TheForegroundShowsTheStoreAgainUnlessItsFirstListIsAwaited)
{
    for (const bool firstLoad : {false, true}) {
        SCOPED_TRACE(firstLoad ? "first load" : "items shown");
        HookCore s;
        RecordingStore& store = s.Open();
        store.m_bAppPaused = true;
        store.m_bLoadStoreFirstTime = firstLoad;
        zorb::MTXStore_EnterForeground();
        // Holds for both rows: the hook clears the flag before it looks at the first load.
        EXPECT_FALSE(store.m_bAppPaused);
        EXPECT_EQ(s.calls, firstLoad ? std::vector<std::string> {} : std::vector<std::string> {"foreground"});
    }
}

TEST(MTXStoreHooks, AStoreThatOpenedTheMoreGamesPanelIsLeftAloneByTheAppsLifeCycle)
{
    HookCore s;
    RecordingStore& store = s.Open();
    store.m_bMGLaunchedInternal = true;
    // With the first load pending, the background hook would close the store if the more-games
    // flag didn't stop it earlier, so the check that it's still open has something to prove.
    store.m_bLoadStoreFirstTime = true;
    zorb::MTXStore_Pause();
    zorb::MTXStore_Resume();
    zorb::MTXStore_EnterBackground();
    zorb::MTXStore_EnterForeground();
    EXPECT_TRUE(s.calls.empty());
    EXPECT_NE(zorb::OpenStoreController(), nullptr);
    // Its own loading still shows.
    zorb::MTXStore_StartLoading(zorb::kStoreLoadingRestore);
    EXPECT_EQ(s.calls, (std::vector<std::string> {"start 3"}));
}

// Without in-app purchase the first list ends in a message: the items known
// stay with a note, else an error whose dismissal leaves the store.
TEST(MTXStoreHooks, AnUnavailableStoresFirstListEndsInItsMessage)
{
    // Unavailability matters during the first load alone: the third row has it too, yet ends with
    // a plain "stop".
    const struct {
        const char* name;
        bool firstLoad;
        bool listed;
        std::vector<std::string> calls;
    } rows[] = {
        {"first load, items known", true, true, {"stop", "low version"}},
        {"first load, no items", true, false, {"stop", "error -9999 reload"}},
        {"a later list", false, false, {"stop"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HookCore s;
        zorb::mtxCatalogue().storeAvailable = false;
        RecordingStore& store = s.Open();
        store.m_bLoadStoreFirstTime = row.firstLoad;
        store.m_Listed = row.listed;
        zorb::MTXStore_StopLoading();
        EXPECT_EQ(s.calls, row.calls);
        // Two logged calls mean a message followed the "stop"; `listed` then tells which of the
        // two flags must be set. The later list sets neither.
        EXPECT_EQ(store.m_bLowVersionMessage, row.calls.size() == 2 && row.listed);
        EXPECT_EQ(store.m_bLowVersionError, row.calls.size() == 2 && !row.listed);
    }
    // The counterpart: with the store available, even a first load with nothing listed ends
    // without a message.
    HookCore s;
    zorb::mtxCatalogue().storeAvailable = true;
    RecordingStore& store = s.Open();
    store.m_bLoadStoreFirstTime = true;
    zorb::MTXStore_StopLoading();
    EXPECT_EQ(s.calls, (std::vector<std::string> {"stop"}));
}

// The SDK's own moves reach the open store: the pause and resume, the
// background (which closes a store still on its first list) and the
// foreground.
TEST(MTXStoreHooks, TheSdksLifeCycleReachesTheOpenStore)
{
    HookCore s;
    RecordingStore& store = s.Open();
    zorb::PauseZORB();
    zorb::ResumeZORB();
    zorb::RequestEngine::Get().SendZORBIntoBackground();
    EXPECT_TRUE(store.m_bAppPaused);
    zorb::RequestEngine::Get().BringZORBIntoForeground();
    EXPECT_FALSE(store.m_bAppPaused);
    EXPECT_EQ(s.calls, (std::vector<std::string> {"pause", "resume", "background", "foreground"}));

    // The same store is put back on its first list, so the next move to the background destroys it
    // and `store` must not be used after that. The single exit event below also shows that the
    // earlier background sent none.
    store.m_bLoadStoreFirstTime = true;
    zorb::RequestEngine::Get().SendZORBIntoBackground();
    EXPECT_EQ(zorb::OpenStoreController(), nullptr);
    EXPECT_EQ(s.GameEvents(), (std::vector<int> {zorb::Event_StoreExit}));
}

} // namespace
