// The phases that tie a person's action to the player's money, lifestyle
// points and inventory, to message boxes and partners, to sub-actions, and
// the feedback phase with the one-off effects of particular actions.
#include "people/live/ZebObject.h"

#include "data/Meal.h"
#include "data/MealFactory.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Format.h"
#include "savegame/MotiveFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "sound/AudioData.h"
#include "sound/GameSoundManager.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {

namespace {

// The notification type of the boxes these phases open, and of the notice
// that keeps a message-box phase from opening another.
constexpr int32_t kPaymentBoxType = 37;
// A purchase tells the telemetry at most this many characters of its action.
constexpr size_t kPaymentReasonLength = 20;
// A message-box phase plays its animation while the box is open, for at most
// this many hours.
constexpr int kPaymentMsgBoxHours = 24;
// The club toilet's exit starts this far behind the person.
constexpr float kPaymentToiletExitOffset = -32.0f;
// A sleep animation is never played faster than normal (1/128ths).
constexpr int64_t kPaymentNormalAnimSpeed = 128;

bool PaymentIsAction(const Symbol& id, SymbolConstant action) { return id == Symbol(action); }

// Gives null when there is no application, so each caller tests the result before use. The pointer
// is borrowed, not owned.
NotificationDirector* PaymentDirector()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetNotificationDirector().get() : nullptr;
}

// Null without a game layer. The callers then skip the floating effect and still settle the phase,
// since the payment does not depend on it being drawn.
IconLayer* PaymentIcons()
{
    GameLayer* layer = GameLayer::GetInstance();
    return layer ? layer->GetIconLayer() : nullptr;
}

// Where a floating value rises: over the person's head.
ZebObject::Point3 PaymentAbove(const ZebObject& person)
{
    const ZebObject::Point3 position = person.GetPos();
    return ZebObject::Point3(position.getX(), position.getY() + person.GetWorldBBHeight(), position.getZ());
}

// A missing factory and an empty id both come back as null, so callers need a single test before
// they read a price or a description. PaymentActionDefinition follows the same rule for actions.
const ObjectType* PaymentObjectType(const Symbol& id)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    return factory && !id.IsEmpty() ? factory->GetObjectType(id) : nullptr;
}

const Action* PaymentActionDefinition(const Symbol& id)
{
    const ActionFactory* factory = ActionFactory::GetInstance();
    return factory && !id.IsEmpty() ? factory->GetAction(id) : nullptr;
}

// The current action's id, only its last characters when it is longer.
std::wstring PaymentPurchaseReason(const ZebObject& person)
{
    const Symbol id = person.GetZebActionID();
    const std::string text = id.IsEmpty() ? std::string() : std::string(id.c_str());
    // The comparison comes before the subtraction because size_t is unsigned and a short id would
    // wrap round to a huge start. An id of 26 characters starts at 26 - 20 = 6 and keeps
    // characters 6 to 25; one of 20 or fewer starts at 0 and is kept whole.
    const size_t start = text.size() > kPaymentReasonLength ? text.size() - kPaymentReasonLength : 0;
    std::wstring reason;
    // Each byte is widened through unsigned char, so that a byte above 127 does not turn into a
    // negative value on platforms where char is signed.
    for (size_t index = start; index < text.size(); ++index)
        reason.push_back(wchar_t(static_cast<unsigned char>(text[index])));
    return reason;
}

// A box answered after its person left, or after the person moved on to
// another action or phase, must not settle a phase it was not opened for.
bool PaymentStillOnPhase(ZebObject* person, const std::weak_ptr<ActionData>& entry, SymbolConstant kind)
{
    // Locking keeps the entry alive during the comparison, so its address cannot meanwhile belong
    // to a newer entry. The phase is compared as well as the entry because one action runs through
    // several phases with the same entry.
    const std::shared_ptr<ActionData> opened = entry.lock();
    return person && opened && person->GetCurrentActionData() == opened.get() &&
           person->GetZebPhaseID() == Symbol(kind);
}

// The running entry, for a box's answer to recognise it by.
std::weak_ptr<ActionData> PaymentRunningEntry(const ZebObject& person)
{
    // The front of the queue is the running action. With an empty queue the weak pointer can never
    // be locked, so PaymentStillOnPhase turns the answer down.
    const ZebObject::ActionQueue& queue = person.GetActionQueue();
    return queue.empty() ? std::weak_ptr<ActionData>() : std::weak_ptr<ActionData>(queue.front());
}

