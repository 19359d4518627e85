// The character-creation screen's life cycle: construction, the first
// insertion's set-up and backdrop, the layers kept right above it, widget
// switching, the personality menu and the touches held back while panels move.
#include "maz/ui/MAZLayer.h"
#include "maz/ui/EditZebLayerOrder.h"

#include "data/Triggers.h"
#include "game/IGameApplication.h"
#include "maz/MAZEditorUI.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/MAZPanelPersonality.h"
#include "maz/ui/MAZWidget.h"
#include "notifications/IHelpManager.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/NotificationLayer.h"
#include "qf/LogBuffer.h"
#include "qf/debug/IAction.h"
#include "qf/debug/DebugMenu.h"
#include "qf/layer/LayerStack.h"
#include "qf/PointerEvent.h"
#include "worldview/ui/gamecamera/GameCameraMAZ.h"
#include "qf/Timestep.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "sound/GameSoundManager.h"
#include "sound/MusicManager.h"
#include "store/ui/MenuMTXCurrencyWidget.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/TextInputWidget.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "world/model/Model.h"
#include "zorb/LogTelemetry.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {

namespace {

// The layer event ids the screen answers.
constexpr int kLayerInsertEventID = 9;
// OnEvent casts each event by its id, so each of the four ids has to stay paired with the event
// class it is cast to there.
constexpr int kPointerPressEventID = 1;
constexpr int kPointerMoveEventID = 2;
constexpr int kPointerReleaseEventID = 3;
constexpr int kPointerCancelEventID = 4;
// The key type of the set-up telemetry's two values.
constexpr int32_t kTelemetryKeyText = 15;
constexpr int32_t kTelemetrySetupEvent = 40017;
// Both the prefix of the Change Part paths and the folder the destructor removes. The other
// registrations spell the same text out in their literals, so a rename has to change them too.
constexpr const char* kMenuFolder = "MAZ Layer";

// A developer menu entry's action: the menu owns it.
class ChangePartAction : public debug::IAction {
public:
    explicit ChangePartAction(MAZLayer::ChangePartEntry entry) : m_Entry(std::move(entry)) {}
    String GetAnnotation() const override { return String(); }
    // Run finds its layer through s_Singeton, so the action holds no layer pointer that could
    // dangle.
    void OnAction() override { m_Entry.Run(); }

private:
    MAZLayer::ChangePartEntry m_Entry;
};

// Does nothing when there is no current help manager, so callers need no check of their own.
void NotifyHelp(const SymbolConstant& event)
{
    if (IHelpManager* help = IHelpManager::GetCurrent())
        help->NotifyCompleteEvent(Symbol(event));
}

} // namespace

MAZLayer* MAZLayer::s_Singeton = nullptr;
bool MAZLayer::s_PauseModelAnimation = false;

// Keeps the low byte of `mode`: 0x10A is stored as 0x0A, which is kModeFromGame with kModeNewZeb.
// The editor is not made here but in SetupMAZ, once the layer is inserted.
MAZLayer::MAZLayer(std::shared_ptr<SaveGame> saveGame, std::shared_ptr<ZebRecord> zeb, int mode)
    : LayoutLayer("MAZLayer")
    , m_Zeb(std::move(zeb))
    , m_SaveGame(std::move(saveGame))
    , m_Mode(mode & 0xFF)
{
    // Every answer of the set-up follows the age and sex being edited.
    m_Setup.m_GetDescription = [this]() -> const MAZDescription& {
        // The getter returns a reference, so the answer given before the editor exists has to be a
        // static object rather than a temporary.
        static const MAZDescription s_Empty;
        return m_Editor ? m_Editor->GetMAZDescription() : s_Empty;
    };
    s_Singeton = this;
}

MAZLayer::~MAZLayer()
{
    // The folder's entries were registered with `this` and with the address of m_DebugSkeleton,
    // neither of which may be used once the layer is gone.
    debug::DebugMenu::Remove(kMenuFolder);
    ReleasePreview();
    ResetMusicVolume();
    // The getter captured `this` and reads m_Editor, so it is dropped here while both still exist.
    m_Setup.m_GetDescription = nullptr;
    // A newer screen may have been constructed before this one is destroyed. Its pointer must then
    // stay.
    if (s_Singeton == this)
        s_Singeton = nullptr;
}

