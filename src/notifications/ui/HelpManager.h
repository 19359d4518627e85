// The tutorial help as the game reaches it so far: the game reports the
// events it completes, and build mode has the guides of a help event set up
// in a guide widget. The tutorial work builds what the help does with events
// and reads the guides from its data; until then events do nothing and the
// guides come from a table a test sets.
#pragma once

#include "notifications/ui/HelpGuideWidget.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <map>
#include <vector>

namespace qf::app {

class HelpManager {
public:
    HelpManager() = default;
    virtual ~HelpManager() = default;

    virtual void NotifyCompleteEvent(int32_t event) { (void)event; }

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
