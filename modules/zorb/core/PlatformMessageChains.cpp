// The disabled-platform message and the logo messages, as chains.
#include "zorb/core/PlatformMessageChains.h"

#include "zorb/core/BackendLoginChains.h"
#include "zorb/core/BundleFile.h"
#include "zorb/core/ContentRecords.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/KotanErrorResults.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"


#include <algorithm>
#include <cctype>
#include <memory>

namespace zorb {

namespace {

// Events that end a live request: the first brings the answer, the second an error whose data are
// used only when no local message can be built.
constexpr int kDisabledMessageDone = 298;
constexpr int kDisabledMessageError = 299;
// The type of the shipped disabled-platform message.
constexpr int kDisabledMessageType = 13;
// A shipped page past this is not one of ours.
constexpr size_t kLargestShippedPage = size_t(256) << 10;
// Compared without regard to case; it decides whether a chain works with the global or the game
// logo messages.
constexpr const char* kGlobalLogoMessageType = "velora_logo_dynamic";

// Accepts 1 to 8 letters, "-" or "_". "pt-BR" passes, while "../en" fails on its dots and slash
// and "es-419" on its digits.
bool IsLanguageCode(const std::string& language)
{
    if (language.empty() || language.size() > 8)
        return false;
    return std::all_of(language.begin(), language.end(), [](char c) {
        // The cast is needed because isalpha is undefined for negative values, which a plain char
        // can hold.
        return std::isalpha(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// Gives nothing for a value that is not a dictionary; a missing messageId or type becomes 0
// instead of failing the record.
std::optional<RegistrationMessage> RegistrationMessageOf(const Value& record)
{
    if (!record.IsDictionary())
        return std::nullopt;
    RegistrationMessage message;
    message.m_messageId = record.Find("messageId") ? record.Find("messageId")->AsInt() : 0;
    message.m_title = record.TextOf("title");
    message.m_message = record.TextOf("message");
    message.m_URL = record.TextOf("url");
    message.m_type = record.Find("type") ? record.Find("type")->AsInt() : 0;
    return message;
}

// The inverse of RegistrationMessageOf. Both must use the same five keys, since a locally built
// result has to look like a server answer to whoever receives it.
Value RegistrationMessageValue(const RegistrationMessage& message)
{
    Value record = Value::MakeDictionary();
    record.SetNumber("messageId", message.m_messageId);
    record.SetText("title", message.m_title);
    record.SetText("message", message.m_message);
    record.SetText("url", message.m_URL);
    record.SetNumber("type", message.m_type);
    return record;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The answer's logo messages as a dictionary from message type to record:
// either already so, or a list of records that name their type.
Value LogoMessagesByType(const Value* messages)
{
    Value byType = Value::MakeDictionary();
    if (!messages)
        return byType;
    if (messages->IsDictionary()) {
        size_t count = 0;
        for (const auto& [type, record] : messages->Entries()) {
            // Counts every entry, also those skipped below for not being dictionaries, so the
            // limit bounds the work done and not just the records kept.
            if (count++ == kMaxAnswerListEntries)
                break;
            if (record.IsDictionary())
                byType.Set(type, record);
        }
        return byType;
    }
    // In the list form a record without a messageType is dropped, as there is no key to file it
    // under.
    for (const Value* record : CappedList(*messages, ""))
        if (record->IsDictionary() && !record->TextOf("messageType").empty())
            byType.Set(record->TextOf("messageType"), *record);
    return byType;
}

Value EmptyLogoMessage(const std::string& messageType)
{
    Value message = Value::MakeDictionary();
    message.SetNumber("messageId", -1);
    message.SetText("messageType", messageType);
    message.SetText("body", "");
    return message;
}

} // namespace

std::optional<std::string> ReadShippedDisabledMessagePage(const std::string& language)
{
    // The language becomes part of a path: only a language code may.
    if (!IsLanguageCode(language))
        return std::nullopt;
    // For "en" the path ends in "velora_disabled_message_en.html". The size limit goes along with
    // the read.
    return ReadBundleFile("/published/zorb/velora_disabled_message_" + language + ".html", kLargestShippedPage);
}

// The disabled-platform message.

std::optional<Value> CRGetVeloraDisabledMessage::buildResultDictionaryFromLocal()
{
    // A message stored from an earlier answer wins over the shipped page, which becomes the text
    // of a new message only when nothing is stored.
    std::optional<std::string> page = ReadShippedDisabledMessagePage(GetLanguage());
    std::optional<RegistrationMessage> message = ZorbSocial().getVeloraDisabledMessage();
    if (!message && page) {
        message = RegistrationMessage();
        message->m_message = *page;
        message->m_type = kDisabledMessageType;
    }
    if (!message)
        return std::nullopt;
    // Same shape as a live answer: a list under registrationMessagesData, here with one record,
    // and a resultCode of "0".
    Value result = Value::MakeDictionary();
    Value list = Value::MakeArray();
    list.Append(RegistrationMessageValue(*message));
    result.Set("registrationMessagesData", std::move(list));
    result.SetText("resultCode", "0");
    return result;
}

bool CRGetVeloraDisabledMessage::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    // The pending id is -1 when nothing is awaited, so without the second test an event with the
    // id -1 would be taken as an answer.
    if (requestId != m_PendingRequestId || requestId < 0)
        return false;
    // These two end the request in any state; the events below count only in state 2, after
    // sendNextRequest.
    if (event == Event_ServerError || event == Event_VeloraServerError)
        return true;
    // "Unavailable" too: the stand-in wire answers every request so, and
    // literally the chain would wait for ever.
    return m_State == 2 &&
           (event == kDisabledMessageDone || event == kDisabledMessageError || event == Event_ServerUnavailable);
}

void CRGetVeloraDisabledMessage::sendNextRequest()
{
    m_PendingRequestId = GetVeloraDisabledMessagePrivate();
    m_State = 2;
}

// Ends the wait in one of four states: 3 with the live answer, 6 with a local message after a
// failure, 4 after the error event and 5 after another failure, both without a local message.
// sendCompleteEvent picks its event from them.
void CRGetVeloraDisabledMessage::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    // Cleared before anything else, so a second event for the same request is ignored.
    m_PendingRequestId = -1;
    if (event == kDisabledMessageDone) {
        m_CompletedResults = data;
        // The caller receives the whole answer, but only its first record is stored, and that one
        // is what a later failure falls back to.
        const std::vector<const Value*> messages = CappedList(data, "registrationMessagesData");
        if (!messages.empty())
            if (std::optional<RegistrationMessage> message = RegistrationMessageOf(*messages.front()))
                ZorbSocial().updateVeloraDisabledMessage(*message);
        m_State = 3;
        return;
    }
    // A failure of whatever kind is covered by a local message if there is one, and the caller
    // then sees success.
    std::optional<Value> local = buildResultDictionaryFromLocal();
    if (local) {
        m_CompletedResults = std::move(*local);
        m_State = 6;
    } else if (event == kDisabledMessageError) {
        m_CompletedResults = AutoFormatKotanErrorResults(data);
        m_State = 4;
    } else {
        // No data of the failed request are passed on here; the event alone tells the caller.
        m_CompletedResults = Value();
        m_State = 5;
    }
}

std::vector<int> CRGetVeloraDisabledMessage::getSubRequestIds() const
{
    return SubRequestIdsOf(m_PendingRequestId);
}

void CRGetVeloraDisabledMessage::sendCompleteEvent()
{
    // States 3 and 6 keep the success event. State 5 reports a plain server error whichever
    // failure event came in.
    int event = m_OriginalSuccessEvent;
    if (m_State == 4)
        event = m_OriginalErrorEvent;
    else if (m_State == 5)
        event = Event_ServerError;
    MTX_Events_Send_By_CRManager(event, m_OriginalRequestId, m_CompletedResults, false);
    finishChainedRequest();
}

// The logo messages.

void CRGetLogoMessages::initWithMessageType(const std::string& messageType, const Value& tokenReplacements)
{
    m_messageType = messageType;
    // Something other than a dictionary becomes an empty one, so replaceTokens can go through the
    // entries without a check.
    m_tokenReplacements = tokenReplacements.IsDictionary() ? tokenReplacements : Value::MakeDictionary();
    IZorbSocial& social = ZorbSocial();
    const bool current = isGlobalMessage() ? social.isGlobalLogoMessageUpdated() : social.isGameLogoMessageUpdated();
    // When the stored messages are up to date the result is built at once and the chain starts out
    // in state 3, without a request. The type and replacements must be set before this, as both
    // helpers read them.
    if (current) {
        replaceTokens();
        m_state = 3;
    } else {
        m_state = 1;
    }
}

bool CRGetLogoMessages::isGlobalMessage() const
{
    return EqualsIgnoringCase(m_messageType, kGlobalLogoMessageType);
}

bool CRGetLogoMessages::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    // "Unavailable" and the platform's server error end it as well: the
    // stand-in wire answers every request with the first.
    return m_state == 2 && requestId == m_pendingRequestId && requestId >= 0 &&
           (event == Event_GetLogoMessagesDone || event == Event_GetLogoMessagesError ||
            IsServerLevelFailure(event, true));
}

void CRGetLogoMessages::sendNextRequest()
{
    // A global request names its type. For a game message the type is left empty, and the type the
    // caller wants is looked up in the stored messages afterwards.
    m_pendingRequestId = GetLogoMessagesPrivate(isGlobalMessage() ? m_messageType : std::string(), m_tokenReplacements);
    // Remembered when the request goes out, so the answer is stored under this language even if
    // the setting changes before it arrives.
    m_Language = GetLanguage();
    m_state = 2;
}

void CRGetLogoMessages::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    m_pendingRequestId = -1;
    // Kept as the base of the result: replaceTokens overwrites logoMessagesData in it and leaves
    // the other keys as they came.
    m_completedResults = data;
    if (event == Event_GetLogoMessagesDone) {
        const Value messages = LogoMessagesByType(data.Find("logoMessagesData"));
        IZorbSocial& social = ZorbSocial();
        // The store has to be updated before replaceTokens runs, because that reads the message
        // from the store and not from this answer.
        if (isGlobalMessage())
            social.updateGlobalLogoMessages(messages, m_Language);
        else
            social.updateGameLogoMessages(messages, m_Language);
        replaceTokens();
        m_state = 3;
        return;
    }
    // A failed request still gets a message, the stored one or an empty one, but state 4 makes it
    // go out with the error event.
    replaceTokens();
    m_state = 4;
}

// Puts the one message of the wanted type into the result, taken from the store with its tokens
// filled in. It runs for a current store, a new answer and a failure alike, so it must not count
// on an answer being there.
void CRGetLogoMessages::replaceTokens()
{
    // This is the case when the chain was served from the store, where no answer has come in.
    if (!m_completedResults.IsDictionary()) {
        m_completedResults = Value::MakeDictionary();
        m_completedResults.SetText("resultCode", "0");
    }
    IZorbSocial& social = ZorbSocial();
    const Value cached = isGlobalMessage() ? social.mGlobalLogoMessages() : social.mGameLogoMessages();
    // A copy: the cached message keeps its tokens for the next caller's
    // values.
    const Value* found = cached.IsDictionary() ? cached.Find(m_messageType) : nullptr;
    if (!found || !found->IsDictionary()) {
        m_completedResults.Set("logoMessagesData", EmptyLogoMessage(m_messageType));
        return;
    }
    Value message = *found;
    PRINT_LOG("theMessage content = " + m_messageType + ", body = " + message.TextOf("body"));
    const Value* id = message.Find("messageId");
    const int messageId = id ? id->AsInt() : 0;
    // A global message is new only if its id is above the last one. With a last id of 7, a message
    // 7 is marked with -1 and keeps its tokens, while 8 has them replaced. A missing id counts as
    // 0.
    if (isGlobalMessage() && messageId <= social.mLastGlobalLogoMessageId()) {
        message.SetNumber("messageId", -1);
        message.SetText("messageType", m_messageType);
    } else {
        std::string body = message.TextOf("body");
        // Tokens are handled one after another on the same text, so what was put in for one is
        // searched for those that follow.
        for (const auto& [token, replacement] : m_tokenReplacements.Entries()) {
            // An empty token would match everywhere and never end.
            if (token.empty() || !replacement.IsText())
                continue;
            PRINT_LOG("replaceTokens string = " + token + ", " + replacement.AsText());
            // The search goes on behind the inserted text, so a replacement that contains its own
            // token cannot loop. With "{n}" replaced by "{n}!", the body "a{n}b" becomes "a{n}!b"
            // and the search resumes at 1 + 4 = 5, on the "b".
            for (size_t at = body.find(token); at != std::string::npos;
                 at = body.find(token, at + replacement.AsText().size())) {
                body.replace(at, token.size(), replacement.AsText());
            }
        }
        message.SetText("body", body);
        PRINT_LOG("theMessage content = " + m_messageType + ", body = " + body);
    }
    m_completedResults.Set("logoMessagesData", std::move(message));
}

std::vector<int> CRGetLogoMessages::getSubRequestIds() const
{
    return SubRequestIdsOf(m_pendingRequestId);
}

void CRGetLogoMessages::sendCompleteEvent()
{
    // Any state but 3 goes out as an error, yet the results carry a logo message in either case.
    MTX_Events_Send_By_CRManager(m_state == 3 ? m_OriginalSuccessEvent : m_OriginalErrorEvent, m_OriginalRequestId,
                                 m_completedResults, false);
    finishChainedRequest();
}

} // namespace zorb
