// The phases that tie a person's action to the player's money, lifestyle
// points and inventory, to message boxes and partners, to sub-actions, and
// the feedback phase with the one-off effects of particular actions.
#include "people/live/ZebPaymentPhases.h"

#include "people/live/ZebObject.h"
#include "people/live/ZebPhaseSetup.h"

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

// Null before the application exists, or when it has no director, so callers test the result.
NotificationDirector* PaymentDirector()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetNotificationDirector().get() : nullptr;
}

// Null while no game layer exists. Callers then skip the floating effect, but the payment itself
// still stands.
IconLayer* PaymentIcons()
{
    GameLayer* layer = GameLayer::GetInstance();
    return layer ? layer->GetIconLayer() : nullptr;
}

// Where a floating value rises: over the person's head.
ZebObject::Point3 PaymentAbove(const ZebObject& person)
{
    // Y is the vertical axis here: a person standing at y = 10 with a height of 60 gets the value
    // at y = 70, with x and z unchanged.
    const ZebObject::Point3 position = person.GetPos();
    return ZebObject::Point3(position.getX(), position.getY() + person.GetWorldBBHeight(), position.getZ());
}

// An empty id, an absent factory and an unknown type are meant to look alike to callers, which
// handle just one null result.
const ObjectType* PaymentObjectType(const Symbol& id)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    return factory && !id.IsEmpty() ? factory->GetObjectType(id) : nullptr;
}

// Works like PaymentObjectType for actions: null for an empty id or without a factory, so optional
// ids from a phase's extras can be passed in unchecked.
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
    // An id of 26 characters starts at index 6 and keeps its last 20; one of 20 or fewer starts at
    // 0 and is kept whole. The length test comes first because the subtraction is unsigned and
    // would wrap for short ids.
    const size_t start = text.size() > kPaymentReasonLength ? text.size() - kPaymentReasonLength : 0;
    std::wstring reason;
    // Widens byte by byte. The cast to unsigned char keeps a byte above 127 from being
    // sign-extended into a different wide character. An empty id gives an empty reason, which the
    // lifestyle point payment treats specially.
    for (size_t index = start; index < text.size(); ++index)
        reason.push_back(wchar_t(static_cast<unsigned char>(text[index])));
    return reason;
}

// A box answered after its person left, or after the person moved on to
// another action or phase, must not settle a phase it was not opened for.
bool PaymentStillOnPhase(ZebObject* person, const std::weak_ptr<ActionData>& entry, SymbolConstant kind)
{
    // Locking the weak pointer, rather than keeping a raw address, means a destroyed entry yields
    // null and can't be confused with a newer entry allocated at the same address. The person is
    // tested before it is dereferenced, as the weak reference it came from may have expired.
    const std::shared_ptr<ActionData> opened = entry.lock();
    return person && opened && person->GetCurrentActionData() == opened.get() &&
           person->GetZebPhaseID() == Symbol(kind);
}

// The running entry, for a box's answer to recognise it by.
std::weak_ptr<ActionData> PaymentRunningEntry(const ZebObject& person)
{
    // The front of the queue is the running action. With an empty queue the result locks to null,
    // so PaymentStillOnPhase turns down any answer carrying it.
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
    // Without a scene nothing is created or recorded.
    IPlacedObjectScene* scene = person.GetPlacedObjectScene();
    if (!scene)
        return;
    const ZebObject::Point3 position = person.GetPos();
    // The test uses the abstract pee effect while the object created below is the concrete puddle
    // type, so the two ids differ on purpose.
    if (scene->IsObjectAt(Symbol(OBJECT_ABSTRACT_EFFECT_PEE), position, false))
        return;
    const int direction = Facing::GetFacingDirFromFacingFull(person.GetFacing());
    ZebWorld* world = person.GetZebWorld();
    // The puddle is added to the world's saved objects only when there is a house record.
    // Elsewhere it gets a default record and exists just as a scene object.
    const ObjectRecord record = world && world->GetHouseRecord()
                                    ? world->AddObject(Symbol(OBJECT_EFFECT_PEEPUDDLE), position, direction)
                                    : ObjectRecord();
    scene->CreateObject(Symbol(OBJECT_EFFECT_PEEPUDDLE), position, direction, Symbol(), record, true);
}

