// The circular context menu of a tapped object or spot: a title and its
// entries in the order they were added, and the object it belongs to.
#pragma once

#include "contextmenus/ui/ContextMenuItem.h"

#include <memory>
#include <vector>

namespace qf::app {

class MapObject;

class CircularContextMenu {
public:
    // `owner` may be null (a menu for a spot of ground); `platinum` selects
    // the best-mood look.
    CircularContextMenu(MapObject* owner, bool platinum) : m_Owner(owner), m_Platinum(platinum) {}

    void SetTitle(const Symbol& stringId) { m_Title = stringId; }
    const Symbol& GetTitle() const { return m_Title; }
    // Both forms append an entry and return it, so that the caller can set
    // its time, experience and motive.
    ContextMenuItem& AddItem(std::function<void()> onChosen, const Symbol& label, const Symbol& icon, bool flag);
    ContextMenuItem& AddItem(std::function<void()> onChosen, const Action* action);

    int GetItemCount() const { return static_cast<int>(m_Items.size()); }
    // The entry at `index`; null outside the range.
    const ContextMenuItem* GetItem(int index) const;
    MapObject* GetOwner() const { return m_Owner; }
    bool IsPlatinum() const { return m_Platinum; }

private:
    MapObject* m_Owner = nullptr;
    bool m_Platinum = false;
    Symbol m_Title;
    // Entries keep their address while more are added.
    std::vector<std::unique_ptr<ContextMenuItem>> m_Items;
};

} // namespace qf::app
