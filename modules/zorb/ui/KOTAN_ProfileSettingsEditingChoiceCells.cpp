/*
 * Builds the editors whose value is picked with buttons and keeps the buttons' selected marks in
 * step with it. Each constructor creates the views at fixed places and binds the presses;
 * takeLayout later moves those same views, so the bindings stay valid. A press goes through the
 * cell's own handler: the privacy, e-mail and posting editors end it in reportModified, while the
 * gender editor changes its marks alone and leaves telling the listener to the save button. Gender
 * and posting keep their current value in the marks themselves, the other two in a number beside
 * them.
 */
#include "zorb/ui/KOTAN_ProfileSettingsEditingChoiceCells.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"

#include <algorithm>

namespace zorb {

namespace {

// A choice: its button on the left of its label, at row `y` below the title.
std::shared_ptr<qf::ui::Button> SettingsChoiceButton(qf::ui::View& cell, float x, float y)
{
    // The button is returned as well as added, because the caller keeps it to bind its action and
    // to set its mark.
    auto button = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(x, y, 24, 24));
    cell.addSubview(button);
    return button;
}

std::shared_ptr<qf::ui::Label> SettingsChoiceLabel(qf::ui::View& cell, float x, float y, float width)
{
    // The 16 high label sits 4 lower than the 24 high button so that both share a middle: row 38
    // gives a button from 38 to 62 and a label from 42 to 58.
    auto label = KOTAN_SettingsLabel(qf::ui::MakeRect(x, y + 4, width, 16));
    cell.addSubview(label);
    return label;
}

// The label as high as its text needs within its frame, its x, y and width
// kept.
void FitSettingsLabelHeight(qf::ui::Label& label)
{
    const qf::ui::Rect frame = label.frame();
    // The present frame is the limit as well as the start: in a 205 by 30 frame, text needing 15
    // gives a height of 15, and text needing 45 stays at 30 and so cannot run into the row below.
    const qf::ui::Size fitted = label.sizeThatFits(frame.size);
    label.setFrame(qf::ui::MakeRect(frame.origin.x, frame.origin.y, frame.size.width,
                                    std::min(fitted.height, frame.size.height)));
}

} // namespace

KOTAN_ProfileSettingsEditingPrivacyCell::KOTAN_ProfileSettingsEditingPrivacyCell()
    : KOTAN_ProfileSettingsEditingCell(kReuseIdentifier, kHeight)
{
    // Both choices share one row, each label starting 30 to the right of its button, which leaves
    // 6 between them.
    mPublicBtn = SettingsChoiceButton(*this, 10, 38);
    mPublicLabel = SettingsChoiceLabel(*this, 40, 38, 90);
    mPrivateBtn = SettingsChoiceButton(*this, 130, 38);
    mPrivateLabel = SettingsChoiceLabel(*this, 160, 38, 90);
    mPrivacyDescription = KOTAN_SettingsLabel(qf::ui::MakeRect(10, 66, 235, 32), 11.0f);
    mPrivacyDescription->setNumberOfLines(2);
    addSubview(mPrivacyDescription);
    // The actions hold a bare pointer to the cell, so a button kept by someone else must not be
    // pressed once the cell is gone.
    mPublicBtn->addAction([this](qf::ui::Button&) { publicBtnPressed(); });
    mPrivateBtn->addAction([this](qf::ui::Button&) { privateBtnPressed(); });
}

KOTAN_ProfileSettingsEditingPrivacyCell::~KOTAN_ProfileSettingsEditingPrivacyCell() = default;

void KOTAN_ProfileSettingsEditingPrivacyCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_ProfileSettingsEditingCell::takeLayout(source);
    placeOutlet(source, "mPublicBtn", *mPublicBtn);
    placeOutlet(source, "mPrivateBtn", *mPrivateBtn);
    placeOutlet(source, "mPublicLabel", *mPublicLabel);
    placeOutlet(source, "mPrivateLabel", *mPrivateLabel);
    placeOutlet(source, "mPrivacyDescription", *mPrivacyDescription);
}

void KOTAN_ProfileSettingsEditingPrivacyCell::setTexts()
{
    KOTAN_SetSettingsText(*mPublicLabel, "KOTAN_PROFILE_SETTINGS_PUBLIC_STR");
    KOTAN_SetSettingsText(*mPrivateLabel, "KOTAN_PROFILE_SETTINGS_PRIVATE_STR");
    KOTAN_SetSettingsText(*mPrivacyDescription, "KOTAN_PROFILE_SETTINGS_SETPROFILETOPUBLIC_STR");
}

