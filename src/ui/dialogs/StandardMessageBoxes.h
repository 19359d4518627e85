// The standard message boxes as code below the dialog screens asks for them:
// each call builds its box with the MessageBox builders (UICommon for the
// add-house explanation), which queue it with the application's director.
// The application registers one at start-up.
#pragma once

#include "notifications/IMessageBoxes.h"

namespace qf::app {

class StandardMessageBoxes final : public IMessageBoxes {
public:
    void ShowMessage(const Symbol& title, const Symbol& body, const Symbol& sound) override;
    void ShowMessageText(const Symbol& title, const String& body, const Symbol& sound) override;
    void ShowMessageWithHandler(const Symbol& title, const Symbol& body, Handler dismiss,
                                const Symbol& sound) override;
    void ShowMTXError(const Symbol& title, const String& body, Handler handler) override;
    void ShowYesNoText(const Symbol& title, const String& body, Handler yes, Handler no, const Symbol& yesSound,
                       const Symbol& noSound) override;
    void ShowMessageAtPriority(const Symbol& title, const Symbol& body, const Symbol& sound,
                               int32_t priority) override;
    void ShowOKBuy(const Symbol& title, const String& body, int price, Handler buy, const Symbol& dismissSound,
                   const Symbol& buySound) override;
    void ShowBuyFail(const CString& context, const Symbol& title, const Symbol& body,
                     std::function<void()> storeClosed, const Symbol& buySound, const Symbol& cancelSound) override;
    void ShowConfirmation(const Symbol& title, const String& body, Handler yes, const Symbol& yesSound,
                          const Symbol& noSound) override;
    void ShowYesNo(const Symbol& title, const Symbol& body, Handler yes, Handler no, const Symbol& yesSound,
                   const Symbol& noSound) override;
    void ShowAddHouseError(int32_t requirement, Handler buy) override;
    std::shared_ptr<NotificationWidget> ShowMTXLoadingDialog(Handler cancel) override;
};

} // namespace qf::app
