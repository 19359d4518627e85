// The SDK store's catalogue answers and list requests: when a list is asked
// of the product service and when it is answered from the catalogue, how the
// answer becomes products, the four list kinds, the "new" badges, the
// categories, the purchased and revoked lists and the App Store's prices.
#include "zorb/store/MTXStore.h"

#include "zorb/core/ContentRequestSettings.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/store/LocalPaymentQueue.h"
#include "zorb/wire/RequestEngine.h"

#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include "ScriptedZorbWire.h"
#include "TestProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using zorb::Value;

// Drives a real store against a scripted service wire, a payment queue whose answers are held
// back, and a fixed clock. A test usually builds a service answer from Entry and Answer, feeds it
// to FillItems under a request id, releases the queue's prices if paid products are involved, and
// then looks for the event with that id in the sink. The catalogue, user info, controller and
// installed store are process-wide, so StoreCore sets them on construction and clears its hooks at
// the end. The availability test instead needs a new process for each row.
constexpr double kToday = 1767225600; // 2026-01-01 00:00 UTC
constexpr double kDay = 86400;

// The App Store's answers wait until the test gives them.
class HeldPaymentQueue : public zorb::IPaymentQueue {
public:
    // Grows with every request and is never trimmed, while answers is emptied by AnswerAll; the
    // index arithmetic there depends on that difference.
    std::vector<std::vector<std::string>> asked;
    std::vector<ProductsAnswer> answers;
    // Identifier → price; anything else is unknown to the App Store.
    std::map<std::string, double> prices;

    void AddObserver(zorb::IPaymentObserver*) override {}
    void RemoveObserver(zorb::IPaymentObserver*) override {}
    void AddPayment(const std::string&) override {}
    void FinishTransaction(const std::string&) override {}
    void RestoreCompletedTransactions() override {}
    void RequestProducts(const std::vector<std::string>& identifiers, ProductsAnswer answer) override
    {
        asked.push_back(identifiers);
        answers.push_back(std::move(answer));
    }
    void AnswerAll()
    {
        std::vector<ProductsAnswer> waiting;
        // Taken out before the first one is called, so a held answer is given once and a second
        // AnswerAll does not repeat it.
        waiting.swap(answers);
        for (size_t i = 0; i < waiting.size(); ++i) {
            std::vector<zorb::PaymentProduct> products;
            std::vector<std::string> invalid;
            // The held answers belong to the last requests made. With three requests asked and one
            // answer waiting, 3 - 1 + 0 picks index 2, the third request.
            for (const std::string& identifier : asked[asked.size() - waiting.size() + i]) {
                const auto price = prices.find(identifier);
                // An identifier without a price is reported as invalid, which is how a test makes
                // the App Store refuse a product: it simply leaves the price out.
                if (price == prices.end()) {
                    invalid.push_back(identifier);
                    continue;
                }
                zorb::PaymentProduct product;
                product.identifier = identifier;
                product.price = price->second;
                product.localizedTitle = "Title of " + identifier;
                product.currencyCode = "EUR";
                product.currencySymbol = "€";
                // std::to_string writes six decimals, so 0.99 becomes "0.990000 €"; a test that
                // compares this text must expect that form.
                product.formattedPrice = std::to_string(price->second) + " €";
                products.push_back(product);
            }
            waiting[i](products, invalid);
        }
    }
};

// The process's one lazy start has run before the harness makes the core
// fresh.
struct CoreStartedOnce {
    CoreStartedOnce() { zorb::CheckMTXController(); }
};

// One store with its surroundings, made anew for a test or a table row. It starts with an empty
// catalogue, user id "U1" and English for both user and catalogue, so a test changes just the
// condition it is about.
struct StoreCore {
    // Members are constructed in declaration order, so this must stay above core: the lazy start
    // would otherwise run after the harness and disturb the fresh state.
    CoreStartedOnce started;
    zt::ZorbCoreHarness core;
    zorb::MTXStore store;
    HeldPaymentQueue queue;
    double wall = kToday;

