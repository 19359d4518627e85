// The tutorial help as the game reaches it so far: the game reports the
// events it completes, and build mode has the guides of a help event set up
// in a guide widget. The tutorial work builds what the help does with events
// and reads the guides from its data; until then events, tutorial dialogs and
// guide removals are recorded, and the guides come from a table a test sets.
#pragma once

#include "notifications/IHelpManager.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <map>
#include <vector>

namespace qf::app {

class HelpManager : public IHelpManager {
public:
    HelpManager() = default;
    virtual ~HelpManager() = default;

    void NotifyCompleteEvent(const Symbol& event) override { m_NotifiedEvents.push_back(event); }
    // A tutorial dialog shows once: true the first time it is asked for.
    bool TryShowTutorialDialog(const Symbol& tutorial) override
    {
        for (const Symbol& shown : m_TutorialDialogs) {
            if (shown == tutorial)
                return false;
        }
        m_TutorialDialogs.push_back(tutorial);
        return true;
    }
    void RemoveGameGuideEffect(const Symbol& event) override { m_RemovedGuideEffects.push_back(event); }

    // What the help was told, oldest first.
    std::vector<Symbol> m_NotifiedEvents;
    std::vector<Symbol> m_TutorialDialogs;
    std::vector<Symbol> m_RemovedGuideEffects;

    // Adds to the widget the guides the help lists for the event; nothing
    // for an event without guides or without a widget.
    void SetupHelpGuide(const Symbol& event, HelpGuideWidget* widget) const
    {
        const auto it = m_GuideTable.find(event);
        if (it == m_GuideTable.end() || widget == nullptr)
            return;
        for (const HelpGuideWidget::Guide& guide : it->second)
            widget->AddGuide(guide.m_ID, guide.m_Target, guide.m_Category);
    }
    // The guides of each help event.
    void SetGuideTable(std::map<Symbol, std::vector<HelpGuideWidget::Guide>> table) { m_GuideTable = std::move(table); }

private:
    std::map<Symbol, std::vector<HelpGuideWidget::Guide>> m_GuideTable;
};

} // namespace qf::app