void PaymentBuyItemSound() { sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_GENERIC_BUYITEM)); }

void PaymentBuyFailBox(SymbolConstant title, SymbolConstant text)
{
    MessageBox::CreateBuyFailMTX(CString("Action"), Symbol(title), Symbol(text), Symbol(SOUND_UI_MAINHUD_GOTOMTX),
                                 Symbol(SOUND_UI_GENERIC_CANCELITEM));
}

// Leaves a pee puddle on the person's tile unless one lies there already.
void PaymentPlacePuddle(ZebObject& person)
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (!scene)
        return;
    const ZebObject::Point3 position = person.GetPos();
    // The search asks for the abstract pee type, while the object placed below is
    // OBJECT_EFFECT_PEEPUDDLE.
    if (scene->IsObjectAt(Symbol(OBJECT_ABSTRACT_EFFECT_PEE), position, false))
        return;
    const int direction = Facing::GetFacingDirFromFacingFull(person.GetFacing());
    ZebWorld* world = person.GetZebWorld();
    // The world gets a record of the puddle only when it has a house record. Otherwise the scene
    // object is still created, with a default record.
    const ObjectRecord record = world && world->GetHouseRecord()
                                    ? world->AddObject(Symbol(OBJECT_EFFECT_PEEPUDDLE), position, direction)
                                    : ObjectRecord();
    scene->CreateObject(Symbol(OBJECT_EFFECT_PEEPUDDLE), position, direction, Symbol(), record, true);
}

// Slows the running sleep animation to last about one repeat of the voice.
void PaymentPaceSleep(ZebObject& person)
{
    const AudioData* audio = AudioData::GetInstance();
    const Vocalisation* voice = audio ? audio->GetVocalisation(person.m_DelayedSound) : nullptr;
    Model* model = person.GetModel();
    AnimPlayer3D* player = model ? model->GetAnimPlayer() : nullptr;
    // A frequency below 1 is refused here because it is the divisor in the next step; the
    // animation then keeps the speed it has.
    if (!voice || voice->m_Frequency < 1 || !player)
        return;
    // The speed is the animation's length over the voice's interval, in 1/128ths. A length of 3000
    // with an interval of 6000 gives 3000 * 128 / 6000 = 64, half speed. A length of 9000 with the
    // same interval gives 192, which the clamp holds at 128. The product is taken in 64 bits so
    // that a long animation cannot overflow it.
    const int64_t speed = int64_t(player->GetAnimDuration()) * kPaymentNormalAnimSpeed / voice->m_Frequency;
    player->m_Speed = int32_t(std::clamp<int64_t>(speed, 0, kPaymentNormalAnimSpeed));
}

} // namespace

// ---- Paying and checking ----

void ZebObject::PerformPhasePayMoney()
{
    // Tested before any money is looked at, so an action that was interrupted or ended early is
    // not charged.
    if (GetRuntimeFlag(kRuntimeFlagInterrupted | kRuntimeFlagEndedEarly)) {
        FailZebPhase(false);
        return;
    }
    const int cost = GetZebcoanCostForAction(GetZebActionID());
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Without a save the player counts as having 0 coins: an action with a cost fails, while a
    // free one still passes and ends the phase.
    const int money = save ? save->GetMoney() : 0;
    if (money < cost) {
        FailZebPhase(false);
        return;
    }
    if (save) {
        save->GetProgress().AdjustMoney(-cost, PaymentPurchaseReason(*this));
        // A meal the player holds is served from the inventory.
        const MealFactory* meals = MealFactory::m_Instance;
        // The fourth argument may name a meal. Holding none of it is no failure, because the
        // payment above has already settled the action; the quantity test only keeps the stock
        // from dropping below zero.
        const Meal* meal = meals && !GetZebActionArg4().IsEmpty() ? meals->GetMeal(GetZebActionArg4()) : nullptr;
        if (meal && save->GetInventory().GetQuantity(meal->m_Id) > 0)
            save->GetInventory().AdjustQuantity(meal->m_Id, -1);
    }
    if (cost > 0) {
        if (IconLayer* icons = PaymentIcons())
            icons->AddMoneyEffect(this, PaymentAbove(*this), -cost, 0);
    }
    EndZebPhase(false);
}

