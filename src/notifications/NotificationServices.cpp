// The registrations of the notification screens' live services.
#include "notifications/IGameLayer.h"
#include "notifications/IHelpManager.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/INotificationDirector.h"
#include "symbols/ZebSymbol.h"

#include <utility>

namespace qf::app {

namespace {

// One registration slot per service; only the registered object withdraws
// itself, so a second instance made in passing cannot unregister the first.
template <class Service>
struct Registration {
    // Returns the pointer by reference, so Register can assign through it and GetCurrent can read
    // it. Each Service type instantiates its own static, which starts null.
    static Service*& Slot()
    {
        static Service* s_Service = nullptr;
        return s_Service;
    }
    static void Withdraw(Service* service)
    {
        // Compares identity: after Register(a) and Register(b), Withdraw(a) leaves b in place,
        // while Withdraw(b) empties the slot and does not bring a back.
        if (Slot() == service)
            Slot() = nullptr;
    }
};

} // namespace

INotificationDirector* INotificationDirector::GetCurrent() { return Registration<INotificationDirector>::Slot(); }
// Overwrites whatever was registered without telling it. The slot is a plain pointer that owns
// nothing, so a director must be withdrawn before it is destroyed.
void INotificationDirector::Register(INotificationDirector* director) { Registration<INotificationDirector>::Slot() = director; }
void INotificationDirector::Deregister(INotificationDirector* director) { Registration<INotificationDirector>::Withdraw(director); }

IHelpManager* IHelpManager::GetCurrent() { return Registration<IHelpManager>::Slot(); }
void IHelpManager::Register(IHelpManager* help) { Registration<IHelpManager>::Slot() = help; }
void IHelpManager::Deregister(IHelpManager* help) { Registration<IHelpManager>::Withdraw(help); }

IGameLayer* IGameLayer::GetCurrent() { return Registration<IGameLayer>::Slot(); }
void IGameLayer::Register(IGameLayer* layer) { Registration<IGameLayer>::Slot() = layer; }
void IGameLayer::Deregister(IGameLayer* layer) { Registration<IGameLayer>::Withdraw(layer); }

IMessageBoxes* IMessageBoxes::GetCurrent() { return Registration<IMessageBoxes>::Slot(); }
void IMessageBoxes::Register(IMessageBoxes* boxes) { Registration<IMessageBoxes>::Slot() = boxes; }
void IMessageBoxes::Deregister(IMessageBoxes* boxes) { Registration<IMessageBoxes>::Withdraw(boxes); }

void IMessageBoxes::ShowMessageWithHandler(const Symbol& title, const Symbol& body, Handler dismiss,
                                           const Symbol& sound)
{
    (void)dismiss;
    // The plain box has no parameter for a handler, so `dismiss` is dropped and never runs here;
    // an implementation that needs it must override this method.
    ShowMessage(title, body, sound);
}

void IMessageBoxes::ShowMTXError(const Symbol& title, const String& body, Handler handler)
{
    (void)handler;
    // Passes a default-constructed Symbol as the sound, since this call has none to give, and
    // drops `handler`.
    ShowMessageText(title, body, Symbol());
}

void IMessageBoxes::ShowYesNoText(const Symbol& title, const String& body, Handler yes, Handler no,
                                  const Symbol& yesSound, const Symbol& noSound)
{
    (void)no;
    // `yes` is a by-value parameter used just once, so it is moved on to spare a copy of the
    // std::function. `no` is dropped because ShowConfirmation takes a single handler.
    ShowConfirmation(title, body, std::move(yes), yesSound, noSound);
}

} // namespace qf::app
