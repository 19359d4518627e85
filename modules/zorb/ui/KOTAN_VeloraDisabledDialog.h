// The dialog the overlay shows instead of any screen while the server keeps
// the social UI switched off (screen 6): its shell, with its layout and an
// empty title, until the small popups' issue fills its texts and button.
#pragma once

#include "zorb/ui/KOTANUIViewController.h"

namespace zorb {

class KOTAN_VeloraDisabledDialogDelegate {
public:
    virtual ~KOTAN_VeloraDisabledDialogDelegate() = default;
    virtual void backToGamePressed() = 0;
};

class KOTAN_VeloraDisabledDialog : public KOTANUIViewController {
public:
    static const char* getNibName() { return "KOTAN_VeloraDisabledDialog"; }
    explicit KOTAN_VeloraDisabledDialog(KOTAN_VeloraDisabledDialogDelegate* delegate) : mDelegate(delegate) {}
    void loadView() override;
    // The dialog's page is loaded again by the small popups' issue.
    void resetDialogContent() {}
    KOTAN_VeloraDisabledDialogDelegate* delegate() const { return mDelegate; }

private:
    KOTAN_VeloraDisabledDialogDelegate* mDelegate;
};

} // namespace zorb
