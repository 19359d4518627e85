// The party boat screen over the published layouts, texts and gift data: it
// opens once, after the leaderboard update, swaps its pages only at rest and
// never over a notice, starts shares and invitations with their texts and
// telemetry, hands out the friend gifts of each gift cycle, and leaves the
// boat's town-map icon counting the friends.
#include "social/ui/PartyBoatLayer.h"

#include "TestSupport.h"
#include "game/IGameApplication.h"
#include "game/Time.h"
#include "network/OnlineFriend.h"
#include "network/OnlineManager.h"
#include "notifications/INotificationDirector.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/NotificationWidget.h"
#include "social/ui/PartyBoatNotification.h"
#include "symbols/Tweaks.h"
#include "qf/Format.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/LayerEvents.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/Object.h"
#include "savegame/SaveGame.h"
#include "social/LeaderboardKeeper.h"
#include "social/ui/GiftWidget.h"
#include "social/ui/PartyBoatTestApplication.h"
#include "social/ui/SocialGiftData.h"
#include "symbols/SymbolConstant.h"
#include "symbols/UpdatableDatabase.h"
#include "sound/MusicManager.h"
#include "tests/TestAppEngine.h"
#include "toolkit/MenuWidget.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"
#include "toolkit/UIListItem.h"
#include "ui/StringHelper.h"
#include "worldview/ui/ITownMapScene.h"
#include "worldview/ui/TownMapIcon.h"
#include "worldview/ui/TownMapIconLayer.h"
#include "zorb/LogTelemetry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

constexpr int kWidth = PartyBoatTestApplication::kWidth;
constexpr int kHeight = PartyBoatTestApplication::kHeight;
using BoatApplication = PartyBoatTestApplication;

// An action the test ends with the result it chooses.
class BoatAction final : public OnlineAction {
public:
    // The login type is Facebook for tweets and leaderboard updates too, so it tells nothing about
    // the request. Run and Retry do nothing, which leaves the action unfinished until the test
    // calls End.
    explicit BoatAction(OnlineAction_Type type) : OnlineAction(type, OnlineAction_LoginType_Facebook) {}
    void Run() override {}
    void Retry() override {}
    // The result is stored before the callback runs, because the callback is handed only the
    // action and has to read the outcome from it. The callback runs inside this call, so the
    // screen has already reacted when End returns.
    void End(OnlineAction_Result result)
    {
        SetResult(result);
        if (m_Callback)
            m_Callback(*this);
    }
    OnlineActionCallback m_Callback;
};

// Records the actions the screen starts; its friends are the test's.
class BoatManager final : public OnlineManager {
public:
    // One request as the screen made it. Fields a kind has no use for stay empty: a tweet fills
    // m_Text and m_Link, an invitation or a leaderboard update only m_Kind and m_Action.
    struct Started {
        std::string m_Kind;
        std::wstring m_Name;
        std::wstring m_Text;
        std::string m_Link;
        std::string m_Picture;
        // This reference keeps the action alive even if the screen drops its own, so the test can
        // still end it later.
        Ref<BoatAction> m_Action;
    };

    Ref<OnlineAction> UpdateLeaderboard(const OnlineActionCallback& callback, OnlineAction_InteractionMode) override
    {
        return Start("leaderboard", {}, {}, {}, {}, callback);
    }
    Ref<OnlineAction> SendFacebookInvite(const OnlineActionCallback& callback, OnlineAction_InteractionMode) override
    {
        return Start("invite", {}, {}, {}, {}, callback);
    }
    // The caption is recorded as m_Text, so posts and tweets are compared through the same field.
    // The third string is dropped and no test can check it.
    Ref<OnlineAction> FacebookPost(const std::wstring& name, const std::wstring& caption, const std::wstring&,
                                   const std::string& link, const std::string& picture,
                                   const OnlineActionCallback& callback, OnlineAction_InteractionMode) override
    {
        return Start("post", name, caption, link, picture, callback);
    }
    // Shared scores and tweeted invitations both arrive here and are recorded as "tweet"; only
    // their text tells them apart.
    Ref<OnlineAction> Tweet(const std::wstring& text, const std::string& link, const OnlineActionCallback& callback,
                            OnlineAction_InteractionMode) override
    {
        return Start("tweet", {}, text, link, {}, callback);
    }
    bool IsTwitterSupported() override { return true; }
    bool IsTwitterAvailable() override { return m_TwitterAvailable; }
    int GetLatestFriendCount() override { return m_FriendCount; }
    const std::vector<Ref<OnlineFriend>>& GetFriendList() override { return m_Friends; }

    // Shared by the four request methods. It records the request and returns without calling the
    // callback, so the caller has its reference before a result can come. The action's type is the
    // same for each kind, so tests tell requests apart by m_Kind.
    Ref<OnlineAction> Start(const char* kind, const std::wstring& name, const std::wstring& text,
                            const std::string& link, const std::string& picture, const OnlineActionCallback& callback)
    {
        Ref<BoatAction> action(new BoatAction(OnlineAction_Type_FacebookLogin));
        action->m_Callback = callback;
        m_Started.push_back({ kind, name, text, link, picture, action });
        // This second Ref is made from the raw pointer, which relies on the reference count living
        // in the object itself; both Refs then share one count.
        return Ref<OnlineAction>(action.get());
    }

    bool m_TwitterAvailable = true;
    // Kept apart from m_Friends because the interface asks for the two separately. SetFriends sets
    // both, and a test that changes one by hand has to change the other.
    int m_FriendCount = 0;
    std::vector<Ref<OnlineFriend>> m_Friends;
    std::vector<Started> m_Started;
};

