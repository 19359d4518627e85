// The edit-Zeb screens' shared half: set-up on insertion and the order of
// the layers around the screen, the widget stack and its two-phase changes,
// the currency store, and the per-frame hiding of the top widget while the
// notifications are busy.
#include "maz/ui/EditZebLayer.h"
#include "maz/ui/EditZebLayerOrder.h"

#include "game/IGameApplication.h"
#include "maz/MAZEditor_New.h"
#include "maz/MAZModelFactory.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "qf/LogBuffer.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/layer/Layer.h"
#include "qf/layer/LayerStack.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "sound/GameSoundManager.h"
#include "store/ui/MenuMTXCurrencyWidget.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/MenuWidget.h"
#include "toolkit/PointerBlockLayer.h"
#include "toolkit/UILayoutFactory.h"
#include "world/model/ModelManager.h"
#include "zorb/LogTelemetry.h"

#include <algorithm>
#include <string>
#include <utility>

namespace qf::app {

namespace {

// Event types and telemetry keys, named apart from the creation screen's.
constexpr int kEditZebPointerPress = 1;
constexpr int kEditZebPointerMove = 2;
constexpr int kEditZebPointerRelease = 3;
constexpr int kEditZebPointerCancel = 4;
constexpr int kEditZebLayerInsert = 9;
constexpr int32_t kEditZebTelemetryKeyText = 15;
constexpr int32_t kEditZebTelemetryVisit = 40017;
// The model flags the screens pass to every build and change of the Zeb.
constexpr int kEditZebModelFlags = 2;

// With no application or no director the answer is false, so OnUpdate then leaves the top widget
// shown.
bool IsNotificationDirectorBusy()
{
    IGameApplication* application = GetApplication();
    if (!application)
        return false;
    const std::shared_ptr<NotificationDirector>& director = application->GetNotificationDirector();
    return director && (director->IsDisplayingNotification() || director->HasQueuedNotifications() ||
                        director->IsActiveNoficationNotTransitioningOut());
}

} // namespace

// The record is only stored here; SetZebRecord is what hands a record to the editor.
EditZebLayer::EditZebLayer(const Symbol& shopId, std::shared_ptr<SaveGame> saveGame, std::shared_ptr<ZebRecord> zeb)
    : LayoutLayer("EditZebLayer")
    , m_ZebRecord(std::move(zeb))
    , m_SaveGame(std::move(saveGame))
    , m_ShopId(shopId)
    , m_LayerData(shopId)
{
    // Without the application's factory (a screen built outside a game)
    // there is nothing to edit: the screen shows its menus only.
    IGameApplication* application = GetApplication();
    if (MAZModelFactory* factory = application ? application->GetMAZModelFactory() : nullptr) {
        m_Editor = std::make_unique<MAZEditor_New>(*factory);
        // The handler keeps a plain pointer to this layer, which holds because the layer owns the
        // editor.
        m_Editor->SetDescriptionChangedHandler([this](MAZEditor_New& editor) { OnDescriptionChanged(editor); });
    }
}

EditZebLayer::~EditZebLayer()
{
    // The scene nodes belong to the shared object cache: they leave the
    // world's tree so that a later screen finds them free.
    m_World.reset();
    if (m_BackgroundSceneNode)
        ModelManager::OrphanNode(m_BackgroundSceneNode.get());
    if (m_CameraSceneNode)
        ModelManager::OrphanNode(m_CameraSceneNode.get());
    ResetMusicVolume();
}

// A null record is stored as well, but the editor is then left on the description it had.
void EditZebLayer::SetZebRecord(std::shared_ptr<ZebRecord> zeb)
{
    m_ZebRecord = std::move(zeb);
    if (m_ZebRecord && m_Editor)
        m_Editor->StartEditingDescription(*m_ZebRecord);
}

void EditZebLayer::SetTelemetryContext(const String& context)
{
    // A context of 26 characters starts at 6 and keeps characters 6 to 25; one of 20 or fewer
    // starts at 0 and is kept whole.
    const size_t start = context.size() > kTelemetryContextLength ? context.size() - kTelemetryContextLength : 0;
    m_TelemetryContext = context.substr(start);
}

bool EditZebLayer::IsInfant() const
{
    return GetMAZDescription(MAZDescription::Default).m_Age == MAZDescription::AgeInfant;
}

// ---- insertion -----------------------------------------------------------------

bool EditZebLayer::OnLayerInsertEvent()
{
    // Set-up comes before the placing below because it creates the layers to be placed. It runs
    // even when this layer has no stack.
    Setup();
    LayerStack* stack = GetStack();
    if (!stack)
        return false;
    if (m_BackgroundLayer) {
        if (m_Background3DLayer && m_Background3DLayer->GetStack() == stack)
            PlaceLayerBeside(*stack, *m_Background3DLayer, m_BackgroundLayer, false);
        else
            PlaceLayerBeside(*stack, *this, m_BackgroundLayer, false);
    }
    // Placed after the background, so that when both are anchored to this layer the overlay ends
    // up between the background and the screen.
    PlaceLayerBeside(*stack, *this, m_OverlayLayer, false);
    if (IGameApplication* application = GetApplication()) {
        const std::shared_ptr<FadeLayer>& fade = application->GetFadeLayer();
        PlaceLayerBeside(*stack, *this, fade, true);
        if (fade)
            fade->SnapFadeIn();
        // Placed after the fade, directly above this layer: the fade stays on
        // top of the notifications.
        PlaceLayerBeside(*stack, *this, application->GetNotificationLayer(), true);
    }
    // A second insertion finds the earlier block layer still in a stack, perhaps a different one;
    // it is taken out of its holder so that two never remain.
    if (m_PointerBlockLayer) {
        if (LayerStack* holder = m_PointerBlockLayer->GetStack())
            holder->Remove(m_PointerBlockLayer);
    }
    m_PointerBlockLayer = std::make_shared<PointerBlockLayer>();
    // Pushed last, so it lies above the layers placed so far and can stop input for all of them.
    stack->Push(m_PointerBlockLayer);
    return false;
}

void EditZebLayer::Setup()
{
    // Without a save game the count stays 0 and the telemetry text is "MAZ:0".
    int visits = 0;
    if (m_SaveGame)
        visits = m_SaveGame->IncrementCounter("maz_visits");
    const std::wstring visitText = L"MAZ:" + std::to_wstring(visits);
    zorb::LogTelemetry(kEditZebTelemetryVisit, kEditZebTelemetryKeyText,
                       std::wstring(m_TelemetryContext.begin(), m_TelemetryContext.end()), kEditZebTelemetryKeyText,
                       visitText);
    OnZebRecordChanged();
    // The 3D stage comes before the widgets: SetTopWidgetActive anchors the background widget's
    // layer to the 3D layer if that is already in a stack, and to this layer otherwise.
    Setup3D();
    DoLayerSetup();
    LoadCameras();
    if (m_ZebRecord)
        AssembleZebModel(kEditZebModelFlags);
    // A step of zero settles the stage and the widgets without advancing time. On a first
    // insertion the refresh countdown stays at 0, which is not below 0, so no extra refresh is
    // sent.
    OnUpdate(Timestep(0));
}

// The map is not cleared first: a second call overwrites entries with the same age and id and
// keeps the others. Invalid groups and cameras are skipped one by one, so the rest still load.
void EditZebLayer::LoadCameras()
{
    const serialization::Array groups = m_LayerData.GetCameraGroups();
    for (int i = 0; i < groups.Size(); ++i) {
        const serialization::Object group = groups.GetObject(i);
        if (!group.IsValid())
            continue;
        const Symbol age(group.GetSymbol("when_age"));
        const serialization::Array cameras = group.GetArray("cameras");
        for (int j = 0; j < cameras.Size(); ++j) {
            const serialization::Object camera = cameras.GetObject(j);
            if (!camera.IsValid())
                continue;
            // A later entry of the same age and id replaces the earlier one.
            m_Cameras[age][Symbol(camera.GetSymbol("camera_id"))].m_State = Symbol(camera.GetSymbol("camera_state"));
        }
    }
}

// ---- the widget stack ------------------------------------------------------------

void EditZebLayer::PushWidget(const std::shared_ptr<MenuWidget>& widget)
{
    m_WidgetStack.push_back(widget);
    SetTopWidgetActive();
}

void EditZebLayer::PopWidget()
{
    if (m_WidgetStack.empty())
        return;
    // m_TopWidget still holds the popped widget, so it lives on to transition out. Popping the
    // last one leaves no top widget.
    m_WidgetStack.pop_back();
    SetTopWidgetActive();
}

void EditZebLayer::CreateWidgetLayer(const CString& name, const std::shared_ptr<MenuWidget>& widget, Layer& anchor,
                                     std::shared_ptr<LayoutLayer>& layer, std::shared_ptr<LayoutWidget>& taken)
{
    // The layer is made even when the widget turns out not to have the name. Its existence is what
    // ends the search in SetTopWidgetActive, and `taken` then stays as it was.
    layer = std::make_shared<LayoutLayer>("MAZBackgroundLayer");
    if (LayerStack* stack = GetStack())
        stack->InsertBelow(anchor, layer);
    std::shared_ptr<LayoutWidget> found = widget->GetCastNodeNoCreate<LayoutWidget>(name);
    if (!found)
        return;
    // The shared pointer keeps the child alive between leaving its old parent and joining the new
    // layer.
    taken = found;
    widget->RemoveChild(found);
    layer->AddLayoutChild(found);
    found->SetVisible(true);
    // The widget is visible but held in its hidden clip, so it does not appear until
    // PlayBackgroundWidgetAnimation plays another.
    found->SetAnimation(Symbol(HIDDEN).GetSymbol(), 0.0f, false, 1.0f);
}

// Starts a change that OnUpdate finishes. At rest the previous and top widgets are the same; with
// A at rest, pushing B makes A previous and B top, and they stay different until both transitions
// end.
void EditZebLayer::SetTopWidgetActive()
{
    std::shared_ptr<MenuWidget> widget = m_WidgetStack.empty() ? nullptr : m_WidgetStack.back();
    if (widget) {
        // The background and overlay widgets come out of the first top widget
        // whose layout names them; once their layers exist nobody is searched.
        const CString backgroundName = m_LayerData.GetBackgroundWidgetName();
        const CString overlayName = m_LayerData.GetOverlayWidgetName();
        if (!m_BackgroundLayer && !backgroundName.empty()) {
            // An anchor must already be in a stack for a layer to be inserted below it, hence the
            // second test. The cast gives both branches the type Layer&.
            Layer& anchor = m_Background3DLayer && m_Background3DLayer->GetStack() ? *m_Background3DLayer
                                                                                     : static_cast<Layer&>(*this);
            CreateWidgetLayer(backgroundName, widget, anchor, m_BackgroundLayer, m_BackgroundWidget);
        }
        if (!m_OverlayLayer && !overlayName.empty())
            CreateWidgetLayer(overlayName, widget, *this, m_OverlayLayer, m_OverlayWidget);
    }
    // Cuts short a change still running: if C is pushed while A gives way to B, A is removed at
    // once, B becomes the one going out and C the one coming in. At rest the two are equal and
    // nothing is removed.
    if (m_PreviousWidget && m_PreviousWidget != m_TopWidget)
        m_PreviousWidget->RemoveSafely();
    m_PreviousWidget = m_TopWidget;
    m_TopWidget = widget;
    if (m_PreviousWidget)
        m_PreviousWidget->TransitionOut();
    if (m_TopWidget) {
        m_TopWidget->SetBox(0, 0, float(GetWidth()), float(GetHeight()), true);
        AddLayoutChild(m_TopWidget);
        m_TopWidget->TransitionIn();
        // Fills the new widget now instead of leaving it to wait for the countdown in OnUpdate.
        m_TopWidget->SendEvent(RefreshEvent(0));
    }
}

void EditZebLayer::PlayBackgroundWidgetAnimation(const Symbol& clip)
{
    // The braced list copies both pointers, so the widgets stay alive through the loop; either may
    // be null when the layout did not name it.
    for (const std::shared_ptr<LayoutWidget>& widget : { m_BackgroundWidget, m_OverlayWidget }) {
        if (!widget)
            continue;
        if (clip == Symbol(TRANSITION_OUT))
            widget->SetAnimationReversed(Symbol(TRANSITION_IN).GetSymbol());
        else
            widget->SetAnimation(clip.GetSymbol(), 0.0f, false, 1.0f);
    }
}

void EditZebLayer::ShowMTXStore()
{
    sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_MAINHUD_GOTOMTX));
    // Kept in the member before the push because OnUpdate compares the top widget with it, to
    // leave the store on screen while notifications are busy.
    m_StoreWidget = UILayoutFactory::CreateLayoutOfType<MenuMTXCurrencyWidget>(CString("store_mtx_purchasecurrency"));
    if (!m_StoreWidget) {
        log::error.GetStream() << GetName() << ": no currency store layout; the screen stays\n";
        return;
    }
    // The close callback pops whatever is on top, so it relies on the store being the top widget
    // when it closes.
    m_StoreWidget->Setup(CString("Design-a-Zeb"), [this] { PopWidget(); }, Symbol());
    PushWidget(m_StoreWidget);
}

