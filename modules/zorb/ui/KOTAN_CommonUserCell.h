// The rows of one person: an avatar, a name, a description and a time line,
// the "more" arrow of a row that opens something and the background that
// marks a touched row; the friend rows, the friend-request rows of the news
// and the loading row are made of it.
#pragma once

#include "zorb/core/PictureImageCache.h"
#include "zorb/ui/KOTAN_TableViewCell.h"

#include <memory>
#include <string>

namespace qf::ui {
class ActivityIndicatorView;
class Image;
class ImageView;
class Label;
}

namespace zorb {

class KOTAN_CommonUserCell : public KOTAN_TableViewCell {
public:
    explicit KOTAN_CommonUserCell(std::string reuseIdentifier);
    ~KOTAN_CommonUserCell() override;

    // Records the labels' frames as laid out, the first time.
    void initialize() override;
    void setName(const std::string& text);
    void setTime(const std::string& text);
    // The description gets the recorded width and the height its text needs
    // in it, never more than the recorded height.
    void setDesc(const std::string& text);
    // The default avatar until the picture of `url` arrives.
    void setIconUrl(const std::string& url);
    void iconUrlDoneLoading(const PictureDelivery& delivery);
    void setIconDefault();
    // Pictures go through the picture cache: this changes nothing.
    void setIcon(const std::shared_ptr<qf::ui::Image>& image);
    // Shows the "more" arrow or not; either way the row never highlights.
    void setSelectable(bool selectable);
    void highlightCell(bool highlighted) override;
    // True: the labels start at the avatar's x, keeping their right edges;
    // false: their recorded frames.
    void shiftLabelsLeft(bool shift);
    static void shiftLabelLeft(qf::ui::View& label, float x);

    const std::shared_ptr<qf::ui::ImageView>& mIconImgView() const { return m_IconImgView; }
    const std::shared_ptr<qf::ui::Label>& mNameLblView() const { return m_NameLblView; }
    const std::shared_ptr<qf::ui::Label>& mDescLblView() const { return m_DescLblView; }
    const std::shared_ptr<qf::ui::Label>& mTimeLblView() const { return m_TimeLblView; }
    const std::shared_ptr<qf::ui::ImageView>& mMoreImgView() const { return m_MoreImgView; }
    const std::shared_ptr<qf::ui::ImageView>& mSelBGImgView() const { return m_SelBGImgView; }
    bool isSelBGHighlighted() const { return m_SelBGHighlighted; }
    const qf::ui::Rect& mOriginalDescRect() const { return mOriginalDescRect_; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

    std::shared_ptr<qf::ui::ImageView> m_IconImgView;
    std::shared_ptr<qf::ui::Label> m_NameLblView;
    std::shared_ptr<qf::ui::Label> m_DescLblView;
    std::shared_ptr<qf::ui::Label> m_TimeLblView;
    std::shared_ptr<qf::ui::ImageView> m_MoreImgView;
    std::shared_ptr<qf::ui::ImageView> m_SelBGImgView;

private:
    qf::ui::Rect mOriginalNameRect;
    qf::ui::Rect mOriginalDescRect_;
    qf::ui::Rect mOriginalTimeRect;
    bool mOnce = false;
    bool m_SelBGHighlighted = false;
};

// A friend of the Friends screen with the time of their last login.
class KOTAN_FriendCell : public KOTAN_CommonUserCell {
public:
    static const char* getNibName() { return "KOTAN_FriendCell"; }
    KOTAN_FriendCell() : KOTAN_CommonUserCell(getNibName()) {}
    void initialize() override;
    // A reused row shows the default avatar until its picture arrives.
    void viewWillAppear(bool animated) override;
};

// A person of the news's friend requests.
class KOTAN_FriendRequestCell : public KOTAN_CommonUserCell {
public:
    static const char* getNibName() { return "KOTAN_FriendRequestCell"; }
    KOTAN_FriendRequestCell() : KOTAN_CommonUserCell(getNibName()) {}
};

// The loading text beside a spinner.
class KOTAN_TableLoadingCell : public KOTAN_CommonUserCell {
public:
    static const char* getNibName() { return "KOTAN_TableLoadingCell"; }
    KOTAN_TableLoadingCell();
    ~KOTAN_TableLoadingCell() override;
    void initialize() override;
    const std::shared_ptr<qf::ui::Label>& mStatusLblView() const { return m_StatusLblView; }
    const std::shared_ptr<qf::ui::ActivityIndicatorView>& mActivityView() const { return m_ActivityView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::Label> m_StatusLblView;
    std::shared_ptr<qf::ui::ActivityIndicatorView> m_ActivityView;
};

} // namespace zorb