class RecordingMusic final : public sound::MusicManager {
public:
    RecordingMusic() { Install(this); }
    ~RecordingMusic() override { Install(nullptr); }
    // Only the order of the requests is kept; the one-off flag is ignored and nothing is played.
    void PlayMusic(const Symbol& music, bool oneOff) override
    {
        m_Played.push_back(music);
        (void)oneOff;
    }
    std::vector<Symbol> m_Played;
};

// The published content, a save, the game layer in a stack with the notice
// layer, the recording online manager, music and telemetry.
class PartyBoatTest : public testing::Test {
protected:
    // The order matters: the mounts come first because the gift data, save template and layouts
    // are read through the VFS, and the game layer is pushed last, when the save, online manager,
    // director and telemetry sink are all in place.
    void SetUp() override
    {
        const std::string root = zt::MakeTempDir("party-boat");
        std::filesystem::create_directories(root + "/savegames");
        std::filesystem::create_directories(root + "/tmp");
        VFS* vfs = VFS::GetVFS();
        // The VFS is a single shared instance, so mounts left by an earlier test are dropped
        // before this test adds its own.
        vfs->Clear();
        auto posix = std::make_shared<PosixFileSystem>();
        vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
        vfs->Mount(posix, CString((root + "/savegames").c_str()), "/savegames");
        vfs->Mount(posix, CString((root + "/tmp").c_str()), "/tmp");
        ASSERT_TRUE(GetSocialGiftDatabase().Reload(CString("/published/data/social_gifts.sb")));
        SaveGame::ReopenSafeSaveFile();
        // A new game from the published template, with its leaderboard keeper.
        m_Save = std::make_shared<SaveGame>(VFS::GetVFS()->OpenInputStream(CString("/published/savegames/default.sb")));
        m_Save->Init(true);
        if (m_Save->GetSynchronizationValue() == 0)
            m_Save->GetProgress().UpdateSynchronizationValue();
        m_Save->SetMoney(1000);
        m_Save->SetLifestylePoints(10);
        m_Save->SetMetascoreLevel(4);
        m_Engine.SetSaveGame(m_Save);
        StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        // The leaderboard's sizes as the shipped tuning sets them.
        m_SavedTweaks = { Tweaks::MAX_LEADERBOARD_SIZE, Tweaks::MAX_LEADERBOARD_NEARBY };
        // These are global values. They are copied to m_SavedTweaks just before being overwritten,
        // and TearDown puts them back for the tests that follow.
        Tweaks::MAX_LEADERBOARD_SIZE = 50;
        Tweaks::MAX_LEADERBOARD_NEARBY = 10;
        OnlineManager::Install(&m_Manager);
        INotificationDirector::Register(m_Application.m_Director.get());
        // The sink captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        zorb::InstallTelemetrySink([this](const zorb::TelemetryEvent& event) { m_Telemetry.push_back(event); });
        m_Stack.SetSize(kWidth, kHeight);
        m_Game = std::make_shared<GameLayer>();
        m_Stack.Push(m_Game);
        Frames(3);
    }
    // The stack is cleared while the save, the online manager and the director are still
    // installed, because layers can use them as they go; the screen, for one, plays music from its
    // destructor. The global hooks are taken out only after that.
    void TearDown() override
    {
        PartyBoatLayer::SetShowHandler(nullptr);
        m_Stack.Clear();
        m_Game.reset();
        zorb::InstallTelemetrySink(nullptr);
        INotificationDirector::Register(nullptr);
        OnlineManager::Install(nullptr);
        m_Engine.SetSaveGame(nullptr);
        // Only the gift cycle test fixes the clock. Clearing it here also covers the case where
        // that test stops early at a failed assertion.
        Time::Get().ClearFixedNowUTC();
        Tweaks::MAX_LEADERBOARD_SIZE = m_SavedTweaks[0];
        Tweaks::MAX_LEADERBOARD_NEARBY = m_SavedTweaks[1];
    }

