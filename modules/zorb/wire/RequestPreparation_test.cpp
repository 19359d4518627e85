/*
 * Checks the requests that BuildRequest and PrepareAndQueueRequestForCurrentState produce, without
 * any network exchange. The fixture fills the process-wide user info, content settings, social
 * info and server addresses with small recognisable values, and the tests look for those values in
 * the finished URL, headers and body. Most tests call BuildRequest directly. The last two go
 * through the controller, which needs iCurrState set before each call and leaves its result in
 * requestsQ or, for a state without a request, in the harness's event sink. Because this state is
 * shared, each test starts from what SetUp writes and clears what it reads from the queue itself.
 */
#include "zorb/wire/RequestPreparation.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/ModuleRegistry.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/wire/RequestEngine.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

namespace {

using zorb::Value;
using zorb::ZorbService;

// Default store with a transaction observer the test can fill by hand, so that a purchase request
// finds a transaction and receipt without a real store purchase.
class PurchaseStore : public zorb::DefaultZorbStore {
public:
    zorb::MTXTransObserver observer;
    zorb::MTXTransObserver* GetTransObserver() override { return &observer; }
};

// Puts the shared SDK state into a known form before each test. The store is a member, so TearDown
// has to unregister it before the fixture is destroyed; otherwise the SDK would keep a pointer to
// a dead object.
class SdkRequestPreparation : public ::testing::Test {
protected:
    zt::ZorbCoreHarness core;
    PurchaseStore store;

    void SetUp() override
    {
        // Started first, so that its start-up resets nothing set below, and
        // so that the social info exists.
        zorb::CheckMTXController();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use the
        // social info without checking it again.
        ASSERT_NE(zorb::GetSocialInfo(), nullptr);
        zorb::CoreController::Get().mVNDeviceId = "ABC123";
        zorb::mtxUserInfo().m_iHWID = 77;
        // The reset comes before the overrides below, since it would put the environment's own
        // addresses back over them. TearDown uses the same call to undo the overrides.
        zorb::ResetServerAddresses("dev");
        // Each service gets a host of its own, so a request sent to the wrong service shows up as
        // a different URL.
        const struct {
            ZorbService service;
            const char* base;
        } bases[] = {
            {ZorbService::M2u, "https://m2u.test"},         {ZorbService::User, "https://user.test"},
            {ZorbService::Drm, "https://drm.test"},         {ZorbService::Product, "https://product.test"},
            {ZorbService::Tracking, "https://tracking.test"}, {ZorbService::Director, "https://director.test"},
            {ZorbService::Ruckus, "https://rux.test"},      {ZorbService::Cipgl, "https://cipgl.test"},
            {ZorbService::S2s, "https://s2s.test"},
        };
        for (const auto& b : bases)
            ASSERT_TRUE(zorb::SetServerBase(b.service, b.base));
        // These values are chosen to differ from each other, so a mix-up is visible in the
        // expected URLs: 55 is the sell id, 12 the product id, 900 the user id and 77 the hardware
        // id.
        zorb::CoreUserInfo& info = zorb::mtxUserInfo();
        info.m_iAppSellId = 55;
        info.m_iAppProdId = 12;
        info.m_VNUID = "900";
        info.m_LangCode = "en";
        info.m_AppVersion = "1.0";
        info.m_RuckusGameCode = "ztown";
        // Back to the defaults before two fields are set. The ticker values return in state 23's
        // URL as type=2&maxTickers=5, while state 24's message type stays at 0.
        zorb::contentRequestSettings() = zorb::ContentRequestSettings();
        zorb::contentRequestSettings().m_iTickerType = 2;
        zorb::contentRequestSettings().m_iMaxTickers = 5;
        zorb::RequestEngine::Get().Reset();
        zorb::SetZorbStore(&store);
        // The queue path reads these global parameters, so leftovers from an earlier test would
        // end up in the queued entry.
        zorb::GetGlobalRequestParams() = Value::MakeDictionary();
        zorb::ISocialInfo* social = zorb::GetSocialInfo();
        social->m_Platform = "pc";
        social->m_GameVersion = "2.0";
        social->setRuxSessionKey("");
    }
    void TearDown() override
    {
        zorb::SetZorbStore(nullptr);
        zorb::ResetServerAddresses("dev");
    }

