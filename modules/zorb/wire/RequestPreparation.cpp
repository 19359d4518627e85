// One function per kind of request would hide the table's regularity: most
// states are a base, a path and a query of the user info's ids, so each row
// below is one line of the services' interface, in state order.
#include "zorb/wire/RequestPreparation.h"

#include "zorb/core/AdTracking.h"
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/ModuleRegistry.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/ValueJson.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/wire/RequestEngine.h"

#include "qf/MainThreadQueue.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zorb {

namespace {

// The item is the engine's state and not a parameter of the call, so it must be set before a
// request is prepared. States 29, 30 and 34 use it in their address, and each queued record
// carries it as its sellId.
int RequestEngineItemSellId()
{
    return RequestEngine::Get().iItemSellId;
}

std::string Base(ZorbService service)
{
    return GetServerBase(service);
}

std::string Number(int value)
{
    return std::to_string(value);
}

// A parameter as text: texts as they are, numbers in decimal, anything
// else empty.
std::string Param(const Value& params, const char* key)
{
    const Value* value = params.Find(key);
    // A missing key and a value of an unsupported kind both come back empty, so callers need only
    // test for an empty text.
    if (!value)
        return {};
    if (value->IsText())
        return value->AsText();
    if (value->IsNumber()) {
        const double number = value->AsNumber();
        char text[32];
        // A number that survives the round trip through long long is whole and is printed without
        // a decimal point: 5.0 gives "5", while 2.5 goes through %g and gives "2.5".
        if (number == static_cast<double>(static_cast<long long>(number)))
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(number));
        else
            std::snprintf(text, sizeof text, "%g", number);
        return text;
    }
    return {};
}

// Q(version) and P(version): the common query prefixes.
std::string Q(const char* version)
{
    // With m_iHWID 7 and version 1.0.0 this gives "hwId=7&apiVer=1.0.0". There is no leading ? and
    // no trailing &, so each caller writes its own separators.
    return "hwId=" + Number(mtxUserInfo().m_iHWID) + "&apiVer=" + version;
}

// Starts with the same two fields as Q and adds the app's product and sell ids, again without
// outer separators. It takes a std::string because ModuleRequest passes a version read from the
// module's description.
std::string P(const std::string& version)
{
    const CoreUserInfo& info = mtxUserInfo();
    return "hwId=" + Number(info.m_iHWID) + "&apiVer=" + version + "&productId=" + Number(info.m_iAppProdId) +
           "&sellId=" + Number(info.m_iAppSellId);
}

Value::Bytes Bytes(const std::string& text)
{
    return Value::Bytes(text.begin(), text.end());
}

// Reads the body held by the social object, which is shared between requests. States 55, 56 and 60
// fill it just before through setPostParams; 61, 66, 68, 75, 76 and 78 send what it already holds.
// Without a social object the body is empty, but the request is still a POST.
Value::Bytes SocialBody()
{
    ISocialInfo* social = GetSocialInfo();
    return social ? social->getParamsData() : Value::Bytes();
}

Value::Bytes ParamsBody(const Value& params)
{
    return Bytes(Param(params, "params"));
}

// The JSON body a call set beside its parameters (the flat calls'
// SetPostBody), empty when it set none.
Value::Bytes PostDataBody(const Value& params)
{
    const Value* body = params.Find("postData");
    return body && body->GetKind() == Value::Kind::Data ? body->AsData() : Value::Bytes();
}

// The underscores stay when there is no social object: the game code g alone gives "_g_".
std::string ClientVersion()
{
    ISocialInfo* social = GetSocialInfo();
    const std::string platform = social ? social->m_Platform : std::string();
    const std::string version = social ? social->m_GameVersion : std::string();
    return platform + "_" + mtxUserInfo().m_RuckusGameCode + "_" + version;
}

std::string SessionKey()
{
    ISocialInfo* social = GetSocialInfo();
    return social ? social->ruxSessionKey() : std::string();
}

std::string RuckusUserId()
{
    ISocialInfo* social = GetSocialInfo();
    return social ? social->getRuckusUserId() : std::string();
}