    // Each frame moves the director's game time and the layers on by the same 50 ms, the director
    // first. Sixty frames therefore stand for three seconds.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_Application.m_Director->UpdateGameTime(50);
            m_Stack.OnUpdate(Timestep(50));
        }
    }
    // Frames until `done` holds; at most `limit` of them.
    template <class Condition>
    bool FramesUntil(Condition done, int limit = 400)
    {
        // The condition is tested before each frame, so one that already holds costs no frame. The
        // default limit of 400 frames is 20 seconds of game time.
        for (int i = 0; i < limit && !done(); ++i)
            Frames(1);
        // Tested once more so that a condition met by the very last frame still counts. A
        // condition can therefore run twice without a frame between, which matters when it has
        // side effects.
        return done();
    }
    std::shared_ptr<PartyBoatLayer> Open() const { return m_Game->GetOpenMenu<PartyBoatLayer>(); }
    // The layer rests with a page of that kind shown.
    bool Shows(const std::shared_ptr<PartyBoatLayer>& layer, bool boatPage) const
    {
        // The page flag changes as soon as a page is built, before it comes in, hence the check
        // for a pending page. The flag starts out false, so asking for the boat's page on a screen
        // without pages stops before the current page is dereferenced; asking for the friends page
        // needs a page to exist.
        return layer && !layer->GetPendingPage() && layer->IsPartyBoatPageShown() == boatPage &&
               layer->GetCurrentPage()->GetMenuState() == MenuWidget::MenuStateShown;
    }
    // Opens the screen from the notice's side, without the update, at rest.
    std::shared_ptr<PartyBoatLayer> OpenAtRest()
    {
        // Setup(false) builds the boat's page at once, and no leaderboard action has to be ended.
        // The layer is added without asking whether one is open, so a test that calls this again
        // must remove the earlier layer first. The check is an EXPECT because a fatal assertion
        // cannot be used in a function that returns a value.
        auto layer = std::make_shared<PartyBoatLayer>("MsgBox:PARTYBOAT");
        layer->Setup(false);
        m_Game->AddMenuLayer(layer);
        EXPECT_TRUE(FramesUntil([&] { return Shows(layer, true); }));
        return layer;
    }
    // Calls the button's click handler directly, without a pointer event passing through the
    // layer. When the button is missing, the assertion ends only this helper and the calling test
    // goes on.
    void Press(const std::shared_ptr<PartyBoatLayer>& layer, const char* button)
    {
        const auto found = layer->GetCurrentPage()->GetCastNodeNoCreate<UIButton>(CString(button));
        ASSERT_NE(found, nullptr) << button;
        found->OnClick();
    }
    std::wstring Text(const std::shared_ptr<LayoutWidget>& widget, const char* node)
    {
        const auto text = std::dynamic_pointer_cast<scene2d_new::Text>(widget->GetNode(CString(node)));
        return text ? std::wstring(text->GetText().c_str()) : L"<none>";
    }
    static std::wstring Localized(const char* id)
    {
        const String text = StringHelper::GetInstance().GetLocalizedString(Symbol(id));
        return std::wstring(text.c_str(), text.size());
    }
    std::vector<int> TelemetryTypes() const
    {
        std::vector<int> types;
        for (const zorb::TelemetryEvent& event : m_Telemetry)
            types.push_back(event.m_EventType);
        return types;
    }
    // `count` friends, each with a leaderboard stat above the player's.
    void SetFriends(int count)
    {
        // The list, the count and the save's leaderboard keeper are brought into step here. Tests
        // call this before they open the screen, since the pages are built from these numbers.
        m_Manager.m_Friends.clear();
        for (int i = 0; i < count; ++i) {
            Ref<OnlineFriend> onlineFriend(new OnlineFriend());
            onlineFriend->SetQtlccId(100 + i);
            Ref<facebook::FacebookUser> user(new facebook::FacebookUser());
            const std::wstring name = L"Friend " + std::to_wstring(i + 1);
            user->m_Name = String(name.c_str());
            onlineFriend->SetFBUser(user);
            // The second number rises with the index, so the friend added last ranks first: of
            // three friends, "Friend 3" holds 1000002 and takes place 1. The player comes below
            // them all, at place count + 1. The first number repeats the friend's id set above.
            onlineFriend->UpdateLeaderboardStat({ 100 + i, 1000000 + i, 3, 12 });
            m_Manager.m_Friends.push_back(onlineFriend);
        }
        m_Manager.m_FriendCount = count;
        m_Save->GetLeaderboardKeeper()->Update();
    }

    // Members are destroyed in reverse order, so the game layer and the stack go before the music,
    // the online manager, the engine and the application that they use. Keep the application
    // first.
    BoatApplication m_Application;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    BoatManager m_Manager;
    RecordingMusic m_Music;
    std::vector<zorb::TelemetryEvent> m_Telemetry;
    LayerStack m_Stack;
    std::shared_ptr<GameLayer> m_Game;
    std::vector<int> m_SavedTweaks;
};

TEST_F(PartyBoatTest, TheMapOpensOneScreenThatUpdatesTheLeaderboardFirstAndClosesWhenItFails)
{
    struct Case {
        const char* m_Name;
        OnlineAction_Result m_Result;
        bool m_Stays;
    };
    const Case cases[] = {
        { "the update succeeds", OnlineAction_Result_Succeeded, true },
        { "the update fails", OnlineAction_Result_Cancelled, false },
    };
    // Lives outside the loop because the visit counter runs on from case to case: the telemetry
    // reads PARTY_BOAT:1 and then PARTY_BOAT:2, and a visit counts before its update has succeeded
    // or failed.
    int visits = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Manager.m_Started.clear();
        m_Telemetry.clear();
        PartyBoatLayer::ShowPartyBoatLayer("Map Icon");
        // The second call comes before any frame has run, so the check for an open screen has to
        // find a layer that was added only a moment ago.
        PartyBoatLayer::ShowPartyBoatLayer("Map Icon");
        EXPECT_EQ(m_Game->GetOpenMenuCount(), 1) << "a second tap opens no second screen";
        ASSERT_TRUE(FramesUntil([&] { return !m_Manager.m_Started.empty(); }));
        ASSERT_EQ(m_Manager.m_Started.size(), 1u);
        EXPECT_EQ(m_Manager.m_Started[0].m_Kind, "leaderboard");
        ++visits;
        ASSERT_FALSE(m_Telemetry.empty());
        EXPECT_EQ(m_Telemetry[0].m_EventType, 40017);
        EXPECT_EQ(m_Telemetry[0].m_Value1, L"Map Icon");
        EXPECT_EQ(m_Telemetry[0].m_Value2, L"PARTY_BOAT:" + std::to_wstring(visits));
        const std::shared_ptr<PartyBoatLayer> layer = Open();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetPendingPage(), nullptr) << "no page before the update";
        // The callback runs within this call. On success the boat's page is built and comes in
        // over the next frames; on failure the screen closes without having shown a page.
        m_Manager.m_Started[0].m_Action->End(c.m_Result);
        if (c.m_Stays) {
            ASSERT_TRUE(FramesUntil([&] { return Shows(layer, true); }));
            EXPECT_EQ(m_Music.m_Played.back(), Symbol(MUSIC_PARTYBOAT));
            // Gifts wait on a new save: the back button stays shut until
            // they are collected.
            const auto back = layer->GetCurrentPage()->GetCastNodeNoCreate<UIButton>(CString("BTN_BACK"));
            ASSERT_NE(back, nullptr);
            EXPECT_FALSE(back->IsEnabled());
            // Collects through the handler itself, with no button and an amount of 0, so the list
            // empties without paying anything. The loop ends only because each call takes the
            // front gift off the list.
            while (!layer->GetAvailableGifts().empty())
                layer->OnGiftCollected({ {}, PartyBoatLayer::GiftType_Zebcoins, 0,
                                         layer->GetAvailableGifts().front() });
            EXPECT_TRUE(back->IsEnabled());
            Press(layer, "BTN_BACK");
        }
        ASSERT_TRUE(FramesUntil([&] { return Open() == nullptr; }));
    }
}

