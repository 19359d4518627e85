// The action progress panel: its nodes, its refresh each frame, finishing
// now for lifestyle points (or a detour to the store), cancelling, and a tap
// outside closing it.
#include "contextmenus/ui/ActionProgressDialog.h"

#include "data/Meal.h"
#include "data/MealFactory.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionServices.h"
#include "game/IGameApplication.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/ActionLength.h"
#include "people/IZebObject.h"
#include "qf/Event.h"
#include "qf/Format.h"
#include "qf/PointerEvent.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "world/IMapObject.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qf::app {

namespace {

// Runs the panel for one Zeb's current action. The installed builder finds the Zeb and the
// action's definition, creates the layout, whose nodes AppendChild collects, and calls SetAction;
// after that OnUpdate refreshes the values each frame until the action stops being the Zeb's.
// Finishing, cancelling, closing and a tap outside all end in CloseNotification, whereas a detour
// to the store only hides the panel. Message boxes and the store may outlast it, so their
// callbacks look the queued dialog or the Zeb up again instead of holding this object.
NotificationDirector* ProgressDirector()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetNotificationDirector().get() : nullptr;
}

// A value of the type's own entry; the fallback without the type or the key.
template <class T>
T TypeValue(const ObjectType* type, const char* key, const T& fallback)
{
    const serialization::Object entry = type != nullptr ? type->GetSourceEntry() : serialization::Object();
    return entry.IsValid() ? entry.Get<T>(key, fallback) : fallback;
}

bool HasPlatinumMood(const IZebObject& zeb)
{
    ActionZebStanding standing;
    const auto standingOf = GetActionServices().m_GetZebStanding;
    // The tests run left to right: the mood is read only after the service was found installed and
    // has filled in the standing.
    return standingOf != nullptr && standingOf(zeb, standing) && standing.m_PlatinumMood;
}

String NumberText(int value)
{
    return StringHelper::GetInstance().IntToString(value, Symbol(STRING_NUMBER_FORMAT));
}

void SetText(const std::shared_ptr<scene2d_new::Node>& node, const String& text)
{
    if (const auto textNode = std::dynamic_pointer_cast<scene2d_new::Text>(node))
        textNode->SetText(text);
}

// The cancel's effect: the Zeb stops, and the objects show their action
// effects again. Nothing is refunded.
void CancelAndShowEffects(IZebObject* zeb)
{
    if (zeb != nullptr)
        zeb->CancelCurrentActionForUI();
    if (GameLayer* game = GameLayer::GetInstance())
        if (IconLayer* icons = game->GetIconLayer())
            icons->ShowObjectActionEffects();
}

// The queued action progress dialog; null when none is.
std::shared_ptr<ActionProgressDialog> CurrentDialog()
{
    NotificationDirector* director = ProgressDirector();
    return director != nullptr ? std::dynamic_pointer_cast<ActionProgressDialog>(
                                     director->GetNotificationOfType(NOTIFICATION_ACTION_PROGRESS))
                               : nullptr;
}

int WholeUnits(float value)
{
    // Rounds to the nearest whole unit with halves going up: 2.5 gives 3 and -2.5 gives -2. The
    // floor matters left of or above the origin, where a plain cast would round towards zero.
    return static_cast<int>(std::floor(value + 0.5f));
}

} // namespace

ActionProgressDialog::ActionProgressDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_ACTION_PROGRESS, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_CENTRED | NOTIFICATION_FLAG_HIDE_HUD |
                             NOTIFICATION_FLAG_HUD_PARTIAL)
{
    SetDisplaySound(Symbol(SOUND_UI_MAINHUD_CONTEXTMENUOPEN), false);
}

ActionProgressDialog::~ActionProgressDialog() = default;

void ActionProgressDialog::AppendChild(const NodePtr& child)
{
    // The base gets the child first, even a null one; the check below only protects the identifier
    // comparisons.
    NotificationWidget::AppendChild(child);
    if (!child)
        return;
    const auto is = [&child](const char* name) { return child->GetIdentifier() == Symbol(name).GetSymbol(); };
    if (is("BTN_CLOSE"))
        m_CloseButton = std::dynamic_pointer_cast<UIButton>(child);
    else if (is("BTN_USE"))
        m_UseButton = std::dynamic_pointer_cast<UIButton>(child);
    else if (is("BTN_CANCELACTION"))
        m_CancelButton = std::dynamic_pointer_cast<UIButton>(child);
    else if (is("TEXT_TITLE"))
        m_TitleText = child;
    else if (is("TEXT_TIME"))
        m_TimeText = child;
    else if (is("TEXT_XP"))
        m_XPText = child;
    else if (is("TEXT_PERCENT"))
        m_PercentText = child;
    else if (is("PROGRESS"))
        m_ProgressBar = std::dynamic_pointer_cast<ProgressBar>(child);
}

