// The game's standard message boxes as code below the dialog screens asks
// for them (the placed objects' notices, offers and not-enough-currency
// prompts). The dialog screens' builders implement it, and the application
// registers them at start-up; with none registered no box shows.
#pragma once

#include "qf/String.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::app {

class NotificationWidget;
class Symbol;
class UIButton;

class IMessageBoxes {
public:
    // What a button of a box runs: the button and the pointer of the click.
    using Handler = std::function<void(const UIButton* button, uint32_t pointer)>;

    // An OK box whose dismiss button closes it and plays `sound`; the body is
    // a string id, or the text itself.
    virtual void ShowMessage(const Symbol& title, const Symbol& body, const Symbol& sound) = 0;
    virtual void ShowMessageText(const Symbol& title, const String& body, const Symbol& sound) = 0;
    // An OK box whose dismiss button runs `dismiss` as it closes; without
    // its own form, the plain box.
    virtual void ShowMessageWithHandler(const Symbol& title, const Symbol& body, Handler dismiss,
                                        const Symbol& sound);
    // The store's error box with `body` as its text; its button runs
    // `handler` (nothing more for an empty one) as it closes.
    virtual void ShowMTXError(const Symbol& title, const String& body, Handler handler);
    // A yes/no question with the text itself as its body and a handler for
    // each answer; without its own form, a confirmation whose no only closes.
    virtual void ShowYesNoText(const Symbol& title, const String& body, Handler yes, Handler no,
                               const Symbol& yesSound, const Symbol& noSound);
    // An OK box as ShowMessage, queued at `priority` (a notification
    // priority) where a notice must come before the queue's usual boxes.
    virtual void ShowMessageAtPriority(const Symbol& title, const Symbol& body, const Symbol& sound,
                                       int32_t priority) = 0;
    // An OK box that also offers to buy for `price` lifestyle points.
    virtual void ShowOKBuy(const Symbol& title, const String& body, int price, Handler buy,
                           const Symbol& dismissSound, const Symbol& buySound) = 0;
    // The not-enough-currency prompt: its buy button opens the currency store
    // for `context`, and `storeClosed` runs when the store closes.
    virtual void ShowBuyFail(const CString& context, const Symbol& title, const Symbol& body,
                             std::function<void()> storeClosed, const Symbol& buySound,
                             const Symbol& cancelSound) = 0;
    // A yes/no question: `yes` runs on yes only; no just closes the box.
    virtual void ShowConfirmation(const Symbol& title, const String& body, Handler yes, const Symbol& yesSound,
                                  const Symbol& noSound) = 0;
    // A yes/no question whose body is a string id, with a handler for each
    // answer.
    virtual void ShowYesNo(const Symbol& title, const Symbol& body, Handler yes, Handler no, const Symbol& yesSound,
                           const Symbol& noSound) = 0;
    // Why no house can be added yet, by the save's add-house requirement
    // code, with an offer to buy the missing level where a level is missing.
    virtual void ShowAddHouseError(int32_t requirement, Handler buy) = 0;
    // The store's loading notice, queued as the store-loading kind ahead of
    // the queue's shown one: with a cancel button that runs `cancel` and
    // closes it, or without a button for an empty handler; null when no
    // notice was made (as for boxes that show no notices).
    virtual std::shared_ptr<NotificationWidget> ShowMTXLoadingDialog(Handler cancel)
    {
        (void)cancel;
        return nullptr;
    }

    // The registered message boxes; null until they register.
    static IMessageBoxes* GetCurrent();
    // Registers `boxes` (null withdraws the registration).
    static void Register(IMessageBoxes* boxes);
    // Withdraws the registration only when `boxes` is the registered one.
    static void Deregister(IMessageBoxes* boxes);

protected:
    ~IMessageBoxes() = default;
};

} // namespace qf::app