TEST_F(PartyBoatTest, PressesDuringATransitionAreLeftAloneAndAtRestTaken)
{
    const std::shared_ptr<PartyBoatLayer> layer = OpenAtRest();
    const PointerPressEvent press(5.0f, 5.0f, 0);
    const PointerMoveEvent move(6.0f, 6.0f, 0);
    EXPECT_TRUE(layer->OnEvent(press));
    EXPECT_TRUE(layer->OnEvent(move));
    // This only makes the friends page the pending one. The current page starts to leave during
    // later updates, so the test waits for that state before it sends the events again.
    layer->SetupLeaderboard();
    ASSERT_TRUE(FramesUntil([&] {
        return layer->GetCurrentPage()->GetMenuState() == MenuWidget::MenuStateTransitionOut;
    }));
    EXPECT_FALSE(layer->OnEvent(press));
    EXPECT_FALSE(layer->OnEvent(move));
    ASSERT_TRUE(FramesUntil([&] { return Shows(layer, false); }));
    EXPECT_TRUE(layer->OnEvent(press));
}

TEST_F(PartyBoatTest, APendingPageWaitsWhileANoticeIsDisplayed)
{
    const std::shared_ptr<PartyBoatLayer> layer = OpenAtRest();
    NotificationDirector& director = *m_Application.m_Director;
    const auto notices = std::make_shared<NotificationLayer>(m_Application.m_Director, NOTIFICATION_FLAG_APP_LAYER);
    notices->SetSize(kWidth, kHeight);
    // The notice layer is never pushed on the stack, so the test does by hand what the stack would
    // otherwise drive: it reports the layer active here and calls CheckForNotification itself.
    director.OnLayerActive(NOTIFICATION_FLAG_APP_LAYER);
    const auto notice = std::make_shared<PartyBoatNotification>(nullptr);
    director.AddNotification(notice);
    director.CheckForNotification(notices.get());
    ASSERT_TRUE(director.IsDisplayingNotification());
    const std::shared_ptr<MenuWidget> boatPage = layer->GetCurrentPage();
    layer->SetupLeaderboard();
    // Three seconds of game time. Both the page object and its state are checked afterwards, which
    // shows that the transition has not even begun, not merely that it has not finished.
    Frames(60);
    EXPECT_EQ(layer->GetCurrentPage(), boatPage);
    EXPECT_EQ(boatPage->GetMenuState(), MenuWidget::MenuStateShown);
    notice->CloseNotification();
    // The director is polled inside the condition, once per frame or more, so that it can notice
    // the closed notice; after that the pending friends page is free to come in.
    ASSERT_TRUE(FramesUntil([&] {
        director.CheckForNotification(notices.get());
        return Shows(layer, false);
    }));
}

