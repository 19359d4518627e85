// The social screens' notices take their place in the queue by kind,
// priority and flags: the photo dialog over the game, the party boat's
// notice pre-empting lower notices. The friend notices choose their rank
// texts and gift tiers; the party boat's gift takes a press only over it.
#include "social/ui/GiftWidget.h"
#include "social/ui/PartyBoatNotification.h"
#include "social/ui/ScreenshotDialog.h"

#include "qf/PointerEvent.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "network/OnlineManager.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "social/LeaderboardKeeper.h"
#include "social/ui/SocialGiftData.h"
#include "symbols/UpdatableDatabase.h"
#include "toolkit/UIButton.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Builds the social notices and the gift widget in code and checks what they report, which
// children they show and how they answer pointer events. Most tests are a table of cases and one
// loop that compares, with the case named in the failure message. The notice set-ups depend on
// process-wide state, namely the mounted files, the gift data set and the plain friend count, so
// their test puts these in place before its first case. The gift tests send events straight to the
// widget and read back clicks, clips and the enabled flag.
TEST(SocialNotifications, EachNoticeHasItsKindPriorityAndFlags)
{
    struct Case {
        const char* name;
        std::shared_ptr<NotificationWidget> widget;
        NotificationType type;
        NotificationPriority priority;
        uint16_t flags;
    };
    // The expected numbers are written as literals, so the test also fails when a value changes
    // through a constant that the widgets share.
    const Case cases[] = {
        { "party boat", std::make_shared<PartyBoatNotification>(nullptr), 19, 100, 0x65 },
        { "screenshot", std::make_shared<ScreenshotDialog>(nullptr), 17, 0, 0x68 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.widget->GetNotificationType(), c.type) << c.name;
        EXPECT_EQ(c.widget->GetPriority(), c.priority) << c.name;
        EXPECT_EQ(c.widget->GetFlags(), c.flags) << c.name;
    }
}

// The notice is shown by the application's notification layer: a notice
// that shares no layer would wait in the queue for good.
TEST(PartyBoatNotification, TheApplicationLayerShowsIt)
{
    const auto director = std::make_shared<NotificationDirector>();
    const auto layer = std::make_shared<NotificationLayer>(director, NOTIFICATION_FLAG_APP_LAYER);
    layer->SetSize(400, 300);
    director->OnLayerActive(NOTIFICATION_FLAG_APP_LAYER);
    const auto notice = std::make_shared<PartyBoatNotification>(nullptr);
    director->AddNotification(notice);
    // No frame loop runs here, so the test asks for the check itself, after the layer is active
    // and the notice is queued.
    director->CheckForNotification(layer.get());
    EXPECT_EQ(director->GetDisplayedNotification(), notice);
}

