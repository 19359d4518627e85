// The information card of both profile screens: the avatar, the name, the
// button that switches between the compact and the expanded card, and up to
// five labelled facts stacked from the top without gaps; the own card adds
// log-out and edit controls.
#pragma once

#include "zorb/core/PictureImageCache.h"
#include "zorb/ui/KOTAN_TableViewCell.h"

#include "viewkit/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::ui {
class Button;
class ImageView;
class Label;
}

namespace zorb {

class KOTAN_AutoSizeLabel;
class UnderlinedLabel;

class KOTAN_ProfileBaseInfoDelegate : public virtual KOTAN_CellListener {
public:
    virtual void switchLayout() = 0;
};

class KOTAN_ProfileInfoDelegate : public virtual KOTAN_CellListener {
public:
    virtual void logout() = 0;
};

// The own card's edit control; a listener without it is skipped.
class KOTAN_ProfileInfoEditDelegate : public virtual KOTAN_CellListener {
public:
    virtual void editPressed(qf::ui::View& control) = 0;
};

// One fact line: its category's label and the value beside it, which grows
// downwards up to its line limit and gives the line its height.
class KOTAN_ProfileInfoEntryView : public qf::ui::View {
public:
    static constexpr float kDefaultWidth = 200.0f;
    static constexpr float kDefaultHeight = 16.0f;

    explicit KOTAN_ProfileInfoEntryView(const qf::ui::Rect& frame);
    ~KOTAN_ProfileInfoEntryView() override;

    // Once: the frames of the line and its labels as laid out.
    void initializeOriginalRects();
    // Entry and privacy are passed as 0 by the cards and not used.
    void setEntry(int entry, int privacy, const std::optional<std::string>& category, const std::string& data);
    void setMaxNumberOfLines(int lines);
    void clearEntry();

    const std::shared_ptr<qf::ui::Label>& mCategoryLbl() const { return m_CategoryLbl; }
    const std::shared_ptr<KOTAN_AutoSizeLabel>& mDataLbl() const { return m_DataLbl; }
    bool rectsInitialized() const { return mRectsInitialized; }

private:
    std::shared_ptr<qf::ui::Label> m_CategoryLbl;
    std::shared_ptr<KOTAN_AutoSizeLabel> m_DataLbl;
    qf::ui::Rect mOriginalInfoEntryViewRect;
    qf::ui::Rect mOriginalCategoryRect;
    qf::ui::Rect mOriginalDataRect;
    bool mRectsInitialized = false;
};

class KOTAN_ProfileBaseInfoCell : public KOTAN_TableViewCell {
public:
    static constexpr int kMaxEntries = 5;
    // The fact categories the cards label.
    enum Category {
        CatUserName = 2,
        CatHome = 3,
        CatGender = 4,
        CatAge = 5,
        CatEmail = 6,
        CatMobile = 7,
        CatPrivacy = 8,
        CatRealName = 10,
        CatLastLogin = 11,
    };

    KOTAN_ProfileBaseInfoCell(std::string reuseIdentifier, float height);
    ~KOTAN_ProfileBaseInfoCell() override;

    void initialize() override;
    void setUserName(const std::string& name);
    // Null or the address last asked for changes nothing; another shows
    // "default_avatar.png" until its picture arrives.
    void setAvatarImg(const std::optional<std::string>& url);
    void iconUrlDoneLoading(const PictureDelivery& delivery);
    // The label of a fact category; null for a category the cards lack.
    static std::optional<std::string> getCatString(int category);
    void switchLayoutPressed();

    // The fact lines, used or not.
    void clearEntry();
    // False when all five lines are used or the value is blank; otherwise
    // the next line shows the fact below the previous one.
    bool activateEntry(int category, const std::string& data);
    int getMaxEntries() const { return kMaxEntries; }
    int getMNumEntries() const { return mNumEntries; }
    const std::vector<std::shared_ptr<KOTAN_ProfileInfoEntryView>>& mEntries() const { return m_Entries; }

    const std::shared_ptr<qf::ui::ImageView>& mAvatarImg() const { return m_AvatarImg; }
    const std::shared_ptr<qf::ui::Label>& mUserNameLbl() const { return m_UserNameLbl; }
    const std::shared_ptr<qf::ui::Button>& mSwitchLayoutBtn() const { return m_SwitchLayoutBtn; }
    const std::string& getMPreviousAvatarUrl() const { return mPreviousAvatarUrl; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

    std::shared_ptr<qf::ui::ImageView> m_AvatarImg;
    std::shared_ptr<qf::ui::Label> m_UserNameLbl;
    std::shared_ptr<qf::ui::Button> m_SwitchLayoutBtn;
    std::vector<std::shared_ptr<KOTAN_ProfileInfoEntryView>> m_Entries;
    int mNumEntries = 0;

private:
    std::string mPreviousAvatarUrl;
};

// The own card, compact.
class KOTAN_ProfileInfoCell : public KOTAN_ProfileBaseInfoCell {
public:
    static const char* getNibName() { return "KOTAN_ProfileInfoCell"; }
    KOTAN_ProfileInfoCell() : KOTAN_ProfileInfoCell(getNibName(), 150.0f) {}
    ~KOTAN_ProfileInfoCell() override;

    void initialize() override;
    void viewWillAppear(bool animated) override;
    void logoutPressed();
    void editPressed();

    const std::shared_ptr<UnderlinedLabel>& mLogoutBtn() const { return m_LogoutBtn; }
    const std::shared_ptr<qf::ui::Button>& mEditButton() const { return m_EditButton; }

protected:
    KOTAN_ProfileInfoCell(std::string reuseIdentifier, float height);
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    void setTexts();

    std::shared_ptr<UnderlinedLabel> m_LogoutBtn;
    std::shared_ptr<qf::ui::Button> m_LogoutTouch;
    std::shared_ptr<qf::ui::Button> m_EditButton;
};

// The own card, expanded: only its layout differs.
class KOTAN_ProfileInfoExpandedCell : public KOTAN_ProfileInfoCell {
public:
    static const char* getNibName() { return "KOTAN_ProfileInfoExpandedCell"; }
    KOTAN_ProfileInfoExpandedCell() : KOTAN_ProfileInfoCell(getNibName(), 165.0f) {}
};

// Another user's card.
class KOTAN_ProfileFriendInfoCell : public KOTAN_ProfileBaseInfoCell {
public:
    static const char* getNibName() { return "KOTAN_ProfileFriendInfoCell"; }
    KOTAN_ProfileFriendInfoCell() : KOTAN_ProfileBaseInfoCell(getNibName(), 150.0f) {}

protected:
    KOTAN_ProfileFriendInfoCell(std::string reuseIdentifier, float height)
        : KOTAN_ProfileBaseInfoCell(std::move(reuseIdentifier), height)
    {
    }
};

} // namespace zorb
