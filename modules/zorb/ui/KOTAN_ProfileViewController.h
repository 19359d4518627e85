// The overlay's own profile screen (screen 3): the player's information card
// (expanded or compact), the games row with the installed games first and
// the more-games tile last, a promotional banner when the server has one,
// and the links to the legal documents, which open in the document viewer
// over the screen. From here the player edits the settings or logs out.
#pragma once

#include "zorb/core/ContentRecords.h"
#include "zorb/overlay/KOTAN_MyProfile.h"
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"
#include "zorb/overlay/KOTAN_PopupResultsLoadingViewController.h"
#include "zorb/ui/KOTANUIViewController.h"
#include "zorb/ui/KOTAN_FeedCellListeners.h"
#include "zorb/ui/KOTAN_ProfileGamesCell.h"
#include "zorb/ui/KOTAN_ProfileInfoCells.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditCell.h"
#include "zorb/ui/KOTAN_ProfileTermsAndPolicyCell.h"

#include "qf/NotificationCenter.h"
#include "viewkit/TableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::ui {
class Label;
}

namespace zorb {

// Like Label above, a forward declaration is enough because this header only holds and returns
// shared pointers to the type. A source file that calls through the pointer has to include the
// full definition.
class HTMLDocumentViewController;

// By its bases one object serves the table as data source and delegate and also hears the cells,
// the banner and both popups. A callback can therefore arrive from several sources, and they all
// work on the same members, so a change of state in one has to suit the others.
class KOTAN_ProfileViewController : public KOTANUIViewController,
                                    public qf::ui::TableViewDataSource,
                                    public qf::ui::TableViewDelegate,
                                    public KOTAN_ProfileBaseInfoDelegate,
                                    public KOTAN_ProfileInfoDelegate,
                                    public KOTAN_ProfileInfoEditDelegate,
                                    public KOTAN_ProfileSettingsEditDelegate,
                                    public KOTAN_ProfileTermsAndPolicyDelegate,
                                    public KOTAN_FeedBannerDelegate,
                                    public KOTAN_ProfileGamesDelegate,
                                    public KOTAN_PopupResultsLoadingDelegate,
                                    public KOTAN_PopupErrorMessageViewControllerDelegate {
public:
    static const char* getNibName() { return "KOTAN_ProfileViewController"; }
    // Banner types the server keeps for the own profile and another's.
    static constexpr int kOwnProfileBannerType = 11;
    static constexpr int kOtherProfileBannerType = 12;

    KOTAN_ProfileViewController();
    ~KOTAN_ProfileViewController() override;

    // --- life cycle ------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void openingView() override;
    // A new virtual rather than an override, as is specificClosing: a derived screen can replace
    // this step alone and leave openingView as it is.
    virtual void specificOpening();
    void closingView() override;
    virtual void specificClosing();
    void removeDataManagerObservers();
    void pausingView() override;
    void resumingView() override;
    void updateView() override;
    void orientationChanged() override;
    void reloadData() override;
    std::string getNavTitle() override;
    void resetFrames();

    // --- the table -------------------------------------------------------------------
    int numberOfRowsInSection(qf::ui::TableView& table, int section) override;
    std::shared_ptr<qf::ui::TableViewCell> cellForRowAtIndexPath(qf::ui::TableView& table,
                                                                 qf::ui::IndexPath path) override;
    float heightForRowAtIndexPath(qf::ui::TableView& table, qf::ui::IndexPath path) override;
    static int getProfileInfoCellHeight() { return 150; }
    // The expanded card takes 15 more than the other one (165 against 150), so a change of layout
    // changes the row's height as well as its cell.
    static int getProfileInfoExpandedCellHeight() { return 165; }
    // The one height of the five that is not static, so it may depend on the state of this
    // controller and needs an instance to ask.
    int getProfileGamesCellHeight() const;
    static int getBannerCellHeight() { return 60; }
    static int getProfileTermsAndPolicyCellHeight() { return 80; }

    // --- the user's actions -----------------------------------------------------------
    void backTouchDown();
    void backTouchUp();
    void backPressed();
    void switchLayout() override;
    void logout() override;
    void editPressed(qf::ui::View& control) override;
    // An edit row opens the settings as the card's edit button does.
    void editSetting(const qf::ui::IndexPath& path) override;
    void showTermsOfUse() override;
    void showPrivacyPolicy() override;
    void showAbout() override;
    void bannerSelected() override;
    void showLaunchErrorPopup(int productId, int sellId) override;
    // Both ids are plain ints, so a swapped pair still compiles. The order is product first, then
    // sell, as in showLaunchErrorPopup, while the fields that keep them are declared the other way
    // round.
    void buyAction(int productId, int sellId) override;
    void resultsLoadingCancelled() override;
    bool errorPopupClickedButtonAtIndex(int index) override;

    // --- the data layer's answers -----------------------------------------------------
    void reloadProfile();
    // This and the next two handlers have the signature that observe takes as a member pointer,
    // and each of the three has a token of its own among the fields.
    void handleMyProfileDataRetrieved(const qf::Notification& notification);
    void handleBannerRetrieved(const qf::Notification& notification);
    void handleDocumentRetrieved(const qf::Notification& notification);
    // Shows `html` in a new viewer over the screen (the previous one goes).
    void displayHTMLModalView(const std::string& html);
    void placeWebViewController();

    // --- state -------------------------------------------------------------------------
    const std::shared_ptr<qf::ui::TableView>& mMainTableView() const { return m_MainTableView; }
    // The accessors hand out references to the members themselves, so a held reference shows
    // whatever the member holds later. A caller that must keep a view alive copies the shared
    // pointer.
    const std::shared_ptr<qf::ui::Label>& mPageTitle() const { return m_PageTitle; }
    const std::shared_ptr<qf::ui::View>& mBackView() const { return m_BackView; }
    const std::shared_ptr<qf::ui::View>& mBackBtnPressed() const { return m_BackBtnPressed; }
    const std::shared_ptr<qf::ui::View>& mBackBtnNotPressed() const { return m_BackBtnNotPressed; }
    bool mUseExpandedInfo() const { return m_UseExpandedInfo; }
    const std::optional<KOTAN_MyProfile>& mCurrentUser() const { return m_CurrentUser; }
    const std::optional<std::vector<GameInfo>>& mGames() const { return m_Games; }
    const std::optional<Banner>& mProfileBanner() const { return m_ProfileBanner; }
    const std::shared_ptr<HTMLDocumentViewController>& webViewController() const { return m_WebViewController; }
    bool canCancelReload() const { return m_CanCancelReload; }
    bool mBackPressed() const { return m_BackPressed; }

protected:
    // Whether the user shown is the signed-in one.
    bool showsCurrentUser() const;
    void setupProfileInfoCell(KOTAN_ProfileBaseInfoCell& cell);
    void setupProfileGamesCell(KOTAN_ProfileGamesCell& cell);
    void showDocument(const std::string& name);
    // Behind the loading popup and a hidden table: asks for `user`'s
    // profile batch, which the profile handler then shows.
    void fetchProfileOf(const SocialUser& user);
    int uiMode() const;

    // This and the next two fields are protected, so a derived screen can read and replace what is
    // shown. They start unset and must be tested before they are dereferenced.
    std::optional<KOTAN_MyProfile> m_CurrentUser;
    // Unset and empty are different states: unset means that no list has been stored, while an
    // empty vector is a stored list without games.
    std::optional<std::vector<GameInfo>> m_Games;
    std::optional<Banner> m_ProfileBanner;

private:
    // Being a template, its body must be visible where it is called, so the calls belong in the
    // source file that defines it.
    template <class Cell>
    std::shared_ptr<Cell> cellOf(qf::ui::TableView& table, const std::string& identifier);
    // The token comes by reference so that the caller's own field records the registration, and
    // the member pointer binds the notification to a method of this class.
    void observe(std::optional<qf::NotificationCenter::Token>& token, const char* name,
                 void (KOTAN_ProfileViewController::*handler)(const qf::Notification&));
    // Static, because the token is all it is given: it cannot touch the controller's other state.
    static void stopObserving(std::optional<qf::NotificationCenter::Token>& token);

    std::shared_ptr<qf::ui::TableView> m_MainTableView;
    std::shared_ptr<qf::ui::Label> m_PageTitle;
    std::shared_ptr<qf::ui::View> m_BackView;
    std::shared_ptr<qf::ui::View> m_BackBtnNotPressed;
    std::shared_ptr<qf::ui::View> m_BackBtnPressed;
    std::shared_ptr<qf::ui::View> m_BackTouch;
    std::shared_ptr<HTMLDocumentViewController> m_WebViewController;
    qf::ui::Rect m_WebViewOriginalRect;
    bool m_UseExpandedInfo = false;
    // The only one of the three flags that starts true: canCancelReload answers yes until
    // something clears it.
    bool m_CanCancelReload = true;
    bool m_BackPressed = false;
    // The error popup's answer brings a button index and no ids, so the game it concerns has to be
    // remembered on the controller. Both ids are 0 until one is stored.
    int m_GameSellId = 0;
    int m_GameProdId = 0;
    // A set token stands for a registration whose handler is a method of this object, so the
    // registration must end before the object goes.
    std::optional<qf::NotificationCenter::Token> m_ProfileObserver;
    std::optional<qf::NotificationCenter::Token> m_BannerObserver;
    std::optional<qf::NotificationCenter::Token> m_DocumentObserver;
};

} // namespace zorb