// The friend flag picks one of the two stems, and the difference picks the ending: 1 gives
// _SINGLE, while 2 and 5 give _MULTIPLE. With a named friend and a difference of 5, the first stem
// ends in _MULTIPLE.
TEST(PartyBoatNotification, RankTextKeyFollowsTheFriendAndTheDifference)
{
    constexpr const char* named = "STRING_ONLINE_MSG_LEADERBOARD_UP_AND_PASS_FRIEND";
    constexpr const char* plain = "STRING_ONLINE_MSG_LEADERBOARD_UP";
    struct Case {
        bool named;
        int difference;
        const char* key;
    };
    const Case cases[] = {
        { true, 1, "STRING_ONLINE_MSG_LEADERBOARD_UP_AND_PASS_FRIEND_SINGLE" },
        { false, 2, "STRING_ONLINE_MSG_LEADERBOARD_UP_MULTIPLE" },
        { false, 1, "STRING_ONLINE_MSG_LEADERBOARD_UP_SINGLE" },
        { true, 5, "STRING_ONLINE_MSG_LEADERBOARD_UP_AND_PASS_FRIEND_MULTIPLE" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(PartyBoatNotification::GetMessageFormat(named, plain, c.named, c.difference).c_str(), c.key)
            << c.named << " " << c.difference;
}

// A gift counts as unlocked when its tier lies above the friend count before the new friends and
// not above the count now. With 4 friends, 2 of them new, the count went from 2 to 4 and passed
// the tier at 3; the next reward is the lowest tier above 4, which is 5. With 12 friends, 1 of
// them new, no tier lies between 11 and 12, and -1 says that none is left.
TEST(PartyBoatNotification, GiftTiersTellTheUnlockedGiftAndTheNextOne)
{
    struct Case {
        const char* name;
        std::vector<int> tiers;
        int friends;
        int newFriends;
        bool unlocked;
        int next;
    };
    const Case cases[] = {
        { "the new friends reach the gift at 3", { 0, 3, 5, 10 }, 4, 2, true, 5 },
        { "no new friend unlocks nothing", { 0, 3, 5, 10 }, 4, 0, false, 5 },
        { "the fifth friend reaches the gift at 5", { 0, 3, 5, 10 }, 5, 1, true, 10 },
        { "every tier reached", { 0, 3, 5, 10 }, 12, 1, false, -1 },
        { "the last tier just reached", { 0, 3, 5, 10 }, 10, 3, true, -1 },
        { "no gifts", {}, 4, 2, false, -1 },
    };
    for (const Case& c : cases) {
        // Each case gets a database of its own, so gifts from a longer tier list cannot remain in
        // a shorter one.
        serialization::Database database;
        serialization::Object root = database.CreateObject();
        serialization::Array gifts = root.GetOrCreateArray(
            "giftArray", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(c.tiers.size()));
        for (int i = 0; i < int(c.tiers.size()); ++i)
            gifts.GetOrCreateObject(i).Set("friends_required", c.tiers[size_t(i)]);
        // The gifts are read back through GetArray, the same way GetSocialGiftArray hands them
        // out, so the test also covers the field names.
        const PartyBoatNotification::GiftTiers found =
            PartyBoatNotification::FindGiftTiers(root.GetArray("giftArray"), c.friends, c.newFriends);
        EXPECT_EQ(found.m_Unlocked, c.unlocked) << c.name;
        EXPECT_EQ(found.m_NextReward, c.next) << c.name;
    }
    // A missing data set reads as no gifts.
    EXPECT_EQ(PartyBoatNotification::FindGiftTiers(serialization::Array(), 4, 2).m_NextReward, -1);
}

// The gift data set as the game ships it, whatever the program's earlier
// tests loaded.
void LoadShippedGiftData()
{
    VFS* vfs = VFS::GetVFS();
    // Mounts left by earlier tests are dropped first, and the reload comes last because its path
    // lies under the new /published mount.
    vfs->Clear();
    vfs->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    ASSERT_TRUE(GetSocialGiftDatabase().Reload(CString("/published/data/social_gifts.sb")));
}

// Returns the node it was given so that naming and appending fit in one expression; the identifier
// is what GetNode later finds the child by.
std::shared_ptr<scene2d_new::Node> Named(std::shared_ptr<scene2d_new::Node> node, const char* name)
{
    node->SetIdentifier(qf::Symbol(name));
    return node;
}

// A notice with the continue and party boat buttons and three rank boxes,
// made in code: with no party boat open it offers the boat, and each set-up
// hides the boxes it does not use and chooses its display sound.
TEST(PartyBoatNotification, SetupsShowTheirBoxesButtonsAndSound)
{
    LoadShippedGiftData();
    // The new friends case counts on this zero: its gift tier at 0 is reached and the next one
    // asks for 1, so the next reward text shows and the maximum text is hidden.
    OnlineManager::SetPlainFriendCount(0);
    // The set-ups receive this entry by pointer or reference and the lambdas capture it by
    // reference, so it must outlive the loop over the cases.
    const LeaderboardEntry passed(2, L"Ada", false, nimbox::LeaderboardStat());
    struct Case {
        const char* name;
        std::function<void(PartyBoatNotification&)> setup;
        std::vector<const char*> hidden;
        const char* sound;
    };
    // A case lists only the nodes that must be hidden; the others in the node list must be
    // visible. The summary hides just the alternative continue button and expects an empty display
    // sound.
    const Case cases[] = {
        { "rank up", [&](PartyBoatNotification& n) { n.SetupRankUp(3, 2, &passed); },
          { "RANK_DOWN", "RANK_CURRENT", "BTN_CONTINUE_ALT" }, "SOUND_UI_GENERIC_LEADERBOARDNOTIFICATIONPOSITIVE" },
        { "rank down", [&](PartyBoatNotification& n) { n.SetupRankDown(2, 4, nullptr); },
          { "RANK_UP", "RANK_CURRENT", "BTN_CONTINUE_ALT" }, "SOUND_UI_GENERIC_LEADERBOARDNOTIFICATIONNEGATIVE" },
        { "overtake", [&](PartyBoatNotification& n) { n.SetupOvertake(2, passed, false); },
          { "RANK_UP", "RANK_DOWN", "BTN_CONTINUE_ALT" }, "SOUND_UI_GENERIC_LEADERBOARDNOTIFICATIONPOSITIVE" },
        // The shipped gifts ask for 0, 1, 3, 5 and 10 friends: two new
        // friends of none reach the first, and the next needs one.
        { "new friends", [&](PartyBoatNotification& n) { n.SetupNewFriends(2); },
          { "TEXT_MAXREWARD", "BTN_CONTINUE_ALT" }, "SOUND_UI_GENERIC_NEWNEIGHBOURNOTIFICATION" },
        { "summary", [&](PartyBoatNotification& n) { n.Setup(4); }, { "BTN_CONTINUE_ALT" }, "" },
    };
    // These names serve both to create the children and to check them. A name that appears only in
    // a case's hidden list would not be checked, so a new one has to be added here too.
    const char* nodes[] = { "BTN_CONTINUE", "BTN_CONTINUE_ALT", "BTN_PARTYBOAT", "BTN_NEIGHBOURS", "RANK_PREVIOUS",
                            "RANK_UP", "RANK_DOWN", "RANK_CURRENT", "GIFT", "TEXT_NEXTREWARD", "TEXT_MAXREWARD" };
    for (const Case& c : cases) {
        // A new notice for each case keeps boxes hidden by one set-up from staying hidden in the
        // next.
        auto notice = std::make_shared<PartyBoatNotification>(nullptr);
        for (const char* node : nodes) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test: BTN_PARTYBOAT becomes a button and RANK_UP a plain layout widget. The explicit
            // cast gives both branches of the conditional one pointer type.
            std::shared_ptr<scene2d_new::Node> child =
                std::string(node).rfind("BTN_", 0) == 0 ? std::shared_ptr<scene2d_new::Node>(std::make_shared<UIButton>(nullptr))
                                                        : std::make_shared<LayoutWidget>(nullptr);
            notice->AppendChild(Named(child, node));
        }
        // The set-up runs after the children are attached, because it shows and hides children
        // that must already be there.
        c.setup(*notice);
        for (const char* node : nodes) {
            // The names are compared as strings; comparing the two character pointers would
            // compare addresses.
            const bool hidden = std::find_if(c.hidden.begin(), c.hidden.end(), [node](const char* h) {
                                    return std::string(h) == node;
                                }) != c.hidden.end();
            EXPECT_EQ(notice->GetNode(CString(node))->GetVisible(), !hidden) << c.name << " " << node;
        }
        EXPECT_STREQ(notice->GetDisplaySound().c_str(), c.sound) << c.name;
    }
}

// A child that records the clips the gift plays on it.
class ClipRecorder : public scene2d_new::Node {
public:
    // Only the clip's name is kept, in the order of the calls, so a test can compare the whole
    // sequence.
    bool SetAnimation(qf::Symbol name, float, bool, float) override
    {
        m_Clips.emplace_back(name.c_str());
        return true;
    }
    std::vector<std::string> m_Clips;
};

// The gift remembers which pointer pressed it, and only that pointer's release decides. Its bounds
// are 100 by 60: pointer 3 pressing at (10, 10) and releasing at (12, 11) collects and disables
// it, while a release at x = 150 lies outside and returns it to IDLE. A release by pointer 4
// changes nothing, and after a cancel the release of pointer 3 no longer counts.
TEST(GiftWidget, OnlyAReleaseOverThePressedGiftCollects)
{
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<Event>> events;
        int clicks;
        std::vector<std::string> clips;
        bool enabledAfter;
    };
    const Case cases[] = {
        { "press and release over it",
          { std::make_shared<PointerPressEvent>(10.f, 10.f, 3), std::make_shared<PointerReleaseEvent>(12.f, 11.f, 3) },
          1, { "PRESSING", "ACTIVE" }, false },
        { "released outside",
          { std::make_shared<PointerPressEvent>(10.f, 10.f, 3), std::make_shared<PointerReleaseEvent>(150.f, 10.f, 3) },
          0, { "PRESSING", "IDLE" }, true },
        { "another pointer's release",
          { std::make_shared<PointerPressEvent>(10.f, 10.f, 3), std::make_shared<PointerReleaseEvent>(10.f, 10.f, 4) },
          0, { "PRESSING" }, true },
        { "cancelled",
          { std::make_shared<PointerPressEvent>(10.f, 10.f, 3), std::make_shared<PointerCancelEvent>(10.f, 10.f, 3),
            std::make_shared<PointerReleaseEvent>(10.f, 10.f, 3) },
          0, { "PRESSING", "IDLE" }, true },
        { "pressed outside", { std::make_shared<PointerPressEvent>(-3.f, 10.f, 3) }, 0, {}, true },
    };
    for (const Case& c : cases) {
        auto gift = std::make_shared<GiftWidget>(nullptr);
        gift->SetBounds(BaseRectangle<int> { 0, 0, 100, 60 });
        auto child = std::make_shared<ClipRecorder>();
        gift->AppendChild(child);
        // The gift has two children here, but only the clips of the first are compared.
        gift->AppendChild(std::make_shared<ClipRecorder>());
        int clicks = 0;
        gift->SetClickHandler([&clicks] { ++clicks; });
        // The events go in table order to the widget itself, so no dispatcher filters out those
        // that lie outside its bounds.
        for (const std::shared_ptr<Event>& event : c.events)
            gift->OnEvent(*event);
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_EQ(child->m_Clips, c.clips) << c.name;
        EXPECT_EQ(gift->IsEnabled(), c.enabledAfter) << c.name;
    }
}

