// The character-creation screen's edits: each step changes the editor's
// current record from the cached one and shows it on the Zeb (an age change
// reassembles it, every other change re-dresses it), the switch between the
// Zeb and its other-sex alternative, the randomising of a new Zeb, a baby,
// the outfit and the persona, the queries behind the panels' lists and
// swatches, the purchase of a paid item and the sponsors' telemetry.
#include "maz/ui/MAZLayer.h"

#include "maz/MAZEditorUI.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/MAZWidget.h"

#include "data/SponsorshipData.h"
#include "game/IGameApplication.h"
#include "game/Random.h"
#include "qf/LogBuffer.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "savegame/SaveGame.h"
#include "savegame/TraitData.h"
#include "savegame/TraitKeeper.h"
#include "savegame/ZebRecord.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "symbols/UpdatableDatabase.h"
#include "toolkit/GameUIEvents.h"
#include "ui/dialogs/MessageBox.h"
#include "world/model/Model.h"

#include <string>

namespace qf::app {

namespace {

// Applies the player's choices to the editor's descriptions and then brings the model, the panels
// and the save into step with them. An edit step copies the current description into the editor's
// cache, changes parts, has the factory uncache textures, updates the model and ends in
// ConfirmEditStep, whose handler can go back to the cached copy. The cache therefore has to be
// filled before the first change of a step. m_OtherGender holds a second look with its names, and
// SwitchMAZDescriptions exchanges it with the editor's, which the randomising of a new Zeb or baby
// uses to dress both. Swatch colours come from m_Swatches, which LoadSwatches fills.
constexpr const char* kSwatchDatabase = "/published/data/maz_swatch.sb";

void EditsPlay(const Symbol& sound) { sound::GameSoundManager::GetInstance().PlaySound2D(sound); }

// Part types are told apart by address, so callers must pass the static MAZDescription objects
// themselves; a copy of LeftEyeType would not count as an eye.
bool EditsIsEye(const MAZDescription::PartType& type)
{
    return &type == &MAZDescription::LeftEyeType || &type == &MAZDescription::RightEyeType;
}

// Null while there is no application; callers then skip the texture step or return an empty
// result.
const MAZModelFactory* EditsFactory()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetMAZModelFactory() : nullptr;
}

} // namespace

// ---- the Zeb on the screen --------------------------------------------------

void MAZLayer::AssembleZebModel()
{
    // Without a model or an editor this does nothing, so callers can change the description before
    // there is a model to show it.
    if (m_ZebModel && m_Editor)
        m_ZebModel->AssembleZeb(m_Editor->GetMAZDescription(), Model::MODEL_FLAG_KEEP_CAMERA_ALIGNED);
}

void MAZLayer::ModifyZebModel()
{
    if (m_ZebModel && m_Editor)
        m_ZebModel->ModifyZeb(m_Editor->GetMAZDescription(), Model::MODEL_FLAG_KEEP_CAMERA_ALIGNED);
}

void MAZLayer::ConfirmEditStep()
{
    if (m_Editor)
        m_Editor->ConfirmModifications(Symbol("STRING_MAZ_TITLE"), [] {
            // The handler captures no layer and looks up the current one when it runs, so a call
            // that finds no layer is skipped.
            if (MAZLayer* layer = MAZLayer::s_Singeton)
                layer->RevertToCachedDescription();
        });
}

// ---- edit steps ----------------------------------------------------------------

