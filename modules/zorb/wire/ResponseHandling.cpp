// One function per kind of ending (answer, failed connection, raw
// download), each a switch over the core states, so that a state's event
// and data can be read in one place beside its neighbours.
#include "zorb/wire/ResponseHandling.h"

#include "zorb/core/BannerArchive.h"
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/ContentRecords.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/DeviceIdentity.h"
#include "zorb/core/ErrorMessageLog.h"
#include "zorb/core/KotanErrorResults.h"
#include "zorb/core/ModuleRegistry.h"
#include "zorb/core/PushTemplateEntries.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/TelemetryEventStore.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/core/ValueJson.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZORBNodusEntitlement.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/wire/AnswerValues.h"
#include "zorb/wire/BackEndAnswers.h"
#include "zorb/wire/CoreNetwork.h"
#include "zorb/wire/ContentAnswerParsers.h"
#include "zorb/wire/DirectorAnswer.h"
#include "zorb/wire/IdentityAnswers.h"
#include "zorb/wire/IpLocationAnswer.h"
#include "zorb/wire/MessageAnswer.h"
#include "zorb/wire/RequestEngine.h"

#include <ctime>
#include <optional>

namespace zorb {

namespace {

// The badge count never reports more new products than this.
constexpr size_t kMaxBadges = 10;

// Sends the event directly, without SendChainFirst. The states below differ in which of the two
// they use, so keep the same sender when moving or copying a case.
void Owner(int event, int requestId, const Value& data)
{
    MTX_Events_Send(event, requestId, data);
}

// Gives a failure whose data is one bare text: code -5 arrives as the text "-5", not as a
// dictionary with a key.
Value CodeText(int code)
{
    return Value::MakeText(std::to_string(code));
}

Value Dictionary(const char* key, std::string text)
{
    Value data = Value::MakeDictionary();
    data.SetText(key, std::move(text));
    return data;
}

// Failure data under "errorCode". ResultDictionary holds the same kind of text under "resultCode",
// so the two are not interchangeable for whoever reads the event.
Value ErrorDictionary(int code)
{
    return Dictionary("errorCode", std::to_string(code));
}

Value ResultDictionary(int code)
{
    return Dictionary("resultCode", std::to_string(code));
}

// Swaps a state's own error event for the general one when the code lies in the generic range.
// With code -1 the result is Event_ServerError; with -10001 it is the event passed in. The callers
// have already established that the code is negative.
int OwnOrGeneric(int code, int event)
{
    return IsGenericFailure(code) ? Event_ServerError : event;
}

// A body that did not decode leaves a null answer, so an empty dictionary stands in and the
// formatter still gets a dictionary to work on.
Value Formatted(const Value* answer)
{
    return AutoFormatKotanErrorResults(answer ? *answer : Value::MakeDictionary());
}

// Returns a list in every case: a null pointer or a value of another kind gives an empty array.
// Callers can therefore loop over the result or send it without checking the field first.
Value ListOf(const Value* value)
{
    return value && value->IsArray() ? *value : Value::MakeArray();
}

// Reads a yes/no field that may come as a bool, a number or a text. Null is false and a number is
// true unless it is 0. The text comparison is exact, so "Y" and "yes" count as true while "y" and
// "TRUE" do not.
bool Truth(const Value* value)
{
    if (!value)
        return false;
    if (value->GetKind() == Value::Kind::Bool)
        return value->AsBool();
    if (value->IsNumber())
        return value->AsNumber() != 0;
    const std::string& text = value->AsText();
    return text == "1" || text == "true" || text == "yes" || text == "Y";
}

// The answers whose failure is judged by "resultCode" itself: missing or
// anything but 0.
bool ResultCodeIsZero(const Value* answer)
{
    // The kind is tested before the text is compared, so a null, bool or array under "resultCode"
    // counts as a failure. This is stricter than the sign test in HandleState, where a positive
    // code passes as success.
    const Value* code = AnswerField(answer, "resultCode");
    return code && (code->IsNumber() || code->IsText()) && CheckNullString(code) == "0";
}

Value AllProducts()
{
    // A missing catalogue gives an empty array. Otherwise the products come in the map's key
    // order, and since the keys are texts, "10" comes before "9".
    Value products = Value::MakeArray();
    if (std::map<std::string, MTXProduct>* list = ZorbStore().mtxProdsList()) {
        for (const auto& [sellId, product] : *list)
            products.Append(MTXProductToValue(product));
    }
    return products;
}

// The confirm-revoked and the purchased-list endings of a catalogue request
// report the catalogue.
void SendCatalogueIfAwaited(int requestId)
{
    // The return state records that a catalogue request is waiting for a follow-up list request to
    // end. With another state there is nobody to tell, and the ending passes without an event.
    CoreController& controller = CoreController::Get();
    if (controller.iReturnState != MTX_STATE_GETITEMS)
        return;
    // Cleared before the event goes out, so a further ending of this kind finds nobody waiting and
    // one wait yields one catalogue event.
    controller.iReturnState = MTX_STATE_NONE;
    Owner(Event_GetAvailableItemsDone, requestId, AllProducts());
}

// Counts one restore answer down, whether it succeeded, was refused or lost its connection. With
// three items the count goes 3, 2, 1 without an event, and the third answer takes it to 0 and
// sends the list. An ending that skipped this call would leave the count above 0 and the list
// unsent.
void RestoreAnswered(int requestId)
{
    CoreController& controller = CoreController::Get();
    // Only the answer that takes the count to 0 sends the list; a stray
    // answer after it sends nothing again.
    if (controller.iTotalRestoredItems <= 0)
        return;
    if (--controller.iTotalRestoredItems > 0)
        return;
    // The copy is taken before the shared list is replaced. Emptying the list here keeps these
    // items out of the next restore's report.
    Value restored = ListOf(&RestoredItemsList());
    RestoredItemsList() = Value::MakeArray();
    Owner(Event_RestoreItemsDone, requestId, restored);
}

// The product identifiers of the listed sell ids the catalogue lacks.
std::vector<std::string> NewProducts(const Value* sellIds)
{
    std::vector<std::string> found;
    const std::map<std::string, MTXProduct>* list = ZorbStore().mtxProdsList();
    const Value listed = ListOf(sellIds);
    for (const Value& sellId : listed.Elements()) {
        const std::string text = CheckNullString(&sellId);
        // An id already in the catalogue is not new. Without a catalogue this test fails for every
        // id, so the whole list counts as new. Repeated ids are kept and counted separately.
        if (list && list->count(text))
            continue;
        found.push_back(text);
    }
    return found;
}

// Works out the badge count from the sell ids the catalogue lacks. Fourteen new ids are cut to 10,
// so at most 10 are requested from the store or reported here.
void BadgeCountAnswered(const Value* answer, int requestId)
{
    std::vector<std::string> badges = NewProducts(AnswerField(answer, "sellId"));
    if (badges.size() > kMaxBadges)
        badges.resize(kMaxBadges);
    IZorbStore& store = ZorbStore();
    // Two ways to finish: with new ids and an available store, the event is left to the store and
    // the function returns. With no new ids, or no store, the count is sent at once, so sending it
    // in both branches would report twice.
    if (!badges.empty() && store.IsStoreAvailable()) {
        // The store reports the count once it has the products' data.
        store.requestProductData(requestId, badges, NewProducts(AnswerField(answer, "sellIdFree")));
        return;
    }
    Owner(Event_GetStoreBadgesCountDone, requestId, CodeText(static_cast<int>(badges.size())));
}

// A pack's bytes from the JSON form of an item download.
void JsonDownloadAnswered(const Value* answer, int code, int requestId, const std::string& itemIdentifier)
{
    // The type is read before its record is cleared, because the event and the identifying key
    // below both depend on it. Types 1 and 2 are named by itemIdentifier, other types by the
    // engine's current sell id.
    const int type = GetDownloadTypeForRequestId(requestId);
    ClearDownloadTypeForRequestId(requestId);
    Value data = ResultDictionary(code);
    if (type == 2 || type == 1)
        data.SetText("itemIdentifier", itemIdentifier);
    else
        data.SetText("itemSellId", std::to_string(RequestEngine::Get().iItemSellId));
    // Success replaces the result code with the decoded pack, so a receiver finds either "content"
    // or "resultCode" in the data.
    if (code >= 0) {
        data.Remove("resultCode");
        data.Set("content", Value::MakeData(base64DataFromString(CheckNullString(AnswerField(answer, "binaryPack")))));
    }
    static const int kEvents[3][2] = {{Event_DownloadItemDone, Event_DownloadItemError},
                                      {Event_DownloadAssetDone, Event_DownloadAssetError},
                                      {Event_DownloadDescPackDone, Event_DownloadDescPackError}};
    // Rows follow the download type, with unknown types falling back to row 0, the plain item; the
    // column is 0 for done and 1 for error. Type 2 with code -5 picks kEvents[2][1], which is
    // Event_DownloadDescPackError.
    const int row = type == 1 || type == 2 ? type : 0;
    Owner(kEvents[row][code >= 0 ? 0 : 1], requestId, data);
}

// First half of a two-step item download. Success sends no event: it leaves the file's details in
// the global request parameters and adds the state that fetches the file. Failures end the
// download here with Event_DownloadItemError.
void DownloadUrlAnswered(const Value* answer, int code, int requestId)
{
    const int sellId = RequestEngine::Get().iItemSellId;
    Value failed = Dictionary("itemSellId", std::to_string(sellId));
    if (code < 0) {
        failed.SetText("resultCode", std::to_string(code));
        Owner(Event_DownloadItemError, requestId, failed);
        return;
    }
    const Value* info = AnswerField(answer, "infoData");
    Value& params = GetGlobalRequestParams();
    // A field missing from infoData is skipped, which leaves whatever the shared parameters
    // already hold under that key.
    for (const char* key : {"fileSize", "fileVersion", "numberOfFile", "productName"}) {
        if (const Value* value = AnswerField(info, key))
            params.Set(key, *value);
    }
    // Just the first entry of the fileURL array is used. A missing field, a value that is not an
    // array and an empty first entry all end up as an empty url.
    const Value* urls = AnswerField(info, "fileURL");
    const Value* first = urls && urls->IsArray() ? urls->At(0) : nullptr;
    const std::string url = first ? CheckNullString(first) : std::string();
    if (url.empty()) {
        // The server's own code was not negative here, so it cannot describe the failure; "-9999"
        // is reported in its place.
        failed.SetText("resultCode", "-9999");
        Owner(Event_DownloadItemError, requestId, failed);
        return;
    }
    params.SetText("fileURL", url);
    // The parameters must be complete before this state is added, url included. It keeps the same
    // request id, so the download's events reach the request that asked for the url.
    CoreController::Get().addState(MTX_STATE_DOWNLOADITEM, requestId);
}

void StoryPrivacyAnswered(const Value* answer, int code, int requestId)
{
    // A non-negative code is not enough: without vnmUserId the answer cannot be tied to a user and
    // is treated as an error.
    const Value* userId = AnswerField(answer, "vnmUserId");
    if (code < 0 || !userId) {
        SendChainFirst(293, requestId, Formatted(answer));
        return;
    }
    Value data = Dictionary("userId", CheckNullString(userId));
    const Value entries = ListOf(AnswerField(answer, "feedPrivacyData"));
    // Flattens the list so that each label becomes a key beside "userId". An entry with label
    // "friends" and status "1" turns into "friends": "1"; entries without a label have no key to
    // go under and are dropped.
    for (const Value& entry : entries.Elements()) {
        const std::string label = CheckNullString(entry.Find("categoryLabel"));
        if (!label.empty())
            data.SetText(label, CheckNullString(entry.Find("status")));
    }
    SendChainFirst(292, requestId, data);
}

void CountryAnswered(const Value* answer, int code, int requestId)
{
    if (code < 0) {
        SendChainFirst(291, requestId, Formatted(answer));
        return;
    }
    const std::string country = CheckNullString(AnswerField(answer, "countryCode"));
    // A successful answer may still name no usable country. A code shorter than two characters or
    // the word "UNKNOWN" is reported as "-1011", and the stored country stays as it was. This
    // error carries a bare text, unlike the formatted dictionary above.
    if (country.size() < 2 || country == "UNKNOWN") {
        SendChainFirst(291, requestId, Value::MakeText("-1011"));
        return;
    }
    // Stored before the event is sent, so a receiver that reads the user info while handling it
    // finds the new country.
    mtxUserInfo().m_Country = country;
    SendChainFirst(290, requestId, Value::MakeText(country));
}

void EntitlementsAnswered(const Value* answer, int code, int requestId)
{
    if (code < 0) {
        SendChainFirst(Event_GetNodusEntitlementError, requestId, Formatted(answer));
        return;
    }
    // From here the parser decides between done and error, so an answer with a non-negative code
    // can still end in an error event.
    const NodusEntitlementsAnswer parsed = GetNodusEntitlementsFromAnswer(answer ? *answer : Value());
    Value data = parsed.m_Result;
    // The records are attached for the done event alone; other events carry the parser's result as
    // it stands.
    if (parsed.m_Event == Event_GetNodusEntitlementDone) {
        Value records = Value::MakeArray();
        for (const ZORBNodusEntitlement& entitlement : parsed.m_Entitlements)
            records.Append(entitlement.encodeWithCoder());
        data.Set("entitlements", std::move(records));
    }
    SendChainFirst(parsed.m_Event, requestId, data);
}

void ModuleAnswered(const std::string& body, const Value* answer, int requestId, int moduleId, int moduleState)
{
    // The module is looked up when the answer arrives. An id that matches no module drops the
    // answer without an event.
    MTX_Module* module = GetModuleFromId(moduleId);
    if (!module)
        return;
    if (answer) {
        module->OnNetworkDone(moduleState, requestId, *answer);
        return;
    }
    // A body that is not a JSON dictionary is passed on raw instead of failing. The body "hello"
    // arrives as data "hello" with dataSize 5, the size being counted in bytes.
    Value raw = Value::MakeDictionary();
    raw.SetText("data", body);
    raw.SetNumber("dataSize", static_cast<double>(body.size()));
    module->OnNetworkDone(moduleState, requestId, raw);
}

void HandleState(int state, const std::string& body, const Value* answer, int code, int requestId, int moduleId,
                 int moduleState, const std::string& itemIdentifier)
{
    // Zero and positive codes both count as success. A non-negative code also means a decoded
    // answer, except for a module, and that is what lets the success branches below dereference
    // the answer pointer. A new case must test this flag before doing the same.
    const bool failed = code < 0;
    switch (state) {
    case MTX_STATE_LOGSERVER:
        // The tick cleared its own force flag when it queued this post, so
        // the recorder's flag tells whether someone waits for the answer.
        if (forcePosting())
            Owner(failed ? Event_PostEventsError : Event_PostEventsDone, requestId,
                  failed ? CodeText(code) : Value());
        // Stored events are deleted after the server has accepted them. A failed post leaves them
        // in the store, so they are not lost.
        if (!failed)
            TelemetryEventStore::Get().DeleteEvents(coreGlobals().eventsToPost);
        // Reset after success and failure alike, and after the test above, which still needs the
        // old value.
        forcePosting() = false;
        break;
    case MTX_STATE_REGISTERTOKEN:
        if (failed) {
            // Both copies of the token are dropped, the cached one and the one in the user info,
            // so neither goes on presenting a token whose registration failed.
            SetCachedDeviceToken(Value());
            mtxUserInfo().m_DeviceToken.clear();
            SendChainFirst(Event_RegisterTokenError, requestId, CodeText(code));
        } else {
            SendChainFirst(Event_RegisterTokenDone, requestId, Value());
        }
        break;
    case MTX_STATE_GETAPPSELLID:
        // The id sent comes from the user info, not from this answer, so it must have been stored
        // there beforehand.
        if (failed)
            Owner(Event_GetAppSellIdError, requestId, CodeText(code));
        else
            Owner(Event_GetAppSellIdDone, requestId, CodeText(mtxUserInfo().m_iAppSellId));
        break;
    case MTX_STATE_DOWNLOADITEM:
        JsonDownloadAnswered(answer, code, requestId, itemIdentifier);
        break;
    case MTX_STATE_GET_USERFEEDS:
        // On success no event is sent from here; the answer goes to FillFeedItems with the id and
        // code. Its last argument is false for feeds and true for challenges, which share the
        // function.
        if (failed)
            SendChainFirst(OwnOrGeneric(code, Event_GetUserFeedsError), requestId, ErrorDictionary(code));
        else
            FillFeedItems(*answer, requestId, code, false);
        break;
    case MTX_STATE_POST_STORY:
        if (failed)
            SendChainFirst(OwnOrGeneric(code, Event_PostStoryError), requestId, ErrorDictionary(code));
        else
            SendChainFirst(Event_PostStoryDone, requestId, ResultDictionary(code));
        break;
    case MTX_STATE_DELETESTORY:
        if (failed)
            SendChainFirst(OwnOrGeneric(code, Event_DeleteStoryError), requestId, ErrorDictionary(code));
        else
            SendChainFirst(Event_DeleteStoryDone, requestId, ResultDictionary(code));
        break;
    case MTX_STATE_CLEAR_USERFEEDS:
        if (failed)
            Owner(Event_ClearFeedsError, requestId, ErrorDictionary(code));
        else
            Owner(Event_ClearFeedsDone, requestId, ResultDictionary(code));
        break;
    case MTX_STATE_GETREGISTRATIONMESSAGES:
        if (failed)
            Owner(OwnOrGeneric(code, 243), requestId, ErrorDictionary(code));
        else
            Owner(242, requestId, ParseRegistrationMessagesResponse(*answer, requestId, code));
        break;
    case MTX_STATE_GETOPTIONALREGISTRATIONFIELDS:
        if (failed)
            Owner(OwnOrGeneric(code, 245), requestId, ErrorDictionary(code));
        else
            FillOptionalRegistrationFields(*answer, requestId, code);
        break;
    case MTX_STATE_GETLOGOMESSAGES:
        if (failed)
            SendChainFirst(OwnOrGeneric(code, Event_GetLogoMessagesError), requestId, ErrorDictionary(code));
        else
            FillLogoMessages(*answer, requestId, code);
        break;
    case MTX_STATE_DIDINSTALLAPP:
        // The flag is normalised to "1" or "0" whatever form the server used: true, 1 and "yes"
        // all become "1", and a missing field becomes "0".
        if (failed)
            Owner(OwnOrGeneric(code, Event_DidInstallAppError), requestId, CodeText(code));
        else
            Owner(Event_DidInstallAppDone, requestId,
                  Dictionary("purchased", Truth(AnswerField(answer, "purchased")) ? "1" : "0"));
        break;
    case MTX_STATE_GETBANNER:
        if (failed)
            Owner(Event_GetBannerError, requestId, CodeText(code));
        else {
            // Kept for the next request of its type and language.
            GetContentRecords().mCachedBanner = ArchiveBanner(GetBannerObj(*answer));
            Owner(Event_GetBannerDone, requestId, *GetContentRecords().mCachedBanner);
        }
        break;
    case MTX_STATE_GETTICKER:
        if (failed) {
            Owner(Event_GetTickerError, requestId, CodeText(code));
        } else {
            // The list becomes the SDK's current one; the game bridge reads
            // its own copy of it from the answer the event carries.
            GetTickerList(*answer);
            Owner(Event_GetTickerDone, requestId, *answer);
        }
        break;
    case MTX_STATE_GETMESSAGE:
        HandleMessageAnswer(answer, code, requestId);
        break;
    case MTX_STATE_IS_FACEBOOK_ENABLED:
        if (failed)
            Owner(OwnOrGeneric(code, Event_IsFacebookEnabledError), requestId, CodeText(code));
        else
            Owner(Event_IsFacebookEnabledDone, requestId,
                  Dictionary("enabled", Truth(AnswerField(answer, "enabled")) ? "1" : "0"));
        break;
    case MTX_STATE_GETITEMS:
        if (failed) {
            // The catalogue is dropped before the error goes out, so a receiver that looks at it
            // while handling the event does not find the earlier products.
            ZorbStore().DropCatalogue();
            Owner(OwnOrGeneric(code, Event_GetAvailableItemsError), requestId, CodeText(code));
        }
        else
            ZorbStore().FillItems(*answer, requestId);
        break;
    case MTX_STATE_GET_PURCHASEDITEMS:
        if (failed)
            Owner(OwnOrGeneric(code, Event_GetPurchasedItemsError), requestId, CodeText(code));
        else
            Owner(Event_GetPurchasedItemsDone, requestId, ListOf(AnswerField(answer, "sellIds")));
        break;
    case MTX_STATE_PURCHASEDLIST:
    case MTX_STATE_GETREVOKEDLIST:
        // The update time and the purchase status change on success alone. One case serves both
        // lists, and the second argument tells the store which of them it is getting.
        if (!failed) {
            mtxUserInfo().m_ListLastUpdatedTime = static_cast<double>(std::time(nullptr));
            ZorbStore().UpdatePurchasedStatus(*answer, state == MTX_STATE_PURCHASEDLIST, requestId);
        }
        break;
    case MTX_STATE_DOWNLOADITEM_GETURL:
        DownloadUrlAnswered(answer, code, requestId);
        break;
    case MTX_STATE_RECORDPURCHASE:
        if (failed) {
            // The purchase error names its item by the engine's current sell id, since the failed
            // answer is not relied on to repeat it.
            Value data = Dictionary("itemSellId", std::to_string(RequestEngine::Get().iItemSellId));
            data.SetText("resultCode", std::to_string(code));
            Owner(Event_PurchaseItemError, requestId, data);
        } else {
            ZorbStore().UpdateGrantStatus(state, *answer, requestId, RestoredItemsList());
        }
        break;
    case MTX_STATE_CONFIRMREVOKEDLIST:
        // The code is not looked at: a failed confirmation releases a waiting catalogue request
        // just as a successful one does.
        SendCatalogueIfAwaited(requestId);
        break;
    case MTX_STATE_RESTOREITEMS:
        if (failed)
            PRINT_LOG("Failed to restore item: " + std::to_string(RequestEngine::Get().iItemSellId) +
                      " :: Error Code: " + std::to_string(code));
        else
            ZorbStore().UpdateGrantStatus(state, *answer, requestId, RestoredItemsList());
        // Runs after UpdateGrantStatus, which is handed the shared list, so the last item's result
        // is in place before that list is sent. A failed item is logged and still counted, or the
        // restore would not finish.
        RestoreAnswered(requestId);
        break;
    case MTX_STATE_GETTHUMBS:
        if (failed) {
            Owner(Event_GetBannersError, requestId, CodeText(code));
        } else {
            Value thumbnails = Value::MakeArray();
            for (const Banner& banner : GetThumbNails(*answer))
                thumbnails.Append(ArchiveBanner(banner));
            Owner(Event_GetBannersDone, requestId, thumbnails);
        }
        break;
    case MTX_STATE_GETCATS:
        if (failed)
            Owner(Event_GetCategoriesError, requestId, CodeText(code));
        else
            ZorbStore().FilterAndSendCategories(*answer, requestId);
        break;
    case MTX_STATE_GETSELLIDS:
        if (failed)
            Owner(OwnOrGeneric(code, Event_GetStoreBadgesCountError), requestId, CodeText(code));
        else
            BadgeCountAnswered(answer, requestId);
        break;
    case MTX_STATE_GET_IS_APP_USER:
        if (failed) {
            SendChainFirst(Event_IsAppUserError, requestId, Formatted(answer));
        } else {
            // The answer is read-only here, so the uids are rewritten in a copy. They are turned
            // into texts so that receivers see one kind whether the server sent numbers or texts.
            Value copy = *answer;
            if (Value* uids = copy.Find("uids"); uids && uids->IsArray()) {
                Value texts = Value::MakeArray();
                for (const Value& uid : uids->Elements())
                    texts.Append(Value::MakeText(CheckNullString(&uid)));
                *uids = std::move(texts);
            }
            SendChainFirst(Event_IsAppUserDone, requestId, copy);
        }
        break;
    case MTX_STATE_GET_USER_PROFILE:
        // Here the result code must be exactly 0. A code of 5 would pass the sign test used by
        // other states, but leads to the error event 251 in this one.
        if (!ResultCodeIsZero(answer)) {
            SendChainFirst(251, requestId, Formatted(answer));
        } else {
            Value data = ResultDictionary(0);
            // The whole answer is nested under "userProfile", while the API version is also lifted
            // to the top level of the data.
            data.Set("userProfile", *answer);
            data.SetText("serverApiVersion", CheckNullString(AnswerField(answer, "serverApiVersion")));
            SendChainFirst(250, requestId, data);
        }
        break;
    case MTX_STATE_CHANGE_USER_PROFILE:
        SendChainFirst(ResultCodeIsZero(answer) ? 252 : 253, requestId,
                   ResultCodeIsZero(answer) ? *answer : Formatted(answer));
        break;
    case MTX_STATE_GET_CHALLENGES:
        if (failed)
            SendChainFirst(OwnOrGeneric(code, Event_GetChallengesError), requestId, ErrorDictionary(code));
        else
            FillFeedItems(*answer, requestId, code, true);
        break;
    case MTX_STATE_GETGAMESOWNED_SINGLEUSER:
    case MTX_STATE_GETGAMESOWNED_MULTIUSER:
        if (failed)
            SendChainFirst(OwnOrGeneric(code, Event_GetGamesOwnedError), requestId, ErrorDictionary(code));
        else
            FillGetGamesOwned(*answer, requestId, code);
        break;
    case MTX_STATE_GETGAMEINFO_SINGLE:
    case MTX_STATE_GETGAMEINFO_MULTI:
        if (failed)
            SendChainFirst(OwnOrGeneric(code, Event_GetGameInfoError), requestId, ErrorDictionary(code));
        else
            FillGetGameInfo(*answer, requestId, code);
        break;
    case MTX_STATE_SETOWNEDGAME:
        if (failed)
            SendChainFirst(OwnOrGeneric(code, 255), requestId, ErrorDictionary(code));
        else
            SendChainFirst(254, requestId, ResultDictionary(code));
        break;
    case MTX_STATE_GET_POST_STORY_PRIVACY_SETTINGS:
        StoryPrivacyAnswered(answer, code, requestId);
        break;
    case MTX_STATE_CHANGE_POST_STORY_PRIVACY_SETTINGS:
        SendChainFirst(failed ? 295 : 294, requestId, failed ? Formatted(answer) : *answer);
        break;
    case MTX_STATE_GET_VELORA_DISABLED_MESSAGE:
        if (failed)
            SendChainFirst(OwnOrGeneric(code, 299), requestId, ErrorDictionary(code));
        else
            SendChainFirst(298, requestId, ParseRegistrationMessagesResponse(*answer, requestId, code));
        break;
    case MTX_STATE_GET_CONFLUO_IDS:
        SendChainFirst(ResultCodeIsZero(answer) ? 306 : 307, requestId,
                   ResultCodeIsZero(answer) ? *answer : Formatted(answer));
        break;
    case MTX_STATE_MODULE:
        ModuleAnswered(body, answer, requestId, moduleId, moduleState);
        break;
    case MTX_STATE_GET_IPLOCATION:
        // Takes the raw body, as neither the decoded answer nor its code plays a part in this
        // state's handling.
        IpLocationAnswered(body, requestId);
        break;
    case MTX_STATE_GET_IPLOCATION_CIPGL:
        CountryAnswered(answer, code, requestId);
        break;
    case MTX_STATE_POST_PUSH_NOTIFICATION:
        if (failed)
            Owner(Event_SendPushNotificationError, requestId, CodeText(code));
        else
            Owner(Event_SendPushNotificationDone, requestId, Value());
        break;
    case MTX_STATE_GET_MESSAGE_TEMPLATE:
        if (!ResultCodeIsZero(answer)) {
            Owner(Event_GetMessageTemplateError, requestId, Formatted(answer));
        } else {
            Value data = ResultDictionary(0);
            data.SetText("message", CheckNullString(AnswerField(answer, "message")));
            Owner(Event_GetMessageTemplateDone, requestId, data);
        }
        break;
    case MTX_STATE_GET_NODUS_ENTITLEMENT:
        EntitlementsAnswered(answer, code, requestId);
        break;
    case MTX_STATE_POST_NODUS_ENTITLEMENT:
        // Compared with 0, not by sign, so a positive code such as 3 is an error too.
        if (code != 0)
            SendChainFirst(Event_PostNodusEntitlementError, requestId, Formatted(answer));
        else
            SendChainFirst(Event_PostNodusEntitlementDone, requestId, ResultDictionary(0));
        break;
    // A state without a case of its own ends quietly, with no event. A new state needs a case here
    // if its requester waits for one.
    default:
        break;
    }
}

} // namespace

int ResultCodeOf(int state, const Value* answer)
{
    // A body that is no dictionary reads as -1, which falls in the generic range and so gives
    // Event_ServerError in the states that use OwnOrGeneric. A module may receive other formats,
    // so for it the same body reads as 0.
    if (!answer || !answer->IsDictionary())
        return state == MTX_STATE_MODULE ? 0 : -1;
    return IntOf(answer->Find("resultCode"));
}

bool IsGenericFailure(int code)
{
    // Both ends belong to the range: -1 and -9999 are generic, while 0 and -10000 are not.
    return code <= -1 && code >= -9999;
}

Value& RestoredItemsList()
{
    // Created on first use and deliberately left undeleted, so the reference stays valid while
    // other static objects are destroyed at exit. Callers share this one list and change it
    // through the reference.
    static Value* restored = new Value(Value::MakeArray());
    return *restored;
}

int NetworkHandler_CallBack(int state, const std::string& body, size_t /*length*/, int requestId, int moduleId,
                            int moduleState, const std::string& itemIdentifier)
{
    // This answer belongs to the requester in whatever format it has, so it is handed over
    // undecoded and skips the logging and result code handling below. Pending requests are resumed
    // after its event is sent.
    if (state == MTX_STATE_CUSTOM_RUCKUS_REQUEST) {
        Owner(Event_CustomRuckusRequestDone, requestId, Value::MakeText(body));
        CoreController::Get().unpausePendingRequests();
        return 0;
    }
    // The range test relies on the order of the state constants: a state given a value between
    // these two is routed to the social handler. NetworkHandler_ErrorCallBack uses the same range
    // and has to agree with it.
    if (state >= MTX_STATE_GET_USER_INDIRECT && state <= MTX_STATE_GET_RUCKUS_IDS)
        return SocialResponse_CallBack(state, body, 0, requestId);

    PRINT_LOG("Response Received");
    // The whole answer, with the secrets it may carry back masked as the
    // request's own debug lines mask them. Masking reads the whole answer
    // several times over, so it is done only when the line is written.
    if (IsDebugOutputEnabled())
        PRINT_LOG("CoreMain::NetworkHandler_CallBack, cpData:\n>>>>>>>>>>>>>>>>>>\n" + MaskRequestSecrets(body) +
                  "\n<<<<<<<<<<<<<<<<<<");
    Value decoded;
    // Valid JSON is not enough: an array or a single number at the top level is treated like a
    // body that cannot be decoded.
    const bool parsed = ParseJson(body, decoded) && decoded.IsDictionary();
    const Value* answer = parsed ? &decoded : nullptr;
    const int code = ResultCodeOf(state, answer);
    PRINT_LOG("Result Code: " + std::to_string(code));
    if (const Value* message = AnswerField(answer, "userMessage")) {
        // The message is filed under the id the requester knows. If request 42 is a child of 40 it
        // is logged under 40; a negative parent means the request stands alone and keeps its own
        // id. This happens for successes and failures alike.
        const int parent = ChainedRequestManager::getInstance().getParentRequestIdOfChildRequestId(requestId);
        ErrorMessageLog::getInstance().logMessage(*message, parent >= 0 ? parent : requestId);
    }
    // Past this point a success always has a decoded answer: a body that is
    // not JSON read as -1 (a module's reads as 0 and is handled apart).
    if (IsIdentityState(state))
        HandleIdentityAnswer(state, answer, code, requestId);
    else if (IsDirectorState(state))
        HandleDirectorAnswer(state, answer, code, requestId);
    else
        HandleState(state, body, answer, code, requestId, moduleId, moduleState, itemIdentifier);
    PRINT_LOG("End of CallBack");
    return 0;
}

// Ends a request that got no answer at all. There is no body or server code to report, so the data
// is empty or a fixed code, and the work lies in releasing whatever was waiting on the request:
// counters, flags and queued requests.
void NetworkHandler_ErrorCallBack(int state, int requestId, int moduleId, int moduleState)
{
    CoreController& controller = CoreController::Get();
    // Shared ending for a failed user id or hardware id request. A waiting content request gets a
    // server error in both cases. With no return state the plain user id failure also reports one,
    // while the director failure takes its request off the queue first. For a plain failure with
    // another return state, no event is sent from this part.
    const auto userIdFailed = [&](bool director) {
        const int returnState = controller.iReturnState;
        const bool waitingContent = returnState == MTX_STATE_GETITEMS || returnState == MTX_STATE_GETTHUMBS ||
                                    returnState == MTX_STATE_GETBANNER || returnState == MTX_STATE_GETTICKER;
        if (waitingContent || (!director && returnState == MTX_STATE_NONE)) {
            Owner(Event_ServerError, requestId, Value());
        } else if (director) {
            controller.removeRequestFromQ(requestId);
            Owner(Event_ServerError, requestId, Value());
        }
        // The flag is cleared before the event, so one failed login wait is reported once.
        if (IsWaitingForFacebookLogin()) {
            SetWaitingForFacebookLogin(false);
            SendChainFirst(Event_SocialServerError, requestId, Value());
        }
        // Runs whichever branch was taken above, because requests that use the user id cannot go
        // on without it.
        controller.removeRequestsUsingUIDWithEvent(Event_ServerError);
    };
    switch (state) {
    case MTX_STATE_LOGSERVER:
        // A failure is reported when someone forced the post; a routine post fails quietly. The
        // events are not deleted here, so they remain in the store.
        if (forcePosting()) {
            Owner(Event_ServerError, requestId, Value());
            forcePosting() = false;
        }
        break;
    case MTX_STATE_GETVNUID:
        userIdFailed(false);
        break;
    case MTX_STATE_GETLATESTVNUID:
        SendChainFirst(Event_GetLatestVNMobileIdError, requestId, ResultDictionary(-1));
        break;
    case MTX_STATE_GETHWID:
        // The id and the unavailable mark are set before the events go out, so receivers already
        // see the failed state. The pending requests are then ended with their own event, ahead of
        // this request's error and the user id clean-up.
        mtxUserInfo().m_iHWID = -1;
        SetDirectorUnavailable(true);
        controller.removeAllPendingRequestsWithEvent(Event_ServerUnavailable);
        MTX_Events_Send_By_CRManager(Event_ServerError, requestId, Value(), true);
        userIdFailed(true);
        break;
    // These three fail without an event from here.
    case MTX_STATE_REGISTERTOKEN:
    case MTX_STATE_GETREVOKEDLIST:
    case MTX_STATE_GETPROFILE:
        break;
    // Losing either list still releases a waiting catalogue request, which gets the products as
    // they currently stand.
    case MTX_STATE_PURCHASEDLIST:
    case MTX_STATE_CONFIRMREVOKEDLIST:
        SendCatalogueIfAwaited(requestId);
        break;
    case MTX_STATE_RESTOREITEMS:
        // A lost connection counts as one finished item, so the remaining answers can still bring
        // the restore to its end.
        RestoreAnswered(requestId);
        break;
    case MTX_STATE_CUSTOM_RUCKUS_REQUEST:
        Owner(Event_CustomRuckusRequestError, requestId, Value::MakeText("-1000"));
        break;
    case MTX_STATE_MODULE:
        if (MTX_Module* module = GetModuleFromId(moduleId))
            module->OnNetworkError(moduleState, requestId, Value());
        break;
    case MTX_STATE_GETVNDEVICEID:
        // Requests that depend on the device id are ended first, then the device id request
        // itself, with "-1" as its result code.
        controller.removeRequestsUsingVNDIDWithEvent(Event_ServerError);
        SendChainFirst(Event_ServerError, requestId, ResultDictionary(-1));
        break;
    case MTX_STATE_VALIDATE_DEVICEID:
        SendChainFirst(Event_ServerError, requestId, ResultDictionary(-1));
        break;
    default:
        // The same range that NetworkHandler_CallBack sends to the social handler; here it chooses
        // the social error event over the general one.
        if (state >= MTX_STATE_GET_USER_INDIRECT && state <= MTX_STATE_GET_RUCKUS_IDS)
            SendChainFirst(Event_SocialServerError, requestId, Value());
        else
            SendChainFirst(Event_ServerError, requestId, Value());
        break;
    }
}

int NetworkHandler_DownloadCallBack(const Value::Bytes* data, size_t /*received*/, size_t /*expected*/,
                                    int requestId, const std::string& itemIdentifier)
{
    RequestEngine& engine = RequestEngine::Get();
    // Null data means that the download itself failed, which gives a general server error without
    // looking at the type. An empty but present body goes on and gets the error event of its type.
    if (!data) {
        engine.m_iDSellId = -1;
        SendChainFirst(Event_ServerError, requestId, Value());
        PRINT_LOG("End of Download Item");
        return 0;
    }
    const Value::Bytes& body = *data;
    Value done = Value::MakeDictionary();
    done.Set("content", Value::MakeData(body));
    // Read first, then cleared, as the branches below need the type. The values match those in
    // JsonDownloadAnswered: 2 for a description pack, 1 for an asset, others for an item.
    const int type = GetDownloadTypeForRequestId(requestId);
    ClearDownloadTypeForRequestId(requestId);
    if (type == 2) {
        if (!itemIdentifier.empty())
            done.SetText("itemIdentifier", itemIdentifier);
        // Raw bytes carry no result code, so an empty body is the sign of failure here.
        if (body.empty()) {
            SendChainFirst(Event_DownloadDescPackError, requestId, done);
        } else {
            // The pack is stored before its event goes out, so a receiver can already look it up
            // while handling the event.
            SetDescPack(body, itemIdentifier);
            SendChainFirst(Event_DownloadDescPackDone, requestId, done);
        }
    } else if (type == 1) {
        if (!itemIdentifier.empty())
            done.SetText("itemIdentifier", itemIdentifier);
        SendChainFirst(body.empty() ? Event_DownloadAssetError : Event_DownloadAssetDone, requestId, done);
    } else {
        // A plain item is named by the engine's current sell id; the itemIdentifier argument is
        // not used for it.
        done.SetText("itemSellId", std::to_string(engine.iItemSellId));
        SendChainFirst(body.empty() ? Event_DownloadItemError : Event_DownloadItemDone, requestId, done);
    }
    PRINT_LOG("End of Download Item");
    return 0;
}

} // namespace zorb
