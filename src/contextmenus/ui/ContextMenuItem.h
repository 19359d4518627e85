// One entry of a circular context menu: its label and icon, or the action it
// offers, what choosing it does, and the time, experience and motive icon it
// shows.
#pragma once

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

private:
    std::function<void()> m_OnChosen;
    Symbol m_Label;
    Symbol m_Icon;
    const Action* m_Action = nullptr;
    int m_Time = 0;
    int m_XP = 0;
    Symbol m_Motive;
};

} // namespace qf::app
