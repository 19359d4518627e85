// The social cache's entries, lifetimes and file. The news feed and badge
// operations are in VNMTX_KOTANDataNews.cpp.
#include "zorb/social/VNMTX_KOTANData.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/ValueArchive.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

namespace zorb {

// Keeps social data between runs as time-stamped entries in maps and single fields, and turns the
// whole into one archive and back. Writers stamp an entry with Now, and most readers go through
// FreshData or FreshSingle, which remove what is older than its lifetime, so a getter may change
// the cache. getFullSocialUserWithNodusIds joins the separate caches into complete users. load and
// save move the archive through the preferences and exchange four switches with functions of the
// core. Nothing here takes a lock, so calls must not overlap on several threads.
VNMTX_KOTANData* g_KOTANData = nullptr;

namespace {

// Held in a function so that the clock exists at its first use, whatever the order in which static
// objects are built. An empty function stands for the system clock.
std::function<double()>& TheClock()
{
    static std::function<double()> clock;
    return clock;
}

// The text's leading integer as the platform's intValue reads it: 0 when it
// does not start with one.
long long IntValueOf(const std::string& text)
{
    // Reading stops at the first character that does not belong to a number: "12ab" gives 12 and
    // "ab" gives 0.
    return std::strtoll(text.c_str(), nullptr, 10);
}

// A whole decimal 32-bit key; false for anything else.
bool IntKeyOf(const std::string& text, int& out)
{
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, out);
    // The whole text has to be used up, and from_chars accepts neither leading spaces nor a plus
    // sign: "12" is taken, "12x", " 12" and "4294967296" are not. After a refusal out may still
    // have been written, so callers use it only when the result is true.
    return error == std::errc() && stop == end && !text.empty();
}

// The data of a fresh entry; an expired one is removed and gives nothing.
template <class Map, class Key>
auto FreshData(Map& map, const Key& key, double lifetime) -> decltype(&map.begin()->second.m_Data)
{
    auto found = map.find(key);
    if (found == map.end())
        return nullptr;
    // Only a greater age expires an entry, so one exactly as old as its lifetime still counts. If
    // the clock was set back the age is negative and the entry counts as fresh.
    if (VNMTX_KOTANData::Now() - found->second.m_UpdateTimeStamp > lifetime) {
        map.erase(found);
        return nullptr;
    }
    // The pointer leads into the map and is good only until the entry is erased, so the getters
    // copy the value at once.
    return &found->second.m_Data;
}

// Does for a single optional entry what FreshData does for a map, with the same limit. The pointer
// is good until the entry is reset or replaced.
template <class T>
const T* FreshSingle(std::optional<TimedEntry<T>>& entry, double lifetime)
{
    if (!entry)
        return nullptr;
    if (VNMTX_KOTANData::Now() - entry->m_UpdateTimeStamp > lifetime) {
        entry.reset();
        return nullptr;
    }
    return &entry->m_Data;
}

// Creates the entry or overwrites it. Storing under a known key therefore replaces the data and
// also starts its lifetime anew.
template <class Map, class Key, class T>
void StoreEntry(Map& map, const Key& key, T data)
{
    auto& entry = map[key];
    entry.m_UpdateTimeStamp = VNMTX_KOTANData::Now();
    entry.m_Data = std::move(data);
}

// The file's form of a time-stamped entry: the cache entry's keyed archive,
// written in place rather than through a copy of its data.
Value EntryValue(double stamp, Value data)
{
    Value archived = Value::MakeDictionary();
    // EntryOf looks for exactly these two names, so changing one of them makes every entry in an
    // existing file unreadable.
    archived.SetNumber("updateTimeStamp", stamp);
    archived.Set("data", std::move(data));
    return archived;
}

template <class T, class Encode>
Value EntryValue(const TimedEntry<T>& entry, Encode encode)
{
    return EntryValue(entry.m_UpdateTimeStamp, encode(entry.m_Data));
}

template <class Map, class Encode>
Value EntriesValue(const Map& map, Encode encode)
{
    Value out = Value::MakeDictionary();
    for (const auto& [key, entry] : map) {
        // The archive's dictionaries have text keys, so an integer key is written in decimal and
        // read back by IntKeyOf. The bound key's type is const int, and without decay_t the
        // comparison with int would fail.
        if constexpr (std::is_same_v<std::decay_t<decltype(key)>, int>)
            out.Set(std::to_string(key), EntryValue(entry, encode));
        else
            out.Set(key, EntryValue(entry, encode));
    }
    return out;
}

Value TextsValue(const std::map<std::string, std::string>& flags)
{
    Value out = Value::MakeDictionary();
    for (const auto& [key, flag] : flags)
        out.SetText(key, flag);
    return out;
}

// Decoding checks every value's kind: a value of another kind reads as the
// field's initial value, an entry of another form is left out.
template <class T, class Decode>
std::optional<TimedEntry<T>> EntryOf(const Value& archived, Decode decode)
{
    // The cache entry's keyed form, read where it stands.
    const Value* stamp = archived.IsDictionary() ? archived.Find("updateTimeStamp") : nullptr;
    const Value* stored = archived.IsDictionary() ? archived.Find("data") : nullptr;
    // The stamp has to be finite: with NaN or positive infinity the age is never greater than a
    // lifetime, and the entry would stay fresh for ever. Data stored as null counts as missing.
    if (!stamp || !stamp->IsNumber() || !std::isfinite(stamp->AsNumber()) || !stored || stored->IsNull())
        return std::nullopt;
    std::optional<T> data = decode(*stored);
    if (!data)
        return std::nullopt;
    return TimedEntry<T>{stamp->AsNumber(), std::move(*data)};
}

template <class Map, class Decode>
void ReadEntries(const Value* archived, Map& map, Decode decode)
{
    using Data = decltype(map.begin()->second.m_Data);
    // Cleared before the archive is looked at, so a missing dictionary, or a value of another
    // kind, empties the map and does not leave the earlier entries in it.
    map.clear();
    if (!archived || !archived->IsDictionary())
        return;
    for (const auto& [key, value] : archived->Entries()) {
        // An entry that cannot be decoded is skipped on its own and the others are still read.
        std::optional<TimedEntry<Data>> entry = EntryOf<Data>(value, decode);
        if (!entry)
            continue;
        if constexpr (std::is_same_v<typename Map::key_type, int>) {
            int id = 0;
            // A key that is not a whole number is dropped. The texts "7" and "07" name the same
            // id, and the one read later wins.
            if (IntKeyOf(key, id))
                map[id] = std::move(*entry);
        } else {
            map[key] = std::move(*entry);
        }
    }
}

// The kind is checked before initWithCoder is called, so only a dictionary is handed to it. An
// empty result makes EntryOf drop the entry.
std::optional<SocialUser> UserOf(const Value& value)
{
    if (!value.IsDictionary())
        return std::nullopt;
    return SocialUser::initWithCoder(value);
}

std::optional<IdentityAvatar> CachedAvatarOf(const Value& value)
{
    if (!value.IsDictionary())
        return std::nullopt;
    return IdentityAvatar::initWithCoder(value);
}

std::optional<IdentityAvatarGallery> GalleryOf(const Value& value)
{
    if (!value.IsDictionary())
        return std::nullopt;
    return IdentityAvatarGallery::initWithCoder(value);
}

std::optional<int> NumberOf(const Value& value)
{
    // The range is tested before the cast, because converting a double that does not fit into an
    // int is undefined. The negated form also refuses NaN, for which both comparisons are false.
    // 2147483647 passes and 2147483648 does not, and a fraction is cut off, so 3.9 gives 3.
    if (!value.IsNumber() || !(value.AsNumber() >= -2147483648.0 && value.AsNumber() < 2147483648.0))
        return std::nullopt;
    return static_cast<int>(value.AsNumber());
}

std::optional<std::string> TextOf(const Value& value)
{
    if (!value.IsText())
        return std::nullopt;
    return value.AsText();
}

std::optional<bool> BoolOf(const Value& value)
{
    // Only a real boolean counts: a stored number 1 gives nothing and is not read as true.
    if (value.GetKind() != Value::Kind::Bool)
        return std::nullopt;
    return value.AsBool();
}

std::optional<Value> DictionaryOf(const Value& value)
{
    if (!value.IsDictionary())
        return std::nullopt;
    return value;
}

// Sell ids are numbers, or decimal texts as some answers give them.
std::optional<int> SellIdOf(const Value& value)
{
    if (value.IsText()) {
        int id = 0;
        // The text "815" and the number 815 give the same id, while "815a" gives none.
        return IntKeyOf(value.AsText(), id) ? std::optional<int>(id) : std::nullopt;
    }
    return NumberOf(value);
}

std::optional<std::vector<int>> SellIdsOf(const Value& value)
{
    if (!value.IsArray())
        return std::nullopt;
    std::vector<int> ids;
    for (const Value& element : value.Elements()) {
        // One unreadable id refuses the whole list. A stored list is thus either complete or not
        // there, and a shortened one cannot pass for everything a user owns.
        std::optional<int> id = SellIdOf(element);
        if (!id)
            return std::nullopt;
        ids.push_back(*id);
    }
    return ids;
}

std::optional<std::string> OptionalText(const Value* value)
{
    return value ? TextOf(*value) : std::nullopt;
}

std::optional<double> OptionalDate(const Value* value)
{
    // Dates are only used to work out ages, and a value that is not finite would make those
    // comparisons meaningless, so it reads as no date.
    if (!value || !value->IsNumber() || !std::isfinite(value->AsNumber()))
        return std::nullopt;
    return value->AsNumber();
}

int CounterOf(const Value* value)
{
    // A missing counter, one of another kind and one outside the int range all read as 0.
    return value ? NumberOf(*value).value_or(0) : 0;
}

std::map<std::string, std::string> FlagsOf(const Value* value)
{
    std::map<std::string, std::string> flags;
    if (!value || !value->IsDictionary())
        return flags;
    // A flag that is not a text is left out, and the others are kept.
    for (const auto& [key, flag] : value->Entries())
        if (flag.IsText())
            flags[key] = flag.AsText();
    return flags;
}

template <class T, class Decode>
std::optional<TimedEntry<T>> OptionalEntry(const Value* value, Decode decode)
{
    return value ? EntryOf<T>(*value, decode) : std::nullopt;
}

// A game info as the game service's answer holds it.
GameInfo GameInfoOf(const Value& value)
{
    // An id that is absent or unreadable becomes 0, so one bad field does not cost the whole game
    // info.
    auto number = [&](const char* key) {
        const Value* found = value.Find(key);
        return found ? SellIdOf(*found).value_or(0) : 0;
    };
    GameInfo info;
    info.m_sellId = number("quobSellId");
    info.m_tarnixPVQId = number("tarnixPVQId");
    info.m_productId = number("quobProductId");
    info.m_bundleId = value.TextOf("bundleId");
    info.m_bundleIdentifier = value.TextOf("bundleIdentifier");
    info.m_title = value.TextOf("title");
    info.m_imageUrl = value.TextOf("pvqIconURL");
    info.m_gameUrl = value.TextOf("gameURL");
    info.m_storeUrl = value.TextOf("storeURL");
    const Value* challengeable = value.Find("challengeable");
    // The number's comparison with zero is handed over as the default, so that an answer can give
    // the flag as a number as well as a boolean.
    info.m_isChallengeable = challengeable && challengeable->AsBool(challengeable->AsNumber() != 0);
    return info;
}

const std::string& SignedInUserId()
{
    return mtxUserInfo().m_VNUID;
}

void PutText(Value& root, const char* key, const std::optional<std::string>& text)
{
    // An unset text leaves its key out of the archive, and loading reads a missing key as unset.
    // An empty text is written, so the two stay apart.
    if (text)
        root.SetText(key, *text);
}

void PutDate(Value& root, const char* key, const std::optional<double>& date)
{
    if (date)
        root.SetNumber(key, *date);
}

} // namespace

