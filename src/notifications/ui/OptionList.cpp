// The option list's steps, labels and switch.
#include "notifications/ui/OptionList.h"

#include "qf/Event.h"
#include "symbols/ZebSymbol.h"
#include "ui/StringHelper.h"

#include <utility>

namespace qf::app {

// Keeps a selected index into a list of labels and moves it when a button is clicked, showing the
// new label before running callbacks. An on/off list is set up in one call; a custom list needs
// its AddOption calls first, because the starting index is checked against the labels present at
// that moment. Steps with no labels do nothing.
OptionList::OptionList(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

OptionList::~OptionList() = default;

bool OptionList::OnEvent(const Event& event)
{
    // A stored toggle callback is what marks an on/off list. Labels given to AddOption are
    // finished strings with no id to look up again, so they stay as they are.
    if (event.m_Type == EventLocalizeLayout && m_OnToggle) {
        SetOnOffLabels();
        ShowSelected();
    }
    return LayoutWidget::OnEvent(event);
}

void OptionList::SetAsOnOffList(bool on, std::function<void(bool)> callback)
{
    SetOnOffLabels();
    m_Selected = on ? 1 : 0;
    ShowSelected();
    m_OnToggle = std::move(callback);
    SetCommonHandlers();
}

void OptionList::AddOption(const String& label, std::function<void()> callback)
{
    // Label and callback are added together, so one index serves both vectors.
    m_Labels.push_back(label);
    m_OnSelect.push_back(std::move(callback));
}

void OptionList::SetCustomListHandlersAndSelectedIndex(int index)
{
    // With three labels, 0 to 2 are taken; -1 or 3 leaves the earlier selection.
    if (index >= 0 && size_t(index) < m_Labels.size()) {
        m_Selected = index;
        ShowSelected();
    }
    SetCommonHandlers();
}

void OptionList::PrevItem()
{
    if (m_Labels.empty())
        return;
    // With three labels, 0 goes to 2 and 2 goes to 1.
    m_Selected = m_Selected <= 0 ? int(m_Labels.size()) - 1 : m_Selected - 1;
    ShowSelected();
    OnStepped();
}

void OptionList::NextItem()
{
    if (m_Labels.empty())
        return;
    // With three labels, index 2 gives 3 >= 3 and wraps to 0.
    m_Selected = size_t(m_Selected) + 1 >= m_Labels.size() ? 0 : m_Selected + 1;
    ShowSelected();
    OnStepped();
}

void OptionList::SetCommonHandlers()
{
    SetMethodForButton("BTN_DOWN", [this](const UIButton*, uint32_t) { PrevItem(); }, Symbol());
    SetMethodForButton("BTN_UP", [this](const UIButton*, uint32_t) { NextItem(); }, Symbol());
}

void OptionList::ShowSelected()
{
    if (m_Selected >= 0 && size_t(m_Selected) < m_Labels.size())
        SetStringValue("TEXT", m_Labels[size_t(m_Selected)]);
}

void OptionList::OnStepped()
{
    // Index 0 reports false and 1 reports true, matching the order of the labels in
    // SetOnOffLabels.
    if (m_OnToggle)
        m_OnToggle(m_Selected != 0);
    // A copy: the callback may change the list (a language switch localises
    // the page again).
    if (size_t(m_Selected) < m_OnSelect.size())
        if (std::function<void()> select = m_OnSelect[size_t(m_Selected)])
            select();
}

void OptionList::SetOnOffLabels()
{
    const StringHelper& strings = StringHelper::GetInstance();
    m_Labels = {strings.GetLocalizedString(Symbol("STRING_OFF")), strings.GetLocalizedString(Symbol("STRING_ON"))};
}

} // namespace qf::app
