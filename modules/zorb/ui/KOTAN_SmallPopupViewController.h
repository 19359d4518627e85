// The base of the overlay's small single-purpose popups: a controller whose
// view comes from the layout named after its class, with its labels and
// buttons where the layout puts them; it closes itself by leaving the
// screen, and on a tablet greys the navigation bar out while it is up.
#pragma once

#include "viewkit/ViewController.h"

#include <memory>
#include <string>

namespace qf::ui {
class Button;
class ImageView;
class Label;
}

namespace zorb {

class KOTAN_LayoutSource;

// What the small popups ask of the overlay that shows them: the UI mode,
// the navigation bar's grey overlay and the height of the overlay's
// background. The main controller answers it.
class KOTAN_SmallPopupHost {
public:
    virtual ~KOTAN_SmallPopupHost() = default;
    virtual int getKOTANUIMode() = 0;
    // Null when the overlay has no navigation bar.
    virtual qf::ui::ImageView* navBarDisabledImage() = 0;
    virtual float defaultBackgroundHeight() = 0;
};

// The SDK's main controller as that host; null while there is none.
KOTAN_SmallPopupHost* GetKOTANSmallPopupHost();

class KOTAN_SmallPopupViewController : public qf::ui::ViewController {
public:
    ~KOTAN_SmallPopupViewController() override;
    void loadView() override;
    const std::string& nibName() const { return m_NibName; }

    const std::shared_ptr<qf::ui::Label>& mTitleLblView() const { return m_TitleLblView; }
    const std::shared_ptr<qf::ui::Label>& mMessageLblView() const { return m_MessageLblView; }

protected:
    KOTAN_SmallPopupViewController(std::string nibName, float width, float height);

    // The popup's own outlets, from its layout (the defaults without one).
    virtual void buildOutlets(const KOTAN_LayoutSource&) {}
    std::shared_ptr<qf::ui::Button> makeButton(const KOTAN_LayoutSource& source, const char* outlet,
                                               const qf::ui::Rect& fallback);
    std::shared_ptr<qf::ui::Label> makeLabel(const KOTAN_LayoutSource& source, const char* outlet,
                                             const qf::ui::Rect& fallback, float fontSize);
    // The normal and highlighted titles.
    static void setBothTitles(qf::ui::Button& button, const std::string& text);
    static void setText(qf::ui::Label& label, const std::string& text);
    // On a tablet: the navigation bar greyed out and the popup as high as
    // the overlay's background; elsewhere nothing.
    void showOverTablet();
    void hideOverTablet();
    // viewWillDisappear, then off the screen; the owner releases it.
    void closeItself();

    std::shared_ptr<qf::ui::Label> m_TitleLblView;
    std::shared_ptr<qf::ui::Label> m_MessageLblView;

private:
    std::string m_NibName;
    float m_Width;
    float m_Height;
};

} // namespace zorb
