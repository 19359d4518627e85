// The Add Friends tab's first view: one row per way of finding friends (a
// search on the platform by name or e-mail address, the Facebook friends,
// the web-mail contacts, the address book, an invitation by text message
// or e-mail), and above them, after a search that found nobody, a
// no-results row that goes away at the first touch while every row keeps
// acting on its own network.
#pragma once

#include "zorb/core/OverlayEntries.h"
#include "zorb/core/Value.h"
#include "zorb/ui/KOTAN_TableViewCell.h"

#include "viewkit/ViewController.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qf::ui {
class Button;
class Image;
class ImageView;
class Label;
class TextField;
}

namespace zorb {

struct KOTAN_SocialUserSearchResult;

// The Friends screen as the selection view's listener.
class KOTAN_FriendsNetworkSelectionViewDelegate {
public:
    virtual ~KOTAN_FriendsNetworkSelectionViewDelegate() = default;
    virtual void inviteBySMS(const std::shared_ptr<KOTAN_SocialUserSearchResult>&) {}
    virtual void inviteByEmail(const std::shared_ptr<KOTAN_SocialUserSearchResult>&) {}
    virtual void searchFriend(const std::string&) {}
    virtual void connectToNetwork(int) {}
    virtual void setSearchNetworkType(int) {}
    virtual void networkSearchVeloraError() {}
};

// What the rows tell the selection view, each with the row's index path.
class KOTAN_FriendsNetworkCellDelegate : public virtual KOTAN_CellListener {
public:
    virtual void networkSelectionPressed(const qf::ui::IndexPath&, const std::optional<Value>& /*parameters*/) {}
    virtual void controlHasBeenInteractedWithBegin(const qf::ui::IndexPath&) {}
    virtual void controlHasBeenInteractedWithEnd(const qf::ui::IndexPath&) {}
    virtual void networkSearchVeloraError() {}
};

// A network's row: icon, name, description and a Go button.
class KOTAN_FriendsNetworkCell : public KOTAN_TableViewCell {
public:
    static const char* getNibName() { return "KOTAN_FriendsNetworkCell"; }
    KOTAN_FriendsNetworkCell();

    void initialize() override;
    // The description laid out within the frame the layout gave it: its
    // width, and the height the text needs up to that frame's.
    void setDesc(const std::string& text);
    void networkBtnPressed();

    const std::shared_ptr<qf::ui::ImageView>& mIconImgView() const { return m_IconImgView; }
    const std::shared_ptr<qf::ui::Label>& mNetworkNameLblView() const { return m_NetworkNameLblView; }
    const std::shared_ptr<qf::ui::Label>& mNetworkDescriptionLblView() const { return m_NetworkDescriptionLblView; }
    const std::shared_ptr<qf::ui::Button>& mNetworkBtnView() const { return m_NetworkBtnView; }
    const std::shared_ptr<qf::ui::ImageView>& mMoreIconImgView() const { return m_MoreIconImgView; }

protected:
    KOTAN_FriendsNetworkCell(const char* reuseIdentifier, float height);
    void takeLayout(const KOTAN_LayoutSource& source) override;
    // Before or after its row acts.
    void interactionBegins();
    void interactionEnds();

    std::shared_ptr<qf::ui::ImageView> m_IconImgView;
    std::shared_ptr<qf::ui::Label> m_NetworkNameLblView;
    std::shared_ptr<qf::ui::Label> m_NetworkDescriptionLblView;
    std::shared_ptr<qf::ui::Button> m_NetworkBtnView;
    std::shared_ptr<qf::ui::ImageView> m_MoreIconImgView;
    qf::ui::Rect mOriginalDescLabelRect{};
    bool once = false;
};

// The platform search row: a text field and its Go button.
class KOTAN_FriendsNetworkVeloraCell : public KOTAN_FriendsNetworkCell {
public:
    static const char* getNibName() { return "KOTAN_FriendsNetworkVeloraCell"; }
    KOTAN_FriendsNetworkVeloraCell();
    ~KOTAN_FriendsNetworkVeloraCell() override;

    void initialize() override;
    void viewWillAppear(bool animated) override;
    // Searches a text of 3 characters or more once white space is trimmed
    // from both ends; a shorter one is refused.
    void searchBtnPressed();
    void searchEditingStarted();
    void hideKeyboard();

    const std::shared_ptr<qf::ui::Label>& mVeloraSearchLblView() const { return m_VeloraSearchLblView; }
    const std::shared_ptr<qf::ui::Button>& mSearchBtnView() const { return m_SearchBtnView; }
    const std::shared_ptr<qf::ui::TextField>& mSearchTextView() const { return m_SearchTextView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::Label> m_VeloraSearchLblView;
    std::shared_ptr<qf::ui::Button> m_SearchBtnView;
    std::shared_ptr<qf::ui::TextField> m_SearchTextView;
    uint64_t m_KeyboardToken = 0;
};

// The invitation row: text message or e-mail, and its Go button.
class KOTAN_FriendsNetworkVeloraInviteCell : public KOTAN_FriendsNetworkCell {
public:
    static const char* getNibName() { return "KOTAN_FriendsNetworkVeloraInviteCell"; }
    KOTAN_FriendsNetworkVeloraInviteCell();

