// The installed SDK store, or the local one: its catalogue file, its packs and
// the purchases it keeps, answered through the chained-request manager's next
// walk as the SDK store answers from the network.
#include "zorb/core/ZorbStore.h"

#include "zorb/core/BundleFile.h"
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/ValueJson.h"
#include "zorb/core/ZorbEvents.h"

#include "qf/Platform.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace zorb {

namespace {

// Installed on the main thread by the bridge's start while a game thread may
// already ask for the store.
std::atomic<IZorbStore*> s_Store {nullptr};

// The purchases the local store granted, kept across runs.
constexpr const char* kPurchasesKey = "localstore_purchases";
// A catalogue or pack beyond this is not a small local configuration.
constexpr size_t kLargestStoreFile = size_t(8) << 20;

std::optional<Value::Bytes> ReadStoreFile(const std::string& path)
{
    const std::optional<std::string> bytes = ReadBundleFile(path, kLargestStoreFile);
    if (!bytes)
        return std::nullopt;
    return Value::Bytes(bytes->begin(), bytes->end());
}

bool BoolField(const Value& entry, std::string_view key)
{
    const Value* value = entry.Find(key);
    if (!value)
        return false;
    if (value->IsNumber())
        return value->AsNumber() != 0;
    return value->AsBool();
}

std::string TextField(const Value& entry, std::string_view key)
{
    const Value* value = entry.Find(key);
    if (value && value->IsNumber()) {
        // A category or price written as a number keeps its digits.
        const double number = value->AsNumber();
        if (std::floor(number) == number && std::fabs(number) < 1e15)
            return std::to_string(static_cast<long long>(number));
        return std::to_string(number);
    }
    return entry.TextOf(key);
}

std::vector<int> LoadPurchases()
{
    std::vector<int> sellIds;
    std::optional<std::vector<uint8_t>> bytes = LoadPreferences(kPurchasesKey, false);
    Value list;
    if (!bytes || !ParseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), list) ||
        !list.IsArray())
        return sellIds;
    for (const Value& entry : list.Elements())
        if (entry.IsNumber() && entry.AsInt(0) > 0)
            sellIds.push_back(entry.AsInt());
    return sellIds;
}

void SavePurchases(const std::vector<int>& sellIds)
{
    Value list = Value::MakeArray();
    for (int sellId : sellIds)
        list.Append(Value::MakeNumber(sellId));
    const std::string text = ToJson(list);
    SavePreferences(std::vector<uint8_t>(text.begin(), text.end()), kPurchasesKey, false, false);
}

bool PurchasesAreGranted()
{
    if (!qf::Platform::IsInitialized())
        return true;
    qf::CString value = qf::StringToCString(
        qf::Platform::GetPlatform()->GetApplicationPropertyString(qf::StringFromCString("StoreGrant")));
    return !(value.size() == 1 && value[0] == '0');
}

int AnswerLater(int event, Value data)
{
    const int requestId = CoreController::Get().getNextRequestId();
    MTX_Events_Send_Delayed(event, requestId, data, true);
    return requestId;
}

Value ResultCodeAnswer(int sellId, int code)
{
    Value answer = Value::MakeDictionary();
    if (sellId)
        answer.SetNumber("itemSellId", sellId);
    answer.SetText("resultCode", std::to_string(code));
    return answer;
}

} // namespace

Value MTXProductToValue(const MTXProduct& product)
{
    Value value = Value::MakeDictionary();
    value.SetNumber("m_iSellId", product.m_iSellId);
    value.SetNumber("m_dItemPrice", product.m_dItemPrice);
    value.SetNumber("m_iPackSize", product.m_iPackSize);
    value.Set("m_bGranted", Value::MakeBool(product.m_bGranted));
    value.Set("m_bFreeItem", Value::MakeBool(product.m_bFreeItem));
    value.Set("m_bDownlodable", Value::MakeBool(product.m_bDownlodable));
    value.Set("m_bItemNew", Value::MakeBool(product.m_bItemNew));
    value.Set("m_bConsumable", Value::MakeBool(product.m_bConsumable));
    value.SetText("m_Title", product.m_Title);
    value.SetText("m_Desc", product.m_Desc);
    value.SetText("m_Version", product.m_Version);
    value.SetText("m_ProdIdentifier", product.m_ProdIdentifier);
    value.SetText("m_Category", product.m_Category);
    value.SetText("m_LocalCurrency", product.m_LocalCurrency);
    value.SetText("m_LocalizedPrice", product.m_LocalizedPrice);
    value.SetText("m_CurrencySymbol", product.m_CurrencySymbol);
    value.SetText("m_BinPackURL", product.m_BinPackURL);
    value.Set("m_BinPack", Value::MakeData(product.m_BinPack));
    return value;
}