void MAZLayer::SetTelemetryContext(const String& context)
{
    // A context of 26 characters starts at 6 and keeps characters 6 to 25; one of 20 or fewer
    // starts at 0 and is kept whole.
    const size_t start = context.size() > kTelemetryContextLength ? context.size() - kTelemetryContextLength : 0;
    m_TelemetryContext = context.substr(start);
}

// Once the editor exists its description decides, since an age change in progress is made there.
// Before that the stored record answers, and with neither the result is false.
bool MAZLayer::IsCurrentZebInfant() const
{
    if (m_Editor)
        return m_Editor->GetMAZDescription().m_Age == MAZDescription::AgeInfant;
    return m_Zeb && m_Zeb->GetMAZDescription(MAZDescription::Default).m_Age == MAZDescription::AgeInfant;
}

// The pointer refers into the record held by m_Zeb and is null without a record, which callers
// have to check.
TraitKeeper* MAZLayer::GetTraitKeeper() const
{
    return m_Zeb ? &m_Zeb->GetTraitKeeper() : nullptr;
}

// ---- insertion and set-up --------------------------------------------------

bool MAZLayer::OnLayerInsertEvent()
{
    // Has to come first: the backdrop and the name fields used below are nodes of the panel widget
    // that Setup creates.
    Setup();
    LayerStack* stack = GetStack();
    if (stack) {
        // The background layer is made once. When the screen is inserted again, the existing layer
        // is just placed below it again.
        if (!m_BackgroundLayer) {
            m_BackgroundLayer = std::make_shared<LayoutLayer>("MAZBackgroundLayer");
            stack->InsertBelow(*this, m_BackgroundLayer);
            const NodePtr backdrop = m_MAZWidget ? m_MAZWidget->GetNode(CString("BG")) : NodePtr();
            if (backdrop) {
                // The backdrop leaves the panel before it joins the background layer, so it has
                // one parent at a time. In its own layer it lies beneath everything this screen
                // draws and takes no part in the panel's transitions.
                m_MAZWidget->RemoveChild(backdrop);
                m_BackgroundLayer->AddLayoutChild(backdrop);
                backdrop->SetVisible(true);
                backdrop->SetAnimation(Symbol(SYMBOL_IDLE_LOOP).GetSymbol(), 0.0f, false, 1.0f);
            }
        } else {
            PlaceLayerBeside(*stack, *this, m_BackgroundLayer, false);
        }
        if (IGameApplication* application = GetApplication()) {
            const std::shared_ptr<FadeLayer>& fade = application->GetFadeLayer();
            PlaceLayerBeside(*stack, *this, fade, true);
            if (fade)
                fade->SnapFadeIn();
            // Inserted after the fade layer, directly above the screen: the
            // fade layer stays on top of the notifications.
            PlaceLayerBeside(*stack, *this, application->GetNotificationLayer(), true);
        }
    }
    NotifyHelp(EVENT_MAZ_SETUP);
    // Mode 0x18 (a new Zeb, the first of a game) has bit 0x02 clear and gets the introduction;
    // mode 0x0A, opened from the running game, does not.
    if ((m_Mode & kModeFromGame) == 0)
        NotifyHelp(EVENT_MAZ_CREATE_INTRO);
    if (m_MAZWidget) {
        SetupTextInputWidgets(m_MAZWidget->GetCastNodeNoCreate<TextInputWidget>(CString("INPUT_FIRSTNAME")),
                              m_MAZWidget->GetCastNodeNoCreate<TextInputWidget>(CString("INPUT_LASTNAME")));
    }
    // Set even when set-up stopped early for want of an editor or a layout, which is why
    // IsMainPanelTakingTaps also checks for the panel widget.
    m_Shown = true;
    return false;
}