    void initialize() override;
    void smsBtnPressed();
    void emailBtnPressed();
    void inviteBtnPressed();

    const std::shared_ptr<qf::ui::Label>& mVeloraInviteLblView() const { return m_VeloraInviteLblView; }
    const std::shared_ptr<qf::ui::Button>& mInviteBtnView() const { return m_InviteBtnView; }
    const std::shared_ptr<qf::ui::Button>& mSMSBtnView() const { return m_SMSBtnView; }
    const std::shared_ptr<qf::ui::Button>& mEmailBtnView() const { return m_EmailBtnView; }
    const std::shared_ptr<qf::ui::Label>& mSMSLabelView() const { return m_SMSLabelView; }
    const std::shared_ptr<qf::ui::Label>& mEmailLabelView() const { return m_EmailLabelView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::Label> m_VeloraInviteLblView;
    std::shared_ptr<qf::ui::Button> m_InviteBtnView;
    std::shared_ptr<qf::ui::Button> m_SMSBtnView;
    std::shared_ptr<qf::ui::Button> m_EmailBtnView;
    std::shared_ptr<qf::ui::Label> m_SMSLabelView;
    std::shared_ptr<qf::ui::Label> m_EmailLabelView;
};

// The row that says a search found nobody.
class KOTAN_FriendsNetworkNoResultsCell : public KOTAN_TableViewCell {
public:
    static const char* getNibName() { return "KOTAN_FriendsNetworkNoResultsCell"; }
    KOTAN_FriendsNetworkNoResultsCell();

    void initialize() override;

    const std::shared_ptr<qf::ui::Label>& mNoResultsTextLabelView() const { return m_NoResultsTextLabelView; }
    const std::shared_ptr<qf::ui::ImageView>& mAlertImageView() const { return m_AlertImageView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::Label> m_NoResultsTextLabelView;
    std::shared_ptr<qf::ui::ImageView> m_AlertImageView;
};

class KOTAN_FriendsNetworkSelectionTableView : public qf::ui::ViewController,
                                               public qf::ui::TableViewDataSource,
                                               public qf::ui::TableViewDelegate,
                                               public KOTAN_FriendsNetworkCellDelegate {
public:
    static const char* getNibName() { return "KOTAN_FriendsNetworkSelectionTableView"; }
    // The networks by row: 0 the no-results row, 1 the platform search,
    // 2 Facebook, 3 web mail, 4 the address book, 5 the invitation.
    static constexpr int kNetworkCount = 6;
    static constexpr float kRowHeight = 66.0f;

    KOTAN_FriendsNetworkSelectionTableView();
    ~KOTAN_FriendsNetworkSelectionTableView() override;

    void loadView() override;
    void initialize();
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(qf::ui::TableView& table, int section) override;
    std::shared_ptr<qf::ui::TableViewCell> cellForRowAtIndexPath(qf::ui::TableView& table,
                                                                 qf::ui::IndexPath path) override;
    float heightForRowAtIndexPath(qf::ui::TableView&, qf::ui::IndexPath) override { return kRowHeight; }
    void didSelectRowAtIndexPath(qf::ui::TableView& table, qf::ui::IndexPath path) override;

    void networkSelectionPressed(const qf::ui::IndexPath& path, const std::optional<Value>& parameters) override;
    void controlHasBeenInteractedWithBegin(const qf::ui::IndexPath& path) override;
    void controlHasBeenInteractedWithEnd(const qf::ui::IndexPath& path) override;
    void networkSearchVeloraError() override;
    void showNoResultsFound(bool show);
    void resetTableView() { showNoResultsFound(false); }
    // The platform search row forgets its text.
    void resetInfoForPrivacy();
    // The network index a row shows.
    int networkOfRow(int row) const { return mShowNoResults ? row : row + 1; }

    void setMDelegate(KOTAN_FriendsNetworkSelectionViewDelegate* delegate) { mDelegate = delegate; }
    KOTAN_FriendsNetworkSelectionViewDelegate* getMDelegate() const { return mDelegate; }
    void setCustomTextColor(const OverlayColor& color) { customTextColor = color; }
    bool getMShowNoResults() const { return mShowNoResults; }
    bool getMNRRowDeleted() const { return mNRRowDeleted; }
    const std::shared_ptr<KOTAN_FriendsNetworkVeloraCell>& getMVeloraSearchCell() const { return mVeloraSearchCell; }
    const std::shared_ptr<qf::ui::TableView>& mTableView() { view(); return m_TableView; }
    const std::array<std::string, kNetworkCount>& getMNetworkNames() const { return mNetworkNames; }

private:
    void buildTexts();
    void reload();

    KOTAN_FriendsNetworkSelectionViewDelegate* mDelegate = nullptr;
    std::shared_ptr<qf::ui::TableView> m_TableView;
    std::array<std::string, kNetworkCount> mNetworkNames;
    std::array<std::string, kNetworkCount> mNetworkDescriptions;
    std::array<std::shared_ptr<qf::ui::Image>, kNetworkCount> mNetworkIcons;
    bool mShowNoResults = false;
    bool mNRRowDeleted = false;
    std::shared_ptr<KOTAN_FriendsNetworkVeloraCell> mVeloraSearchCell;
    std::optional<OverlayColor> customTextColor;
};

} // namespace zorb
