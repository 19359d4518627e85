/*
 * Turns a server's message answer into an `IAMessage`, or into an error event when the result is
 * negative or the answer is absent. The fields are read by key, and the button words come from a
 * table looked up by the user's language. The message is always added to the user info before
 * `mIAMToShow` decides between the alert and a done event with the archived message.
 */
#include "zorb/wire/MessageAnswer.h"

#include "zorb/core/ContentRequestSettings.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/wire/AnswerValues.h"
#include "zorb/wire/CoreUserInfoStore.h"


namespace zorb {

MessageButtonWords MessageButtonWordsFor(const std::string& languageCode)
{
    struct Row {
        const char* m_Code;
        MessageButtonWords m_Words;
    };
    static const Row kRows[] = {
        {"fr", {"Oui", "Non, merci", "ANNULER"}},
        {"it", {"S\u00ec", "No, grazie", "ANNULLA"}},
        {"de", {"Ja", "Nein, danke", "ABBRECHEN"}},
        {"es", {"S\u00ed", "No, gracias", "CANCELAR"}},
        {"ko", {"\uC608", "\uC544\uB2C8\uC694", "\uCDE8\uC18C"}},
        {"zh", {"\u662F", "\u5426,\u8C22\u8C22", "\u53D6\u6D88"}},
        {"ja", {"\u306F\u3044", "\u3044\u3044\u3048", "\u30AD\u30E3\u30F3\u30BB\u30EB"}},
        {"nl", {"Ja", "Nee, bedankt", "Annuleren"}},
        {"ru", {"\u0414\u0430", "\u041D\u0435\u0442, \u0441\u043F\u0430\u0441\u0438\u0431\u043E", "\u041E\u0442\u043C\u0435\u043D\u0430"}},
        {"pt", {"Sim", "N\u00E3o, obrigado", "Cancelar"}},
    };
    // The match is exact: "fr" finds its row, while "FR" or "fr-CA" falls through to the English
    // words.
    for (const Row& row : kRows) {
        if (languageCode == row.m_Code)
            return row.m_Words;
    }
    return {"YES", "No, Thanks", "Cancel"};
}

void HandleMessageAnswer(const Value* answer, int resultCode, int requestId)
{
    if (resultCode < 0 || !answer) {
        SendChainFirst(Event_GetMessageError, requestId, Value::MakeText(std::to_string(resultCode)));
        return;
    }
    IAMessage message;
    message.mID = IntOf(answer->Find("messageId"));
    message.mTitle = CheckNullString(answer->Find("title"));
    message.mMessage = CheckNullString(answer->Find("message"));
    message.mURL = CheckNullString(answer->Find("url"));
    const MessageButtonWords words = MessageButtonWordsFor(GetLanguage());
    // A message with a link asks a question, No first and Yes second; one without a link gets a
    // single Cancel and leaves the second title unset.
    if (!message.mURL.empty()) {
        message.mBut1Title = words.m_No;
        message.mBut2Title = words.m_Yes;
    } else {
        message.mBut1Title = words.m_Cancel;
    }
    AddMessage(mtxUserInfo(), message);
    // On this road the caller gets no done event from here, and an alert already on screen is not
    // asked again.
    if (contentRequestSettings().mIAMToShow) {
        IZorbMessageAlert* alert = GetZorbMessageAlert();
        if (alert && !alert->IsAlertVisible())
            alert->showMessages();
    } else {
        SendChainFirst(Event_GetMessageDone, requestId, ArchiveIAMessage(message));
    }
}

} // namespace zorb