void KOTAN_ProfileSettingsEditingPrivacyCell::setPrivacy(int privacy)
{
    // Stored before the report, so that a listener which asks getPrivacy while being told already
    // reads the new value.
    mPrivacySelected = privacy;
    // Each mark is compared with its own number instead of being the opposite of the other: 1 is
    // stored as given but marks neither button.
    mPublicBtn->setSelected(privacy == 0);
    mPrivateBtn->setSelected(privacy == 2);
    privacyChanged();
}

KOTAN_ProfileSettingsEditingEmailCell::KOTAN_ProfileSettingsEditingEmailCell()
    : KOTAN_ProfileSettingsEditingCell(kReuseIdentifier, kHeight)
{
    mPublicBtn = SettingsChoiceButton(*this, 10, 38);
    mPublicLabel = SettingsChoiceLabel(*this, 40, 38, 205);
    mPrivateBtn = SettingsChoiceButton(*this, 10, 70);
    mPrivateLabel = SettingsChoiceLabel(*this, 40, 70, 205);
    mPublicLabel->setNumberOfLines(2);
    mPrivateLabel->setNumberOfLines(2);
    // These replace the helper's one-line frames, which were 16 high and started 4 lower. The
    // first label now runs from 38 to 68 and stops 2 short of the second row at 70.
    mPublicLabel->setFrame(qf::ui::MakeRect(40, 38, 205, 30));
    mPrivateLabel->setFrame(qf::ui::MakeRect(40, 70, 205, 30));
    mPublicBtn->addAction([this](qf::ui::Button&) { publicBtnPressed(); });
    mPrivateBtn->addAction([this](qf::ui::Button&) { privateBtnPressed(); });
}

KOTAN_ProfileSettingsEditingEmailCell::~KOTAN_ProfileSettingsEditingEmailCell() = default;

void KOTAN_ProfileSettingsEditingEmailCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_ProfileSettingsEditingCell::takeLayout(source);
    placeOutlet(source, "mPublicBtn", *mPublicBtn);
    placeOutlet(source, "mPrivateBtn", *mPrivateBtn);
    placeOutlet(source, "mPublicLabel", *mPublicLabel);
    placeOutlet(source, "mPrivateLabel", *mPrivateLabel);
}

void KOTAN_ProfileSettingsEditingEmailCell::setTexts()
{
    KOTAN_SetSettingsText(*mPublicLabel, "KOTAN_PROFILE_SETTINGS_SEACHABLEOK_STR");
    KOTAN_SetSettingsText(*mPrivateLabel, "KOTAN_PROFILE_SETTINGS_SEARCHABLENOTOK_STR");
}

void KOTAN_ProfileSettingsEditingEmailCell::viewWillAppear(bool animated)
{
    // Measured with the texts they show now, before the base sets them again.
    FitSettingsLabelHeight(*mPublicLabel);
    FitSettingsLabelHeight(*mPrivateLabel);
    KOTAN_ProfileSettingsEditingCell::viewWillAppear(animated);
}

void KOTAN_ProfileSettingsEditingEmailCell::setEmailPrivacy(int privacy)
{
    // Filling the row takes the same path as a press, so the listener is told in both cases, even
    // when the number is the one already held.
    mPrivacySelected = privacy;
    mPublicBtn->setSelected(privacy == 0);
    mPrivateBtn->setSelected(privacy == 2);
    privacyChanged();
}

KOTAN_ProfileSettingsEditingGenderCell::KOTAN_ProfileSettingsEditingGenderCell()
    : KOTAN_ProfileSettingsEditingCell(kReuseIdentifier, kHeight)
{
    mMaleBtnView = SettingsChoiceButton(*this, 10, 38);
    mMaleLblView = SettingsChoiceLabel(*this, 40, 38, 80);
    mFemaleBtnView = SettingsChoiceButton(*this, 130, 38);
    mFemaleLblView = SettingsChoiceLabel(*this, 160, 38, 80);
    mMaleBtnView->addAction([this](qf::ui::Button&) { maleBtnPressed(); });
    mFemaleBtnView->addAction([this](qf::ui::Button&) { femaleBtnPressed(); });
}

KOTAN_ProfileSettingsEditingGenderCell::~KOTAN_ProfileSettingsEditingGenderCell() = default;

void KOTAN_ProfileSettingsEditingGenderCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_ProfileSettingsEditingCell::takeLayout(source);
    placeOutlet(source, "mMaleBtnView", *mMaleBtnView);
    placeOutlet(source, "mFemaleBtnView", *mFemaleBtnView);
    placeOutlet(source, "mMaleLblView", *mMaleLblView);
    placeOutlet(source, "mFemaleLblView", *mFemaleLblView);
}

void KOTAN_ProfileSettingsEditingGenderCell::setTexts()
{
    KOTAN_SetSettingsText(*mMaleLblView, "KOTAN_PROFILE_SETTINGS_MALE_STR");
    KOTAN_SetSettingsText(*mFemaleLblView, "KOTAN_PROFILE_SETTINGS_FEMALE_STR");
}