void VNMTX_KOTANData::SetClock(std::function<double()> clock)
{
    TheClock() = std::move(clock);
}

double VNMTX_KOTANData::Now()
{
    if (TheClock())
        return TheClock()();
    using namespace std::chrono;
    // Stamps are seconds since the epoch. They are saved and compared again in a later run, so a
    // clock that counts from the start of the device would not do.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void VNMTX_KOTANData::init()
{
    // The fields' initializers are the table's initial values.
    *this = VNMTX_KOTANData();
}

// The names written here have to match those in loadFromData. mSentInvites, mReceivedInvites,
// mInviterAcceptedOrDeclined and mSupportedOrientations are not written, so they last only as long
// as the object in memory.
std::vector<uint8_t> VNMTX_KOTANData::getData() const
{
    Value root = Value::MakeDictionary();
    PutText(root, "vnMobileID", mVNMobileID);
    PutText(root, "encryptedToken", mEncryptedToken);
    PutText(root, "nodusId", mNodusId);
    // An unset list leaves the key out while an empty one is written as an empty array, so a user
    // without friends stays distinct from a list not fetched yet.
    if (mCachedAllFriendsIds) {
        Value ids = Value::MakeArray();
        for (const std::string& id : *mCachedAllFriendsIds)
            ids.Append(Value::MakeText(id));
        root.Set("cachedAllFriendsIds", std::move(ids));
    }
    PutDate(root, "cachedAllFriendsIdsTimeStamp", mCachedAllFriendsIdsTimeStamp);
    // Entries are written with their stamps whatever their age. After a load the readers judge
    // that age again, so expired data in the file does no more than take up space.
    root.Set("avatarGalleries", EntriesValue(mAvatarGalleries, [](const auto& g) { return g.encodeWithCoder(); }));
    root.SetNumber("defaultAvatarGalleryId", mDefaultAvatarGalleryId);
    root.Set("basicUserInfos", EntriesValue(mBasicUserInfos, [](const auto& u) { return u.encodeWithCoder(); }));
    root.Set("avatars", EntriesValue(mAvatars, [](const auto& a) { return a.encodeWithCoder(); }));
    root.Set("userAvatarMap", EntriesValue(mUserAvatarMap, [](int id) { return Value::MakeNumber(id); }));
    root.Set("confluoRuckusMap",
             EntriesValue(mConfluoRuckusMap, [](const std::string& id) { return Value::MakeText(id); }));
    root.Set("isAppUser", EntriesValue(mIsAppUser, [](bool flag) { return Value::MakeBool(flag); }));
    Value feeds = Value::MakeDictionary();
    for (const auto& [id, item] : mNewsFeeds)
        feeds.Set(id, ArchiveNewsFeedContent(item));
    root.Set("newsFeedData", std::move(feeds));
    root.SetNumber("newsFeedBadgeData", mNewsFeedsBadgeCounter);
    PutDate(root, "newsFeedsLastReceivedTime", mNewsFeedsLastReceivedTime);
    root.Set("challengesFeedData", TextsValue(mChallengesFeedsDisplayed));
    root.SetNumber("challengesFeedBadgeData", mChallengesFeedsBadgeCounter);
    root.Set("mustUpdateNewsFeedsLanguage", Value::MakeBool(mMustUpdateNewsFeedsLanguage));
    PutText(root, "cachedNewsFeedLanguage", mCachedNewsFeedLanguage);
    root.SetNumber("invitesBadgeData", mInvitesBadgeCounter);
    // As with the friend ids, only a list that is set is written, even if it is empty, and loading
    // leaves the field unset when the key is missing.
    if (mInvitesCached)
        root.Set("invitesCached", TextsValue(*mInvitesCached));
    root.Set("userProfiles", EntriesValue(mUserProfiles, [](const Value& p) { return p; }));
    root.Set("profileVisibility", EntriesValue(mProfileVisibility, [](int v) { return Value::MakeNumber(v); }));
    PutDate(root, "globalLogoMessageLastUpdatedTime", mGlobalLogoMessageLastUpdatedTime);
    PutDate(root, "gameLogoMessageLastUpdatedTime", mGameLogoMessageLastUpdatedTime);
    root.SetNumber("lastGlobalLogoMessageId", mLastGlobalLogoMessageId);
    if (mGlobalLogoMessages)
        root.Set("globalLogoMessages", *mGlobalLogoMessages);
    if (mGameLogoMessages)
        root.Set("gameLogoMessages", *mGameLogoMessages);
    PutText(root, "cachedLogoMessageLanguage", mCachedLogoMessageLanguage);
    // Each user's sell ids become an array inside the entry's data, the form SellIdsOf expects.
    root.Set("gamesOwned", EntriesValue(mGamesOwned, [](const std::vector<int>& ids) {
                 Value list = Value::MakeArray();
                 for (int id : ids)
                     list.Append(Value::MakeNumber(id));
                 return list;
             }));
    root.Set("gamesInfo", EntriesValue(mGamesInfo, [](const Value& info) { return info; }));
    PutText(root, "lastUIDBySetOwnedGame", mLastUIDBySetOwnedGame);
    auto text = [](const std::string& t) { return Value::MakeText(t); };
    auto flag = [](bool b) { return Value::MakeBool(b); };
    if (mCountryCache)
        root.Set("countryCache", EntryValue(*mCountryCache, text));
    if (mRegistrationCountryCache)
        root.Set("registrationCountryCache", EntryValue(*mRegistrationCountryCache, text));
    if (mVeloraDisabledMessage)
        root.Set("veloraDisabledMessage", ArchiveRegistrationMessage(*mVeloraDisabledMessage));
    if (mVeloraLoginDisabled)
        root.Set("veloraLoginDisabled", EntryValue(*mVeloraLoginDisabled, flag));
    if (mVeloraAutoLoginDisabled)
        root.Set("veloraAutoLoginDisabled", EntryValue(*mVeloraAutoLoginDisabled, flag));
    if (mVeloraUIDisabled)
        root.Set("veloraUIDisabled", EntryValue(*mVeloraUIDisabled, flag));
    if (mVeloraLogoDisabled)
        root.Set("veloraLogoDisabled", EntryValue(*mVeloraLogoDisabled, flag));

    std::vector<uint8_t> bytes = ArchiveValue(root);
    // Sizes only: the root holds the encrypted login token.
    PRINT_LOG("[getData] bytes(" + std::to_string(bytes.size()) + ") kotanData = (" +
              std::to_string(root.Size()) + " keys)");
    return bytes;
}

// Gives false only for bytes that cannot be unarchived or whose root is neither null nor a
// dictionary. That is found out before the first field is assigned, so a failed load leaves the
// cache as it was.
bool VNMTX_KOTANData::loadFromData(const std::vector<uint8_t>& bytes)
{
    Value root;
    if (!UnarchiveValue(bytes.data(), bytes.size(), root) || !(root.IsNull() || root.IsDictionary())) {
        PRINT_LOG("[loadFromData] Exception loading from data!");
        return false;
    }
    // An archive without keys counts as loaded and changes nothing. Once there is a key, most
    // fields whose own key is missing are reset.
    if (root.Size() == 0)
        return true;
    auto find = [&](const char* key) { return root.Find(key); };
    auto text = [](const Value& v) { return TextOf(v); };
    auto flag = [](const Value& v) { return BoolOf(v); };

    mVNMobileID = OptionalText(find("vnMobileID"));
    mEncryptedToken = OptionalText(find("encryptedToken"));
    mNodusId = OptionalText(find("nodusId"));
    mNewsFeeds.clear();
    // An item that is not a dictionary is skipped, and the rest of the feed is still read.
    if (const Value* feeds = find("newsFeedData"); feeds && feeds->IsDictionary())
        for (const auto& [id, item] : feeds->Entries())
            if (item.IsDictionary())
                mNewsFeeds[id] = UnarchiveNewsFeedContent(item);
    mNewsFeedsBadgeCounter = CounterOf(find("newsFeedBadgeData"));
    mChallengesFeedsDisplayed = FlagsOf(find("challengesFeedData"));
    mChallengesFeedsBadgeCounter = CounterOf(find("challengesFeedBadgeData"));
    mInvitesBadgeCounter = CounterOf(find("invitesBadgeData"));
    if (const Value* invites = find("invitesCached"); invites && invites->IsDictionary())
        mInvitesCached = FlagsOf(invites);
    else
        mInvitesCached.reset();
    mGlobalLogoMessageLastUpdatedTime = OptionalDate(find("globalLogoMessageLastUpdatedTime"));
    mGameLogoMessageLastUpdatedTime = OptionalDate(find("gameLogoMessageLastUpdatedTime"));
    mLastGlobalLogoMessageId = CounterOf(find("lastGlobalLogoMessageId"));
    const Value* global = find("globalLogoMessages");
    // Missing messages become an empty dictionary, the state clear also leaves, and not an unset
    // one.
    mGlobalLogoMessages = global && global->IsDictionary() ? *global : Value::MakeDictionary();
    const Value* game = find("gameLogoMessages");
    mGameLogoMessages = game && game->IsDictionary() ? *game : Value::MakeDictionary();
    ReadEntries(find("basicUserInfos"), mBasicUserInfos, UserOf);
    ReadEntries(find("avatars"), mAvatars, CachedAvatarOf);
    ReadEntries(find("avatarGalleries"), mAvatarGalleries, GalleryOf);
    ReadEntries(find("userAvatarMap"), mUserAvatarMap, NumberOf);
    ReadEntries(find("confluoRuckusMap"), mConfluoRuckusMap, text);
    ReadEntries(find("isAppUser"), mIsAppUser, flag);
    ReadEntries(find("userProfiles"), mUserProfiles, DictionaryOf);
    ReadEntries(find("profileVisibility"), mProfileVisibility, NumberOf);
    // A missing key keeps the present id. A value that is there but is no usable number gives -1,
    // the id clear sets.
    if (const Value* id = find("defaultAvatarGalleryId"))
        mDefaultAvatarGalleryId = NumberOf(*id).value_or(-1);
    ReadEntries(find("gamesInfo"), mGamesInfo, DictionaryOf);
    ReadEntries(find("gamesOwned"), mGamesOwned, SellIdsOf);
    mLastUIDBySetOwnedGame = OptionalText(find("lastUIDBySetOwnedGame"));
    mCountryCache = OptionalEntry<std::string>(find("countryCache"), text);
    mRegistrationCountryCache = OptionalEntry<std::string>(find("registrationCountryCache"), text);
    mCachedAllFriendsIds.reset();
    // Elements that are not texts are dropped, but the list is set even if none remain. The reset
    // above is what makes a missing or wrong value read as no list.
    if (const Value* ids = find("cachedAllFriendsIds"); ids && ids->IsArray()) {
        std::vector<std::string> list;
        for (const Value& id : ids->Elements())
            if (id.IsText())
                list.push_back(id.AsText());
        mCachedAllFriendsIds = std::move(list);
    }
    mCachedAllFriendsIdsTimeStamp = OptionalDate(find("cachedAllFriendsIdsTimeStamp"));
    // Without the key the flag keeps its present value, whereas a value that is not a boolean
    // turns it off.
    if (const Value* must = find("mustUpdateNewsFeedsLanguage"))
        mMustUpdateNewsFeedsLanguage = BoolOf(*must).value_or(false);
    mCachedNewsFeedLanguage = OptionalText(find("cachedNewsFeedLanguage"));
    mCachedLogoMessageLanguage = OptionalText(find("cachedLogoMessageLanguage"));
    mNewsFeedsLastReceivedTime = OptionalDate(find("newsFeedsLastReceivedTime"));
    mVeloraDisabledMessage.reset();
    if (const Value* message = find("veloraDisabledMessage"); message && message->IsDictionary())
        mVeloraDisabledMessage = UnarchiveRegistrationMessage(*message);
    mVeloraLoginDisabled = OptionalEntry<bool>(find("veloraLoginDisabled"), flag);
    mVeloraAutoLoginDisabled = OptionalEntry<bool>(find("veloraAutoLoginDisabled"), flag);
    mVeloraUIDisabled = OptionalEntry<bool>(find("veloraUIDisabled"), flag);
    mVeloraLogoDisabled = OptionalEntry<bool>(find("veloraLogoDisabled"), flag);
    PRINT_LOG("[loadFromData] bytes(" + std::to_string(bytes.size()) + ") kotanData = (" +
              std::to_string(root.Size()) + " keys)");
    return true;
}

// Reads the file and then hands the four switches on to the core. False means that there was no
// file or that it could not be read, and in either case nothing is handed on.
bool VNMTX_KOTANData::load()
{
    std::optional<std::vector<uint8_t>> bytes = LoadPreferences(kFileKey, true);
    // No file is reported as a failure, so that start-up writes one at once.
    if (!bytes || !loadFromData(*bytes))
        return false;
    // Passes the stamp along with the flag, which lets the receiver tell an older state from a
    // newer one. A switch that was not in the file causes no call, so its absence is not taken for
    // false.
    auto hand = [](const std::optional<TimedEntry<bool>>& entry, void (*update)(bool, std::optional<double>)) {
        if (entry)
            update(entry->m_Data, entry->m_UpdateTimeStamp);
    };
    hand(mVeloraLoginDisabled, UpdateIfNewer_VeloraLoginDisabled);
    hand(mVeloraAutoLoginDisabled, UpdateIfNewer_VeloraAutoLoginDisabled);
    hand(mVeloraUIDisabled, UpdateIfNewer_VeloraUIDisabled);
    hand(mVeloraLogoDisabled, UpdateIfNewer_VeloraLogoDisabled);
    return true;
}

bool VNMTX_KOTANData::save()
{
    // The switches are fetched before getData builds the archive, so the file gets the core's
    // present state. Fetched later, they would be missing from this save.
    updateVeloraLoginDisabled(IsVeloraLoginDisabled());
    updateVeloraAutoLoginDisabled(IsVeloraAutoLoginDisabled());
    updateVeloraUIDisabled(IsVeloraUIDisabled());
    updateVeloraLogoDisabled(IsVeloraLogoDisabled());
    const std::vector<uint8_t> bytes = getData();
    // An empty result is taken as a failed archive. Returning here leaves the file of the last
    // save in place, where writing nothing over it would lose the whole cache.
    if (bytes.empty()) {
        PRINT_LOG("Data Saving Error -- Key: " + std::string(kFileKey));
        return false;
    }
    return SavePreferences(bytes, kFileKey, true, false);
}

// Resets the fields one by one and not through init, because some of them stay: among others
// mNodusId, the country caches and the four switches keep their values. The next save writes a new
// file with them.
bool VNMTX_KOTANData::clear()
{
    ClearPreferences(kFileKey, true);
    // Emptied and not unset, so the next save still writes the key, with an empty text.
    mEncryptedToken = std::string();
    mCachedAllFriendsIds.reset();
    mCachedAllFriendsIdsTimeStamp.reset();
    mAvatarGalleries.clear();
    mDefaultAvatarGalleryId = -1;
    mBasicUserInfos.clear();
    mAvatars.clear();
    mUserAvatarMap.clear();
    mConfluoRuckusMap.clear();
    mIsAppUser.clear();
    mUserProfiles.clear();
    mProfileVisibility.clear();
    mNewsFeeds.clear();
    mChallengesFeedsDisplayed.clear();
    mInvitesCached = std::map<std::string, std::string>();
    mGlobalLogoMessages = Value::MakeDictionary();
    mGameLogoMessages = Value::MakeDictionary();
    mGamesInfo.clear();
    mGamesOwned.clear();
    mNewsFeedsBadgeCounter = 0;
    mChallengesFeedsBadgeCounter = 0;
    mInvitesBadgeCounter = 0;
    // The counters go to 0, but a message may have the id 0, as updateLastGlobalLogoMessageId
    // shows, so the last id goes to -1.
    mLastGlobalLogoMessageId = -1;
    mInviterAcceptedOrDeclined.reset();
    mGlobalLogoMessageLastUpdatedTime.reset();
    mGameLogoMessageLastUpdatedTime.reset();
    mSentInvites.reset();
    mReceivedInvites.reset();
    return true;
}

// A smaller clearing than clear: friends, user records, profiles, owned games and invitations go,
// while avatars, galleries, game infos, id pairs and the news stay. The file is not touched, so
// what is dropped here remains in it until the next save.
bool VNMTX_KOTANData::clearSessionCache()
{
    mCachedAllFriendsIds.reset();
    mCachedAllFriendsIdsTimeStamp.reset();
    mBasicUserInfos.clear();
    mUserAvatarMap.clear();
    mIsAppUser.clear();
    mUserProfiles.clear();
    mProfileVisibility.clear();
    mGamesOwned.clear();
    mSentInvites.reset();
    mReceivedInvites.reset();
    return true;
}

void VNMTX_KOTANData::setCachedAllFriendsIds(const std::vector<std::string>& ids)
{
    mCachedAllFriendsIds = ids;
    // List and time are set together, because isFriendListStale looks at the time alone.
    mCachedAllFriendsIdsTimeStamp = Now();
}

bool VNMTX_KOTANData::isFriendListStale() const
{
    // A list that was not fetched yet has no time and counts as stale, so a caller needs no
    // separate check for it.
    return !mCachedAllFriendsIdsTimeStamp || Now() - *mCachedAllFriendsIdsTimeStamp > kFriendListLifetime;
}

bool VNMTX_KOTANData::isIdInFriendsList(const std::string& nodusId) const
{
    // The age plays no part here: a stale list still answers until it is replaced or cleared.
    // Without a list nobody is a friend.
    return mCachedAllFriendsIds &&
           std::find(mCachedAllFriendsIds->begin(), mCachedAllFriendsIds->end(), nodusId) !=
               mCachedAllFriendsIds->end();
}

void VNMTX_KOTANData::clearCachedAllFriendsIds()
{
    mCachedAllFriendsIds.reset();
    mCachedAllFriendsIdsTimeStamp.reset();
    clearSentInvites();
    clearReceivedInvites();
}

void VNMTX_KOTANData::updateBasicUserInfoWithSocialUsers(const std::vector<SocialUser>& users)
{
    const std::string& signedIn = SignedInUserId();
    for (const SocialUser& user : users) {
        // The identity id is the map's key. Without this check all users lacking one would
        // overwrite each other under the empty key.
        if (user.nodusId.empty())
            continue;
        StoreEntry(mBasicUserInfos, user.nodusId, user.copyWithZone());
        // Recognises the signed-in user's own record and remembers its identity id, which keeps
        // that record from expiring later. The check for an empty id matters when nobody is signed
        // in: a user without an account id would otherwise match.
        if (!signedIn.empty() && user.vnmobileUserId == signedIn)
            mNodusId = user.nodusId;
    }
}

std::vector<SocialUser> VNMTX_KOTANData::getBasicUserInfoWithNodusIds(const std::vector<std::string>& nodusIds)
{
    // Records come in the order of the request. Missing and expired ones are left out, so the
    // result may be shorter and its places need not match those of the ids.
    std::vector<SocialUser> found;
    found.reserve(nodusIds.size());
    // Read once, so that all records of a request are measured against the same time.
    const double now = Now();
    for (const std::string& id : nodusIds) {
        auto entry = mBasicUserInfos.find(id);
        if (entry == mBasicUserInfos.end())
            continue;
        // The signed-in user's own record never expires.
        if (now - entry->second.m_UpdateTimeStamp > kBasicUserInfoLifetime && !(mNodusId && *mNodusId == id)) {
            mBasicUserInfos.erase(entry);
            continue;
        }
        found.push_back(entry->second.m_Data);
    }
    return found;
}

std::vector<SocialUser> VNMTX_KOTANData::getBasicUserInfoWithConfluoIds(const std::vector<std::string>& confluoIds)
{
    std::unordered_map<std::string, size_t> wanted;
    // emplace keeps the first place of a repeated id: for 5, 7, 5 the id 5 stays at place 0 and
    // its records are returned once.
    for (size_t place = 0; place < confluoIds.size(); ++place)
        wanted.emplace(confluoIds[place], place);
    // In the order of the request, each user id's records by identity id.
    std::vector<std::pair<size_t, std::string>> keys;
    // Records are keyed by identity id, so all of them are searched for the user id. Only their
    // keys are collected here, because getBasicUserInfoWithNodusIds erases expired records and
    // that must not happen during this loop.
    for (const auto& [nodusId, entry] : mBasicUserInfos) {
        const std::string& userId = entry.m_Data.vnmobileUserId;
        // A user id that is empty or reads as 0 is no account, so asking for "0" finds nothing
        // here.
        if (userId.empty() || IntValueOf(userId) == 0)
            continue;
        if (auto place = wanted.find(userId); place != wanted.end())
            keys.emplace_back(place->second, nodusId);
    }
    // Makes the result independent of the map's own order: (1, a), (0, z), (0, c) becomes c, z, a.
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> nodusIds;
    for (auto& key : keys)
        nodusIds.push_back(std::move(key.second));
    return getBasicUserInfoWithNodusIds(nodusIds);
}

void VNMTX_KOTANData::clearBasicUserInfosExceptCurrentUser(const std::optional<SocialUser>& current)
{
    mBasicUserInfos.clear();
    // The map has just been emptied, and storing the current user again gives that record a new
    // stamp.
    if (current)
        updateBasicUserInfoWithSocialUsers({*current});
}

void VNMTX_KOTANData::updateNodusIdFromConfluoId(const std::string& confluoId)
{
    std::optional<std::string> first;
    // Several records may share one user id. Taking the smallest identity id gives the same answer
    // whatever the map's order. If no record matches, mNodusId keeps its value.
    for (const auto& [nodusId, entry] : mBasicUserInfos)
        if (entry.m_Data.vnmobileUserId == confluoId && (!first || nodusId < *first))
            first = nodusId;
    if (first)
        mNodusId = first;
}

// Works in three steps: collect the cached records for both lists of ids and add a blank user for
// each id without one, sort them by display name, then fill every user from the other caches. A
// null list counts as empty. A blank user keeps the id that was asked for, so the caller can see
// which records are still to be fetched.
std::vector<SocialUser> VNMTX_KOTANData::getFullSocialUserWithNodusIds(const std::vector<std::string>* nodusIds,
                                                                       const std::vector<std::string>* confluoIds)
{
    static const std::vector<std::string> kNone;
    const std::vector<std::string>& byNodusIds = nodusIds ? *nodusIds : kNone;
    const std::vector<std::string>& byConfluoIds = confluoIds ? *confluoIds : kNone;
    std::vector<SocialUser> users;
    // This set keeps a user found through both lists from appearing twice. The two found sets
    // below decide which ids still need a blank user.
    std::set<std::string> cachedNodusIds;
    std::set<std::string> foundNodus;
    std::set<std::string> foundConfluo;
    for (SocialUser& user : getBasicUserInfoWithNodusIds(byNodusIds)) {
        // Both ids are noted before the user is moved away, since the move may empty its texts.
        // Noting the user id as well matters when both lists name one person: if n1 has the user
        // id 5, a request for n1 and 5 gives one user and no blank.
        foundNodus.insert(user.nodusId);
        foundConfluo.insert(user.vnmobileUserId);
        if (cachedNodusIds.insert(user.nodusId).second)
            users.push_back(std::move(user));
    }
    for (SocialUser& user : getBasicUserInfoWithConfluoIds(byConfluoIds)) {
        foundConfluo.insert(user.vnmobileUserId);
        if (cachedNodusIds.insert(user.nodusId).second)
            users.push_back(std::move(user));
    }
    // insert tests the id and marks it in one step, so an id repeated in the request gets a single
    // blank user.
    for (const std::string& id : byNodusIds)
        if (foundNodus.insert(id).second) {
            SocialUser blank;
            blank.nodusId = id;
            users.push_back(std::move(blank));
        }
    for (const std::string& id : byConfluoIds)
        if (foundConfluo.insert(id).second) {
            SocialUser blank;
            blank.vnmobileUserId = id;
            users.push_back(std::move(blank));
        }
    // The stable sort keeps users with equal names, such as several blank ones, in the order they
    // were collected.
    std::stable_sort(users.begin(), users.end(), [](const SocialUser& a, const SocialUser& b) {
        return a.getDisplayname() < b.getDisplayname();
    });

    std::vector<SocialUser> full;
    full.reserve(users.size());
    for (const SocialUser& cached : users) {
        SocialUser user = cached.copyWithZone();
        user.is_friend = isIdInFriendsList(user.nodusId) ? SocialFlagYes : SocialFlagNo;
        // Two caches have to agree: the user's avatar id and the avatar of that id. If either is
        // missing or expired, isAvatarFetched is not set here.
        if (std::optional<int> avatarId = getUserAvatarMapping(user.nodusId))
            if (std::optional<IdentityAvatar> avatar = getAvatar(*avatarId)) {
                user.avatar = *avatar;
                user.isAvatarFetched = true;
            }
        // An id pair that is not known gives an empty text, whatever the cached record held
        // before.
        user.ruckusUserId = getConfluoIdRuckusIdMapping(user.vnmobileUserId).value_or(std::string());
        const std::optional<bool> appUser = getIsAppUserWithConfluoId(user.vnmobileUserId);
        // Three answers are possible, because a user who was not looked up yet, or too long ago,
        // must not be reported as someone without the app.
        user.is_app_user = !appUser ? SocialFlagUnknown : *appUser ? SocialFlagYes : SocialFlagNo;
        // Only a known visibility leads to a profile. With 1 the cached profile is used, and if
        // that is missing none is set, so it still counts as not fetched. Any other value gives a
        // blank profile, which tells the caller that there is nothing to wait for.
        if (std::optional<int> visible = getProfileVisibilityWithNodusId(user.nodusId)) {
            std::optional<IdentityUserProfile> profile;
            if (*visible == 1) {
                if (std::optional<Value> cachedProfile = getUserProfile(user.nodusId))
                    profile = IdentityUserProfile::initWithServerResponse(&*cachedProfile);
            } else {
                profile = IdentityUserProfile::initBlankValuesWithNodusId(user.nodusId);
            }
            if (profile)
                user.setProfile(profile);
        }
        // Without a fresh list gamesOwned is not touched, which differs from an empty list set for
        // a user who owns no games.
        if (std::optional<std::vector<int>> owned = getGamesOwned(user.vnmobileUserId)) {
            std::vector<GameInfo> games;
            // A game whose info is missing or expired is logged and left out, so the user may get
            // fewer games than the list of ids has.
            for (int sellId : *owned) {
                if (std::optional<Value> info = getGameInfo(sellId))
                    games.push_back(GameInfoOf(*info));
                else
                    PRINT_LOG("Error, user has ownedGame (sellId:" + std::to_string(sellId) +
                              ") but gameInfo not retrieved!");
            }
            user.gamesOwned = std::move(games);
        }
        full.push_back(user.copyWithZone());
    }
    return full;
}

std::optional<bool> VNMTX_KOTANData::getIsAppUserWithConfluoId(const std::string& confluoId)
{
    // "0" is answered without the cache here, in getConfluoIdRuckusIdMapping and in getGamesOwned.
    // Such a user has no account to ask about, and an unknown answer would have callers keep
    // asking.
    if (confluoId == "0")
        return false;
    // Whoever is signed in is using the app, so no entry is needed. The check for an empty id
    // keeps an empty argument from matching when nobody is signed in.
    if (!confluoId.empty() && confluoId == SignedInUserId())
        return true;
    const bool* flag = FreshData(mIsAppUser, confluoId, kIsAppUserLifetime);
    // No result means unknown. Callers must not take it for false.
    return flag ? std::optional<bool>(*flag) : std::nullopt;
}

void VNMTX_KOTANData::updateIsAppUserCacheWithConfluoId(const std::string& confluoId, bool isAppUser)
{
    if (!confluoId.empty())
        StoreEntry(mIsAppUser, confluoId, isAppUser);
}

void VNMTX_KOTANData::updateIsAppUserCacheWithAppUserConfluoIds(const std::vector<std::string>& appUsers,
                                                                const std::vector<std::string>& otherUsers)
{
    // The other users are written second, so an id found in both lists ends up as false.
    for (const std::string& id : appUsers)
        updateIsAppUserCacheWithConfluoId(id, true);
    for (const std::string& id : otherUsers)
        updateIsAppUserCacheWithConfluoId(id, false);
}

std::optional<std::string> VNMTX_KOTANData::getConfluoIdRuckusIdMapping(const std::string& confluoId)
{
    if (confluoId == "0")
        return std::string("0");
    const std::string* ruckusId = FreshData(mConfluoRuckusMap, confluoId, kConfluoRuckusLifetime);
    return ruckusId ? std::optional<std::string>(*ruckusId) : std::nullopt;
}

void VNMTX_KOTANData::updateConfluoIdRuckusIdMap(const std::string& confluoId, const std::string& ruckusId)
{
    // A pair with an empty side is ignored, and an earlier complete pair for the same user stays.
    if (!confluoId.empty() && !ruckusId.empty())
        StoreEntry(mConfluoRuckusMap, confluoId, ruckusId);
}

void VNMTX_KOTANData::updateConfluoIdRuckusIdMapWithArray(const Value& idPairs)
{
    // Incomplete pairs need no check of their own, as the call ignores empty ids.
    for (const Value& pair : idPairs.Elements())
        updateConfluoIdRuckusIdMap(pair.TextOf("confluoId"), pair.TextOf("ruckusId"));
}

std::optional<int> VNMTX_KOTANData::getProfileVisibilityWithNodusId(const std::string& nodusId)
{
    // The signed-in user's own profile is visible as long as the own record is cached. That record
    // does not expire, so the answer outlasts the ordinary lifetime of a visibility entry. Without
    // the record the cache is asked as for anyone else.
    if (mNodusId && *mNodusId == nodusId) {
        const std::vector<SocialUser> own = getBasicUserInfoWithNodusIds({*mNodusId});
        if (own.size() == 1 && own.front().nodusId == nodusId)
            return 1;
    }
    const int* visible = FreshData(mProfileVisibility, nodusId, kProfileVisibilityLifetime);
    return visible ? std::optional<int>(*visible) : std::nullopt;
}

void VNMTX_KOTANData::updateProfileVisibilityCacheWithNodusId(const std::string& nodusId, int visible)
{
    if (!nodusId.empty())
        StoreEntry(mProfileVisibility, nodusId, visible);
}

std::optional<Value> VNMTX_KOTANData::getUserProfile(const std::string& nodusId)
{
    const Value* profile = FreshData(mUserProfiles, nodusId, kUserProfileLifetime);
    return profile ? std::optional<Value>(*profile) : std::nullopt;
}

void VNMTX_KOTANData::updateUserProfileCache(const std::string& nodusId, const Value& profile)
{
    // A null profile is ignored and does not replace one stored earlier. Removing a profile is
    // left to clearUserProfileCacheWithNodusId.
    if (!nodusId.empty() && !profile.IsNull())
        StoreEntry(mUserProfiles, nodusId, profile);
}

void VNMTX_KOTANData::clearUserProfileCacheWithNodusId(const std::string& nodusId)
{
    mUserProfiles.erase(nodusId);
}

void VNMTX_KOTANData::updateAvatarCache(const IdentityAvatar& avatar)
{
    StoreEntry(mAvatars, avatar.avatarId, avatar);
}

void VNMTX_KOTANData::updateAvatarCacheWithAvatarArray(const std::vector<IdentityAvatar>& avatars)
{
    for (const IdentityAvatar& avatar : avatars)
        updateAvatarCache(avatar);
}

std::optional<IdentityAvatar> VNMTX_KOTANData::getAvatar(int avatarId)
{
    const IdentityAvatar* avatar = FreshData(mAvatars, avatarId, kAvatarLifetime);
    return avatar ? std::optional<IdentityAvatar>(*avatar) : std::nullopt;
}

void VNMTX_KOTANData::updateUserAvatarMapWithNodusId(const std::string& nodusId, int avatarId)
{
    // An empty id would put users without an identity under one shared key, so nothing is stored
    // for it.
    if (!nodusId.empty())
        StoreEntry(mUserAvatarMap, nodusId, avatarId);
}

void VNMTX_KOTANData::updateUserAvatarMapWithArray(const std::vector<std::pair<std::string, int>>& pairs)
{
    for (const auto& [nodusId, avatarId] : pairs)
        updateUserAvatarMapWithNodusId(nodusId, avatarId);
}

std::optional<int> VNMTX_KOTANData::getUserAvatarMapping(const std::string& nodusId)
{
    const int* avatarId = FreshData(mUserAvatarMap, nodusId, kUserAvatarMapLifetime);
    return avatarId ? std::optional<int>(*avatarId) : std::nullopt;
}

void VNMTX_KOTANData::clearUserAvatarMappingWithNodusId(const std::string& nodusId)
{
    mUserAvatarMap.erase(nodusId);
}

void VNMTX_KOTANData::clearAllUserAvatarMappings()
{
    mUserAvatarMap.clear();
}

void VNMTX_KOTANData::setDefaultAvatarGallery(const IdentityAvatarGallery& gallery)
{
    // Only the id is remembered as the default. The gallery itself lies in the ordinary cache and
    // expires there, after which getDefaultAvatarGallery gives nothing although the id is still
    // set.
    mDefaultAvatarGalleryId = gallery.galleryId;
    addGalleryToAvatarGalleryCache(gallery);
}

void VNMTX_KOTANData::addGalleryToAvatarGalleryCache(const IdentityAvatarGallery& gallery)
{
    StoreEntry(mAvatarGalleries, gallery.galleryId, gallery);
}

std::optional<IdentityAvatarGallery> VNMTX_KOTANData::getAvatarGallery(int galleryId)
{
    const IdentityAvatarGallery* gallery = FreshData(mAvatarGalleries, galleryId, kAvatarGalleryLifetime);
    return gallery ? std::optional<IdentityAvatarGallery>(*gallery) : std::nullopt;
}

std::optional<IdentityAvatarGallery> VNMTX_KOTANData::getDefaultAvatarGallery()
{
    return getAvatarGallery(mDefaultAvatarGalleryId);
}

void VNMTX_KOTANData::updateSentInvites(const Value& invitations)
{
    // Replaces the whole list and restarts its lifetime. The list is kept as it came, with no
    // check of its form.
    mSentInvites = TimedEntry<Value>{Now(), invitations};
}

void VNMTX_KOTANData::updateReceivedInvites(const Value& invitations)
{
    mReceivedInvites = TimedEntry<Value>{Now(), invitations};
}

std::optional<Value> VNMTX_KOTANData::getSentInvites()
{
    const Value* list = FreshSingle(mSentInvites, kInvitesLifetime);
    return list ? std::optional<Value>(*list) : std::nullopt;
}

std::optional<Value> VNMTX_KOTANData::getReceivedInvites()
{
    const Value* list = FreshSingle(mReceivedInvites, kInvitesLifetime);
    return list ? std::optional<Value>(*list) : std::nullopt;
}

void VNMTX_KOTANData::updateGlobalLogoMessages(const Value& messages, const std::string& language)
{
    mCachedLogoMessageLanguage = language;
    mGlobalLogoMessages = messages;
    mGlobalLogoMessageLastUpdatedTime = Now();
}

void VNMTX_KOTANData::updateGameLogoMessages(const Value& messages, const std::string& language)
{
    mCachedLogoMessageLanguage = language;
    mGameLogoMessages = messages;
    mGameLogoMessageLastUpdatedTime = Now();
}

bool VNMTX_KOTANData::isGlobalLogoMessageUpdated() const
{
    // Unlike an entry in FreshData, messages exactly as old as their lifetime are already out of
    // date here. If none were fetched the answer is false as well.
    return mGlobalLogoMessageLastUpdatedTime && Now() - *mGlobalLogoMessageLastUpdatedTime < kGlobalLogoLifetime;
}

bool VNMTX_KOTANData::isGameLogoMessageUpdated() const
{
    return mGameLogoMessageLastUpdatedTime && Now() - *mGameLogoMessageLastUpdatedTime < kGameLogoLifetime;
}

void VNMTX_KOTANData::setLogoMessageLanguage(const std::string& language)
{
    // The same language keeps messages and times. Any other, or none known yet, drops both sets,
    // so both update checks answer false and new messages are due.
    if (mCachedLogoMessageLanguage && *mCachedLogoMessageLanguage == language)
        return;
    mGlobalLogoMessageLastUpdatedTime.reset();
    mGameLogoMessageLastUpdatedTime.reset();
    mGlobalLogoMessages.reset();
    mGameLogoMessages.reset();
    // The new language is not stored here. It is set together with the messages by the next
    // update, so the field names the language of messages that were received.
    mCachedLogoMessageLanguage.reset();
}

void VNMTX_KOTANData::updateLastGlobalLogoMessageId()
{
    // Without such a message the last id keeps its value, so an answer that lacks it does not make
    // an older message look new.
    const Value* message = mGlobalLogoMessages ? mGlobalLogoMessages->Find("velora_logo_dynamic") : nullptr;
    if (!message || !message->IsDictionary())
        return;
    // A missing messageId is replaced by a null value, which NumberOf refuses, so it gives 0 like
    // an id of another kind.
    const int id = NumberOf(message->Find("messageId") ? *message->Find("messageId") : Value()).value_or(0);
    PRINT_LOG("theMessage content = (message), id = " + std::to_string(id) + ", body = " + message->TextOf("body"));
    mLastGlobalLogoMessageId = id;
}

void VNMTX_KOTANData::updateGameInfo(int sellId, const Value& gameInfo)
{
    // A null info leaves the earlier one, and its stamp, in place.
    if (!gameInfo.IsNull())
        StoreEntry(mGamesInfo, sellId, gameInfo);
}

void VNMTX_KOTANData::updateGameInfoWithDictionary(const Value& gamesData)
{
    for (const auto& [key, info] : gamesData.Entries()) {
        int sellId = 0;
        // The dictionary's keys are the sell ids as text. An entry whose key is not a whole number
        // is skipped and the rest are stored.
        if (IntKeyOf(key, sellId))
            updateGameInfo(sellId, info);
    }
}

std::optional<Value> VNMTX_KOTANData::getGameInfo(int sellId)
{
    const Value* info = FreshData(mGamesInfo, sellId, kGamesInfoLifetime);
    return info ? std::optional<Value>(*info) : std::nullopt;
}

void VNMTX_KOTANData::updateGamesOwned(const std::string& confluoId, const std::vector<int>& sellIds)
{
    if (confluoId.empty())
        return;
    // Drops repeated ids and keeps the order of their first appearance: 5, 3, 5 becomes 5, 3. An
    // empty list is stored too and records that the user owns no games.
    std::vector<int> once;
    for (int id : sellIds)
        if (std::find(once.begin(), once.end(), id) == once.end())
            once.push_back(id);
    StoreEntry(mGamesOwned, confluoId, std::move(once));
}

void VNMTX_KOTANData::updateGamesOwnedWithArray(const Value& gamesOwnedByUser)
{
    for (const auto& [confluoId, list] : gamesOwnedByUser.Entries()) {
        if (!list.IsArray())
            continue;
        std::vector<int> ids;
        // Here an unreadable id is skipped on its own, while SellIdsOf refuses the whole list when
        // it reads the file. If no id can be read, an empty list is stored for the user.
        for (const Value& id : list.Elements())
            if (std::optional<int> sellId = SellIdOf(id))
                ids.push_back(*sellId);
        updateGamesOwned(confluoId, ids);
    }
}

std::optional<std::vector<int>> VNMTX_KOTANData::getGamesOwned(const std::string& confluoId)
{
    if (confluoId == "0")
        return std::vector<int>();
    const std::vector<int>* owned = FreshData(mGamesOwned, confluoId, kGamesOwnedLifetime);
    return owned ? std::optional<std::vector<int>>(*owned) : std::nullopt;
}

void VNMTX_KOTANData::updateCountryCache(const std::string& country)
{
    // Both entries get the same country and the same stamp. They are kept apart because each
    // getter applies a lifetime of its own, so one may expire while the other still answers.
    const double now = Now();
    mCountryCache = TimedEntry<std::string>{now, country};
    mRegistrationCountryCache = TimedEntry<std::string>{now, country};
}

std::optional<std::string> VNMTX_KOTANData::getCountry()
{
    const std::string* country = FreshSingle(mCountryCache, kCountryLifetime);
    return country ? std::optional<std::string>(*country) : std::nullopt;
}

std::optional<std::string> VNMTX_KOTANData::getRegistrationCountry()
{
    const std::string* country = FreshSingle(mRegistrationCountryCache, kRegistrationCountryLifetime);
    return country ? std::optional<std::string>(*country) : std::nullopt;
}

void VNMTX_KOTANData::supportsOrientation(int orientation)
{
    // Shifting by a negative amount, or by the width of the type or more, is undefined, so values
    // outside 0 to 31 are ignored. Bits are only added: orientations 0 and 3 give 1 and 8,
    // together 9.
    if (orientation >= 0 && orientation < 32)
        mSupportedOrientations |= 1u << orientation;
}

bool VNMTX_KOTANData::isOrientationSupported(int orientation) const
{
    // The range is tested first, so the shift is not evaluated for a value outside it and the
    // answer is false.
    return orientation >= 0 && orientation < 32 && (mSupportedOrientations & (1u << orientation)) != 0;
}

} // namespace zorb
