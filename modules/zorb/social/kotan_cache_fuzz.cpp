// Any bytes as the social cache's file "kotanCache": loaded, read through
// every lookup, merged with a news answer, written and read back. Nothing
// crashes, the news cache never grows through a merge past its bound, and
// what was written always reads back.
#include "zorb/social/VNMTX_KOTANData.h"

#include "zorb/core/Preferences.h"

#include "FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace kotan_cache_fuzz {

// Takes its lookup ids from the cache itself, so the lookups meet entries that exist. It also
// writes: the logo message id and the pagination are set on the way, so it may leave the cache
// changed.
void ReadEverything(zorb::VNMTX_KOTANData& cache)
{
    std::vector<std::string> nodusIds;
    std::vector<std::string> userIds;
    for (const auto& [nodusId, entry] : cache.mBasicUserInfos) {
        nodusIds.push_back(nodusId);
        userIds.push_back(entry.m_Data.vnmobileUserId);
    }
    if (const auto& friends = cache.getFriendIdList())
        nodusIds.insert(nodusIds.end(), friends->begin(), friends->end());
    (void)cache.getFullSocialUserWithNodusIds(&nodusIds, &userIds);
    // Avatar and game ids go into one pool, so each lookup below is also tried with ids of the
    // other kind, which it may not know.
    std::vector<int> ids;
    for (const auto& [id, entry] : cache.mAvatars)
        ids.push_back(id);
    for (const auto& [id, entry] : cache.mGamesInfo)
        ids.push_back(id);
    for (int id : ids) {
        (void)cache.getAvatar(id);
        (void)cache.getGameInfo(id);
        (void)cache.getAvatarGallery(id);
    }
    (void)cache.getDefaultAvatarGallery();
    (void)cache.getCountry();
    (void)cache.getRegistrationCountry();
    (void)cache.isFriendListStale();
    (void)cache.isGlobalLogoMessageUpdated();
    (void)cache.isFriendListUpdatedSinceLastNewsFeedUpdate();
    cache.updateLastGlobalLogoMessageId();
    for (int sorting : {0, 1}) {
        cache.setUserFeedsPaginationNum(1, 20, sorting);
        (void)cache.getNewsFeeds();
        (void)cache.getFirstNewsFeeds();
    }
    (void)cache.getNewsFeedsCountNewerThanLoginTime();
    (void)cache.getAllBadgesCounter();
}

} // namespace kotan_cache_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kotan_cache_fuzz;
    // Made once for the process; each run overwrites the same kotanCache file in it.
    static const zt::FuzzFolder s_Folder("kotan-cache");
    const std::string& root = s_Folder.GetRoot();
    zorb::SetPreferenceFolders(root + "/Documents", root + "/Caches");
    zorb::ResetDefensiveSwitches();
    std::filesystem::create_directories(root + "/Caches");
    // Without the abort, a failed write could leave the previous input's file to be loaded as this
    // one.
    if (!zt::FuzzFolder::WriteFile(root + "/Caches/kotanCache", data, size))
        std::abort();

    zorb::VNMTX_KOTANData cache;
    (void)cache.load();
    ReadEverything(cache);

    zorb::NewsFeed answer;
    // "7" and "007" are different texts for one number, and 4294967296 is 2^32, one more than an
    // unsigned 32-bit integer can hold.
    for (const char* id : {"7", "007", "4294967296"}) {
        zorb::NewsFeed_Content item;
        item.m_newsFeedId = id;
        item.m_owner = "22";
        answer.m_newsFeed.push_back(item);
    }
    // A loaded file may already exceed the limit, so the check takes the larger of the two: a
    // cache ten over the limit may stay so, but may not gain an eleventh.
    const size_t before = cache.mNewsFeeds.size();
    cache.setFeedsLanguage("xx");
    cache.updateNewsFeeds(answer);
    if (cache.mNewsFeeds.size() > std::max<size_t>(before, zorb::VNMTX_KOTANData::kNewsFeedLimit))
        __builtin_trap();
    cache.updateChallengesFeedsDisplayed(answer);
    cache.deleteNewsFeedsFromRemovedFriends();
    cache.updateInvites({"11"});
    cache.setCurrentInviter("11");
    cache.removeCurrentInviter();
    cache.deleteNewsFeed("7");
    ReadEverything(cache);

    if (!cache.save())
        __builtin_trap();
    // The first load may refuse arbitrary bytes, but this one reads what save just wrote. A fresh
    // object makes sure the data comes from the file.
    zorb::VNMTX_KOTANData back;
    if (!back.load())
        __builtin_trap();
    ReadEverything(back);
    return 0;
}