    StoreCore()
    {
        zorb::ResetMTXCatalogue();
        zorb::SetZorbStore(&store);
        zorb::SetPaymentQueue(&queue);
        // Reads wall at the time of the call through this, so the clock must be replaced before
        // the object goes away; the destructor does so.
        zorb::SetStoreClock([this] { return wall; });
        zorb::mtxUserInfo().m_VNUID = "U1";
        zorb::mtxUserInfo().m_LangCode = "en";
        zorb::mtxCatalogue().itemsLangCode = "en";
        // The controller outlives a test, and several tests leave or set a return state, so a
        // leftover one must not steer the next test's requests.
        zorb::CoreController::Get().iReturnState = zorb::MTX_STATE_NONE;
    }
    // The body runs before the members are destroyed, so the globals let go of store, queue and
    // clock while these still exist.
    ~StoreCore()
    {
        zorb::SetZorbStore(nullptr);
        zorb::SetPaymentQueue(nullptr);
        zorb::SetStoreClock({});
        zorb::ResetMTXCatalogue();
    }

    // The list event of `requestId`, once the delayed path has delivered it.
    const Value* ListOf(int requestId, int event = zorb::Event_GetAvailableItemsDone)
    {
        // Looks before it advances, so an event that is already there is found without moving
        // time. Twenty looks 0.2 apart put the last at 3.8, after which the answer is null. The
        // first match wins, so a test needs a different request id for each list it wants to tell
        // apart.
        for (int turn = 0; turn < 20; ++turn) {
            for (const auto& sent : core.sink.events)
                if (sent.event == event && sent.requestId == requestId)
                    return &sent.data;
            core.Advance(0.2);
        }
        return nullptr;
    }
    std::vector<int> SellIdsOf(int requestId)
    {
        // Stays empty both when no list arrives and when the list has no products; comparing with
        // a non-empty expectation therefore also proves the arrival.
        std::vector<int> ids;
        if (const Value* list = ListOf(requestId))
            for (const Value& product : list->Elements())
                ids.push_back(zorb::IntOf(product.Find("m_iSellId")));
        return ids;
    }
    // The states the controller sent once it has run.
    std::vector<int> Sent()
    {
        core.Ticks(2);
        return core.wire.SentStates();
    }
};

// One product record as the service sends it. The defaults give a paid, undated product in
// category "1"; passing free as true keeps it out of the App Store's price request, so its list
// need not wait for the queue.
Value Entry(int sellId, const char* categories = "1", const char* released = "", bool free = false)
{
    Value entry = Value::MakeDictionary();
    entry.SetNumber("sellId", sellId);
    entry.SetText("title", "Item " + std::to_string(sellId));
    entry.SetText("desc", "About " + std::to_string(sellId));
    entry.SetText("ver", "2");
    entry.SetText("released", released);
    entry.SetText("categories", categories);
    entry.SetNumber("size", 0);
    entry.Set("free", Value::MakeBool(free));
    entry.Set("consumable", Value::MakeBool(false));
    return entry;
}

// Wraps the records under "productData", the shape FillItems reads. The vector is taken by value,
// so its elements can be moved into the list without touching the caller's.
Value Answer(std::vector<Value> entries)
{
    Value list = Value::MakeArray();
    for (Value& entry : entries)
        list.Append(std::move(entry));
    Value answer = Value::MakeDictionary();
    answer.Set("productData", list);
    return answer;
}

bool Has(const std::vector<int>& states, int state)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

