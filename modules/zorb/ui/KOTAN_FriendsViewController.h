// The overlay's Friends screen (screen 2): the My Friends tab lists the
// player's friends in three collapsible groups (friends who have this game,
// friends who do not, invitations still pending) with their last logins; a
// touched friend turns into an action row that opens, removes, challenges or
// recommends the game to the friend. The Add Friends tab first shows the
// ways of finding friends, then a search's results in the same table: people
// on the platform to add, contacts to invite by mail, text message or a
// Facebook post.
#pragma once

#include "zorb/core/SocialUser.h"
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"
#include "zorb/overlay/KOTAN_PopupResultsLoadingViewController.h"
#include "zorb/overlay/KOTAN_SocialUserSearchResult.h"
#include "zorb/ui/KOTAN_FeedCellListeners.h"
#include "zorb/ui/KOTAN_FriendsNetworkSelectionTableView.h"
#include "zorb/ui/KOTAN_GmailLoginViewController.h"
#include "zorb/ui/KOTAN_PopupContactsPermissionViewController.h"
#include "zorb/ui/KOTAN_TabsAndTableViewController.h"
#include "zorb/ui/KOTAN_UserCellListeners.h"

#include "qf/NotificationCenter.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

class KOTAN_FriendsViewController : public KOTAN_TabsAndTableViewController,
                                    public KOTAN_FriendActionDelegate,
                                    public KOTAN_FriendsBlankDelegate,
                                    public KOTAN_PopupResultsLoadingDelegate,
                                    public KOTAN_PopupErrorMessageViewControllerDelegate,
                                    public KOTAN_FriendsNetworkSelectionViewDelegate,
                                    public KOTAN_FriendAddInviteDelegate,
                                    public KOTAN_GmailLoginViewControllerDelegate,
                                    public KOTAN_PopupContactsPermissionViewControllerDelegate {
public:
    using FriendList = std::optional<std::vector<SocialUser>>;
    using ResultList = std::optional<std::vector<std::shared_ptr<KOTAN_SocialUserSearchResult>>>;
    // Records telemetry: event, then two values each with its key type.
    using TelemetryRecorder = std::function<void(int, int, const std::string&, int, const std::string&)>;
    // Starts a challenge of this game: challenger's and challenged user's
    // mobile ids, sell id and product id (negative: this game's), source.
    using ChallengeStarter = std::function<void(const std::string&, const std::string&, int, int, const std::string&)>;

    static const char* getNibName() { return "KOTAN_TabsAndTableViewController"; }
    static constexpr int kCollapseFlags = 100;
    static constexpr float kHeaderHeight = 30.0f;
    static constexpr float kFriendRowHeight = 65.0f;
    // Expanding the pending group scrolls by this much when the rows above
    // it would reach past the table.
    static constexpr float kPendingScroll = 30.0f;

    KOTAN_FriendsViewController();
    ~KOTAN_FriendsViewController() override;

    // Who starts a challenge (null: the SDK's own).
    static void setChallengeStarter(ChallengeStarter starter);
    // Who records the searches' and invitations' telemetry (null: the SDK).
    static void setTelemetryRecorder(TelemetryRecorder recorder);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::string getNavTitle() override;
    std::string getLeftTabName() override;
    std::string getRightTabName() override;

    void openingView() override { reloadData(); }
    void resumingView() override;
    void updateView() override { reloadData(); }
    void pausingView() override { synchingDone(nullptr); }
    void closingView() override;
    void orientationChanged() override;
    // The content view's and the table's frames for the UI mode, the
    // device's orientation and a tall display.
    void resetFrames();
    void reloadData() override;
    void reloadTableViewDataSource(bool showLoading) override;
    void leftTabPressed(qf::ui::Button* sender) override;
    void rightTabPressed(qf::ui::Button* sender) override;
    void showFriendFinder();
    void friendsBlankGoPressed() override { showFriendFinder(); }
    void hideCellFriendsBlank() { mEmptyFriendsList = false; }
    void resetInfoForPrivacy();
    // The permission popup's texts as the server words them.
    void fetchPermissionTemplates();
    bool isCurrentGameChallengeable();
    void removeDataManagerObservers();

    // --- the table -------------------------------------------------------------------
    int numberOfSectionsInTableView(qf::ui::TableView&) override;
    int tableViewNumberOfRowsInSection(qf::ui::TableView& table, int section) override;
    float heightForRowAtIndexPath(qf::ui::TableView&, qf::ui::IndexPath path) override;
    std::shared_ptr<qf::ui::TableViewCell> tableViewCellForRowAtIndexPath(qf::ui::TableView& table,
                                                                          qf::ui::IndexPath path) override;
    void didSelectRowAtIndexPath(qf::ui::TableView& table, qf::ui::IndexPath path) override;
    void scrollViewWillBeginDragging(qf::ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(qf::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(qf::ui::ScrollView& scrollView, bool willDecelerate) override;

    // --- the action row --------------------------------------------------------------
    void profilePressed(const qf::ui::IndexPath& path) override;
    void dismissPressed(const qf::ui::IndexPath& path) override;
    void challengePressed(const qf::ui::IndexPath& path) override;
    void feedClosed(const qf::ui::IndexPath& path) override;

    // --- popups ----------------------------------------------------------------------
    void resultsLoadingCancelled() override;
    bool errorPopupClickedButtonAtIndex(int index) override;

    // --- the Add Friends tab ---------------------------------------------------------
    void loadSearchView();
    void unloadSearchView();
    // The network's name in telemetry.
    static std::string getSearchNetworkString(int network);
    void setSearchNetworkType(int network) override { mSearchNetwork = network; }
    void searchFriend(const std::string& text) override;
    void connectToNetwork(int network) override;
    void networkSearchVeloraError() override;
    // A search of the current network; null parameters for the address
    // book and Facebook.
    void goToSearchResult(const std::optional<Value>& parameters);
    void editBackTabPressed(qf::ui::Button* sender) override;
    void continueContactsPermission() override;
    void cancelContactsPermission() override;
    void gmailLoginDoneSelected(const std::string& userName, const std::string& password) override;
    void gmailLoginCancelSelected() override;
    void addFriend(const qf::ui::IndexPath& path, KOTAN_SocialUserSearchResult& result) override;
    void inviteFriend(const qf::ui::IndexPath& path, KOTAN_SocialUserSearchResult& result) override;
    // Through the composers; null: no recipient.
    void inviteByEmail(const std::shared_ptr<KOTAN_SocialUserSearchResult>& result) override;
    void inviteBySMS(const std::shared_ptr<KOTAN_SocialUserSearchResult>& result) override;

    // --- the data layer's answers ------------------------------------------------------
    void handleFBLogin(const qf::Notification& notification);
    void handleSearchResultsRetrieved(const qf::Notification& notification);
    void handleFriendAdded(const qf::Notification& notification);
    void handleFacebookInviteDone(const qf::Notification& notification);
    void smsMessageReceived(const qf::Notification& notification);
    void emailMessageReceived(const qf::Notification& notification);
    void contactsAccessPermissionMessageReceived(const qf::Notification& notification);
    void gmailAccessPermissionMessageReceived(const qf::Notification& notification);
    void handleMyFriendsRetrieved(const qf::Notification& notification);
    void handleSentInvitesRetrieved(const qf::Notification& notification);
    void handleFriendDeleted(const qf::Notification& notification);
    void handleGetItInviteSent(const qf::Notification& notification);

    // --- the lists ---------------------------------------------------------------------
    bool isMyFriendsListFetched() const { return mMyFriendsLoading[0] || mMyFriendsLoading[1]; }
    bool isPendingFriendsFetched() const { return mMyFriends[2].has_value(); }
    bool isMyFriendsListEmpty() const { return count(mMyFriendsLoading[0]) == 0 && count(mMyFriendsLoading[1]) == 0; }
    bool isPendingFriendsEmpty() const { return count(mMyFriendsLoading[2]) == 0; }
    void clearMyFriendsLoading();
    void copyMyFriendsLoadingToMyFriends();
    void clearData();

    const std::array<FriendList, 3>& mMyFriends_() const { return mMyFriends; }
    bool isSectionCollapsed(int section) const { return mSectionIsCollapsed.at(section); }
    const std::optional<qf::ui::IndexPath>& getMCurrSelRow() const { return mCurrSelRow; }
    bool getMEmptyFriendsList() const { return mEmptyFriendsList; }
    int getMCurrentTab() const { return mCurrentTab; }
    int getMSearchState() const { return mSearchState; }
    void setMSearchState(int state) { mSearchState = state; }
    int getMSearchNetwork() const { return mSearchNetwork; }
    void setMSearchNetwork(int network) { mSearchNetwork = network; }
    bool getMIsSearchingFriends() const { return mIsSearchingFriends; }
    const std::array<ResultList, 2>& getMSearchResults() const { return mSearchResults; }
    const std::shared_ptr<KOTAN_FriendsNetworkSelectionTableView>& getMNetworkView() const { return mNetworkView; }
    const std::optional<Value>& getMPreviousSearchParameters() const { return mPreviousSearchParameters; }
    const std::string& getMContactsAccessPermissionTitle() const { return mContactsAccessPermissionTitle; }
    const std::string& getMContactsAccessPermissionMessage() const { return mContactsAccessPermissionMessage; }
    const std::string& getMGmailAccessPermissionTitle() const { return mGmailAccessPermissionTitle; }
    const std::string& getMGmailAccessPermissionMessage() const { return mGmailAccessPermissionMessage; }

private:
    static int count(const FriendList& list) { return list ? static_cast<int>(list->size()) : 0; }
    const FriendList& listOfSection(int section) const;
    // The friend of an action row's index path; null when there is none.
    const SocialUser* friendAt(const qf::ui::IndexPath& path) const;
    std::string lastLoginText(const SocialUser& user);
    void observe(const std::string& name, void (KOTAN_FriendsViewController::*handler)(const qf::Notification&));
    void stopObserving(const std::string& name);
    void closeLoadingPopup();
    void showLoadingPopup(const char* keyName);
    void showScreenError(const char* messageKey, const char* buttonKey);
    std::shared_ptr<qf::ui::TableViewCell> loadFriendsSearchResultTableView(qf::ui::TableView& table,
                                                                            qf::ui::IndexPath path);
    // The template of a composer invitation asked for; false when the game
    // has no name to put in it.
    bool fetchInvitationTemplate(const char* templateLabel,
                                 void (KOTAN_FriendsViewController::*handler)(const qf::Notification&));
    static void record(int event, int keyType1, const std::string& value1, int keyType2, const std::string& value2);

    std::array<bool, kCollapseFlags> mSectionIsCollapsed{};
    std::optional<qf::ui::IndexPath> mCurrSelRow;
    std::optional<qf::ui::IndexPath> mPrevSelRow;
    int mCurrentTab = 0;
    int mSearchState = 0;
    int mSearchNetwork = 0;
    bool mIsSearchingFriends = false;
    bool mEmptyFriendsList = false;
    // The load's full fetch was asked: its answer never asks again, even
    // when friends who never logged in still lack a last login.
    bool mFullFriendsFetchAsked = false;
    std::array<FriendList, 3> mMyFriends;
    std::array<FriendList, 3> mMyFriendsLoading;
    std::array<ResultList, 2> mSearchResults;
    std::shared_ptr<KOTAN_FriendsNetworkSelectionTableView> mNetworkView;
    std::shared_ptr<KOTAN_SocialUserSearchResult> currentUser;
    // The web mail's password among them lives only here, in memory.
    std::optional<Value> mPreviousSearchParameters;
    std::string mContactsAccessPermissionTitle;
    std::string mContactsAccessPermissionMessage;
    std::string mGmailAccessPermissionTitle;
    std::string mGmailAccessPermissionMessage;
    std::map<std::string, qf::NotificationCenter::Token> mObservers;
};

} // namespace zorb