void MAZLayer::Setup()
{
    // Sent before the editor is made, so an opening is logged even when the set-up stops just
    // below.
    zorb::LogTelemetry(kTelemetrySetupEvent, kTelemetryKeyText,
                       std::wstring(m_TelemetryContext.begin(), m_TelemetryContext.end()), kTelemetryKeyText, L"MAZ");
    SetupMAZ();
    // Everything after this reads the editor. Without it the screen stays empty and IsSetUp keeps
    // answering false.
    if (!m_Editor)
        return;
    Setup3D();
    SetupLayouts();
    if (m_MAZWidget)
        m_MAZWidget->PopulateLists();
    if (m_ZebModel)
        m_ZebModel->AssembleZeb(m_Editor->GetMAZDescription(), Model::MODEL_FLAG_KEEP_CAMERA_ALIGNED);
    // An empty persona symbol means none has been chosen, and the Zeb then gets the animation for
    // its sex. Both branches come after AssembleZeb, so the model already has its look.
    const TraitKeeper* traits = GetTraitKeeper();
    if (traits && traits->GetPersona() != Symbol())
        SetPersonaAnim(traits->GetPersona());
    else
        StartSexSpecificAnimation();
    // Runs one whole update with a step of zero, which brings preview and widgets up to date
    // without advancing time. It needs the editor, the preview and the layouts made above.
    OnUpdate(Timestep(0));
    // Waits until the editor holds the record, because the Change Part entries are built from the
    // lists of the current base model.
    RegisterSetupEntries();
    sound::MusicManager::GetInstance().PlayMusic(Symbol(MUSIC_MAZ), false);
    ShowNamePrompts();
}

void MAZLayer::SetupMAZ()
{
    // The editor is created once and kept. A later call skips to the record below and loads it
    // into the same editor.
    if (!m_Editor) {
        IGameApplication* application = GetApplication();
        MAZModelFactory* factory = application ? application->GetMAZModelFactory() : nullptr;
        if (!factory) {
            log::error.GetStream() << "MAZLayer: no appearance model factory; the screen stays empty\n";
            return;
        }
        m_Editor = std::make_unique<MAZEditorUI>(*factory);
        // The lists offer what the player has unlocked and owns: the game's
        // trigger records answer for unlock events, the save's inventory for
        // clothing bought before.
        m_Editor->SetTriggerQuery([](const Symbol& event) {
            // IsActive needs somewhere to write the trigger's value; just its yes or no is used
            // here.
            Symbol value;
            return Triggers::Get().IsActive(event, value);
        });
        // Without a save nothing counts as bought. The captured `this` stays valid because the
        // layer owns the editor that holds the query.
        m_Editor->SetClothingQuery([this](const Symbol& partType, const Symbol& part, const Symbol& colour) {
            return m_SaveGame && m_SaveGame->GetInventory().HasClothing(partType, part, colour);
        });
        RegisterAgeEntries();
    }
    if (!m_Zeb)
        return;
    m_Editor->SetMAZDescription(m_Zeb->GetMAZDescription(MAZDescription::Default), MAZEditorBase::kSkipUserSelectableCheck);
    // A look made for the other sex from an earlier record must not survive the loading of this
    // one.
    m_OtherGender.m_Description = MAZDescription();
    m_Editor->SetRecord(MAZDescription::UserSelectableOutfit,
                        m_Zeb->GetMAZDescription(MAZDescription::UserSelectableOutfit));
    m_Editor->SetRecord(MAZDescription::Naked, m_Zeb->GetMAZDescription(MAZDescription::Naked));
    m_FirstNamePrompt = m_Zeb->GetFirstName();
    m_LastNamePrompt = m_Zeb->GetLastName();
    // The alternative Zeb starts with the same last name, so exchanging the name prompts on a
    // change of sex keeps the family name.
    m_OtherGender.m_LastName = m_LastNamePrompt;
    // Comes last, so that randomising starts from the loaded records and prompts and its results
    // are not overwritten by them. kKeep falls through and leaves the Zeb as stored.
    if (m_Randomise == MAZRandomise::kBaby)
        RandomizeForAddBaby();
    else if (m_Randomise == MAZRandomise::kNewZeb)
        RandomizeForAddZeb();
}

void MAZLayer::SetupLayouts()
{
    // The layout is chosen from m_Setup, whose answers follow the editor's description, so
    // SetupMAZ must have run before this.
    const CString layout = m_Setup.GetMAZLayoutID();
    m_MAZWidget = UILayoutFactory::CreateLayoutOfType<MAZWidget>(layout);
    if (!m_MAZWidget) {
        log::error.GetStream() << "MAZLayer: no panel layout \"" << layout << "\"; the screen shows no panel\n";
    } else {
        const TraitKeeper* traits = GetTraitKeeper();
        // Persona and editor are handed over before the panels are built by SetupLayouts. From
        // then on each panel shown is reported to OnPanelShown.
        m_MAZWidget->SetPersona(traits ? traits->GetPersona() : Symbol());
        m_MAZWidget->SetEditor(m_Editor.get());
        m_MAZWidget->SetupLayouts(*this, [this](const Symbol& panel) { OnPanelShown(panel); });
    }
    LoadSwatches();
    SetMAZWidgetActive();
}

