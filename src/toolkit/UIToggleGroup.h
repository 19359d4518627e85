// A widget whose toggle children behave as radio buttons: exactly one is
// active, and handlers hear when the selection changes.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <functional>
#include <memory>
#include <vector>

namespace qf::app {

class UIToggle;

class UIToggleGroup : public LayoutWidget {
public:
    using SelectionChangedHandler = std::function<void(const UIToggle*)>;

    explicit UIToggleGroup(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~UIToggleGroup() override;

    // A toggle appended to the group also joins it.
    void AppendChild(const NodePtr& child) override;

    // Joins the toggle; the layout's "DefaultToggle" (or, without it, the
    // first member) starts active, every other member idle. Tells no one.
    void AddToggleButton(const std::shared_ptr<UIToggle>& toggle);
    // The click handler each member gets: the toggle becomes the selection.
    void ToggleClicked(const UIToggle* toggle);
    // As a click on the first member of that name; nothing when none has it.
    void Select(const Symbol& name);
    UIToggle* Selected() const { return m_Selected; }
    void AddSelectionChangedHandler(SelectionChangedHandler handler);

    const std::vector<std::shared_ptr<UIToggle>>& GetToggles() const { return m_Toggles; }

private:
    std::vector<std::shared_ptr<UIToggle>> m_Toggles;
    UIToggle* m_Selected = nullptr;
    std::vector<SelectionChangedHandler> m_SelectionChangedHandlers;
};

} // namespace qf::app