// The back-end's signed requests: its session key and user id when known.
void AddSessionHeaders(PreparedRequest& request, bool uidOnlyWithKey)
{
    // With uidOnlyWithKey, as state 69 asks, the user id is sent only beside a session key. States
    // 61 and 66 pass false, so a known user id goes out even without a key.
    const std::string key = SessionKey();
    if (!key.empty())
        request.headers.SetText("rux_session_key", key);
    if ((!uidOnlyWithKey || !key.empty()) && !RuckusUserId().empty())
        request.headers.SetText("rux_uid", RuckusUserId());
}

std::string JoinedExcludedIds()
{
    std::string joined;
    const Value& ids = mtxUserInfo().m_ExcludedMessageIds;
    if (!ids.IsArray())
        return joined;
    for (const Value& id : ids.Elements()) {
        if (!joined.empty())
            joined += ",";
        // Texts and numbers may be mixed: the text "12" followed by the number 7 gives "12,7".
        joined += id.IsText() ? id.AsText() : Number(IntOf(&id));
    }
    return joined;
}

// Drops spaces and angle brackets, so "<a1b2 c3d4>" becomes "a1b2c3d4", the form that state 11
// puts in its address.
std::string PushToken()
{
    std::string token;
    for (char c : contentRequestSettings().tempDevToken) {
        if (c != ' ' && c != '<' && c != '>')
            token += c;
    }
    return token;
}

// States 30 and 34: the purchase as the store's transaction record has it.
std::string PurchaseUrl(const Value* purchaseInfo, bool restore)
{
    const CoreUserInfo& info = mtxUserInfo();
    const int sellId = RequestEngineItemSellId();
    std::string transactionId;
    std::string receipt;
    // The engine's item is the fallback. With no observer, or no transaction under this id, the
    // address still gets built, with an empty receipt and a transaction id of just "1-".
    int itemSellId = sellId;
    if (MTXTransObserver* observer = ZorbStore().GetTransObserver()) {
        auto found = observer->transactions.find(sellId);
        if (found != observer->transactions.end()) {
            itemSellId = found->second.itemSellId;
            transactionId = found->second.transactionId;
            receipt = found->second.receipt;
        }
    }
    // The store hands the price on as "%f" text.
    const Value* priceValue = purchaseInfo ? purchaseInfo->Find("itemPrice") : nullptr;
    double price = priceValue ? priceValue->AsNumber(0) : 0;
    // A text price must be a number from its first character to its last. from_chars ignores the
    // locale but stops at the first foreign character, so "0.990000" is read as 0.99, while "0.99
    // USD" leaves end short of the text's end and the price becomes 0. It also reads "inf" and
    // "nan", hence the isfinite test.
    if (priceValue && priceValue->IsText()) {
        const std::string& text = priceValue->AsText();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), price);
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(price))
            price = 0;
    }
    char cents[64];
    // Printing with no decimals rounds to the nearest whole cent, where a cast to an integer would
    // cut off: 0.29 * 100 is slightly below 29 in binary, and still comes out as "29".
    std::snprintf(cents, sizeof cents, "%.0lf", price * 100);
    std::string currency = purchaseInfo ? purchaseInfo->TextOf("localCurrency") : std::string();
    if (currency.empty())
        currency = contentRequestSettings().currency;
    // The transaction id and the receipt are URL-encoded because a character such as & or + in
    // them would otherwise be taken as part of the query's syntax. sellId is the item here and
    // masterSellId the app.
    return Base(ZorbService::Drm) + "/drm/api/iphone/recordPurchase?" + Q("1.0.0") + "&uid=" + info.m_VNUID +
           "&sellId=" + Number(itemSellId) + "&transactionId=1-" + stringURLEncode(transactionId) +
           "&receipt=" + stringURLEncode(receipt) + "&price=" + cents + "&masterSellId=" + Number(info.m_iAppSellId) +
           "&restore=" + (restore ? "true" : "false") + "&currency=" + currency;
}