TEST(MTXStoreLists, AListIsAskedOfTheServiceUnlessTheCatalogueIsFreshAndInTheSameLanguage)
{
    // The age limit is inclusive: 3600 seconds still answers from the catalogue and 3601 asks
    // again. A different language asks even when the catalogue is only ten seconds old.
    const struct {
        const char* name;
        const char* userId;
        double updatedAgo; // -1: never updated
        const char* language;
        bool asksCatalogue;
        bool answersAtOnce;
    } cases[] = {
        {"fresh, same language", "U1", 10, "en", false, true},
        {"at the cache time", "U1", 3600, "en", false, true},
        {"past the cache time", "U1", 3601, "en", true, false},
        {"another language", "U1", 10, "fr", true, false},
        {"never fetched since the launch", "U1", -1, "en", true, false},
        {"no user id", "", 10, "en", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreCore s;
        zorb::CheckMTXProductsList();
        zorb::mtxCatalogue().itemsLangCode = "en";
        zorb::mtxUserInfo().m_VNUID = c.userId;
        zorb::mtxUserInfo().m_LangCode = c.language;
        // Turns the age into a time stamp, with 0 standing for never fetched. An age of 3601 gives
        // 1767225600 - 3601 = 1767221999.
        zorb::mtxUserInfo().m_ItemsLastUpdatedTime = c.updatedAgo < 0 ? 0 : s.wall - c.updatedAgo;
        const int id = s.store.GetAllMTXItems(true);
        const std::vector<int> sent = s.Sent();
        EXPECT_EQ(Has(sent, zorb::MTX_STATE_GETITEMS), c.asksCatalogue);
        // Without a user id the id request goes out first and the return state remembers that the
        // item list was wanted, which is why this row expects no catalogue request yet.
        if (!*c.userId) {
            EXPECT_TRUE(Has(sent, zorb::MTX_STATE_GETVNUID));
            EXPECT_EQ(zorb::CoreController::Get().iReturnState, zorb::MTX_STATE_GETITEMS);
        }
        // The rows supply no service answer, so a list that arrives can have come only from the
        // catalogue already in memory.
        EXPECT_EQ(s.ListOf(id) != nullptr, c.answersAtOnce);
        // The catalogue takes on the requested language when the request is made, before any
        // answer; the "fr" row is the one that shows the change.
        if (c.asksCatalogue) {
            EXPECT_EQ(zorb::mtxCatalogue().itemsLangCode, c.language);
        }
    }
}

TEST(MTXStoreLists, TheAnswerBecomesTheCatalogueWithDefaultsUntilTheAppStorePrices)
{
    StoreCore s;
    // Makes sure the product map exists, since the test writes through the pointer below.
    zorb::CheckMTXProductsList();
    // The service's record says nothing of ownership, so a product already granted has to keep
    // that mark when its entry is rebuilt from a new answer.
    zorb::MTXProduct owned;
    owned.m_iSellId = 7;
    owned.m_bGranted = true;
    (*zorb::mtxCatalogue().mtxProdsList)["7"] = owned;
    // Two days before the test's clock, which gives the release date of kToday - 2 * kDay expected
    // below.
    Value packed = Entry(8, "3,7", "20251230");
    packed.SetText("binaryPack", "QUJD");
    // The fraction is there to show that the size is cut, not rounded: 4096.9 must become 4096.
    packed.SetNumber("size", 4096.9);
    Value free = Entry(9, "3", "notadate", true);
    free.SetText("packUrl", "http://127.0.0.1/p9.zip");
    s.store.FillItems(Answer({Entry(7), packed, free}), 40);

    const std::map<std::string, zorb::MTXProduct>& list = *zorb::mtxCatalogue().mtxProdsList;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(zorb::mtxCatalogue().prodSellIds, (std::vector<std::string>{"7", "8", "9"}));
    const zorb::MTXProduct& eight = list.at("8");
    EXPECT_EQ(eight.m_ProdIdentifier, "com.zebtown.store.8");
    EXPECT_EQ(eight.m_Title, "Item 8");
    EXPECT_EQ(eight.m_Desc, "About 8");
    EXPECT_EQ(eight.m_Version, "2");
    EXPECT_DOUBLE_EQ(eight.m_ReleaseDate, kToday - 2 * kDay);
    EXPECT_EQ(eight.m_BinPack, (Value::Bytes{'A', 'B', 'C'}));
    EXPECT_EQ(eight.m_iPackSize, 4096);
    EXPECT_TRUE(eight.m_bDownlodable);
    // Placeholders until the App Store answers; the queue is still holding its reply at this
    // point.
    EXPECT_EQ(eight.m_CurrencySymbol, "$");
    EXPECT_EQ(eight.m_LocalCurrency, "USD");
    EXPECT_DOUBLE_EQ(eight.m_dItemPrice, 0);
    EXPECT_EQ(list.at("9").m_ReleaseDate, 0) << "a date that does not read is no date";
    EXPECT_EQ(list.at("9").m_BinPackURL, "http://127.0.0.1/p9.zip");
    EXPECT_TRUE(list.at("7").m_bGranted) << "carried over";
    EXPECT_FALSE(eight.m_bGranted);
    EXPECT_TRUE(zorb::HasPaidMTXItems());
    // Only the new arrivals get badges.
    EXPECT_EQ(zorb::GetBadgesCount("new"), 2);
    EXPECT_EQ(zorb::GetBadgesCount("3"), 2);
    EXPECT_EQ(zorb::GetBadgesCount("7"), 1);
    EXPECT_EQ(zorb::GetBadgesCount("1"), 0);
    // Without descriptor packs asked for, the paid products' prices are.
    ASSERT_EQ(s.queue.asked.size(), 1u);
    EXPECT_EQ(s.queue.asked[0], (std::vector<std::string>{"com.zebtown.store.7", "com.zebtown.store.8"}));
    EXPECT_EQ(s.ListOf(40), nullptr) << "the list waits for the prices";
}

TEST(MTXStoreLists, APackUrlIsFetchedOnlyWhenItIsNewOrChangedOrItsPackIsMissing)
{
    // The stored pack is reused only with an unchanged address. A changed address drops the old
    // pack and fetches, while an address that is now empty keeps the pack, there being nothing to
    // fetch in its place.
    const struct {
        const char* name;
        const char* previousUrl; // null: no previous product
        bool previousPack;
        const char* url;
        bool fetched;
        bool keepsPack;
    } cases[] = {
        {"a new product", nullptr, false, "http://h/a.zip", true, false},
        {"the same address with its pack", "http://h/a.zip", true, "http://h/a.zip", false, true},
        {"a changed address", "http://h/a.zip", true, "http://h/b.zip", true, false},
        {"the same address without a pack", "http://h/a.zip", false, "http://h/a.zip", true, false},
        {"no address now", "http://h/a.zip", true, "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreCore s;
        zorb::CheckMTXProductsList();
        // Turns on the fetching of packs by address; the test before this one leaves it off, and
        // its product with a packUrl goes straight on to the prices.
        zorb::mtxCatalogue().bLoadDescPacks = true;
        if (c.previousUrl) {
            zorb::MTXProduct before;
            before.m_iSellId = 5;
            before.m_BinPackURL = c.previousUrl;
            if (c.previousPack)
                before.m_BinPack = {'O', 'L', 'D'};
            (*zorb::mtxCatalogue().mtxProdsList)["5"] = before;
        }
        // Free, so no price request can hold the list back; a missing list then means that a pack
        // is being fetched.
        Value entry = Entry(5, "1", "", true);
        entry.SetText("packUrl", c.url);
        s.store.FillItems(Answer({entry}), 41);
        const zorb::MTXProduct& product = zorb::mtxCatalogue().mtxProdsList->at("5");
        EXPECT_EQ(product.m_BinPack == (Value::Bytes{'O', 'L', 'D'}), c.keepsPack);
        // A fetch waits for the packs; otherwise the free list goes at once.
        EXPECT_EQ(s.ListOf(41) == nullptr, c.fetched);
    }
}

TEST(MTXStoreLists, TheNewestListKeepsTheTenNewestInCatalogueOrder)
{
    StoreCore s;
    // Twelve products released in a shuffled order; 103 and 104 on one day,
    // and 102 and 105 on the day where the ten are cut.
    const int dayOf[12] = {5, 11, 2, 9, 9, 2, 7, 1, 10, 3, 6, 4};
    std::vector<Value> entries;
    for (int i = 0; i < 12; ++i) {
        char date[16];
        // Day 0 is 2025-12-02, so the youngest product, on day 11, dates from 2025-12-13 and is 19
        // days old. That is past the fifteen-day limit for a badge: this list goes by rank, not by
        // age.
        const std::time_t when = std::time_t(kToday - 30 * kDay + dayOf[i] * kDay);
        // Written in UTC, as kToday is, so the machine's time zone cannot shift a product to a
        // neighbouring day.
        std::strftime(date, sizeof date, "%Y%m%d", std::gmtime(&when));
        entries.push_back(Entry(100 + i, "1", date, true));
    }
    s.store.FillItems(Answer(entries), 42);
    // The catalogue's own list has to be out before the next one is asked for, so that both
    // answers are told apart by their ids.
    ASSERT_TRUE(s.ListOf(42));
    const int id = s.store.GetNewMTXItems(false);
    // Of the two on the cut's day the first in catalogue order stays.
    EXPECT_EQ(s.SellIdsOf(id), (std::vector<int>{100, 101, 102, 103, 104, 106, 108, 109, 110, 111}));
    EXPECT_EQ(zorb::mtxCatalogue().categoryName, "new");
}

TEST(MTXStoreLists, NewIsUnderFifteenDaysOldOrUndatedOrFuture)
{
    // The limit is exclusive: one second short of fifteen days is new, exactly fifteen days is
    // not. A negative age is a release date still to come, here 2026-01-04.
    const struct {
        double age;
        bool isNew;
    } cases[] = {
        {14 * kDay, true}, {15 * kDay - 1, true}, {15 * kDay, false}, {40 * kDay, false}, {-3 * kDay, true},
    };
    StoreCore s;
    for (const auto& c : cases) {
        std::vector<zorb::MTXProduct> products(1);
        products[0].m_ReleaseDate = kToday - c.age;
        zorb::SetBadgesForItems(products);
        EXPECT_EQ(products[0].m_bItemNew, c.isNew) << c.age;
    }
    // A product without a release date must not be taken for one released at the start of the
    // epoch, which would make it far too old for a badge.
    std::vector<zorb::MTXProduct> undated(1);
    zorb::SetBadgesForItems(undated);
    EXPECT_TRUE(undated[0].m_bItemNew);
}

TEST(MTXStoreLists, ACategoryListHoldsTheProductsOfThatWholeIdAndClearsThePreviousBadges)
{
    StoreCore s;
    // "10" and "21" contain the digit 1 without being category 1, and " 2 , 1" has spaces round
    // its ids. Matching must split at commas, trim, and compare whole ids, which leaves products
    // 1, 3 and 5.
    s.store.FillItems(Answer({Entry(1, "1", "", true), Entry(2, "10", "", true), Entry(3, "3,1", "", true),
                              Entry(4, "21", "", true), Entry(5, " 2 , 1", "", true)}),
                      43);
    ASSERT_TRUE(s.ListOf(43));
    EXPECT_EQ(zorb::GetBadgesCount("1"), 3);
    const int one = s.store.GetMTXItemsByCategory("1", false);
    EXPECT_EQ(s.SellIdsOf(one), (std::vector<int>{1, 3, 5}));
    // Asking for another category clears the badges of the one before.
    const int ten = s.store.GetMTXItemsByCategory("10", false);
    EXPECT_EQ(s.SellIdsOf(ten), (std::vector<int>{2}));
    EXPECT_EQ(zorb::GetBadgesCount("1"), 0);
    // An empty category is no filter, so the whole catalogue comes back.
    const int every = s.store.GetMTXItemsByCategory("", false);
    EXPECT_EQ(s.SellIdsOf(every).size(), 5u);
}

TEST(MTXStoreLists, CategoriesAreAnsweredOnlyWhenAProductIsInThem)
{
    StoreCore s;
    s.store.FillItems(Answer({Entry(1, "3,7", "", true), Entry(2, "12", "", true)}), 44);
    ASSERT_TRUE(s.ListOf(44));
    Value categories = Value::MakeArray();
    // The products are in 3, 7 and 12. Categories 1 and 2 are offered because their digits occur
    // in "12"; a search for part of the text would let them through.
    for (int id : {3, 7, 1, 2}) {
        Value entry = Value::MakeDictionary();
        entry.SetNumber("categoryId", id);
        entry.SetText("title", "Cat " + std::to_string(id));
        entry.SetText("imageOn", "T04=");
        // Not valid image data on purpose: an image that does not read must not cost the category
        // its place in the answer.
        entry.SetText("imageOff", "!!");
        categories.Append(entry);
    }
    Value answer = Value::MakeDictionary();
    answer.Set("gameCategoryData", categories);
    s.store.FilterAndSendCategories(answer, 45);
    const Value* sent = s.ListOf(45, zorb::Event_GetCategoriesDone);
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->Size(), 2u);
    zorb::MTXCategory three;
    ASSERT_TRUE(zorb::DecodeMTXCategory(*sent->At(0), three));
    EXPECT_EQ(three.m_iCategoryId, 3);
    EXPECT_EQ(three.m_SelImgData, (Value::Bytes{'O', 'N'}));
    EXPECT_EQ(three.m_BadgesCount, 1);
    // The catalogue keeps the filtered categories, two of the four offered, and not the service's
    // full answer.
    EXPECT_EQ(zorb::mtxCatalogue().m_CategoriesList->size(), 2u);
}

TEST(MTXStoreLists, PurchasedAndRevokedListsMarkTheCatalogue)
{
    StoreCore s;
    s.store.FillItems(Answer({Entry(1, "1", "", true), Entry(2, "1", "", true), Entry(3, "1", "", true)}), 46);
    ASSERT_TRUE(s.ListOf(46));
    // Builds the "sellIds" answer, whose shape is the same for purchased and revoked lists; the
    // flag given to UpdatePurchasedStatus tells them apart.
    auto sellIds = [](std::vector<int> ids) {
        Value list = Value::MakeArray();
        for (int id : ids) {
            Value entry = Value::MakeDictionary();
            entry.SetNumber("sellId", id);
            list.Append(entry);
        }
        Value answer = Value::MakeDictionary();
        answer.Set("sellIds", list);
        return answer;
    };
    // On behalf of a catalogue request the purchased list ends it at once.
    zorb::CoreController::Get().iReturnState = zorb::MTX_STATE_GETITEMS;
    s.store.UpdatePurchasedStatus(sellIds({3, 99, 1}), true, 47);
    // Looked at without advancing the core, unlike ListOf, because this event has to be sent
    // inside the call itself.
    ASSERT_FALSE(s.core.sink.events.empty());
    EXPECT_EQ(s.core.sink.events.back().event, zorb::Event_GetAvailableItemsDone);
    EXPECT_EQ(s.core.sink.events.back().requestId, 47);
    EXPECT_EQ(zorb::CoreController::Get().iReturnState, zorb::MTX_STATE_NONE);
    // The answer named 3, 99 and 1. The unknown 99 is skipped and the rest come back in catalogue
    // order, not in the order of the answer.
    const int purchased = s.store.GetMyPurchasedMTXItems(false);
    EXPECT_EQ(s.SellIdsOf(purchased), (std::vector<int>{1, 3}));
    EXPECT_TRUE(s.store.IsMTXItemAllowed(3));

    s.store.UpdatePurchasedStatus(sellIds({3, 98}), false, 48);
    // Only the product found in the catalogue is confirmed as revoked; 98 is not there and stays
    // out of the text.
    EXPECT_EQ(zorb::contentRequestSettings().confirmRevokedList, "3");
    EXPECT_TRUE(Has(s.Sent(), zorb::MTX_STATE_CONFIRMREVOKEDLIST));
    EXPECT_FALSE(zorb::mtxCatalogue().mtxProdsList->at("3").m_bGranted);
    EXPECT_FALSE(s.store.IsMTXItemAllowed(98));
}

TEST(MTXStoreLists, TheAppStoresPricesAreTakenAndAPaidProductItDoesNotListIsDropped)
{
    StoreCore s;
    s.queue.prices["com.zebtown.store.1"] = 0.99;
    s.store.FillItems(Answer({Entry(1, "4"), Entry(2, "4"), Entry(3, "4", "", true)}), 49);
    // Badges are set as soon as the service's answer is read, so the paid product 2 still counts
    // until the App Store's reply removes it.
    EXPECT_EQ(zorb::GetBadgesCount("4"), 3);
    s.queue.AnswerAll();
    EXPECT_EQ(s.SellIdsOf(49), (std::vector<int>{1, 3}));
    const zorb::MTXProduct& one = zorb::mtxCatalogue().mtxProdsList->at("1");
    EXPECT_DOUBLE_EQ(one.m_dItemPrice, 0.99);
    EXPECT_EQ(one.m_LocalCurrency, "EUR");
    EXPECT_EQ(one.m_CurrencySymbol, "€");
    EXPECT_EQ(one.m_Title, "Title of com.zebtown.store.1");
    EXPECT_EQ(zorb::GetBadgesCount("4"), 2) << "the dropped product's badges go with it";
    // The catalogue's age is counted from here, which is what the freshness check of the next list
    // request compares with the clock.
    EXPECT_EQ(zorb::mtxUserInfo().m_ItemsLastUpdatedTime, s.wall);

    // Away in the background the App Store's answer is dropped.
    s.store.FillItems(Answer({Entry(1, "4")}), 50);
    zorb::coreGlobals().bAppMinimized = true;
    s.queue.AnswerAll();
    // Cleared before the list is looked for, so that the missing event comes from the dropped
    // answer and not from a delivery held up by the flag.
    zorb::coreGlobals().bAppMinimized = false;
    EXPECT_EQ(s.ListOf(50), nullptr);

    // The reduced store mode runs the store there.
    zt::ReducedStoreMode mode(true);
    s.store.FillItems(Answer({Entry(1, "4")}), 51);
    zorb::coreGlobals().bAppMinimized = true;
    s.queue.AnswerAll();
    zorb::coreGlobals().bAppMinimized = false;
    EXPECT_EQ(s.SellIdsOf(51), (std::vector<int>{1}));
}

TEST(MTXStoreLists, TheBadgeCountHoldsTheNewProductsTheAppStoreSellsAndTheFreeOnesUpToTen)
{
    // Unknown products do not count: 2 sold, 1 unknown and 1 free give 3. The limit applies to the
    // sum, so 9 sold and 3 free give 10 instead of 12. A count of 0 is still sent, whereas -1
    // stands for no event at all.
    const struct {
        int sold;
        int unknown;
        int free;
        bool away;
        int count; // -1: no answer
        bool reduced = false;
    } cases[] = {
        {2, 1, 1, false, 3}, {0, 2, 0, false, 0}, {9, 0, 3, false, 10}, {2, 0, 0, true, -1},
        // The reduced store mode keeps the store running away.
        {2, 1, 0, true, 2, true},
    };
    for (const auto& c : cases) {
        zt::ReducedStoreMode mode(c.reduced);
        StoreCore s;
        std::vector<std::string> badges;
        std::vector<std::string> free;
        // The three kinds take their ids from 200, 300 and 400 upwards, so they cannot collide;
        // only the sold ones get a price and the others stay unknown to the queue.
        for (int i = 0; i < c.sold; ++i) {
            badges.push_back(std::to_string(200 + i));
            s.queue.prices["com.zebtown.store." + badges.back()] = 0.99;
        }
        for (int i = 0; i < c.unknown; ++i)
            badges.push_back(std::to_string(300 + i));
        for (int i = 0; i < c.free; ++i)
            free.push_back(std::to_string(400 + i));
        s.store.requestProductData(52, badges, free);
        ASSERT_EQ(s.queue.asked.size(), 1u);
        // The free ids are not part of the request; they join the count when the App Store's
        // answer comes.
        EXPECT_EQ(s.queue.asked[0].size(), badges.size());
        zorb::coreGlobals().bAppMinimized = c.away;
        s.queue.AnswerAll();
        zorb::coreGlobals().bAppMinimized = false;
        const Value* count = s.ListOf(52, zorb::Event_GetStoreBadgesCountDone);
        // The count travels as text, so it is parsed before the comparison.
        EXPECT_EQ(count ? std::stoi(count->AsText()) : -1, c.count) << c.sold << " sold, " << c.free << " free";
    }
}

TEST(MTXStoreLists, AFailedCatalogueAnswerMakesTheNextListAskAgain)
{
    StoreCore s;
    s.store.FillItems(Answer({Entry(1, "1", "", true)}), 51);
    ASSERT_TRUE(s.ListOf(51));
    // Makes the languages agree, so that a language change cannot be what causes the new request
    // below.
    zorb::mtxCatalogue().itemsLangCode = "en";
    s.store.DropCatalogue();
    EXPECT_EQ(s.store.mtxProdsList(), nullptr);
    // With the list gone this has to answer false rather than look the product up.
    EXPECT_FALSE(s.store.IsMTXItemAllowed(1));
    s.store.GetAllMTXItems(false);
    EXPECT_TRUE(Has(s.Sent(), zorb::MTX_STATE_GETITEMS));
}

} // namespace

