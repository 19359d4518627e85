/*
 * Keeps a deque of stories and a count per story id in step while pages arrive and records leave.
 * Each record is indexed or unindexed before it is moved or popped, while its id can still be
 * read. Records without an id stay in the deque but are not counted.
 */
#include "zorb/ui/KOTAN_NewsStoryList.h"

namespace zorb {

void KOTAN_NewsStoryList::indexAdd(const KOTAN_NewsFeed& record)
{
    if (!record.mNewsFeedId.empty())
        ++m_Ids[record.mNewsFeedId];
}

void KOTAN_NewsStoryList::indexRemove(const KOTAN_NewsFeed& record)
{
    if (record.mNewsFeedId.empty())
        return;
    auto found = m_Ids.find(record.mNewsFeedId);
    // A count of 2 drops to 1 and the id stays shown; at 0 the entry must go, since isShown only
    // asks whether the key exists.
    if (found != m_Ids.end() && --found->second <= 0)
        m_Ids.erase(found);
}

void KOTAN_NewsStoryList::mergeRefresh(std::vector<KOTAN_NewsFeed> page)
{
    // Decided against the list as it was, so that two records of one story
    // in the page both stay, as they would beside the shown ones.
    std::vector<bool> fresh(page.size());
    for (size_t i = 0; i < page.size(); ++i)
        fresh[i] = page[i].mNewsFeedId.empty() || !isShown(page[i].mNewsFeedId);
    // Walking backwards keeps the page's order: for A, B, first B goes on top, then A above it.
    for (size_t i = page.size(); i-- > 0;) {
        if (!fresh[i])
            continue;
        indexAdd(page[i]);
        m_Records.push_front(std::move(page[i]));
    }
}

void KOTAN_NewsStoryList::appendPage(std::vector<KOTAN_NewsFeed> page)
{
    for (KOTAN_NewsFeed& record : page) {
        indexAdd(record);
        m_Records.push_back(std::move(record));
    }
}

void KOTAN_NewsStoryList::push_back(const KOTAN_NewsFeed& record)
{
    indexAdd(record);
    m_Records.push_back(record);
}

void KOTAN_NewsStoryList::pop_back()
{
    if (m_Records.empty())
        return;
    indexRemove(m_Records.back());
    m_Records.pop_back();
}

void KOTAN_NewsStoryList::popFront(size_t count)
{
    for (; count > 0 && !m_Records.empty(); --count) {
        indexRemove(m_Records.front());
        m_Records.pop_front();
    }
}

} // namespace zorb