void EditZebLayer::BlockAllInput(bool block)
{
    if (m_PointerBlockLayer)
        m_PointerBlockLayer->SetVisible(block);
}

// ---- events and updates ------------------------------------------------------------

bool EditZebLayer::OnEvent(const Event& event)
{
    const int id = event.m_Type;
    // While one widget replaces another, presses and moves reach nobody.
    if ((id == kEditZebPointerPress || id == kEditZebPointerMove) && IsWidgetChangeRunning())
        return false;
    // The menus get the event first; a press they consume does not start turning the Zeb.
    if (LayoutLayer::OnEvent(event))
        return true;
    // The casts below rest on the type number alone, so each number must match its event class.
    switch (id) {
    case kEditZebLayerInsert:
        return OnLayerInsertEvent();
    case kEditZebPointerPress:
        return OnPointerPressEvent(static_cast<const PointerPressEvent&>(event));
    case kEditZebPointerMove:
        return OnPointerMoveEvent(static_cast<const PointerMoveEvent&>(event));
    case kEditZebPointerRelease:
        return OnPointerReleaseEvent(static_cast<const PointerReleaseEvent&>(event));
    case kEditZebPointerCancel:
        return OnPointerCancelEvent(static_cast<const PointerCancelEvent&>(event));
    default:
        return false;
    }
}

