// The baby progress dialog: the cot's timer as progress, percentage and time
// left, finishing it now for the price of the whole hours left, the store
// detour that finds the dialog again, and the director's builders of both
// baby dialogs.
#include "contextmenus/ui/BabyProgressDialog.h"

#include "contextmenus/ui/BabyConstructionDialog.h"
#include "contextmenus/ui/HouseOptionsScene.h"
#include "contextmenus/ui/ProgressDialogDetours.h"
#include "definitions/ActionServices.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Format.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "world/IMapObject.h"

#include <algorithm>

namespace qf::app {

namespace {

// Dividing by this in integers drops the part hour: 3,540,000 ms left gives 0 hours and 3,630,000
// ms gives 1.
constexpr int64_t kMsPerHour = 3600000;

// Gives null without an application or without a director, so each caller tests the result before
// using it. The pointer is not owning and is fetched anew for each use.
NotificationDirector* BabyProgressDirector()
{
    IGameApplication* application = GetApplication();
    return application != nullptr ? application->GetNotificationDirector().get() : nullptr;
}

} // namespace

BabyProgressDialog::BabyProgressDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_PROGRESS, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_UNIQUE | NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_CENTRED |
                             NOTIFICATION_FLAG_HIDE_HUD | NOTIFICATION_FLAG_HUD_PARTIAL)
{
    SetDisplaySound(Symbol(SOUND_UI_MAINHUD_CONTEXTMENUOPEN), false);
}

BabyProgressDialog::~BabyProgressDialog() = default;

// A child with a known name but the wrong widget type leaves its member null, which is why the
// code using these members tests them first. The base class receives the child in every case,
// including a null one.
void BabyProgressDialog::AppendChild(const NodePtr& child)
{
    if (child) {
        const Symbol id(child->GetIdentifier());
        if (id == Symbol("BTN_BUY"))
            m_BuyButton = std::dynamic_pointer_cast<UIButton>(child);
        else if (id == Symbol("BTN_CLOSE"))
            m_CloseButton = std::dynamic_pointer_cast<UIButton>(child);
        else if (id == Symbol("BTN_USE"))
            m_UseButton = std::dynamic_pointer_cast<UIButton>(child);
        else if (id == Symbol("TEXT_TIME"))
            m_TimeText = child;
        else if (id == Symbol("TEXT_PERCENT"))
            m_PercentText = child;
        else if (id == Symbol("PROGRESS"))
            m_ProgressBar = std::dynamic_pointer_cast<ProgressBar>(child);
    }
    NotificationWidget::AppendChild(child);
}

// Has to run after the layout has appended its children: a button that is not there yet is skipped
// and gets no handler.
void BabyProgressDialog::Setup(IMapObject* object)
{
    m_MapObject = object;
    // An NPC house keeps the title its layout holds.
    if (object == nullptr || !object->IsType(Symbol(OBJECT_ABSTRACT_NPC_HOUSE)))
        SetStringID("TEXT_TITLE", Symbol(STRING_BABY_PROGRESS_TITLE));
    if (m_BuyButton)
        m_BuyButton->SetHandler(this, [this](const UIButton*, uint32_t) { OnPressBuy(); }, UIButton::ButtonEventClick);
    if (m_CloseButton) {
        SetMethodForButton(
            m_CloseButton, [this](const UIButton*, uint32_t) { OnPressClose(); }, Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
        // A tutorial goal that makes the player spend lifestyle points keeps
        // the dialog up.
        m_CloseButton->SetEnabled(!IsProgressForceSpendGoalActive());
    }
    if (m_UseButton) {
        // The price label is written only here; the per-frame update leaves it alone.
        m_UseButton->SetStringValue(
            "AMOUNT", StringHelper::GetInstance().IntToString(GetLifestylePointCost(), Symbol(STRING_NUMBER_FORMAT)));
        m_UseButton->SetHandler(this, [this](const UIButton*, uint32_t) { OnPressUse(); }, UIButton::ButtonEventClick);
    }
    UpdateProgressNodes();
}

// Returns 0 without an object, which UpdateProgressNodes takes as nothing to divide by.
int64_t BabyProgressDialog::GetLengthMs() const
{
    if (m_MapObject == nullptr)
        return 0;
    return m_MapObject->GetPersistentTimer(Symbol(EVENT_INFANT_TIMER)).m_LengthMs;
}

// The length is in milliseconds but the start and the clock are in seconds, hence the factor of
// 1000. A length of 36,000,000 started 18,000 seconds ago leaves 18,000,000, or five hours. The
// result goes below zero once the end has passed. Without an object it equals that of a timer of
// length 0 started at time 0, so it counts as long over.
int64_t BabyProgressDialog::GetRemainingMs() const
{
    const int64_t now = Time::Get().NowUTC();
    if (m_MapObject == nullptr)
        return -now * 1000;
    const IMapObject::PersistentTimer timer = m_MapObject->GetPersistentTimer(Symbol(EVENT_INFANT_TIMER));
    return timer.m_LengthMs + (timer.m_Start - now) * 1000;
}

int BabyProgressDialog::GetLifestylePointCost() const
{
    const int64_t hours = GetRemainingMs() / kMsPerHour;
    const auto priceOf = GetActionServices().m_GetLPCostForHours;
    // Time past the end is priced as hour 0, and the upper bound keeps the count within range of
    // the unsigned parameter. Without an installed price function the cost is 0.
    return priceOf != nullptr ? priceOf(unsigned(std::clamp<int64_t>(hours, 0, 1 << 20))) : 0;
}

// False without a current save, even when the price is 0; OnPressUse relies on this before it
// touches the save.
bool BabyProgressDialog::HasRequiredLifestylePoints() const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save && save->GetLifestylePoints() >= GetLifestylePointCost();
}