TEST_F(PartyBoatTest, TheFriendsPageRanksTheKeepersEntriesWithThePlayersRowSelected)
{
    SetFriends(3);
    const std::shared_ptr<PartyBoatLayer> layer = OpenAtRest();
    m_Telemetry.clear();
    Press(layer, "BTN_NEIGHBOURS");
    ASSERT_TRUE(FramesUntil([&] { return Shows(layer, false); }));
    const std::shared_ptr<UIList> list = layer->GetFriendsList();
    ASSERT_NE(list, nullptr);
    // Three friends and the player make four rows. Row identifiers carry the place counted from 1,
    // so the player is LEADERBOARD_ENTRY_4.
    ASSERT_EQ(list->GetItemCount(), 4u);
    const auto player = std::dynamic_pointer_cast<UIListItem>(list->GetSelectedItem());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetIdentifier(), Symbol("LEADERBOARD_ENTRY_4"));
    EXPECT_EQ(Text(player, "TEXT_POSITION"), L"4");
    const auto first = list->FindListItem(Symbol("LEADERBOARD_ENTRY_1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Text(first, "TEXT_NAME"), L"Friend 3");
    EXPECT_EQ(Text(first, "TEXT_LEVEL"), L"12");
    EXPECT_FALSE(first->IsEnabled()) << "only the player's row takes taps";
    EXPECT_TRUE(player->IsEnabled());
    EXPECT_EQ(TelemetryTypes(), std::vector<int>({ 1792 }));
    // Back builds the boat's page afresh.
    const std::shared_ptr<MenuWidget> friendsPage = layer->GetCurrentPage();
    Press(layer, "BTN_BACK");
    ASSERT_TRUE(FramesUntil([&] { return Shows(layer, true); }));
    // Comparing with the friends page alone shows that Back brought in a different page object,
    // while Shows has already confirmed that it is the boat's.
    EXPECT_NE(layer->GetCurrentPage(), friendsPage);
}

TEST_F(PartyBoatTest, SharesAndInvitesLeaveThePageStartTheirActionAndRebuildIt)
{
    struct Case {
        const char* m_Name;
        int m_Friends;
        bool m_Twitter;
        const char* m_Button;
        const char* m_Kind; // nullptr: no action starts
        std::wstring m_Text;
        std::string m_Picture;
        std::vector<int> m_TelemetryOnSuccess;
    };
    // Fills the first occurrence of each placeholder. Passing L"{0}" as its own value leaves that
    // placeholder in the text, which is how the Facebook captions are expected to be sent; the
    // tweets expect XXXXXX in its place.
    auto fill = [](const char* id, const std::wstring& zero, const std::wstring& one, const std::wstring& two) {
        std::wstring text = Localized(id);
        for (const auto& [key, value] : { std::pair<std::wstring, std::wstring>(L"{0}", zero), { L"{1}", one },
                                          { L"{2}", two } })
            if (const size_t at = text.find(key); at != std::wstring::npos)
                text.replace(at, key.size(), value);
        return text;
    };
    // The player ranks below all friends, so the place is the friend count plus one: 19 friends
    // give place 20 and picture 20.png, while 20 friends give place 21 and max.png. Without
    // friends the texts ending in _SINGLE are used, with place 1.
    const Case cases[] = {
        { "a post at place 20", 19, true, "BTN_SHARE_FACEBOOK", "post",
          fill("STRING_LEADERBOARD_SHARE_FACEBOOK_CAPTION", L"{0}", L"20", L"20"), "http://127.0.0.1/fb/leaderboard/20.png",
          { 1793, 80062 } },
        { "a post at place 21", 20, true, "BTN_SHARE_FACEBOOK", "post",
          fill("STRING_LEADERBOARD_SHARE_FACEBOOK_CAPTION", L"{0}", L"21", L"21"), "http://127.0.0.1/fb/leaderboard/max.png",
          { 1793, 80062 } },
        { "a post without friends", 0, true, "BTN_SHARE_FACEBOOK", "post",
          fill("STRING_LEADERBOARD_SHARE_FACEBOOK_CAPTION_SINGLE", L"{0}", L"1", L"1"),
          "http://127.0.0.1/fb/leaderboard/1.png", { 1793, 80062 } },
        { "a tweet", 2, true, "BTN_SHARE_TWITTER", "tweet",
          fill("STRING_LEADERBOARD_SHARE_TWITTER_TEXT", L"XXXXXX", L"3", L"3"), "", { 1793 } },
        { "a tweet without friends", 0, true, "BTN_SHARE_TWITTER", "tweet",
          fill("STRING_LEADERBOARD_SHARE_TWITTER_TEXT_SINGLE", L"XXXXXX", L"1", L"1"), "", { 1793 } },
        { "no tweet without an account", 2, false, "BTN_SHARE_TWITTER", nullptr, L"", "", {} },
        { "a tweeted invitation", 2, true, "BTN_INVITE_TWITTER", "tweet", Localized("STRING_ONLINE_INVITE_TWITTER"), "",
          { 1780 } },
        { "no tweeted invitation without an account", 2, false, "BTN_INVITE_TWITTER", nullptr, L"", "", {} },
        { "an invitation", 2, true, "BTN_INVITE_FACEBOOK", "invite", L"", "", { 1780, 80062 } },
    };
    for (const Case& c : cases) {
        // Each case runs once per result. For cases that start no action the result changes
        // nothing, and the expected telemetry is empty both times.
        for (const OnlineAction_Result result : { OnlineAction_Result_Succeeded, OnlineAction_Result_Cancelled }) {
            SCOPED_TRACE(std::string(c.m_Name) + (result == OnlineAction_Result_Succeeded ? ", sent" : ", cancelled"));
            SetFriends(c.m_Friends);
            m_Manager.m_TwitterAvailable = c.m_Twitter;
            const std::shared_ptr<PartyBoatLayer> layer = OpenAtRest();
            const std::shared_ptr<MenuWidget> page = layer->GetCurrentPage();
            m_Manager.m_Started.clear();
            // Cleared after the screen has opened, so the telemetry of the visit does not end up
            // in the list compared below.
            m_Telemetry.clear();
            Press(layer, c.m_Button);
            EXPECT_TRUE(m_Manager.m_Started.empty()) << "the action waits for the page to leave";
            // The page must also be a different object, because the old page is a boat's page too
            // and could satisfy Shows by itself. This holds for the cases without an action as
            // well: the page is rebuilt even when nothing was started.
            ASSERT_TRUE(FramesUntil([&] { return Shows(layer, true) && layer->GetCurrentPage() != page; }));
            if (!c.m_Kind) {
                EXPECT_TRUE(m_Manager.m_Started.empty());
            } else {
                ASSERT_EQ(m_Manager.m_Started.size(), 1u);
                const BoatManager::Started& started = m_Manager.m_Started[0];
                EXPECT_EQ(started.m_Kind, c.m_Kind);
                EXPECT_EQ(started.m_Text, c.m_Text);
                EXPECT_EQ(started.m_Picture, c.m_Picture);
                if (started.m_Kind == "post") {
                    EXPECT_EQ(started.m_Name, Localized("STRING_LEADERBOARD_SHARE_FACEBOOK_TITLE"));
                }
                // The action ends only after the page has been rebuilt, so its completion reaches
                // a screen whose page is no longer the one that was pressed.
                started.m_Action->End(result);
            }
            const std::vector<int> expected =
                result == OnlineAction_Result_Succeeded ? c.m_TelemetryOnSuccess : std::vector<int>();
            EXPECT_EQ(TelemetryTypes(), expected);
            if (c.m_Kind && std::string(c.m_Button).find("INVITE") != std::string::npos &&
                result == OnlineAction_Result_Succeeded) {
                EXPECT_EQ(m_Telemetry[0].m_Value1, std::string(c.m_Kind) == "invite" ? L"BTN_FACEBOOK" : L"BTN_TWITTER");
                EXPECT_EQ(m_Telemetry[0].m_Value2, L"004");
            }
            // Removed directly, since uncollected gifts can keep the back button shut. The next
            // pass adds a fresh layer and expects to find only that one.
            m_Game->RemoveMenuLayer(layer.get());
            Frames(2);
        }
    }
}

// The notice's buttons open the screen without an update; the screen takes
// the notice's hold on the boat's pack, which stays loaded when the notice
// goes, and the friends button turns an open screen to its friends page.
TEST_F(PartyBoatTest, TheNoticeOpensTheScreenWithItsPackAndTurnsItToTheFriends)
{
    const auto notice = std::make_shared<PartyBoatNotification>(nullptr);
    ASSERT_STREQ(notice->GetTexturePack().GetPackID().c_str(), PartyBoatLayer::s_TexturePackPath);
    notice->OpenPartyBoat();
    const std::shared_ptr<PartyBoatLayer> layer = Open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetSource(), "MsgBox:PARTYBOAT");
    EXPECT_STREQ(layer->GetTexturePack().GetPackID().c_str(), PartyBoatLayer::s_TexturePackPath);
    // The constructor that takes the notice's reference moves the hold and does not share it: the
    // notice is left with an empty pack ID while the screen has the path.
    EXPECT_TRUE(notice->GetTexturePack().GetPackID().empty()) << "the screen holds the pack now";
    ASSERT_TRUE(FramesUntil([&] { return Shows(layer, true); }));
    EXPECT_TRUE(m_Manager.m_Started.empty()) << "no leaderboard update from the notice";

    // A second notice while the screen is open must not add another menu. It reuses the open layer
    // and builds the friends page on it, so the count stays at 1.
    const auto friends = std::make_shared<PartyBoatNotification>(nullptr);
    friends->OpenLeaderboard();
    EXPECT_EQ(m_Game->GetOpenMenuCount(), 1);
    ASSERT_TRUE(FramesUntil([&] { return Shows(layer, false); }));
}