// Slows the running sleep animation to last about one repeat of the voice.
void PaymentPaceSleep(ZebObject& person)
{
    const AudioData* audio = AudioData::GetInstance();
    // The delayed sound names the voice whose m_Frequency sets the pace; without such a voice the
    // animation keeps its speed.
    const Vocalisation* voice = audio ? audio->GetVocalisation(person.m_DelayedSound) : nullptr;
    Model* model = person.GetModel();
    AnimPlayer3D* player = model ? model->GetAnimPlayer() : nullptr;
    // A frequency below 1 is turned away here because it is the divisor below.
    if (!voice || voice->m_Frequency < 1 || !player)
        return;
    // The speed is duration * 128 / frequency. A duration of 2000 against a frequency of 4000
    // gives 64, half speed, so the animation stretches to 4000. A duration of 5000 gives 160,
    // which the clamp cuts to 128. The 64-bit product keeps a long duration from overflowing
    // before the division.
    const int64_t speed = int64_t(player->GetAnimDuration()) * kPaymentNormalAnimSpeed / voice->m_Frequency;
    player->m_Speed = int32_t(std::clamp<int64_t>(speed, 0, kPaymentNormalAnimSpeed));
}

} // namespace

// ---- Paying and checking ----

void ZebPaymentPhases::PerformPhasePayMoney()
{
    // Tested before any money moves, so a phase that fails for this reason costs nothing.
    if (m_Person.GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted | ZebObject::kRuntimeFlagEndedEarly)) {
        m_Person.FailZebPhase(false);
        return;
    }
    const int cost = m_Person.GetZebcoanCostForAction(m_Person.GetZebActionID());
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Without a save the balance counts as 0: an action with a price fails below, while a free one
    // still goes through.
    const int money = save ? save->GetMoney() : 0;
    // Having exactly the price is enough: 50 coins pay a cost of 50, 49 do not.
    if (money < cost) {
        m_Person.FailZebPhase(false);
        return;
    }
    if (save) {
        save->GetProgress().AdjustMoney(-cost, PaymentPurchaseReason(m_Person));
        // A meal the player holds is served from the inventory.
        const MealFactory* meals = MealFactory::m_Instance;
        // The fourth argument may name something other than a meal, or nothing at all. The factory
        // lookup decides, and a null meal leaves the inventory alone.
        const Symbol arg4 = m_Person.GetZebActionArg4();
        const Meal* meal = meals && !arg4.IsEmpty() ? meals->GetMeal(arg4) : nullptr;
        if (meal && save->GetInventory().GetQuantity(meal->m_Id) > 0)
            save->GetInventory().AdjustQuantity(meal->m_Id, -1);
    }
    // A free action shows no floating value. The amount is negated so that it appears as a loss.
    if (cost > 0) {
        if (IconLayer* icons = PaymentIcons())
            icons->AddMoneyEffect(&m_Person, PaymentAbove(m_Person), -cost, 0);
    }
    m_Person.EndZebPhase(false);
}

// Either buff alone fails the phase. A person without a record has no buffs to check and passes.
void ZebPaymentPhases::PerformPhaseCheckHappy()
{
    const ZebRecord* record = m_Person.GetZebRecord();
    if (record && (record->HasBuff(Symbol(BUFF_LONELY)) || record->HasBuff(Symbol(BUFF_BORED))))
        m_Person.FailZebPhase(false);
    else
        m_Person.EndZebPhase(false);
}

// ---- Consumables and purchases ----

void ZebPaymentPhases::PerformPhaseUseConsumable()
{
    // There are three outcomes: an owned item is used up and the phase ends, an item that can't be
    // offered fails it, and otherwise a purchase box opens and the phase stays open until
    // BuyConsumableConfirmed gets the answer.
    const Phase& phase = m_Person.GetZebPhase();
    const ObjectType* type = PaymentObjectType(phase.GetObjectType());
    if (!type) {
        m_Person.FailZebPhase(false);
        return;
    }
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save && save->GetInventory().HasObjectType(type->GetID())) {
        save->GetInventory().AdjustQuantity(type->GetID(), -1);
        // Refreshed after the quantity drops, so the containers are brought up to date with the
        // new count.
        if (m_Person.GetScene())
            m_Person.GetScene()->RefreshConsumableContainers();
        m_Person.EndZebPhase(false);
        return;
    }
    // This extra decides whether a purchase is offered at all: a phase without it simply fails
    // when the item isn't in the inventory.
    const Symbol text = phase.LookupExtra<Symbol>("buy_msg_text", Symbol());
    if (text.IsEmpty()) {
        m_Person.FailZebPhase(false);
        return;
    }
    // The title is optional and falls back to the current action's description; it stays empty if
    // there is no action either.
    Symbol title = phase.LookupExtra<Symbol>("buy_msg_title", Symbol());
    if (title.IsEmpty() && m_Person.GetAction())
        title = m_Person.GetAction()->GetDescription();
    const StringHelper& strings = StringHelper::GetInstance();
    String question = strings.GetLocalizedString(text);
    // The item's localized name goes into placeholder 0 of the question.
    internal::Replace(FormatOptions::Default, question, 0, strings.GetLocalizedString(type->m_Description));

    // The box can outlive both the person and the action, so the callbacks hold weak handles and
    // check them when the answer arrives. Capturing this or m_Person directly would leave them
    // dangling.
    const qf::WeakRef<ZebObject> person(&m_Person);
    const std::weak_ptr<ActionData> entry = PaymentRunningEntry(m_Person);
    // Both buttons share this check, so a stale yes is dropped just like a stale no and buys
    // nothing.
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
        m_Person.FailZebPhase(false);
        return;
    }
    // The phase is neither ended nor failed here. The person waits, and the box's answer carries
    // it on.
    m_Person.ZebStateTransition(Symbol(ZEB_STATE_WAIT));
}

