// MAZWidget: the main panel's buttons bound to the screen, hidden by its
// mode, the plain part lists of the current base model and the panel-switch
// counter that holds touches back while a panel comes in.
#include "maz/ui/MAZWidget.h"

#include "maz/MAZEditorUI.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/MAZLayer.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UIButton.h"

#include <algorithm>
#include <utility>

namespace qf::app {

MAZWidget::MAZWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MAZWidgetBase(entity)
    , m_Lists(MAZDescription::PartTypeCount)
{
}

MAZWidget::~MAZWidget() = default;

void MAZWidget::SetupLayouts(MAZLayer& layer, PanelShownHandler shown)
{
    m_PanelShown = std::move(shown);
    const int mode = layer.GetMode();
    const bool clothesOnly = (mode & MAZLayer::kModeClothesOnly) != 0;
    const bool fromGame = (mode & MAZLayer::kModeFromGame) != 0;
    const bool newZeb = (mode & MAZLayer::kModeNewZeb) != 0;
    MAZLayer* target = &layer;
    const struct {
        const char* m_Name;
        void (MAZLayer::*m_Operation)();
        bool m_Shown;
    } buttons[] = {
        { "BUTTON_RANDOM", &MAZLayer::RandomizeCurrentMAZ, !clothesOnly },
        { "BTN_DELETE", &MAZLayer::TryRemoveZeb, fromGame && !newZeb },
        { "BTN_BACK", &MAZLayer::TryExitMAZ, fromGame },
        { "BTN_ACCEPT", &MAZLayer::TryStartGame, true },
        { "MTXSTORE", &MAZLayer::SetMTXWidgetActive, true },
        { "BTN_PERSONALITY", &MAZLayer::StartPersonalityMenu, !clothesOnly },
    };
    for (const auto& button : buttons) {
        const std::shared_ptr<UIButton> node = GetCastNodeNoCreate<UIButton>(CString(button.m_Name));
        if (!node)
            continue;
        const auto operation = button.m_Operation;
        UIButton::WireClick(
            node, this, [target, operation](const UIButton*, uint32_t) { (target->*operation)(); },
            Symbol(SOUND_UI_GENERIC_SELECTITEM));
        node->SetVisible(button.m_Shown);
    }
    ShowPanel(Symbol(CATEGORY_DNA));
}

void MAZWidget::ShowPanel(const Symbol& panel)
{
    m_PanelSwitchCounter = kPanelSwitchUpdates;
    if (m_PanelShown)
        m_PanelShown(panel);
}

void MAZWidget::PopulateLists()
{
    for (auto& list : m_Lists)
        list.clear();
    if (!m_Editor)
        return;
    const MAZModelFactory& factory = m_Editor->GetFactory();
    const Symbol baseModel = m_Editor->GetMAZDescription().GetBaseModel();
    for (int index = 0; index < MAZDescription::PartTypeCount; ++index) {
        const vnstl::vector<MAZItem>* items = factory.GetItems(baseModel, *MAZDescription::PartTypes[index]);
        if (!items)
            continue;
        // One entry per part: the first colour's item carries its price.
        for (const MAZItem& item : *items) {
            vnstl::vector<ListEntry>& list = m_Lists[size_t(index)];
            const bool listed = std::any_of(list.begin(), list.end(),
                                            [&item](const ListEntry& entry) { return entry.m_Part == item.m_Name; });
            if (!listed)
                list.push_back(ListEntry { item.m_Name, item.m_ZebcoinPrice, item.m_LifestylePointPrice });
        }
    }
}

void MAZWidget::RefreshSelections(int animate)
{
    (void)animate;
}

const vnstl::vector<MAZWidget::ListEntry>& MAZWidget::GetList(int partType) const
{
    static const vnstl::vector<ListEntry> s_None;
    if (partType < 0 || partType >= int(m_Lists.size()))
        return s_None;
    return m_Lists[size_t(partType)];
}

bool MAZWidget::OnEvent(const Event& event)
{
    if (event.m_Type == EventRefresh)
        ++m_RefreshCount;
    return MAZWidgetBase::OnEvent(event);
}

void MAZWidget::OnUpdate(const Timestep& timestep)
{
    MAZWidgetBase::OnUpdate(timestep);
    if (m_PanelSwitchCounter > 0)
        --m_PanelSwitchCounter;
}

} // namespace qf::app
