/*
 * Holds the process's one catalogue state and moves it to and from its cache file. A save archives
 * a list of user info, catalogue and badges, and a load takes them back by the same positions, the
 * user info going to a state of its own outside the catalogue's. A save writes whatever is in
 * memory, so a run has to load first or it replaces the stored user info with an empty one. The
 * store's clock is kept here as well, replaceable by tests.
 */
#include "zorb/store/MTXCatalogue.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/wire/CoreUserInfoStore.h"

#include <ctime>
#include <filesystem>
#include <mutex>

namespace zorb {

namespace {

std::function<double()>& StoreClock()
{
    static std::function<double()> clock;
    return clock;
}

std::string CachePath(const char* name)
{
    return GetPreferenceFolder(false) + "/" + name;
}

// An undecodable cache is kept beside for the log: the next save would
// otherwise replace the only copy of the user's ids.
void KeepDamagedCache()
{
    // With an error code the rename doesn't throw; if it fails, the log line just leaves out the
    // name of the copy.
    std::error_code error;
    std::filesystem::rename(CachePath(kProductsCacheKey), CachePath(kDamagedProductsCacheName), error);
    PRINT_LOG(std::string("Exception unarchiving products data") +
              (error ? "" : std::string("; kept as ") + kDamagedProductsCacheName));
}

Value EncodeBadges(const std::map<std::string, std::vector<std::string>>& badges)
{
    Value out = Value::MakeDictionary();
    for (const auto& [key, sellIds] : badges) {
        Value list = Value::MakeArray();
        for (const std::string& sellId : sellIds)
            list.Append(Value::MakeText(sellId));
        out.Set(key, std::move(list));
    }
    return out;
}

std::map<std::string, std::vector<std::string>> DecodeBadges(const Value& archived)
{
    std::map<std::string, std::vector<std::string>> badges;
    for (const auto& [key, list] : archived.Entries()) {
        // Makes the entry before looking at the list, so a key whose list holds nothing usable
        // comes back with an empty one.
        std::vector<std::string>& sellIds = badges[key];
        for (const Value& sellId : list.Elements())
            if (sellId.IsText() || sellId.IsNumber())
                sellIds.push_back(CheckNullString(&sellId));
    }
    return badges;
}

} // namespace

MTXCatalogueState& mtxCatalogue()
{
    // Never deleted, so it can still be used while the process shuts down. A reset assigns into
    // the same object, which keeps references to it valid.
    static MTXCatalogueState* state = new MTXCatalogueState;
    return *state;
}

void ResetMTXCatalogue()
{
    mtxCatalogue() = MTXCatalogueState();
}

double StoreNow()
{
    if (const std::function<double()>& clock = StoreClock())
        return clock();
    return static_cast<double>(std::time(nullptr));
}

void SetStoreClock(std::function<double()> clock)
{
    StoreClock() = std::move(clock);
}

void CheckMTXProductsList()
{
    if (!mtxCatalogue().mtxProdsList)
        mtxCatalogue().mtxProdsList.emplace();
}

void LoadProductsData()
{
    PRINT_LOG("Loading products data...");
    const std::optional<std::vector<uint8_t>> bytes = LoadPreferences(kProductsCacheKey, false);
    if (!bytes || bytes->empty())
        return;
    Value list;
    if (!UnarchiveValue(bytes->data(), bytes->size(), list)) {
        KeepDamagedCache();
        return;
    }
    if (!list.IsArray() || list.Size() < 3)
        return;
    MTXCatalogueState& state = mtxCatalogue();
    // Decoded aside first: if the entry isn't a user info, the live one stays, while the catalogue
    // and badges are still taken from the file.
    CoreUserInfo info;
    if (DecodeCoreUserInfo(*list.At(0), info))
        mtxUserInfo() = std::move(info);
    state.mtxProdsList = DecodeCatalogue(*list.At(1));
    state.m_BadgesDict = DecodeBadges(*list.At(2));
    PRINT_LOG("Loading Products Data: user id " + mtxUserInfo().m_VNUID + ", " +
              std::to_string(state.mtxProdsList->size()) + " products");
}

std::vector<uint8_t> PrepareProductsData()
{
    MTXCatalogueState& state = mtxCatalogue();
    CheckMTXProductsList();
    if (!state.m_CategoriesList)
        state.m_CategoriesList.emplace();
    // LoadProductsData reads these entries by position, 0 to 2, so their order is the file's
    // format.
    Value list = Value::MakeArray();
    list.Append(EncodeCoreUserInfo(mtxUserInfo()));
    list.Append(EncodeCatalogue(*state.mtxProdsList));
    list.Append(EncodeBadges(state.m_BadgesDict));
    return ArchiveValue(list);
}

bool SaveProductsData()
{
    PRINT_LOG("Saving Products Data... Start");
    const std::vector<uint8_t> bytes = PrepareProductsData();
    // The user info inside carries the user's ids and sealed password: the
    // file is the user's alone from the moment it is made.
    const bool saved = !bytes.empty() && SavePreferences(bytes, kProductsCacheKey, false, false, true);
    PRINT_LOG(saved ? "Saving Products Data... Done" : "Saving Products Data... Failed");
    return saved;
}

} // namespace zorb
