// How long phases and actions take and how many cycles a loop phase needs.
#include "people/live/PhaseTimings.h"

#include "data/Meal.h"
#include "data/MealFactory.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "goals/ICompetitions.h"
#include "people/live/DivingHobby.h"
#include "people/ActionLength.h"
#include "people/live/PhaseTimingData.h"
#include "people/live/ZebObject.h"
#include "qf/math/Saturate.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ZebRecord.h"
#include "world/model/AnimData3D.h"

#include <algorithm>
#include <memory>
#include <string>

namespace qf::app {

namespace {

// Actions are downloadable data: a sub-action may name itself, two people
// may support each other, and an action may invoke many sub-actions that
// each invoke many more. A length follows at most this many nested
// sub-actions, and one walk steps into at most this many sub-actions and
// other people in all; past either, the part counts 0.
constexpr int kTimingMaxSubActionDepth = 8;
// The depth limit alone leaves the breadth open: eight levels of ten sub-actions each would be a
// hundred million visits. This total stops such a walk after 256 steps.
constexpr int kTimingMaxWalkSteps = 256;
// A loop sequence names its animations by number; data may give any count.
constexpr int kTimingMaxLoopSequence = 64;

// The walk in progress on this thread: lengths are asked from wherever
// definitions are priced, and one walk never spans threads.
struct TimingWalk {
    // Timing functions now on this thread's stack. Zero means no walk is running, so the next
    // entry starts a new one.
    int m_Entries = 0;
    // Nested sub-actions now open. It is not reset at the start of a walk; it returns to zero
    // because each admitted step gives its level back when destroyed.
    int m_SubActionDepth = 0;
    // Steps taken since the outermost entry. A finished step is not given back, so this limits the
    // whole walk and not just its depth.
    int m_Steps = 0;
};
thread_local TimingWalk t_TimingWalk;

// Marks a length function on the stack; the outermost one starts a fresh
// count of steps.
class TimingWalkEntry {
public:
    TimingWalkEntry()
    {
        // The old value is tested, so only the outermost function clears the steps. A phase length
        // asked from inside an action length goes on with the same count; a reset there would let
        // a cycle run without end.
        if (t_TimingWalk.m_Entries++ == 0)
            t_TimingWalk.m_Steps = 0;
    }
    ~TimingWalkEntry() { --t_TimingWalk.m_Entries; }
    // A copy would lower the entry count twice and make a running walk look finished.
    TimingWalkEntry(const TimingWalkEntry&) = delete;
    TimingWalkEntry& operator=(const TimingWalkEntry&) = delete;
};

// One step into another person, or into a sub-action (one level deeper),
// when the limits allow it (Entered() says).
class TimingWalkStep {
public:
    explicit TimingWalkStep(bool intoSubAction) : m_SubAction(intoSubAction)
    {
        // Both limits are tested before anything is counted, so a refused step leaves the counters
        // as they were. Steps 0 to 255 and depths 0 to 7 let one more in; at 256 or 8 the step is
        // refused.
        m_Entered = t_TimingWalk.m_Steps < kTimingMaxWalkSteps &&
                    (!intoSubAction || t_TimingWalk.m_SubActionDepth < kTimingMaxSubActionDepth);
        if (!m_Entered)
            return;
        ++t_TimingWalk.m_Steps;
        if (m_SubAction)
            ++t_TimingWalk.m_SubActionDepth;
    }
    ~TimingWalkStep()
    {
        // Only the depth goes back. A refused step raised nothing, so lowering the depth for it
        // would unbalance the counter.
        if (m_Entered && m_SubAction)
            --t_TimingWalk.m_SubActionDepth;
    }
    TimingWalkStep(const TimingWalkStep&) = delete;
    TimingWalkStep& operator=(const TimingWalkStep&) = delete;
    bool Entered() const { return m_Entered; }

private:
    bool m_SubAction;
    bool m_Entered = false;
};

// Without a type the quality is 1, so a phase's timer can be looked up even when no object is
// known.
int TimingQualityOf(const ObjectType* type)
{
    return type ? type->GetQuality() : 1;
}

// A result of -1 marks a phase without a timer; callers must test for it before adding or
// returning the value.
int64_t TimingLoopTimerMS(const Phase& phase, int quality)
{
    return phase.GetLoopTimer(quality).GetMilliseconds();
}

const ObjectType* TimingTypeOf(const MapObject* object)
{
    return object ? object->GetTypeDefinition() : nullptr;
}

// The empty symbol is turned away before the lookup, so an entry without an argument gives null,
// just as a missing factory does.
const ObjectType* TimingFindObjectType(const Symbol& id)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    return factory && id != Symbol() ? factory->GetObjectType(id) : nullptr;
}

// The free argument of the person's current entry: the meal, seed, medal or
// ring that the phase works with.
Symbol TimingArg4(const ZebObject* person)
{
    const ActionData* entry = person ? person->GetCurrentActionData() : nullptr;
    return entry ? entry->m_Arg4 : Symbol();
}

// The target of the person's current entry when that is a person.
ZebObject* TimingTargetPerson(const ZebObject* person)
{
    // The cast gives null both for an absent target and for a target that is not a person, so
    // callers need one test only.
    return person ? dynamic_cast<ZebObject*>(person->GetZebActionArg1()) : nullptr;
}

// The toddler that the person's current entry bathes, while it is having its
// bath.
ZebObject* TimingToddlerInBath(const ZebObject* person)
{
    // Both ends must agree: the person's entry targets a toddler, and that toddler's own action is
    // of the bath type. A toddler that has not started bathing, or has stopped, gives null.
    ZebObject* toddler = TimingTargetPerson(person);
    if (!toddler || !toddler->IsType(Symbol(OBJECT_TODDLER)))
        return nullptr;
    const Action* action = toddler->GetAction();
    return action && action->IsType(Symbol(ACTION_TODDLER_HAVEBATH)) ? toddler : nullptr;
}

// Times the toddler's whole action from its first phase, however far it has come. The quality
// comes from the object the toddler uses, not from the parent's. The hop costs one step but no
// sub-action depth.
int64_t TimingToddlerBathLength(ZebObject* toddler)
{
    const TimingWalkStep hop(false);
    if (!hop.Entered())
        return 0;
    return GetLengthOfActionFrom(0, toddler, toddler->GetAction(), nullptr,
                                 TimingTypeOf(toddler->GetMapObjectForQuality()));
}

// One cycle of a loop phase's middle stage for the person's own type.
int64_t TimingLoopCycle(const ZebObject& person, const Phase& phase)
{
    const ObjectType* own = person.GetTypeDefinition();
    const int32_t count = phase.GetLoopSequenceCount();
    // A count of -1 means one middle animation, asked for with index -1. Other counts name
    // animations 1 to count, and a count of 0 gives a cycle of 0. Three animations of 400, 600 and
    // 500 ms make a cycle of 1500 ms.
    if (count == -1)
        return LengthOfAnim(own, person.LoopAnimGetAnimForStage(phase, 1, -1));
    int64_t cycle = 0;
    for (int index = 1; index <= std::min(count, kTimingMaxLoopSequence); ++index)
        cycle += LengthOfAnim(own, person.LoopAnimGetAnimForStage(phase, 1, index));
    return SaturateToInt32(cycle);
}

int32_t TimingLoopAnimPhase(ZebObject* person, const Action* action, const ObjectType* type, const Phase& phase)
{
    // Planting takes its length from the seed's maturity age alone; the intro, loop and outro
    // animations play no part.
    if (action && action->GetID() == Symbol(ACTION_PLANT)) {
        const Symbol seed = TimingArg4(person);
        return person && seed != Symbol() ? MapObject::GetPlantMaturityAge(seed) : 0;
    }
    // The parent's phase lasts as long as the toddler's bath action, so no bathing toddler means
    // no length.
    if (action && action->IsType(Symbol(ACTION_GIVE_TODDLER_BATH))) {
        ZebObject* toddler = TimingToddlerInBath(person);
        return toddler ? SaturateToInt32(TimingToddlerBathLength(toddler)) : 0;
    }
    if (!person)
        return 0;
    const ObjectType* own = person->GetTypeDefinition();
    // Stages 0, 1 and 2 are intro, middle and outro; only the middle one repeats. With a 500 ms
    // intro, a 700 ms outro, a 1500 ms cycle and a 10 second timer, six whole loops fit, so the
    // phase takes 500 + 700 + 9000 = 10200 ms.
    const int64_t intro = LengthOfAnim(own, person->LoopAnimGetAnimForStage(phase, 0, -1));
    const int64_t outro = LengthOfAnim(own, person->LoopAnimGetAnimForStage(phase, 2, -1));
    const int64_t cycle = TimingLoopCycle(*person, phase);
    int64_t loops = CalculateNumLoopsFromRequiredTime(person, phase, type, action ? action->GetID() : Symbol(),
                                                      TimingArg4(person));
    if (loops == -1)
        loops = phase.GetLoopRepeats();
    // Each factor fits 32 bits, so the product fits 64.
    return SaturateToInt32(intro + outro + cycle * loops);
}

} // namespace

