// MAZPanelDNA: the sex buttons and the skin-tone swatches.
#include "maz/ui/MAZPanelDNA.h"

#include "maz/MAZDescription.h"
#include "maz/ui/MAZLayer.h"
#include "maz/ui/MAZListItemColor.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"
#include "toolkit/UIListItem.h"

namespace qf::app {

namespace {

// Turns clicks on the sex buttons and the skin swatches into calls on the current MAZLayer, each
// with a selection sound. Setup wires the two buttons, ResetLists rebuilds the swatches from the
// layer's part symbols, and RefreshSelections goes the other way, from the layer's choices to the
// selected entries. The layer is looked up through its static pointer at every use and never
// stored, so a click after it has gone changes nothing, though the sound still plays.
void PlaySwatchSelectSound(const UIButton*, uint32_t)
{
    sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_MAZ_SELECTITEM));
}

} // namespace

MAZPanelDNA::MAZPanelDNA(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MAZPanel(entity)
    , m_SexSelector(Symbol())
{
}

MAZPanelDNA::~MAZPanelDNA() = default;

void MAZPanelDNA::Setup()
{
    const struct {
        const char* m_Button;
        Symbol m_Sex;
    } sexes[] = {{"male", MAZDescription::SexMale}, {"female", MAZDescription::SexFemale}};
    for (const auto& sex : sexes) {
        const std::shared_ptr<UIListItem> button = GetCastNodeNoCreate<UIListItem>(CString(sex.m_Button));
        if (!button)
            continue;
        button->SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVATED), Symbol(PRESSING), Symbol(PRESSING));
        // Copied into the handler by value, since the table is a local and is gone by the time a
        // button is clicked.
        const Symbol value = sex.m_Sex;
        button->SetHandler(
            this,
            [value](const UIButton*, uint32_t) {
                if (MAZLayer* layer = MAZLayer::s_Singeton)
                    layer->SetSex(value);
            },
            UIButton::ButtonEventClick);
        button->AddHandler(this, &PlaySwatchSelectSound, UIButton::ButtonEventClick);
        m_SexSelector.AddListItem(button);
    }
}

void MAZPanelDNA::ResetLists()
{
    // The list is made and given to the scroller once. Later calls only empty it, so the scroller
    // keeps showing the same object.
    if (m_SkinToneList) {
        m_SkinToneList->Clear();
    } else {
        m_SkinToneList = std::make_shared<UIList>(Symbol());
        AssignWidgetToScroller(CString("LIST_SKINTONE"), m_SkinToneList, CString("ARROW_ITEMS_RIGHT"),
                               CString("ARROW_ITEMS_LEFT"));
    }
    MAZLayer* layer = MAZLayer::s_Singeton;
    // Without a layer there are no tones to read, and the list stays empty.
    if (layer == nullptr)
        return;
    for (const Symbol& skin : layer->GetPartSymbolList(MAZDescription::SkinType)) {
        const std::shared_ptr<MAZListItemColor> swatch =
            UILayoutFactory::CreateLayoutOfType<MAZListItemColor>(skin, CString("maz_colour_picker_new"));
        if (!swatch)
            continue;
        swatch->SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVATED), Symbol(PRESS), Symbol(PRESS));
        const MAZLayer::SwatchColour colour = layer->GetSkinColor(skin);
        swatch->SetColor(Color(colour.m_Red, colour.m_Green, colour.m_Blue, colour.m_Alpha));
        swatch->AddHandler(
            this,
            [skin](const UIButton*, uint32_t) {
                if (MAZLayer* current = MAZLayer::s_Singeton)
                    current->SetPart(MAZDescription::SkinType, skin);
            },
            UIButton::ButtonEventClick);
        swatch->AddHandler(this, &PlaySwatchSelectSound, UIButton::ButtonEventClick);
        m_SkinToneList->AddListItem(swatch);
    }
}

void MAZPanelDNA::RefreshSelections()
{
    MAZLayer* layer = MAZLayer::s_Singeton;
    if (layer == nullptr)
        return;
    const Symbol sex = layer->GetSelectedPart(MAZDescription::SexType);
    // An empty symbol means that the layer has no choice to show, so the present selection is left
    // alone.
    if (!sex.IsEmpty())
        m_SexSelector.SelectItem(sex);
    const Symbol skin = layer->GetSelectedPart(MAZDescription::SkinType);
    if (m_SkinToneList && !skin.IsEmpty())
        m_SkinToneList->SelectItem(skin);
}

void MAZPanelDNA::ClearLists()
{
    if (!m_SkinToneList)
        return;
    // Disposing comes first, while the list still holds its swatches; after Clear there would be
    // none left to reach. The list object itself stays, so a later ResetLists fills it again.
    m_SkinToneList->DisposeChildren();
    m_SkinToneList->Clear();
}

} // namespace qf::app
