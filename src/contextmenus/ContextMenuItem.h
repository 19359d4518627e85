// One entry of a circular context menu: its label and icon, or the action it
// offers, what choosing it does, and the time, experience and motive icon it
// shows.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <functional>

namespace qf::app {

class Action;

class ContextMenuItem {
public:
    ContextMenuItem(std::function<void()> onChosen, const Symbol& label, const Symbol& icon);
    ContextMenuItem(std::function<void()> onChosen, const Action* action);

    // Runs what choosing the entry does; an entry without it does nothing.
    void Choose() const;

    void SetTime(int time) { m_Time = time; }
    void SetXP(int xp) { m_XP = xp; }
    void SetMotive(const Symbol& motive) { m_Motive = motive; }
    int GetTime() const { return m_Time; }
    int GetXP() const { return m_XP; }
    const Symbol& GetMotive() const { return m_Motive; }
    const Symbol& GetLabel() const { return m_Label; }
    const Symbol& GetIcon() const { return m_Icon; }
    // The action the entry offers; null for a labelled entry.
    const Action* GetAction() const { return m_Action; }

    // ---- Locks, text labels, the group flag and confirmation ----
    // Shows the entry locked until the player reaches `level`.
    void Lock(int level)
    {
        m_Locked = true;
        m_LockLevel = level;
    }
    bool IsLocked() const { return m_Locked; }
    int GetLockLevel() const { return m_LockLevel; }
    // A label that is a text already made; empty for an entry labelled by
    // string id or action.
    void SetLabelText(const String& text) { m_LabelText = text; }
    const String& GetLabelText() const { return m_LabelText; }
    void SetForceGroup(bool force) { m_ForceGroup = force; }
    bool GetForceGroup() const { return m_ForceGroup; }
    // The confirmation asked before the callback runs: its header's string
    // id (empty: none) and its text.
    void SetConfirmation(const Symbol& header, const String& text)
    {
        m_ConfirmationHeader = header;
        m_ConfirmationText = text;
    }
    bool NeedsConfirmation() const { return int(m_ConfirmationHeader) != 0; }
    const Symbol& GetConfirmationHeader() const { return m_ConfirmationHeader; }
    const String& GetConfirmationText() const { return m_ConfirmationText; }

    // ---- context menus: colour, special attention and the switch entry ----
    // The colour by name (IDLE_GREEN, IDLE_PINK, IDLE_RED); empty: the
    // menu's own.
    void SetColour(const Symbol& colour) { m_Colour = colour; }
    const Symbol& GetColour() const { return m_Colour; }
    // The state of the entry's special-attention look ("MARRIAGE_ATTENTION");
    // empty: none.
    void SetSpecialAttentionState(const Symbol& state) { m_SpecialAttentionState = state; }
    const Symbol& GetSpecialAttentionState() const { return m_SpecialAttentionState; }
    // The entry that makes a person the controlled one.
    void SetSwitchZeb(bool switchZeb) { m_SwitchZeb = switchZeb; }
    bool IsSwitchZeb() const { return m_SwitchZeb; }

private:
    std::function<void()> m_OnChosen;
    Symbol m_Label;
    Symbol m_Icon;
    const Action* m_Action = nullptr;
    int m_Time = 0;
    int m_XP = 0;
    Symbol m_Motive;
    bool m_Locked = false;
    int m_LockLevel = 0;
    String m_LabelText;
    bool m_ForceGroup = false;
    Symbol m_ConfirmationHeader;
    String m_ConfirmationText;
    // ---- context menus: colour, special attention and the switch entry ----
    Symbol m_Colour;
    Symbol m_SpecialAttentionState;
    bool m_SwitchZeb = false;
};

} // namespace qf::app
