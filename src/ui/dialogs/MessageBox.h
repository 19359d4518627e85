// The builders of the game's standard message boxes: each builds its box from
// one of the confirmation layouts, queues it with the application's
// notification director, fills its title and body and binds its buttons to
// the caller's handlers and click sounds. Every builder returns the queued box,
// or an empty pointer when none was made (no director, no layout).
#pragma once

#include "notifications/NotificationType.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::app {

class Career;
class MessageBoxDialog;
class UIButton;
class ZebRecord;

class MessageBox {
public:
    // What a button of a box runs: the button and the pointer of the click.
    using Handler = std::function<void(const UIButton* button, uint32_t pointer)>;

    // The confirmation layouts.
    static constexpr const char* kOkLayout = "confirmation_ok";
    static constexpr const char* kYesNoLayout = "confirmation_yesno";
    static constexpr const char* kBuyNoLayout = "confirmation_buyno";
    static constexpr const char* kPurchaseLayout = "confirmation_purchase";
    static constexpr const char* kSocialUnlockLayout = "confirmation_social_unlock";
    static constexpr const char* kZebUnlockLayout = "confirmation_ok_zeb_unlock";

    // The box of the layout, queued (at `priority` when given, else the
    // boxes' own), with nothing filled in.
    static std::shared_ptr<MessageBoxDialog> CreateMessageBox(const char* layout);
    static std::shared_ptr<MessageBoxDialog> CreateMessageBox(const char* layout, NotificationPriority priority);

    // An OK box: its dismiss button closes (and plays the sound), or runs
    // the handler.
    static std::shared_ptr<MessageBoxDialog> CreateMessage(const Symbol& title, Symbol body, Symbol sound);
    static std::shared_ptr<MessageBoxDialog> CreateMessage(const Symbol& title, Symbol body, Symbol sound,
                                                           NotificationPriority priority);
    static std::shared_ptr<MessageBoxDialog> CreateMessage(const Symbol& title, const String& body, Symbol sound);
    static std::shared_ptr<MessageBoxDialog> CreateMessage(const Symbol& title, Symbol body, Handler handler,
                                                           Symbol sound);
    static std::shared_ptr<MessageBoxDialog> CreateMessageMTXError(const Symbol& title, const String& body,
                                                                   Handler handler);
    // A yes/no box with a handler for each answer.
    static std::shared_ptr<MessageBoxDialog> CreateYesNo(const Symbol& title, const String& body, Handler yes,
                                                         Handler no, Symbol yesSound, Symbol noSound);
    static std::shared_ptr<MessageBoxDialog> CreateYesNo(const Symbol& title, Symbol body, Handler yes, Handler no,
                                                         Symbol yesSound, Symbol noSound);
    // A yes/no question whose no only closes.
    static std::shared_ptr<MessageBoxDialog> CreateConfirmation(const Symbol& title, Symbol body, Handler yes,
                                                                Symbol yesSound, Symbol noSound);
    static std::shared_ptr<MessageBoxDialog> CreateConfirmation(const Symbol& title, const String& body, Handler yes,
                                                                Symbol yesSound, Symbol noSound);
    // A purchase with its price: lifestyle points when above 0, else Zebcoins.
    static std::shared_ptr<MessageBoxDialog> CreatePurchaseConfirmation(const Symbol& title, const String& body,
                                                                        Handler buy, Handler no, int zebcoinPrice,
                                                                        int lifestylePointPrice);
    static std::shared_ptr<MessageBoxDialog> CreateMessagePartyBoatUnlock(const Symbol& title, Symbol body,
                                                                          Handler yes, Handler buy, int zebcoinPrice,
                                                                          int lifestylePointPrice);
    static std::shared_ptr<MessageBoxDialog> CreateOKBuy(const Symbol& title, const String& body, int price,
                                                         Handler buy, Symbol dismissSound, Symbol buySound);
    // Not-enough-currency prompts: the buy button opens the currency store
    // for the store context (or runs the caller's handler).
    static std::shared_ptr<MessageBoxDialog> CreateConfirmMTX(const CString& context, const Symbol& title,
                                                              Symbol buySound, Symbol cancelSound);
    static std::shared_ptr<MessageBoxDialog> CreateBuyFailMTX(const CString& context, const Symbol& title,
                                                              const Symbol& body, Symbol buySound,
                                                              Symbol cancelSound);
    static std::shared_ptr<MessageBoxDialog> CreateBuyFailMTX(const CString& context, const Symbol& title,
                                                              const Symbol& body, std::function<void()> storeClosed,
                                                              Symbol buySound, Symbol cancelSound);
    static std::shared_ptr<MessageBoxDialog> CreateCustomOpenBuyFailMTX(const CString& context, const Symbol& title,
                                                                        const Symbol& body, Handler buy,
                                                                        Symbol buySound, Symbol cancelSound);
    // The notice for a person kept at home: one button while the person is
    // in the scene, else an offer to go to the person's home lot.
    static std::shared_ptr<MessageBoxDialog> CreateMessageGoToHouseboundZeb(const Symbol& zebId);
    // The reminder to send several people of a career to work (none without
    // a career), or one person (a person without a career gets no title).
    static std::shared_ptr<MessageBoxDialog> CreateGoToWorkReminder(const Career* career, int count);
    static std::shared_ptr<MessageBoxDialog> CreateGoToWorkReminder(const std::shared_ptr<ZebRecord>& record);

private:
    // Binds the price's buy button and shows the price on it.
    static void BindPriceButton(MessageBoxDialog& box, Handler buy, int zebcoinPrice, int lifestylePointPrice);
};

} // namespace qf::app