// Frames are turned into milliseconds at the file's rate: frames 10 to 55 at 30 a second give 45 *
// 1000 / 30 = 1500.
int32_t LengthOfAnim(const ObjectType* type, const Symbol& animation)
{
    if (animation == Symbol() || !type || type->m_AnimationFile.empty())
        return 0;
    const std::shared_ptr<AnimData3D> data = AnimData3D::GetAnimData3D(std::string(type->m_AnimationFile.c_str()));
    if (!data || !data->GetChannelIsValid(animation))
        return 0;
    // A rate below one frame a second (or not a number) gives no length; the
    // rate is whole frames a second, and far above any real rate the length
    // rounds to nothing anyway.
    const float fps = data->GetFPS();
    // Written as a negated comparison because every comparison with a NaN is false; "fps < 1.0f"
    // would let one through to the conversion below.
    if (!(fps >= 1.0f))
        return 0;
    // Converting a float too large for int64_t is undefined, so the rate is capped first. The cast
    // drops the fraction: 29.97 counts as 29.
    const int64_t rate = fps < 1e12f ? int64_t(fps) : int64_t(1e12);
    const AnimData3D::AnimChannel& channel = data->GetChannel(animation);
    const int64_t frames = int64_t(channel.m_EndFrame) - int64_t(channel.m_StartFrame);
    // Multiplying before dividing keeps the part of a second: 45 / 30 first would give 1, and so
    // 1000 ms where 1500 is right.
    return SaturateToInt32(frames * 1000 / rate);
}