// ---- widgets ---------------------------------------------------------------

void MAZLayer::SetWidget(const std::shared_ptr<MenuWidget>& widget)
{
    // Only two widgets are tracked. If a switch is still running, the one already on its way out
    // is removed at once to free its slot: with the store leaving and the panel arriving, a third
    // widget drops the store and makes the panel the outgoing one.
    if (m_PreviousWidget && m_PreviousWidget != m_CurrentWidget)
        m_PreviousWidget->RemoveSafely();
    m_PreviousWidget = m_CurrentWidget;
    // From here the two pointers differ, which is what IsSwitchInProgress tests. OnUpdate makes
    // them equal again when both transitions are over.
    m_CurrentWidget = widget;
    // A menu clip on the outgoing widget must not go on blocking touches for the new one.
    m_InMenuAnimationPlaying = false;
    m_InMenuAnimation = Symbol();
    if (m_PreviousWidget)
        m_PreviousWidget->TransitionOut();
    if (widget) {
        // The box is set before TransitionIn, so the entrance plays at the layer's full size.
        widget->SetBox(0, 0, GetWidth(), GetHeight(), true);
        AddLayoutChild(widget);
        widget->TransitionIn();
    }
}

void MAZLayer::SetMAZWidgetActive()
{
    // Comes before m_MTXWidget is released: SetWidget moves the store into m_PreviousWidget, which
    // keeps it alive until its exit has played.
    SetWidget(m_MAZWidget);
    m_MTXWidget.reset();
    if (m_MAZWidget)
        m_MAZWidget->OnEvent(RefreshEvent(0));
}

void MAZLayer::SetMTXWidgetActive()
{
    // The sound plays before the layout is created, so it is heard even when the store cannot be
    // shown.
    sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_MAINHUD_GOTOMTX));
    m_MTXWidget = UILayoutFactory::CreateLayoutOfType<MenuMTXCurrencyWidget>(CString("store_mtx_purchasecurrency"));
    // m_CurrentWidget has not been touched yet, so returning here leaves the panel in use.
    if (!m_MTXWidget) {
        log::error.GetStream() << "MAZLayer: no currency store layout; the panel stays\n";
        return;
    }
    // The store's page leaves through its back button, back to the panel.
    m_MTXWidget->Setup(CString("Design-a-Zeb"), [] {
        // The handler looks the screen up instead of capturing it, so a call after the layer has
        // been destroyed does nothing.
        if (MAZLayer* layer = MAZLayer::s_Singeton)
            layer->SetMAZWidgetActive();
    }, Symbol());
    SetWidget(m_MTXWidget);
}

void MAZLayer::OnPanelShown(const Symbol& panel)
{
    SetCameraForPanel(panel);
    const int id = panel;
    // The DNA panel returns before HideNameFields and so keeps the name fields; every other panel
    // reaches that call, whether or not it has a help event.
    if (id == CATEGORY_DNA)
        return;
    if (id == CATEGORY_TOPS || id == CATEGORY_PANTS || id == CATEGORY_SHOES)
        NotifyHelp(EVENT_MAZ_CLOTHING_ENTERED);
    else if (id == CATEGORY_HAIR_AND_FACE)
        NotifyHelp(EVENT_MAZ_HEAD_ENTERED);
    HideNameFields();
}

void MAZLayer::SetHelpHighlightVisibility(const CString& nodeName, bool visible)
{
    if (const NodePtr node = GetNode(nodeName))
        node->SetVisible(visible);
}

// ---- the personality menu --------------------------------------------------

void MAZLayer::StartPersonalityMenu()
{
    // If the widget lacks this clip the camera still moves and the personality panel still opens.
    SetInMenuAnimation(Symbol(PERSONALITY));
    if (m_PreviewCamera)
        m_PreviewCamera->SetCameraAnimation(Symbol(AC_MAZCAMERA_IDLE_PERSONALITY));
    MAZPanelPersonality::Show(*this);
}

