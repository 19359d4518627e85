// The friends the cloud service has named so far, kept in the save's root
// object "online_friend_cache": which Facebook ids and game-network player
// ids belong to which member, so that a known friend needs no look-up. Each
// member's records of both networks meet in one friend. Ids are only ever
// appended to the saved form. Run-loop thread only.
#pragma once

#include "network/OnlineFriend.h"
#include "qf/RefCounted.h"
#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qf::app {

class OnlineFriendCache : public RefCounted {
public:
    struct FriendEntry {
        // The request count of the delivery that named him last; 0 when
        // none in this run has.
        int32_t m_Stamp = 0;
        Ref<OnlineFriend> m_Friend;
    };

    // Reads the ids saved under `cacheObject`, creating its two arrays when
    // missing; new ids are appended there.
    explicit OnlineFriendCache(const serialization::Object& cacheObject);
    ~OnlineFriendCache() override = default;

    const serialization::Object& GetCacheObject() const { return m_CacheObject; }

    Ref<OnlineFriend> LookupFriendByFacebookId(int64_t facebookId) const;
    // The entry stays valid until the next entry is created.
    FriendEntry* LookupByGameCenterId(const String& playerId);
    Ref<OnlineFriend> LookupFriendByGameCenterId(const String& playerId);
    // The entry stays valid until the next entry is created.
    FriendEntry& GetOrCreateFriendEntry(int32_t qtlccId);
    Ref<OnlineFriend> GetOrCreateFriend(int32_t qtlccId);
    // Stamps the member's entry and saves the ids of his records that the
    // cache did not know; -1 (no member) is ignored.
    void UpdateFriend(int32_t qtlccId, int32_t stamp);
    // Calls `visit` with every friend and his stamp, in the order the
    // members became known, over a copy: `visit` may change the cache, but
    // not let the last reference to it go.
    void ForEach(const std::function<void(OnlineFriend&, int32_t)>& visit) const;
    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    void SaveFacebookFriend(const OnlineFriend& onlineFriend);
    void SaveGameCenterFriend(const OnlineFriend& onlineFriend);
    void LoadFacebookFriend(const serialization::Object& element);
    void LoadGameCenterFriend(const serialization::Object& element);
    // A new element object at the end of `array`; invalid when the array
    // cannot hold objects.
    static serialization::Object AppendElement(serialization::Array& array);

    serialization::Object m_CacheObject;
    serialization::Array m_FacebookArray;
    serialization::Array m_GameCenterArray;
    // Entries in the order the members became known, and where each is.
    std::vector<FriendEntry> m_Entries;
    std::unordered_map<int32_t, size_t> m_EntryIndex;
    std::unordered_map<int64_t, int32_t> m_FacebookIds;
    std::unordered_map<std::wstring, int32_t> m_GameCenterIds;
};

} // namespace qf::app