// The phase-timing table decides the source: code-driven phases go to HandleCodeDrivenPhaseTiming,
// animation phases use the animation named in the table, and any other kind takes no time.
int32_t GetLengthOfPhase(ZebObject* person, const Action* action, const ObjectType* type, const Phase& phase)
{
    const TimingWalkEntry entry;
    if (person) {
        // The person's own quality type wins over the caller's, but only when the factory knows
        // it; otherwise the caller's type stays.
        if (const ObjectType* quality = TimingFindObjectType(person->GetZebActionQualityObjectType()))
            type = quality;
    }
    const PhaseTimingData* table = PhaseTimingData::m_Instance;
    if (!table)
        return 0;
    const Symbol timing = table->GetTimingType(phase.GetID());
    if (timing == Symbol(CODE))
        return HandleCodeDrivenPhaseTiming(person, action, type, phase);
    if (timing == Symbol(ANIMATION))
        return person ? LengthOfAnim(person->GetTypeDefinition(), table->GetTimingAnimation(phase.GetID())) : 0;
    return 0;
}

int32_t HandleCodeDrivenPhaseTiming(ZebObject* person, const Action* action, const ObjectType* type,
                                    const Phase& phase)
{
    const TimingWalkEntry entry;
    // Read before the switch because several cases share it, and phases without a rule of their
    // own end with it.
    const int64_t loopTimer = TimingLoopTimerMS(phase, TimingQualityOf(type));
    const ObjectType* own = person ? person->GetTypeDefinition() : nullptr;
    switch (int(phase.GetID())) {
    case PHASE_DIVE_NORMAL:
    case PHASE_DIVE_SPECIAL:
        return person ? LengthOfAnim(own, DivingHobby::GetAnimationForMedal(TimingArg4(person))) : 0;
    case PHASE_LOOPANIM:
        return TimingLoopAnimPhase(person, action, type, phase);
    case PHASE_RANDOMANIM:
        // Only the meal action has a length of its own here: a meal of 90 seconds gives 90000 ms.
        // Other actions with this phase leave the switch and use the loop timer.
        if (action && action->GetID() == Symbol(ACTION_MAKEMEAL)) {
            const Symbol mealId = TimingArg4(person);
            const Meal* meal = person && mealId != Symbol() && MealFactory::m_Instance
                                   ? MealFactory::m_Instance->GetMeal(mealId)
                                   : nullptr;
            return meal ? SaturateToInt32(int64_t(meal->m_TimeToCook) * 1000) : 0;
        }
        break;
    case PHASE_SINGLEANIM:
    case PHASE_WASH:
        // A real timer wins over the animation; 0 and -1 both mean there is none.
        if (loopTimer != 0 && loopTimer != -1)
            return SaturateToInt32(loopTimer);
        return person ? LengthOfAnim(own, person->GetAnimationForFeedback(action, phase)) : 0;
    case PHASE_SUPPORTANIM: {
        // A supporter's phase lasts as long as the current phase of the person being supported.
        ZebObject* supported = TimingTargetPerson(person);
        if (!supported)
            return 0;
        // Two people who support each other would call back and forth without end. Each hop costs
        // a step, and the refused one returns 0 through the whole chain.
        const TimingWalkStep hop(false);
        if (!hop.Entered())
            return 0;
        return GetLengthOfPhase(supported, supported->GetAction(), own, supported->GetZebPhase());
    }
    case PHASE_TALK:
        return person ? LengthOfAnim(own, person->GetChatAnimation(type)) : 0;
    case PHASE_CHANGESTATE:
        return person ? person->GetWaitPhaseWait(action ? action->GetID() : Symbol(), phase) : 0;
    case PHASE_WORK: {
        if (!person)
            return 0;
        const ZebRecord* record = person->GetZebRecord();
        return person->GetWorkDuration(record ? record->GetCareerID() : Symbol()).GetMilliseconds();
    }
    case PHASE_COMPETE:
        return SaturateToInt32(ICompetitions::GetCompetitionDuration() * 1000);
    default:
        break;
    }
    return loopTimer == -1 ? 0 : SaturateToInt32(loopTimer);
}

