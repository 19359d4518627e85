// The registered message boxes, built by the standard builders.
#include "ui/dialogs/StandardMessageBoxes.h"

#include "notifications/ui/NotificationDirector.h"
#include "savegame/SaveGameBuildings.h"
#include "toolkit/UILayoutFactory.h"
#include "symbols/ZebSymbol.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "ui/dialogs/UICommon.h"
#include "ui/StringHelper.h"

#include <utility>

namespace qf::app {

// Passes requests for message boxes on to the builders that make them. Most methods hand their
// arguments straight to a MessageBox builder, moving the handlers along, while the add-house
// explanation goes through UICommon. The loading dialog is the exception: it is assembled here,
// from layout to flags, and queued with the application's director, and its caller gets the widget
// back. The class declares no fields, so no call depends on an earlier one.
void StandardMessageBoxes::ShowMessage(const Symbol& title, const Symbol& body, const Symbol& sound)
{
    MessageBox::CreateMessage(title, body, sound);
}

void StandardMessageBoxes::ShowMessageText(const Symbol& title, const String& body, const Symbol& sound)
{
    // The type of the body picks the CreateMessage overload: a String here, a Symbol in
    // ShowMessage.
    MessageBox::CreateMessage(title, body, sound);
}

void StandardMessageBoxes::ShowMessageWithHandler(const Symbol& title, const Symbol& body, Handler dismiss,
                                                  const Symbol& sound)
{
    // The handler arrives by value and is used once, so it is moved on and must not be read after
    // this call.
    MessageBox::CreateMessage(title, body, std::move(dismiss), sound);
}

void StandardMessageBoxes::ShowMTXError(const Symbol& title, const String& body, Handler handler)
{
    MessageBox::CreateMessageMTXError(title, body, std::move(handler));
}

void StandardMessageBoxes::ShowYesNoText(const Symbol& title, const String& body, Handler yes, Handler no,
                                         const Symbol& yesSound, const Symbol& noSound)
{
    MessageBox::CreateYesNo(title, body, std::move(yes), std::move(no), yesSound, noSound);
}

void StandardMessageBoxes::ShowMessageAtPriority(const Symbol& title, const Symbol& body, const Symbol& sound,
                                                 int32_t priority)
{
    MessageBox::CreateMessage(title, body, sound, priority);
}

void StandardMessageBoxes::ShowConfirmation(const Symbol& title, const String& body, Handler yes,
                                            const Symbol& yesSound, const Symbol& noSound)
{
    MessageBox::CreateConfirmation(title, body, std::move(yes), yesSound, noSound);
}

void StandardMessageBoxes::ShowYesNo(const Symbol& title, const Symbol& body, Handler yes, Handler no,
                                     const Symbol& yesSound, const Symbol& noSound)
{
    MessageBox::CreateYesNo(title, body, std::move(yes), std::move(no), yesSound, noSound);
}

void StandardMessageBoxes::ShowOKBuy(const Symbol& title, const String& body, int price, Handler buy,
                                     const Symbol& dismissSound, const Symbol& buySound)
{
    // The dismiss sound goes before the buy sound, while ShowBuyFail takes the buy sound first.
    // Both are Symbols, so the compiler accepts a swapped pair.
    MessageBox::CreateOKBuy(title, body, price, std::move(buy), dismissSound, buySound);
}

void StandardMessageBoxes::ShowBuyFail(const CString& context, const Symbol& title, const Symbol& body,
                                       std::function<void()> storeClosed, const Symbol& buySound,
                                       const Symbol& cancelSound)
{
    MessageBox::CreateBuyFailMTX(context, title, body, std::move(storeClosed), buySound, cancelSound);
}

void StandardMessageBoxes::ShowAddHouseError(int32_t requirement, Handler buy)
{
    // The number is cast without a range check. UICommon does the sorting and shows nothing for a
    // code it does not handle.
    UICommon::ShowAddHouseErrorMessage(static_cast<SaveGameBuildings::AddHouseRequirementEnum>(requirement), buy);
}

std::shared_ptr<NotificationWidget> StandardMessageBoxes::ShowMTXLoadingDialog(Handler cancel)
{
    // Without a director there is nowhere to queue the box, so null is returned before a layout is
    // built. Callers must also expect null when the layout fails to load.
    NotificationDirector* director = NotificationDirector::GetApplicationDirector();
    if (!director)
        return nullptr;
    // An empty handler selects the plain loading layout, and BTN_CANCEL is then left unwired.
    const bool cancellable = static_cast<bool>(cancel);
    const auto box = UILayoutFactory::CreateLayoutOfType<MessageBoxDialog>(
        CString(cancellable ? "confirmation_mtx_load" : UICommon::kLoadingNoticeLayout));
    if (!box)
        return nullptr;
    if (cancellable)
        box->SetHandlerWithClose(Symbol("BTN_CANCEL"), cancel);
    // The box with a cancel button is also the clock's waiting box, whose
    // layout names the clock's text: the store says what it waits for.
    box->SetStringValue("TEXT", StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_MTX_LOADING")));
    // The store closes it by this kind; it comes before whatever is shown.
    box->SetNotificationType(NOTIFICATION_STORE_LOADING);
    // OR keeps the flags already on the box. The operands promote to int, hence the cast back to
    // 16 bits.
    box->SetFlags(uint16_t(box->GetFlags() | NOTIFICATION_FLAG_PREEMPT));
    // Queued last, once text, type and flags are all set.
    director->AddMessageBoxDialog(box);
    return box;
}

} // namespace qf::app
