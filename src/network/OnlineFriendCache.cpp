// The saved friend cache: its look-ups, stamps and appended ids.
#include "network/OnlineFriendCache.h"

#include <utility>

namespace qf::app {

namespace {

// Links the ids of two networks to members and members to friends, in memory and in the save. The
// constructor reads both saved arrays into the id maps; a look-up then goes from network id to
// member id to a position in the entry list. UpdateFriend stamps an entry and passes its records
// to the save methods, which use the same maps to decide whether to append. Records must therefore
// be set on the friend before UpdateFriend is called.
constexpr const char* kFacebookIds = "facebook_ids";
constexpr const char* kGameCenterIds = "gamecenter_ids";
constexpr const char* kFacebookId = "fb_id";
constexpr const char* kPlayerId = "player_id";
constexpr const char* kQtlccId = "qtlcc_id";

const serialization::FieldType kObjectElement(serialization::TYPE_OBJECT, 0);

// The standard library can hash std::wstring, so player ids are keyed in that form. Ids match only
// when their whole text is equal.
std::wstring WideKey(const String& text)
{
    return std::wstring(text.c_str(), text.size());
}

} // namespace

OnlineFriendCache::OnlineFriendCache(const serialization::Object& cacheObject) : m_CacheObject(cacheObject)
{
    m_FacebookArray = m_CacheObject.GetOrCreateArray(kFacebookIds, kObjectElement, 0);
    m_GameCenterArray = m_CacheObject.GetOrCreateArray(kGameCenterIds, kObjectElement, 0);
    // An element that is not an object names nobody and is passed over.
    for (int i = 0; i < m_FacebookArray.Size(); ++i) {
        const serialization::Object element = m_FacebookArray.GetObject(i);
        if (element.IsValid())
            LoadFacebookFriend(element);
    }
    // Runs second, so members known only from Game Center come after the Facebook ones in entry
    // order, and a member met in both keeps his first entry.
    for (int i = 0; i < m_GameCenterArray.Size(); ++i) {
        const serialization::Object element = m_GameCenterArray.GetObject(i);
        if (element.IsValid())
            LoadGameCenterFriend(element);
    }
}

void OnlineFriendCache::LoadFacebookFriend(const serialization::Object& element)
{
    const int32_t qtlccId = element.Get<int32_t>(kQtlccId, 0);
    Ref<OnlineFriend> onlineFriend = GetOrCreateFriend(qtlccId);
    const int64_t facebookId = element.Get<int64_t>(kFacebookId, 0);
    // Assignment lets a later element replace an earlier one: 1001 saved for 7 and then for 9 ends
    // at 9, though friend 7 keeps his record. Saving uses emplace instead, where the first member
    // wins.
    m_FacebookIds[facebookId] = qtlccId;
    // Only the id is saved: the delivery that names him again brings the
    // rest of the record.
    Ref<facebook::FacebookUser> user(new facebook::FacebookUser());
    user->m_Id = facebookId;
    onlineFriend->SetFBUser(user);
}

void OnlineFriendCache::LoadGameCenterFriend(const serialization::Object& element)
{
    const int32_t qtlccId = element.Get<int32_t>(kQtlccId, 0);
    Ref<OnlineFriend> onlineFriend = GetOrCreateFriend(qtlccId);
    const String playerId = element.Get<String>(kPlayerId, String());
    m_GameCenterIds[WideKey(playerId)] = qtlccId;
    onlineFriend->SetGameCenterPlayer(Ref<gamecenter::Player>(new gamecenter::Player(playerId, String())));
}

Ref<OnlineFriend> OnlineFriendCache::LookupFriendByFacebookId(int64_t facebookId) const
{
    const auto id = m_FacebookIds.find(facebookId);
    if (id == m_FacebookIds.end())
        return nullptr;
    // For example, id 1001 gives member 7, and member 7 gives position 0. Either step may miss,
    // and both misses answer null.
    const auto entry = m_EntryIndex.find(id->second);
    return entry == m_EntryIndex.end() ? nullptr : m_Entries[entry->second].m_Friend;
}

OnlineFriendCache::FriendEntry* OnlineFriendCache::LookupByGameCenterId(const String& playerId)
{
    const auto id = m_GameCenterIds.find(WideKey(playerId));
    if (id == m_GameCenterIds.end())
        return nullptr;
    const auto entry = m_EntryIndex.find(id->second);
    return entry == m_EntryIndex.end() ? nullptr : &m_Entries[entry->second];
}

Ref<OnlineFriend> OnlineFriendCache::LookupFriendByGameCenterId(const String& playerId)
{
    FriendEntry* entry = LookupByGameCenterId(playerId);
    return entry ? entry->m_Friend : nullptr;
}

OnlineFriendCache::FriendEntry& OnlineFriendCache::GetOrCreateFriendEntry(int32_t qtlccId)
{
    const auto existing = m_EntryIndex.find(qtlccId);
    if (existing != m_EntryIndex.end())
        return m_Entries[existing->second];
    Ref<OnlineFriend> created(new OnlineFriend());
    created->SetQtlccId(qtlccId);
    // A friend starts out as new; one created by the cache, loaded or just named, does not.
    created->SetNew(false);
    // The size before push_back is the new entry's position: 3 when three exist. A position
    // survives the vector's growth, which a pointer would not, and stays right because entries are
    // never removed or reordered.
    m_EntryIndex.emplace(qtlccId, m_Entries.size());
    m_Entries.push_back(FriendEntry { 0, created });
    return m_Entries.back();
}

Ref<OnlineFriend> OnlineFriendCache::GetOrCreateFriend(int32_t qtlccId)
{
    return GetOrCreateFriendEntry(qtlccId).m_Friend;
}

void OnlineFriendCache::UpdateFriend(int32_t qtlccId, int32_t stamp)
{
    if (qtlccId == -1)
        return;
    FriendEntry& entry = GetOrCreateFriendEntry(qtlccId);
    entry.m_Stamp = stamp;
    const Ref<OnlineFriend> onlineFriend = entry.m_Friend;
    if (onlineFriend->GetFBUser())
        SaveFacebookFriend(*onlineFriend);
    if (onlineFriend->GetGameCenterPlayer())
        SaveGameCenterFriend(*onlineFriend);
}

void OnlineFriendCache::ForEach(const std::function<void(OnlineFriend&, int32_t)>& visit) const
{
    // No entry is ever removed, so the friends live as long as the cache
    // (which the caller holds): the copy holds plain pointers and costs no
    // count changes.
    std::vector<std::pair<OnlineFriend*, int32_t>> entries;
    entries.reserve(m_Entries.size());
    for (const FriendEntry& entry : m_Entries)
        entries.emplace_back(entry.m_Friend.get(), entry.m_Stamp);
    // The stamp passed is the one copied before the first visit, even if an earlier visit has
    // stamped this friend again.
    for (const auto& [onlineFriend, stamp] : entries)
        visit(*onlineFriend, stamp);
}

serialization::Object OnlineFriendCache::AppendElement(serialization::Array& array)
{
    // Tested before the resize, so that an array of another element type is not lengthened.
    if (array.GetObjectIndex() == -1 || array.GetElementType().m_Type != serialization::TYPE_OBJECT)
        return serialization::Object();
    const int index = array.Size();
    array.Resize(index + 1);
    return array.GetOrCreateObject(index);
}

void OnlineFriendCache::SaveFacebookFriend(const OnlineFriend& onlineFriend)
{
    const int64_t facebookId = onlineFriend.GetFBUser()->m_Id;
    // A known id keeps its first member, as saved.
    if (!m_FacebookIds.emplace(facebookId, onlineFriend.GetQtlccId()).second)
        return;
    // The id map holds the id by now even if this element is invalid, so look-ups work for this
    // run while nothing reaches the save.
    serialization::Object element = AppendElement(m_FacebookArray);
    element.Set<int64_t>(kFacebookId, facebookId);
    element.Set<int32_t>(kQtlccId, onlineFriend.GetQtlccId());
}

void OnlineFriendCache::SaveGameCenterFriend(const OnlineFriend& onlineFriend)
{
    const String& playerId = onlineFriend.GetGameCenterPlayer()->m_PlayerId;
    // One insertion both records the id and tells whether it was known, so repeated updates do not
    // lengthen the saved array.
    if (!m_GameCenterIds.emplace(WideKey(playerId), onlineFriend.GetQtlccId()).second)
        return;
    serialization::Object element = AppendElement(m_GameCenterArray);
    element.Set<String>(kPlayerId, playerId);
    element.Set<int32_t>(kQtlccId, onlineFriend.GetQtlccId());
}

} // namespace qf::app
