/*
 * Keeps the store's catalogue in step with the service and the App Store, and answers the game's
 * requests through events. A list request is served from the cached catalogue or queues a request
 * to the service. FillItems then merges the answer with the old catalogue, descriptor packs and
 * App Store prices are added where needed, and FilterAndSendItems sends the chosen part. The
 * catalogue, the badge lists and the kind of list asked for live in the shared state from
 * mtxCatalogue(), so the steps pass on little more than the request id.
 */
#include "zorb/store/MTXStore.h"

#include "zorb/core/CRGetDescriptorPacks.h"
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/AdTracking.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/ContentRequestSettings.h"
#include "zorb/core/DeviceIdentity.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/store/IMTXStoreController.h"
#include "zorb/store/LocalPaymentQueue.h"
#include "zorb/store/StoreTransObserver.h"
#include "zorb/wire/CoreNetwork.h"
#include "zorb/wire/RequestEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <unordered_set>

namespace zorb {

namespace {

// Accepts a flag as a boolean, a number or a text, so true, 1 and "yes" all count. A missing value
// is false.
bool Truth(const Value* value)
{
    if (!value)
        return false;
    if (value->GetKind() == Value::Kind::Bool)
        return value->AsBool();
    if (value->IsNumber())
        return value->AsNumber() != 0;
    return BoolFromText(value->AsText());
}

// Only texts and numbers get through. A missing key, a boolean or a nested list gives an empty
// string.
std::string Text(const Value& entry, const char* key)
{
    const Value* value = entry.Find(key);
    return value && (value->IsText() || value->IsNumber()) ? CheckNullString(value) : std::string();
}

// Reads numbers and number texts alike and cuts towards zero, so 3.9 gives 3 and -3.9 gives -3.
// Missing values and text without a number give 0.
int WholeNumber(const Value* value)
{
    if (!value)
        return 0;
    const double number = value->IsNumber() ? value->AsNumber() : DoubleFromText(CheckNullString(value));
    if (!std::isfinite(number))
        return 0;
    // The clamp has to come before the cast, because casting a double outside the range of int is
    // undefined behaviour. NaN would pass through the clamp, hence the finite check above.
    return static_cast<int>(std::clamp(std::trunc(number), double(INT_MIN), double(INT_MAX)));
}

// Cuts at commas, trims spaces and drops empty pieces, so " 3, ,7 " gives "3" and "7". Other
// blanks such as tabs stay part of an id.
std::vector<std::string> SplitIds(const std::string& categories)
{
    std::vector<std::string> ids;
    size_t start = 0;
    while (start <= categories.size()) {
        // find returns npos after the last comma, and min turns that into the end of the text. The
        // start then moves one past the end, which stops the loop.
        const size_t comma = std::min(categories.find(',', start), categories.size());
        std::string id = categories.substr(start, comma - start);
        const size_t first = id.find_first_not_of(' ');
        const size_t last = id.find_last_not_of(' ');
        if (first != std::string::npos)
            ids.push_back(id.substr(first, last - first + 1));
        start = comma + 1;
    }
    return ids;
}

Value ProductList(const std::vector<MTXProduct>& products)
{
    Value list = Value::MakeArray();
    for (const MTXProduct& product : products)
        list.Append(MTXProductToValue(product));
    return list;
}

// Returns copies in the map's own order, which sorts the sell ids as text and puts "10" before
// "9". Without a catalogue the result is empty.
std::vector<MTXProduct> AllProducts()
{
    std::vector<MTXProduct> all;
    if (mtxCatalogue().mtxProdsList)
        for (const auto& [sellId, product] : *mtxCatalogue().mtxProdsList)
            all.push_back(product);
    return all;
}

// Answers to the App Store's price requests are dropped while the game is
// away, unless the reduced store mode runs the store there.
// The badge count never shows more than this.
constexpr size_t kMaxBadgeCount = 10;

// Both price callbacks ask this first and return at once when it is true. The update time is then
// not moved, so the dropped answer does not make the cache look fresh.
bool IgnoredInBackground()
{
    return coreGlobals().bAppMinimized && !IsMTXMinimizeModEnabled();
}

} // namespace

// Compares whole ids and not parts of the text, so "13,7" does not contain "3".
bool CategoryListHas(const std::string& categories, const std::string& id)
{
    const std::vector<std::string> ids = SplitIds(categories);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Takes exactly eight digits as year, month and day and returns midnight UTC in seconds.
// "20250101" gives 1735689600. The digit check comes first because stoi throws on text it cannot
// read.
std::optional<double> ReleaseDateFromText(const std::string& text)
{
    if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::tm date {};
    // tm counts years from 1900 and months from 0, so 2025 is stored as 125 and February as 1.
    date.tm_year = std::stoi(text.substr(0, 4)) - 1900;
    date.tm_mon = std::stoi(text.substr(4, 2)) - 1;
    date.tm_mday = std::stoi(text.substr(6, 2));
    // The fields are remembered before timegm, which normalizes them in place. For "20250231" the
    // month goes from 1 to 2, and the comparison below catches that.
    const int year = date.tm_year;
    const int month = date.tm_mon;
    const int day = date.tm_mday;
    const std::time_t seconds = timegm(&date);
    // timegm moves 20250231 into March: such a date is no date.
    if (seconds == std::time_t(-1) || date.tm_year != year || date.tm_mon != month || date.tm_mday != day)
        return std::nullopt;
    return static_cast<double>(seconds);
}

// A product without a date, stored as 0, counts as new. Otherwise its age must be below
// kNewItemSeconds, and an age of exactly that many seconds is no longer new.
void SetBadgesForItems(std::vector<MTXProduct>& products)
{
    const double now = StoreNow();
    for (MTXProduct& product : products)
        product.m_bItemNew = product.m_ReleaseDate == 0 || now - product.m_ReleaseDate < kNewItemSeconds;
}

namespace {

// The sell ids of `products` join the lists of their categories and "new",
// each once; a list's ids are looked up in a set made once per call, so a
// whole catalogue's arrivals cost no more than their count.
void AddBadges(const std::vector<const MTXProduct*>& products)
{
    std::map<std::string, std::unordered_set<std::string>> listed;
    for (const MTXProduct* product : products) {
        const std::string sellId = std::to_string(product->m_iSellId);
        std::vector<std::string> keys = SplitIds(product->m_Category);
        // "new" is a list like any category's, so product 1042 in categories "3,7" joins three
        // lists.
        keys.push_back("new");
        for (const std::string& key : keys) {
            std::vector<std::string>& list = mtxCatalogue().m_BadgesDict[key];
            auto known = listed.find(key);
            // The set starts with the ids already in the list, so badges from earlier calls are
            // not added a second time.
            if (known == listed.end())
                known = listed.emplace(key, std::unordered_set<std::string>(list.begin(), list.end())).first;
            // insert reports whether the id was unknown, which keeps the set and the list in step.
            // It also covers a category text that names the same id twice.
            if (known->second.insert(sellId).second)
                list.push_back(sellId);
        }
    }
}

} // namespace

// Adds the product's sell id to its lists and sets no number. The count shown is the length of the
// list.
void SetBadgesCount(const MTXProduct& product)
{
    AddBadges({&product});
}

// Undoes AddBadges for one product, working from the category text it has now. Lists are looked up
// with find, so removing a badge does not create empty lists.
void RemoveBadge(const MTXProduct& product)
{
    PRINT_LOG("Cats Array: " + product.m_Category);
    const std::string sellId = std::to_string(product.m_iSellId);
    std::vector<std::string> keys = SplitIds(product.m_Category);
    keys.push_back("new");
    for (const std::string& key : keys) {
        const auto found = mtxCatalogue().m_BadgesDict.find(key);
        if (found != mtxCatalogue().m_BadgesDict.end())
            std::erase(found->second, sellId);
    }
}

// Clears one key only. A product in categories "3,7" still counts under "7" and "new" after "3" is
// reset.
void ResetBadgesCount(const std::string& key)
{
    mtxCatalogue().m_BadgesDict.erase(key);
}

int GetBadgesCount(const std::string& key)
{
    const auto found = mtxCatalogue().m_BadgesDict.find(key);
    // A key without a list counts as 0, and the lookup does not create one.
    const int count = found == mtxCatalogue().m_BadgesDict.end() ? 0 : int(found->second.size());
    PRINT_LOG("Badges Count: Curr Cat: " + key + " :: Badges: " + std::to_string(count));
    return count;
}

int GetNewMTXBadgesCount()
{
    return GetBadgesCount("new");
}

// The store is created on first use and not deleted, so the price callback that captures `this`
// can still use it however late it runs.
MTXStore& MTXStore::Get()
{
    static MTXStore* store = new MTXStore;
    return *store;
}

// Null means that no catalogue is held, which is different from an empty one. DropCatalogue brings
// that state back, so callers check the pointer each time.
std::map<std::string, MTXProduct>* MTXStore::mtxProdsList()
{
    std::optional<std::map<std::string, MTXProduct>>& list = mtxCatalogue().mtxProdsList;
    return list ? &*list : nullptr;
}

void MTXStore::LoadProductsData()
{
    m_Loaded = true;
    // The namespace is spelled out because the plain name would find this method and call it again
    // without end.
    zorb::LoadProductsData();
    // With the catalogue known, the purchases paid in an earlier run whose
    // record the service never confirmed arrive again and are recorded.
    StoreTransObserver::Get();
}

// Does nothing until LoadProductsData has run, so a cache that was not read yet is not replaced by
// a catalogue that never took it in.
void MTXStore::SaveProductsData()
{
    if (m_Loaded)
        zorb::SaveProductsData();
}

// Stores which list is wanted and leaves the choosing to FilterAndSendItems, which reads it when
// the answer is sent. The returned request id is the one the event will carry.
int MTXStore::GetAllMTXItems(bool loadDescPacks)
{
    mtxCatalogue().m_iItemsReturnState = kItemsAll;
    return MTX_GetAvailableItems(loadDescPacks);
}

int MTXStore::GetMTXItemsByCategory(const std::string& categoryName, bool loadDescPacks)
{
    MTXCatalogueState& state = mtxCatalogue();
    // This clears the badges of the category being left, so it must run before categoryName is
    // replaced. Going from "3" to "7" empties the list of "3", while "7" keeps its badges until
    // the next change.
    ResetBadgesCount(state.categoryName);
    state.categoryName = categoryName;
    state.m_iItemsReturnState = kItemsByCategory;
    return MTX_GetAvailableItems(loadDescPacks);
}

// The category being left loses its badges here too, but its name stays stored because this list
// is not tied to a category.
int MTXStore::GetMyPurchasedMTXItems(bool loadDescPacks)
{
    ResetBadgesCount(mtxCatalogue().categoryName);
    mtxCatalogue().m_iItemsReturnState = kItemsPurchased;
    return MTX_GetAvailableItems(loadDescPacks);
}

int MTXStore::GetNewMTXItems(bool loadDescPacks)
{
    MTXCatalogueState& state = mtxCatalogue();
    ResetBadgesCount(state.categoryName);
    // "new" is also the key of the newest products' badge list, so the next list request will
    // clear that one.
    state.categoryName = "new";
    state.m_iItemsReturnState = kItemsNewest;
    return MTX_GetAvailableItems(loadDescPacks);
}

// Answers a list request in one of three ways. It asks for a user id first when one is needed,
// sends the cached catalogue when that is fresh, and otherwise queues a request to the service.
// The request id is returned in all three cases, and the list itself comes by event.
int MTXStore::MTX_GetAvailableItems(bool loadDescPacks)
{
    CheckMTXController();
    // The cache branch below reads the list without a null check, so this call has to come first.
    CheckMTXProductsList();
    MTXCatalogueState& state = mtxCatalogue();
    CoreController& controller = CoreController::Get();
    const int requestId = controller.getNextRequestId();
    state.bLoadDescPacks = loadDescPacks;
    if (GetUIDNeedsToBeCalled()) {
        InjectGetUIDRequest(requestId, MTX_STATE_GETITEMS);
        return requestId;
    }
    const CoreUserInfo& info = mtxUserInfo();
    const double updated = info.m_ItemsLastUpdatedTime;
    // The cache counts when it has been updated at least once, is no older than mCacheTime and was
    // fetched in the user's present language. An age of exactly mCacheTime is still accepted.
    if (updated != 0 && StoreNow() - updated <= GetSdkConfiguration().mCacheTime &&
        state.itemsLangCode == info.m_LangCode) {
        PRINT_LOG("The catalogue is answered from the cache: " + std::to_string(state.mtxProdsList->size()) +
                  " products");
        FilterAndSendItems(requestId);
        return requestId;
    }
    // The language is noted when the request goes out, so that a later change of language misses
    // the cache. The category list is dropped along with it.
    state.itemsLangCode = info.m_LangCode;
    state.m_CategoriesList.reset();
    controller.addState(MTX_STATE_GETITEMS, requestId);
    return requestId;
}

// Builds a new catalogue from the service's answer and replaces the old one in a single step.
// Grants and packs the player already has are carried over by sell id, since the entries read here
// do not supply the grant. An answer without a product list leaves the catalogue empty.
void MTXStore::FillItems(const Value& answer, int requestId)
{
    MTXCatalogueState& state = mtxCatalogue();
    CheckMTXProductsList();
    // Starts as false and is set again by the first paid product in the answer. ProcessMTXItems
    // reads it to decide whether prices are needed.
    SetHasPaidMTXItems(false);
    const std::map<std::string, MTXProduct> previous = *state.mtxProdsList;
    std::map<std::string, MTXProduct> catalogue;
    std::vector<std::string> order;
    std::vector<std::string> fetch;
    std::vector<std::string> arrivals;
    const Value* list = answer.Find("productData");
    // Stands in when "productData" is missing or is no array, so that the loop runs zero times.
    const Value empty = Value::MakeArray();
    int position = 0;
    // "<prefix>.<sell id>", the prefix read once for the whole answer.
    const std::string identifierOfZero = ProductIdentifierOf(0);
    // Cutting the final "0" leaves the prefix with its dot. "a.b.0" becomes "a.b.", and sell id
    // 1042 then gives "a.b.1042".
    const std::string prefix = identifierOfZero.substr(0, identifierOfZero.size() - 1);
    for (const Value& entry : (list && list->IsArray() ? *list : empty).Elements()) {
        if (!entry.IsDictionary())
            continue;
        MTXProduct product;
        product.m_iSellId = WholeNumber(entry.Find("sellId"));
        const std::string key = std::to_string(product.m_iSellId);
        product.m_ProdIdentifier = prefix + key;
        product.m_Title = Text(entry, "title");
        product.m_Desc = Text(entry, "desc");
        product.m_Version = Text(entry, "ver");
        // A missing or impossible date becomes 0, which SetBadgesForItems treats as new.
        product.m_ReleaseDate = ReleaseDateFromText(Text(entry, "released")).value_or(0);
        const auto before = previous.find(key);
        const MTXProduct* old = before == previous.end() ? nullptr : &before->second;
        const std::string binaryPack = Text(entry, "binaryPack");
        const std::string packUrl = Text(entry, "packUrl");
        // Picks the pack's source. Data inside the answer wins. A URL is fetched when the product
        // is new, the URL has changed or the old record has no content for it. In the remaining
        // cases a known product keeps its old pack and URL, also when the answer names neither.
        if (!binaryPack.empty()) {
            product.m_BinPack = base64DataFromString(binaryPack);
        } else if (!packUrl.empty() && (!old || old->m_BinPackURL.empty() || old->m_BinPackURL != packUrl ||
                                        old->m_BinPack.empty())) {
            product.m_BinPackURL = packUrl;
            fetch.push_back(packUrl);
        } else if (old) {
            product.m_BinPack = old->m_BinPack;
            product.m_BinPackURL = old->m_BinPackURL;
        }
        product.m_Category = Text(entry, "categories");
        product.m_iPackSize = WholeNumber(entry.Find("size"));
        product.m_bFreeItem = Truth(entry.Find("free"));
        product.m_bConsumable = Truth(entry.Find("consumable"));
        // The service sends no flag for this, so a pack size other than 0 is what makes a product
        // downloadable.
        product.m_bDownlodable = product.m_iPackSize != 0;
        // Placeholders until the App Store answers. ApplyCataloguePrices overwrites them for the
        // products it gets prices for, and free products normally keep them.
        product.m_dItemPrice = 0;
        product.m_CurrencySymbol = "$";
        product.m_LocalCurrency = "USD";
        if (!product.m_bFreeItem)
            SetHasPaidMTXItems(true);
        if (IsDebugOutputEnabled())
            PRINT_LOG("Idx Pos: " + std::to_string(position) + " :: Title: " + product.m_Title +
                      " :: SellId: " + key + " :: isFree: " + (product.m_bFreeItem ? "1" : "0") +
                      " :: Categories: " + product.m_Category);
        ++position;
        // The answer's products start ungranted, so without this copy a refresh would take away
        // what the player owns. Products not seen before are collected for badges instead.
        if (old)
            product.m_bGranted = old->m_bGranted;
        else
            arrivals.push_back(key);
        // The map sorts by text, so `order` keeps the sequence of the answer. This test must come
        // before the insertion below. When a sell id occurs twice, it keeps its first position and
        // the later entry's data.
        if (!catalogue.count(key))
            order.push_back(key);
        catalogue[key] = std::move(product);
    }
    // Pointers are taken only after the loop, when a repeated sell id can no longer overwrite a
    // product. The badges are added before the catalogue is moved into the shared state.
    std::vector<const MTXProduct*> arrived;
    for (const std::string& key : arrivals)
        arrived.push_back(&catalogue.at(key));
    AddBadges(arrived);
    state.mtxProdsList = std::move(catalogue);
    state.prodSellIds = std::move(order);
    PRINT_LOG("The catalogue answer lists " + std::to_string(state.mtxProdsList->size()) + " products");
    // Packs are fetched only when the caller asked for them. This path stops here, and
    // SetDescriptorPacks later makes the same call to ProcessMTXItems. Otherwise the URLs stay on
    // the products and the list goes on without those contents.
    if (state.bLoadDescPacks && !fetch.empty()) {
        auto packs = std::make_unique<CRGetDescriptorPacks>();
        packs->initWithURLs(fetch);
        packs->initOriginalRequestId(requestId, Event_GetAvailableItemsDone, Event_GetAvailableItemsError);
        ChainedRequestManager::getInstance().addChainedRequest(std::move(packs));
        return;
    }
    ProcessMTXItems(requestId);
}

// Matches packs to products by URL and takes over the "content" bytes. A product whose URL is not
// in the answer keeps what it has. The list goes on to ProcessMTXItems even when no pack arrived.
void MTXStore::SetDescriptorPacks(const Value& packs, int requestId)
{
    if (packs.IsDictionary() && packs.Size() > 0 && mtxProdsList()) {
        for (auto& [sellId, product] : *mtxProdsList()) {
            const Value* pack = product.m_BinPackURL.empty() ? nullptr : packs.Find(product.m_BinPackURL);
            const Value* content = pack ? pack->Find("content") : nullptr;
            if (content && content->GetKind() == Value::Kind::Data)
                product.m_BinPack = content->AsData();
        }
    }
    ProcessMTXItems(requestId);
}

// Decides whether App Store prices are needed before the list can be sent. With paid products in
// an available store the request continues in requestProductData, and the update time is set when
// the prices arrive.
void MTXStore::ProcessMTXItems(int requestId)
{
    const bool available = IsStoreAvailable();
    if (available && HasPaidMTXItems()) {
        requestProductData(requestId);
        return;
    }
    // A catalogue with only free products is complete at this point. When the store is not
    // available the time stays as it was, so this answer does not renew the cache.
    if (available)
        mtxUserInfo().m_ItemsLastUpdatedTime = StoreNow();
    FilterAndSendItems(requestId);
}

// Asks the App Store about the paid products only. With nothing to ask for, the list is sent
// straight away, because no price callback would come to send it.
void MTXStore::requestProductData(int requestId)
{
    std::vector<std::string> identifiers;
    if (mtxProdsList())
        for (const auto& [sellId, product] : *mtxProdsList())
            if (!product.m_bFreeItem) {
                PRINT_LOG("Product Identifier: " + product.m_ProdIdentifier);
                identifiers.push_back(product.m_ProdIdentifier);
            }
    if (identifiers.empty()) {
        FilterAndSendItems(requestId);
        return;
    }
    PRINT_LOG("Requesting Products (" + std::to_string(identifiers.size()) + ") Information");
    PaymentQueue().RequestProducts(identifiers, [this, requestId](const std::vector<PaymentProduct>& products,
                                                                  const std::vector<std::string>& invalid) {
        ApplyCataloguePrices(requestId, products, invalid);
    });
}

// Answers a badge count request and does not touch the catalogue. The App Store is asked about the
// listed badges, while the free items are counted without asking.
void MTXStore::requestProductData(int requestId, const std::vector<std::string>& badges,
                                  const std::vector<std::string>& freeItems)
{
    // The listed sell ids as product identifiers.
    const auto identifiers = [](const std::vector<std::string>& listed) {
        std::vector<std::string> out;
        // An entry with a dot is taken as a complete identifier. One without a dot is read as a
        // sell id and turned into an identifier.
        for (const std::string& item : listed)
            out.push_back(item.find('.') == std::string::npos ? ProductIdentifierOf(IntFromText(item)) : item);
        return out;
    };
    const std::vector<std::string> asked = identifiers(badges);
    PRINT_LOG("Requesting Products (" + std::to_string(asked.size()) + ") Information");
    // The free items are converted now and moved into the callback, which must not refer to this
    // call's arguments because it may run after they are gone.
    PaymentQueue().RequestProducts(asked, [requestId, free = identifiers(freeItems)](
                                              const std::vector<PaymentProduct>& products,
                                              const std::vector<std::string>& invalid) {
        if (IgnoredInBackground())
            return;
        PRINT_LOG("Received Products Information: nValid Products: " + std::to_string(products.size()) +
                  " :: Invalid Products: " + std::to_string(invalid.size()));
        // Identifiers the App Store does not know are left out. With 7 valid products and 5 free
        // ones the sum is 12, and the event says "10".
        const size_t count = std::min<size_t>(products.size() + free.size(), kMaxBadgeCount);
        MTX_Events_Send(Event_GetStoreBadgesCountDone, requestId, Value::MakeText(std::to_string(count)));
    });
}

// Takes over the App Store's texts and prices, removes the paid products it did not answer for,
// and then sends the list. Their sell ids stay in prodSellIds, which does no harm because
// FilterAndSendItems skips ids it cannot find.
void MTXStore::ApplyCataloguePrices(int requestId, const std::vector<PaymentProduct>& products,
                                    const std::vector<std::string>& invalid)
{
    if (IgnoredInBackground())
        return;
    PRINT_LOG("Received Products Information: nValid Products: " + std::to_string(products.size()) +
              " :: Invalid Products: " + std::to_string(invalid.size()));
    for (const std::string& identifier : invalid)
        PRINT_LOG("Invalid Identifier: " + identifier);
    if (std::map<std::string, MTXProduct>* list = mtxProdsList()) {
        // The loop steps by hand because erase invalidates the iterator it is given and returns
        // the next one.
        for (auto entry = list->begin(); entry != list->end();) {
            MTXProduct& product = entry->second;
            const auto answered = std::find_if(products.begin(), products.end(), [&](const PaymentProduct& p) {
                return p.identifier == product.m_ProdIdentifier;
            });
            if (answered != products.end()) {
                // The localized title and description replace the service's own texts, so the list
                // matches what the App Store shows.
                product.m_Title = answered->localizedTitle;
                product.m_Desc = answered->localizedDescription;
                product.m_dItemPrice = answered->price;
                product.m_CurrencySymbol = answered->currencySymbol;
                product.m_LocalCurrency = answered->currencyCode;
                product.m_LocalizedPrice = answered->formattedPrice;
            } else if (!product.m_bFreeItem) {
                // A paid product the App Store cannot sell is not offered.
                RemoveBadge(product);
                // RemoveBadge has to run before this, since `product` refers into the entry
                // destroyed here.
                entry = list->erase(entry);
                continue;
            }
            ++entry;
        }
    }
    // Set only once the prices are in, so the cache does not count as fresh while they are still
    // missing.
    mtxUserInfo().m_ItemsLastUpdatedTime = StoreNow();
    FilterAndSendItems(requestId);
}

// Last step of a list request. It picks products by the stored return state and sends copies, so
// changes to the result do not reach the catalogue.
void MTXStore::FilterAndSendItems(int requestId)
{
    MTXCatalogueState& state = mtxCatalogue();
    std::vector<MTXProduct> result;
    const std::map<std::string, MTXProduct>* list = mtxProdsList();
    // Holds pointers into the catalogue in the order of the service's answer. Ids whose product
    // has been removed since are skipped.
    std::vector<const MTXProduct*> ordered;
    if (list)
        for (const std::string& sellId : state.prodSellIds)
            if (const auto found = list->find(sellId); found != list->end())
                ordered.push_back(&found->second);
    switch (state.m_iItemsReturnState) {
    case kItemsByCategory:
        // An empty category name lets every product through.
        for (const MTXProduct* product : ordered)
            if (state.categoryName.empty() || CategoryListHas(product->m_Category, state.categoryName))
                result.push_back(*product);
        SetBadgesForItems(result);
        break;
    case kItemsPurchased:
        for (const MTXProduct* product : ordered)
            if (product->m_bGranted)
                result.push_back(*product);
        break;
    case kItemsNewest: {
        // Newest first, equal dates in catalogue order; then the ten kept
        // go back into catalogue order.
        std::vector<size_t> byDate(ordered.size());
        // Indices are sorted instead of products, because the second sort needs the original
        // positions. An undated product has date 0, so it falls behind products dated after 1970
        // and is among the first to go when there are more than ten.
        for (size_t i = 0; i < byDate.size(); ++i)
            byDate[i] = i;
        std::stable_sort(byDate.begin(), byDate.end(), [&](size_t a, size_t b) {
            return ordered[a]->m_ReleaseDate > ordered[b]->m_ReleaseDate;
        });
        if (byDate.size() > 10)
            byDate.resize(10);
        std::sort(byDate.begin(), byDate.end());
        for (size_t index : byDate)
            result.push_back(*ordered[index]);
        SetBadgesForItems(result);
        break;
    }
    // The full list comes from the map, so it is ordered by sell id text and not by the service's
    // order.
    default:
        result = AllProducts();
        break;
    }
    // Stored before the event goes out, so that the kept result and the sent list are the same.
    m_ResultProdsList = result;
    MTX_Events_Send_Delayed(Event_GetAvailableItemsDone, requestId, ProductList(result), true);
}

// Reads the service's categories and sends those that at least one product belongs to. It depends
// on the catalogue being there already, because without one no category counts as used and the
// sent list is empty.
void MTXStore::FilterAndSendCategories(const Value& answer, int requestId)
{
    std::vector<MTXCategory> categories;
    const Value* list = answer.Find("gameCategoryData");
    if (list && list->IsArray()) {
        for (const Value& entry : list->Elements()) {
            if (!entry.IsDictionary())
                continue;
            MTXCategory category;
            category.m_iCategoryId = WholeNumber(entry.Find("categoryId"));
            category.m_Title = Text(entry, "title");
            category.m_SelImgData = base64DataFromString(Text(entry, "imageOn"));
            category.m_RegImgData = base64DataFromString(Text(entry, "imageOff"));
            // The badge lists are keyed by the category id as text, the same form in which
            // AddBadges finds it in a product's category list.
            category.m_BadgesCount = GetBadgesCount(std::to_string(category.m_iCategoryId));
            PRINT_LOG("Category Id: " + std::to_string(category.m_iCategoryId) +
                      " :: Category Name: " + category.m_Title);
            categories.push_back(std::move(category));
        }
    }
    std::vector<MTXCategory> kept;
    for (MTXCategory& category : categories) {
        const std::string id = std::to_string(category.m_iCategoryId);
        bool used = false;
        if (mtxProdsList())
            for (const auto& [sellId, product] : *mtxProdsList())
                used = used || CategoryListHas(product.m_Category, id);
        if (used)
            kept.push_back(std::move(category));
    }
    Value sent = Value::MakeArray();
    // Encoding comes first because the next statement moves `kept` into the shared state.
    for (const MTXCategory& category : kept)
        sent.Append(EncodeMTXCategory(category));
    mtxCatalogue().m_CategoriesList = std::move(kept);
    MTX_Events_Send_Delayed(Event_GetCategoriesDone, requestId, sent, true);
}

int MTXStore::PurchaseMTXItem(int sellId)
{
    return StorePurchaseMTXItem(sellId);
}

int MTXStore::RestoreMTXItems()
{
    return StoreRestoreMTXItems();
}

// Starts a download by asking for the pack's URL, after a user id request when one is needed.
// Progress and outcome are not returned here, only the request id.
int MTXStore::DownloadMTXItem(int sellId)
{
    CheckMTXController();
    const int requestId = CoreController::Get().getNextRequestId();
    SetDownloadTypeForRequestId(requestId, kItemPackDownload);
    // The sell id is handed over through the engine and not through the queued state, so it must
    // be set before the state is added. UpdateGrantStatus reads the same field.
    RequestEngine::Get().iItemSellId = sellId;
    CoreNetwork::downloadedBytesSize() = 0;
    if (GetUIDNeedsToBeCalled())
        InjectGetUIDRequest(requestId, MTX_STATE_DOWNLOADITEM_GETURL);
    else
        CoreController::Get().addState(MTX_STATE_DOWNLOADITEM_GETURL, requestId);
    return requestId;
}

// Hands back the observer that exists and does not create one, so callers have to allow for null.
MTXTransObserver* MTXStore::GetTransObserver()
{
    return StoreTransObserver::Existing();
}

// The leading ::zorb:: picks the free function. Without it the name would mean this method, which
// would then call itself. The three methods below do the same.
void MTXStore::MTXStore_Pause()
{
    ::zorb::MTXStore_Pause();
}

void MTXStore::MTXStore_Resume()
{
    ::zorb::MTXStore_Resume();
}

void MTXStore::MTXStore_EnterForeground()
{
    ::zorb::MTXStore_EnterForeground();
}

void MTXStore::MTXStore_EnterBackground()
{
    ::zorb::MTXStore_EnterBackground();
}

void MTXStore::processUnfinishedTransactions()
{
    if (StoreTransObserver* observer = StoreTransObserver::Existing())
        observer->processUnfinishedTransactions();
}

// Stores the service's grant for the item the engine is working on. A recorded purchase then ends
// in an event, while a restored item is appended to `restored` for the caller to send on.
void MTXStore::UpdateGrantStatus(int state, const Value& answer, int requestId, Value& restored)
{
    const int sellId = RequestEngine::Get().iItemSellId;
    const MTXProduct* product = nullptr;
    if (std::map<std::string, MTXProduct>* list = mtxProdsList()) {
        const auto found = list->find(std::to_string(sellId));
        if (found != list->end()) {
            // The answer decides alone, so one without "granted" takes the grant away.
            found->second.m_bGranted = Truth(answer.Find("granted"));
            product = &found->second;
        }
    }
    // Other states need no more than the updated flag.
    if (state != MTX_STATE_RECORDPURCHASE && state != MTX_STATE_RESTOREITEMS)
        return;
    Value grant = Value::MakeDictionary();
    grant.SetText("itemSellId", std::to_string(sellId));
    // An item missing from the catalogue is reported as not granted, whatever the answer said.
    grant.SetText("granted", product && product->m_bGranted ? "1" : "0");
    const StoreTransObserver* observer = StoreTransObserver::Existing();
    const MTXTransaction* record = observer ? observer->getTransactionRecord(sellId) : nullptr;
    // Receipt and transaction id are copied into the grant here, before finishRecorded closes the
    // transaction. `record` is not read after that.
    grant.SetText("receipt", record ? record->receipt : std::string());
    grant.SetText("transactionId", record ? record->transactionId : std::string());
    if (state == MTX_STATE_RESTOREITEMS) {
        // The first restored item may find no array yet, so one is made here and later items are
        // added to it.
        if (!restored.IsArray())
            restored = Value::MakeArray();
        restored.Append(std::move(grant));
        return;
    }
    // The service has the purchase: its transaction is done with.
    if (StoreTransObserver* live = StoreTransObserver::Existing())
        live->finishRecorded(sellId);
    std::string price;
    // A price this close to zero counts as free and leaves the text empty, while 1.99 is tracked
    // as "1.99".
    if (product && std::fabs(product->m_dItemPrice) >= 0.00001) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", product->m_dItemPrice);
        price = text;
    }
    // The cross-promotion's "SP" tag follows from the event itself.
    AdTracking::sharedInstance().trackItemPurchased(contentRequestSettings().currency, price);
    MTX_Events_Send(Event_PurchaseItemDone, requestId, grant);
}

// Grants or revokes a list of products the service names. Revoked ids are confirmed back to the
// service, and after a grant a waiting item request gets its answer.
void MTXStore::UpdatePurchasedStatus(const Value& answer, bool granted, int requestId)
{
    std::string confirmation;
    const Value* sellIds = answer.Find("sellIds");
    std::map<std::string, MTXProduct>* list = mtxProdsList();
    if (sellIds && sellIds->IsArray() && list) {
        for (const Value& entry : sellIds->Elements()) {
            // An entry may be a dictionary with a "sellId" or the bare id itself.
            const std::string sellId = std::to_string(WholeNumber(entry.IsDictionary() ? entry.Find("sellId") : &entry));
            const auto found = list->find(sellId);
            if (found == list->end())
                continue;
            found->second.m_bGranted = granted;
            // Only ids found in the catalogue are confirmed. If 3 and 7 are known and 9 is not,
            // the text is "3,7".
            confirmation += (confirmation.empty() ? "" : ",") + sellId;
        }
    }
    CoreController& controller = CoreController::Get();
    if (!granted) {
        // The list has to be in place before the confirming state is queued below. That state is
        // added even when no id matched.
        contentRequestSettings().confirmRevokedList = confirmation;
        controller.addState(MTX_STATE_CONFIRMREVOKEDLIST, requestId);
        return;
    }
    // The return state is cleared before the event is sent, so a waiting request is answered once.
    // It gets the whole catalogue without the filter of FilterAndSendItems.
    if (controller.iReturnState == MTX_STATE_GETITEMS) {
        controller.iReturnState = MTX_STATE_NONE;
        MTX_Events_Send(Event_GetAvailableItemsDone, requestId, ProductList(AllProducts()));
    }
}

// Forgets the products and the language they came in. The emptied language no longer matches the
// user's code, so the next list request goes to the service even if the update time is recent.
void MTXStore::DropCatalogue()
{
    mtxCatalogue().mtxProdsList.reset();
    mtxCatalogue().itemsLangCode.clear();
}

bool MTXStore::IsStoreAvailable()
{
    // This is a reference into the shared state, so the property is read on the first call and the
    // result is kept. A property text such as "1" or "YES" makes the store unavailable.
    std::optional<bool>& available = mtxCatalogue().storeAvailable;
    if (!available)
        available = !BoolFromText(ApplicationProperty("LowVersionHack"));
    return *available;
}

// True for free or granted products. An unknown sell id or a missing catalogue gives false, so an
// item cannot be used before the catalogue is there.
bool MTXStore::IsMTXItemAllowed(int sellId)
{
    CheckMTXController();
    const std::map<std::string, MTXProduct>* list = mtxProdsList();
    if (!list)
        return false;
    const auto found = list->find(std::to_string(sellId));
    return found != list->end() && (found->second.m_bFreeItem || found->second.m_bGranted);
}

} // namespace zorb