void ActionProgressDialog::SetAction(IZebObject* zeb, const Action* action, IMapObject* object)
{
    if (action == nullptr)
        return;
    // Stored before anything else, because GetXP and UpdateProgressNodes below read the Zeb and
    // the action id from the members.
    m_Zeb = zeb;
    m_ActionId = action->GetID();
    m_LifestylePointCost = action->GetLSPCost(zeb, object);
    // The length comes in milliseconds and is kept in whole seconds, so 90500 becomes 90.
    m_ActionLength = int(GetLengthOfAction(zeb, action, object, nullptr) / 1000u);

    if (m_CloseButton)
        SetMethodForButton(m_CloseButton, [this](const UIButton*, uint32_t) { DoCloseDialog(); }, Symbol());
    // These values match no real reading, so the update at the end of this method writes each text
    // and looks up the price, even if the dialog showed another action before.
    m_ShownSeconds = -1;
    m_ShownPercent = -1;
    m_ShownProgress = -1.0f;
    m_PricedHours = -1;
    if (m_UseButton) {
        // Shows the action's own price at first. The update below replaces it with the price for
        // the hours left, if the action is still running.
        ShowCost();
        SetMethodForButton(m_UseButton, [this](const UIButton*, uint32_t) { TryQuickComplete(); }, Symbol());
    }
    if (m_CancelButton) {
        SetMethodForButton(m_CancelButton, [this](const UIButton*, uint32_t) { TryCancelAction(); }, Symbol());
        m_CancelButton->SetEnabled(!action->HasFlag(Action::Uncancellable));
    }

    const StringHelper& strings = StringHelper::GetInstance();
    SetText(m_TitleText, strings.GetLocalizedString(action->GetDescription()));
    const int xp = GetXP(action, object);
    // A negative figure means that no XP is known and leaves the text blank; 0 is formatted like
    // any other number.
    SetText(m_XPText, xp < 0 ? String()
                             : Format(strings.GetLocalizedString(Symbol(STRING_ACTIONPROGRESS_XPFORMAT)), xp));
    // Comes last, since it closes the dialog straight away if the action has already stopped being
    // the Zeb's.
    UpdateProgressNodes();
}

int ActionProgressDialog::GetXP(const Action* action, IMapObject* object) const
{
    if (action == nullptr)
        return -1;
    int xp = action->GetXP(m_Zeb, object);
    // Zero counts as a real figure; only a negative one goes on to the seed or meal, and that
    // needs a Zeb to ask.
    if (xp >= 0 || m_Zeb == nullptr)
        return xp;
    // For planting this argument is the seed's object type, and for cooking it is the meal's key.
    const Symbol argument = m_Zeb->GetZebActionArg4();
    const Symbol current = m_Zeb->GetZebActionID();
    if (current == Symbol(ACTION_PLANT)) {
        const ObjectFactory* types = ObjectFactory::GetInstance();
        const ObjectType* seed = types != nullptr && argument != Symbol() ? types->GetObjectType(argument) : nullptr;
        // With no seed type found the figure stays negative, so the panel shows no XP rather than
        // 0.
        if (seed != nullptr) {
            const ObjectType* planter = nullptr;
            if (object != nullptr && types != nullptr && object->GetObjectType() != nullptr)
                planter = types->GetObjectType(object->GetObjectType()->GetID());
            const float multiplier = TypeValue<float>(planter, "plant_reward_multiplier", 1.0f);
            // The product is cut to a whole number: a harvest of 15 with a multiplier of 1.5 gives
            // 22. A planter without a multiplier counts as 1, and a seed without harvest XP as 0.
            xp = int(float(TypeValue<int32_t>(seed, "harvest_xp", 0)) * multiplier);
        }
    } else if (current == Symbol(ACTION_MAKEMEAL)) {
        const MealFactory* meals = MealFactory::m_Instance;
        if (const Meal* meal = meals != nullptr ? meals->GetMeal(argument) : nullptr)
            xp = meal->m_CookXP;
    }
    // Reached only when the action's own figure was negative; an own figure of 0 or more has
    // already been returned without this factor. Either the action or the Zeb's mood is enough,
    // and both together apply it once.
    if (m_Zeb->IsCurrentActionPlatinum() || HasPlatinumMood(*m_Zeb))
        xp = int(float(xp) * Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER);
    return xp;
}