void ZebObject::PerformPhaseCheckHappy()
{
    // A person without a record has no buffs to check and passes. Either one of the two buffs is
    // enough to fail.
    const ZebRecord* record = GetZebRecord();
    if (record && (record->HasBuff(Symbol(BUFF_LONELY)) || record->HasBuff(Symbol(BUFF_BORED))))
        FailZebPhase(false);
    else
        EndZebPhase(false);
}

// ---- Consumables and purchases ----

void ZebObject::PerformPhaseUseConsumable()
{
    const Phase& phase = GetZebPhase();
    const ObjectType* type = PaymentObjectType(phase.GetObjectType());
    if (!type) {
        FailZebPhase(false);
        return;
    }
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // The inventory comes first: a held item is used up and the phase ends at once, with no
    // question asked. Only when none is held does the code go on to offer a purchase.
    if (save && save->GetInventory().HasObjectType(type->GetID())) {
        save->GetInventory().AdjustQuantity(type->GetID(), -1);
        if (m_Scene)
            m_Scene->RefreshConsumableContainers();
        EndZebPhase(false);
        return;
    }
    // The phase itself decides whether a purchase may be offered. Without this text the missing
    // item simply fails the phase.
    const Symbol text = phase.LookupExtra<Symbol>("buy_msg_text", Symbol());
    if (text.IsEmpty()) {
        FailZebPhase(false);
        return;
    }
    // The title is optional; when the phase gives none, the action's description stands in for it.
    Symbol title = phase.LookupExtra<Symbol>("buy_msg_title", Symbol());
    if (title.IsEmpty() && GetAction())
        title = GetAction()->GetDescription();
    const StringHelper& strings = StringHelper::GetInstance();
    String question = strings.GetLocalizedString(text);
    // Placeholder 0 of the question is filled with the localized name of the item.
    internal::Replace(FormatOptions::Default, question, 0, strings.GetLocalizedString(type->m_Description));

    // The box can outlive both the person and the action, so the answer holds only weak
    // references. It is checked by PaymentStillOnPhase before it reaches BuyConsumableConfirmed; a
    // late answer is dropped without effect.
    const qf::WeakRef<ZebObject> person(this);
    const std::weak_ptr<ActionData> entry = PaymentRunningEntry(*this);
    const auto answer = [person, entry](bool confirmed) {
        if (PaymentStillOnPhase(person.Get(), entry, PHASE_USECONSUMABLE))
            person.Get()->BuyConsumableConfirmed(confirmed);
    };
    const CurrencyValue price = type->m_Price.GetCost(false);
    const std::shared_ptr<MessageBoxDialog> box = MessageBox::CreatePurchaseConfirmation(
        title, question, [answer](const UIButton*, uint32_t) { answer(true); },
        [answer](const UIButton*, uint32_t) { answer(false); }, price.m_Zebcoins, price.m_LifestylePoints);
    // Without a box no answer would ever come to end the wait.
    if (!box) {
        FailZebPhase(false);
        return;
    }
    // The phase is left open here, neither ended nor failed. The person waits until the box is
    // answered.
    ZebStateTransition(Symbol(ZEB_STATE_WAIT));
}