MTXProduct MTXProductFromValue(const Value& value)
{
    MTXProduct product;
    product.m_iSellId = IntOf(value.Find("m_iSellId"));
    if (const Value* price = value.Find("m_dItemPrice"))
        product.m_dItemPrice = std::isfinite(price->AsNumber()) ? price->AsNumber() : 0;
    product.m_iPackSize = IntOf(value.Find("m_iPackSize"));
    product.m_bGranted = BoolField(value, "m_bGranted");
    product.m_bFreeItem = BoolField(value, "m_bFreeItem");
    product.m_bDownlodable = BoolField(value, "m_bDownlodable");
    product.m_bItemNew = BoolField(value, "m_bItemNew");
    product.m_bConsumable = BoolField(value, "m_bConsumable");
    product.m_Title = value.TextOf("m_Title");
    product.m_Desc = value.TextOf("m_Desc");
    product.m_Version = value.TextOf("m_Version");
    product.m_ProdIdentifier = value.TextOf("m_ProdIdentifier");
    product.m_Category = value.TextOf("m_Category");
    product.m_LocalCurrency = value.TextOf("m_LocalCurrency");
    product.m_LocalizedPrice = value.TextOf("m_LocalizedPrice");
    product.m_CurrencySymbol = value.TextOf("m_CurrencySymbol");
    product.m_BinPackURL = value.TextOf("m_BinPackURL");
    if (const Value* pack = value.Find("m_BinPack"); pack && pack->GetKind() == Value::Kind::Data)
        product.m_BinPack = pack->AsData();
    return product;
}

// The products in the file's order, and by sell id for the core.
struct DefaultZorbStore::Catalogue {
    std::vector<MTXProduct> m_Ordered;
    std::map<std::string, MTXProduct> m_BySellId;
    // The products whose purchase the catalogue's "purchase" answers
    // otherwise: "not found" (the store's code -4444) or "held" (no answer
    // until ReleaseHeldPurchases).
    std::map<int, std::string> m_PurchaseAnswers;
};

DefaultZorbStore::DefaultZorbStore() = default;
DefaultZorbStore::~DefaultZorbStore() = default;

std::map<std::string, MTXProduct>* DefaultZorbStore::mtxProdsList()
{
    return m_Catalogue ? &m_Catalogue->m_BySellId : nullptr;
}

void DefaultZorbStore::SetStoreFolder(std::string folder)
{
    m_Folder = std::move(folder);
    m_Catalogue.reset();
}

void DefaultZorbStore::LoadProductsData()
{
    LoadCatalogue();
}

void DefaultZorbStore::LoadCatalogue()
{
    m_Catalogue.reset();
    std::optional<Value::Bytes> text = ReadStoreFile(m_Folder + "/products.json");
    Value root;
    if (!text || !ParseJson(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), root) ||
        !root.Find("products") || !root.Find("products")->IsArray()) {
        PRINT_LOG("The local store has no catalogue at " + m_Folder);
        return;
    }
    auto catalogue = std::make_unique<Catalogue>();
    for (const Value& entry : root.Find("products")->Elements()) {
        MTXProduct product;
        product.m_iSellId = IntOf(entry.Find("sellId"));
        // Sell ids are the catalogue's keys: a product without one, or a
        // second one under the same id, is left out.
        if (product.m_iSellId <= 0 || catalogue->m_BySellId.count(std::to_string(product.m_iSellId)))
            continue;
        if (const Value* price = entry.Find("price"); price && std::isfinite(price->AsNumber()))
            product.m_dItemPrice = price->AsNumber();
        product.m_bFreeItem = BoolField(entry, "free");
        product.m_bDownlodable = BoolField(entry, "downloadable");
        product.m_bItemNew = BoolField(entry, "new");
        product.m_bConsumable = BoolField(entry, "consumable");
        product.m_Title = TextField(entry, "title");
        product.m_Desc = TextField(entry, "description");
        product.m_Version = TextField(entry, "version");
        product.m_ProdIdentifier = TextField(entry, "productIdentifier");
        product.m_Category = TextField(entry, "category");
        product.m_LocalCurrency = TextField(entry, "localCurrency");
        product.m_LocalizedPrice = TextField(entry, "localizedPrice");
        product.m_CurrencySymbol = TextField(entry, "currencySymbol");
        const std::string pack = entry.TextOf("pack");
        // A pack is a file of the store's own folder, never a path out of it.
        if (!pack.empty() && pack.find('/') == std::string::npos && pack != "." && pack != "..") {
            product.m_BinPackURL = pack;
            if (std::optional<Value::Bytes> bytes = ReadStoreFile(m_Folder + "/" + pack)) {
                product.m_BinPack = std::move(*bytes);
                product.m_iPackSize = int(product.m_BinPack.size());
            } else {
                PRINT_LOG("The local store's pack " + pack + " cannot be read");
            }
        }
        const std::string purchaseAnswer = entry.TextOf("purchase");
        if (purchaseAnswer == "not found" || purchaseAnswer == "held")
            catalogue->m_PurchaseAnswers[product.m_iSellId] = purchaseAnswer;
        catalogue->m_BySellId[std::to_string(product.m_iSellId)] = product;
        catalogue->m_Ordered.push_back(std::move(product));
    }
    m_Catalogue = std::move(catalogue);
}