// The shipped gift data asks for 0, 1, 3, 5 and 10 friends.
TEST_F(PartyBoatTest, GiftsOpenByTheFriendCountAndTheBackButtonWaitsForThem)
{
    SetFriends(2);
    const std::shared_ptr<PartyBoatLayer> layer = OpenAtRest();
    EXPECT_EQ(layer->GetAvailableGifts(), std::vector<int>({ 0, 1 }));
    const std::shared_ptr<MenuWidget> page = layer->GetCurrentPage();
    // The friend counts that the last three gifts ask for. Nodes are numbered from 1 and gift
    // indices from 0, so GIFT3 is index 2. The text names the full count and not the number still
    // missing: with 2 friends, GIFT3 says 3, not 1.
    const int locks[] = { 3, 5, 10 };
    for (int gift = 3; gift <= 5; ++gift) {
        const auto node = page->GetCastNodeNoCreate<LayoutWidget>(CString(("GIFT" + std::to_string(gift)).c_str()));
        ASSERT_NE(node, nullptr);
        const auto locked = node->GetCastNodeNoCreate<TextBox>(CString("LOCKED"));
        ASSERT_NE(locked, nullptr);
        const String expected = StringHelper::GetInstance().IntToString(locks[gift - 3],
                                                                        Symbol("STRING_ONLINE_GIFT_LOCKED_FRIENDS"));
        EXPECT_EQ(Text(locked, "TEXT"), std::wstring(expected.c_str())) << gift;
    }
    const auto back = page->GetCastNodeNoCreate<UIButton>(CString("BTN_BACK"));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->IsEnabled());
}

