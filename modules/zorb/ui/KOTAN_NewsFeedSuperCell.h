// The news's story rows: the common row (picture, name, description, date,
// close and alternate buttons), the expanded stories of scores,
// achievements and gameplay with their profile and challenge-or-launch
// buttons, the promotion with its one button, the news with its go-to
// button, and the text-only story whose description wraps.
#pragma once

#include "zorb/core/PictureImageCache.h"
#include "zorb/ui/KOTAN_TableViewCell.h"

#include <memory>
#include <string>

namespace qf {
class IFont;
}

namespace qf::ui {
class Button;
class ImageView;
class Label;
}

namespace zorb {

class KOTAN_NewsFeedSuperCell : public KOTAN_TableViewCell {
public:
    static const char* getNibName() { return "KOTAN_NewsFeedSuperCell"; }
    explicit KOTAN_NewsFeedSuperCell(std::string reuseIdentifier = getNibName(), float height = 90.0f);
    ~KOTAN_NewsFeedSuperCell() override;

    void initialize() override;
    virtual void setTitle(const std::string& text);
    void setIconUrl(const std::string& url);
    void iconUrlDoneLoading(const PictureDelivery& delivery);
    void closePressed();
    void alternatePressed();
    // True: the three labels start at the picture's x, keeping their right
    // edges; false: their frames as loaded. The title is laid out again.
    void shiftLabels(bool shift);
    static void shiftLabelLeft(qf::ui::View& label, float x);

    const std::shared_ptr<qf::ui::Button>& mCloseBtnView() const { return m_CloseBtnView; }
    const std::shared_ptr<qf::ui::Button>& mAlternateBtnView() const { return m_AlternateBtnView; }
    // Null when the layout has none.
    const std::shared_ptr<qf::ui::Label>& mNameLblView() const { return m_NameLblView; }
    const std::shared_ptr<qf::ui::Label>& mDescriptionLblView() const { return m_DescriptionLblView; }
    const std::shared_ptr<qf::ui::ImageView>& mImageView() const { return m_ImageView; }
    const std::shared_ptr<qf::ui::Label>& mDateView() const { return m_DateView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

    std::shared_ptr<qf::ui::Button> m_CloseBtnView;
    std::shared_ptr<qf::ui::Button> m_AlternateBtnView;
    std::shared_ptr<qf::ui::Label> m_NameLblView;
    std::shared_ptr<qf::ui::Label> m_DescriptionLblView;
    std::shared_ptr<qf::ui::ImageView> m_ImageView;
    std::shared_ptr<qf::ui::Label> m_DateView;
    qf::ui::Rect mOriginalNameRect;
    qf::ui::Rect mOriginalDescriptionRect;
    qf::ui::Rect mOriginalDateRect;
};

// A score, achievement or gameplay story: the name line with its separator,
// a profile button and one action button whose meaning is its state
// (0 none, 1 challenge, 2 launch, 3 a launch this device cannot make, 4 buy).
class KOTAN_NewsFeedExpandedCell : public KOTAN_NewsFeedSuperCell {
public:
    enum class Kind { Score, Achievement, Gameplay };

    KOTAN_NewsFeedExpandedCell(Kind kind, std::string reuseIdentifier);
    ~KOTAN_NewsFeedExpandedCell() override;

    void initialize() override;
    void setTitle(const std::string& text) override;
    void setButtonState(int state);
    int getState() const { return state; }
    void viewWillAppear(bool animated) override;
    void profilePressed();
    void actionPressed();
    KOTAN_NewsFeedExpandedCell& initWithNib() { return *this; }