// Adds up the phases in 64 bits and limits the sum to 32 at the end. Injected actions add nothing,
// an end-action phase stops the count, and sub-actions are timed by calling this again.
int32_t GetLengthOfActionFrom(int firstPhase, ZebObject* person, const Action* action, MapObject* object,
                              const ObjectType* type)
{
    (void)object;
    const TimingWalkEntry entry;
    if (!action)
        return 0;
    const int count = action->GetPhaseCount();
    int64_t total = 0;
    // A negative start counts from the first phase; a start at or past the end gives 0.
    for (int index = std::max(firstPhase, 0); index < count; ++index) {
        const Phase phase = action->GetPhase(index);
        const Symbol id = phase.GetID();
        if (id == Symbol(PHASE_INJECTACTION))
            continue;
        if (id == Symbol(PHASE_ENDACTION))
            break;
        if (id == Symbol(PHASE_DOLOOP)) {
            const int64_t loop = TimingLoopTimerMS(phase, TimingQualityOf(type));
            total += loop == -1 ? 0 : loop;
            // The loop's body runs for the loop's time; the body's own
            // lengths do not add to it.
            while (index + 1 < count && action->GetPhase(index + 1).GetID() != Symbol(PHASE_ENDLOOP))
                ++index;
            // The skip stops on the last body phase; this moves to the end marker and the for loop
            // goes past it. With the loop at 2, its body at 3 and 4 and the marker at 5, the index
            // goes 4, 5, 6. Without a marker it runs off the end and the action is done.
            ++index;
            continue;
        }
        if (id == Symbol(PHASE_INVOKESUBACTION)) {
            const ActionFactory* factory = ActionFactory::GetInstance();
            const Action* sub = factory ? factory->GetAction(phase.GetInjectAction()) : nullptr;
            if (!sub)
                continue;
            // Must stay alive across the call below, since its destructor gives the depth level
            // back.
            const TimingWalkStep nested(true);
            // The sub-action is priced with the person's current quality object, not with the type
            // handed to the outer action; without a person the quality falls to 1.
            if (nested.Entered())
                total += GetLengthOfActionFrom(0, person, sub, nullptr,
                                               TimingTypeOf(person ? person->GetMapObjectForQuality() : nullptr));
            continue;
        }
        total += GetLengthOfPhase(person, action, type, phase);
    }
    return SaturateToInt32(total);
}