namespace {

TEST(MTXStoreDownloads, AnItemPackAsksForItsAddressUnderItsOwnRequestAfterTheUserId)
{
    for (const char* userId : {"U1", ""}) {
        SCOPED_TRACE(*userId ? "user id known" : "no user id");
        StoreCore s;
        zorb::mtxUserInfo().m_VNUID = userId;
        const int id = s.store.DownloadMTXItem(5);
        // Checked before the controller has run: the download type and the sell id are recorded by
        // the call itself, under the id it returns.
        EXPECT_EQ(zorb::GetDownloadTypeForRequestId(id), zorb::MTXStore::kItemPackDownload);
        EXPECT_EQ(zorb::RequestEngine::Get().iItemSellId, 5);
        const std::vector<int> sent = s.Sent();
        if (*userId) {
            EXPECT_TRUE(Has(sent, zorb::MTX_STATE_DOWNLOADITEM_GETURL));
        } else {
            EXPECT_TRUE(Has(sent, zorb::MTX_STATE_GETVNUID));
            EXPECT_FALSE(Has(sent, zorb::MTX_STATE_DOWNLOADITEM_GETURL));
            // The address request is remembered as the state to go on to once the user id has
            // arrived.
            EXPECT_EQ(zorb::CoreController::Get().iReturnState, zorb::MTX_STATE_DOWNLOADITEM_GETURL);
        }
    }
}

} // namespace

