// The game scene's people: every person with a live object (owned), the
// people present in the lot shown (the active map), the activations held back
// while an update pass walks the active map, and the removals and background
// additions that run once the pass is over. Written over the person class so
// that the scene and its tests share one piece of bookkeeping.
#pragma once

#include "app/InsertionOrderedMap.h"
#include "app/SceneNeedsCheckQueue.h"
#include "symbols/ZebSymbol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qf::app {

template <class TZeb, class TOwner>
class SceneZebRegistry {
public:
    using ZebMap = InsertionOrderedMap<Symbol, TOwner>;
    using ActiveMap = InsertionOrderedMap<Symbol, TZeb*>;

    // ---- every person with a live object --------------------------------------
    // Stores `zeb` under `id`, releasing the object it replaces. The
    // replaced object leaves the active people and the lists waiting for the
    // end of a pass too: they hold it without owning it, and it may go with
    // the release.
    TZeb* Store(const Symbol& id, TOwner zeb)
    {
        TZeb* stored = zeb.get();
        if (TZeb* replaced = Get(id); replaced != nullptr && replaced != stored)
            Forget(id, replaced);
        m_Zebs.InsertOrAssign(id, std::move(zeb));
        m_ZebsChanged = true;
        return stored;
    }
    bool Erase(const Symbol& id)
    {
        const bool erased = m_Zebs.Erase(id);
        m_ZebsChanged = m_ZebsChanged || erased;
        return erased;
    }
    TZeb* Get(const Symbol& id) const
    {
        const TOwner* found = m_Zebs.Find(id);
        return found == nullptr ? nullptr : found->get();
    }
    // Get, looking first at the map's entry at `place` (InsertionOrderedMap::FindAt).
    TZeb* GetAt(const Symbol& id, size_t place) const
    {
        const TOwner* found = m_Zebs.FindAt(id, place);
        return found == nullptr ? nullptr : found->get();
    }
    const ZebMap& GetZebs() const { return m_Zebs; }
    // Whether the map changed since the last call; the game tick's walk over
    // a copy of the map takes a new copy when it did.
    bool TakeZebsChanged() { return std::exchange(m_ZebsChanged, false); }

    // ---- people in the lot shown ------------------------------------------
    // Enters `zeb` under `id`, or holds it back while an update pass walks
    // the active map; an existing entry is overwritten.
    void Activate(const Symbol& id, TZeb* zeb, bool passRunning)
    {
        (passRunning ? m_PendingActive : m_Active).InsertOrAssign(id, zeb);
    }
    // The active person with `id`; a null entry counts as absent.
    TZeb* FindActive(const Symbol& id) const
    {
        TZeb* const* found = m_Active.Find(id);
        return found == nullptr ? nullptr : *found;
    }
    bool IsActive(const Symbol& id) const { return FindActive(id) != nullptr; }
    bool Deactivate(const Symbol& id) { return m_Active.Erase(id); }
    const ActiveMap& GetActive() const { return m_Active; }
    const ActiveMap& GetPendingActive() const { return m_PendingActive; }
    void ClearActive() { m_Active.Clear(); }

    // Runs `update` on every active person, then enters the people held back
    // meanwhile (an id already active keeps its entry) and runs `update` on
    // each of them once, so that they start in the frame they arrived.
    // People entered while those run wait for the next pass. A person that
    // leaves the map meanwhile cannot break the walk: once an update has
    // entered or removed a person, it goes on by place over the map as it
    // then is.
    template <class Update>
    void UpdateActive(Update&& update)
    {
        // While no update enters or removes an active person the entries
        // stay where they are, so the walk looks the map up afresh only once
        // one has.
        const uint32_t layout = m_Active.GetLayoutCount();
        size_t walked = 0;
        for (const auto& [id, zeb] : m_Active) {
            ++walked;
            if (zeb == nullptr)
                continue;
            update(zeb);
            if (m_Active.GetLayoutCount() != layout) {
                UpdateActiveByIndex(walked, update);
                break;
            }
        }
        // Arrivals, removals and background additions are rare: their work
        // stays out of line, so that a frame without any only compares.
        if (!m_PendingActive.Empty())
            UpdateArrived(update);
    }