void KOTAN_ProfileSettingsEditingGenderCell::selectGender(int gender)
{
    // At most one mark can result, and any number but 0 and 1 clears both.
    mMaleBtnView->setSelected(gender == 0);
    mFemaleBtnView->setSelected(gender == 1);
}

void KOTAN_ProfileSettingsEditingGenderCell::setGender(int gender)
{
    // This is the one place that moves the value to come back to. After setGender(1) and a press
    // on male, getGender gives 0 and cancelEditingCell brings back 1.
    mInitialValue = gender;
    selectGender(gender);
}

int KOTAN_ProfileSettingsEditingGenderCell::getGender() const
{
    // The answer is read from the marks, as no current number is kept. Male is asked first, which
    // matters only if both were marked from outside.
    if (mMaleBtnView->isSelected())
        return 0;
    return mFemaleBtnView->isSelected() ? 1 : 2;
}

void KOTAN_ProfileSettingsEditingGenderCell::maleBtnPressed()
{
    // Goes through selectGender and not setGender, which would overwrite the value that cancelling
    // needs.
    selectGender(0);
}

void KOTAN_ProfileSettingsEditingGenderCell::femaleBtnPressed()
{
    selectGender(1);
}

void KOTAN_ProfileSettingsEditingGenderCell::cancelEditingCell()
{
    // The kept value is left as it is, so cancelling again gives the same result.
    selectGender(mInitialValue);
}

KOTAN_ProfileSettingsEditingAutoPostingCell::KOTAN_ProfileSettingsEditingAutoPostingCell()
    : KOTAN_ProfileSettingsEditingCell(kReuseIdentifier, kHeight)
{
    // Rows are 26 apart (38, 64, 90), leaving 2 between the 24 high buttons; the description
    // follows one step later at 116 and ends at 132, inside the cell's 136.
    mButScores = SettingsChoiceButton(*this, 10, 38);
    mLblScores = SettingsChoiceLabel(*this, 40, 38, 205);
    mButAchievements = SettingsChoiceButton(*this, 10, 64);
    mLblAchievements = SettingsChoiceLabel(*this, 40, 64, 205);
    mButGamesPlayed = SettingsChoiceButton(*this, 10, 90);
    mLblGamesPlayed = SettingsChoiceLabel(*this, 40, 90, 205);
    mLblDescription = KOTAN_SettingsLabel(qf::ui::MakeRect(10, 116, 235, 16), 11.0f);
    addSubview(mLblDescription);
    mButScores->addAction([this](qf::ui::Button&) { scoresBtnPressed(); });
    mButAchievements->addAction([this](qf::ui::Button&) { achievementsBtnPressed(); });
    mButGamesPlayed->addAction([this](qf::ui::Button&) { gamesPlayedBtnPressed(); });
}

KOTAN_ProfileSettingsEditingAutoPostingCell::~KOTAN_ProfileSettingsEditingAutoPostingCell() = default;

void KOTAN_ProfileSettingsEditingAutoPostingCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_ProfileSettingsEditingCell::takeLayout(source);
    placeOutlet(source, "mButScores", *mButScores);
    placeOutlet(source, "mButAchievements", *mButAchievements);
    placeOutlet(source, "mButGamesPlayed", *mButGamesPlayed);
    placeOutlet(source, "mLblScores", *mLblScores);
    placeOutlet(source, "mLblAchievements", *mLblAchievements);
    placeOutlet(source, "mLblGamesPlayed", *mLblGamesPlayed);
    placeOutlet(source, "mLblDescription", *mLblDescription);
}

void KOTAN_ProfileSettingsEditingAutoPostingCell::setTexts()
{
    KOTAN_SetSettingsText(*mLblScores, "KOTAN_PROFILE_POST_PRIVACY_HIGH_SCORES_STR");
    KOTAN_SetSettingsText(*mLblAchievements, "KOTAN_PROFILE_POST_PRIVACY_ACHIEVEMENTS_STR");
    KOTAN_SetSettingsText(*mLblGamesPlayed, "KOTAN_PROFILE_POST_PRIVACY_GAMES_PLAYED_STR");
    KOTAN_SetSettingsText(*mLblDescription, "KOTAN_PROFILE_POST_PRIVACY_DESCRIPTION_STR");
}

void KOTAN_ProfileSettingsEditingAutoPostingCell::flip(qf::ui::Button& toggle)
{
    // The toggles are independent, so the other two are not touched. The mark changes before the
    // report, letting the listener read the new state from the button; two presses restore it but
    // report twice.
    toggle.setSelected(!toggle.isSelected());
    reportModified();
}

} // namespace zorb
