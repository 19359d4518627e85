// MAZPanelPersonality: the persona list, accept and back.
#include "maz/ui/MAZPanelPersonality.h"

#include "maz/ui/MAZLayer.h"
#include "maz/ui/MAZWidget.h"
#include "savegame/TraitKeeper.h"
#include "savegame/Persona.h"
#include "savegame/TraitData.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"
#include "toolkit/UIListItem.h"

namespace qf::app {

namespace {

// Lets the player browse personas in a list and then keep or drop the choice. Init builds the list
// and ties the two buttons to AcceptPersona and CancelPersona. Browsing moves only the list's own
// selection and calls this handler, while m_SelectedPersona holds the last accepted persona until
// AcceptPersona copies the selection into it. Both ways out end in Close, which hides the panel
// and tells the layer that the menu is over.
void PlayPersonaAnimation(const Symbol& identifier, const std::shared_ptr<UIListItem>&)
{
    if (MAZLayer* layer = MAZLayer::s_Singeton)
        layer->SetPersonaAnim(identifier);
}

} // namespace

MAZPanelPersonality::MAZPanelPersonality(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

MAZPanelPersonality::~MAZPanelPersonality() = default;

void MAZPanelPersonality::Init()
{
    LayoutWidget::Init();
    InitPersonaList();
    SetMethodForButton("BTN_PERSONA_ACCEPT", [this](const UIButton*, uint32_t) { AcceptPersona(); },
                       Symbol(SOUND_UI_MAZ_TICKBUTTONPRESS));
    SetMethodForButton("BTN_PERSONA_BACK", [this](const UIButton*, uint32_t) { CancelPersona(); },
                       Symbol(SOUND_UI_MAZ_BACKBUTTONPRESS));
}

void MAZPanelPersonality::InitPersonaList()
{
    m_PersonaList = std::make_shared<UIList>(Symbol());
    m_PersonaList->SetPackFunction([](UIList& list, float& width, float& height) {
        UIList::PackVertically(list, width, height, 2);
    });
    MAZLayer* layer = MAZLayer::s_Singeton;
    if (layer != nullptr)
        m_PersonaList->SetSelectHandler(&PlayPersonaAnimation);
    const TraitData* traits = TraitData::GetInstance();
    if (traits != nullptr) {
        for (const Persona& persona : traits->GetPersonas()) {
            const std::shared_ptr<UIListItem> item =
                UILayoutFactory::CreateLayoutOfType<UIListItem>(persona.m_ID, CString("btn_maz_personality"));
            if (!item)
                continue;
            item->SetStringID("LABEL", persona.m_Name);
            item->SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVE), Symbol(PRESSING), Symbol(PRESSING));
            m_PersonaList->AddListItem(item);
        }
    }
    if (layer != nullptr) {
        if (const TraitKeeper* keeper = layer->GetTraitKeeper())
            m_SelectedPersona = keeper->GetPersona();
    }
    // Testing the list rather than for an empty symbol also catches a saved persona that the trait
    // data does not contain; both cases fall back to the first persona.
    if (!m_PersonaList->HasItem(m_SelectedPersona) && traits != nullptr && !traits->GetPersonas().empty())
        m_SelectedPersona = traits->GetPersonas().front().m_ID;
    m_PersonaList->SelectItem(m_SelectedPersona);
    AssignWidgetToScroller(CString("SCROLL_PERSONALITY"), m_PersonaList, CString("ARROW_ITEMS_RIGHT"),
                           CString("ARROW_ITEMS_LEFT"));
}

// Works before Init too: the persona is then only stored, as there is no list yet to select it in.
void MAZPanelPersonality::SetSelectedPersona(const Symbol& persona)
{
    m_SelectedPersona = persona;
    if (m_PersonaList)
        m_PersonaList->SelectItem(persona);
}

void MAZPanelPersonality::AcceptPersona()
{
    MAZLayer* layer = MAZLayer::s_Singeton;
    if (layer == nullptr)
        return;
    // The choice is copied before the widget is told to refresh, so that it finds the new persona
    // here and not the old one. With nothing selected, the previous persona stays.
    if (m_PersonaList) {
        if (const std::shared_ptr<UIListItem> selected = m_PersonaList->GetSelectedItem())
            m_SelectedPersona = Symbol(selected->GetIdentifier());
    }
    if (const std::shared_ptr<MAZWidget>& widget = layer->GetMAZWidget())
        widget->RefreshSelectedPersona();
    Close(*layer);
}

// Puts the list back to the accepted persona. If A was accepted and the player browsed to B,
// m_SelectedPersona is still A, so A is selected again.
void MAZPanelPersonality::CancelPersona()
{
    MAZLayer* layer = MAZLayer::s_Singeton;
    if (layer == nullptr)
        return;
    if (m_PersonaList) {
        // Selecting the kept persona again must not start its animation.
        m_PersonaList->SetSelectHandler(nullptr);
        m_PersonaList->SelectItem(m_SelectedPersona);
        // The handler has to come back, or browsing would play no animations the next time the
        // menu is opened.
        m_PersonaList->SetSelectHandler(&PlayPersonaAnimation);
    }
    Close(*layer);
}

void MAZPanelPersonality::Close(MAZLayer& layer)
{
    SetVisible(false);
    layer.EndPersonalityMenu();
}

void MAZPanelPersonality::Show(MAZLayer& layer)
{
    const std::shared_ptr<MAZWidget>& widget = layer.GetMAZWidget();
    const std::shared_ptr<MAZPanelPersonality> panel = widget ? widget->GetPersonalityPanel() : nullptr;
    if (!panel) {
        // The layer has to hear that the menu ended even though nothing was shown, since no button
        // will be there to close it.
        layer.EndPersonalityMenu();
        return;
    }
    panel->SetVisible(true);
}

} // namespace qf::app