void ActionProgressDialog::UpdateProgressNodes()
{
    if (m_Zeb == nullptr)
        return;
    // Despite its name the check returns true while the action is still the Zeb's, so it is the
    // false answer that closes the panel.
    if (!ShouldCloseCancelAction(m_Zeb, m_ActionId)) {
        CloseNotification();
        return;
    }
    const float progress = m_Zeb->GetCurrentActionCompletionPercentage(0);
    // The bar moves when the progress has moved by a thousandth (under a
    // third of a pixel of the panel's bar), or reached an end.
    if (m_ProgressBar && (std::fabs(progress - m_ShownProgress) >= 0.001f || progress == 0.0f || progress == 1.0f)) {
        m_ShownProgress = progress;
        m_ProgressBar->SetProgress(progress);
    }
    // Refreshed every frame: a text is formatted again only when what it
    // shows has changed (the time left once a second).
    const float secondsLeft = (1.0f - progress) * float(m_ActionLength);
    const int wholeSeconds = int(secondsLeft);
    if (wholeSeconds != m_ShownSeconds) {
        m_ShownSeconds = wholeSeconds;
        SetText(m_TimeText, StringHelper::GetInstance().TimerStringSingleCharFormat(wholeSeconds));
    }
    // Cut rather than rounded, so 0.999 shows 99 and the text reaches 100 only when the action is
    // complete.
    const int percent = int(progress * 100.0f);
    if (percent != m_ShownPercent) {
        m_ShownPercent = percent;
        const String pattern =
            StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_ACTIONPROGRESS_PERCENTFORMAT));
        SetText(m_PercentText, Format(pattern, percent));
    }
    // Without a use button the price is not followed, and the cost set by SetAction stays.
    if (!m_UseButton)
        return;
    // The price is looked up again only when the whole hours left change;
    // the game answers from the metascore's price list (0 without one).
    const int hours = std::max(int(secondsLeft / 3600.0f), 0);
    if (hours == m_PricedHours)
        return;
    m_PricedHours = hours;
    const auto priceOf = GetActionServices().m_GetLPCostForHours;
    m_LifestylePointCost = priceOf != nullptr ? priceOf(unsigned(hours)) : 0;
    // Two neighbouring hours can cost the same, so the button is rewritten only when the figure
    // differs from the one shown.
    if (m_LifestylePointCost != m_ShownCost)
        ShowCost();
}

void ActionProgressDialog::ShowCost()
{
    // Recorded even without a button, so that the comparison in UpdateProgressNodes works from the
    // latest price.
    m_ShownCost = m_LifestylePointCost;
    if (m_UseButton)
        m_UseButton->SetStringValue("AMOUNT", NumberText(m_LifestylePointCost));
}

void ActionProgressDialog::OnUpdate(const Timestep& timestep)
{
    // The base step runs first because the refresh may close the notification.
    NotificationWidget::OnUpdate(timestep);
    UpdateProgressNodes();
}

bool ActionProgressDialog::ShouldCloseCancelAction(const IZebObject* zeb, const Symbol& actionId)
{
    // Either id is enough, because an action can run as part of a shell action. A null Zeb gives
    // false, which the callers treat as an action that has ended.
    return zeb != nullptr &&
           (actionId == zeb->GetCurrentActionIDForUI() || actionId == zeb->GetCurrentShellActionID());
}

