// The overlay's Friends screen (screen 2): the My Friends tab lists the
// player's friends in three collapsible groups (friends who have this game,
// friends who do not, invitations still pending) with their last logins; a
// touched friend turns into an action row that opens, removes, challenges or
// recommends the game to the friend. The Add Friends tab shares the table.
#pragma once

#include "zorb/core/SocialUser.h"
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"
#include "zorb/overlay/KOTAN_PopupResultsLoadingViewController.h"
#include "zorb/ui/KOTAN_FeedCellListeners.h"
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
                                    public KOTAN_PopupErrorMessageViewControllerDelegate {
public:
    using FriendList = std::optional<std::vector<SocialUser>>;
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
    void resetInfoForPrivacy() {}
    void fetchPermissionTemplates() {}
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

    // --- the data layer's answers ------------------------------------------------------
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

    std::array<bool, kCollapseFlags> mSectionIsCollapsed{};
    std::optional<qf::ui::IndexPath> mCurrSelRow;
    std::optional<qf::ui::IndexPath> mPrevSelRow;
    int mCurrentTab = 0;
    int mSearchState = 0;
    int mSearchNetwork = 0;
    bool mIsSearchingFriends = false;
    bool mEmptyFriendsList = false;
    std::array<FriendList, 3> mMyFriends;
    std::array<FriendList, 3> mMyFriendsLoading;
    std::map<std::string, qf::NotificationCenter::Token> mObservers;
};

} // namespace zorb
