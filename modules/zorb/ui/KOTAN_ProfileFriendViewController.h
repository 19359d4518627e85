// Another user's profile (screen 4): the own profile's card and games row
// without the legal links, opening on the compact card. The expanded card
// of a friend offers removing, blocking and reporting, a stranger's only
// blocking and reporting; the last login is shown to friends only.
#pragma once

#include "zorb/ui/KOTAN_ProfileFriendInfoCells.h"
#include "zorb/ui/KOTAN_ProfileViewController.h"

#include "zorb/core/SocialUser.h"

#include <optional>

namespace zorb {

class KOTAN_ProfileFriendViewController : public KOTAN_ProfileViewController,
                                          public KOTAN_ProfileFriendInfoExpandedDelegate {
public:
    // Which of the screen's popups the next answer belongs to.
    enum PopupType {
        PopupRemoveOrNone = 0,
        PopupBlockResult = 1,
        PopupReportResult = 2,
        PopupLaunchError = 3,
    };

    KOTAN_ProfileFriendViewController();
    ~KOTAN_ProfileFriendViewController() override;

    // The friend profile screen shows this user.
    void setMCurrentUser(const SocialUser& user);

    void specificOpening() override;
    void loadFriendsgames();
    void specificClosing() override;
    void resultsLoadingCancelled() override;
    std::string getNavTitle() override;

    int numberOfRowsInSection(qf::ui::TableView& table, int section) override;
    std::shared_ptr<qf::ui::TableViewCell> cellForRowAtIndexPath(qf::ui::TableView& table,
                                                                 qf::ui::IndexPath path) override;
    float heightForRowAtIndexPath(qf::ui::TableView& table, qf::ui::IndexPath path) override;
    static int getProfileFriendInfoCellHeight() { return 133; }
    int getProfileFriendInfoExpandedCellHeight() const;

    void removeFriend() override;
    void confirmRemoveFriend();
    void handleFriendDeleted(const qf::Notification& notification);
    void blockFriend() override;
    void handleUserBlocked(const qf::Notification& notification);
    void reportFriendWithMessage(const std::string& message) override;
    void handleUserReported(const qf::Notification& notification);
    void showLaunchErrorPopup(int productId, int sellId) override;
    bool errorPopupClickedButtonAtIndex(int index) override;
    bool errorPopupClickedButtonAtIndex(int index, KOTAN_PopupErrorMessageViewController& popup) override;

    int mPopupType() const { return m_PopupType; }

private:
    bool showsFriend() const;
    std::string shownName() const;
    void setupProfileFriendInfoCell(KOTAN_ProfileBaseInfoCell& cell);
    // The card of row 0 as the table shows it, when it is an expanded one.
    KOTAN_ProfileFriendLinksCell* shownExpandedCard() const;
    void observeFriend(std::optional<qf::NotificationCenter::Token>& token, const char* name,
                       void (KOTAN_ProfileFriendViewController::*handler)(const qf::Notification&));
    static void stopObservingFriend(std::optional<qf::NotificationCenter::Token>& token);

    int m_PopupType = PopupRemoveOrNone;
    std::optional<qf::NotificationCenter::Token> m_DeleteObserver;
    std::optional<qf::NotificationCenter::Token> m_BlockObserver;
    std::optional<qf::NotificationCenter::Token> m_ReportObserver;
};

} // namespace zorb
