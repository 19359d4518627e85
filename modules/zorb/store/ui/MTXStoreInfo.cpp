// The store screens' record and the saved item states.
#include "zorb/store/ui/MTXStoreInfo.h"

#include "zorb/core/BannerArchive.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/store/MTXRecords.h"
#include "zorb/store/ui/MTXStoreController.h"
#include "zorb/wire/LinkRouter.h"

#include "qf/LogBuffer.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace zorb {

namespace {

// Holds the record behind the open store screens and moves it between memory, the saved state file
// and a keyed archive. An info built the normal way reads the file's states, answers status
// queries from the state map, the version map and the item list together, and writes the states
// back when it is released. A decoded info is plain and does neither. One process-wide pointer
// holds the open info: SetMTXStoreInfo changes it and mtxStoreInfo reads it. Links from a server
// pass the scheme and path check before they are opened.
qf::log::LogBuffer s_StoreLog("zorb", nullptr, true, false);

// Never destroyed with the process's statics: a store still open then is
// released by its controller, which may outlive this holder otherwise.
MTXStoreInfo*& OpenInfo()
{
    static MTXStoreInfo* info = nullptr;
    return info;
}

// The whole text has to be a number: "3" gives 3, while "", " 3", "3x" and a number too large for
// int all give 0, which is kItemStateNone. A damaged entry therefore reads as an item without a
// state instead of failing the load.
int ParseState(const std::string& text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

Value ToDictionary(const std::map<std::string, std::string>& entries)
{
    Value dictionary = Value::MakeDictionary();
    for (const auto& [key, text] : entries)
        dictionary.SetText(key, text);
    return dictionary;
}

// Adds to the map without clearing it, so a caller that needs exactly the dictionary's entries
// must pass an empty map. A null or a value of another kind leaves the map as it was, which lets
// callers pass a lookup's result straight in.
void FromDictionary(const Value* dictionary, std::map<std::string, std::string>& entries)
{
    if (!dictionary || !dictionary->IsDictionary())
        return;
    for (const auto& [key, value] : dictionary->Entries())
        if (value.IsText())
            entries[key] = value.AsText();
}

// The game's own store pages that a server's link may open.
bool IsStorePath(const std::string& path)
{
    // The comparison is exact and case-sensitive: "store/specials" passes, "store/specials/" and
    // "Store/specials" do not. A new page must be listed here before a link can reach it.
    static const char* const kPaths[] = {"store/specials", "store/zebcoins", "store/lifepoints"};
    return std::any_of(std::begin(kPaths), std::end(kPaths), [&](const char* allowed) { return path == allowed; });
}

} // namespace

MTXStoreInfo::MTXStoreInfo()
{
    LoadStatusData();
}

MTXStoreInfo::~MTXStoreInfo()
{
    // The flag is false only for infos built through Plain. Without this test, releasing a decoded
    // info would write its archived states over the file.
    if (m_SavesStates)
        SaveStatusData();
}

void MTXStoreInfo::LoadStatusData()
{
    const std::optional<std::vector<uint8_t>> bytes = LoadPreferences(kItemStateFile, false);
    if (!bytes || bytes->empty())
        return;
    // Decoded into locals and moved into the members only on success, so a file that cannot be
    // read leaves the current maps untouched.
    std::map<std::string, std::string> states;
    std::map<std::string, std::string> versions;
    if (!DecodeItemStates(*bytes, states, versions)) {
        PrintLog("Exception unarchiving 'itemState'");
        return;
    }
    mtxItemState = std::move(states);
    mtxItemVersion = std::move(versions);
}

bool MTXStoreInfo::SaveStatusData() const
{
    const std::vector<uint8_t> bytes = EncodeItemStates(mtxItemState, mtxItemVersion);
    // An empty encoding counts as a failure and is not written, so the file of the last save stays
    // in place.
    if (bytes.empty())
        return false;
    // Written whole beside the old file and put over it: a crash keeps the
    // states of the last save.
    return SavePreferences(bytes, kItemStateFile, false, false);
}

// This query can write: a granted item without an entry gets one through updateItemStatus. The
// three lookups come first because the answer depends on the stored state, the stored version and
// the catalogue's product together.
int MTXStoreInfo::getItemStatus(int sellId)
{
    const std::string key = std::to_string(sellId);
    const auto stored = mtxItemState.find(key);
    const auto version = mtxItemVersion.find(key);
    const MTXProduct* product = findItem(sellId);
    if (stored == mtxItemState.end()) {
        // Without a listed product nothing tells whether the item was granted, so it reads as
        // kItemStateNone and nothing is stored.
        if (product && product->m_bGranted) {
            updateItemStatus(sellId, kItemStateOwned);
            return kItemStateOwned;
        }
        return kItemStateNone;
    }
    const int state = ParseState(stored->second);
    // With state "3" and version "1.0" stored, a catalogue version of "1.1" gives kItemStateOwned,
    // and an equal version gives kItemStateInstalled. When the stored version or the product is
    // missing there is nothing to compare, and the stored state stands.
    if (state == kItemStateInstalled && version != mtxItemVersion.end() && product &&
        product->m_Version != version->second)
        return kItemStateOwned;
    return state;
}

// Changes memory only; the file follows when SaveStatusData runs, at the latest on the release of
// an info that saves.
void MTXStoreInfo::updateItemStatus(int sellId, int state)
{
    const std::string key = std::to_string(sellId);
    const MTXProduct* product = findItem(sellId);
    // A consumable never stays installed, so a request to store 3 is turned into 1. This needs the
    // product in the list: for an unlisted id the 3 is stored as given.
    if (state == kItemStateInstalled && product && product->m_bConsumable)
        state = kItemStateConsumed;
    mtxItemState[key] = std::to_string(state);
    // When there is no version to record, an earlier entry stays, and getItemStatus goes on
    // comparing against it.
    if (product && !product->m_Version.empty())
        mtxItemVersion[key] = product->m_Version;
}

int MTXStoreInfo::findItemIndex(int sellId) const
{
    if (!mtxItemsList)
        return -1;
    // A linear search that stops at the first match, so of two entries with the same sell id only
    // the earlier is ever found.
    for (size_t i = 0; i < mtxItemsList->size(); ++i)
        if ((*mtxItemsList)[i].m_iSellId == sellId)
            return static_cast<int>(i);
    return -1;
}

// The pointer goes into the item list's own storage: writes through it change the list, and it
// dangles once the list is replaced or grows.
MTXProduct* MTXStoreInfo::findItem(int sellId)
{
    const int index = findItemIndex(sellId);
    return index < 0 ? nullptr : &(*mtxItemsList)[static_cast<size_t>(index)];
}

std::vector<std::string> MTXStoreInfo::getDownloadedItemsList() const
{
    std::vector<std::string> installed;
    // Uses the stored state, not getItemStatus, so an installed item with a newer catalogue
    // version is still listed. The keys are texts and sort as such: "1101" comes before "99".
    for (const auto& [key, state] : mtxItemState)
        if (ParseState(state) == kItemStateInstalled)
            installed.push_back(key);
    return installed;
}

std::string MTXStoreInfo::getString(const std::string& key) const
{
    const MTXStoreController* controller = OpenMTXStoreController();
    return controller ? controller->getString(key).value_or(std::string()) : std::string();
}

std::string MTXStoreInfo::getImageName(const std::string& key) const
{
    const MTXStoreController* controller = OpenMTXStoreController();
    return controller ? controller->getImageName(key).value_or(std::string()) : std::string();
}

bool IsStoreLinkAllowed(const std::string& url)
{
    const size_t separator = url.find("://");
    if (separator == std::string::npos || separator == 0)
        return false;
    std::string scheme = url.substr(0, separator);
    // Schemes are compared in lower case, so "HTTPS" passes as well. The unsigned char parameter
    // matters because tolower is undefined for negative char values.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme == "http" || scheme == "https")
        return url.size() > separator + 3;
    const int sellId = GetAppSellIdImmediate();
    const int productId = GetAppProductIdImmediate();
    const bool own = (sellId > 0 && scheme == "vn" + std::to_string(sellId)) ||
                     (productId > 0 && scheme == "vn" + std::to_string(productId));
    return own && IsStorePath(url.substr(separator + 3));
}

bool MTXStoreInfo::launchURL(const std::string& url) const
{
    if (!IsStoreLinkAllowed(url)) {
        s_StoreLog.GetStream() << "Store link dropped: " << url << "\n";
        return false;
    }
    return OpenURLFromZORB(url);
}

std::vector<uint8_t> EncodeItemStates(const std::map<std::string, std::string>& states,
                                      const std::map<std::string, std::string>& versions)
{
    // The order is the format: DecodeItemStates reads the states at index 0 and the versions at
    // index 1.
    Value root = Value::MakeArray();
    root.Append(ToDictionary(states));
    root.Append(ToDictionary(versions));
    return ArchiveValue(root);
}

bool DecodeItemStates(const std::vector<uint8_t>& bytes, std::map<std::string, std::string>& states,
                      std::map<std::string, std::string>& versions)
{
    states.clear();
    versions.clear();
    Value root;
    if (!UnarchiveValue(bytes.data(), bytes.size(), root) || !root.IsArray())
        return false;
    // Once the root is an array the decoding succeeds; a part that is not a dictionary just leaves
    // its map empty.
    FromDictionary(root.At(0), states);
    FromDictionary(root.At(1), versions);
    return true;
}

Value EncodeMTXStoreInfo(const MTXStoreInfo& info)
{
    Value archived = Value::MakeDictionary();
    archived.Set("mtxItemState", ToDictionary(info.mtxItemState));
    archived.Set("mtxItemVersion", ToDictionary(info.mtxItemVersion));
    // Leaving the key out keeps "no list yet" apart from "a list with no items", which is archived
    // as an empty array.
    if (info.mtxItemsList) {
        Value items = Value::MakeArray();
        for (const MTXProduct& item : *info.mtxItemsList)
            items.Append(EncodeMTXProduct(item));
        archived.Set("mtxItemsList", std::move(items));
    }
    Value categories = Value::MakeArray();
    for (const MTXCategory& category : info.mtxCatsList)
        categories.Append(EncodeMTXCategory(category));
    archived.Set("mtxCatsList", std::move(categories));
    Value thumbs = Value::MakeArray();
    for (const Banner& thumb : info.mtxThumbsList)
        thumbs.Append(ArchiveBanner(thumb));
    archived.Set("mtxThumbsList", std::move(thumbs));
    // TickerListToValue wraps its array in a dictionary under "tickers". Only the inner array is
    // archived, and the decoder puts the wrapper back before it calls ReadTickerList.
    Value tickers = TickerListToValue(info.mtxTickerList);
    archived.Set("mtxTickerList", tickers.Find("tickers") ? *tickers.Find("tickers") : Value::MakeArray());
    if (info.mtxBanner)
        archived.Set("mtxBanner", ArchiveBanner(*info.mtxBanner));
    archived.SetText("m_LangCode", info.m_LangCode);
    archived.SetText("m_CurrCat", info.m_CurrCat);
    Value visited = Value::MakeArray();
    for (const std::string& category : info.m_VisitedCats)
        visited.Append(Value::MakeText(category));
    archived.Set("m_VisitedCats", std::move(visited));
    return archived;
}

std::unique_ptr<MTXStoreInfo> DecodeMTXStoreInfo(const Value& archived)
{
    if (!archived.IsDictionary())
        return nullptr;
    auto info = std::make_unique<MTXStoreInfo>(MTXStoreInfo::Plain{});
    // Gives null both for a missing key and for a value of another kind, so each list below has
    // one test. The pointer refers into the archived value and is good only as long as that lives.
    auto list = [&](const char* key) -> const Value::ArrayType* {
        const Value* value = archived.Find(key);
        return value && value->IsArray() ? &value->Elements() : nullptr;
    };
    FromDictionary(archived.Find("mtxItemState"), info->mtxItemState);
    FromDictionary(archived.Find("mtxItemVersion"), info->mtxItemVersion);
    if (const Value::ArrayType* items = list("mtxItemsList")) {
        // Created before the elements are read, so an archived list that is empty, or whose
        // elements are all dropped, comes back as present and empty.
        info->mtxItemsList.emplace();
        for (const Value& element : *items) {
            MTXProduct item;
            if (DecodeMTXProduct(element, item))
                info->mtxItemsList->push_back(std::move(item));
        }
    }
    if (const Value::ArrayType* categories = list("mtxCatsList")) {
        for (const Value& element : *categories) {
            MTXCategory category;
            if (DecodeMTXCategory(element, category))
                info->mtxCatsList.push_back(std::move(category));
        }
    }
    if (const Value::ArrayType* thumbs = list("mtxThumbsList")) {
        for (const Value& element : *thumbs)
            if (element.IsDictionary())
                info->mtxThumbsList.push_back(UnarchiveBanner(element));
    }
    if (const Value::ArrayType* tickers = list("mtxTickerList")) {
        // Only ticker records: anything else in the list is dropped.
        Value records = Value::MakeArray();
        for (const Value& element : *tickers)
            if (element.IsDictionary())
                records.Append(element);
        Value answer = Value::MakeDictionary();
        answer.Set("tickers", std::move(records));
        info->mtxTickerList = ReadTickerList(answer);
    }
    if (const Value* banner = archived.Find("mtxBanner"); banner && banner->IsDictionary())
        info->mtxBanner = UnarchiveBanner(*banner);
    if (const Value* language = archived.Find("m_LangCode"); language && language->IsText())
        info->m_LangCode = language->AsText();
    if (const Value* current = archived.Find("m_CurrCat"); current && current->IsText())
        info->m_CurrCat = current->AsText();
    if (const Value::ArrayType* visited = list("m_VisitedCats")) {
        for (const Value& element : *visited)
            if (element.IsText())
                info->m_VisitedCats.push_back(element.AsText());
    }
    return info;
}

MTXStoreInfo* mtxStoreInfo()
{
    return OpenInfo();
}

void SetMTXStoreInfo(std::unique_ptr<MTXStoreInfo> info)
{
    // Taken out first: the old one's save may log through the hooks.
    std::unique_ptr<MTXStoreInfo> old(OpenInfo());
    OpenInfo() = nullptr;
    // The old info's destructor may save here, and mtxStoreInfo() answers null while it runs.
    // Passing a null info ends in that same closed state.
    old.reset();
    OpenInfo() = info.release();
}

} // namespace zorb