int DefaultZorbStore::GetAllMTXItems(bool loadDescriptionPacks)
{
    if (!m_Catalogue)
        LoadCatalogue();
    if (!m_Catalogue)
        return AnswerLater(Event_GetAvailableItemsError, ResultCodeAnswer(0, kStoreUnavailable));
    const std::vector<int> purchases = LoadPurchases();
    Value products = Value::MakeArray();
    std::string sellIds;
    for (const MTXProduct& product : m_Catalogue->m_Ordered)
        sellIds += (sellIds.empty() ? "" : ", ") + std::to_string(product.m_iSellId);
    // A run's log shows what the game was offered.
    PRINT_LOG("The local store answers its catalogue: " + std::to_string(m_Catalogue->m_Ordered.size()) +
              " products (" + sellIds + ")");
    for (MTXProduct product : m_Catalogue->m_Ordered) {
        product.m_bGranted =
            std::find(purchases.begin(), purchases.end(), product.m_iSellId) != purchases.end();
        if (!loadDescriptionPacks)
            product.m_BinPack.clear();
        products.Append(MTXProductToValue(product));
    }
    return AnswerLater(Event_GetAvailableItemsDone, std::move(products));
}

int DefaultZorbStore::PurchaseMTXItem(int sellId)
{
    if (!m_Catalogue)
        LoadCatalogue();
    if (!m_Catalogue)
        return AnswerLater(Event_PurchaseItemError, ResultCodeAnswer(sellId, kStoreUnavailable));
    auto found = m_Catalogue->m_BySellId.find(std::to_string(sellId));
    if (found == m_Catalogue->m_BySellId.end())
        return AnswerLater(Event_PurchaseItemError, ResultCodeAnswer(sellId, -1));
    if (const auto answer = m_Catalogue->m_PurchaseAnswers.find(sellId); answer != m_Catalogue->m_PurchaseAnswers.end()) {
        if (answer->second == "not found")
            return AnswerLater(Event_PurchaseItemError, ResultCodeAnswer(sellId, kProductNotFound));
        // Held: the request is live but answered only when released.
        const int requestId = CoreController::Get().getNextRequestId();
        m_HeldPurchases.emplace_back(requestId, sellId);
        PRINT_LOG("The local store holds the purchase of " + std::to_string(sellId));
        return requestId;
    }
    return AnswerPurchase(CoreController::Get().getNextRequestId(), sellId);
}

int DefaultZorbStore::AnswerPurchase(int requestId, int sellId)
{
    const auto found = m_Catalogue->m_BySellId.find(std::to_string(sellId));
    const bool granted = PurchasesAreGranted();
    ++m_Transactions;
    Value answer = Value::MakeDictionary();
    answer.SetNumber("itemSellId", sellId);
    answer.Set("granted", Value::MakeBool(granted));
    answer.SetText("receipt", "local-receipt-" + std::to_string(sellId) + "-" + std::to_string(m_Transactions));
    answer.SetText("transactionId", "local-" + std::to_string(m_Transactions));
    if (!granted)
        answer.SetText("resultCode", "-1");
    // What is owned for good can be restored; spent currency cannot.
    if (granted && !found->second.m_bConsumable) {
        std::vector<int> purchases = LoadPurchases();
        if (std::find(purchases.begin(), purchases.end(), sellId) == purchases.end()) {
            purchases.push_back(sellId);
            SavePurchases(purchases);
        }
    }
    MTX_Events_Send_Delayed(Event_PurchaseItemDone, requestId, answer, true);
    return requestId;
}

