// The overlay's News and profile screens in the booted game, logged in to the
// dev services' test identity from its fixture root, each driven where its
// player would touch it: the stories paged to their end with the texts the
// rows show, a friend request accepted in the invites tab, and a real name
// saved in the settings and shown again by the reopened profile.
#include "ProgramGame.h"
#include "TestProcess.h"
#include "TestSupport.h"

#include "zorb/core/SwitchboardCalls.h"
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/ui/KOTANUIMainViewController.h"
#include "zorb/ui/KOTAN_CommonUserCell.h"
#include "zorb/ui/KOTAN_NewsFeedSuperCell.h"
#include "zorb/ui/KOTAN_NewsViewController.h"
#include "zorb/ui/KOTAN_AutoSizeLabel.h"
#include "zorb/ui/KOTAN_ProfileInfoCells.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingTextCells.h"
#include "zorb/ui/KOTAN_ProfileSettingsViewController.h"
#include "zorb/ui/KOTAN_ProfileViewController.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Label.h"
#include "viewkit/TableView.h"
#include "viewkit/TextField.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Three tests each boot a game in a child process of their own, over a fresh copy of the logged-in
// fixture root, and start it on a link that leads to one overlay screen. From there they work by
// polling: RunUntil passes the game along until the current screen's controller reports the wanted
// state, and only then does the test call that controller's methods. Screens are looked up anew
// through NewsProfileCurrent after a wait, so no controller pointer is carried from one screen
// state to the next. Two tests also ask the dev services directly, to tell a stored change from
// one merely displayed.
constexpr std::chrono::seconds kNewsProfileLimit { 180 };
constexpr int kNewsProfileNewsScreen = 1;
constexpr int kNewsProfileProfileScreen = 3;
constexpr int kNewsProfileSettingsScreen = 5;
// Section 0 row of the settings table; opening the editor and saving must name the same row.
constexpr int kNewsProfileRealNameRow = 3;

::zorb::KOTANUIMainViewController* NewsProfileOverlay()
{
    // Null when there is no main controller or it is of another kind, which NewsProfileCurrent
    // takes as not shown yet.
    return dynamic_cast<::zorb::KOTANUIMainViewController*>(::zorb::GetKOTANUIMainViewController());
}