void ZebPaymentPhases::PerformPhaseCheckInventoryOrPurchase()
{
    ActionData* data = m_Person.GetCurrentActionData();
    // Missing data gives an empty item, and the test below stops at the empty item before it would
    // dereference data.
    const Symbol item = data ? data->m_Arg4 : Symbol();
    // The target is looked at before anything is taken or paid, so that an
    // action without one costs the player nothing.
    if (item.IsEmpty() || !data->m_Arg1) {
        m_Person.FailZebPhase(false);
        return;
    }
    // Held separately from the entry, since the target is needed again at the end, after the
    // payment.
    const qf::Ref<MapObject> target = data->m_Arg1;
    const Symbol actionId = m_Person.GetZebActionID();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // An item in stock is always preferred: one is taken and neither currency is touched.
    if (save && save->GetInventory().GetQuantity(item) > 0) {
        save->GetInventory().AdjustQuantity(item, -1);
    } else {
        const int cost = m_Person.GetZebcoanCostForAction(actionId);
        // Stays 0 for any action but the three below, so those others can be paid for with coins
        // alone.
        int lifestylePoints = 0;
        if (PaymentIsAction(actionId, ACTION_PROPOSEMARRIAGE) || PaymentIsAction(actionId, ACTION_MAKEMEAL) ||
            PaymentIsAction(actionId, ACTION_PLANT)) {
            if (const ObjectType* type = PaymentObjectType(item))
                lifestylePoints = type->m_Price.GetCost(false).m_LifestylePoints;
        }
        // A missing save gives 0 for both balances. Each paying branch requires a price of at
        // least 1 and a balance that covers it, so save can't be null where it is dereferenced.
        const int money = save ? save->GetMoney() : 0;
        const int points = save ? save->GetLifestylePoints() : 0;
        const std::wstring reason = PaymentPurchaseReason(m_Person);
        // Coins are tried first, then lifestyle points. With a cost of 500 and a points price of
        // 2, a player with 300 coins and 5 points pays the 2 points; with 500 coins the points are
        // left alone. When both prices are 0, none of the branches applies and the item is free.
        if (cost >= 1 && money >= cost) {
            save->GetProgress().AdjustMoney(-cost, reason);
            if (IconLayer* icons = PaymentIcons())
                icons->AddMoneyEffect(&m_Person, PaymentAbove(m_Person), -cost, 0);
            PaymentBuyItemSound();
        } else if (lifestylePoints >= 1 && points >= lifestylePoints) {
            // An empty reason has nothing to report, so that payment goes through the call without
            // telemetry. The amount taken is the same.
            if (reason.empty())
                save->AdjustLifestylePointsNoTelemetry(-lifestylePoints);
            else
                save->AdjustLifestylePoints(-lifestylePoints, reason);
            // Unlike the coin effect, the points effect is shown only for the active person; the
            // points are deducted either way.
            if (m_Person.IsActive()) {
                if (IconLayer* icons = PaymentIcons())
                    icons->AddLifeStylePointEffect(&m_Person, PaymentAbove(m_Person), -lifestylePoints, 0);
            }
            PaymentBuyItemSound();
        } else if (lifestylePoints != 0) {
            // Reached when neither currency covers its price. If the item has both prices, the box
            // is about lifestyle points, not coins.
            PaymentBuyFailBox(STRING_NOT_ENOUGH_LSP_TITLE, STRING_NOT_ENOUGH_LSP_STORE);
            m_Person.FailZebPhase(false);
            return;
        } else if (cost != 0) {
            // Only a coin price was set here and the player is short of it. Nothing has been
            // deducted, and the target is left unchanged.
            PaymentBuyFailBox(STRING_NOT_ENOUGH_ZEBCOINS_TITLE, STRING_NOT_ENOUGH_ZEBCOANS_BUY);
            m_Person.FailZebPhase(false);
            return;
        }
    }
    // The target learns what was planted or cooked only after the item has been taken or paid for,
    // and before the phase ends. Other actions, a marriage proposal among them, store nothing on
    // it.
    if (PaymentIsAction(actionId, ACTION_PLANT)) {
        target->SetPlantPersistence(item, &m_Person);
    } else if (PaymentIsAction(actionId, ACTION_MAKEMEAL)) {
        // A person without a record counts as not having a platinum mood.
        const ZebRecord* record = m_Person.GetZebRecord();
        target->SetMealPersistence(item, record && record->HasPlatinumMood());
    }
    m_Person.EndZebPhase(false);
}

