// MAZWidget: the main panel of the character-creation screen. It binds the
// screen's six buttons to the layer and hides them by the layer's mode, keeps
// one plain list per part type of the current base model (part id and
// price), and counts down a panel switch so that touches wait for it.
// Character creation's panels work replaces the plain lists with its tabs.
#pragma once

#include "maz/ui/MAZWidgetBase.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MAZEditorUI;
class MAZLayer;

class MAZWidget : public MAZWidgetBase {
public:
    using PanelShownHandler = std::function<void(const Symbol& panel)>;

    // One entry of a part list: the part and what it costs.
    struct ListEntry {
        Symbol m_Part;
        int32_t m_Zebcoins = 0;
        int32_t m_LifestylePoints = 0;
    };

    // The updates a shown panel holds touches back for.
    static constexpr int kPanelSwitchUpdates = 2;

    explicit MAZWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZWidget() override;

    bool OnEvent(const Event& event) override;
    void OnUpdate(const Timestep& timestep) override;

    void SetPersona(const Symbol& persona) { m_Persona = persona; }
    const Symbol& GetPersona() const { return m_Persona; }
    void SetEditor(MAZEditorUI* editor) { m_Editor = editor; }
    MAZEditorUI* GetEditor() const { return m_Editor; }

    // Binds "BUTTON_RANDOM", "BTN_DELETE", "BTN_BACK", "BTN_ACCEPT",
    // "MTXSTORE" and "BTN_PERSONALITY" to `layer`, hides them by its mode,
    // and shows the first panel through `shown`.
    void SetupLayouts(MAZLayer& layer, PanelShownHandler shown);
    // Shows `panel`: the handler hears of it and touches wait two updates.
    void ShowPanel(const Symbol& panel);
    // One list per part type of the current record's base model.
    void PopulateLists();
    // The lists follow the current record; 0 means without animation.
    void RefreshSelections(int animate);
    void ResetListThumbnails() {}
    // A part changed: the selections follow.
    void SetPart() { RefreshSelections(0); }

    int GetPanelSwitchCounter() const { return m_PanelSwitchCounter; }
    const vnstl::vector<ListEntry>& GetList(int partType) const;
    // How many refresh events reached the panel.
    int GetRefreshCount() const { return m_RefreshCount; }

private:
    MAZEditorUI* m_Editor = nullptr;
    Symbol m_Persona;
    PanelShownHandler m_PanelShown;
    int m_PanelSwitchCounter = 0;
    int m_RefreshCount = 0;
    vnstl::vector<vnstl::vector<ListEntry>> m_Lists;
};

} // namespace qf::app