// Undoes StartPersonalityMenu by playing the remembered clip backwards and returning the camera to
// the full-height shot.
void MAZLayer::EndPersonalityMenu()
{
    ClearInMenuAnimation();
    if (m_PreviewCamera)
        m_PreviewCamera->SetCameraAnimation(Symbol(AC_MAZCAMERA_IDLE_FULLHEIGHT));
}

void MAZLayer::SetInMenuAnimation(const Symbol& animation)
{
    // The playing flag must not be set when the clip did not start: no end handler would run to
    // clear it, and OnEvent would go on refusing presses and moves.
    if (!m_CurrentWidget || !m_CurrentWidget->SetAnimation(animation.GetSymbol(), 0.0f, false, 1.0f))
        return;
    m_InMenuAnimationPlaying = true;
    m_InMenuAnimation = animation;
    m_CurrentWidget->SetAnimEndHandler(animation.GetSymbol(), [this]() { InMenuAnimationFinished(); });
}

void MAZLayer::ClearInMenuAnimation()
{
    if (m_CurrentWidget && m_CurrentWidget->SetAnimationReversed(m_InMenuAnimation.GetSymbol())) {
        // The way back blocks touches as well, until the handler registered for the same clip name
        // reports its end.
        m_InMenuAnimationPlaying = true;
        m_CurrentWidget->SetAnimEndHandler(m_InMenuAnimation.GetSymbol(), [this]() { InMenuAnimationFinished(); });
    }
    // Cleared last, because the name is needed above both to reverse the clip and to register its
    // handler.
    m_InMenuAnimation = Symbol();
}

void MAZLayer::InMenuAnimationFinished()
{
    m_InMenuAnimationPlaying = false;
}

// ---- the name fields' visibility -------------------------------------------

void MAZLayer::UnfocusNameFields()
{
    if (m_FirstNameField)
        m_FirstNameField->Unfocus();
    if (m_LastNameField)
        m_LastNameField->Unfocus();
}

void MAZLayer::HideNameFields()
{
    // NotifyNoLongerVisible tells a field that it is off screen, which is separate from losing the
    // focus; OnUpdate does both when the main panel leaves.
    if (m_FirstNameField)
        m_FirstNameField->NotifyNoLongerVisible();
    if (m_LastNameField)
        m_LastNameField->NotifyNoLongerVisible();
}

// ---- update and events -----------------------------------------------------

bool MAZLayer::IsSwitchInProgress() const
{
    // The state is not a flag but a comparison: m_PreviousWidget trails m_CurrentWidget from
    // SetWidget until OnUpdate ends the switch.
    return m_CurrentWidget != m_PreviousWidget;
}

bool MAZLayer::IsMainPanelTakingTaps() const
{
    // Covers the conditions under which OnEvent holds a press back, and adds that the panel must
    // be the current widget and no reload may have been requested.
    if (!m_Shown || !m_MAZWidget || m_CurrentWidget != m_MAZWidget || IsSwitchInProgress() ||
        m_InMenuAnimationPlaying || m_MAZWidget->GetPanelSwitchCounter() > 0 || m_ReloadRequested)
        return false;
    // The fade over the game holds every touch back until it has settled
    // uncovered.
    IGameApplication* application = GetApplication();
    // A pointer to the shared pointer, so that a missing application and a missing fade layer can
    // both be treated as nothing covering the screen.
    const std::shared_ptr<FadeLayer>* fade = application ? &application->GetFadeLayer() : nullptr;
    return !fade || !*fade || ((*fade)->IsSettled() && !(*fade)->IsFadedOut());
}