void MAZLayer::SetPart(const MAZDescription::PartType& type, const Symbol& id)
{
    if (!m_Editor)
        return;
    // A copy by value, because the SetPart calls below change the editor's own description while
    // the outfit check and the texture step still need the state before the edit.
    const MAZDescription cached = m_Editor->GetMAZDescription();
    m_Editor->SetCachedMAZDescription(cached);
    // Either eye sets both: a call with RightEyeType and x writes x to the left and the right eye
    // alike.
    if (EditsIsEye(type)) {
        m_Editor->SetPart(MAZDescription::LeftEyeType, id);
        m_Editor->SetPart(MAZDescription::RightEyeType, id);
    } else {
        m_Editor->SetPart(type, id);
    }
    m_Editor->ClearHeadFxIfNeeded();
    m_Editor->EnsureValidUserSelectableOutfit(type, cached);
    // The factory gets the old and the new description, so this waits until the last change to the
    // record is made.
    if (const MAZModelFactory* factory = EditsFactory())
        factory->UncacheTextures(cached, m_Editor->GetMAZDescription());
    if (&type == &MAZDescription::AgeType)
        AssembleZebModel();
    else
        ModifyZebModel();
    ConfirmEditStep();
}

void MAZLayer::SetEyes(const Symbol& id) { SetPart(MAZDescription::LeftEyeType, id); }

// Sets a part and its colour as one step, so one revert takes back both. The eye pairing and the
// age case of SetPart are not repeated here, so eyes and ages belong in SetPart.
void MAZLayer::SetColoredPartType(const MAZDescription::PartType& type, const Symbol& id, const Symbol& color)
{
    if (!m_Editor)
        return;
    const MAZDescription cached = m_Editor->GetMAZDescription();
    m_Editor->SetCachedMAZDescription(cached);
    m_Editor->SetPart(type, id);
    m_Editor->SetPartColor(type, color);
    m_Editor->ClearHeadFxIfNeeded();
    m_Editor->EnsureValidUserSelectableOutfit(type, cached);
    // The panel is told only after the outfit check, when the record has its final parts.
    if (m_MAZWidget)
        m_MAZWidget->SetPart();
    if (const MAZModelFactory* factory = EditsFactory())
        factory->UncacheTextures(cached, m_Editor->GetMAZDescription());
    ModifyZebModel();
    ConfirmEditStep();
}

// The type decides the path: for a type without colour the item's m_Color is ignored, and a null
// item changes nothing.
void MAZLayer::SetPartAndColour(const MAZDescription::PartType& type, const MAZItem* item)
{
    if (!item)
        return;
    if (type.m_HasColor)
        SetColoredPartType(type, item->m_Name, item->m_Color);
    else
        SetPart(type, item->m_Name);
}

// Puts on a whole outfit as one edit step. The overlays go from the weakest to the strongest: the
// stored user-selectable record, the valid parts of the current look, then the outfit, so that the
// outfit wins where they overlap.
void MAZLayer::SetOutfit(const MAZDescription& outfit)
{
    if (!m_Editor)
        return;
    const MAZDescription before = m_Editor->GetMAZDescription();
    m_Editor->SetCachedMAZDescription(before);
    // The user-selectable outfit carries the Zeb's own parts; the outfit's
    // parts go over them.
    MAZDescription dressed = m_Editor->GetMAZDescription(MAZDescription::UserSelectableOutfit);
    m_Editor->OverlayValidParts(dressed, before, 0);
    dressed.Overlay(outfit);
    // The user-selectable record is still the old one here; it is brought up to date just below
    // from the description this call sets.
    m_Editor->SetMAZDescription(dressed, MAZEditor::kSkipUserSelectableCheck);
    // Read again after the change, so that the stored record takes over the valid parts of the new
    // look and the next SetOutfit starts from them.
    MAZDescription userSelectable = m_Editor->GetMAZDescription(MAZDescription::UserSelectableOutfit);
    m_Editor->OverlayValidParts(userSelectable, m_Editor->GetMAZDescription(), 0);
    m_Editor->SetRecord(MAZDescription::UserSelectableOutfit, userSelectable);
    if (const MAZModelFactory* factory = EditsFactory())
        factory->UncacheTextures(before, m_Editor->GetMAZDescription());
    ModifyZebModel();
    m_Editor->ClearHeadFxIfNeeded();
    ConfirmEditStep();
}