// ---- Message boxes ----

void ZebPaymentPhases::PerformPhaseMsgBox()
{
    const Phase& phase = m_Person.GetZebPhase();
    const Symbol title = phase.LookupExtra<Symbol>("title", Symbol());
    const Symbol text = phase.LookupExtra<Symbol>("text", Symbol());
    const Symbol tutorial = phase.LookupExtra<Symbol>("tutorial", Symbol());
    // Without a director there is no way to tell whether a box is showing, and the phase goes on
    // to open its own.
    if (NotificationDirector* director = PaymentDirector()) {
        if (director->IsDisplayingNotificationOfType(kPaymentBoxType))
            return;
    }
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // A tutorial already switched off counts as done: the phase ends as a success without showing
    // a box.
    if (save && save->IsTutorialDisabled(tutorial)) {
        m_Person.EndZebPhase(false);
        return;
    }
    const Symbol anim = phase.GetAnim();
    const qf::WeakRef<ZebObject> person(&m_Person);
    const std::weak_ptr<ActionData> entry = PaymentRunningEntry(m_Person);
    // Dismissing the box takes one of two routes: a person still on this phase of the same entry
    // handles it, otherwise only the tutorial is switched off, so that a late answer can't end a
    // phase the person has since reached.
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
        m_Person.EndZebPhase(false);
        return;
    }
    // The type is what the director's check at the top looks for. Without it, the next message-box
    // phase wouldn't recognise this box as one of its own kind.
    box->SetNotificationType(kPaymentBoxType);
    // Started only once the box exists, so a box that failed to open leaves no long animation
    // behind.
    m_Person.ZebFeedback(anim, TimeValue(kPaymentMsgBoxHours, Denomination::kHours));
}

// ---- Sub-actions ----

void ZebPaymentPhases::PerformPhaseInvokeSubAction(const Symbol& actionId, MapObject* object)
{
    // Looked up before the queue is touched: an unknown id fails the phase of the action still
    // running and loses nothing.
    const Action* definition = PaymentActionDefinition(actionId);
    if (!definition) {
        m_Person.FailZebPhase(false);
        return;
    }
    // The replaced action is dropped without being ended; it stays alive
    // until the phase machine that began this phase has unwound.
    std::shared_ptr<ActionData> replaced;
    if (!m_Person.m_ActionQueue.empty()) {
        // The pointer is copied before the erase, because the queue may hold the last reference to
        // the entry.
        replaced = m_Person.m_ActionQueue.front();
        m_Person.m_ActionQueue.erase(m_Person.m_ActionQueue.begin());
    }
    // Cleared so that the new action doesn't start with the length and completed time of the one
    // it replaces.
    m_Person.m_ActionLength = 0;
    m_Person.m_CompletedPhaseTime = 0;
    // The new entry starts with just its definition and object; the replaced action's other
    // arguments are not carried over.
    auto entry = std::make_shared<ActionData>(definition);
    entry->m_Arg1 = object;
    // Inserting at the front keeps the waiting actions in order: a queue of A, B, C with
    // sub-action S becomes S, B, C. BeginZebAction comes last, when S is already the running
    // entry.
    m_Person.m_ActionQueue.insert(m_Person.m_ActionQueue.begin(), std::move(entry));
    m_Person.BeginZebAction();
}

// ---- Feedback ----

