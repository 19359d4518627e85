// A tutorial help for tests: it records the completion events the game
// reports, in order, and sets up guides from a table a test gives instead of
// the help data.
#pragma once

#include "notifications/ui/HelpManager.h"

#include "qf/serialization/Database.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace qf::app {

class RecordingHelpManager final : public HelpManager {
public:
    RecordingHelpManager() : HelpManager(std::make_shared<serialization::Database>()) {}

    void NotifyCompleteEvent(const Symbol& event) override { m_CompletedEvents.push_back(int32_t(event)); }

    // Adds to the widget the guides the table lists for the event; nothing
    // for an event without guides or without a widget.
    void SetupHelpGuide(const Symbol& event, HelpGuideWidget* widget) const override
    {
        const auto it = m_GuideTable.find(event);
        if (it == m_GuideTable.end() || widget == nullptr)
            return;
        for (const HelpGuideWidget::GuideWidget& guide : it->second)
            widget->AddGuide(guide.m_GuideID, guide.m_Target, guide.m_Category);
    }
    void SetGuideTable(std::map<Symbol, std::vector<HelpGuideWidget::GuideWidget>> table) { m_GuideTable = std::move(table); }

    std::vector<int32_t> m_CompletedEvents;

private:
    std::map<Symbol, std::vector<HelpGuideWidget::GuideWidget>> m_GuideTable;
};

} // namespace qf::app