void MAZLayer::RevertToCachedDescription()
{
    if (!m_Editor)
        return;
    // Taken as a copy before the description is replaced, so the choice below rests on what the
    // undone edit had modified.
    const MAZEditorUI::ItemMap modified = m_Editor->GetModifiedItems();
    m_Editor->ReplaceMAZDescription(m_Editor->GetCachedMAZDescription());
    if (modified.count(&MAZDescription::AgeType) != 0)
        AssembleZebModel();
    else
        ModifyZebModel();
    // The panel may still mark the reverted choice until its selections are refreshed.
    if (m_MAZWidget)
        m_MAZWidget->RefreshSelections(0);
}

// ---- the other sex --------------------------------------------------------------

void MAZLayer::SwitchMAZDescriptions()
{
    if (!m_Editor)
        return;
    // Exchanges the editor's look, its user-selectable record and the name prompts with those in
    // m_OtherGender. The model is left alone, so a caller that shows the Zeb must rebuild it. A
    // second call undoes the exchange, which is how RandomizeForAddBaby returns to the baby.
    OtherGender present;
    present.m_Description = m_Editor->GetMAZDescription();
    present.m_UserSelectableDescription = m_Editor->GetMAZDescription(MAZDescription::UserSelectableOutfit);
    present.m_FirstName = m_FirstNamePrompt;
    present.m_LastName = m_LastNamePrompt;
    m_Editor->SetMAZDescription(m_OtherGender.m_Description, MAZEditor::kSkipUserSelectableCheck);
    m_FirstNamePrompt = m_OtherGender.m_FirstName;
    m_LastNamePrompt = m_OtherGender.m_LastName;
    m_Editor->SetRecord(MAZDescription::UserSelectableOutfit, m_OtherGender.m_UserSelectableDescription);
    // Has to come last: the lines above still read the alternative out of m_OtherGender, which
    // this overwrites with the saved present look.
    m_OtherGender = present;
    ShowNamePrompts();
}

void MAZLayer::SetSex(const Symbol& sex)
{
    // Choosing the present sex returns early, since the switch below would otherwise show the
    // other look.
    if (!m_Editor || m_Editor->GetMAZDescription().m_Sex == sex)
        return;
    SwitchMAZDescriptions();
    // Read after the switch, so the naked outfit is fetched for the base model of the new look.
    const MAZDescription& current = m_Editor->GetMAZDescription();
    if (const MAZModelFactory* factory = EditsFactory())
        m_Editor->SetRecord(MAZDescription::Naked, factory->GetOutfit(current.GetBaseModel(), Symbol("naked")));
    // A full assembly, because the whole description was exchanged and not a single part.
    AssembleZebModel();
    StartSexSpecificAnimation();
    UpdatePreview(1.0f);
    // Item lists are looked up by base model, so they are filled again for the new one.
    if (m_MAZWidget)
        m_MAZWidget->PopulateLists();
}

// ---- randomising ----------------------------------------------------------------

void MAZLayer::DressNewZeb()
{
    // Needs a non-null m_Editor, which RandomizeForAddZeb checks, and an age and a sex set
    // beforehand. The base appearance is created last, when the parts and the outfit are chosen.
    m_Editor->RandomizePart(MAZDescription::SkinType, 0, false);
    // Hair is taken from the first valid item, while the skin and the clothes around it are drawn
    // at random.
    m_Editor->SelectFirstValidItem(MAZDescription::HairType);
    m_Editor->RandomizePart(MAZDescription::TorsoType, 0, false);
    m_Editor->RandomizePart(MAZDescription::LegsType, 0, false);
    m_Editor->RandomizePart(MAZDescription::FeetType, 0, false);
    m_Editor->RandomizeOutfit();
    RandomizeNamePrompt();
    m_Editor->CreateBaseAppearance();
}

