// A small hash map that iterates in the order its keys were first inserted,
// so that "the first person of the map" and every walk over it are the same
// from run to run. Replacing a value keeps the key's place; erasing closes
// the gap and keeps the order of the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qf::app {

template <class K, class V, class Hash = std::hash<K>>
class InsertionOrderedMap {
public:
    using Entry = std::pair<K, V>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    const_iterator begin() const { return m_Entries.begin(); }
    const_iterator end() const { return m_Entries.end(); }
    size_t Size() const { return m_Entries.size(); }
    bool Empty() const { return m_Entries.empty(); }
    bool Contains(const K& key) const { return m_Index.count(key) != 0; }
    // Raised by every change that moves entries or makes them anew (an
    // insertion of a new key, an erasure, a clear), never by replacing a
    // value in its place: a walk that sees it unchanged may keep its
    // iterators.
    uint32_t GetLayoutCount() const { return m_LayoutCount; }

    // The value stored under `key`, or null.
    const V* Find(const K& key) const
    {
        auto found = m_Index.find(key);
        return found == m_Index.end() ? nullptr : &m_Entries[found->second].second;
    }

    // The same, looking first at the entry at `place` in the walk order: a
    // caller that walks a copy of the keys in that order finds each key
    // there, without hashing it, for as long as the layout holds.
    const V* FindAt(const K& key, size_t place) const
    {
        if (place < m_Entries.size() && m_Entries[place].first == key)
            return &m_Entries[place].second;
        return Find(key);
    }

    // Stores `value` under `key`, replacing an existing value in its place.
    // Returns true when the key is new.
    bool InsertOrAssign(const K& key, V value)
    {
        auto found = m_Index.find(key);
        if (found != m_Index.end()) {
            m_Entries[found->second].second = std::move(value);
            return false;
        }
        m_Index.emplace(key, m_Entries.size());
        m_Entries.emplace_back(key, std::move(value));
        ++m_LayoutCount;
        return true;
    }

    // Stores `value` under `key` only when the key is absent; returns
    // whether it did.
    bool InsertIfAbsent(const K& key, V value)
    {
        if (Contains(key))
            return false;
        return InsertOrAssign(key, std::move(value));
    }

    // Removes `key`; returns whether it was present.
    bool Erase(const K& key)
    {
        auto found = m_Index.find(key);
        if (found == m_Index.end())
            return false;
        const size_t place = found->second;
        m_Index.erase(found);
        m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(place));
        for (size_t i = place; i < m_Entries.size(); ++i)
            m_Index[m_Entries[i].first] = i;
        ++m_LayoutCount;
        return true;
    }

    void Clear()
    {
        m_Entries.clear();
        m_Index.clear();
        ++m_LayoutCount;
    }

private:
    std::vector<Entry> m_Entries;
    std::unordered_map<K, size_t, Hash> m_Index;
    uint32_t m_LayoutCount = 0;
};

} // namespace qf::app