void ZebPaymentPhases::PerformPhaseFeedback(const Symbol& actionId, const Phase& phase)
{
    // May be null for an unknown id. That doesn't stop the feedback; it only rules out the sleep
    // pacing at the end.
    const Action* definition = PaymentActionDefinition(actionId);
    m_Person.PlayZebbishSoundAction(actionId, false);
    // The animation is chosen from the person's current action and phase, while the duration comes
    // from the phase passed in.
    const Symbol anim = m_Person.GetAnimationForFeedback(m_Person.GetAction(), m_Person.GetZebPhase());
    const TimeValue duration = phase.GetLoopTimer(m_Person.GetActionArgQuality());
    // Taken before the feedback starts: the effects belong to this action.
    const qf::Ref<MapObject> target = m_Person.GetZebActionArg1();

    const Action* action = m_Person.GetAction();
    // Applies only when the shower exit animation is played for a club toilet action; other uses
    // of that animation leave the person in place.
    if (anim == Symbol(ANIM_EXIT_SHOWER) && action && action->IsType(Symbol(ACTION_CLUB_USE_TOILET))) {
        const int facing = m_Person.GetFacing();
        const ZebObject::Vector3 offset(kPaymentToiletExitOffset, 0.0f, 0.0f);
        // The offset of -32 along x is turned by the facing, so it points behind the person
        // whichever way they look. The facing itself is kept. The move comes before ZebFeedback so
        // that the animation plays from the new position.
        m_Person.Reposition(m_Person.GetPos() + Facing::GetFacingOffsetWrong(offset, facing), facing);
        // The exit starts at the new spot, not blended from the old pose.
        if (Model* model = m_Person.GetModel()) {
            if (AnimPlayer3D* player = model->GetAnimPlayer())
                player->ClearBlendStack();
        }
    }
    m_Person.ZebFeedback(anim, duration);

    // The effects below exclude one another, so at most one set runs for an action. They come
    // after the feedback has started, and an action matching none of them just plays its
    // animation.
    if (PaymentIsAction(actionId, ACTION_KICKOVER)) {
        if (target)
            target->TrashCanKick(&m_Person);
        // The goal is reported even if the action had no target to kick.
        if (m_Person.GetScene())
            m_Person.GetScene()->CompleteEvent(Symbol(GOAL_KICKTRASHCAN), &m_Person);
    } else if (PaymentIsAction(actionId, ACTION_BLADDERFAILURE) ||
               PaymentIsAction(actionId, ACTION_TODDLER_BLADDERFAILURE)) {
        m_Person.AdjustMotiveLevel(Symbol(MOTIVE_HYGIENE), -1.0f);
        // A toddler gets back 0.5 of the bladder motive and anyone else 1.0, while both lose 1.0
        // of hygiene.
        m_Person.AdjustMotiveLevel(Symbol(MOTIVE_BLADDER), m_Person.IsType(Symbol(OBJECT_TODDLER)) ? 0.5f : 1.0f);
        PaymentPlacePuddle(m_Person);
        // Toddlers advertise the same event as others, so a listener needs to know only one id.
        if (m_Person.GetScene())
            m_Person.GetScene()->AdvertiseEvent(Symbol(ACTION_BLADDERFAILURE), &m_Person, nullptr, 0);
    } else if (PaymentIsAction(actionId, ACTION_INFANT_PEE)) {
        const MotiveFactory* motives = MotiveFactory::GetInstance();
        m_Person.AdjustMotiveLevel(Symbol(MOTIVE_HYGIENE), -1.0f);
        // The bladder rises by the motives' highest value. Without the factory the change is 0,
        // though the hygiene loss still applies. No puddle is placed for an infant.
        m_Person.AdjustMotiveLevel(Symbol(MOTIVE_BLADDER), motives ? motives->m_Highest : 0.0f);
    } else if (definition && definition->IsType(Symbol(ACTION_ABSTRACT_SLEEP))) {
        // Has to follow ZebFeedback, because it reads the duration of the animation now in the
        // player and sets that player's speed.
        PaymentPaceSleep(m_Person);
    }
}

// ---- Partners ----