// The reward types are matched by name against the shipped data's enum.
TEST_F(PartyBoatTest, TheFirstCollectionPaysTheInitialRewardThenTheChancesDecide)
{
    serialization::Database database;
    serialization::Object gift = database.CreateObject();
    gift.Set<int32_t>("initial_gift_type", 1);
    gift.Set<int32_t>("initial_gift_value", 7);
    serialization::Array chances =
        gift.GetOrCreateArray("chances", serialization::FieldType(serialization::TYPE_OBJECT, 0), 3);
    // Negative and zero weights must not take part in the draw. That leaves the third entry alone
    // with weight 4, so each draw pays 100 + 2 = 102 even though the choice is random.
    const int weights[] = { -5, 0, 4 };
    for (int i = 0; i < 3; ++i) {
        serialization::Object chance = chances.GetOrCreateObject(i);
        chance.Set<int32_t>("chance", weights[i]);
        chance.Set<int32_t>("type", 1);
        chance.Set<int32_t>("value", 100 + i);
    }
    serialization::Object unknownType = database.CreateObject();
    unknownType.Set<int32_t>("initial_gift_type", 9);
    unknownType.Set<int32_t>("initial_gift_value", 3);
    serialization::EnumLayout names;
    names.Add("Zebcoins", PartyBoatLayer::GiftType_Zebcoins);
    names.Add("Lifepoints", PartyBoatLayer::GiftType_Lifepoints);
    // Ties the code's reward types to the data's enum by name. The numbers stored in the gift
    // objects are the data's own and are translated through this, so the two sides need not share
    // the same numbering.
    const serialization::BoundEnumLayout types(names, GetSocialGiftDatabase().GetEnum("GiftType"));
    struct Case {
        const char* m_Name;
        serialization::Object m_Gift;
        bool m_Unlocked;
        int m_Type;
        int m_Amount;
    };
    // Missing data leaves the record at its defaults, Zebcoins and 0. A type that matches no name
    // falls back to Zebcoins but still takes its amount, so the last case pays 3.
    const Case cases[] = {
        { "first collection", gift, false, PartyBoatLayer::GiftType_Lifepoints, 7 },
        // Only the positive weight can win.
        { "later collection", gift, true, PartyBoatLayer::GiftType_Lifepoints, 102 },
        { "a gift the data lacks", serialization::Object(), false, PartyBoatLayer::GiftType_Zebcoins, 0 },
        { "a gift without chances", serialization::Object(), true, PartyBoatLayer::GiftType_Zebcoins, 0 },
        { "a type no name matches", unknownType, false, PartyBoatLayer::GiftType_Zebcoins, 3 },
    };
    for (const Case& c : cases)
        for (int draw = 0; draw < 20; ++draw) {
            // A new record for each draw, so that a value left over from an earlier draw cannot
            // hide a field that CalculateGift failed to set. The twenty draws are there for the
            // random case; the others give the same answer each time.
            PartyBoatLayer::GiftData data;
            PartyBoatLayer::CalculateGift(c.m_Gift, types, c.m_Unlocked, data);
            EXPECT_EQ(data.m_Type, c.m_Type) << c.m_Name;
            EXPECT_EQ(data.m_Amount, c.m_Amount) << c.m_Name;
        }
}

// Takes the gift's index from 0 and looks up the node numbered from 1, so index 0 is GIFT1.
// Returns null when the node or its button is missing.
std::shared_ptr<GiftWidget> GiftButton(const std::shared_ptr<PartyBoatLayer>& layer, int index)
{
    const auto node =
        layer->GetCurrentPage()->GetCastNodeNoCreate<LayoutWidget>(CString(("GIFT" + std::to_string(index + 1)).c_str()));
    return node ? node->GetCastNodeNoCreate<GiftWidget>(CString("BTN_GIFT")) : nullptr;
}

// A press and release on the gift, in its own coordinates.
void Tap(GiftWidget& gift, float x, float y)
{
    gift.OnEvent(PointerPressEvent(x, y, 0));
    gift.OnEvent(PointerReleaseEvent(x, y, 0));
}

// The shipped data's first three gifts pay 500 Zebcoins, 2 lifestyle points
// and 1,500 Zebcoins the first time.
TEST_F(PartyBoatTest, ACycleIsScheduledAtItsFirstCollectionAndEndsWithItsLast)
{
    // With the clock fixed, the countdown stays the same between taps and frames, so it can be
    // compared exactly below.
    Time::Get().SetFixedNowUTC(1700000000);
    SetFriends(3);
    const std::shared_ptr<PartyBoatLayer> layer = OpenAtRest();
    ASSERT_EQ(layer->GetAvailableGifts(), std::vector<int>({ 0, 1, 2 }));
    SaveGameSocialGifts& gifts = m_Save->GetSocialGifts();
    const int money = m_Save->GetMoney();
    const int points = m_Save->GetLifestylePoints();

    // Released outside, the gift stays.
    const std::shared_ptr<GiftWidget> first = GiftButton(layer, 0);
    ASSERT_NE(first, nullptr);
    first->OnEvent(PointerPressEvent(2.0f, 2.0f, 0));
    first->OnEvent(PointerReleaseEvent(-50.0f, -50.0f, 0));
    EXPECT_EQ(layer->GetAvailableGifts().size(), 3u);
    first->OnEvent(PointerCancelEvent(-50.0f, -50.0f, 0));

    int countdown = -1;
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const std::shared_ptr<GiftWidget> gift = GiftButton(layer, index);
        ASSERT_NE(gift, nullptr);
        Tap(*gift, 2.0f, 2.0f);
        // The cycle counts as used from the first collection on, although the page still offers
        // the other two gifts until they are tapped.
        EXPECT_FALSE(gifts.IsSocialGiftAvailable());
        if (index == 0)
            countdown = gifts.GetSocialGiftCountdownSeconds();
        EXPECT_EQ(gifts.GetSocialGiftCountdownSeconds(), countdown) << "later collections leave the next cycle";
        // The unlocked mark is what makes CalculateGift draw from the weighted chances next time
        // instead of paying the initial reward.
        EXPECT_TRUE(gifts.GetSocialGiftUnlocked(index));
    }
    EXPECT_GT(countdown, 0);
    // Gifts 0 and 2 pay 500 + 1500 = 2000 in money; gift 1 pays the 2 lifestyle points checked
    // next.
    EXPECT_EQ(m_Save->GetMoney() - money, 2000);
    EXPECT_EQ(m_Save->GetLifestylePoints() - points, 2);
    EXPECT_EQ(m_Engine.GetSaveRequests(), 2) << "the first and the last collection save";
    EXPECT_TRUE(layer->GetAvailableGifts().empty());
    EXPECT_FALSE(layer->AreGiftsReady());
    const std::shared_ptr<MenuWidget> page = layer->GetCurrentPage();
    EXPECT_TRUE(page->GetCastNodeNoCreate<UIButton>(CString("BTN_BACK"))->IsEnabled());
    const String timer = StringHelper::GetInstance().TimerStringSingleCharFormat(countdown);
    std::wstring expected = Localized("STRING_ONLINE_MSG_COLLECTGIFTS");
    expected.replace(expected.find(L"{0}"), 3, std::wstring(timer.c_str()));
    // One frame lets the page write its countdown text. The clock is fixed, so the text still
    // matches the countdown read after the first tap.
    Frames(1);
    EXPECT_EQ(Text(page, "TEXT_TIME"), expected);

    // A cycle that comes due while the page shows is offered on it.
    gifts.ForceSocialGift();
    // The page notices the new cycle during its own updates. All three gifts return because there
    // are still three friends, and they appear on the same page object without a transition, which
    // shuts the back button again.
    ASSERT_TRUE(FramesUntil([&] { return layer->GetAvailableGifts().size() == 3u; }));
    EXPECT_EQ(layer->GetCurrentPage(), page);
    EXPECT_FALSE(page->GetCastNodeNoCreate<UIButton>(CString("BTN_BACK"))->IsEnabled());
}

