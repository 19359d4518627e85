// MAZWidgetSalon: the shop widget of the edit-Zeb shops, made from its layout
// entity. The salon layer hands it the editor, the Zeb and the panel-shown
// callback before it sets the widget's tabs and lists up.
#pragma once

#include "maz/ui/MAZWidgetBase.h"
#include "symbols/ZebSymbol.h"

#include <functional>
#include <memory>
#include <utility>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MAZEditor_New;
class ZebRecord;

class MAZWidgetSalon : public MAZWidgetBase {
public:
    using PanelShownCallback = std::function<void(const Symbol&)>;

    explicit MAZWidgetSalon(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZWidgetSalon() override;

    // Not owned: the salon layer's editor.
    void SetEditor(MAZEditor_New* editor) { m_Editor = editor; }
    MAZEditor_New* GetEditor() const { return m_Editor; }
    void SetZebRecord(std::shared_ptr<ZebRecord> zeb) { m_ZebRecord = std::move(zeb); }
    const std::shared_ptr<ZebRecord>& GetZebRecord() const { return m_ZebRecord; }
    // Stand-in: the shop widget's work builds the tabs and lists here.
    void SetupLayouts(PanelShownCallback onPanelShown) { m_PanelShownCallback = std::move(onPanelShown); }
    const PanelShownCallback& GetPanelShownCallback() const { return m_PanelShownCallback; }

private:
    PanelShownCallback m_PanelShownCallback;
    std::shared_ptr<ZebRecord> m_ZebRecord;
    MAZEditor_New* m_Editor = nullptr;
};

} // namespace qf::app