    const std::shared_ptr<qf::ui::Button>& actionButton() const { return m_ActionBtnView; }
    const std::shared_ptr<qf::ui::Button>& mProfileBtnView() const { return m_ProfileBtnView; }
    const std::shared_ptr<qf::ui::Label>& mSeparator() const { return m_Separator; }
    const qf::ui::Rect& mProfileBtnFrame() const { return mProfileBtnFrame_; }
    // The title sizes the last appearance chose ("Arial"; 0 before).
    float actionTitleFontSize() const { return m_ActionFontSize; }
    float profileTitleFontSize() const { return m_ProfileFontSize; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    void setActionTitleForState();

    Kind m_Kind;
    std::shared_ptr<qf::ui::Button> m_ActionBtnView;
    std::shared_ptr<qf::ui::Button> m_ProfileBtnView;
    std::shared_ptr<qf::ui::Label> m_Separator;
    int state = 0;
    qf::ui::Rect mProfileBtnFrame_;
    float m_ActionFontSize = 0.0f;
    float m_ProfileFontSize = 0.0f;
};

class KOTAN_NewsFeedScoreCell : public KOTAN_NewsFeedExpandedCell {
public:
    static const char* getNibName() { return "KOTAN_NewsFeedScoreCell"; }
    static const char* getIBIdentifier() { return "CellNewsFeedScoreCell"; }
    KOTAN_NewsFeedScoreCell() : KOTAN_NewsFeedExpandedCell(Kind::Score, getIBIdentifier()) {}
    const std::shared_ptr<qf::ui::Button>& mChallengeLaunchBtnView() const { return actionButton(); }
};

class KOTAN_NewsFeedAchievementCell : public KOTAN_NewsFeedExpandedCell {
public:
    static const char* getNibName() { return "KOTAN_NewsFeedAchievementCell"; }
    static const char* getIBIdentifier() { return "CellNewsFeedAchievementCell"; }
    KOTAN_NewsFeedAchievementCell() : KOTAN_NewsFeedExpandedCell(Kind::Achievement, getIBIdentifier()) {}
    const std::shared_ptr<qf::ui::Button>& mLaunchChallengeBtnView() const { return actionButton(); }
};

class KOTAN_NewsFeedGameplayCell : public KOTAN_NewsFeedExpandedCell {
public:
    static const char* getNibName() { return "KOTAN_NewsFeedGameplayCell"; }
    static const char* getIBIdentifier() { return "CellNewsFeedGameplayCell"; }
    KOTAN_NewsFeedGameplayCell() : KOTAN_NewsFeedExpandedCell(Kind::Gameplay, getIBIdentifier()) {}
    void setGamePlayButtonState(int s) { setButtonState(s); }
    const std::shared_ptr<qf::ui::Button>& mChallengeLaunchBtnView() const { return actionButton(); }
};

// A promotion: one button to get the game (state 0), launch it (other
// states) or none (state 2).
class KOTAN_NewsFeedPromotionCell : public KOTAN_NewsFeedSuperCell {
public:
    static const char* getNibName() { return "KOTAN_NewsFeedPromotionCell"; }
    static const char* getIBIdentifier() { return "CellNewsFeedPromotionCell"; }
    KOTAN_NewsFeedPromotionCell();
    ~KOTAN_NewsFeedPromotionCell() override;
    void initialize() override;
    void setButtonState(int s);
    int getState() const { return state; }
    void viewWillAppear(bool animated) override;
    void getItLaunchPressed();
    const std::shared_ptr<qf::ui::Button>& mGetItLaunchBtnView() const { return m_GetItLaunchBtnView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::Button> m_GetItLaunchBtnView;
    int state = 0;
};

class KOTAN_NewsFeedNewsCell : public KOTAN_NewsFeedSuperCell {
public:
    static const char* getNibName() { return "KOTAN_NewsFeedNewsCell"; }
    static const char* getIBIdentifier() { return "CellNewsFeedNewsCell"; }
    KOTAN_NewsFeedNewsCell();
    ~KOTAN_NewsFeedNewsCell() override;
    void initialize() override;
    void viewWillAppear(bool animated) override;
    void goToPressed();
    const std::shared_ptr<qf::ui::Button>& mGoToBtnView() const { return m_GoToBtnView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::Button> m_GoToBtnView;
};

// A text-only story: its description wraps within the label's loaded frame.
class KOTAN_NewsFeedInfoCell : public KOTAN_NewsFeedSuperCell {
public:
    static const char* getNibName() { return "KOTAN_NewsFeedInfoCell"; }
    static const char* getIBIdentifier() { return "CellNewsFeedInfoCell"; }
    KOTAN_NewsFeedInfoCell() : KOTAN_NewsFeedSuperCell(getIBIdentifier()) {}
    void initialize() override;
    void setDescText(const std::string& text);
    const qf::ui::Rect& mOriginalLabelRect() const { return mOriginalLabelRect_; }

private:
    qf::ui::Rect mOriginalLabelRect_;
    bool mOnce = false;
};

// The width of `text` in `font` broken at `width` (one line unless
// `lines` says otherwise).
float KOTAN_MeasuredWidth(const std::string& text, const std::shared_ptr<qf::IFont>& font, qf::ui::Size within,
                          int lines);

} // namespace zorb