void MAZLayer::RandomizeForAddZeb()
{
    if (!m_Editor)
        return;
    // The draw decides which sex stays on the screen. With maleFirst true the male is dressed
    // first and moved to m_OtherGender, and the female dressed after the switch is the current one
    // at the end.
    const bool maleFirst = Random::GetBool();
    const Symbol age = m_Editor->GetMAZDescription().m_Age;
    m_OtherGender.m_Description.m_Age = age;
    m_OtherGender.m_UserSelectableDescription.m_Age = age;
    m_Editor->SetPart(MAZDescription::AgeType, age);
    m_Editor->SetPart(MAZDescription::SexType, maleFirst ? MAZDescription::SexMale : MAZDescription::SexFemale);
    DressNewZeb();
    SwitchMAZDescriptions();
    m_Editor->SetPart(MAZDescription::AgeType, age);
    m_Editor->SetPart(MAZDescription::SexType, maleFirst ? MAZDescription::SexFemale : MAZDescription::SexMale);
    DressNewZeb();
    // The persona is not part of what SwitchMAZDescriptions exchanges, so one draw serves both
    // sexes.
    RandomizeCurrentMAZTraits();
}

void MAZLayer::RandomizeForAddBaby()
{
    if (!m_Editor)
        return;
    // A copy, because the editor's description is changed next while the twin still needs the
    // baby's age, sex and skin.
    const MAZDescription baby = m_Editor->GetMAZDescription();
    m_Editor->RandomizeOutfit();
    RandomizeNamePrompt();
    m_Editor->CreateBaseAppearance();
    // The twin of the other sex shares the baby's age and skin.
    m_OtherGender.m_Description.m_Age = baby.m_Age;
    m_OtherGender.m_UserSelectableDescription.m_Age = baby.m_Age;
    m_OtherGender.m_Description.m_Sex =
        baby.m_Sex == MAZDescription::SexMale ? MAZDescription::SexFemale : MAZDescription::SexMale;
    m_OtherGender.m_Description.SetPart(MAZDescription::SkinType, baby);
    SwitchMAZDescriptions();
    m_Editor->RandomizePart(MAZDescription::TorsoType, 0, false);
    m_Editor->RandomizePart(MAZDescription::LegsType, 0, false);
    m_Editor->RandomizePart(MAZDescription::FeetType, 0, false);
    m_Editor->RandomizeOutfit();
    RandomizeNamePrompt();
    m_Editor->CreateBaseAppearance();
    // The second switch puts the baby back in the editor and the finished twin into m_OtherGender;
    // unlike in RandomizeForAddZeb, the sex the screen began with stays current.
    SwitchMAZDescriptions();
}

void MAZLayer::RandomizeCurrentMAZ()
{
    if (!m_Editor)
        return;
    EditsPlay(Symbol(SOUND_UI_MAZ_RANDOMISE));
    // The textures are uncached by the old look, so this has to run before RandomizeOutfit
    // replaces it.
    if (const MAZModelFactory* factory = EditsFactory())
        factory->UncacheTextures(m_Editor->GetMAZDescription());
    m_Editor->RandomizeOutfit();
    m_Editor->CreateBaseAppearance();
    RandomizeCurrentMAZTraits();
    RandomizeNamePrompt();
    ModifyZebModel();
    UpdatePreview(1.0f);
    const TraitKeeper* traits = GetTraitKeeper();
    // Read after RandomizeCurrentMAZTraits, so that the panel and the animation get the newly
    // drawn persona.
    const Symbol persona = traits ? traits->GetPersona() : Symbol();
    if (m_MAZWidget) {
        m_MAZWidget->ResetListThumbnails();
        m_MAZWidget->RefreshSelections(0);
        m_MAZWidget->SetPersona(persona);
    }
    if (persona != Symbol()) {
        m_VoiceHandle.Stop();
        SetPersonaAnim(persona);
    }
}