std::wstring ActionProgressDialog::QuickCompleteReason(const Symbol& actionId)
{
    static constexpr size_t kPrefixLength = 7; // "ACTION_"
    const std::string id = actionId.c_str();
    // The prefix is dropped by length and not compared, so the id is expected to start with it. An
    // id of 7 characters or fewer leaves an empty name and the reason is just "QC:".
    std::string name = id.size() > kPrefixLength ? id.substr(kPrefixLength) : std::string();
    // Three of the 20 characters go to "QC:", which leaves 17 for the name: "ACTION_MAKEMEAL"
    // becomes "QC:MAKEMEAL", while a name of 25 characters loses its first 8.
    const size_t keep = kReasonLength - 3;
    if (name.size() > keep)
        name = name.substr(name.size() - keep);
    return L"QC:" + std::wstring(name.begin(), name.end());
}

void ActionProgressDialog::TryQuickComplete()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Having exactly the price is enough. Without a current save the points cannot be checked, and
    // the player gets the question about the store instead.
    if (save && save->GetLifestylePoints() >= m_LifestylePointCost) {
        PlaySound(Symbol(SOUND_UI_ACCELERATEACTION_YESONCONFIRMATION));
        DoQuickComplete(m_Zeb);
        return;
    }
    PlaySound(Symbol(SOUND_UI_MISC_NOTENOUGHLPS));
    // Hidden and not closed: the dialog has to stay queued for CurrentDialog to find it when the
    // box is answered.
    SetVisible(false);
    // The box keeps no pointer to this dialog, which may leave the queue
    // while the box shows: its answers look the dialog up again.
    MessageBox::CreateYesNo(
        Symbol(STRING_ACTIONPROGRESS_USE_CONF_TITLE), Symbol(STRING_ACTIONPROGRESS_USE_NOLSP),
        [](const UIButton*, uint32_t) {
            if (const std::shared_ptr<ActionProgressDialog> dialog = CurrentDialog())
                dialog->DoVisitMTX();
        },
        [](const UIButton*, uint32_t) { ShowCurrentDialog(); },
        Symbol(SOUND_UI_MISC_GOTOMTXYES), Symbol(SOUND_UI_MISC_GOTOMTXNO));
}

void ActionProgressDialog::DoQuickComplete(IZebObject* zeb)
{
    if (zeb != nullptr) {
        // The points are booked before the action is completed, because the reason is made from
        // the id of the action the Zeb is still running.
        if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
            save->AdjustLifestylePoints(-m_LifestylePointCost, QuickCompleteReason(zeb->GetCurrentActionIDForUI()));
        zeb->CompleteCurrentActionForUI(false);
    }
    CloseNotification();
}

void ActionProgressDialog::DoVisitMTX()
{
    PlaySound(Symbol(SOUND_UI_MAINHUD_GOTOMTX));
    // Hides the panel here as well, since this method can be called without the message box that
    // hid it earlier.
    SetVisible(false);
    // The store's callback keeps no pointer to this dialog: it looks the
    // dialog up again, and shows it only while it is still queued.
    if (IGameApplication* application = GetApplication())
        application->CreateMTXBuyLayer(CString("Action Progress"), &ActionProgressDialog::ShowCurrentDialog, Symbol());
}

void ActionProgressDialog::TryCancelAction()
{
    // Copied into locals so that the callbacks below capture these values and not the dialog,
    // which is closed at the end of this method.
    IZebObject* zeb = m_Zeb;
    const Symbol actionId = m_ActionId;
    // The confirmation outlives this dialog: it finds the Zeb again by its
    // id rather than keeping the pointer, so that a Zeb that left the scene
    // is not touched.
    const IMapObject* person = zeb != nullptr ? zeb->GetPersonObject() : nullptr;
    const Symbol zebId = person != nullptr ? person->GetID() : Symbol();
    const auto findZeb = [zeb, zebId]() -> IZebObject* { return zebId != Symbol() ? IZebObject::Find(zebId) : zeb; };
    const std::shared_ptr<MessageBoxDialog> box = MessageBox::CreateConfirmation(
        Symbol(STRING_ACTIONPROGRESS_CANCEL_TITLE), Symbol(STRING_ACTIONPROGRESS_CANCEL_TEXT),
        [findZeb](const UIButton*, uint32_t) { CancelAndShowEffects(findZeb()); },
        Symbol(SOUND_UI_GENERIC_SELECTITEM), Symbol(SOUND_UI_GENERIC_CANCELITEM));
    // The question makes sense only while there is something to cancel: the condition turns false
    // once the action has ended or the Zeb is no longer found.
    if (box)
        box->SetKeepOpen([findZeb, actionId] { return ShouldCloseCancelAction(findZeb(), actionId); });
    // The panel goes as soon as the question is put, whatever the answer, so declining does not
    // bring it back.
    CloseNotification();
}

