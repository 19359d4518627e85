// Everything placed in the scene, in the order it was added, with the tick
// list: a copy of the list, holding its own references, that the update pass
// walks so that objects may add and remove objects from their own update.
// Written over the owning pointer type so that the scene and its tests share
// one piece of bookkeeping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qf::app {

template <class TPtr>
class SceneObjectList {
public:
    // The plain pointer that queries hand out.
    using Pointer = decltype(std::declval<const TPtr&>().get());

    static constexpr uint8_t kUpdatePassFlag = 1;
    static constexpr uint8_t kSnapshotDirtyFlag = 2;

    // Appends `object`, taking a reference.
    void Add(TPtr object)
    {
        m_Objects.push_back(std::move(object));
        m_PeopleStale = true;
        MarkChanged();
    }
    // Erases the first entry holding `object`, releasing the list's
    // reference; the others keep their order. Returns whether one was found.
    template <class T>
    bool EraseFirst(const T* object)
    {
        for (auto it = m_Objects.begin(); it != m_Objects.end(); ++it) {
            if (it->get() == object) {
                m_Objects.erase(it);
                m_PeopleStale = true;
                return true;
            }
        }
        return false;
    }
    // Every addition and removal dirties the tick list and raises the
    // change counter, the list's version number.
    void MarkChanged()
    {
        m_Flags |= kSnapshotDirtyFlag;
        ++m_ChangeCounter;
    }
    void RaiseChangeCounter() { ++m_ChangeCounter; }
    uint32_t GetChangeCounter() const { return m_ChangeCounter; }

    // Copies the object list into the tick list when it changed; never while
    // a pass walks the tick list, so that the walk's list and the objects it
    // holds stay as they were until the outermost pass ends.
    void RefreshTickListIfDirty()
    {
        if ((m_Flags & kSnapshotDirtyFlag) == 0 || m_PassDepth > 0)
            return;
        m_TickList = m_Objects;
        m_TickKeepStale = true;
        m_TickOtherStale = true;
        m_Flags &= static_cast<uint8_t>(~kSnapshotDirtyFlag);
    }
    bool IsUpdatePassRunning() const { return (m_Flags & kUpdatePassFlag) != 0; }
    void SetUpdatePassRunning(bool running)
    {
        m_Flags = running ? (m_Flags | kUpdatePassFlag) : (m_Flags & static_cast<uint8_t>(~kUpdatePassFlag));
    }

    // Releases every object of the list and the tick list and clears the
    // flags. Asked during a pass, it empties the list alone: the pass walks
    // the tick list to its end, holding its objects, and the copy at the
    // end of the outermost pass empties the tick list.
    void Clear()
    {
        m_Objects.clear();
        m_PeopleStale = true;
        if (m_PassDepth > 0) {
            m_Flags |= kSnapshotDirtyFlag;
            return;
        }
        m_TickList.clear();
        m_TickKept.clear();
        m_TickKeepStale = true;
        m_TickPointers.clear();
        m_TickOtherAt.clear();
        m_TickOtherStale = true;
        m_Flags = 0;
    }

    const std::vector<TPtr>& GetObjects() const { return m_Objects; }
    // The positions in GetObjects() of the people, in list order, so that a
    // walk over the people alone touches no other object. `isPerson` is
    // asked once per entry after each change of the list, not on every
    // call: it must answer from what an object keeps while it is listed
    // (its class), and be the same on every call.
    template <class IsPerson>
    const std::vector<uint32_t>& GetPeoplePositions(IsPerson&& isPerson) const
    {
        if (m_PeopleStale) {
            m_People.clear();
            for (size_t i = 0; i < m_Objects.size(); ++i) {
                if (isPerson(m_Objects[i].get()))
                    m_People.push_back(static_cast<uint32_t>(i));
            }
            m_PeopleStale = false;
        }
        return m_People;
    }
    const std::vector<TPtr>& GetTickList() const { return m_TickList; }

