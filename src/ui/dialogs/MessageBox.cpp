// The standard message boxes' builders.
#include "ui/dialogs/MessageBox.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/IZebObject.h"
#include "qf/Format.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/Career.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBoxDialog.h"

#include <utility>

namespace qf::app {

namespace {

// The localised text of `id` with placeholder 0, and 1 when given, replaced.
template <class A>
String MessageBoxText(const Symbol& id, const A& first)
{
    // The text is a local copy, so filling in placeholders leaves the string table as it was.
    String text = StringHelper::GetInstance().GetLocalizedString(id);
    // The default format options follow the current locale, so a number put in here is grouped as
    // the language expects.
    qf::internal::Replace(FormatOptions::Default, text, 0, first);
    return text;
}

// Builds on the one-value form: placeholder 0 is filled first and placeholder 1 in the result. A
// text "{0} at {1}" with 3 and "Bank" becomes "3 at Bank".
template <class A, class B>
String MessageBoxText(const Symbol& id, const A& first, const B& second)
{
    String text = MessageBoxText(id, first);
    qf::internal::Replace(FormatOptions::Default, text, 1, second);
    return text;
}

} // namespace

// For callers with no wish about the order of notifications: the box gets the message boxes' usual
// priority.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateMessageBox(const char* layout)
{
    return CreateMessageBox(layout, MessageBoxDialog::kPriority);
}

// The one place where a box is made and queued; the other builders all come through here and then
// fill in the result. It returns null when there is no application, no notification director or no
// box from the layout, so each caller has to check before touching it.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateMessageBox(const char* layout, NotificationPriority priority)
{
    IGameApplication* application = GetApplication();
    // With no application there is no director either, so the single check below covers both
    // cases.
    NotificationDirector* director = application ? application->GetNotificationDirector().get() : nullptr;
    if (!director)
        return nullptr;
    // The layout must produce a MessageBoxDialog; otherwise nothing is queued and the caller gets
    // null.
    std::shared_ptr<MessageBoxDialog> box = UILayoutFactory::CreateLayoutOfType<MessageBoxDialog>(CString(layout));
    // Queued before it is filled: the director shows it on a later update,
    // when the caller's texts and buttons are in place.
    if (box) {
        // Set before the box is handed over, so that the director receives it with its final
        // priority.
        box->SetPriority(priority);
        director->AddMessageBoxDialog(box);
    }
    return box;
}

std::shared_ptr<MessageBoxDialog> MessageBox::CreateMessage(const Symbol& title, Symbol body, Symbol sound)
{
    return CreateMessage(title, body, sound, MessageBoxDialog::kPriority);
}

// The form with identifiers: title and body are given as ids and not as finished text, which suits
// messages without placeholders.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateMessage(const Symbol& title, Symbol body, Symbol sound,
                                                            NotificationPriority priority)
{
    std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kOkLayout, priority);
    if (!box)
        return nullptr;
    box->SetTitleAndBodyID(title, body);
    box->SetCloseOnlyButtonWithSFX("BTN_DISMISS", sound);
    return box;
}

// For a body that is already composed, such as one with names or numbers filled in. The title
// remains an identifier.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateMessage(const Symbol& title, const String& body, Symbol sound)
{
    std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kOkLayout);
    if (!box)
        return nullptr;
    box->SetTitleAndBodyString(title, body);
    box->SetCloseOnlyButtonWithSFX("BTN_DISMISS", sound);
    return box;
}

// Differs from the plain message in that the dismiss button also carries the caller's handler, so
// the caller learns when the message has been dismissed.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateMessage(const Symbol& title, Symbol body, Handler handler,
                                                            Symbol sound)
{
    std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kOkLayout);
    if (!box)
        return nullptr;
    box->SetTitleAndBodyID(title, body);
    box->SetHandlerWithCloseAndSFX("BTN_DISMISS", handler, sound);
    return box;
}

// Takes a finished body, and the caller cannot choose the sound: the dismiss button has the
// general selection sound.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateMessageMTXError(const Symbol& title, const String& body,
                                                                    Handler handler)
{
    std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kOkLayout);
    if (!box)
        return nullptr;
    box->SetTitleAndBodyString(title, body);
    box->SetHandlerWithCloseAndSFX("BTN_DISMISS", handler, Symbol(SOUND_UI_GENERIC_SELECTITEM));
    return box;
}

// Both answers have a handler of their own. When a "no" needs no reaction, CreateConfirmation is
// the simpler choice.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateYesNo(const Symbol& title, const String& body, Handler yes,
                                                          Handler no, Symbol yesSound, Symbol noSound)
{
    std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kYesNoLayout);
    if (!box)
        return nullptr;
    box->SetTitleAndBodyString(title, body);
    box->SetHandlerWithCloseAndSFX("BTN_YES", yes, yesSound);
    box->SetHandlerWithCloseAndSFX("BTN_NO", no, noSound);
    return box;
}