namespace {

// The application's property list is read when the platform is made, so
// each row runs in a process of its own.
TEST(MTXStoreAvailability, TheStoreIsOffOnlyWhenTheLowVersionPropertyIsTrue)
{
    // A missing key, an empty value, 0, NO and false all leave the store on; 1, YES and true
    // switch it off.
    const struct {
        const char* properties;
        bool available;
    } cases[] = {
        {"CFBundleIdentifier=org.zebtown.game\n", true},
        {"LowVersionHack=\n", true},
        {"LowVersionHack=0\n", true},
        {"LowVersionHack=NO\n", true},
        {"LowVersionHack=false\n", true},
        {"LowVersionHack=1\n", false},
        {"LowVersionHack=YES\n", false},
        {"LowVersionHack=true\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties);
        zt::RunInChildProcess([&c] {
            const std::string path = zt::MakeTempDir("availability") + "/properties.txt";
            zt::WriteFile(path, c.properties);
            // Has to be set before the first GetPlatform call below, which is when the property
            // list is read.
            qf::PlatformSettings::Get().m_PropertyListPath = path.c_str();
            ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
            zorb::ResetMTXCatalogue();
            zorb::MTXStore store;
            EXPECT_EQ(store.IsStoreAvailable(), c.available);
        });
    }
}

} // namespace