void MAZLayer::RandomizeCurrentMAZTraits()
{
    TraitKeeper* traits = GetTraitKeeper();
    const TraitData* data = TraitData::GetInstance();
    // For an infant nothing is drawn, and the keeper's persona stays as it is.
    if (!traits || !data || IsCurrentZebInfant())
        return;
    const vnstl::vector<Persona>& personas = data->GetPersonas();
    const int count = int(personas.size());
    if (count == 0)
        return;
    int pick = Random::GetInt(0, count);
    // Draws until the persona differs from the present one. With two personas and the first one
    // current, a pick of 0 is drawn again until it is 1; with a single persona the loop is skipped
    // and that one is set. To end, the loop needs a persona with another ID.
    while (count >= 2 && personas[size_t(pick)].m_ID == traits->GetPersona())
        pick = Random::GetInt(0, count);
    traits->SetPersona(personas[size_t(pick)].m_ID);
}

void MAZLayer::SetPersona(const Symbol& persona)
{
    if (TraitKeeper* traits = GetTraitKeeper())
        traits->SetPersona(persona);
}

// ---- purchases ------------------------------------------------------------------

bool MAZLayer::PurchasePart(const MAZDescription::PartType& type, const MAZItem& item)
{
    // Both balances are checked before either is touched, so a failed purchase charges nothing. A
    // balance equal to the price is enough: 100 Zebcoins buy an item of 100 and leave 0.
    if (!m_SaveGame)
        return false;
    // An item priced in one currency only compares the other with 0.
    if (m_SaveGame->GetMoney() >= item.m_ZebcoinPrice &&
        m_SaveGame->GetLifestylePoints() >= item.m_LifestylePointPrice) {
        EditsPlay(Symbol(SOUND_UI_BUILDBUY_ITEMBUY));
        m_SaveGame->GetProgress().AdjustMoney(-item.m_ZebcoinPrice, std::wstring());
        m_SaveGame->GetProgress().AdjustLifestylePoints(-item.m_LifestylePointPrice, std::wstring());
        m_SaveGame->GetInventory().AddClothing(type.GetName(), item.m_Name, item.m_Color);
        // The refresh follows the charge and the new inventory entry, so the panel can pick up
        // both.
        if (m_MAZWidget)
            m_MAZWidget->OnEvent(RefreshEvent(0));
        return true;
    }
    EditsPlay(Symbol(SOUND_UI_MISC_NOTENOUGHLPS));
    // The handler switches to the MTX widget and does not retry the purchase, so buying the item
    // takes a new call.
    MessageBox::CreateConfirmation(
        Symbol("STRING_PURCHASE"), Symbol(STRING_MSG_BUY_THIS_FAIL),
        [](const UIButton*, uint32_t) {
            if (MAZLayer* layer = MAZLayer::s_Singeton)
                layer->SetMTXWidgetActive();
        },
        Symbol(), Symbol(SOUND_UI_MAZ_REJECTZEBNO));
    return false;
}

// ---- queries ----------------------------------------------------------------------

const vnstl::vector<MAZItem>* MAZLayer::GetItemList(const MAZDescription::PartType& type) const
{
    // Null without a factory or an editor, so callers must check before they walk the list;
    // GetPartSymbolList answers the same case with an empty vector.
    const MAZModelFactory* factory = EditsFactory();
    return factory && m_Editor ? factory->GetItems(m_Editor->GetMAZDescription().GetBaseModel(), type) : nullptr;
}

Symbol MAZLayer::GetSelectedPart(const MAZDescription::PartType& type) const
{
    return m_Editor ? m_Editor->GetMAZDescription().GetPart(type) : Symbol();
}

Symbol MAZLayer::GetPartSelectedColor(const MAZDescription::PartType& type) const
{
    return m_Editor ? m_Editor->GetMAZDescription().GetPartColor(type) : Symbol();
}

vnstl::vector<Symbol> MAZLayer::GetPartSymbolList(const MAZDescription::PartType& type) const
{
    const MAZModelFactory* factory = EditsFactory();
    return factory && m_Editor ? factory->GetPartNames(m_Editor->GetMAZDescription().GetBaseModel(), type)
                               : vnstl::vector<Symbol>();
}