void ZebPaymentPhases::PerformPhaseCheckForMultiplayer()
{
    // A shared copy rather than a reference into the queue: the jumps further down can change the
    // queue, and the entry must outlive that.
    const std::shared_ptr<ActionData> data = m_Person.m_ActionQueue.empty() ? nullptr : m_Person.m_ActionQueue.front();
    if (!data || !data->m_Action || !data->m_Arg1) {
        m_Person.FailZebPhase(false);
        return;
    }
    const qf::Ref<MapObject> target = data->m_Arg1;
    qf::Ref<ZebObject> partner;
    // A copy: the locks may change while the partners jump.
    const std::vector<OccupiedLock> occupants = target->GetOccupants();
    // The first match wins. A partner is another person holding a spot on the same object, in the
    // same interest point group, whose current phase is marked as waiting for a second player.
    for (const OccupiedLock& lock : occupants) {
        if (!lock.m_Holder || lock.m_Holder == static_cast<IZebObject*>(&m_Person))
            continue;
        // A holder may not convert to a full person, hence the null test before its phase is read.
        ZebObject* holder = lock.m_Holder->ToZebObject();
        if (holder && holder->GetZebPhase().LookupExtra<bool>("is_multiplayer_wait", false) &&
            target->IsSharingInterestPointGroup(holder, &m_Person)) {
            partner = holder;
            break;
        }
    }
    // Having nobody to play with is an ordinary outcome: the player is told and the phase ends as
    // a success. Only missing data or a failed jump fails it.
    if (!partner) {
        const std::shared_ptr<MessageBoxDialog> box =
            MessageBox::CreateMessage(Symbol("STRING_VOLLEYBALL_MOREZEBS_TITLE"),
                                      Symbol("STRING_VOLLEYBALL_MOREZEBS_MSG"), Symbol(SOUND_UI_GENERIC_SELECTITEM));
        if (box)
            box->SetNotificationType(kPaymentBoxType);
        m_Person.EndZebPhase(false);
        return;
    }
    const Phase& phase = m_Person.GetZebPhase();
    const Symbol masterLabel = phase.LookupExtra<Symbol>("master_label", Symbol());
    const Action* support = PaymentActionDefinition(phase.LookupExtra<Symbol>("support_action", Symbol()));
    const Symbol supportLabel = phase.LookupExtra<Symbol>("support_label", Symbol());
    const std::shared_ptr<ActionData> partnerData =
        partner->m_ActionQueue.empty() ? nullptr : partner->m_ActionQueue.front();
    // Everything needed from the phase and the partner is checked before either action is changed,
    // so failing here leaves both entries as they were.
    if (masterLabel.IsEmpty() || !support || supportLabel.IsEmpty() || !partnerData) {
        m_Person.FailZebPhase(false);
        return;
    }

    // Each entry's first argument is about to be replaced by the other person, so the save id of
    // the object it pointed to is kept in the sixth. The partner's becomes -1 if it had no target.
    data->m_Arg6 = target->GetRecord().GetSaveID();
    const qf::Ref<MapObject> partnerTarget = partnerData->m_Arg1;
    partnerData->m_Arg6 = partnerTarget ? partnerTarget->GetRecord().GetSaveID() : -1;
    // From here the two actions target each other instead of the shared object, and this is done
    // before either jump so that the new phases find their partner in the first argument.
    data->m_Arg1 = partner.get();
    partnerData->m_Arg1 = &m_Person;

    // This person goes first. If the label can't be reached, the partner's phase and action
    // definition have not been changed yet.
    if (!m_Person.JumpToLabeledPhase(masterLabel)) {
        m_Person.FailZebPhase(false);
        return;
    }
    // This person's new phase may have moved the partner on meanwhile.
    if (partner->GetCurrentActionData() != partnerData.get()) {
        m_Person.FailZebPhase(false);
        return;
    }
    // The definition is swapped before the jump, so that the partner is already on the support
    // action when the support label is looked up.
    partnerData->m_Action = support;
    // If the partner can't reach its label, it is this person's phase that fails, although this
    // person has already jumped to the master phase.
    if (!partner->JumpToLabeledPhase(supportLabel))
        m_Person.FailZebPhase(false);
}

// ---- The person's payment phase operations ----

void ZebObject::PerformPhaseInvokeSubAction(const Symbol& actionId, MapObject* object)
{
    // Forwards to the payment phases owned through the phase setup, which is dereferenced
    // unchecked and so must exist before any phase runs.
    m_PhaseSetup->GetPaymentPhases().PerformPhaseInvokeSubAction(actionId, object);
}

// Lets code that knows only the person start the feedback; the handler works on the person through
// its public members, with the same arguments.
void ZebObject::PerformPhaseFeedback(const Symbol& actionId, const Phase& phase)
{
    m_PhaseSetup->GetPaymentPhases().PerformPhaseFeedback(actionId, phase);
}

} // namespace qf::app
