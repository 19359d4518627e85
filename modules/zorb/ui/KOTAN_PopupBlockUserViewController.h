// The confirmation before a user is blocked: its title names the user, Block
// blocks and closes, Cancel only closes.
#pragma once

#include "zorb/ui/KOTAN_SmallPopupViewController.h"

namespace zorb {

// blockUser has an empty body, so with a listener that overrides nothing a press on Block just
// closes the popup.
class KOTAN_PopupBlockUserViewControllerDelegate {
public:
    virtual ~KOTAN_PopupBlockUserViewControllerDelegate() = default;
    virtual void blockUser() {}
};

class KOTAN_PopupBlockUserViewController : public KOTAN_SmallPopupViewController {
public:
    static const char* getNibName() { return "KOTAN_PopupBlockUserViewController"; }
    KOTAN_PopupBlockUserViewController() : KOTAN_SmallPopupViewController(getNibName(), 280, 180) {}

    void viewDidLoad() override;
    // Has to stay paired with hideOverTablet below; the animation flag is ignored in both.
    void viewWillAppear(bool) override { showOverTablet(); }
    void viewWillDisappear(bool) override { hideOverTablet(); }
    // Asks for the view before it writes the title, so it may be called before the popup is shown.
    void setUserName(const std::string& name);
    void blockPressed();
    void cancelPressed();
    // Held until the popup goes.
    void setDelegate(std::shared_ptr<KOTAN_PopupBlockUserViewControllerDelegate> delegate)
    {
        m_Delegate = std::move(delegate);
    }

    // Null until buildOutlets has run, as are the two getters below.
    const std::shared_ptr<qf::ui::Button>& mBlockView() const { return m_BlockView; }
    const std::shared_ptr<qf::ui::Button>& mCancelView() const { return m_CancelView; }
    const std::shared_ptr<qf::ui::Button>& mCloseView() const { return m_CloseView; }

protected:
    void buildOutlets(const KOTAN_LayoutSource& source) override;

private:
    // A strong reference: a delegate that also owns this popup keeps both alive until one side
    // lets go.
    std::shared_ptr<KOTAN_PopupBlockUserViewControllerDelegate> m_Delegate;
    std::shared_ptr<qf::ui::Button> m_BlockView;
    std::shared_ptr<qf::ui::Button> m_CancelView;
    std::shared_ptr<qf::ui::Button> m_CloseView;
};

} // namespace zorb