// The lookup uses operator[], which inserts a 0 for an unknown texture; that is why this getter is
// not const.
MAZLayer::SwatchColour MAZLayer::GetSwatchColour(const CString& texture)
{
    // A texture without a swatch is remembered as one without a colour.
    const int32_t color = m_Swatches[std::string(texture.c_str())];
    SwatchColour swatch;
    // The colour is packed as 0xRRGGBB: 0xFF8000 gives red 255, green 128 and blue 0. Higher bits
    // are ignored, and the alpha keeps the value SwatchColour starts with.
    swatch.m_Red = uint8_t((color >> 16) & 0xFF);
    swatch.m_Green = uint8_t((color >> 8) & 0xFF);
    swatch.m_Blue = uint8_t(color & 0xFF);
    return swatch;
}

// The left eye's texture stands for the pair, since SetPart gives both eyes the same item.
MAZLayer::SwatchColour MAZLayer::GetEyeColor(const Symbol& id)
{
    const MAZModelFactory* factory = EditsFactory();
    if (!factory || !m_Editor)
        return SwatchColour();
    return GetSwatchColour(factory->GetPartTypeTexture(m_Editor->GetMAZDescription().GetBaseModel(),
                                                       MAZDescription::LeftEyeType, id, "texture"));
}

MAZLayer::SwatchColour MAZLayer::GetSkinColor(const Symbol& id)
{
    const MAZModelFactory* factory = EditsFactory();
    if (!factory || !m_Editor)
        return SwatchColour();
    return GetSwatchColour(factory->GetPartTypeTexture(m_Editor->GetMAZDescription().GetBaseModel(),
                                                       MAZDescription::SkinType, id, "torso_texture"));
}

// Adds the database's colours to m_Swatches without clearing it. If the database cannot be loaded,
// the map stays as it is and GetSwatchColour yields 0 for the textures it lacks.
void MAZLayer::LoadSwatches()
{
    UpdatableDatabase database(CString("maz_swatch"));
    if (!database.Reload(CString(kSwatchDatabase)) || !database.GetRoot().IsValid()) {
        log::info.GetStream() << "MAZLayer: no swatches in " << kSwatchDatabase << "; the lists show black\n";
        return;
    }
    const serialization::Array swatches = database.GetRoot().GetArray("swatches");
    for (int index = 0; index < swatches.Size(); ++index) {
        const serialization::Object element = swatches.GetObject(index);
        // An element without a valid swatch object, or a swatch without a colour, is stored as 0,
        // the same value an unknown texture gets.
        const serialization::Object swatch = element.GetObject("swatch");
        // A later swatch of the same texture replaces an earlier one.
        m_Swatches[std::string(element.Get<CString>("texture", CString()).c_str())] =
            swatch.IsValid() ? swatch.Get<int32_t>("color", 0) : 0;
    }
}

// ---- telemetry ------------------------------------------------------------------------

void MAZLayer::DoSponsorshipTelemetry(const Symbol& part, const Symbol& color, const String& context) const
{
    // The event's key text is at most as long as a telemetry context.
    String code = StringFromCString(part.c_str());
    code += L"_";
    code += StringFromCString(color.c_str());
    // Cut from the front, so that the colour at the end survives. With a limit of 20, the 32
    // characters of CLOTHING_TOP_SPORT_TEE_COLOR_RED lose their first 12 and leave
    // _SPORT_TEE_COLOR_RED.
    if (code.size() > kTelemetryContextLength)
        code = code.substr(code.size() - kTelemetryContextLength);
    // The sponsor is looked up by the whole part and colour, so the cut above has no effect on it.
    // Without sponsor data it is the empty symbol.
    const SponsorshipData* sponsors = SponsorshipData::m_Instance;
    const Symbol sponsor = sponsors ? sponsors->GetClothingSponsor(part, color) : Symbol();
    // A context given by the caller replaces the code and is not cut here; StartGame passes an
    // empty one, so its four parts go out under their codes.
    if (m_SaveGame)
        m_SaveGame->GetTelemetry().LogSponsorshipTelemetry(
            sponsor, 15, std::wstring((context.empty() ? code : context).c_str()), 0, std::wstring());
}

} // namespace qf::app