    // First person, in map order, of the whole map or of the active map for
    // which `match` holds; null when none.
    template <class Match>
    TZeb* FindFirst(Match&& match) const
    {
        for (const auto& [id, zeb] : m_Zebs) {
            if (zeb && match(zeb.get()))
                return zeb.get();
        }
        return nullptr;
    }
    template <class Match>
    TZeb* FindFirstActive(Match&& match) const
    {
        for (const auto& [id, zeb] : m_Active) {
            if (zeb != nullptr && match(zeb))
                return zeb;
        }
        return nullptr;
    }
    template <class Match>
    std::vector<TZeb*> CollectActive(Match&& match) const
    {
        std::vector<TZeb*> out;
        for (const auto& [id, zeb] : m_Active) {
            if (zeb != nullptr && match(zeb))
                out.push_back(zeb);
        }
        return out;
    }

    // ---- changes that wait for the end of the pass ------------------------------
    void FlagForRemoval(TZeb* zeb) { m_Removal.push_back(zeb); }
    void UnflagForRemoval(TZeb* zeb) { m_Removal.erase(std::remove(m_Removal.begin(), m_Removal.end(), zeb), m_Removal.end()); }
    void FlagForBackgroundAddition(TZeb* zeb) { m_BackgroundAddition.push_back(zeb); }
    void UnflagForBackgroundAddition(TZeb* zeb)
    {
        m_BackgroundAddition.erase(std::remove(m_BackgroundAddition.begin(), m_BackgroundAddition.end(), zeb),
                                   m_BackgroundAddition.end());
    }
    void ClearRemovalList() { m_Removal.clear(); }
    const std::vector<TZeb*>& GetRemovalList() const { return m_Removal; }
    const std::vector<TZeb*>& GetBackgroundAdditionList() const { return m_BackgroundAddition; }

    // Hands each flagged person, in flag order, to `remove` and empties the
    // list; people flagged by `remove` itself wait for the next pass.
    template <class Remove>
    void RunRemovals(Remove&& remove)
    {
        if (!m_Removal.empty())
            RunFlagged(m_Removal, remove);
    }
    template <class Add>
    void RunBackgroundAdditions(Add&& add)
    {
        if (!m_BackgroundAddition.empty())
            RunFlagged(m_BackgroundAddition, add);
    }

    // ---- needs checks -----------------------------------------------------
    SceneNeedsCheckQueue& GetNeedsChecks() { return m_NeedsChecks; }

private:
    // The walk over the active map from place `next` on, looking the map up
    // afresh each step.
    template <class Update>
    void UpdateActiveByIndex(size_t next, Update& update)
    {
        for (; next < m_Active.Size(); ++next) {
            TZeb* zeb = (m_Active.begin() + static_cast<std::ptrdiff_t>(next))->second;
            if (zeb != nullptr)
                update(zeb);
        }
    }

    template <class Update>
    [[gnu::noinline]] void UpdateArrived(Update& update)
    {
        ActiveMap arrived = std::exchange(m_PendingActive, ActiveMap {});
        for (const auto& [id, zeb] : arrived)
            m_Active.InsertIfAbsent(id, zeb);
        for (const auto& [id, zeb] : arrived) {
            if (zeb != nullptr)
                update(zeb);
        }
    }
    template <class Run>
    [[gnu::noinline]] static void RunFlagged(std::vector<TZeb*>& flagged, Run& run)
    {
        for (TZeb* zeb : std::exchange(flagged, {}))
            run(zeb);
    }

    void Forget(const Symbol& id, TZeb* zeb)
    {
        for (ActiveMap* map : { &m_Active, &m_PendingActive }) {
            TZeb* const* entry = map->Find(id);
            if (entry != nullptr && *entry == zeb)
                map->Erase(id);
        }
        UnflagForRemoval(zeb);
        UnflagForBackgroundAddition(zeb);
    }

    ZebMap m_Zebs;
    bool m_ZebsChanged = false;
    ActiveMap m_Active;
    ActiveMap m_PendingActive;
    std::vector<TZeb*> m_Removal;
    std::vector<TZeb*> m_BackgroundAddition;
    SceneNeedsCheckQueue m_NeedsChecks;
};

} // namespace qf::app