int DefaultZorbStore::ReleaseHeldPurchases()
{
    std::vector<std::pair<int, int>> held;
    held.swap(m_HeldPurchases);
    for (const auto& [requestId, sellId] : held)
        AnswerPurchase(requestId, sellId);
    return int(held.size());
}

int DefaultZorbStore::RestoreMTXItems()
{
    const std::vector<int> purchases = LoadPurchases();
    if (purchases.empty())
        return AnswerLater(Event_RestoreItemsDone, Value());
    Value restored = Value::MakeArray();
    for (int sellId : purchases) {
        Value entry = Value::MakeDictionary();
        entry.SetNumber("itemSellId", sellId);
        entry.Set("granted", Value::MakeBool(true));
        restored.Append(std::move(entry));
    }
    return AnswerLater(Event_RestoreItemsDone, std::move(restored));
}

IZorbStore& ZorbStore()
{
    static DefaultZorbStore s_Default;
    IZorbStore* store = s_Store.load();
    return store ? *store : s_Default;
}

void SetZorbStore(IZorbStore* store)
{
    s_Store = store;
}

bool IsZorbStoreInstalled()
{
    return s_Store != nullptr;
}

int GetAllMTXItems(bool loadDescriptionPacks)
{
    return ZorbStore().GetAllMTXItems(loadDescriptionPacks);
}

int PurchaseMTXItem(int sellId)
{
    return ZorbStore().PurchaseMTXItem(sellId);
}

int RestoreMTXItems()
{
    return ZorbStore().RestoreMTXItems();
}

namespace {

// The answer's list itself, not a copy: a catalogue's list is most of a
// large answer, and the event hands it on by reference.
const Value& ListAt(const Value& answer, const char* key)
{
    static const Value s_NoList = Value::MakeArray();
    const Value* list = answer.Find(key);
    return list && list->IsArray() ? *list : s_NoList;
}

} // namespace

void IZorbStore::FillItems(const Value& answer, int requestId)
{
    MTX_Events_Send(Event_GetAvailableItemsDone, requestId, ListAt(answer, "items"));
}

void IZorbStore::UpdateGrantStatus(int state, const Value& answer, int requestId, Value& restored)
{
    Value grant = Value::MakeDictionary();
    grant.SetText("itemSellId", CheckNullString(answer.Find("itemSellId")));
    grant.SetText("granted", CheckNullString(answer.Find("granted")));
    if (state == MTX_STATE_RESTOREITEMS) {
        if (!restored.IsArray())
            restored = Value::MakeArray();
        restored.Append(std::move(grant));
        return;
    }
    MTX_Events_Send(Event_PurchaseItemDone, requestId, grant);
}

void IZorbStore::UpdatePurchasedStatus(const Value&, bool, int) {}

void IZorbStore::FilterAndSendCategories(const Value& answer, int requestId)
{
    MTX_Events_Send(Event_GetCategoriesDone, requestId, ListAt(answer, "categories"));
}

void IZorbStore::SetDescriptorPacks(const Value& packs, int requestId)
{
    for (const auto& [url, pack] : packs.Entries())
        if (const Value* content = pack.Find("content"); content && content->GetKind() == Value::Kind::Data)
            SetDescPack(content->AsData(), url);
    Value products = Value::MakeArray();
    if (const std::map<std::string, MTXProduct>* list = mtxProdsList())
        for (const auto& entry : *list)
            products.Append(MTXProductToValue(entry.second));
    MTX_Events_Send(Event_GetAvailableItemsDone, requestId, products);
}

void IZorbStore::requestProductData(int requestId, const std::vector<std::string>& badges,
                                    const std::vector<std::string>&)
{
    MTX_Events_Send(Event_GetStoreBadgesCountDone, requestId, Value::MakeText(std::to_string(badges.size())));
}

} // namespace zorb