    // Builds a request's parameters from key and value pairs. Every value is stored as text, so a
    // method of 2 is passed as "2" and a flag as "true".
    static Value Params(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        Value params = Value::MakeDictionary();
        for (const auto& [key, value] : entries)
            params.SetText(key, value);
        return params;
    }
};

TEST_F(SdkRequestPreparation, EachStateHasItsServiceAddressMethodAndBody)
{
    // One row per request, compared as exact text, so the order of the query's fields counts too.
    // Rows that share a state show how a parameter changes the result: state 69 with method "2"
    // becomes a PUT that carries bodyString, while without a method it is a GET and the same
    // bodyString is dropped. State 70 shows the escaping: "1,2&x=3" becomes 1%2C2%26x%3D3, so its
    // ampersand cannot start a new form field.
    const struct {
        int state;
        // A null Value stands for a request without parameters; the loop turns it into an empty
        // dictionary.
        Value params;
        const char* url;
        const char* method;
        const char* body;  // null: none
    } rows[] = {
        // The post's body is its own test's; here it begins with the sender.
        {1, Value(), "https://tracking.test/tracking/api/core/logEvent", "POST", "{\"uid\":\"900\",\"sellId\":\"55\","},
        {3, Value(), "https://user.test/user/api/iphone/getLatestUid?hwId=77&apiVer=1.0.0&vndeviceid=ABC123", "GET", nullptr},
        {5, Value(), "https://user.test/user/api/iphone/getLatestUid?hwId=77&apiVer=1.0.0&vndeviceid=ABC123", "GET", nullptr},
        {4, Value(), "https://user.test/user/api/iphone/getAnonUid?hwId=77&apiVer=1.0.0&vndeviceid=ABC123&updatePriority=false", "GET", nullptr},
        {4, Params({{"updatePriority", "true"}}),
         "https://user.test/user/api/iphone/getAnonUid?hwId=77&apiVer=1.0.0&vndeviceid=ABC123&updatePriority=true", "GET", nullptr},
        {10, Value(), "https://tracking.test/tracking/api/core/getSellIdStatus?hwId=77&apiVer=1.0.0&sellId=55", "GET", nullptr},
        {13, Params({{"fileURL", "https://cdn.test/p.zip"}}), "https://cdn.test/p.zip", "GET", nullptr},
        {16, Params({{"params", "storyId=4"}}), "https://m2u.test/m2u/api/core/deleteStory?hwId=77&apiVer=1.0.1&storyId=4", "DELETE", nullptr},
        {17, Value(), "https://m2u.test/m2u/api/core/clearFeeds?hwId=77&apiVer=1.0.1&productId=12&sellId=55&owner=900", "POST", ""},
        {23, Value(), "https://m2u.test/m2u/api/core/getTickers?hwId=77&apiVer=1.0.1&uid=900&sellId=55&language=en&type=2&maxTickers=5", "GET", nullptr},
        {24, Value(), "https://m2u.test/m2u/api/core/getMessage?hwId=77&apiVer=1.0.1&uid=900&sellId=55&language=en&type=0&excludeIds=3,8&isKotanMessage=false", "GET", nullptr},
        {26, Value(), "https://product.test/product/api/core/getAvailableItems?hwId=77&apiVer=1.0.0&masterSellId=55&langCode=en&typeSubstr=1&ver=1.0&uid=900&sdkVer=4.5.9", "GET", nullptr},
        {27, Value(), "https://drm.test/drm/api/core/getPurchasedItems?hwId=77&apiVer=1.0.0&masterSellId=55&&uid=900", "GET", nullptr},
        {37, Value(), "https://product.test/product/api/core/getBadgeCount?hwId=77&apiVer=1.0.0&masterSellId=55&langCode=en&typeSubstr=1&ver=1.0&uid=900", "GET", nullptr},
        {44, Params({{"params", "{\"uids\":[1]}"}}), "https://drm.test/drm/api/core/getOwnedGamesById", "POST", "{\"uids\":[1]}"},
        {52, Value(), "https://director.test/director/api/core/getSwitchesBasedOnSellId?hwId=77&apiVer=1.1.3&sellId=55", "GET", nullptr},
        {67, Value(), "https://rux.test/rux/achievementtypes?game=ztown", "GET", nullptr},
        {69, Params({{"uri", "/custom"}, {"method", "2"}, {"bodyString", "b=1"}}), "https://rux.test/rux/custom", "PUT", "b=1"},
        {69, Params({{"uri", "/custom"}, {"bodyString", "b=1"}}), "https://rux.test/rux/custom", "GET", nullptr},
        {70, Params({{"confluoIds", "1,2&x=3"}}), "https://rux.test/rux/userlist", "POST", "game=ztown&application=&applicationUserIds=1%2C2%26x%3D3&"},
        {74, Value(), "https://cipgl.test/cipgl/api/core/getGeolocationFromRequest?hwId=77&apiVer=1.0.0", "GET", nullptr},
        {79, Value(), "https://s2s.test/s2s/api/core/getEventPostingRules?hwId=77&apiVer=1.0.0&sellId=55", "GET", nullptr},
        {82, Params({{"params", "&udid=U"}}), "https://user.test/user/api/iphone/getDeviceID?hwId=77&apiVer=1.0.0&udid=U", "GET", nullptr},
    };
    // Read by state 24 alone in the table, where the ids 3 and 8 are joined with a comma to
    // excludeIds=3,8.
    zorb::mtxUserInfo().m_ExcludedMessageIds = Value::MakeArray();
    zorb::mtxUserInfo().m_ExcludedMessageIds.Append(Value::MakeNumber(3));
    zorb::mtxUserInfo().m_ExcludedMessageIds.Append(Value::MakeNumber(8));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        const Value params = row.params.IsDictionary() ? row.params : Value::MakeDictionary();
        std::optional<zorb::PreparedRequest> request = zorb::BuildRequest(row.state, params, nullptr);
        // Fatal, because the lines below dereference the request.
        ASSERT_TRUE(request);
        EXPECT_EQ(request->url, row.url);
        EXPECT_EQ(request->method, row.method);
        // Compares presence before content: an empty body and no body are different results. It is
        // fatal so that the body is not dereferenced when it is missing.
        ASSERT_EQ(request->body.has_value(), row.body != nullptr);
        if (row.body) {
            const std::string body(request->body->begin(), request->body->end());
            // rfind with position 0 can match only at the start, so this is a prefix check. The
            // rest of the telemetry body depends on the stored events and is left open here.
            if (row.state == 1)
                EXPECT_EQ(body.rfind(row.body, 0), 0u) << body;
            else
                EXPECT_EQ(body, row.body);
        }
    }
    // States that build no request. The check is not fatal, so one run reports each state that
    // wrongly builds one.
    for (int state : {2, 7, 9, 53, 62, 63, 64, 71, 0, 83})
        EXPECT_FALSE(zorb::BuildRequest(state, Value::MakeDictionary(), nullptr)) << state;
}

