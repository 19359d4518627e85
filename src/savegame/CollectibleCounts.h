// Every item's find count, read in one pass over the save's records, for a
// caller that asks for many items at once (a find's walk over its sets): each
// count asked of the save itself scans the records again.
#pragma once

#include <unordered_map>

namespace qf::app {

class SaveGame;
class Symbol;

class CollectibleCounts {
public:
    explicit CollectibleCounts(SaveGame& save);

    // The item's count as SaveGameCollections::GetCollectibleCount reads it
    // when the counts were taken: its first record's, 0 without one.
    int Get(const Symbol& item) const;

private:
    std::unordered_map<int, int> m_Counts;
};

} // namespace qf::app