// Lets a module describe its own request and turns the description into an address, headers and a
// body. Each return hands back a value, so state 72 in BuildRequest takes the result without a
// check.
std::optional<PreparedRequest> ModuleRequest(const Value& params)
{
    PreparedRequest request;
    request.moduleId = IntOf(params.Find("moduleId"));
    request.moduleState = IntOf(params.Find("moduleState"));
    // Only an id with the module bit set is looked up. Without a module the request goes back with
    // an empty address, but with moduleId and moduleState filled in, so the record still names
    // them.
    MTX_Module* module = (request.moduleId & kModuleIdBit) ? GetModuleFromId(request.moduleId) : nullptr;
    if (!module)
        return request;
    const Value* given = params.Find("paramDict");
    Value description = given ? *given : Value::MakeDictionary();
    // The module writes its answers into this dictionary, so the call has to come before the
    // lookups below: requestHeaders, server, apiCall, apiVersion, initParams, params, requestType
    // and postdict.
    module->PrepareRequest(request.moduleState, description);
    // The description is this call's own: its headers and body move out.
    if (Value* headers = description.Find("requestHeaders"); headers && headers->IsDictionary())
        request.headers = std::move(*headers);
    std::string base = description.TextOf("server");
    if (base.empty())
        base = Base(ZorbService::Director);
    std::string url = base + description.TextOf("apiCall");
    const Value* initParams = description.Find("initParams");
    // initParams replaces the usual P prefix as soon as the key is there, so an empty initParams
    // gives an address with no prefix at all.
    const std::string first = initParams ? Param(description, "initParams") : P(description.TextOf("apiVersion"));
    if (!first.empty())
        url += "?" + first;
    const std::string rest = Param(description, "params");
    // The first part present takes the ?, a later one the &: params "a=1" gives "?hwId=...&a=1"
    // after a prefix and "?a=1" without.
    if (!rest.empty())
        url += (first.empty() ? "?" : "&") + rest;
    request.url = url;
    // The module must name POST or PUT here for its body to be sent; BuildRequest drops the body
    // for any other method.
    request.method = description.TextOf("requestType");
    if (Value* postdict = description.Find("postdict")) {
        Value body = std::move(*postdict);
        // A BYPASS_POST_DATA text is the finished body and goes out as it is. Otherwise hwId and
        // clientApiVersion are put into the dictionary, replacing entries of the same name, and
        // the whole is encoded.
        if (const Value* bypass = body.Find("BYPASS_POST_DATA")) {
            request.body = Bytes(bypass->AsText());
        } else {
            body.SetNumber("hwId", mtxUserInfo().m_iHWID);
            body.SetText("clientApiVersion", description.TextOf("apiVersion"));
            request.body = Bytes(MTX_DictionaryToPostData(body));
        }
    }
    return request;
}

} // namespace