// The social parameters set first act as a decoy: if one of these states took its body from them,
// sessionKey would appear in place of the JSON.
TEST_F(SdkRequestPreparation, TheAppUserCheckTheUserIdLookupAndTheProfileChangePostTheBodyTheirCallsSet)
{
    // The social info's own parameters are another request's.
    Value socialParams = Value::MakeDictionary();
    socialParams.SetText("sessionKey", "S");
    zorb::GetSocialInfo()->setPostParams(socialParams);
    const std::string json = "{\"hwId\":\"77\",\"uids\":[\"900000002\"]}";
    Value params = Value::MakeDictionary();
    // The body is handed over as raw bytes and must come out byte for byte the same, with no form
    // encoding or second JSON pass.
    params.Set("postData", Value::MakeData(Value::Bytes(json.begin(), json.end())));
    for (int state : {39, 41, 51}) {
        SCOPED_TRACE(state);
        std::optional<zorb::PreparedRequest> request = zorb::BuildRequest(state, params, nullptr);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, "POST");
        ASSERT_TRUE(request->body);
        EXPECT_EQ(std::string(request->body->begin(), request->body->end()), json);
    }
}

TEST_F(SdkRequestPreparation, TheDirectionRequestNamesTheDeviceAndEnvironment)
{
    zorb::mtxUserInfo().m_BundleId = "org.example.town";
    std::optional<zorb::PreparedRequest> request = zorb::BuildRequest(8, Value::MakeDictionary(), nullptr);
    ASSERT_TRUE(request);
    // The hardware version and environment name depend on where the test runs, so the expected URL
    // is put together from the same functions instead of a fixed text. Unlike most of the table's
    // addresses, this one has no hwId field.
    EXPECT_EQ(request->url, "https://director.test/director/api/iphone/getDirectionByBundle?apiVer=1.1.3&deviceString=" +
                                zorb::GetHardwareVersion() +
                                "&bundleId=org.example.town&sdkVer=4.5.9&sdkCfg=DL&serverEnvironment=" +
                                zorb::GetServerEnvironmentName() + "&uid=900");
}

