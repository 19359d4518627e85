// The stories of the News screen's updates tab, newest first, with the load-
// more placeholder last while it is shown, and an index of the stories' ids
// so that merging a page asks whether a story is shown without walking the
// whole list: the list grows by a page at every scroll to its end.
#pragma once

#include "zorb/overlay/KOTAN_NewsFeed.h"

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorb {

class KOTAN_NewsStoryList {
public:
    using Records = std::deque<KOTAN_NewsFeed>;

    KOTAN_NewsStoryList() = default;
    explicit KOTAN_NewsStoryList(std::vector<KOTAN_NewsFeed> page) { appendPage(std::move(page)); }

    // A refresh: the page's stories that are not shown yet (equal by id; a
    // record without one equals only itself, so it is always new) go on top
    // in the page's order.
    void mergeRefresh(std::vector<KOTAN_NewsFeed> page);
    // A next page, after the shown stories.
    void appendPage(std::vector<KOTAN_NewsFeed> page);
    void push_back(const KOTAN_NewsFeed& record);
    void pop_back();
    // The `count` top records leave the list.
    void popFront(size_t count);

    bool empty() const { return m_Records.empty(); }
    size_t size() const { return m_Records.size(); }
    const KOTAN_NewsFeed& operator[](size_t index) const { return m_Records[index]; }
    const KOTAN_NewsFeed& front() const { return m_Records.front(); }
    const KOTAN_NewsFeed& back() const { return m_Records.back(); }
    Records::const_iterator begin() const { return m_Records.begin(); }
    Records::const_iterator end() const { return m_Records.end(); }
    bool isShown(const std::string& newsFeedId) const { return m_Ids.count(newsFeedId) > 0; }

private:
    void indexAdd(const KOTAN_NewsFeed& record);
    void indexRemove(const KOTAN_NewsFeed& record);

    Records m_Records;
    // How many shown records carry each id (a server may send one twice).
    std::unordered_map<std::string, int> m_Ids;
};

} // namespace zorb