// Builds the address, method, body and headers for one state, or returns nullopt for a state with
// no row. Building has side effects, so a request must be built once only: state 32 empties the
// revoked list, and states 55, 56 and 60 overwrite the social object's post parameters.
// purchaseInfo matters to states 30 and 34 alone.
std::optional<PreparedRequest> BuildRequest(int state, const Value& params, const Value* purchaseInfo)
{
    const CoreUserInfo& info = mtxUserInfo();
    const std::string& uid = info.m_VNUID;
    const std::string& lang = info.m_LangCode;
    const std::string sellId = Number(info.m_iAppSellId);
    const std::string productId = Number(info.m_iAppProdId);
    const std::string deviceId = CoreController::Get().GetDeviceId();
    const std::string& gameCode = info.m_RuckusGameCode;
    const ContentRequestSettings& content = contentRequestSettings();
    ISocialInfo* social = GetSocialInfo();
    PreparedRequest r;
    // Sets the method together with the body, because the step after the switch discards the body
    // of anything but a POST or PUT.
    auto post = [&r](Value::Bytes body) {
        r.method = "POST";
        r.body = std::move(body);
    };
    const std::string& m2u = GetServerBase(ZorbService::M2u);
    const std::string& user = GetServerBase(ZorbService::User);
    const std::string& drm = GetServerBase(ZorbService::Drm);
    const std::string& product = GetServerBase(ZorbService::Product);
    const std::string& tracking = GetServerBase(ZorbService::Tracking);
    const std::string& rux = GetServerBase(ZorbService::Ruckus);
    switch (state) {
    case 1:
        r.url = tracking + "/tracking/api/core/logEvent";
        post(Bytes(GetEventsData()));
        break;
    case 3:
    case 5:
        r.url = user + "/user/api/iphone/getLatestUid?" + Q("1.0.0") + "&vndeviceid=" + deviceId;
        break;
    case 4: {
        std::string priority = Param(params, "updatePriority");
        r.url = user + "/user/api/iphone/getAnonUid?" + Q("1.0.0") + "&vndeviceid=" + deviceId +
                "&updatePriority=" + (priority.empty() ? "false" : priority);
        break;
    }
    case 6:
        r.url = user + "/user/api/iphone/getEncryptedToken?" + Q("1.0.0") + "&uid=" + Param(params, "uid") +
                "&vndeviceid=" + Param(params, "udidHash");
        break;
    case 8:
        r.url = Base(ZorbService::Director) + "/director/api/iphone/getDirectionByBundle?apiVer=1.1.3&deviceString=" +
                GetHardwareVersion() + "&bundleId=" + info.m_BundleId + "&sdkVer=" + kSdkVersion +
                "&sdkCfg=DL&serverEnvironment=" + GetServerEnvironmentName() + "&uid=" + uid;
        break;
    case 10:
        r.url = tracking + "/tracking/api/core/getSellIdStatus?" + Q("1.0.0") + "&sellId=" + sellId;
        break;
    case 11: {
        // Without an id to revoke, the whole revokeId field is left out rather than sent empty.
        const std::string revoke = Param(params, "revokeId");
        r.url = m2u + "/m2u/api/iphone/storePushToken?" + Q("1.0.1") + "&uid=" + uid + "&token=" + PushToken() +
                "&language=" + lang + "&sellId=" + sellId + "&productId=" + productId +
                (revoke.empty() ? std::string() : "&revokeId=" + revoke);
        break;
    }
    // The row must exist all the same: a nullopt would make PrepareAndQueueRequestForCurrentState
    // send an error event, whereas this request is queued with an empty address.
    case 12:
        // Answered locally; the entry carries no address.
        break;
    case 13:
        r.url = Param(params, "fileURL");
        break;
    case 14:
    case 42:
        r.url = m2u + "/m2u/api/core/getUserFeedsForAllGames?" + P("1.0.1") + "&" + Param(params, "params");
        break;
    case 15:
        r.url = m2u + "/m2u/api/core/postStory";
        post(ParamsBody(params));
        break;
    case 16:
        r.url = m2u + "/m2u/api/core/deleteStory?" + Q("1.0.1") + "&" + Param(params, "params");
        r.method = "DELETE";
        break;
    case 17:
        r.url = m2u + "/m2u/api/core/clearFeeds?" + P("1.0.1") + "&owner=" + uid;
        // An empty body is still a body: postData is queued with zero bytes, unlike a GET, which
        // has no postData at all.
        post({});
        break;
    case 18:
    case 50:
    case 19:
    case 20: {
        const char* path = state == 19   ? "getOptionalRegistrationFields"
                           : state == 20 ? "getLogoMessages"
                                         : "getRegistrationMessages";
        r.url = m2u + "/m2u/api/core/" + path + "?" + Q("1.0.1") + "&sellId=" + sellId + "&language=" + lang + "&" +
                Param(params, "params");
        break;
    }
    case 21:
        r.url = tracking + "/tracking/api/core/isProductPurchased?" + Q("1.0.2") + "&" + Param(params, "params");
        break;
    case 22:
        r.url = m2u + "/m2u/api/core/getBanner?" + Q("1.0.1") + "&uid=" + uid + "&sellId=" + sellId +
                "&language=" + lang + "&type=" + Number(content.m_iBannerType);
        break;
    case 23:
        r.url = m2u + "/m2u/api/core/getTickers?" + Q("1.0.1") + "&uid=" + uid + "&sellId=" + sellId +
                "&language=" + lang + "&type=" + Number(content.m_iTickerType) +
                "&maxTickers=" + Number(content.m_iMaxTickers);
        break;
    case 24:
        r.url = m2u + "/m2u/api/core/getMessage?" + Q("1.0.1") + "&uid=" + uid + "&sellId=" + sellId +
                "&language=" + lang + "&type=" + Number(content.m_iMessageType) + "&excludeIds=" +
                JoinedExcludedIds() + "&isKotanMessage=" + (ZorbSocial().MTXKOTAN_IsLoggedIn() ? "true" : "false");
        break;
    case 25:
        r.url = user + "/user/api/core/isFacebookEnabled?" + Q("1.0.0") + "&&productId=" + productId +
                "&sellId=" + sellId + "&uid=" + uid;
        break;
    case 26:
        r.url = product + "/product/api/core/getAvailableItems?" + Q("1.0.0") + "&masterSellId=" + sellId +
                "&langCode=" + lang + "&typeSubstr=1&ver=" + info.m_AppVersion + "&uid=" + uid + "&sdkVer=" +
                kSdkVersion;
        break;
    case 27:
        r.url = drm + "/drm/api/core/getPurchasedItems?" + Q("1.0.0") + "&masterSellId=" + sellId + "&&uid=" + uid;
        break;
    case 28:
        r.url = drm + "/drm/api/core/getPurchasedItemsSellIds?" + Q("1.0.0") + "&uid=" + uid + "&masterSellId=" +
                sellId;
        break;
    case 29:
        // sellId is the engine's item in this row, not the app's id that the local variable of
        // that name holds.
        r.url = product + "/product/api/core/getDownloadItemUrl?" + Q("1.1.3") + "&uid=" + uid + "&langCode=" +
                lang + "&sellId=" + Number(RequestEngineItemSellId()) + "&ver=" + info.m_AppVersion;
        break;
    case 30:
    case 34:
        r.url = PurchaseUrl(purchaseInfo, state == 34);
        break;
    case 31:
        r.url = drm + "/drm/api/core/getRevokedItemsSellIds?" + Q("1.0.0") + "&uid=" + uid + "&masterSellId=" +
                sellId;
        break;
    case 32:
        r.url = drm + "/drm/api/core/confirmRevokedItems?" + Q("1.0.0") + "&uid=" + uid + "&sellIds=" +
                content.confirmRevokedList;
        // content refers to these same settings, so the list may be cleared only after the address
        // has copied it. The ids are thus confirmed by one request and not repeated by the next.
        contentRequestSettings().confirmRevokedList.clear();
        break;
    case 33:
        r.url = user + "/user/api/core/getProfile?" + Q("1.0.0") + "&uid=" + uid;
        break;
    case 35:
        r.url = m2u + "/m2u/api/core/getBanners?" + Q("1.0.1") + "&uid=" + uid + "&sellId=" + sellId +
                "&language=" + lang + "&type=" + Number(content.m_iThumbsType);
        break;
    case 36:
        r.url = product + "/product/api/core/getMTXGameCategories?" + Q("1.1.3") + "&masterSellId=" + sellId +
                "&langCode=" + lang;
        break;
    case 37:
        r.url = product + "/product/api/core/getBadgeCount?" + Q("1.0.0") + "&masterSellId=" + sellId +
                "&langCode=" + lang + "&typeSubstr=1&ver=" + info.m_AppVersion + "&uid=" + uid;
        break;
    case 38:
        r.url = product + "/product/api/core/getFreeDownloadedItems?" + Q("1.0.0") + "&uid=" + uid +
                "&masterSellId=" + sellId;
        break;
    case 39:
        r.url = drm + "/drm/api/core/isAppUser";
        post(PostDataBody(params));
        break;
    case 40: {
        // Nobody logged in gives an empty selfNodusId, and a missing token an empty authToken; the
        // request is built either way.
        const std::optional<SocialUser> current = ZorbSocial().GetCurrentUser();
        r.url = user + "/user/api/core/getUserProfile?" + Q("1.0.0") + "&nodusId=" + Param(params, "nodusId") +
                "&selfNodusId=" + (current ? current->nodusId : std::string()) +
                "&authToken=" + ZorbSocial().MTXKOTAN_GetAuthTokenString().value_or("");
        break;
    }
    case 41:
        r.url = user + "/user/api/core/changeUserProfile";
        post(PostDataBody(params));
        break;
    case 43:
        r.url = drm + "/drm/api/core/getOwnedGamesById?" + Q("1.0.0") + "&uid=" + Param(params, "params");
        break;
    // 43 asks by an id in the query, 44 by a body the caller has encoded; 45 and 46 are split the
    // same way.
    case 44:
        r.url = drm + "/drm/api/core/getOwnedGamesById";
        post(ParamsBody(params));
        break;
    case 45:
        r.url = product + "/product/api/core/getGameInfo?" + Q("1.0.1") + "&sellId=" + Param(params, "params") +
                "&langCode=" + lang;
        break;
    case 46:
        r.url = product + "/product/api/core/getGameInfo";
        post(ParamsBody(params));
        break;
    case 47:
        r.url = drm + "/drm/api/core/setOwnedGame";
        post(ParamsBody(params));
        break;
    case 48:
        r.url = user + "/user/api/core/getPostStoryPrivacySettings?" + Q("1.0.0") + "&uid=" + Param(params, "uid");
        break;
    case 49:
        r.url = user + "/user/api/core/changePostStoryPrivacySettings?" + Q("1.0.0");
        post(ParamsBody(params));
        break;
    case 51:
        r.url = user + "/user/api/core/getConfluoIds?" + Q("1.0.0");
        post(PostDataBody(params));
        break;
    case 52:
        r.url = Base(ZorbService::Director) + "/director/api/core/getSwitchesBasedOnSellId?" + Q("1.1.3") +
                "&sellId=" + sellId;
        break;
    case 54:
        r.url = rux + "/rux/users?application=" + Param(params, "application") +
                "&applicationUserId=" + Param(params, "applicationUserId");
        r.headers.SetText("rux_client_version", ClientVersion());
        break;
    case 55: {
        Value pairs = Value::MakeDictionary();
        pairs.SetText("game", gameCode);
        pairs.SetText("application", Param(params, "application"));
        pairs.SetText("applicationUserId", Param(params, "applicationUserId"));
        // Must come before SocialBody, which reads the body back from the social object.
        if (social)
            social->setPostParams(pairs);
        r.url = rux + "/rux/users";
        post(SocialBody());
        r.headers.SetText("rux_auth_method", Param(params, "authMethod"));
        r.headers.SetText("rux_auth_params", Param(params, "authParams"));
        r.headers.SetText("rux_client_version", ClientVersion());
        break;
    }
    case 56:
    case 60: {
        Value pairs = Value::MakeDictionary();
        pairs.SetText("game", gameCode);
        // State 56 takes the application from the social object and names the ids
        // applicationUserIds, state 60 takes it from the caller and names them userIds; the ids
        // come from friendsList in both.
        pairs.SetText("application", state == 56 ? (social ? social->appName : std::string())
                                                  : Param(params, "application"));
        pairs.SetText(state == 56 ? "applicationUserIds" : "userIds", social ? social->friendsList : std::string());
        if (social)
            social->setPostParams(pairs);
        r.url = rux + "/rux/userlist";
        post(SocialBody());
        r.headers.SetText("rux_client_version", ClientVersion());
        break;
    }
    case 57:
        r.url = rux + "/rux/users/" + Param(params, "ruckusUserId") + "/token?game=" + gameCode + "&sellId=" + sellId;
        r.headers.SetText("rux_client_version", ClientVersion());
        r.headers.SetText("rux_auth_method", Param(params, "authMethod"));
        r.headers.SetText("rux_auth_params", Param(params, "authParams"));
        r.headers.SetText("iphone_udid", deviceId);
        r.headers.SetText("confluo_uid", Param(params, "confluoUserId"));
        break;
    case 58:
        // currentPeriod follows "rank=true" with no separator, so a non-empty one has to begin
        // with its own &; state 59 relies on the same.
        r.url = rux + "/rux/stats?game=" + gameCode + "&statTypeCode=" + (social ? social->currentStatType : "") +
                "&count=25&rank=true" + (social ? social->currentPeriod : "");
        r.headers.SetText("rux_client_version", ClientVersion());
        break;
    case 59:
        r.url = rux + "/rux/userlist/" + (social ? social->friendsList : "") + "/stats?game=" + gameCode +
                "&rank=true&statTypeCode=" + (social ? social->currentStatType : "") + "&realTime=true" +
                (social ? social->currentPeriod : "");
        r.headers.SetText("rux_client_version", ClientVersion());
        break;
    case 61:
        r.url = rux + "/rux/users/" + RuckusUserId() + "/stats?game=" + gameCode +
                "&statTypeCode=" + (social ? social->currentStatType : "");
        post(SocialBody());
        r.headers.SetText("rux_client_version", ClientVersion());
        AddSessionHeaders(r, false);
        break;
    case 65:
        r.url = rux + "/rux/users/" + (social ? social->achievementsUserId : "") + "/achievement?game=" + gameCode;
        r.headers.SetText("rux_client_version", ClientVersion());
        break;
    case 66:
        r.url = rux + "/rux/users/" + RuckusUserId() + "/achievement?game=" + gameCode +
                "&achievementTypeCode=" + (social ? social->achievementTypeCode : "");
        post(SocialBody());
        r.headers.SetText("rux_client_version", ClientVersion());
        AddSessionHeaders(r, false);
        break;
    case 67:
        r.url = rux + "/rux/achievementtypes?game=" + gameCode;
        r.headers.SetText("rux_client_version", ClientVersion());
        break;
    case 68:
    case 76:
        r.url = m2u + "/m2u/api/iphone/getMessageFromTemplate";
        post(SocialBody());
        break;
    case 69: {
        const int method = IntOf(params.Find("method"));
        r.url = rux + "/rux" + Param(params, "uri");
        // 1 is a POST and 2 a PUT; any other number keeps the default method and ignores
        // bodyString.
        if (method == 1 || method == 2) {
            // A PUT carries its body as a POST does.
            post(Bytes(Param(params, "bodyString")));
            r.method = method == 1 ? "POST" : "PUT";
        }
        r.headers.SetText("rux_client_version", ClientVersion());
        AddSessionHeaders(r, true);
        // The caller's headers replace those set above under the same name. A number is turned
        // into text by Param, and any other kind becomes an empty header.
        if (const Value* extra = params.Find("headers"); extra && extra->IsDictionary()) {
            for (const auto& [name, value] : extra->Entries())
                r.headers.SetText(name, value.IsText() ? value.AsText() : Param(*extra, name.c_str()));
        }
        break;
    }
    case 70:
        r.url = rux + "/rux/userlist";
        // Encoded as every other body's values are.
        post(Bytes("game=" + stringURLEncode(gameCode) + "&application=" +
                   stringURLEncode(social ? social->appName : std::string()) +
                   "&applicationUserIds=" + stringURLEncode(Param(params, "confluoIds")) + "&"));
        r.headers.SetText("rux_client_version", ClientVersion());
        break;
    case 72: {
        // The module's request replaces r as a whole; it still passes through the body check and
        // the common headers below.
        std::optional<PreparedRequest> module = ModuleRequest(params);
        r = std::move(*module);
        break;
    }
    case 73:
        r.url = rux + "/rux/iplocation";
        r.headers.SetText("rux_client_version", ClientVersion());
        break;
    case 74:
        r.url = Base(ZorbService::Cipgl) + "/cipgl/api/core/getGeolocationFromRequest?" + Q("1.0.0");
        break;
    case 75:
        r.url = m2u + "/m2u/api/iphone/sendPushNotificationTemplateByUid";
        post(SocialBody());
        break;
    case 77:
        r.url = user + "/user/api/core/getEntitlements?" + Q("1.0.1") + "&" + Param(params, "params") +
                "&authToken=" + ZorbSocial().MTXKOTAN_GetAuthTokenString().value_or("");
        break;
    case 78:
        r.url = user + "/user/api/core/postEntitlement";
        post(SocialBody());
        break;
    case 79:
        r.url = Base(ZorbService::S2s) + "/s2s/api/core/getEventPostingRules?" + Q("1.0.0") + "&sellId=" + sellId;
        break;
    case 80:
        r.url = Base(ZorbService::S2s) + "/s2s/api/core/postEvents?" + Q("1.0.0");
        post(Bytes(AdTracking::sharedInstance().prepareEventsData()));
        break;
    // The params text follows Q directly here and in state 82, so it must begin with its own &,
    // unlike in state 77, which writes one.
    case 81:
        r.url = user + "/user/api/iphone/validateDeviceID?" + Q("1.0.0") + Param(params, "params");
        break;
    case 82:
        r.url = user + "/user/api/iphone/getDeviceID?" + Q("1.0.0") + Param(params, "params");
        break;
    default:
        return std::nullopt;
    }
    // Resetting, rather than emptying, keeps postData out of the record altogether. This matters
    // for a module that gave a postdict with another method.
    if (r.method != "POST" && r.method != "PUT")
        r.body.reset();
    if (info.m_iAppSellId > 0)
        r.headers.SetText("VN-SELL-ID", sellId);
    if (!uid.empty())
        r.headers.SetText("VNM-USER-ID", uid);
    // Set last, so these values replace any headers of the same name from a module or from state
    // 69.
    r.headers.SetText("SDK-VERSION", kSdkVersion);
    r.headers.SetText("Content-Type", "application/json");
    r.headers.SetText("Accept-Encoding", "gzip");
    return r;
}