TEST_F(SdkRequestPreparation, TheCommonHeadersFollowTheStatesOwn)
{
    zorb::GetSocialInfo()->setRuxSessionKey("KEY");
    std::optional<zorb::PreparedRequest> request = zorb::BuildRequest(73, Value::MakeDictionary(), nullptr);
    ASSERT_TRUE(request);
    // Joined from the social info's platform, the user info's game code and the social info's game
    // version: pc, ztown and 2.0 give pc_ztown_2.0.
    EXPECT_EQ(request->headers.TextOf("rux_client_version"), "pc_ztown_2.0");
    EXPECT_EQ(request->headers.TextOf("VN-SELL-ID"), "55");
    EXPECT_EQ(request->headers.TextOf("VNM-USER-ID"), "900");
    EXPECT_EQ(request->headers.TextOf("SDK-VERSION"), "4.5.9");
    EXPECT_EQ(request->headers.TextOf("Content-Type"), "application/json");
    EXPECT_EQ(request->headers.TextOf("Accept-Encoding"), "gzip");

    // State 55 asks for another content type; the common one wins.
    request = zorb::BuildRequest(55, Value::MakeDictionary(), nullptr);
    EXPECT_EQ(request->headers.TextOf("Content-Type"), "application/json");

    // No sell id, no user id: their headers are left out.
    zorb::mtxUserInfo().m_iAppSellId = 0;
    zorb::mtxUserInfo().m_VNUID.clear();
    request = zorb::BuildRequest(33, Value::MakeDictionary(), nullptr);
    // Find tells a missing header from one that is present with an empty value, which TextOf might
    // not.
    EXPECT_FALSE(request->headers.Find("VN-SELL-ID"));
    EXPECT_FALSE(request->headers.Find("VNM-USER-ID"));
    zorb::GetSocialInfo()->setRuxSessionKey("");
}