bool MAZLayer::OnUpdate(const Timestep& timestep)
{
    // A frame of 100 ms moves the preview and the turntable by just 33 ms, so a stall causes no
    // jump. The base class still gets the full timestep.
    const float stepMs = std::min(float(timestep.GetMilliseconds()), kMaxStepMs);
    UpdatePreview(stepMs);
    const bool stop = LayoutLayer::OnUpdate(timestep);
    // Ends a switch once neither widget is in transition. Checked after the base update, so
    // transitions that finish in this frame count.
    if (IsSwitchInProgress() && !IsMenuInTransition(m_CurrentWidget) && !IsMenuInTransition(m_PreviousWidget)) {
        // Applies when the main panel gives way to another widget. On the way back from the store
        // the previous widget is the store, and the fields are left alone.
        if (m_PreviousWidget && m_PreviousWidget == m_MAZWidget && m_CurrentWidget != m_MAZWidget) {
            UnfocusNameFields();
            HideNameFields();
        }
        if (m_PreviousWidget)
            m_PreviousWidget->RemoveSafely();
        m_PreviousWidget = m_CurrentWidget;
    }
    UpdateTurntableVelocity(stepMs);
    UpdateReload();
    // Said each time the panel comes back, for whoever drives the screen
    // from outside (a scripted run waits for it before tapping).
    const bool takesTaps = IsMainPanelTakingTaps();
    // Logs on the change from refusing to taking taps, not on each frame in which they are taken.
    if (takesTaps && !m_MainPanelTookTaps)
        log::info.GetStream() << "MAZLayer: the main panel takes taps\n";
    m_MainPanelTookTaps = takesTaps;
    return stop;
}

bool MAZLayer::OnEvent(const Event& event)
{
    const int id = event.m_Type;
    // Done before the children see the press, so it cannot undo a focus that this same press gives
    // to a field. It also happens for presses that are held back below.
    if (id == kPointerPressEventID)
        UnfocusNameFields();
    // Releases and cancels are let through, so a drag begun before a switch can still end while
    // the panels move.
    if (id == kPointerPressEventID || id == kPointerMoveEventID) {
        const bool switching = IsSwitchInProgress() || m_InMenuAnimationPlaying ||
                               (m_MAZWidget && m_MAZWidget->GetPanelSwitchCounter() > 0);
        // Returns before the base class is asked, so the widgets do not get the touch either.
        if (switching)
            return false;
    }
    // Widgets come first; the preview's turntable handlers get just the touches that no widget has
    // used.
    if (LayoutLayer::OnEvent(event))
        return true;
    switch (id) {
    case kLayerInsertEventID:
        return OnLayerInsertEvent();
    case kPointerPressEventID:
        return OnPointerPress(static_cast<const PointerPressEvent&>(event));
    case kPointerMoveEventID:
        return OnPointerMove(static_cast<const PointerMoveEvent&>(event));
    case kPointerReleaseEventID:
        return OnPointerRelease(static_cast<const PointerReleaseEvent&>(event));
    case kPointerCancelEventID:
        return OnPointerCancel(static_cast<const PointerCancelEvent&>(event));
    default:
        return false;
    }
}

// ---- developer menu ----------------------------------------------------------

void MAZLayer::RegisterAgeEntries()
{
    // The developer menu's registrations do nothing in this build; the
    // entries are named as the menu would show them.
    debug::DebugMenu::Add("MAZ Layer/Age Adult", &MAZLayer::DebugSetAge<0>, this);
    // The template number is an index into the age table of DebugSetAge, so entry names and table
    // order have to change together.
    debug::DebugMenu::Add("MAZ Layer/Age Tween", &MAZLayer::DebugSetAge<1>, this);
    debug::DebugMenu::Add("MAZ Layer/Age Toddler", &MAZLayer::DebugSetAge<2>, this);
    debug::DebugMenu::Add("MAZ Layer/Age Infant", &MAZLayer::DebugSetAge<3>, this);
    debug::DebugMenu::Add("MAZ Layer/Debug Skeleton", &m_DebugSkeleton);
}

void MAZLayer::RegisterSetupEntries()
{
    debug::DebugMenu::Add("MAZ Layer/Pause Model Animation", &s_PauseModelAnimation);
    debug::DebugMenu::Add("MAZ Layer/Dump Model", &MAZLayer::DebugDumpModel, this);
    debug::DebugMenu::Add("MAZ Layer/Randomise For Add Zeb", &MAZLayer::DebugRandomiseForAddZeb, this);
    for (ChangePartEntry& entry : GetChangePartEntries()) {
        // Copied before the entry is moved into its action, since the move takes m_Path with it.
        const std::string path = entry.GetPath();
        debug::DebugMenu::Add(path.c_str(), std::make_unique<ChangePartAction>(std::move(entry)));
    }
}

