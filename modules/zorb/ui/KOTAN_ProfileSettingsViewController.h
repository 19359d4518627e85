// The overlay's profile settings screen (screen 5): one table of nine rows
// (privacy, e-mail visibility, avatar, real name, gender, mobile number,
// password, Facebook searchability, automatic news posting). Each row shows
// its value and an edit button; the row being edited, only one at a time,
// shows its editor instead. Saving checks the edited value, hands it to the
// data layer behind a loading popup and shows the known failures of its
// answer. The screen edits a working copy of the profile it was given.
#pragma once

#include "zorb/core/IdentityAvatar.h"
#include "zorb/core/Value.h"
#include "zorb/overlay/KOTAN_MyProfile.h"
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"
#include "zorb/overlay/KOTAN_PopupResultsLoadingViewController.h"
#include "zorb/ui/KOTANUIViewController.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditCell.h"

#include "qf/NotificationCenter.h"
#include "viewkit/TableView.h"
#include "viewkit/TextField.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace qf::ui {
class Label;
}

namespace zorb {

class KOTAN_ProfileSettingsEditingCell;

class KOTAN_ProfileSettingsViewController : public KOTANUIViewController,
                                            public qf::ui::TableViewDataSource,
                                            public qf::ui::TableViewDelegate,
                                            public qf::ui::TextFieldDelegate,
                                            public KOTAN_ProfileSettingsEditDelegate,
                                            public KOTAN_ProfileSettingsEditingDelegate,
                                            public KOTAN_PopupResultsLoadingDelegate,
                                            public KOTAN_PopupErrorMessageViewControllerDelegate {
public:
    static const char* getNibName() { return "KOTAN_ProfileSettingsViewController"; }
    static constexpr int kRowCount = 9;
    static constexpr int kMaxNameLength = 64;
    // What the text fields being edited hold.
    enum TextFieldType { MobileField = 0, PlainField = 2, PasswordField = 3, RealNameField = 4 };
    // The data layer's setting types.
    enum SettingType {
        PasswordSetting = 0,
        AvatarSetting = 1,
        RealNameSetting = 2,
        GenderSetting = 4,
        EmailSetting = 6,
        MobileSetting = 7,
        PrivacySetting = 8,
        FacebookSetting = 9,
        PostingSetting = 12
    };

    KOTAN_ProfileSettingsViewController();
    ~KOTAN_ProfileSettingsViewController() override;

    // --- life cycle ------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void openingView() override;
    void closingView() override;
    void resumingView() override;
    void orientationChanged() override;
    void reloadData() override;
    std::string getNavTitle() override;
    void resetFrames();
    void removeDataManagerObservers();

    // The profile shown (kept as given) and a new working copy of it; none
    // leaves both empty.
    void setMMyProfile(const KOTAN_MyProfile* profile);
    const std::optional<KOTAN_MyProfile>& mMyProfileValue() const { return mMyProfile; }
    const KOTAN_MyProfile& mTempModificationProfile() const { return m_TempModificationProfile; }

    // --- the table -------------------------------------------------------------------
    int numberOfRowsInSection(qf::ui::TableView& table, int section) override;
    std::shared_ptr<qf::ui::TableViewCell> cellForRowAtIndexPath(qf::ui::TableView& table,
                                                                 qf::ui::IndexPath path) override;
    float heightForRowAtIndexPath(qf::ui::TableView& table, qf::ui::IndexPath path) override;
    // While a keyboard shift holds the table still, a touch on a row only
    // gives the keyboard back: none is selected.
    std::optional<qf::ui::IndexPath> willSelectRowAtIndexPath(qf::ui::TableView& table, qf::ui::IndexPath path) override;

    // --- the editors' listener ----------------------------------------------------------
    void editSetting(const qf::ui::IndexPath& path) override;
    void cellModified(KOTAN_ProfileSettingsEditingCell& cell) override;
    void saveCell(const qf::ui::IndexPath& path) override;
    void hideKeyboard() override;

    // --- text input ------------------------------------------------------------------------
    // Whether replacing `rangeLength` of `currentLength` characters by
    // `replacement` stays within the limit of the fields being edited; a
    // line end is always let through.
    bool shouldChangeCharacters(int currentLength, int rangeLength, const std::string& replacement) const;
    // The view kit reports a change after it happened: a change the limit
    // refuses is put back.
    void textFieldDidChange(qf::ui::TextField& field) override;
    void textFieldDidBeginEditing(qf::ui::TextField& field) override;
    void textFieldDidEndEditing(qf::ui::TextField& field) override;
    bool textFieldShouldReturn(qf::ui::TextField&) { return true; }
    // The real name as typed, trimmed, split at its first run of blanks.
    static std::pair<std::string, std::string> splitRealName(const std::string& text);
    // The mobile number's text once its field lets go.
    static std::string finishedPhoneText(const std::string& text);

    // --- the user's actions -----------------------------------------------------------
    void backTouchDown();
    void backTouchUp();
    void backBtnPressed();
    void resultsLoadingCancelled() override;
    bool errorPopupClickedButtonAtIndex(int index) override;

    // --- the data layer's answer ----------------------------------------------------------
    void handleSaveProfileRetrieved(const qf::Notification& notification);

    // --- state -------------------------------------------------------------------------
    const std::shared_ptr<qf::ui::TableView>& getMMainTableView() const { return mMainTableView; }
    const std::shared_ptr<qf::ui::View>& getMContentView() const { return mContentView; }
    const std::shared_ptr<qf::ui::View>& getM_BackView() const { return m_BackView; }
    const std::shared_ptr<qf::ui::Label>& getM_PageTitle() const { return m_PageTitle; }
    const std::optional<IdentityAvatarGallery>& getMAvatarGallery() const { return mAvatarGallery; }
    void setMAvatarGallery(const std::optional<IdentityAvatarGallery>& gallery) { mAvatarGallery = gallery; }
    const std::optional<qf::ui::IndexPath>& getMCurrentEditingRow() const { return mCurrentEditingRow; }
    KOTAN_ProfileSettingsEditingCell* getMCurrentEditingCell() const { return mCurrentEditingCell.lock().get(); }
    int getMCurrentTextFieldType() const { return mCurrentTextFieldType; }
    bool isSaving() const { return m_SaveObserver.has_value(); }

protected:
    // Hands one setting to the data layer.
    virtual void sendProfileSettings(int settingType, const Value& values);

private:
    template <class Cell>
    std::shared_ptr<Cell> cellOf(qf::ui::TableView& table, const char* identifier);
    std::shared_ptr<KOTAN_ProfileSettingsEditCell> editorFor(qf::ui::TableView& table, int row);
    void fillRow(KOTAN_ProfileSettingsEditCell& cell, int row, bool editing);
    void showSaveError(const char* messageKey);
    void closeEditedRow();
    void redrawBackButton(bool pressed);
    int uiMode() const;

    std::shared_ptr<qf::ui::TableView> mMainTableView;
    std::shared_ptr<qf::ui::View> mContentView;
    std::shared_ptr<qf::ui::View> m_BackView;
    std::shared_ptr<qf::ui::Label> m_PageTitle;
    std::shared_ptr<qf::ui::View> m_BackTouch;
    std::optional<KOTAN_MyProfile> mMyProfile;
    KOTAN_MyProfile m_TempModificationProfile;
    std::optional<qf::ui::IndexPath> mCurrentEditingRow;
    // Not owned: the table holds its cells, and one it let go is no editor.
    std::weak_ptr<KOTAN_ProfileSettingsEditingCell> mCurrentEditingCell;
    int mCurrentTextFieldType = PlainField;
    qf::ui::Point mContentOffset;
    bool mJumpToContentOffset = false;
    bool resetPassword = true;
    std::optional<IdentityAvatarGallery> mAvatarGallery;
    std::optional<qf::NotificationCenter::Token> m_SaveObserver;
    // The last text each field was let to hold, to put back a refused change.
    std::map<const qf::ui::TextField*, std::string> m_AcceptedTexts;
};

} // namespace zorb
