// A row of the profile settings as it shows when it is not being edited: the
// setting's title, its value beside it and an edit button; a longer title
// pushes the value right and narrows it so that its right edge stays. The
// avatar row adds the chosen avatar's picture.
#pragma once

#include "zorb/core/PictureImageCache.h"
#include "zorb/ui/KOTAN_TableViewCell.h"

#include "viewkit/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace qf::ui {
class Button;
class ImageView;
class Label;
class View;
}

namespace zorb {

class KOTAN_ProfileSettingsEditingCell;

// The edit button of a display row.
class KOTAN_ProfileSettingsEditDelegate : public virtual KOTAN_CellListener {
public:
    virtual void editSetting(const qf::ui::IndexPath& path) = 0;
};

// The editors' listener: the settings screen takes each value over and saves
// it, and gives the keyboard back when a cell lets its fields go.
class KOTAN_ProfileSettingsEditingDelegate : public virtual KOTAN_CellListener {
public:
    virtual void cellModified(KOTAN_ProfileSettingsEditingCell& cell) = 0;
    virtual void saveCell(const qf::ui::IndexPath& path) = 0;
    virtual void hideKeyboard() {}
};

class KOTAN_ProfileSettingsEditCell : public KOTAN_TableViewCell {
public:
    static constexpr float kHeight = 45.0f;
    static const char* getNibName() { return "KOTAN_ProfileSettingsEditCell"; }
    static constexpr const char* kReuseIdentifier = "CellProfileEdit";

    KOTAN_ProfileSettingsEditCell() : KOTAN_ProfileSettingsEditCell(kReuseIdentifier, kHeight) {}
    ~KOTAN_ProfileSettingsEditCell() override;

    // Selectable, the edit button titled, the two labels' frames recorded as
    // laid out.
    void initialize() override;
    void viewWillAppear(bool animated) override;
    // The title, sized to its text; the value label keeps the gap it had to
    // the title and its right edge. A cell of exactly this class starts from
    // the recorded frames each time; the other rows lay out from where they
    // are.
    virtual void setTitle(const std::optional<std::string>& title);
    // None shows an empty value.
    virtual void setValue(const std::optional<std::string>& value);
    void resetLabelFrames();
    void editBtnPressed();
    // Cells with text fields let them go (the display rows have none).
    virtual void hideKeyboard(qf::ui::View* sender);
    void hideKeyboard();
    // Also hands the listener to the text fields of the cells that have them.
    void setMDelegate(KOTAN_CellListener* delegate) override;

    const std::shared_ptr<qf::ui::Label>& getMTitleLblView() const { return mTitleLblView; }
    const std::shared_ptr<qf::ui::Label>& getMValueLblView() const { return mValueLblView; }
    const std::shared_ptr<qf::ui::Button>& getMEditBtnView() const { return mEditBtnView; }
    const qf::ui::Rect& getMTitleLblOriginalFrame() const { return mTitleLblOriginalFrame; }
    const qf::ui::Rect& getMValueLblOriginalFrame() const { return mValueLblOriginalFrame; }

protected:
    KOTAN_ProfileSettingsEditCell(std::string reuseIdentifier, float height);
    void takeLayout(const KOTAN_LayoutSource& source) override;
    // For the cells with text fields: the listener became `delegate`.
    virtual void listenerChanged(KOTAN_CellListener*) {}
    void setEditTitle();

    std::shared_ptr<qf::ui::Label> mTitleLblView;
    std::shared_ptr<qf::ui::Label> mValueLblView;
    std::shared_ptr<qf::ui::Button> mEditBtnView;
    qf::ui::Rect mTitleLblOriginalFrame;
    qf::ui::Rect mValueLblOriginalFrame;
};

// The avatar's picture of a settings cell from the picture cache: the
// default at once, then the address's picture when it comes (the default
// stays when it cannot be had). Used by the avatar row and its editor.
class KOTAN_ProfileSettingsIcon {
public:
    static constexpr const char* kDefaultImage = "default_avatar_40x40.png";

    // `owner` names the requests, which end when the icon goes.
    KOTAN_ProfileSettingsIcon(std::shared_ptr<qf::ui::ImageView> view, const void* owner);
    ~KOTAN_ProfileSettingsIcon();
    KOTAN_ProfileSettingsIcon(const KOTAN_ProfileSettingsIcon&) = delete;
    KOTAN_ProfileSettingsIcon& operator=(const KOTAN_ProfileSettingsIcon&) = delete;

    void setIcon(const std::string& url);
    void iconUrlDoneLoading(const PictureDelivery& delivery);

private:
    std::shared_ptr<qf::ui::ImageView> m_View;
    const void* m_Owner;
};

class KOTAN_ProfileSettingsEditImageCell : public KOTAN_ProfileSettingsEditCell {
public:
    static constexpr float kHeight = 63.0f;
    static const char* getNibName() { return "KOTAN_ProfileSettingsEditImageCell"; }
    static constexpr const char* kReuseIdentifier = "CellProfileImageEdit";

    KOTAN_ProfileSettingsEditImageCell();
    ~KOTAN_ProfileSettingsEditImageCell() override;

    void setIcon(const std::string& url) { m_Icon.setIcon(url); }
    void iconUrlDoneLoading(const PictureDelivery& delivery) { m_Icon.iconUrlDoneLoading(delivery); }
    const std::shared_ptr<qf::ui::ImageView>& getMIconImgView() const { return mIconImgView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::ImageView> mIconImgView;
    KOTAN_ProfileSettingsIcon m_Icon;
};

} // namespace zorb