void BabyProgressDialog::UpdateProgressNodes()
{
    const int64_t length = GetLengthMs();
    const int64_t remaining = GetRemainingMs();
    // A timer without length has nothing to show done; a clock set back
    // (more left than the whole) shows none done.
    float progress = length > 0 ? float(length - remaining) / float(length) : 0.0f;
    progress = progress > 0.0f ? std::min(progress, 1.0f) : 0.0f;
    if (m_ProgressBar)
        m_ProgressBar->SetProgress(progress);
    // The cast to int cuts the fraction off: 3,630 seconds left of 36,000 gives about 0.899 and
    // reads 89%.
    const StringHelper& strings = StringHelper::GetInstance();
    ShowProgressText(m_PercentText, Format(strings.GetLocalizedString(Symbol(STRING_ACTIONPROGRESS_PERCENTFORMAT)),
                                           int(progress * 100.0f)));
    // Unlike the share done, the time is not limited to the timer's length: a clock set back 600
    // seconds on a ten-hour timer shows 10h 10m.
    ShowProgressText(m_TimeText, strings.TimerStringSingleCharFormat(int(remaining / 1000)));
}

// The nodes are refreshed before the end is tested, so they hold the final values when the dialog
// leaves. Removal stays the last step because the queue may hold the last reference to this
// dialog.
void BabyProgressDialog::OnUpdate(const Timestep& timestep)
{
    NotificationWidget::OnUpdate(timestep);
    UpdateProgressNodes();
    if (GetRemainingMs() <= 0)
        if (NotificationDirector* director = BabyProgressDirector())
            director->RemoveNotification(this);
}

// The paths that remove the dialog do not release the camera themselves; it is done here for all
// of them.
void BabyProgressDialog::OnNotificationRemoved()
{
    NotificationWidget::OnNotificationRemoved();
    if (ISceneGame* scene = HouseScene())
        scene->SetCameraFollow(nullptr);
}

void BabyProgressDialog::OnPressUse()
{
    // Taken before the timer is completed, since the price depends on the time left. With five
    // hours left and a price of 20, a balance of 20 ends at 0.
    const int cost = GetLifestylePointCost();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!HasRequiredLifestylePoints()) {
        // The dialog is not removed here: it stays queued so that it can be found and shown again
        // after the question or the store.
        AskProgressDialogStore(*this);
        return;
    }
    PlaySound(Symbol(SOUND_UI_ACCELERATEACTION_YESONCONFIRMATION));
    // The save needs no null test here, as the check above has already returned when there is
    // none.
    save->AdjustLifestylePoints(-cost, L"QCompl Baby");
    if (m_MapObject != nullptr)
        m_MapObject->QuickCompletePersistentTimer(Symbol(EVENT_INFANT_TIMER));
    if (NotificationDirector* director = BabyProgressDirector())
        director->RemoveNotification(this);
}

// Passes the dialog's type and not its pointer, so coming back from the store depends on finding a
// queued dialog, and one removed meanwhile is not shown again.
void BabyProgressDialog::OnPressBuy()
{
    OpenStoreForProgressDialog<BabyProgressDialog>("Baby Build Progress");
}

void BabyProgressDialog::OnPressClose()
{
    if (NotificationDirector* director = BabyProgressDirector())
        director->RemoveNotification(this);
}

// Undoes the hiding done when the player was short of points.
void BabyProgressDialog::ShowDialog()
{
    SetVisible(true);
}

std::shared_ptr<BabyProgressDialog> BabyProgressDialog::GetQueued()
{
    return QueuedProgressDialog<BabyProgressDialog>();
}

namespace {

// Returns null for a missing cot or a layout that could not be created, and the director then has
// nothing to queue. Otherwise the dialog is filled before it is handed over.
std::shared_ptr<NotificationWidget> BuildNewBabyDialog(IMapObject* cot)
{
    if (cot == nullptr)
        return nullptr;
    const auto dialog =
        UILayoutFactory::CreateLayoutOfType<BabyConstructionDialog>(CString(BabyConstructionDialog::kLayout));
    if (dialog)
        dialog->Setup(cot);
    return dialog;
}

// Follows the same rules as the builder above; the object can also be an NPC house, which Setup
// tells apart for the title.
std::shared_ptr<NotificationWidget> BuildBabyProgressDialog(IMapObject* cot)
{
    if (cot == nullptr)
        return nullptr;
    const auto dialog = UILayoutFactory::CreateLayoutOfType<BabyProgressDialog>(CString(BabyProgressDialog::kLayout));
    if (dialog)
        dialog->Setup(cot);
    return dialog;
}

} // namespace

// Until this has run, the director queues neither baby dialog. The builders are plain functions
// without state, installed through static calls, so no director has to exist yet.
void InstallBabyDialogBuilders()
{
    NotificationDirector::InstallNewBabyDialogBuilder(&BuildNewBabyDialog);
    NotificationDirector::InstallBabyProgressDialogBuilder(&BuildBabyProgressDialog);
}

} // namespace qf::app
