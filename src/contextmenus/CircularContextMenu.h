// The circular context menu of a tapped object or spot: a title and its
// entries in the order they were added, and the object it belongs to.
#pragma once

#include "contextmenus/ContextMenuItem.h"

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
    // Each form appends an entry and returns it, so that the caller can set
    // its time, experience and motive.
    ContextMenuItem& AddItem(std::function<void()> onChosen, const Symbol& label, const Symbol& icon, bool flag);
    ContextMenuItem& AddItem(std::function<void()> onChosen, const Action* action);

    int GetItemCount() const { return static_cast<int>(m_Items.size()); }
    // The entry at `index`; null outside the range.
    const ContextMenuItem* GetItem(int index) const;
    MapObject* GetOwner() const { return m_Owner; }
    bool IsPlatinum() const { return m_Platinum; }

    // ---- The other entry forms, emptiness and the text title ----
    // An entry whose label is a text already made (a formatted description).
    ContextMenuItem& AddItem(std::function<void()> onChosen, const String& labelText, const Symbol& icon, bool flag);
    // The action's entry, which asks for confirmation (the header's string
    // and the text) before its callback runs.
    ContextMenuItem& AddItemWithConfirmation(const Symbol& header, const String& text, std::function<void()> onChosen,
                                             const Action* action);
    // A title that is a text already made (the house's surname in it); it
    // replaces a title given by string id.
    void SetTitle(const String& text)
    {
        m_TitleText = text;
        m_Title = Symbol();
    }
    const String& GetTitleText() const { return m_TitleText; }
    bool IsEmpty() const { return m_Items.empty(); }
    // Removes every entry; the title stays.
    void Empty() { m_Items.clear(); }

    // ---- context menus: the entry that makes a person the controlled one ----
    // An entry without label or icon, marked as the switch entry; choosing
    // it runs onChosen.
    ContextMenuItem& AddSwitchZebItem(std::function<void()> onChosen);

private:
    MapObject* m_Owner = nullptr;
    bool m_Platinum = false;
    Symbol m_Title;
    String m_TitleText;
    // Entries keep their address while more are added.
    std::vector<std::unique_ptr<ContextMenuItem>> m_Items;
};

} // namespace qf::app
