// The editors of the settings chosen with buttons: profile privacy, e-mail
// discoverability, gender and the automatic posting of news.
#pragma once

#include "zorb/ui/KOTAN_ProfileSettingsEditingCell.h"

#include <memory>

namespace qf::ui {
// Declarations are enough here, since this header only holds these types through shared pointers
// and references; code that uses their methods must include the viewkit headers.
class Button;
class Label;
}

namespace zorb {

// Public (0) or private (2); the buttons show the choice.
class KOTAN_ProfileSettingsEditingPrivacyCell : public KOTAN_ProfileSettingsEditingCell {
public:
    // The description, the lowest view the constructor places, ends at 66 + 32 = 98, which leaves
    // 8 below it.
    static constexpr float kHeight = 106.0f;
    // Static, so it hides the base's function and does not override it: the name depends on the
    // class it is asked of, and asking the base gives the base's layout.
    static const char* getNibName() { return "KOTAN_ProfileSettingsEditingPrivacyCell"; }
    static constexpr const char* kReuseIdentifier = "CellEditPrivacy";

    KOTAN_ProfileSettingsEditingPrivacyCell();
    ~KOTAN_ProfileSettingsEditingPrivacyCell() override;

    // Selects the public button exactly for 0 and the private one exactly
    // for 2, and tells the listener.
    void setPrivacy(int privacy);
    // Gives back the stored number, not what the buttons show, so a value such as 1 returns
    // unchanged although neither button is marked.
    int getPrivacy() const { return mPrivacySelected; }
    // Pressing the choice already made sets it again and reports again; nothing compares the new
    // value with the old.
    void publicBtnPressed() { setPrivacy(0); }
    void privateBtnPressed() { setPrivacy(2); }
    // A public way to the protected reportModified, which changes neither the number nor the
    // marks.
    void privacyChanged() { reportModified(); }

    // The references last as long as the cell. Marking a button through them bypasses setPrivacy,
    // so getPrivacy would no longer match what is shown.
    const std::shared_ptr<qf::ui::Button>& getMPublicBtn() const { return mPublicBtn; }
    const std::shared_ptr<qf::ui::Button>& getMPrivateBtn() const { return mPrivateBtn; }
    const std::shared_ptr<qf::ui::Label>& getMPublicLabel() const { return mPublicLabel; }
    const std::shared_ptr<qf::ui::Label>& getMPrivateLabel() const { return mPrivateLabel; }
    const std::shared_ptr<qf::ui::Label>& getMPrivacyDescription() const { return mPrivacyDescription; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;
    void setTexts() override;

private:
    // Made in the constructor and not replaced afterwards, which is why takeLayout, setTexts and
    // setPrivacy use them without a null check.
    std::shared_ptr<qf::ui::Button> mPublicBtn;
    std::shared_ptr<qf::ui::Button> mPrivateBtn;
    std::shared_ptr<qf::ui::Label> mPublicLabel;
    std::shared_ptr<qf::ui::Label> mPrivateLabel;
    std::shared_ptr<qf::ui::Label> mPrivacyDescription;
    // Reads as public until setPrivacy is called; the constructor itself marks no button.
    int mPrivacySelected = 0;
};

// Discoverable by e-mail (0) or not (2).
class KOTAN_ProfileSettingsEditingEmailCell : public KOTAN_ProfileSettingsEditingCell {
public:
    // The second label ends at 70 + 30 = 100, so 11 remain below it.
    static constexpr float kHeight = 111.0f;
    static const char* getNibName() { return "KOTAN_ProfileSettingsEditingEmailCell"; }
    static constexpr const char* kReuseIdentifier = "CellEditEmail";

    KOTAN_ProfileSettingsEditingEmailCell();
    ~KOTAN_ProfileSettingsEditingEmailCell() override;

    // Fits both choice labels' heights to their texts first.
    void viewWillAppear(bool animated) override;
    // Marks the public button for 0 and the private one for 2, then tells the listener; another
    // number is kept but leaves both unmarked.
    void setEmailPrivacy(int privacy);
    int getEmailPrivacy() const { return mPrivacySelected; }
    void publicBtnPressed() { setEmailPrivacy(0); }
    void privateBtnPressed() { setEmailPrivacy(2); }
    void privacyChanged() { reportModified(); }