// The type is kept by address and must outlive the entry, which holds for the static types passed
// by GetChangePartEntries. Name and colour are copied, so the entry does not depend on the item
// list staying in place.
MAZLayer::ChangePartEntry::ChangePartEntry(const MAZDescription::PartType& type, const MAZItem& item)
    : m_Type(&type), m_Part(item.m_Name), m_Color(item.m_Color)
{
    // Appended piece by piece: g++ 12 misreads the chained temporaries'
    // bounds (-Warray-bounds) once this file shares a unity build with the
    // widgets.
    m_Path = kMenuFolder;
    m_Path.append("/Change Part/").append(type.GetName().c_str()).append("/").append(item.m_Name.c_str());
    if (type.m_HasColor)
        m_Path += std::string("/") + item.m_Color.c_str();
}

void MAZLayer::ChangePartEntry::Run() const
{
    // The entry belongs to the menu and may be run when no screen is live; it then does nothing.
    MAZLayer* layer = s_Singeton;
    if (!layer)
        return;
    // The item is looked up again: a content update since the registration
    // may have rebuilt the lists.
    if (const vnstl::vector<MAZItem>* items = layer->GetItemList(*m_Type)) {
        for (const MAZItem& item : *items) {
            // For a type without colours the name alone decides. The first match is applied, and
            // an item that is no longer listed changes nothing.
            if (item.m_Name == m_Part && (!m_Type->m_HasColor || item.m_Color == m_Color)) {
                layer->SetPartAndColour(*m_Type, &item);
                // Leaves the loop straight after the edit, so the list is not read again once the
                // record has changed.
                return;
            }
        }
    }
}

// Entries come in the order skin, fx, accessory, each in list order. A type for which there is no
// list adds none.
std::vector<MAZLayer::ChangePartEntry> MAZLayer::GetChangePartEntries() const
{
    std::vector<ChangePartEntry> entries;
    for (const MAZDescription::PartType* type :
         { &MAZDescription::SkinType, &MAZDescription::FxType, &MAZDescription::AccessoryType }) {
        if (const vnstl::vector<MAZItem>* items = GetItemList(*type)) {
            for (const MAZItem& item : *items)
                entries.emplace_back(*type, item);
        }
    }
    return entries;
}

// A static function with a context pointer, as the menu registers it. `Age` indexes the table
// below, so 0 to 3 are its valid values.
template <int Age>
void MAZLayer::DebugSetAge(void* context)
{
    // Holds addresses rather than copies, so the symbols are read when the entry is run.
    static const Symbol* const s_Ages[] = { &MAZDescription::AgeAdult, &MAZDescription::AgeTween,
                                            &MAZDescription::AgeToddler, &MAZDescription::AgeInfant };
    auto* layer = static_cast<MAZLayer*>(context);
    if (!layer->m_Editor)
        return;
    // Goes straight to the editor instead of through the layer's SetPart, and so skips the
    // question that ends a normal edit step.
    layer->m_Editor->SetPart(MAZDescription::AgeType, *s_Ages[Age]);
    if (layer->m_ZebModel)
        layer->m_ZebModel->AssembleZeb(layer->m_Editor->GetMAZDescription(), Model::MODEL_FLAG_KEEP_CAMERA_ALIGNED);
}

// Prints the description being edited, not the assembled 3-D model, so it works without a preview.
void MAZLayer::DebugDumpModel(void* context)
{
    auto* layer = static_cast<MAZLayer*>(context);
    if (layer->m_Editor)
        layer->m_Editor->GetMAZDescription().Print(log::info);
}

void MAZLayer::DebugRandomiseForAddZeb(void* context)
{
    auto* layer = static_cast<MAZLayer*>(context);
    if (!layer->m_Editor)
        return;
    // Editor and alternative are both emptied first, so nothing of the Zeb on screen carries over
    // into the random one. Unlike SetupMAZ, this clears the alternative's names too.
    layer->m_Editor->SetMAZDescription(MAZDescription(), MAZEditorBase::kSkipUserSelectableCheck);
    layer->m_OtherGender = OtherGender();
    layer->RandomizeForAddZeb();
    if (layer->m_ZebModel)
        layer->m_ZebModel->AssembleZeb(layer->m_Editor->GetMAZDescription(), Model::MODEL_FLAG_KEEP_CAMERA_ALIGNED);
}

} // namespace qf::app