// The same box as above with the body given as an identifier; the buttons must be kept in step
// between the two.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateYesNo(const Symbol& title, Symbol body, Handler yes, Handler no,
                                                          Symbol yesSound, Symbol noSound)
{
    std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kYesNoLayout);
    if (!box)
        return nullptr;
    box->SetTitleAndBodyID(title, body);
    box->SetHandlerWithCloseAndSFX("BTN_YES", yes, yesSound);
    box->SetHandlerWithCloseAndSFX("BTN_NO", no, noSound);
    return box;
}

// Uses the yes/no layout, but "no" merely closes the box, so the caller hears nothing when the
// player declines.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateConfirmation(const Symbol& title, Symbol body, Handler yes,
                                                                 Symbol yesSound, Symbol noSound)
{
    std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kYesNoLayout);
    if (!box)
        return nullptr;
    box->SetTitleAndBodyID(title, body);
    box->SetHandlerWithCloseAndSFX("BTN_YES", yes, yesSound);
    box->SetCloseOnlyButtonWithSFX("BTN_NO", noSound);
    return box;
}

// As above, for a body that has already been composed.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateConfirmation(const Symbol& title, const String& body, Handler yes,
                                                                 Symbol yesSound, Symbol noSound)
{
    std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kYesNoLayout);
    if (!box)
        return nullptr;
    box->SetTitleAndBodyString(title, body);
    box->SetHandlerWithCloseAndSFX("BTN_YES", yes, yesSound);
    box->SetCloseOnlyButtonWithSFX("BTN_NO", noSound);
    return box;
}

// Binds one of the two purchase buttons. A lifestyle point price above 0 decides for that
// currency, whatever the other price is: prices 5 and 20 give the lifestyle point button with 20,
// while 5 and 0 give the zebcoin button with 5. With both at 0 it is the zebcoin button showing 0.
void MessageBox::BindPriceButton(MessageBoxDialog& box, Handler buy, int zebcoinPrice, int lifestylePointPrice)
{
    const bool lifestylePoints = lifestylePointPrice > 0;
    const char* button = lifestylePoints ? "BTN_BUY_LIFEPOINTS" : "BTN_BUY_ZEBCOINS";
    const int price = lifestylePoints ? lifestylePointPrice : zebcoinPrice;
    // The handler is attached through the box by the button's name, apart from the widget look-up
    // below, so a button of another type simply gets no price text.
    box.SetHandlerWithCloseAndSFX(button, buy, Symbol(SOUND_UI_GENERIC_SELECTITEM));
    // Only the chosen button shows its price; the other keeps its layout
    // state.
    if (const std::shared_ptr<LayoutWidget> widget = box.GetCastNodeNoCreate<LayoutWidget>(CString(button))) {
        // The amount goes to the button's own widget, formatted by the game's number text instead
        // of a bare conversion.
        widget->SetStringValue("AMOUNT",
                               StringHelper::GetInstance().IntToString(price, Symbol(STRING_NUMBER_FORMAT)));
        widget->SetVisible(true);
    }
}

// Offers the purchase in one currency only; callers pass 0 as the lifestyle point price to sell
// for zebcoins. Declining has a handler here, unlike in CreateConfirmation.
std::shared_ptr<MessageBoxDialog> MessageBox::CreatePurchaseConfirmation(const Symbol& title, const String& body,
                                                                         Handler buy, Handler no, int zebcoinPrice,
                                                                         int lifestylePointPrice)
{
    std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kPurchaseLayout);
    if (!box)
        return nullptr;
    box->SetHandlerWithCloseAndSFX("BTN_NO", no, Symbol(SOUND_UI_GENERIC_CANCELITEM));
    // The handler is moved because it is not used again afterwards; this call must stay the last
    // one to need it.
    BindPriceButton(*box, std::move(buy), zebcoinPrice, lifestylePointPrice);
    box->SetTitleAndBodyString(title, body);
    return box;
}

// Three ways out: "yes" runs its handler, the price button runs the purchase, and "back" just
// closes the box.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateMessagePartyBoatUnlock(const Symbol& title, Symbol body,
                                                                           Handler yes, Handler buy,
                                                                           int zebcoinPrice, int lifestylePointPrice)
{
    std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kSocialUnlockLayout);
    if (!box)
        return nullptr;
    box->SetHandlerWithCloseAndSFX("BTN_YES", yes, Symbol(SOUND_UI_GENERIC_SELECTITEM));
    box->SetCloseOnlyButtonWithSFX("BTN_BACK", Symbol(SOUND_UI_GENERIC_CANCELITEM));
    BindPriceButton(*box, std::move(buy), zebcoinPrice, lifestylePointPrice);
    box->SetTitleAndBodyID(title, body);
    return box;
}

