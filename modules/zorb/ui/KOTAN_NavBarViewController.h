// The overlay's navigation bar along the top: its background, the title,
// the corner logo, the close button and the image that greys the bar out
// while some popups are open. It only draws and hands its taps on.
#pragma once

#include "viewkit/ViewController.h"

#include <memory>
#include <string>

namespace qf::ui {
class Button;
class Image;
class ImageView;
class Label;
}

namespace zorb {

// A listener takes a tap by overriding its operation; the others do nothing.
class KOTAN_NAVBarDelagate {
public:
    virtual ~KOTAN_NAVBarDelagate() = default;
    virtual void logoPressed() {}
};

class KOTAN_NavBarViewController : public qf::ui::ViewController {
public:
    static constexpr const char* kNibName = "KOTAN_NavBarView";
    // The bar with its view loaded, so that its outlets exist at once.
    static std::shared_ptr<KOTAN_NavBarViewController> create();
    ~KOTAN_NavBarViewController() override;

    void loadView() override;

    void setTitle(const std::string& title);
    void setNavImage(const std::shared_ptr<qf::ui::Image>& image);
    // True hides the logo and the close button, false shows both.
    void disableLogoIcon(bool disabled);
    // True mirrors the background and puts the logo at the left edge and the
    // close button at the right; false the other way round.
    void flipImage(bool flip);
    // The logo's and the close button's action.
    void logoPressed();

    void setMDelegate(KOTAN_NAVBarDelagate* delegate) { mDelegate = delegate; }
    KOTAN_NAVBarDelagate* getMDelegate() const { return mDelegate; }
    const std::shared_ptr<qf::ui::Label>& mTitleLblView() const { return m_TitleLblView; }
    const std::shared_ptr<qf::ui::ImageView>& mNavImgView() const { return m_NavImgView; }
    const std::shared_ptr<qf::ui::Button>& mLogoImgView() const { return m_LogoImgView; }
    const std::shared_ptr<qf::ui::ImageView>& mDisabledImgView() const { return m_DisabledImgView; }
    const std::shared_ptr<qf::ui::Button>& mCloseImgView() const { return m_CloseImgView; }

private:
    KOTAN_NavBarViewController() = default;

    KOTAN_NAVBarDelagate* mDelegate = nullptr;
    std::shared_ptr<qf::ui::Label> m_TitleLblView;
    std::shared_ptr<qf::ui::ImageView> m_NavImgView;
    std::shared_ptr<qf::ui::Button> m_LogoImgView;
    std::shared_ptr<qf::ui::ImageView> m_DisabledImgView;
    std::shared_ptr<qf::ui::Button> m_CloseImgView;
};

} // namespace zorb