int32_t GetLengthOfAction(ZebObject* person, const Action* action, MapObject* object, const ObjectType* type)
{
    // A person's quality object replaces the one passed in, even when it is null; in that case the
    // caller's type is used unchanged.
    if (person)
        object = person->GetMapObjectForQuality();
    if (object)
        type = object->GetTypeDefinition();
    return GetLengthOfActionFrom(0, person, action, nullptr, type);
}

// Divides the time the phase must fill by the length of one middle cycle. The time comes from the
// loop timer unless the action has its own source, such as a meal or a plant. Where a timer of -1
// reaches its check, the phase's fixed repeats are returned.
int32_t CalculateNumLoopsFromRequiredTime(ZebObject* person, const Phase& phase, const ObjectType* type,
                                          const Symbol& actionId, const Symbol& argument)
{
    const TimingWalkEntry entry;
    const ObjectType* named = TimingFindObjectType(argument);
    int quality = 1;
    // The type named by the argument decides the quality when there is one, otherwise the type
    // passed in.
    if (type || argument != Symbol())
        quality = named ? TimingQualityOf(named) : TimingQualityOf(type);
    int64_t seconds = phase.GetLoopTimer(quality).Get(Denomination::kSeconds);
    switch (int(actionId)) {
    case ACTION_PROPOSEMARRIAGE:
        // The named object states its number of loops itself, so neither timer nor animation is
        // consulted.
        if (named)
            return named->GetExtraData<int32_t>("loops", 0);
        [[fallthrough]];
    case ACTION_GIVE_TODDLER_BATH: {
        ZebObject* toddler = TimingToddlerInBath(person);
        if (!toddler)
            return 0;
        // Whole seconds only: a bath of 12500 ms counts as 12.
        seconds = uint32_t(SaturateToInt32(TimingToddlerBathLength(toddler))) / 1000u;
        break;
    }
    case ACTION_MAKEMEAL:
        // The meal's cooking time replaces the phase's timer. An argument that names no known meal
        // gives no loops, while an empty one leaves the timer in force.
        if (argument != Symbol()) {
            const Meal* meal = MealFactory::m_Instance ? MealFactory::m_Instance->GetMeal(argument) : nullptr;
            if (!meal)
                return 0;
            seconds = meal->m_TimeToCook;
        }
        if (seconds == -1)
            return phase.GetLoopRepeats();
        break;
    case ACTION_PLANT: {
        const MapObject* target = person ? person->GetZebActionArg1() : nullptr;
        if (!target)
            return 0;
        seconds = target->GetPlantMaturityAge() / 1000;
        if (seconds == -1)
            return phase.GetLoopRepeats();
        break;
    }
    default:
        if (seconds == -1)
            return phase.GetLoopRepeats();
        break;
    }
    if (seconds == -1 || seconds == 0 || !person)
        return 0;
    // A sequence count of -1 is the single animation and is let through; 0 or another negative
    // count has nothing to play.
    const int32_t count = phase.GetLoopSequenceCount();
    if (count != -1 && count <= 0)
        return 0;
    const int64_t cycle = TimingLoopCycle(*person, phase);
    if (seconds <= 0 || cycle <= 0)
        return 0;
    // The division rounds down, so the loops do not outlast the time: 10 seconds with a 1500 ms
    // cycle give 6, and 1 second gives 0.
    return SaturateToInt32(seconds * 1000 / cycle);
}

namespace {

// Turns the interfaces the definitions know into the live classes the timing needs. An argument of
// another class becomes null and is treated as absent.
uint32_t TimingActionLengthForDefinitions(const IZebObject* zeb, const Action* action, const IMapObject* placedObject,
                                    const IObjectType* objectType)
{
    // The lengths read the live person, never change it.
    ZebObject* person = dynamic_cast<ZebObject*>(const_cast<IZebObject*>(zeb));
    MapObject* object = dynamic_cast<MapObject*>(const_cast<IMapObject*>(placedObject));
    const ObjectType* type = dynamic_cast<const ObjectType*>(objectType);
    // A placed object that is not a live one can still tell its type, which then replaces the type
    // passed in.
    if (!object && placedObject)
        type = dynamic_cast<const ObjectType*>(placedObject->GetObjectType());
    const int32_t length = GetLengthOfAction(person, action, object, type);
    // A negative length cast straight to unsigned would become an enormous one.
    return length > 0 ? uint32_t(length) : 0u;
}

} // namespace

void InstallActionLength()
{
    SetActionLengthFunction(&TimingActionLengthForDefinitions);
}

} // namespace qf::app