// The price here is always in lifestyle points, as that is the button the purchase is bound to;
// there is no choice of currency as in BindPriceButton.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateOKBuy(const Symbol& title, const String& body, int price,
                                                          Handler buy, Symbol dismissSound, Symbol buySound)
{
    std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kZebUnlockLayout);
    if (!box)
        return nullptr;
    box->SetTitleAndBodyString(title, body);
    box->SetCloseOnlyButtonWithSFX("BTN_DISMISS", dismissSound);
    box->SetHandlerWithCloseAndSFX("BTN_BUY_LIFEPOINTS", buy, buySound);
    // A bare placeholder as the format: the number still gets the locale's grouping, but no entry
    // of the string tables is needed.
    String amount = StringFromCString("{0}");
    qf::internal::Replace(FormatOptions::Default, amount, 0, price);
    // Set on the box itself and not on the button's widget, which is where BindPriceButton puts
    // it. The two layouts therefore have to keep their amount texts in different places.
    box->SetStringValue("AMOUNT", amount);
    box->SetStringID("TEXT", Symbol("STRING_UNLOCK_NOW"));
    return box;
}

// Asks whether to open the store, under a fixed body text. It is also the base of the
// CreateBuyFailMTX forms, which replace parts of the box made here.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateConfirmMTX(const CString& context, const Symbol& title,
                                                               Symbol buySound, Symbol cancelSound)
{
    std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kBuyNoLayout);
    if (!box)
        return nullptr;
    box->SetTitleAndBodyID(title, Symbol(STRING_MSG_BUY_THIS_FAIL));
    // The handler runs long after this function has returned, so the context is captured by value,
    // and the application is looked up at the click and may be gone by then.
    box->SetHandlerWithCloseAndSFX(
        "BTN_BUY",
        [context](const UIButton*, uint32_t) {
            if (IGameApplication* application = GetApplication())
                application->CreateMTXBuyLayer(context);
        },
        buySound);
    box->SetCloseOnlyButtonWithSFX("BTN_CANCEL", cancelSound);
    // The flag is added to those the box already has. The cast is needed because the "or" yields
    // an int.
    box->SetFlags(uint16_t(box->GetFlags() | NOTIFICATION_FLAG_HUD_PARTIAL));
    return box;
}

// Takes the box of CreateConfirmMTX, with its buttons, handler and flag, and changes the body and
// the label of the buy button.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateBuyFailMTX(const CString& context, const Symbol& title,
                                                               const Symbol& body, Symbol buySound,
                                                               Symbol cancelSound)
{
    std::shared_ptr<MessageBoxDialog> box = CreateConfirmMTX(context, title, buySound, cancelSound);
    if (!box)
        return nullptr;
    // Sets the title once more because both are set in one call; what changes is the body.
    box->SetTitleAndBodyID(title, body);
    // The label is a text node named "USE" inside the button's group. If the button, the group or
    // the text is not found or has another type, the layout's own label stays and the box is still
    // returned.
    if (const LayoutWidget::NodePtr button = box->GetNode(CString("BTN_BUY"))) {
        const auto group = std::dynamic_pointer_cast<scene2d_new::Group>(button);
        const auto label =
            group ? std::dynamic_pointer_cast<scene2d_new::Text>(group->GetEntity("USE")) : nullptr;
        if (label)
            StringHelper::GetInstance().SetTextNodeString(label, Symbol(STRING_NOTIFICATION_YES));
    }
    return box;
}

// For callers that want to know when the store has been closed again, for example to retry what
// failed for lack of funds.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateBuyFailMTX(const CString& context, const Symbol& title,
                                                               const Symbol& body, std::function<void()> storeClosed,
                                                               Symbol buySound, Symbol cancelSound)
{
    std::shared_ptr<MessageBoxDialog> box = CreateBuyFailMTX(context, title, body, buySound, cancelSound);
    if (!box)
        return nullptr;
    // Set a second time on the same button, in place of the handler from CreateConfirmMTX, so that
    // the store is opened with the callback. Context and callback are captured by value, as the
    // click comes later.
    box->SetHandlerWithCloseAndSFX(
        "BTN_BUY",
        [context, storeClosed](const UIButton*, uint32_t) {
            if (IGameApplication* application = GetApplication())
                application->CreateMTXBuyLayer(context, storeClosed, Symbol());
        },
        buySound);
    return box;
}

// Lets the caller decide what the buy button does. The context still goes to the form above, but
// the handler that would use it gives way to the caller's.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateCustomOpenBuyFailMTX(const CString& context, const Symbol& title,
                                                                         const Symbol& body, Handler buy,
                                                                         Symbol buySound, Symbol cancelSound)
{
    std::shared_ptr<MessageBoxDialog> box = CreateBuyFailMTX(context, title, body, buySound, cancelSound);
    if (!box)
        return nullptr;
    box->SetHandlerWithCloseAndSFX("BTN_BUY", buy, buySound);
    return box;
}

