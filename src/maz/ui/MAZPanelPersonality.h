// MAZPanelPersonality: the persona menu of the character-creation screen: a
// vertical list of the trait data's personas on "SCROLL_PERSONALITY" (browsing
// plays each persona's animation on the Zeb), an accept button that keeps the
// chosen persona and a back button that puts the accepted one back.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MAZLayer;
class UIList;

class MAZPanelPersonality : public LayoutWidget {
public:
    explicit MAZPanelPersonality(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZPanelPersonality() override;

    // The persona list and the two buttons.
    void Init() override;

    // Stores the persona and selects it in the list.
    void SetSelectedPersona(const Symbol& persona);
    const Symbol& GetSelectedPersona() const { return m_SelectedPersona; }
    const std::shared_ptr<UIList>& GetPersonaList() const { return m_PersonaList; }

    void AcceptPersona();
    void CancelPersona();

    // Shows the layer's persona menu over the screen; a screen without one
    // ends the menu at once, as if the player had gone back.
    static void Show(MAZLayer& layer);

private:
    void InitPersonaList();
    void Close(MAZLayer& layer);

    Symbol m_SelectedPersona;
    std::shared_ptr<UIList> m_PersonaList;
};

} // namespace qf::app