// Takes the state from the controller and the parameters from the global dictionary, so both have
// to be set beforehand, and on success leaves a finished record in the controller's queue. Each
// way out empties the global parameters, so the next request does not inherit this one's.
void PrepareAndQueueRequestForCurrentState(int requestId, const Value* purchaseInfo)
{
    CoreController& controller = CoreController::Get();
    const int state = controller.iCurrState;
    Value& params = GetGlobalRequestParams();
    const double now = qf::MainThreadQueue::Get().Now();
    // The time is noted when the request is prepared, before it is sent or answered.
    if (state == MTX_STATE_GETHWID)
        SetDirectionTimestamp(now);
    else if (state == MTX_STATE_GETVNUID || state == MTX_STATE_GETANONVNUID || state == MTX_STATE_GETLATESTVNUID)
        SetUIDTimestamp(now);
    else if (state == MTX_STATE_GETVNDEVICEID)
        SetDeviceIdTimestamp(now);

    std::optional<PreparedRequest> request;
    // These gaps match the states without a row in BuildRequest, so a state added there needs its
    // exclusion here lifted, and one above 82 a higher limit.
    const bool buildable = state >= 1 && state <= 82 && state != 2 && state != 7 && state != 9 && state != 53 &&
                           state != 62 && state != 63 && state != 64 && state != 71;
    if (buildable)
        request = BuildRequest(state, params, purchaseInfo);
    // Checked here so that an award without a user id does not reach the queue; its caller gets
    // the -1006 error, with the four text fields present but empty, and the request just built is
    // dropped.
    if (state == MTX_STATE_POST_ACHIEVEMENT_INDIRECT && RuckusUserId().empty()) {
        PRINT_LOG("*** Error, attempting to POST ACHIEVEMENT with ruckusUserId==nil ***");
        Value error = Value::MakeDictionary();
        for (const char* key : {"errorType", "errorField", "errorReason", "errorSeverity"})
            error.SetText(key, "");
        error.SetText("errorCode", "-1006");
        params = Value::MakeDictionary();
        MTX_Events_Send_Delayed(Event_AwardAchievementsError, requestId, error, true);
        return;
    }
    // States 62, 63 and 64 fall in the range 54 to 70 and get the social error; 2, 7, 9, 53 and 71
    // get the general one. A number outside 1 to 82 is only logged.
    if (!request) {
        PRINT_LOG("State Not Found: " + std::to_string(state));
        params = Value::MakeDictionary();
        // The back-end's challenge states pass the controller's filter but
        // have no request: their caller hears the back-end's error rather
        // than waiting for good.
        if (state >= 1 && state <= 82)
            MTX_Events_Send_Delayed(state >= 54 && state <= 70 ? Event_SocialServerError : Event_ServerError,
                                    requestId, Value::MakeText("-1"), true);
        return;
    }
    // The prepared request is this call's own: its texts move into the record.
    Value record = Value::MakeDictionary();
    record.SetText("url", std::move(request->url));
    record.SetText("currState", std::to_string(state));
    record.SetText("returnState", std::to_string(controller.iReturnState));
    record.SetText("moduleId", std::to_string(request->moduleId));
    record.SetText("moduleState", std::to_string(request->moduleState));
    // The item is fixed in the record now, since the engine's iItemSellId may have changed by the
    // time the queue reaches it.
    record.SetText("sellId", std::to_string(RequestEngineItemSellId()));
    record.SetText("requestId", std::to_string(requestId));
    record.Set("requestHeaders", std::move(request->headers));
    record.SetText("requestType", std::move(request->method));
    if (const Value* identifier = params.Find("itemIdentifier"))
        record.Set("itemIdentifier", *identifier);
    if (request->body)
        record.Set("postData", Value::MakeData(std::move(*request->body)));
    // Emptied only after BuildRequest and the itemIdentifier copy, the last readers of the
    // dictionary.
    params = Value::MakeDictionary();
    CheckMTXController();
    controller.addRequestWithDictionary(std::move(record));
}

} // namespace zorb