// Walks one gift through press, collection, reset and a second press.
TEST(GiftWidget, ResetStateMakesACollectedGiftPressableAgain)
{
    auto gift = std::make_shared<GiftWidget>(nullptr);
    gift->SetBounds(BaseRectangle<int> { 0, 0, 100, 60 });
    auto child = std::make_shared<ClipRecorder>();
    gift->AppendChild(child);
    EXPECT_FALSE(gift->OnEvent(PointerPressEvent(5.f, 5.f, 1))) << "no handler: the press is not consumed";
    gift->SetClickHandler([] {});
    // The press before the handler was set returned false but was still remembered, so this
    // release by the same pointer 1 collects the gift and leaves it disabled.
    gift->OnEvent(PointerReleaseEvent(5.f, 5.f, 1));
    EXPECT_FALSE(gift->IsEnabled());
    gift->ResetState();
    EXPECT_TRUE(gift->IsEnabled());
    // -1 means that no pointer is holding the gift, so a new press by another pointer can start.
    EXPECT_EQ(gift->GetPressingPointer(), -1);
    EXPECT_EQ(child->m_Clips.back(), "IDLE");
    EXPECT_TRUE(gift->OnEvent(PointerPressEvent(5.f, 5.f, 2)));
}

} // namespace
} // namespace qf::app
