// One entry of the circular context menu: an action, the header of a level or
// a locked action. It owns the button that shows it, its place in the tree of
// levels, the duration that orders it and the two positions between which the
// menu animates its button.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutWidget.h"

#include <functional>
#include <memory>
#include <vector>

namespace qf::app {

class Action;
class UIButton;

enum class ContextMenuItemType : int {
    Button = 0,
    Title = 1,
    Locked = 2,
};

enum class ContextMenuItemMode : int {
    Idle = 0,
    Attention = 1,
};

class ContextMenuItem {
public:
    using ItemPtr = std::shared_ptr<ContextMenuItem>;

    ContextMenuItem();
    ContextMenuItem(ContextMenuItemType type, ContextMenuItemMode mode, const String& text);
    virtual ~ContextMenuItem();

    // Builds a new button from the type's layout; the new button carries
    // none of the old one's handlers and takes the old one's place.
    void SetType(ContextMenuItemType type, ContextMenuItemMode mode, const String& text);

    void Lock(int level);
    void SetLevel(int level);

    void SetXP(int xp);
    void SetTime(int seconds);
    void SetMotive(const Symbol& motive);
    void SetColour(const Symbol& colour);
    void SetSpecialAttentionState(const Symbol& clip);
    void SetRechargedState(bool recharged);

    void AddChild(const ItemPtr& child);
    void AddChildFront(const ItemPtr& child);
    void AddChildren(const std::vector<ItemPtr>& children);
    void RemoveChild(const ItemPtr& child);
    const std::vector<ItemPtr>& GetChildren() const { return m_Children; }
    // Titles first, then the longest time; ties keep their order.
    void SortChildren();
    // Whether `a` goes before `b` in a level.
    static bool ContextMenuItemSorter(const ItemPtr& a, const ItemPtr& b);

    // 0 collapsed, 1 fully expanded, per axis.
    void InterpolatePosition(float sx, float sy) const;

    ContextMenuItemType GetType() const { return m_Type; }
    const std::shared_ptr<UIButton>& GetButton() const { return m_Button; }
    ContextMenuItem* GetParent() const { return m_Parent; }
    const Symbol& GetGroupID() const { return m_GroupID; }
    void SetGroupID(const Symbol& group) { m_GroupID = group; }
    bool GetForceGroup() const { return m_ForceGroup; }
    void SetForceGroup(bool force) { m_ForceGroup = force; }
    int GetTime() const { return m_Time; }
    const String& GetText() const { return m_Text; }
    void SetStart(float x, float y, float z) { m_Start[0] = x, m_Start[1] = y, m_Start[2] = z; }
    void SetOffset(float x, float y, float z) { m_Offset[0] = x, m_Offset[1] = y, m_Offset[2] = z; }
    float GetStartX() const { return m_Start[0]; }
    float GetStartY() const { return m_Start[1]; }
    float GetOffsetX() const { return m_Offset[0]; }
    float GetOffsetY() const { return m_Offset[1]; }

    // ---- What the code that fills a menu reads back of its entries ----
    // The press of the entry: its button's click when it has a button, else
    // the handler the menu gave it. A locked entry's new button runs nothing.
    void Choose() const;
    void SetHandler(ButtonMethod handler) { m_Handler = std::move(handler); }
    int GetXP() const { return m_XP; }
    const Symbol& GetMotive() const { return m_Motive; }
    const Symbol& GetColour() const { return m_Colour; }
    const Symbol& GetSpecialAttentionState() const { return m_SpecialAttentionState; }
    bool IsLocked() const { return m_Type == ContextMenuItemType::Locked; }
    int GetLockLevel() const { return m_LockLevel; }
    // The text id the entry was made from (empty for a text already made)
    // and the group it was added to, which the filling code calls its icon.
    void SetLabel(const Symbol& textID) { m_Label = textID; }
    const Symbol& GetLabel() const { return m_Label; }
    void SetIcon(const Symbol& group) { m_Icon = group; }
    const Symbol& GetIcon() const { return m_Icon; }
    const String& GetLabelText() const { return m_Label == Symbol() ? m_Text : s_NoText; }
    void SetAction(const Action* action) { m_Action = action; }
    const Action* GetAction() const { return m_Action; }
    void SetConfirmation(const Symbol& header, const String& text)
    {
        m_ConfirmationHeader = header;
        m_ConfirmationText = text;
    }
    bool NeedsConfirmation() const { return m_ConfirmationHeader != Symbol(); }
    const Symbol& GetConfirmationHeader() const { return m_ConfirmationHeader; }
    const String& GetConfirmationText() const { return m_ConfirmationText; }

private:
    ContextMenuItemType m_Type = ContextMenuItemType::Button;
    std::vector<ItemPtr> m_Children;
    Symbol m_GroupID;
    ContextMenuItem* m_Parent = nullptr;
    std::shared_ptr<UIButton> m_Button;
    bool m_ForceGroup = false;
    int m_Time = -1;
    float m_Start[3] = {0.0f, 0.0f, 0.0f};
    float m_Offset[3] = {0.0f, 0.0f, 0.0f};
    String m_Text;

    ButtonMethod m_Handler;
    int m_XP = 0;
    int m_LockLevel = 0;
    Symbol m_Motive;
    Symbol m_Colour;
    Symbol m_SpecialAttentionState;
    Symbol m_Label;
    Symbol m_Icon;
    const Action* m_Action = nullptr;
    Symbol m_ConfirmationHeader;
    String m_ConfirmationText;
    static const String s_NoText;
};

} // namespace qf::app