// The game's root made a copy of the logged-in fixture root.
void NewsProfileBoot(const std::string& dir)
{
    std::error_code error;
    // The recursive option brings the subfolders along, and files already at the target are
    // replaced. The error_code overload reports a failure as a value, so it becomes a test failure
    // with its message instead of an exception.
    std::filesystem::copy(ZT_KOTAN_LOGIN_FIXTURE, dir + "/root",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
    ASSERT_FALSE(error) << error.message();
}

// The screen `screenId` as the given kind, once the overlay shows it
// without a loading popup over it.
template <class Screen>
Screen* NewsProfileCurrent(int screenId)
{
    ::zorb::KOTANUIMainViewController* overlay = NewsProfileOverlay();
    if (!overlay || !overlay->isKOTANUIShowing() || overlay->getCurrentScreen() != screenId)
        return nullptr;
    // A matching screen number with a controller of another kind still gives null, so a polling
    // caller simply keeps waiting.
    return dynamic_cast<Screen*>(overlay->currentViewController());
}

// The titles of the error popups queued over the overlay, for a failure's
// message.
std::string NewsProfileErrorTitles()
{
    std::string titles;
    // A null entry still counts and shows as "(none)": a popup titled A followed by a null one
    // gives "A, (none)".
    for (const auto& popup : ::zorb::KOTAN_PopupMessageManager::getSharedInstance()->errors())
        titles += (titles.empty() ? "" : ", ") + (popup ? popup->getPopupTitle() : std::string("(none)"));
    return titles;
}

// A request's answer body from the game's own dev services.
std::string NewsProfileAsk(const zt::ProgramGame& game, const std::string& method, const std::string& target,
                           const std::string& body = "", const std::string& token = "")
{
    // Cutting the seven characters of the scheme leaves host and port, which the last colon
    // separates. The host must be a numeric IPv4 address, since inet_pton looks up no names.
    const std::string address = game.GetServicesURL().substr(std::string("http://").size());
    const size_t colon = address.rfind(':');
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(std::stoi(address.substr(colon + 1))));
    inet_pton(AF_INET, address.substr(0, colon).c_str(), &to.sin_addr);
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::string answer;
    // When the connection fails the answer stays empty and so does the returned body, so the
    // callers' searches for expected text fail.
    if (connect(socket, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0) {
        // Asking the server to close the connection lets the loop below read until the stream
        // ends, without working out the answer's length.
        std::string request = method + " " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
        if (!token.empty())
            request += "AuthToken: " + token + "\r\n";
        // The length is sent for an empty body too, as 0, and the blank line after it ends the
        // request's head.
        request += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE could end the whole test process.
        send(socket, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        for (;;) {
            pollfd wait = {socket, POLLIN, 0};
            // The 30 seconds bound each wait for data, not the whole answer. A timeout leaves the
            // loop with what has arrived so far.
            if (poll(&wait, 1, 30000) <= 0)
                break;
            const ssize_t read = recv(socket, buffer, sizeof(buffer), 0);
            if (read <= 0)
                break;
            answer.append(buffer, static_cast<size_t>(read));
        }
    }
    close(socket);
    // The first blank line ends the answer's head. The status line is dropped with it, so callers
    // judge by the body alone; an answer without a blank line gives an empty string.
    const size_t head = answer.find("\r\n\r\n");
    return head == std::string::npos ? std::string() : answer.substr(head + 4);
}

// The text a story's row shows under its name, whatever kind of row it is.
std::string NewsProfileRowText(const std::shared_ptr<qf::ui::TableViewCell>& cell)
{
    // A missing label reads as empty text. A null cell fails both casts and ends as "(no story
    // row)", so a wrong row shows up as a readable mismatch in the comparison.
    if (auto* story = dynamic_cast<::zorb::KOTAN_CommonUserCell*>(cell.get()))
        return story->mDescLblView() ? ::zorb::KOTAN_Utf8(story->mDescLblView()->text()) : "";
    if (auto* story = dynamic_cast<::zorb::KOTAN_NewsFeedSuperCell*>(cell.get()))
        return story->mDescriptionLblView() ? ::zorb::KOTAN_Utf8(story->mDescriptionLblView()->text()) : "";
    return "(no story row)";
}

// The stories the dev services' feed file holds for the updates tab, in
// their order: all but the challenges, which the invites tab lists.
std::vector<std::string> NewsProfileShippedStories()
{
    rapidjson::Document feeds;
    const std::string text = zt::ReadFile(ZT_SERVER_ANSWERS_DIR "/identity/feeds.json");
    feeds.Parse(text.c_str());
    std::vector<std::string> messages;
    // Text that does not parse leaves the document null, so the list comes back empty and the
    // caller's check of the count catches it.
    if (feeds.IsObject() && feeds.HasMember("newsFeed") && feeds["newsFeed"].IsArray())
        for (const auto& story : feeds["newsFeed"].GetArray())
            if (std::string(story["categoryLabel"].GetString()) != "velora_challenge")
                messages.emplace_back(story["message"].GetString());
    return messages;
}

TEST(ProgramNewsAndProfile, TheUpdatesPageToTheirEndWithTheStoriesTextsInTheRows)
{
    const std::string dir = zt::MakeTempDir("program-news");
    // The overlay's controller and popup manager are reached through process-wide accessors; a
    // child process keeps one test's game from meeting another's.
    zt::RunInChildProcess([&dir] {
        NewsProfileBoot(dir);
        zt::ProgramGame game(dir, {"vnvelora://feeds/updates"});
        ASSERT_TRUE(game.IsReady()) << game.Log();
        using News = ::zorb::KOTAN_NewsViewController;
        // Pages of 20, 20 and 5: the load-more row after each full page,
        // then none.
        const std::vector<std::string> stories = NewsProfileShippedStories();
        // The page steps below are built on this count. A feed of another length stops here at
        // once instead of running a later wait to its limit.
        ASSERT_EQ(stories.size(), 45u);
        for (size_t shown : {20u, 40u, 45u}) {
            SCOPED_TRACE(shown);
            // For 20 and 40 shown stories more is true and the list must hold 21 and 41 entries,
            // the extra one being the load-more row; for 45 it is false and the list holds exactly
            // 45.
            const bool more = shown < stories.size();
            ASSERT_TRUE(game.RunUntil(kNewsProfileLimit, [shown, more] {
                News* news = NewsProfileCurrent<News>(kNewsProfileNewsScreen);
                // The size tells the new page from the old one: after loadMore the list may still
                // hold 21 entries with the load-more row showing, and only 41 ends the second
                // wait.
                return news && news->mFeedTab == 0 && news->getMUpdatesList() &&
                       news->getMUpdatesList()->size() == shown + (more ? 1 : 0) && news->mustShowLoadMore() == more;
            })) << game.Log();
            News* news = NewsProfileCurrent<News>(kNewsProfileNewsScreen);
            auto& table = *news->mMainTableView();
            ASSERT_EQ(news->tableViewNumberOfRowsInSection(table, 0), static_cast<int>(shown + (more ? 1 : 0)));
            // Stops at the stories, leaving out the load-more row, which has no counterpart in the
            // feed file. Rows of earlier pages are checked again each time, so a page that
            // disturbed them would be noticed.
            for (size_t row = 0; row < shown; ++row)
                EXPECT_EQ(NewsProfileRowText(news->tableViewCellForRowAtIndexPath(
                              table, qf::ui::IndexPath{0, static_cast<int>(row)})),
                          stories[row])
                    << "row " << row;
            // Comes after the row checks because it starts the change that the next round waits
            // for; the last page asks for nothing more.
            if (more)
                news->loadMore();
        }

    });
}

TEST(ProgramNewsAndProfile, AFriendRequestAcceptedInTheInvitesTabMakesFriends)
{
    const std::string dir = zt::MakeTempDir("program-news-invites");
    zt::RunInChildProcess([&dir] {
        NewsProfileBoot(dir);
        zt::ProgramGame game(dir, {"vnvelora://feeds/updates"});
        ASSERT_TRUE(game.IsReady()) << game.Log();
        using News = ::zorb::KOTAN_NewsViewController;
        ASSERT_TRUE(game.RunUntil(kNewsProfileLimit, [] {
            News* news = NewsProfileCurrent<News>(kNewsProfileNewsScreen);
            return news && news->mFeedTab == 0 && news->getMUpdatesList();
        })) << game.Log();
        // The invites tab: Eve's friend request, accepted.
        const int badge = ::zorb::SBGetKotanBadgesCount();
        // Taken before the request is accepted, as the final wait needs a count below this one;
        // from zero there would be nothing to drop.
        EXPECT_GT(badge, 0);
        NewsProfileCurrent<News>(kNewsProfileNewsScreen)->rightTabPressed(nullptr);
        auto eveAt = [](News& news) {
            // Gives the row of the friend request from user 1005, matching both type and sender so
            // that another kind of invite from her does not count. A list not loaded yet gives -1,
            // the same as a request that is not there.
            for (size_t row = 0; news.getMInvitesList() && row < news.getMInvitesList()->size(); ++row) {
                const auto& invite = (*news.getMInvitesList())[row];
                if (invite.mFeedType == ::zorb::KOTAN_NewsFeed::kFeedTypeFriendRequest && invite.mNodusId == "1005")
                    return static_cast<int>(row);
            }
            return -1;
        };
        ASSERT_TRUE(game.RunUntil(kNewsProfileLimit, [&eveAt] {
            News* news = NewsProfileCurrent<News>(kNewsProfileNewsScreen);
            return news && news->mFeedTab == 1 && eveAt(*news) >= 0;
        })) << game.Log();
        News* news = NewsProfileCurrent<News>(kNewsProfileNewsScreen);
        // The row is looked up again right before use, since it is a position in a list that may
        // have changed.
        news->acceptFriend(qf::ui::IndexPath{0, eveAt(*news)});
        ASSERT_TRUE(game.RunUntil(kNewsProfileLimit, [&eveAt] {
            News* shown = NewsProfileCurrent<News>(kNewsProfileNewsScreen);
            // The list itself is tested as well, because eveAt also answers -1 without one and a
            // list being reloaded would pass for an accepted request.
            return shown && !shown->getMNetworkOpInProgress() && shown->getMInvitesList() && eveAt(*shown) < 0;
        })) << game.Log();
        EXPECT_FALSE(::zorb::KOTAN_PopupMessageManager::getSharedInstance()->hasErrors()) << NewsProfileErrorTitles();
        // The friends list of user 1001 comes from the service itself, so the row's disappearance
        // from the tab is not the only evidence.
        EXPECT_NE(NewsProfileAsk(game, "GET", "/friends/getFriendsList?nodusId=1001", "", "auth-ann-1")
                      .find("<userId>1005</userId>"),
                  std::string::npos);
        EXPECT_TRUE(game.RunUntil(kNewsProfileLimit, [badge] { return ::zorb::SBGetKotanBadgesCount() < badge; }))
            << ::zorb::SBGetKotanBadgesCount();
    });
}

TEST(ProgramNewsAndProfile, ARealNameSavedInTheSettingsIsShownByTheReopenedProfile)
{
    const std::string dir = zt::MakeTempDir("program-profile");
    zt::RunInChildProcess([&dir] {
        NewsProfileBoot(dir);
        zt::ProgramGame game(dir, {"vnvelora://profile/myprofile"});
        ASSERT_TRUE(game.IsReady()) << game.Log();
        using Profile = ::zorb::KOTAN_ProfileViewController;
        using Settings = ::zorb::KOTAN_ProfileSettingsViewController;
        // The profile shown, with `firstName` when one is given.
        auto loaded = [](const char* firstName) {
            // A null firstName skips the comparison and accepts whichever user is loaded. The
            // table must be visible too, not just the user's data present.
            Profile* profile = NewsProfileCurrent<Profile>(kNewsProfileProfileScreen);
            return profile && profile->mCurrentUser() &&
                   (!firstName || profile->mCurrentUser()->firstName == firstName) && profile->mMainTableView() &&
                   !profile->mMainTableView()->isHidden();
        };
        ASSERT_TRUE(game.RunUntil(kNewsProfileLimit, [&loaded] { return loaded(nullptr); })) << game.Log();
        NewsProfileCurrent<Profile>(kNewsProfileProfileScreen)->editSetting(qf::ui::IndexPath{0, 0});
        ASSERT_TRUE(game.RunUntil(kNewsProfileLimit, [] {
            return NewsProfileCurrent<Settings>(kNewsProfileSettingsScreen) != nullptr;
        })) << game.Log();
        Settings* settings = NewsProfileCurrent<Settings>(kNewsProfileSettingsScreen);
        settings->editSetting(qf::ui::IndexPath{0, kNewsProfileRealNameRow});
        // Null when no cell is being edited or the cell is not a text editor, which the assertion
        // below stops on before the cell is used.
        auto* editor = dynamic_cast<::zorb::KOTAN_ProfileSettingsEditingTextCell*>(settings->getMCurrentEditingCell());
        ASSERT_NE(editor, nullptr);
        editor->getMTextFieldView()->setText(::zorb::KOTAN_ShownText("Annie Rose Lee"));
        // The controller is told of the change after the text is set and before the save is asked
        // for.
        settings->cellModified(*editor);
        settings->saveCell(qf::ui::IndexPath{0, kNewsProfileRealNameRow});
        ASSERT_TRUE(game.RunUntil(kNewsProfileLimit, [] {
            Settings* shown = NewsProfileCurrent<Settings>(kNewsProfileSettingsScreen);
            // Both conditions matter: the save has finished and the row has left its editing
            // state.
            return shown && !shown->isSaving() && !shown->getMCurrentEditingRow();
        })) << game.Log();
        EXPECT_FALSE(::zorb::KOTAN_PopupMessageManager::getSharedInstance()->hasErrors()) << NewsProfileErrorTitles();
        // The account store holds the name, split at its first blank.
        const std::string user =
            NewsProfileAsk(game, "POST", "/user/api/core/getUserInfo", R"({"nodusIds":["1001"],"uids":[]})");
        // The search takes the two fields as one piece, adjacent and without blanks: "Annie Rose
        // Lee" must be stored as first name "Annie" and last name "Rose Lee".
        EXPECT_NE(user.find(R"("firstName":"Annie","lastName":"Rose Lee")"), std::string::npos) << user;

        // The profile opened again fetches and shows it on its card.
        NewsProfileOverlay()->goToProfile();
        // The profile was already loaded once in this test, so the wait names the new first name;
        // with null it could accept data from before the save.
        ASSERT_TRUE(game.RunUntil(kNewsProfileLimit, [&loaded] { return loaded("Annie"); })) << game.Log();
        Profile* profile = NewsProfileCurrent<Profile>(kNewsProfileProfileScreen);
        EXPECT_EQ(profile->mCurrentUser()->lastName, "Rose Lee");
        auto card = std::dynamic_pointer_cast<::zorb::KOTAN_ProfileBaseInfoCell>(
            profile->mMainTableView()->cellForRowAtIndexPath(qf::ui::IndexPath{0, 0}));
        ASSERT_TRUE(card);
        std::vector<std::string> facts;
        // Entries without a data label are skipped. The full name may stand in any of the others,
        // so the card's order of facts can change without failing the test.
        for (const auto& entry : card->mEntries())
            if (entry && entry->mDataLbl())
                facts.push_back(::zorb::KOTAN_Utf8(entry->mDataLbl()->text()));
        EXPECT_NE(std::find(facts.begin(), facts.end(), "Annie Rose Lee"), facts.end()) << testing::PrintToString(facts);
    });
}

} // namespace