// Runs each price through a purchase (state 30) and a restore (state 34). Both use the same
// address and differ only in the restore flag.
TEST_F(SdkRequestPreparation, APurchaseIsRecordedWithItsPriceInCents)
{
    // The sell id of the item being bought selects the transaction, so it has to equal the key
    // used on the next line. It is also sent as sellId=301, apart from the app's own
    // masterSellId=55.
    zorb::RequestEngine::Get().iItemSellId = 301;
    // The transaction id T-9 is sent as 1-T-9. The receipt contains a plus sign on purpose: it
    // must be sent as %2B, since a bare plus in a query is commonly read as a space.
    store.observer.transactions[301] = {301, "T-9", "R+1"};
    // The store's "%f" text as well as a number; what is no price is 0.
    const struct {
        // The price is sent in whole cents, so 1.99 and "1.990000" both give 199. "1,99 EUR" must
        // give 0: a parser that stopped at the comma would read 1 and send 100.
        const char* name;
        Value price;
        const char* cents;
    } prices[] = {
        {"a number", Value::MakeNumber(1.99), "199"},
        {"the store's text", Value::MakeText("1.990000"), "199"},
        {"no number", Value::MakeText("1,99 EUR"), "0"},
        {"nothing", Value(), "0"},
    };
    for (const auto& row : prices) {
        SCOPED_TRACE(row.name);
        Value purchase = Value::MakeDictionary();
        // The last row leaves the key out altogether, which is a different case from a key with an
        // unusable value. The purchase dictionary itself is still passed.
        if (!row.price.IsNull())
            purchase.Set("itemPrice", row.price);
        for (const auto& [state, restore] : {std::pair{30, "false"}, std::pair{34, "true"}}) {
            std::optional<zorb::PreparedRequest> request =
                zorb::BuildRequest(state, Value::MakeDictionary(), &purchase);
            ASSERT_TRUE(request);
            EXPECT_EQ(request->url,
                      std::string("https://drm.test/drm/api/iphone/recordPurchase?hwId=77&apiVer=1.0.0&uid=900"
                                  "&sellId=301&transactionId=1-T-9&receipt=R%2B1&price=") +
                          row.cents + "&masterSellId=55&restore=" + restore + "&currency=");
        }
    }
}

// The pairs are set as b, then a, but come out in key order, each followed by an ampersand. The
// value x&admin=1 is escaped to x%26admin%3D1, so it stays one value and cannot add a field named
// admin.
TEST_F(SdkRequestPreparation, SocialBodiesEncodeTheirValues)
{
    zorb::ISocialInfo* social = zorb::GetSocialInfo();
    ASSERT_NE(social, nullptr);
    Value pairs = Value::MakeDictionary();
    pairs.SetText("b", "plain");
    pairs.SetText("a", "x&admin=1");
    social->setPostParams(pairs);
    const Value::Bytes bytes = social->getParamsData();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a=x%26admin%3D1&b=plain&");
}

// A module whose answer to PrepareRequest is whatever the test put in description, so the test
// decides the server, call, parameters and body that BuildRequest has to assemble.
class EchoModule : public zorb::MTX_Module {
public:
    Value description;
    // The parameters are an in-out argument: the incoming ones are replaced as a whole, not merged
    // with the description.
    void PrepareRequest(int, Value& parameters) override { parameters = description; }
    void OnNetworkDone(int, int, const Value&) override {}
    void OnNetworkError(int, int, const Value&) override {}
    std::string GetStateName(int) const override { return "echo"; }
};