// Needs a running scene, a save game and the person in both: the record supplies the name, the
// scene object tells whether the person is active. If one of them is missing there is no box at
// all.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateMessageGoToHouseboundZeb(const Symbol& zebId)
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    const std::shared_ptr<SaveGame> save =
        engine ? std::dynamic_pointer_cast<SaveGame>(engine->GetSaveGame()) : nullptr;
    if (!scene || !save)
        return nullptr;
    // Both look-ups come before a box is made, because CreateMessageBox queues it at once and an
    // unfilled box would otherwise be shown.
    const std::shared_ptr<ZebRecord> record = save->GetZebRecord(zebId);
    IZebObject* zeb = scene->GetZeb(zebId);
    if (!record || !zeb)
        return nullptr;

    const Symbol title(STRING_HOUSEBOUND_HEADER);
    const Symbol back(SOUND_UI_GENERIC_BACKBUTTON);
    // For an active person there is nowhere to go, so the message has a dismiss button only.
    // Otherwise the box asks whether to go to that person.
    if (zeb->IsActive()) {
        std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kOkLayout);
        if (!box)
            return nullptr;
        box->SetTitleAndBodyString(title,
                                   MessageBoxText(Symbol(STRING_HELP_POPUP_HOUSEBOUND_ZEBINSCENE), record->GetName()));
        box->SetCloseOnlyButtonWithSFX("BTN_DISMISS", back);
        return box;
    }
    std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kYesNoLayout);
    if (!box)
        return nullptr;
    box->SetTitleAndBodyString(title, MessageBoxText(Symbol(STRING_HELP_POPUP_HOUSEBOUND), record->GetName()));
    // The scene is asked again at the click: the person may have left it.
    box->SetHandlerWithCloseAndSFX(
        "BTN_YES",
        [zebId](const UIButton*, uint32_t) {
            // Only the id is captured, not the scene or the person found above, since those
            // pointers may no longer be valid at the click. With no scene at that time the click
            // just closes the box.
            IAppEngine* canvas = IAppEngine::GetCanvas();
            ISceneGame* current = canvas ? canvas->GetSceneGame() : nullptr;
            if (current)
                current->GoToZoomLocationWithZeb(current->GetZeb(zebId));
        },
        Symbol());
    // Declining shares the back sound with the dismiss button of the other branch.
    box->SetCloseOnlyButtonWithSFX("BTN_NO", back);
    return box;
}

// The reminder for several people at once. The career is read during this call only and is not
// kept by a handler, so the pointer need not live longer.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateGoToWorkReminder(const Career* career, int count)
{
    if (!career)
        return nullptr;
    std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kOkLayout);
    if (!box)
        return nullptr;
    // The workplace is itself an identifier and has to be turned into text before it can fill a
    // placeholder.
    const String workplace = StringHelper::GetInstance().GetLocalizedString(career->GetWorkplaceDescription());
    // In the career's alert text, placeholder 0 is the number of people and placeholder 1 the
    // workplace.
    box->SetTitleAndBodyString(career->GetSendToWorkMultipleTitle(),
                               MessageBoxText(career->GetSendToWorkMultipleAlert(), count, workplace));
    box->SetCloseOnlyButtonWithSFX("BTN_DISMISS", Symbol(SOUND_UI_GENERIC_SELECTITEM));
    return box;
}

// The reminder for one person: placeholder 0 is the name here, not a number. Without a record
// there is nobody to name and no box is queued.
std::shared_ptr<MessageBoxDialog> MessageBox::CreateGoToWorkReminder(const std::shared_ptr<ZebRecord>& record)
{
    if (!record)
        return nullptr;
    std::shared_ptr<MessageBoxDialog> box = CreateMessageBox(kOkLayout);
    if (!box)
        return nullptr;
    const Career* career = record->GetCareer();
    // Without a career the identifiers are empty, so the null pointer is never followed and the
    // look-ups work with an id that stands for no career text.
    const Symbol alert = career ? career->GetSendToWorkAlert() : Symbol();
    const Symbol workplaceID = career ? career->GetWorkplaceDescription() : Symbol("");
    const String workplace = StringHelper::GetInstance().GetLocalizedString(workplaceID);
    // A person without a career gets no title; the box still shows.
    const Symbol title = career ? career->GetGenericTitle() : Symbol();
    // The title stays an identifier, which the box resolves, while the body is passed as finished
    // text because its placeholders have been filled in here.
    box->SetTitleAndBodyString(title, MessageBoxText(alert, record->GetName(), workplace));
    box->SetCloseOnlyButtonWithSFX("BTN_DISMISS", Symbol(SOUND_UI_GENERIC_SELECTITEM));
    return box;
}

} // namespace qf::app