void ActionProgressDialog::DoCancelAction(IZebObject* zeb)
{
    CancelAndShowEffects(zeb);
}

void ActionProgressDialog::DoCloseDialog()
{
    PlaySound(Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
    CloseNotification();
}

void ActionProgressDialog::ShowCurrentDialog()
{
    // Static, so the store can call it after the dialog has gone; the lookup then gives null and
    // nothing happens.
    if (const std::shared_ptr<ActionProgressDialog> dialog = CurrentDialog())
        dialog->SetVisible(true);
}

bool ActionProgressDialog::IsInsideDialog(const Event& event) const
{
    // The cast is unchecked, so this may be given pointer events only; OnEvent sees to that by
    // switching on the event type first.
    const auto& pointer = static_cast<const PointerEvent&>(event);
    return const_cast<ActionProgressDialog*>(this)->HitTest(WholeUnits(pointer.m_X), WholeUnits(pointer.m_Y));
}

bool ActionProgressDialog::OnPointerPressEvent(const Event& event)
{
    // Follows one pointer at a time, with -1 for none. A press inside the panel is not followed,
    // and a second finger outside is ignored until the first is released or cancelled.
    if (m_TrackedPointer == -1 && !IsInsideDialog(event))
        m_TrackedPointer = static_cast<const PointerEvent&>(event).m_Pointer;
    return false;
}

bool ActionProgressDialog::OnPointerReleaseEvent(const Event& event)
{
    if (static_cast<const PointerEvent&>(event).m_Pointer != m_TrackedPointer)
        return false;
    // Cleared before the position is tested, so a release inside the panel also ends the tracking
    // and the next press outside can start anew.
    m_TrackedPointer = -1;
    // A press outside that is dragged onto the panel before it is lifted does not count as a tap
    // outside and leaves the panel open.
    if (!IsInsideDialog(event)) {
        PlaySound(Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
        CloseNotification();
    }
    return false;
}

bool ActionProgressDialog::OnPointerCancelEvent(const Event& event)
{
    // A cancelled pointer will send no release, so without this reset the dialog would wait for it
    // and ignore later presses outside.
    if (static_cast<const PointerEvent&>(event).m_Pointer == m_TrackedPointer)
        m_TrackedPointer = -1;
    return false;
}

bool ActionProgressDialog::OnEvent(const Event& event)
{
    switch (event.m_Type) {
    case EventPointerPress: OnPointerPressEvent(event); break;
    case EventPointerRelease: OnPointerReleaseEvent(event); break;
    case EventPointerCancel: OnPointerCancelEvent(event); break;
    default: break;
    }
    // The handlers' own results are dropped: the base sees each event, even one that has just
    // closed the panel, and its answer decides whether the event was consumed.
    return NotificationWidget::OnEvent(event);
}

namespace {

std::shared_ptr<NotificationWidget> BuildActionProgressDialog(const IMapObject* person, const Symbol& action,
                                                              const IMapObject* target)
{
    // The person is only a map object, so its id is used to find the matching Zeb, which offers
    // the action calls the dialog needs.
    IZebObject* zeb = person != nullptr ? IZebObject::Find(person->GetID()) : nullptr;
    const ActionFactory* actions = ActionFactory::GetInstance();
    const Action* definition = actions != nullptr ? actions->GetAction(action) : nullptr;
    // A null result means no dialog: without a Zeb or a definition there would be nothing to show
    // or refresh.
    if (zeb == nullptr || definition == nullptr)
        return nullptr;
    const auto dialog = UILayoutFactory::CreateLayoutOfType<ActionProgressDialog>(CString(ActionProgressDialog::kLayout));
    // Creating the layout can fail, and the null pointer is then passed on to the director. When
    // it succeeds, the nodes are already collected and SetAction can fill them.
    if (dialog)
        dialog->SetAction(zeb, definition, const_cast<IMapObject*>(target));
    return dialog;
}

} // namespace

void InstallActionProgressDialogBuilder()
{
    NotificationDirector::InstallActionProgressDialogBuilder(&BuildActionProgressDialog);
}

} // namespace qf::app
