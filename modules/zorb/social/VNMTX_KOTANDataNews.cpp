// The social cache's news feed (at most 100 items, paged and sorted for the
// overlay), the challenge and invitation flags, and the three badges.
#include "zorb/social/VNMTX_KOTANData.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/SdkStartUp.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <set>

namespace zorb {

namespace {

// A feed id as the signed 64-bit number the sorting reads.
long long IdValueOf(const std::string& id)
{
    // Text without a leading number gives 0, and a number too large for 64 bits is held at the
    // type's limit, so this never fails.
    return std::strtoll(id.c_str(), nullptr, 10);
}

// A key that is a whole signed 64-bit number ("007" and "+7" are 7); false
// for anything else.
bool WholeIdOf(const std::string& key, long long& out)
{
    // from_chars takes a leading minus but not a plus, so the plus is stepped over first; a lone
    // "+" then leaves an empty range and returns false.
    const char* begin = key.data();
    const char* end = begin + key.size();
    if (begin != end && *begin == '+')
        ++begin;
    auto [stop, error] = std::from_chars(begin, end, out);
    // Requiring the parse to stop at the end rejects "12a", and the error check rejects numbers
    // beyond 64 bits.
    return begin != end && error == std::errc() && stop == end;
}

// Flags are kept as text, and an entry counts as not yet displayed only when it reads exactly
// "false".
int CountFalse(const std::map<std::string, std::string>& flags)
{
    return int(std::count_if(flags.begin(), flags.end(), [](const auto& flag) { return flag.second == "false"; }));
}

} // namespace

// Puts the newest item first: a negative result means a goes before b, and 0 means the dates are
// equal.
int SortFeedByDate(const NewsFeed_Content& a, const NewsFeed_Content& b, void*)
{
    if (a.m_createdDate > b.m_createdDate)
        return -1;
    return a.m_createdDate < b.m_createdDate ? 1 : 0;
}

// Puts the largest id first, compared as numbers, so "10" goes before "9" where text order would
// say the opposite. The values are compared rather than subtracted, since a difference of two
// 64-bit ids could overflow.
int SortFeedById(const NewsFeed_Content& a, const NewsFeed_Content& b, void*)
{
    const long long left = IdValueOf(a.m_newsFeedId);
    const long long right = IdValueOf(b.m_newsFeedId);
    if (left > right)
        return -1;
    return left < right ? 1 : 0;
}

// Merges an answer into the cache and sets the badge to the number of new items in this answer,
// not a running total. An item already cached is skipped unless a language change is pending; then
// its content is replaced, but it does not count as new.
void VNMTX_KOTANData::updateNewsFeeds(const NewsFeed& answer)
{
    int fresh = 0;
    if (!mNewsFeeds.empty()) {
        for (const NewsFeed_Content& item : answer.m_newsFeed) {
            const bool cached = mNewsFeeds.count(item.m_newsFeedId) != 0;
            if (!mMustUpdateNewsFeedsLanguage && cached)
                continue;
            // Room is made before the insert, so the map holds at most kNewsFeedLimit items
            // afterwards.
            checkNewsFeedsCacheOverLimit();
            mNewsFeeds[item.m_newsFeedId] = item;
            if (!cached)
                ++fresh;
        }
    } else {
        // With nothing cached to compare against, the whole answer counts as new.
        fresh = int(answer.m_newsFeed.size());
        for (const NewsFeed_Content& item : answer.m_newsFeed) {
            checkNewsFeedsCacheOverLimit();
            mNewsFeeds[item.m_newsFeedId] = item;
        }
    }
    // The flag is lowered only after the loop, because every item of the answer has to see it.
    mMustUpdateNewsFeedsLanguage = false;
    mCachedNewsFeedLanguage = GetLanguage();
    mNewsFeedsBadgeCounter = fresh;
    mNewsFeedsLastReceivedTime = Now();
}

// Drops one item once the cache has reached kNewsFeedLimit, and does nothing below it. Callers run
// it just before adding an item.
void VNMTX_KOTANData::checkNewsFeedsCacheOverLimit()
{
    if (int(mNewsFeeds.size()) < kNewsFeedLimit)
        return;
    if (IsDebugOutputEnabled()) {
        std::string ids;
        for (const auto& [id, item] : mNewsFeeds)
            ids += (ids.empty() ? "" : ", ") + id;
        PRINT_LOG("initial NSMutableArray* feedsArray = (" + ids + ")");
    }
    // The stored key whose value is smallest goes, whatever its text: a key
    // that is no whole number goes before every number, so an id sent as
    // "007" or as text never stays for ever.
    auto oldest = mNewsFeeds.end();
    // Starts as true so that the first key without a whole number can displace whatever number was
    // chosen before it.
    bool oldestIsNumber = true;
    long long oldestValue = 0;
    for (auto item = mNewsFeeds.begin(); item != mNewsFeeds.end(); ++item) {
        long long value = 0;
        const bool isNumber = WholeIdOf(item->first, value);
        // With keys "1000", "5" and "abc", the scan takes 1000, then 5 as smaller, then abc
        // because it is no number. After that neither condition can hold, so the first such key in
        // map order is kept.
        if (oldest == mNewsFeeds.end() || (!isNumber && oldestIsNumber) ||
            (isNumber && oldestIsNumber && value < oldestValue)) {
            oldest = item;
            oldestIsNumber = isNumber;
            oldestValue = value;
        }
    }
    // The size check above guarantees a non-empty map here, so oldest points at a real entry.
    mNewsFeeds.erase(oldest);
}

// Returns copies of one page of the sorted cache, using the page number, page size and sorting
// last set. Pages count from 0, and a page outside the items gives an empty vector.
std::vector<NewsFeed_Content> VNMTX_KOTANData::getNewsFeeds() const
{
    // Pointers are sorted so that only the items of the requested page are copied; they stay valid
    // because the map is not changed here.
    std::vector<const NewsFeed_Content*> sorted;
    sorted.reserve(mNewsFeeds.size());
    for (const auto& [id, item] : mNewsFeeds)
        sorted.push_back(&item);
    auto order = mFeedSorting != 0 ? SortFeedByDate : SortFeedById;
    // A stable sort leaves equal items in the map's key order, so pages do not shift between
    // calls.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [order](const NewsFeed_Content* a, const NewsFeed_Content* b) { return order(*a, *b, nullptr) < 0; });
    // The product is taken in 64 bits so a large page number cannot overflow int. With 45 items,
    // page 2 of size 20 starts at 40 and has min(20, 5) = 5 items, while page 3 starts at 60 and
    // gets a count of -15, which the check below turns into an empty page.
    const long long start = static_cast<long long>(mFeedPageNum) * mFeedPageSize;
    const long long count =
        std::min<long long>(mFeedPageSize, static_cast<long long>(sorted.size()) - start);
    std::vector<NewsFeed_Content> page;
    if (start < 0 || count <= 0)
        return page;
    for (long long place = start; place < start + count; ++place)
        page.push_back(*sorted[size_t(place)]);
    return page;
}

// Finds the item that sorts first without sorting the rest, ignoring the page settings. The strict
// comparison keeps the earlier key on a tie, which matches the stable order of getNewsFeeds.
std::optional<NewsFeed_Content> VNMTX_KOTANData::getFirstNewsFeeds() const
{
    if (mNewsFeeds.empty())
        return std::nullopt;
    auto order = mFeedSorting != 0 ? SortFeedByDate : SortFeedById;
    const NewsFeed_Content* first = nullptr;
    for (const auto& [id, item] : mNewsFeeds)
        if (!first || order(item, *first, nullptr) < 0)
            first = &item;
    return *first;
}

// A sorting of 0 orders by id, and any other value orders by date. The values are stored
// unchecked, as getNewsFeeds handles pages that are out of range.
void VNMTX_KOTANData::setUserFeedsPaginationNum(int pageNum, int pageSize, int sorting)
{
    mFeedPageNum = pageNum;
    mFeedPageSize = pageSize;
    mFeedSorting = sorting;
}

// The last received time and the cached language stay, and the next answer counts as entirely new
// because the map is empty.
void VNMTX_KOTANData::clearNewsFeeds()
{
    mNewsFeeds.clear();
    mNewsFeedsBadgeCounter = 0;
}

// The badge goes down only when an item was really erased.
void VNMTX_KOTANData::deleteNewsFeed(const std::string& newsFeedId)
{
    if (mNewsFeeds.erase(newsFeedId) != 0)
        decNewsFeedsBadgeCounter();
}

// The owner is matched as exact text. Erasing returns the next position, which keeps the loop
// valid while items disappear.
void VNMTX_KOTANData::deleteNewsFeedsFromUser(const std::string& ownerId)
{
    for (auto item = mNewsFeeds.begin(); item != mNewsFeeds.end();) {
        if (item->second.m_owner == ownerId) {
            item = mNewsFeeds.erase(item);
            decNewsFeedsBadgeCounter();
        } else {
            ++item;
        }
    }
}

void VNMTX_KOTANData::deleteNewsFeedsFromRemovedFriends()
{
    // Only a fresh friend list tells who is no longer a friend: the list and
    // the users are gone at every start and the users expire, so a feed
    // answered before they are fetched again would otherwise lose every
    // story it just brought.
    if (isFriendListStale())
        return;
    std::set<std::string> owners;
    for (const auto& [id, item] : mNewsFeeds) {
        const long long owner = IdValueOf(item.m_owner);
        // Owners whose id reads as 0 or -1 are left out, which also covers text without a number,
        // so their stories are never removed here.
        if (owner != 0 && owner != -1)
            owners.insert(item.m_owner);
    }
    if (owners.empty())
        return;
    const std::vector<SocialUser> known =
        getBasicUserInfoWithConfluoIds(std::vector<std::string>(owners.begin(), owners.end()));
    // The friend list is asked with nodusId, while stories carry vnmobileUserId as their owner, so
    // the user record links the two. An owner without a record in the result keeps its stories.
    for (const SocialUser& user : known)
        if (!isIdInFriendsList(user.nodusId))
            deleteNewsFeedsFromUser(user.vnmobileUserId);
}

// Counts cached items dated strictly after the login, or 0 when no login time is set.
int VNMTX_KOTANData::getNewsFeedsCountNewerThanLoginTime()
{
    const int pageNum = mFeedPageNum;
    const int pageSize = mFeedPageSize;
    // getNewsFeeds returns only the current page, so the page is widened to the whole cache for
    // the count.
    setUserFeedsPaginationNum(0, kNewsFeedLimit, 1);
    int count = 0;
    if (mLoginTime)
        for (const NewsFeed_Content& item : getNewsFeeds())
            if (item.m_createdDate > *mLoginTime)
                ++count;
    mFeedPageNum = pageNum;
    mFeedPageSize = pageSize;
    return count;
}

// A missing list or time stamp also returns true. Equal times return false, since the list must be
// strictly newer.
bool VNMTX_KOTANData::isFriendListUpdatedSinceLastNewsFeedUpdate() const
{
    if (!mCachedAllFriendsIds || !mCachedAllFriendsIdsTimeStamp)
        return true;
    // A friend list without any news received yet counts as newer.
    if (!mNewsFeedsLastReceivedTime)
        return true;
    return *mCachedAllFriendsIdsTimeStamp > *mNewsFeedsLastReceivedTime;
}

// Only raises the flag; the cached items stay until updateNewsFeeds brings replacements and
// records the language. Passing the cached language does not lower a flag already raised.
void VNMTX_KOTANData::setFeedsLanguage(const std::string& language)
{
    if (!mCachedNewsFeedLanguage || *mCachedNewsFeedLanguage != language)
        mMustUpdateNewsFeedsLanguage = true;
}

// Makes the flags match the answer's ids. emplace leaves an existing flag alone, so with 1 and 2
// already "true", an answer of 2 and 3 keeps 2 as "true", adds 3 as "false", drops 1 and gives a
// badge of 1.
void VNMTX_KOTANData::updateChallengesFeedsDisplayed(const NewsFeed& answer)
{
    std::set<std::string> present;
    for (const NewsFeed_Content& item : answer.m_newsFeed) {
        mChallengesFeedsDisplayed.emplace(item.m_newsFeedId, "false");
        present.insert(item.m_newsFeedId);
    }
    for (auto flag = mChallengesFeedsDisplayed.begin(); flag != mChallengesFeedsDisplayed.end();)
        flag = present.count(flag->first) ? std::next(flag) : mChallengesFeedsDisplayed.erase(flag);
    setChallengesFeedsBadgeCounter();
}

void VNMTX_KOTANData::deleteChallengesFeedsDisplayed(const std::string& challengeId)
{
    if (mChallengesFeedsDisplayed.erase(challengeId) != 0)
        setChallengesFeedsBadgeCounter();
}

void VNMTX_KOTANData::setAllChallengesFeedsAlreadyDisplayed()
{
    for (auto& [id, flag] : mChallengesFeedsDisplayed)
        flag = "true";
    mChallengesFeedsBadgeCounter = 0;
}

void VNMTX_KOTANData::setChallengesFeedsBadgeCounter()
{
    mChallengesFeedsBadgeCounter = CountFalse(mChallengesFeedsDisplayed);
}

// Adds unknown inviters as not displayed and keeps known flags. Unlike the challenge update, it
// does not drop ids absent from the list.
void VNMTX_KOTANData::updateInvites(const std::vector<std::string>& inviterIds)
{
    if (!mInvitesCached)
        mInvitesCached.emplace();
    for (const std::string& id : inviterIds)
        mInvitesCached->emplace(id, "false");
    RecountInvites();
}

// An inviter not cached yet is added as displayed, so a later updateInvites will not count it. The
// badge keeps its value until the next recount.
void VNMTX_KOTANData::setInviteAlreadyDisplayed(const std::string& inviterId)
{
    if (!mInvitesCached)
        mInvitesCached.emplace();
    (*mInvitesCached)[inviterId] = "true";
}

void VNMTX_KOTANData::setAllInvitesAlreadyDisplayed()
{
    if (mInvitesCached)
        for (auto& [id, flag] : *mInvitesCached)
            flag = "true";
    mInvitesBadgeCounter = 0;
}

// Forgets the invitation that was answered and recounts; without a current inviter the badge is
// left alone.
void VNMTX_KOTANData::removeCurrentInviter()
{
    if (mInviterAcceptedOrDeclined) {
        if (mInvitesCached)
            mInvitesCached->erase(*mInviterAcceptedOrDeclined);
        RecountInvites();
    }
    // Cleared last, because the erase above still reads the id.
    mInviterAcceptedOrDeclined.reset();
}

void VNMTX_KOTANData::setInvitesBadgeCounter()
{
    RecountInvites();
}

// An invite list that was never created counts as 0.
void VNMTX_KOTANData::RecountInvites()
{
    mInvitesBadgeCounter = mInvitesCached ? CountFalse(*mInvitesCached) : 0;
}

} // namespace zorb
