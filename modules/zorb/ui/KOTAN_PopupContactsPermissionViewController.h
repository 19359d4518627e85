// The question before the player's contacts are read: Yes continues, No
// tells the friends screen it may take touches again; both close.
#pragma once

#include "zorb/ui/KOTAN_SmallPopupViewController.h"

namespace zorb {

class KOTAN_PopupContactsPermissionViewControllerDelegate {
public:
    virtual ~KOTAN_PopupContactsPermissionViewControllerDelegate() = default;
    virtual void continueContactsPermission() {}
    virtual void cancelContactsPermission() {}
};

class KOTAN_PopupContactsPermissionViewController : public KOTAN_SmallPopupViewController {
public:
    static const char* getNibName() { return "KOTAN_PopupContactsPermissionViewController"; }
    KOTAN_PopupContactsPermissionViewController() : KOTAN_SmallPopupViewController(getNibName(), 280, 200) {}

    void viewDidLoad() override;
    void viewWillAppear(bool) override { showOverTablet(); }
    void viewWillDisappear(bool) override { hideOverTablet(); }
    void setTitle(const std::string& title);
    void setMessage(const std::string& message);
    void yesPressed();
    void noPressed();
    // The friends screen, which the main controller keeps for its life.
    void setDelegate(KOTAN_PopupContactsPermissionViewControllerDelegate* delegate) { m_Delegate = delegate; }

    const std::shared_ptr<qf::ui::Button>& mYesView() const { return m_YesView; }
    const std::shared_ptr<qf::ui::Button>& mNoView() const { return m_NoView; }
    const std::shared_ptr<qf::ui::Button>& mCloseView() const { return m_CloseView; }

protected:
    void buildOutlets(const KOTAN_LayoutSource& source) override;

private:
    KOTAN_PopupContactsPermissionViewControllerDelegate* m_Delegate = nullptr;
    std::shared_ptr<qf::ui::Button> m_YesView;
    std::shared_ptr<qf::ui::Button> m_NoView;
    std::shared_ptr<qf::ui::Button> m_CloseView;
};

} // namespace zorb