void ZebObject::PerformPhaseCheckInventoryOrPurchase()
{
    ActionData* data = GetCurrentActionData();
    // Without a running action the item stays empty, and the test below stops at that before it
    // reads through the null data pointer.
    const Symbol item = data ? data->m_Arg4 : Symbol();
    // The target is looked at before anything is taken or paid, so that an
    // action without one costs the player nothing.
    if (item.IsEmpty() || !data->m_Arg1) {
        FailZebPhase(false);
        return;
    }
    // The target and the action id are copied up front, so the steps after the payment work on the
    // same object and action that were checked here.
    const qf::Ref<MapObject> target = data->m_Arg1;
    const Symbol actionId = GetZebActionID();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // An item already held costs nothing: one is taken and the whole price calculation is skipped.
    if (save && save->GetInventory().GetQuantity(item) > 0) {
        save->GetInventory().AdjustQuantity(item, -1);
    } else {
        const int cost = GetZebcoanCostForAction(actionId);
        // A price in lifestyle points exists only for the three actions tested below. For any
        // other action it stays 0, which leaves coins as the one way to pay.
        int lifestylePoints = 0;
        if (PaymentIsAction(actionId, ACTION_PROPOSEMARRIAGE) || PaymentIsAction(actionId, ACTION_MAKEMEAL) ||
            PaymentIsAction(actionId, ACTION_PLANT)) {
            if (const ObjectType* type = PaymentObjectType(item))
                lifestylePoints = type->m_Price.GetCost(false).m_LifestylePoints;
        }
        const int money = save ? save->GetMoney() : 0;
        const int points = save ? save->GetLifestylePoints() : 0;
        const std::wstring reason = PaymentPurchaseReason(*this);
        // Coins are tried before points, and only one of the two is taken. With a cost of 50 coins
        // or 2 points, a player with 30 coins and 5 points fails this test and pays 2 points in
        // the next. Without a save both balances are 0, so neither paying branch can be reached
        // and the save pointer is not used.
        if (cost >= 1 && money >= cost) {
            save->GetProgress().AdjustMoney(-cost, reason);
            if (IconLayer* icons = PaymentIcons())
                icons->AddMoneyEffect(this, PaymentAbove(*this), -cost, 0);
            PaymentBuyItemSound();
        } else if (lifestylePoints >= 1 && points >= lifestylePoints) {
            // An empty reason, which comes from an action without an id, takes the call that sends
            // no telemetry.
            if (reason.empty())
                save->AdjustLifestylePointsNoTelemetry(-lifestylePoints);
            else
                save->AdjustLifestylePoints(-lifestylePoints, reason);
            if (IsActive()) {
                if (IconLayer* icons = PaymentIcons())
                    icons->AddLifeStylePointEffect(this, PaymentAbove(*this), -lifestylePoints, 0);
            }
            PaymentBuyItemSound();
        } else if (lifestylePoints != 0) {
            // Neither currency sufficed. An item with a price in points reports missing points
            // even if it has a coin price too; the coin box is for items priced in coins alone.
            // When both prices are 0 neither branch applies and the item is free.
            PaymentBuyFailBox(STRING_NOT_ENOUGH_LSP_TITLE, STRING_NOT_ENOUGH_LSP_STORE);
            FailZebPhase(false);
            return;
        } else if (cost != 0) {
            PaymentBuyFailBox(STRING_NOT_ENOUGH_ZEBCOINS_TITLE, STRING_NOT_ENOUGH_ZEBCOANS_BUY);
            FailZebPhase(false);
            return;
        }
    }
    // Reached only once the item has been taken from the inventory, paid for or found free, so a
    // refused purchase leaves the target unchanged.
    if (PaymentIsAction(actionId, ACTION_PLANT)) {
        target->SetPlantPersistence(item, this);
    } else if (PaymentIsAction(actionId, ACTION_MAKEMEAL)) {
        const ZebRecord* record = GetZebRecord();
        target->SetMealPersistence(item, record && record->HasPlatinumMood());
    }
    EndZebPhase(false);
}

// ---- Message boxes ----

void ZebObject::PerformPhaseMsgBox()
{
    const Phase& phase = GetZebPhase();
    const Symbol title = phase.LookupExtra<Symbol>("title", Symbol());
    const Symbol text = phase.LookupExtra<Symbol>("text", Symbol());
    const Symbol tutorial = phase.LookupExtra<Symbol>("tutorial", Symbol());
    if (NotificationDirector* director = PaymentDirector()) {
        // While a box of this type is showing, no second one is opened and the phase is neither
        // ended nor failed here.
        if (director->IsDisplayingNotificationOfType(kPaymentBoxType))
            return;
    }
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // A tutorial that was already dismissed counts as read, so the action goes on without showing
    // it again.
    if (save && save->IsTutorialDisabled(tutorial)) {
        EndZebPhase(false);
        return;
    }
    const Symbol anim = phase.GetAnim();
    const qf::WeakRef<ZebObject> person(this);
    const std::weak_ptr<ActionData> entry = PaymentRunningEntry(*this);
    const auto dismissed = [person, entry, tutorial](const UIButton*, uint32_t) {
        if (PaymentStillOnPhase(person.Get(), entry, PHASE_MSGBOX)) {
            person.Get()->OnPhaseMsgBoxDismissed(tutorial);
        } else if (const std::shared_ptr<SaveGame> current = SaveGame::GetCurrent()) {
            // The box was read: its tutorial is done even though the person
            // has moved on.
            current->DisableTutorial(tutorial);
        }
    };
    const std::shared_ptr<MessageBoxDialog> box =
        MessageBox::CreateMessage(title, text, dismissed, Symbol(SOUND_UI_GENERIC_SELECTITEM));
    // Without a box nothing would end the phase for a day.
    if (!box) {
        EndZebPhase(false);
        return;
    }
    // The type is what the check at the start looks for, so it has to be set on each box that
    // should hold back the next one.
    box->SetNotificationType(kPaymentBoxType);
    // The duration is an upper limit. Dismissing the box normally settles the phase earlier
    // through OnPhaseMsgBoxDismissed.
    ZebFeedback(anim, TimeValue(kPaymentMsgBoxHours, Denomination::kHours));
}

