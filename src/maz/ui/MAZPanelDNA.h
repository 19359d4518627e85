// MAZPanelDNA: the sex and skin-tone panel of the character-creation screen.
// Its "male" and "female" buttons set the Zeb's sex and its "LIST_SKINTONE"
// scroller holds one swatch per skin tone; both act on the open creation
// layer and do nothing without one.
#pragma once

#include "toolkit/MAZPanel.h"
#include "toolkit/UIListSelector.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class UIList;

class MAZPanelDNA : public MAZPanel {
public:
    explicit MAZPanelDNA(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZPanelDNA() override;

    // Wires the sex buttons; the main widget calls it once outside the shop.
    void Setup();
    // Builds the skin-tone swatches again.
    void ResetLists();
    // Selects the layer's sex and, once the swatches exist, its skin tone.
    void RefreshSelections();
    void ClearLists();

    UIListSelector& GetSexSelector() { return m_SexSelector; }
    const std::shared_ptr<UIList>& GetSkinToneList() const { return m_SkinToneList; }

private:
    UIListSelector m_SexSelector;
    std::shared_ptr<UIList> m_SkinToneList;
};

} // namespace qf::app