    // One pass over the scene: with the tick list refreshed and the
    // update-pass flag set, runs `first` (the people's part), then `visit`
    // on every tick-list entry in order, then refreshes the tick list and
    // clears the flag. A pass started from inside a visit walks the same
    // tick list and leaves the refresh and the flag to the outer pass.
    template <class First, class Visit>
    void RunPass(First&& first, Visit&& visit)
    {
        RefreshTickListIfDirty();
        BeginPass();
        first();
        // The tick list is not copied while a pass runs, so its size and
        // entries hold for the whole walk.
        for (const TPtr& object : m_TickList)
            visit(object.get());
        EndPass();
    }
    // The same, visiting only the entries for which `keep` holds. `keep` is
    // asked once per entry each time the tick list is copied, not every
    // pass: it must answer from what an object keeps while it is listed
    // (its type).
    template <class First, class Keep, class Visit>
    [[gnu::always_inline]] void RunFilteredPass(First&& first, Keep&& keep, Visit&& visit)
    {
        RefreshTickListIfDirty();
        if (m_TickKeepStale)
            KeepTickEntries(keep);
        BeginPass();
        first();
        // The kept entries are made again only after a copy of the tick
        // list, never while a pass runs, and the tick list holds each of
        // them: the walk needs no reference of its own.
        for (const Pointer object : m_TickKept)
            visit(object);
        EndPass();
    }
    // One pass visiting every tick-list entry in order, handing those for
    // which `isOther` holds to `visitOther` and the rest to `visit`.
    // `isOther` is asked once per entry each time the tick list is copied,
    // as RunFilteredPass asks `keep`, and must answer likewise.
    template <class First, class IsOther, class Visit, class VisitOther>
    void RunSplitPass(First&& first, IsOther&& isOther, Visit&& visit, VisitOther&& visitOther)
    {
        RefreshTickListIfDirty();
        if (m_TickOtherStale) {
            m_TickPointers.clear();
            m_TickOtherAt.clear();
            for (size_t i = 0; i < m_TickList.size(); ++i) {
                m_TickPointers.push_back(m_TickList[i].get());
                if (isOther(m_TickList[i].get()))
                    m_TickOtherAt.push_back(i);
            }
            m_TickOtherAt.push_back(m_TickList.size());
            m_TickOtherStale = false;
        }
        BeginPass();
        first();
        // The runs between the other entries are walked without a test per
        // entry; as in a filtered pass, the tick list holds every entry for
        // the whole walk.
        const Pointer* entries = m_TickPointers.data();
        const size_t count = m_TickPointers.size();
        size_t at = 0;
        for (const size_t other : m_TickOtherAt) {
            for (; at < other; ++at)
                visit(entries[at]);
            if (at == count)
                break;
            visitOther(entries[at++]);
        }
        EndPass();
    }

    // First object in list order for which `match` holds, or null.
    template <class Match>
    Pointer FindFirst(Match&& match) const
    {
        for (const TPtr& object : m_Objects) {
            if (match(object.get()))
                return object.get();
        }
        return nullptr;
    }
    // Appends every object for which `match` holds to `out`.
    template <class Match, class Out>
    void Collect(Match&& match, Out& out) const
    {
        for (const TPtr& object : m_Objects) {
            if (match(object.get()))
                out.push_back(object.get());
        }
    }
    // The object for which `match` holds with the smallest `distance`;
    // on a tie the earlier one in list order.
    template <class Match, class Distance>
    Pointer FindNearest(Match&& match, Distance&& distance) const
    {
        Pointer best = nullptr;
        decltype(distance(best)) bestDistance {};
        for (const TPtr& object : m_Objects) {
            if (!match(object.get()))
                continue;
            auto d = distance(object.get());
            if (best == nullptr || d < bestDistance) {
                best = object.get();
                bestDistance = d;
            }
        }
        return best;
    }

private:
    // The filtered pass's entries made again from the tick list; out of the
    // pass's line, as it runs only after the list changed.
    template <class Keep>
    [[gnu::noinline]] void KeepTickEntries(Keep& keep)
    {
        m_TickKept.clear();
        for (const TPtr& object : m_TickList) {
            if (keep(object.get()))
                m_TickKept.push_back(object.get());
        }
        m_TickKeepStale = false;
    }
    void BeginPass()
    {
        SetUpdatePassRunning(true);
        ++m_PassDepth;
    }
    void EndPass()
    {
        if (--m_PassDepth > 0)
            return;
        RefreshTickListIfDirty();
        SetUpdatePassRunning(false);
    }

    std::vector<TPtr> m_Objects;
    std::vector<TPtr> m_TickList;
    uint8_t m_Flags = 0;
    uint32_t m_ChangeCounter = 0;
    int32_t m_PassDepth = 0;
    // The tick-list entries a filtered pass visits, in order, and for a
    // split pass every tick-list entry with the positions of those it hands
    // to its other visit (ending with the entry count); both made again
    // after each copy of the tick list.
    std::vector<Pointer> m_TickKept;
    bool m_TickKeepStale = true;
    std::vector<Pointer> m_TickPointers;
    std::vector<size_t> m_TickOtherAt;
    bool m_TickOtherStale = true;
    // GetPeoplePositions' answer, made again after each change of the list.
    mutable std::vector<uint32_t> m_People;
    mutable bool m_PeopleStale = true;
};

} // namespace qf::app