// ---- Sub-actions ----

void ZebObject::PerformPhaseInvokeSubAction(const Symbol& actionId, MapObject* object)
{
    // Looked up before the queue is touched, so that an unknown id fails the phase with the
    // current action still in place.
    const Action* definition = PaymentActionDefinition(actionId);
    if (!definition) {
        FailZebPhase(false);
        return;
    }
    // The replaced action is dropped without being ended; it stays alive
    // until the phase machine that began this phase has unwound.
    std::shared_ptr<ActionData> replaced;
    if (!m_ActionQueue.empty()) {
        replaced = m_ActionQueue.front();
        m_ActionQueue.erase(m_ActionQueue.begin());
    }
    // Both counters belong to the replaced action and must start from zero for the new one.
    m_ActionLength = 0;
    m_CompletedPhaseTime = 0;
    auto entry = std::make_shared<ActionData>(definition);
    entry->m_Arg1 = object;
    // The entry goes in at the front, where the running action is kept. Actions queued behind the
    // replaced one keep their order and follow after it.
    m_ActionQueue.insert(m_ActionQueue.begin(), std::move(entry));
    BeginZebAction();
}

// ---- Feedback ----

void ZebObject::PerformPhaseFeedback(const Symbol& actionId, const Phase& phase)
{
    const Action* definition = PaymentActionDefinition(actionId);
    PlayZebbishSoundAction(actionId, false);
    const Symbol anim = GetAnimationForFeedback(GetAction(), GetZebPhase());
    const TimeValue duration = phase.GetLoopTimer(GetActionArgQuality());
    // Taken before the feedback starts: the effects belong to this action.
    const qf::Ref<MapObject> target = GetZebActionArg1();

    if (anim == Symbol(ANIM_EXIT_SHOWER) && GetAction() && GetAction()->IsType(Symbol(ACTION_CLUB_USE_TOILET))) {
        // The facing is read once and passed on unchanged, so the person shifts along its own axis
        // without turning.
        const int facing = GetFacing();
        Reposition(GetPos() + Facing::GetFacingOffsetWrong(Vector3(kPaymentToiletExitOffset, 0.0f, 0.0f), facing),
                   facing);
        // The exit starts at the new spot, not blended from the old pose.
        if (Model* model = GetModel()) {
            if (AnimPlayer3D* player = model->GetAnimPlayer())
                player->ClearBlendStack();
        }
    }
    ZebFeedback(anim, duration);

    if (PaymentIsAction(actionId, ACTION_KICKOVER)) {
        if (target)
            target->TrashCanKick(this);
        // The goal is completed even when the action has no target to kick over.
        if (m_Scene)
            m_Scene->CompleteEvent(Symbol(GOAL_KICKTRASHCAN), this);
    } else if (PaymentIsAction(actionId, ACTION_BLADDERFAILURE) ||
               PaymentIsAction(actionId, ACTION_TODDLER_BLADDERFAILURE)) {
        AdjustMotiveLevel(Symbol(MOTIVE_HYGIENE), -1.0f);
        AdjustMotiveLevel(Symbol(MOTIVE_BLADDER), IsType(Symbol(OBJECT_TODDLER)) ? 0.5f : 1.0f);
        PaymentPlacePuddle(*this);
        if (m_Scene)
            m_Scene->AdvertiseEvent(Symbol(ACTION_BLADDERFAILURE), this, nullptr, 0);
    } else if (PaymentIsAction(actionId, ACTION_INFANT_PEE)) {
        const MotiveFactory* motives = MotiveFactory::GetInstance();
        AdjustMotiveLevel(Symbol(MOTIVE_HYGIENE), -1.0f);
        AdjustMotiveLevel(Symbol(MOTIVE_BLADDER), motives ? motives->m_Highest : 0.0f);
    } else if (definition && definition->IsType(Symbol(ACTION_ABSTRACT_SLEEP))) {
        // This has to come after ZebFeedback, because the speed is worked out from the duration of
        // the animation then on the player.
        PaymentPaceSleep(*this);
    }
}

