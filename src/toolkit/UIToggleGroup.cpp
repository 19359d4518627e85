// Radio-button behaviour over the group's toggles.
#include "toolkit/UIToggleGroup.h"

#include "toolkit/UIToggle.h"

namespace qf::app {

// Makes the toggles of a widget exclusive. AppendChild hands each toggle child to AddToggleButton,
// which gives it a click handler and its starting state; a click or a Select then ends in
// ToggleClicked, which moves the active state and tells the selection handlers. m_Selected is a
// plain pointer that owns nothing; m_Toggles holds the members.
UIToggleGroup::UIToggleGroup(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

UIToggleGroup::~UIToggleGroup() = default;

void UIToggleGroup::AppendChild(const NodePtr& child)
{
    LayoutWidget::AppendChild(child);
    if (auto toggle = std::dynamic_pointer_cast<UIToggle>(child))
        AddToggleButton(toggle);
}

void UIToggleGroup::AddToggleButton(const std::shared_ptr<UIToggle>& toggle)
{
    if (!toggle)
        return;
    const Symbol defaultName = GetCustomPropertySymbol("DefaultToggle", Symbol());
    // Without a default name the first to join wins, so the toggle may enter m_Toggles only after
    // this test.
    const bool isDefault = defaultName != Symbol() ? Symbol(toggle->GetIdentifier()) == defaultName
                                                   : m_Toggles.empty();
    // Members outlive neither the group nor its handler: the group holds them.
    toggle->AddClickHandler([this](const UIToggle* clicked) { ToggleClicked(clicked); });
    if (isDefault) {
        toggle->SetActivated(true);
        m_Selected = toggle.get();
    } else {
        toggle->SetActivated(false);
    }
    m_Toggles.push_back(toggle);
}

void UIToggleGroup::ToggleClicked(const UIToggle* toggle)
{
    m_Selected = const_cast<UIToggle*>(toggle);
    bool newlyActive = false;
    for (const std::shared_ptr<UIToggle>& member : m_Toggles) {
        if (member.get() == toggle) {
            // Read before SetActivated(true) changes it: a click on the member already active
            // tells no one.
            newlyActive = newlyActive || member->GetState() != UIToggle::ToggleStateActive;
            member->SetActivated(true);
        } else {
            // Idles only an active member; a disabled one stays disabled.
            member->SetActivated(false);
        }
    }
    if (!newlyActive)
        return;
    // The loop runs over a copy, so a handler may add another without invalidating it; the
    // newcomer hears the next change.
    const std::vector<SelectionChangedHandler> handlers = m_SelectionChangedHandlers;
    for (const SelectionChangedHandler& handler : handlers)
        handler(toggle);
}

void UIToggleGroup::Select(const Symbol& name)
{
    for (const std::shared_ptr<UIToggle>& member : m_Toggles) {
        if (Symbol(member->GetIdentifier()) == name) {
            ToggleClicked(member.get());
            return;
        }
    }
}

void UIToggleGroup::AddSelectionChangedHandler(SelectionChangedHandler handler)
{
    m_SelectionChangedHandlers.push_back(std::move(handler));
}

} // namespace qf::app