    const std::shared_ptr<qf::ui::Button>& getMPublicBtn() const { return mPublicBtn; }
    const std::shared_ptr<qf::ui::Button>& getMPrivateBtn() const { return mPrivateBtn; }
    const std::shared_ptr<qf::ui::Label>& getMPublicLabel() const { return mPublicLabel; }
    const std::shared_ptr<qf::ui::Label>& getMPrivateLabel() const { return mPrivateLabel; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;
    void setTexts() override;

private:
    std::shared_ptr<qf::ui::Button> mPublicBtn;
    std::shared_ptr<qf::ui::Button> mPrivateBtn;
    std::shared_ptr<qf::ui::Label> mPublicLabel;
    std::shared_ptr<qf::ui::Label> mPrivateLabel;
    // Held apart from the marks, so both must be changed together through setEmailPrivacy.
    int mPrivacySelected = 0;
};

// Male (0) or female (1); neither button selected reads as 2.
class KOTAN_ProfileSettingsEditingGenderCell : public KOTAN_ProfileSettingsEditingCell {
public:
    // One row of buttons ends at 38 + 24 = 62, so 21 remain below it.
    static constexpr float kHeight = 83.0f;
    static const char* getNibName() { return "KOTAN_ProfileSettingsEditingGenderCell"; }
    static constexpr const char* kReuseIdentifier = "CellEditGender";

    KOTAN_ProfileSettingsEditingGenderCell();
    ~KOTAN_ProfileSettingsEditingGenderCell() override;

    // Kept as the value to come back to.
    void setGender(int gender);
    // Worked out from the marks on each call, so a change made directly on a button counts too.
    int getGender() const;
    // Selecting one gender clears the other, and the value kept by setGender stays, so that
    // cancelEditingCell can undo the press.
    void maleBtnPressed();
    void femaleBtnPressed();
    void cancelEditingCell() override;

    const std::shared_ptr<qf::ui::Button>& getMMaleBtnView() const { return mMaleBtnView; }
    const std::shared_ptr<qf::ui::Button>& getMFemaleBtnView() const { return mFemaleBtnView; }
    const std::shared_ptr<qf::ui::Label>& getMMaleLblView() const { return mMaleLblView; }
    const std::shared_ptr<qf::ui::Label>& getMFemaleLblView() const { return mFemaleLblView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;
    void setTexts() override;

private:
    // The shared step behind filling, pressing and cancelling: it moves the marks and touches
    // neither mInitialValue nor the listener.
    void selectGender(int gender);

    std::shared_ptr<qf::ui::Button> mMaleBtnView;
    std::shared_ptr<qf::ui::Button> mFemaleBtnView;
    std::shared_ptr<qf::ui::Label> mMaleLblView;
    std::shared_ptr<qf::ui::Label> mFemaleLblView;
    // Starts as neither, so cancelling before setGender was called clears both marks.
    int mInitialValue = 2;
};

// Three toggles: scores, achievements and games played go to the news.
class KOTAN_ProfileSettingsEditingAutoPostingCell : public KOTAN_ProfileSettingsEditingCell {
public:
    // Three rows and a description that ends at 116 + 16 = 132 leave 4 below.
    static constexpr float kHeight = 136.0f;
    static const char* getNibName() { return "KOTAN_ProfileSettingsEditingAutoPostingCell"; }
    static constexpr const char* kReuseIdentifier = "CellEditAutoPost";

    KOTAN_ProfileSettingsEditingAutoPostingCell();
    ~KOTAN_ProfileSettingsEditingAutoPostingCell() override;

    // Each flips its toggle and tells the listener.
    void scoresBtnPressed() { flip(*mButScores); }
    void achievementsBtnPressed() { flip(*mButAchievements); }
    void gamesPlayedBtnPressed() { flip(*mButGamesPlayed); }

    // There is no getter for the three values: they are read as the selected state of these
    // buttons. Setting that state directly does not pass through flip, so this cell sends no
    // report for it.
    const std::shared_ptr<qf::ui::Button>& getMButScores() const { return mButScores; }
    const std::shared_ptr<qf::ui::Button>& getMButAchievements() const { return mButAchievements; }
    const std::shared_ptr<qf::ui::Button>& getMButGamesPlayed() const { return mButGamesPlayed; }
    const std::shared_ptr<qf::ui::Label>& getMLblScores() const { return mLblScores; }
    const std::shared_ptr<qf::ui::Label>& getMLblAchievements() const { return mLblAchievements; }
    const std::shared_ptr<qf::ui::Label>& getMLblGamesPlayed() const { return mLblGamesPlayed; }
    const std::shared_ptr<qf::ui::Label>& getMLblDescription() const { return mLblDescription; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;
    void setTexts() override;

private:
    void flip(qf::ui::Button& toggle);

    // These marks are the sole record of the choices in this cell. Nothing here remembers their
    // earlier state, and cancelEditingCell keeps the base's empty body, so a caller wanting the
    // old choices back must set them again.
    std::shared_ptr<qf::ui::Button> mButScores;
    std::shared_ptr<qf::ui::Button> mButAchievements;
    std::shared_ptr<qf::ui::Button> mButGamesPlayed;
    std::shared_ptr<qf::ui::Label> mLblScores;
    std::shared_ptr<qf::ui::Label> mLblAchievements;
    std::shared_ptr<qf::ui::Label> mLblGamesPlayed;
    std::shared_ptr<qf::ui::Label> mLblDescription;
};

} // namespace zorb