// ---- Partners ----

void ZebObject::PerformPhaseCheckForMultiplayer()
{
    // The entry is held as a shared pointer, because the jumps further down may take it off the
    // queue while it is still needed.
    const std::shared_ptr<ActionData> data = m_ActionQueue.empty() ? nullptr : m_ActionQueue.front();
    if (!data || !data->m_Action || !data->m_Arg1) {
        FailZebPhase(false);
        return;
    }
    const qf::Ref<MapObject> target = data->m_Arg1;
    qf::Ref<ZebObject> partner;
    // A copy: the locks may change while the partners jump.
    const std::vector<OccupiedLock> occupants = target->GetOccupants();
    for (const OccupiedLock& lock : occupants) {
        if (!lock.m_Holder || lock.m_Holder == static_cast<IZebObject*>(this))
            continue;
        ZebObject* holder = lock.m_Holder->ToZebObject();
        // A holder qualifies only if its present phase is marked as waiting for a partner and it
        // uses the same group of interest points on the target. The first match in lock order is
        // taken.
        if (holder && holder->GetZebPhase().LookupExtra<bool>("is_multiplayer_wait", false) &&
            target->IsSharingInterestPointGroup(holder, this)) {
            partner = holder;
            break;
        }
    }
    // Finding nobody is not a failure: the player is told, and the phase ends so that the action
    // carries on. The message needs no answer, so it does not matter if no box is made.
    if (!partner) {
        const std::shared_ptr<MessageBoxDialog> box =
            MessageBox::CreateMessage(Symbol("STRING_VOLLEYBALL_MOREZEBS_TITLE"),
                                      Symbol("STRING_VOLLEYBALL_MOREZEBS_MSG"), Symbol(SOUND_UI_GENERIC_SELECTITEM));
        if (box)
            box->SetNotificationType(kPaymentBoxType);
        EndZebPhase(false);
        return;
    }
    const Phase& phase = GetZebPhase();
    const Symbol masterLabel = phase.LookupExtra<Symbol>("master_label", Symbol());
    const Action* support = PaymentActionDefinition(phase.LookupExtra<Symbol>("support_action", Symbol()));
    const Symbol supportLabel = phase.LookupExtra<Symbol>("support_label", Symbol());
    const std::shared_ptr<ActionData> partnerData =
        partner->m_ActionQueue.empty() ? nullptr : partner->m_ActionQueue.front();
    // The labels, the support action and the partner's entry are all checked before either entry
    // is changed, so a phase with missing settings leaves both people's arguments as they were.
    if (masterLabel.IsEmpty() || !support || supportLabel.IsEmpty() || !partnerData) {
        FailZebPhase(false);
        return;
    }

    // The object's save id is kept in m_Arg6 because m_Arg1 is about to be overwritten with the
    // other person. The partner's object is kept in the same way, with -1 when it has none.
    data->m_Arg6 = target->GetRecord().GetSaveID();
    const qf::Ref<MapObject> partnerTarget = partnerData->m_Arg1;
    partnerData->m_Arg6 = partnerTarget ? partnerTarget->GetRecord().GetSaveID() : -1;
    // From here each entry has the other person as its target, and both must be set before the
    // first jump starts a phase that may read them.
    data->m_Arg1 = partner.get();
    partnerData->m_Arg1 = this;

    // This person jumps first, into the master part; the partner follows only if that succeeds.
    if (!JumpToLabeledPhase(masterLabel)) {
        FailZebPhase(false);
        return;
    }
    // This person's new phase may have moved the partner on meanwhile.
    if (partner->GetCurrentActionData() != partnerData.get()) {
        FailZebPhase(false);
        return;
    }
    // The support action replaces the partner's own before its jump, so that the jump to the
    // support label runs with that action in place.
    partnerData->m_Action = support;
    if (!partner->JumpToLabeledPhase(supportLabel))
        FailZebPhase(false);
}

} // namespace qf::app