bool EditZebLayer::OnUpdate(const Timestep& timestep)
{
    // A frame of 100 ms advances the screen by 33 ms; the remaining 67 are dropped, not caught up,
    // so a long stall slows the animations instead of making them jump.
    const int32_t stepMs = std::min<int32_t>(int32_t(timestep.GetMilliseconds()), kMaxStepMs);
    const Timestep step(stepMs);
    // The clips advance before the layout update, and the Zeb's turn and the camera follow after
    // it.
    AdvanceStageAnimations(stepMs);
    const bool stop = LayoutLayer::OnUpdate(step);
    UpdateStage(stepMs);
    if (m_TopWidget) {
        if (m_TopWidget != m_StoreWidget) {
            const int32_t state = m_TopWidget->GetMenuState();
            if (IsNotificationDirectorBusy()) {
                // Only a fully shown or fully hidden widget is switched. One in mid-transition is
                // left to finish, and a later frame then acts on the state it reached.
                if (state == MenuWidget::MenuStateShown)
                    m_TopWidget->TransitionOut();
            } else if (state == MenuWidget::MenuStateHidden) {
                m_TopWidget->TransitionIn();
            }
        }
        m_RefreshCountdown -= stepMs;
        if (m_RefreshCountdown < 0) {
            // Down the widget's tree: what fills in late, such as a portrait
            // rendered after its list was made, refreshes itself.
            m_TopWidget->SendEvent(RefreshEvent(0));
            // Adding the interval, not resetting to it, carries the overshoot: 10 ms left and a
            // step of 33 give -23, then 977, so refreshes keep to 1000 ms on average.
            m_RefreshCountdown += kRefreshIntervalMs;
        }
    }
    // The change ends only when neither widget is in transition. Making the two pointers equal
    // then lets presses and moves through again in OnEvent.
    if (IsWidgetChangeRunning() && !IsMenuInTransition(m_TopWidget) && !IsMenuInTransition(m_PreviousWidget)) {
        if (m_PreviousWidget)
            m_PreviousWidget->RemoveSafely();
        m_PreviousWidget = m_TopWidget;
    }
    UpdateRotationSpeed(stepMs);
    return stop;
}

} // namespace qf::app