TEST_F(SdkRequestPreparation, AModuleRequestPutsItsInitialParametersBeforeItsOwn)
{
    // Static, so that the address given to the module registry stays valid after this test
    // returns.
    static EchoModule module;
    zorb::MTX_AddModule(&module);
    const struct {
        const char* initParams;
        const char* url;
    } rows[] = {
        {"", "https://mod.test/api/call?a=1"},
        {"x=2", "https://mod.test/api/call?x=2&a=1"},
    };
    for (const auto& row : rows) {
        // Rebuilt for each row, so nothing from the previous row's description is carried over.
        module.description = Value::MakeDictionary();
        module.description.SetText("server", "https://mod.test");
        module.description.SetText("apiCall", "/api/call");
        module.description.SetText("initParams", row.initParams);
        module.description.SetText("params", "a=1");
        module.description.SetText("requestType", "POST");
        Value postdict = Value::MakeDictionary();
        postdict.SetText("k", "v");
        module.description.Set("postdict", postdict);
        Value params = Value::MakeDictionary();
        // The id is read after the module has been added, and it is what leads state 72 to this
        // module. The moduleState of 3 is the module's own state, separate from the core state 72,
        // and comes back in the prepared request.
        params.SetNumber("moduleId", module.m_ModuleId);
        params.SetNumber("moduleState", 3);
        std::optional<zorb::PreparedRequest> request = zorb::BuildRequest(72, params, nullptr);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->url, row.url);
        EXPECT_EQ(request->moduleState, 3);
        ASSERT_TRUE(request->body);
        const std::string body(request->body->begin(), request->body->end());
        // The body combines the sender's fields with the module's postdict. Searching for
        // fragments leaves the order of the fields open but still pins the types: hwId is a bare
        // number here, not the quoted "77".
        EXPECT_NE(body.find("\"hwId\":77"), std::string::npos) << body;
        EXPECT_NE(body.find("\"k\":\"v\""), std::string::npos) << body;
    }
}

TEST_F(SdkRequestPreparation, TheQueuedEntryCarriesABodyOnlyForAPostAndEmptiesTheParameters)
{
    zorb::CoreController& controller = zorb::CoreController::Get();
    // The controller is shared, so entries left by another test would upset the count and the
    // indexes below.
    controller.requestsQ.clear();
    zorb::GetGlobalRequestParams().SetText("itemIdentifier", "pack-1");
    // The state to build is taken from the controller, not passed in, so it must be set before
    // each call. State 17 is a POST and state 33 a GET.
    controller.iCurrState = 17;
    zorb::PrepareAndQueueRequestForCurrentState(90, nullptr);
    controller.iCurrState = 33;
    zorb::PrepareAndQueueRequestForCurrentState(91, nullptr);
    ASSERT_EQ(controller.requestsQ.size(), 2u);
    const Value& post = controller.requestsQ[0].Record();
    // A POST with an empty body still has a postData entry, while the GET below has none. The
    // check is fatal because the next line dereferences the entry.
    ASSERT_TRUE(post.Find("postData"));
    EXPECT_TRUE(post.Find("postData")->AsData().empty());
    EXPECT_EQ(post.TextOf("requestType"), "POST");
    // A parameter that state 17 has no use for in its URL still travels with the queued entry.
    EXPECT_EQ(post.TextOf("itemIdentifier"), "pack-1");
    EXPECT_EQ(post.TextOf("requestId"), "90");
    EXPECT_EQ(post.TextOf("currState"), "17");
    const Value& get = controller.requestsQ[1].Record();
    EXPECT_FALSE(get.Find("postData"));
    EXPECT_FALSE(get.Find("itemIdentifier")) << "the parameters were emptied after the first";
    EXPECT_EQ(zorb::GetGlobalRequestParams().Size(), 0u);
}

// Without an answer the caller of request 95 would wait for ever, so the test expects an error
// event under that id even though nothing is queued.
TEST_F(SdkRequestPreparation, AStateWithoutARequestAnswersItsCaller)
{
    zorb::CoreController& controller = zorb::CoreController::Get();
    controller.requestsQ.clear();
    controller.iCurrState = zorb::MTX_STATE_POST_CHALLENGE;
    zorb::PrepareAndQueueRequestForCurrentState(95, nullptr);
    EXPECT_TRUE(controller.requestsQ.empty());
    core.Advance(1);
    bool answered = false;
    // Up to 50 steps of 0.2, so 10 more units of harness time after the first 1, ending at the
    // first match. The test pins that the answer arrives within that time, not at which step. Each
    // pass scans the sink's events again from the beginning, and other events in it are ignored.
    for (int pass = 0; pass < 50 && !answered; ++pass) {
        core.Advance(0.2);
        for (const auto& e : core.sink.events)
            answered = answered || (e.requestId == 95 && e.event == zorb::Event_SocialServerError);
    }
    EXPECT_TRUE(answered);
}

} // namespace
