// The friends known online, kept in the save's root object
// "online_friend_cache". Until the online services exist it only holds the
// object it was made over.
#pragma once

#include "qf/RefCounted.h"
#include "qf/serialization/Object.h"

namespace qf::app {

class OnlineFriendCache : public RefCounted {
public:
    explicit OnlineFriendCache(const serialization::Object& cacheObject) : m_CacheObject(cacheObject) {}

    const serialization::Object& GetCacheObject() const { return m_CacheObject; }

private:
    serialization::Object m_CacheObject;
};

} // namespace qf::app
