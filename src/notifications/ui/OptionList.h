// A widget of the options page that steps through labelled choices, or an
// off/on switch: "TEXT" shows the selected label, "BTN_DOWN" and "BTN_UP"
// step back and forth, wrapping at both ends.
#pragma once

#include "qf/String.h"
#include "toolkit/LayoutWidget.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class OptionList : public LayoutWidget {
public:
    explicit OptionList(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~OptionList() override;

    // A localise event rebuilds an off/on list's labels in the new language;
    // then the widget's usual handling.
    bool OnEvent(const Event& event) override;

    // The labels become off (index 0) and on (index 1), `on` selects; each
    // step calls `callback` with whether on is selected.
    void SetAsOnOffList(bool on, std::function<void(bool)> callback);
    // A choice with its label, whose callback runs when a step selects it.
    void AddOption(const String& label, std::function<void()> callback);
    // Selects a valid index (showing its label); binds the buttons in any
    // case.
    void SetCustomListHandlersAndSelectedIndex(int index);
    void PrevItem();
    void NextItem();
    // "BTN_DOWN" → PrevItem, "BTN_UP" → NextItem, both silent.
    void SetCommonHandlers();

    int GetSelectedIndex() const { return m_Selected; }
    const std::vector<String>& GetLabels() const { return m_Labels; }

private:
    void ShowSelected();
    // The toggle, then the selected option's callback.
    void OnStepped();
    void SetOnOffLabels();

    std::vector<String> m_Labels;
    int m_Selected = 0;
    std::function<void(bool)> m_OnToggle;
    std::vector<std::function<void()>> m_OnSelect;
};

} // namespace qf::app