// The town map's buildings, each of the one type the test gives it, and the
// friend count the boat's counter shows.
class BoatTownMap final : public ITownMapScene {
public:
    BoatTownMap() { Install(this); }
    ~BoatTownMap() override { Install(nullptr); }
    // Here a building is the address of a std::string holding its type, cast to MapObject. Only
    // pointers made that way may be given to this scene, and nothing may read them as real map
    // objects.
    static const std::string& TypeOf(const MapObject* building) { return *reinterpret_cast<const std::string*>(building); }
    bool IsType(const MapObject* building, const Symbol& type) const override
    {
        return building && TypeOf(building) == type.c_str();
    }
    Symbol GetBuildingID(const MapObject* building) const override
    {
        return building ? Symbol(TypeOf(building).c_str()) : Symbol();
    }
    // Separate from the online manager's count, which stays 0 in the icon test. A 6 on the icon
    // can therefore only have come from the map scene.
    int GetLatestFriendCount() const override { return m_Friends; }
    int m_Friends = 0;
};

// Leaving the screen, by the back button or after a failed update, puts the
// boat's icon on the map in its active mode with the friends counted again;
// the other buildings' icons are left as they were.
TEST_F(PartyBoatTest, LeavingTheScreenRefreshesTheBoatsMapIcon)
{
    BoatTownMap map;
    std::string boat = "OBJECT_MM_PARTYBOAT";
    std::string workplace = "OBJECT_ABSTRACT_WORKPLACE";
    TownMapIconLayer* icons = m_Game->GetTownMapIconLayer();
    ASSERT_NE(icons, nullptr);
    icons->OnEvent(LayerInsertEvent());
    struct Case {
        const char* m_Name;
        bool m_ByBackButton;
    };
    const Case cases[] = { { "the back button", true }, { "a failed update", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Each case starts with new icons in mode None with a count of 0, so the refresh made by
        // the first case cannot satisfy the second.
        icons->RemoveTownMapIcons();
        map.m_Friends = 0;
        auto boatIcon = std::make_shared<TownMapIcon>(nullptr);
        boatIcon->SetMapObject(reinterpret_cast<MapObject*>(&boat));
        auto otherIcon = std::make_shared<TownMapIcon>(nullptr);
        otherIcon->SetMapObject(reinterpret_cast<MapObject*>(&workplace));
        // The workplace goes in first, so a lookup that simply took the first icon would return
        // the wrong one and fail the check below.
        icons->AddTownMapIcon(otherIcon);
        icons->AddTownMapIcon(boatIcon);
        ASSERT_EQ(icons->GetIconWithObjectType(Symbol(OBJECT_MM_PARTYBOAT)), boatIcon);

        std::shared_ptr<PartyBoatLayer> layer;
        if (c.m_ByBackButton) {
            layer = OpenAtRest();
            while (!layer->GetAvailableGifts().empty())
                layer->OnGiftCollected({ {}, PartyBoatLayer::GiftType_Zebcoins, 0, layer->GetAvailableGifts().front() });
        } else {
            m_Manager.m_Started.clear();
            PartyBoatLayer::ShowPartyBoatLayer("Map Icon");
            ASSERT_TRUE(FramesUntil([&] { return !m_Manager.m_Started.empty(); }));
        }
        // Friends made while the screen was open.
        map.m_Friends = 6;
        // The map already reports 6 friends, yet the icon still shows 0: the count is read again
        // on leaving the screen, not while it is open.
        EXPECT_EQ(boatIcon->GetMode(), TownMapIcon::None);
        EXPECT_EQ(boatIcon->GetZebCount(), 0);
        if (c.m_ByBackButton)
            Press(layer, "BTN_BACK");
        else
            m_Manager.m_Started[0].m_Action->End(OnlineAction_Result_Cancelled);
        ASSERT_TRUE(FramesUntil([&] { return Open() == nullptr; }));
        EXPECT_EQ(boatIcon->GetMode(), TownMapIcon::Active);
        EXPECT_EQ(boatIcon->GetZebCount(), 6);
        EXPECT_EQ(otherIcon->GetMode(), TownMapIcon::None);
    }
}

} // namespace
} // namespace qf::app
