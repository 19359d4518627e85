// A person's postures: the posture phases, the steps that take a person from
// one posture to another (the common furniture in code, everything else from
// the posture table), placing a seated person, and the posture events that
// work showers and park toilets.
#include "people/live/ZebPostures.h"

#include "people/live/ZebObject.h"

#include "definitions/Action.h"
#include "definitions/Phase.h"
#include "game/ISceneGame.h"
#include "house/live/Room.h"
#include "maz/MAZDescription.h"
#include "people/live/PostureData.h"
#include "qf/serialization/Object.h"
#include "savegame/ObjectType.h"
#include "savegame/ZebRecord.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/Model.h"
#include "world/model/AnimPlayer3D.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <cstring>

namespace qf::app {
namespace {

using PostureVector3 = MapObject::Vector3;
using Point3 = MapObject::Point3;

// (a - b) brought into 0 .. 3.
int PostureModulo4(int a, int b) { return ((a - b) % 4 + 4) % 4; }

// Living chairs count as couches here, so every couch rule below (turning round to sit, standing
// straight up) covers them too. A null object is no couch, so callers need no test of their own.
bool PostureIsCouch(const MapObject* object)
{
    return object &&
           (object->IsType(Symbol(OBJECT_ABSTRACT_COUCH)) || object->IsType(Symbol(OBJECT_ABSTRACT_LIVINGCHAIR)));
}

// Null gives false, which lets the steps ask about a target or a held chair without checking that
// there is one.
bool PostureIsType(const MapObject* object, SymbolConstant type) { return object && object->IsType(Symbol(type)); }

bool PostureIsClubBooth(const MapObject* object)
{
    return object && object->IsType(Symbol("OBJECT_PLACABLE_CLUB_BOOTH"));
}

// The whole-unit difference of two coordinates.
int PostureWholeDifference(float a, float b) { return int(a - b); }

Point3 PostureOffset(const Point3& point, const PostureVector3& offset) { return point + offset; }

// The squared distance is enough because callers compare two distances with each other, so no root
// is taken.
float PostureDistanceSquared(const Point3& a, const Point3& b)
{
    const PostureVector3 d = a - b;
    return d.getX() * d.getX() + d.getY() * d.getY() + d.getZ() * d.getZ();
}

// The destination comes first and the start second. Without a world nothing counts as reachable,
// so the searches for a way on or off a chair find none.
bool PostureReachable(const ZebWorld* world, const Point3& to, const Point3& from, bool ignoreObjects)
{
    return world && world->IsWorldPointWalkableFrom(to, from, ignoreObjects);
}

// A table stands on the tile of the point.
bool PostureTableOnTile(const ZebObject& person, const Point3& point)
{
    const IPlacedObjectScene* scene = person.GetPlacedObjectScene();
    return scene && scene->GetObjectAtByType(Symbol(OBJECT_ABSTRACT_TABLE), WorldToTile(point), false);
}

// The appearance's type field as the posture steps read and keep it.
serialization::Object PostureAppearanceObject(const ZebObject& person)
{
    const ZebRecord* record = person.GetZebRecord();
    // A person without a record yields a default object, so callers test IsValid before they read
    // or write fields.
    return record ? record->GetZebObject() : serialization::Object();
}

} // namespace

ZebPostures::ZebPostures(ZebObject& person) : m_Person(person) {}

// ---- The posture phases ----

void ZebPostures::PerformPhasePosture(const Phase& phase)
{
    // The target may be null: some phases, such as sitting on the floor, need no object.
    MapObject* target = m_Person.GetZebActionArg1();
    // Without a floor-sitting animation a person sits on what it was
    // given.
    int id = int(phase.GetID());
    // This swap needs a target. Without one the phase keeps asking for the floor posture even
    // though the person has no animation for it.
    if (id == PHASE_POSTURE_SITTING && !m_Person.HasAnim(Symbol(ANIM_STAND_TO_SIT)) && target) {
        // The chair is the fallback for whatever the target is. A couch keeps it but turns the
        // person round first, and a bed replaces it.
        id = PHASE_POSTURE_SITTING_CHAIR;
        if (PostureIsCouch(target))
            PostureTurnAround();
        else if (PostureIsType(target, OBJECT_ABSTRACT_BED))
            id = PHASE_POSTURE_SITTING_BED;
    }

    // The posture the phase asks for; a change takes the entry's posture, else the phase's.
    Symbol wanted;
    // The switch runs on the local id and not on the phase, because the id may just have been
    // swapped for a chair or a bed.
    switch (id) {
    case PHASE_POSTURE_STANDING:
        wanted = Symbol(POSTURE_STANDING);
        break;
    case PHASE_POSTURE_SITTING:
        wanted = Symbol(POSTURE_SITTING_FLOOR);
        break;
    case PHASE_POSTURE_SITTING_BED:
        wanted = Symbol(POSTURE_SITTING_BED);
        break;
    case PHASE_POSTURE_SITTING_CHAIR:
        wanted = Symbol(POSTURE_SITTING_CHAIR);
        break;
    case PHASE_POSTURE_SITTING_TOILET:
        wanted = Symbol(POSTURE_SITTING_TOILET);
        break;
    case PHASE_POSTURE_CROUCHING:
        wanted = Symbol(POSTURE_CROUCHING);
        break;
    case PHASE_POSTURE_HIDE:
        wanted = Symbol(POSTURE_HIDING);
        break;
    case PHASE_POSTURE_LYING:
        // The floor is kept for pets and for a missing target. With a target, a couch gives the
        // couch posture and anything else is treated as a bed.
        wanted = Symbol(POSTURE_LYING_FLOOR);
        if (target && !m_Person.IsType(Symbol(OBJECT_ABSTRACT_PET)))
            wanted = Symbol(PostureIsType(target, OBJECT_ABSTRACT_COUCH) ? POSTURE_LYING_COUCH : POSTURE_LYING_BED);
        break;
    case PHASE_POSTURE_RELAX:
        wanted = Symbol(POSTURE_RELAXING);
        break;
    case PHASE_POSTURE_BATH:
        wanted = Symbol(POSTURE_BATH);
        break;
    case PHASE_POSTURE_SHOWER:
        wanted = Symbol(POSTURE_SHOWER);
        break;
    case PHASE_POSTURE_PARKTOILET:
        wanted = Symbol(POSTURE_PARKTOILET);
        break;
    case PHASE_POSTURE_CHANGE: {
        // The action data may be null, and its posture counts only when it is not empty; otherwise
        // the phase's own posture is used.
        const ActionData* data = m_Person.GetCurrentActionData();
        wanted = data && !data->m_Arg5.IsEmpty() ? data->m_Arg5 : phase.GetPostureChange();
        break;
    }
    default:
        wanted = phase.GetPostureChange();
        break;
    }

    // Already in it, the phase ends; with none, the person idles and the phase ends; otherwise
    // the person changes posture step by step.
    if (wanted == m_Person.m_Posture) {
        // This test comes before the one for an empty posture, so a person already in the wanted
        // posture keeps the animation that is playing.
        m_Person.EndZebPhase();
        return;
    }
    if (wanted.IsEmpty()) {
        m_Person.SetAnimation(ZebObject::Animation{Symbol(ANIM_IDLE), true}, false);
        m_Person.EndZebPhase();
        return;
    }
    // The target posture and a fresh step count must be in place before the state changes, since
    // choosing a step reads both. The count limits one whole change, not the person's lifetime.
    m_Person.m_TargetPosture = wanted;
    m_Steps = 0;
    m_Person.ZebStateTransition(Symbol(ZEB_STATE_CHANGEPOSTURE));
}

// ---- One step ----

void ZebPostures::ZebStateTransitionChangePosture()
{
    // Chooses a single step from the posture the person is in now, not the whole route.
    // ZebUpdateChangePosture calls it again after each step until the target posture is reached,
    // so standing to lying on a couch runs standing, sitting on a chair, relaxing, lying.
    MapObject* target = m_Person.GetZebActionArg1();
    PostureStep step;
    // Starting with the current posture marks the step as not yet chosen. The test after the
    // switch relies on this to decide whether to ask the posture table.
    step.m_Next = m_Person.m_Posture;
    // A table whose steps lead nowhere must not keep the person changing
    // posture for ever.
    if (++m_Steps > kMaxPostureSteps) {
        // Taking the target posture directly lets the next ZebUpdateChangePosture find the two
        // postures equal and end the phase.
        m_Person.m_Posture = m_Person.m_TargetPosture;
        return;
    }

    const bool toddler = m_Person.IsType(Symbol(OBJECT_TODDLER));
    const Symbol& wanted = m_Person.m_TargetPosture;
    // The cases fall into three kinds: those that fill in a step, those that leave m_Next alone so
    // that the table decides, and those whose helper returned false because the phase failed or
    // another phase was injected.
    switch (int(m_Person.m_Posture)) {
    case POSTURE_CROUCHING:
        step.m_Anim = Symbol(ANIM_CROUCH_TO_STAND);
        step.m_Next = Symbol(POSTURE_STANDING);
        break;
    case POSTURE_LYING_BED: {
        // The side was stored when the person lay down, so the person gets up on the same side of
        // the bed.
        const bool left = m_Person.GetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide);
        if (m_Person.IsType(Symbol(OBJECT_INFANT)))
            break;
        // A toddler leaves the bed in one step, while others sit up first and stand in a second
        // step. For any other wanted posture the toddler's step is left to the table.
        if (toddler) {
            if (wanted == Symbol(POSTURE_STANDING) || wanted == Symbol(POSTURE_SITTING_FLOOR)) {
                step.m_Anim = Symbol(left ? ANIM_TODDLER_GET_OFF_BED_LEFT : ANIM_TODDLER_GET_OFF_BED_RIGHT);
                // The bed is let go as the step is chosen, before the animation of getting off has
                // played.
                m_Person.ReleasePostureObject();
                step.m_Next = Symbol(POSTURE_STANDING);
            }
            break;
        }
        step.m_Anim = Symbol(left ? ANIM_LIE_TO_SIT_BED_LEFTSIDE : ANIM_LIE_TO_SIT_BED_RIGHTSIDE);
        step.m_Next = Symbol(POSTURE_SITTING_BED);
        break;
    }
    case POSTURE_LYING_COUCH:
        step.m_Anim = Symbol(ANIM_SLEEPCOUCH_TO_COUCHRELAX);
        step.m_Next = Symbol(POSTURE_RELAXING);
        break;
    // Relaxing lies between sitting and lying on a couch. Any wish other than lying leads back to
    // sitting, from where the next step goes on.
    case POSTURE_RELAXING:
        if (wanted == Symbol(POSTURE_LYING_COUCH)) {
            step.m_Anim = Symbol(ANIM_COUCHRELAX_TO_SLEEPCOUCH);
            step.m_Next = Symbol(POSTURE_LYING_COUCH);
        } else {
            step.m_Anim = Symbol(ANIM_RELAX_COUCH_TO_SIT);
            step.m_Next = Symbol(POSTURE_SITTING_CHAIR);
        }
        break;
    case POSTURE_SITTING_BED:
        if (wanted == Symbol(POSTURE_STANDING)) {
            step.m_Anim = Symbol(ANIM_SIT_BED_TO_STAND);
            m_Person.ReleasePostureObject();
            step.m_Next = Symbol(POSTURE_STANDING);
        } else if (wanted == Symbol(POSTURE_LYING_BED)) {
            // Without a target the person still ends up lying, but with no animation, and the side
            // flag stays as it was.
            if (target) {
                // The side comes from the person's facing relative to the bed's. Person 0 and bed
                // 1 give (0 - 1) modulo 4 = 3, the left side; person 1 and bed 0 give 1, the right
                // side.
                const bool left = PostureModulo4(m_Person.GetFacing(), target->GetFacing()) == 3;
                m_Person.SetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide, left);
                step.m_Anim = Symbol(left ? ANIM_SIT_BED_TO_LIE_LEFTSIDE : ANIM_SIT_BED_TO_LIE_RIGHTSIDE);
            }
            step.m_Next = Symbol(POSTURE_LYING_BED);
        }
        break;
    case POSTURE_SITTING_CHAIR:
        // Lying on a couch is reached through relaxing, so both wishes take the same step. Any
        // other wish makes the person stand up first.
        if (wanted == Symbol(POSTURE_RELAXING) || wanted == Symbol(POSTURE_LYING_COUCH)) {
            step.m_Anim = Symbol(ANIM_SIT_COUCH_TO_RELAX);
            step.m_Next = Symbol(POSTURE_RELAXING);
        } else if (!PostureStepStandUpFromChair(step)) {
            return;
        }
        break;
    case POSTURE_SITTING_FLOOR:
        step.m_Anim = Symbol(ANIM_SIT_TO_STAND);
        step.m_Next = Symbol(POSTURE_STANDING);
        break;
    case POSTURE_SITTING_TOILET:
        step.m_Anim = Symbol(ANIM_SIT_CHAIR_TO_STAND);
        step.m_Next = Symbol(POSTURE_STANDING);
        break;
    case POSTURE_STANDING:
        // A side left over from an earlier posture must not choose the animations of the next one;
        // the steps that need a side set it anew.
        m_Person.UnsetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide);
        if (!PostureStepFromStanding(step, target))
            return;
        break;
    // The helper mostly prepares the clothes and the held object and leaves m_Next alone, so the
    // step itself then comes from the table.
    case POSTURE_NAKED:
        if (!PostureStepDressing(step, target))
            return;
        break;
    case POSTURE_UP_HIGH:
        if (wanted == Symbol(POSTURE_STANDING) && !PostureStepGettingDown(step, target))
            return;
        break;
    // Leaving a kennel lets go of it here, while the animation and the next posture come from the
    // table.
    case POSTURE_KENNEL:
        if (wanted == Symbol(POSTURE_STANDING))
            m_Person.ReleasePostureObject();
        break;
    default:
        break;
    }

    // The order matters: the table is asked only if the code above left the posture unchanged, so
    // a step chosen in code wins over a table entry for the same change.
    if (step.m_Next == m_Person.m_Posture && !PostureStepFromTable(step)) {
        // Neither the furniture nor the table knows a way: the person takes
        // the posture at once, playing nothing.
        m_Person.m_Posture = m_Person.m_TargetPosture;
        return;
    }
    ApplyPostureStep(step, target);
}

// Fills the step from the posture table, and returns false without touching the step when the
// table has no usable entry. The caller then puts the person straight into the target posture.
bool ZebPostures::PostureStepFromTable(PostureStep& step) const
{
    // The same-sex test of a supporting person is between the person it
    // supports and that person's own partner.
    const ZebObject* flagsOf = &m_Person;
    const Action* action = m_Person.GetAction();
    ZebObject* arg1Person = m_Person.GetZebActionArg1ZebObject();
    // With the support flag the variation flags are read from the action partner of the person in
    // argument 1. If that person has no such partner, they are read from this person as usual.
    if (action && action->HasFlag(Action::SupportAction) && arg1Person) {
        if (ZebObject* supported = arg1Person->GetZebActionArg1ZebObject())
            flagsOf = supported;
    }
    const bool male = (flagsOf->GetAnimationVariationFlags(false) & 0x1492u) != 0;
    PostureData::PostureTransition transition;
    if (!PostureData::GetInstance()->ChangePosture(transition, m_Person.m_Posture, m_Person.m_TargetPosture, &m_Person,
                                                   male, arg1Person))
        return false;
    // A step that names no posture would leave the person nowhere.
    if (transition.m_EndPosture.IsEmpty())
        return false;
    // The step is written only after both checks have passed, so a failed lookup leaves no
    // half-filled step behind.
    step.m_Anim = transition.m_Anim;
    step.m_Next = transition.m_EndPosture;
    step.m_Event = transition.m_PostureEvent;
    step.m_AnimSynced = transition.m_AnimSynced;
    return true;
}

// Returns false when the phase has been failed, and the caller must then stop at once. True with
// m_Next unchanged means that the table has to supply the step, as for an infant put to bed, a
// kennel and the default case.
bool ZebPostures::PostureStepFromStanding(PostureStep& step, MapObject* target)
{
    const bool toddler = m_Person.IsType(Symbol(OBJECT_TODDLER));
    switch (int(m_Person.m_TargetPosture)) {
    case POSTURE_SITTING_FLOOR:
        step.m_Anim = Symbol(ANIM_STAND_TO_SIT);
        step.m_Next = Symbol(POSTURE_SITTING_FLOOR);
        return true;
    case POSTURE_SITTING_TOILET:
        step.m_Anim = Symbol(ANIM_STAND_TO_SIT_CHAIR);
        step.m_Next = Symbol(POSTURE_SITTING_TOILET);
        // The seat has to be taken before the person sits. When that fails, the animation and
        // posture already written to the step are dropped with it.
        if (!m_Person.OccupySpecialObject(m_Person.m_PostureLock, target, true)) {
            m_Person.FailZebPhase(true);
            return false;
        }
        return true;
    case POSTURE_SITTING_BED:
    case POSTURE_LYING_BED:
        // An infant takes no hold of the bed here and gets no animation from this code; the table
        // decides.
        if (m_Person.IsType(Symbol(OBJECT_INFANT)))
            return true;
        if (!m_Person.OccupySpecialObject(m_Person.m_PostureLock, target, true)) {
            m_Person.FailZebPhase(true);
            return false;
        }
        // Anyone but a toddler sits on the edge first, even when lying was asked for. The step
        // from sitting on the bed then does the lying down.
        if (!toddler) {
            step.m_Anim = Symbol(ANIM_STAND_TO_SIT_BED);
            step.m_Next = Symbol(POSTURE_SITTING_BED);
            return true;
        }
        if (!target) {
            step.m_Next = Symbol(POSTURE_SITTING_BED);
            return true;
        }
        // The turn must come before the comparison below, which reads the person's new facing.
        // Swapping the two would pick the wrong side.
        PostureTurnAround();
        // The bed's facing minus the person's: bed 0 and person 1 give 3, the left side, and bed 1
        // and person 0 give 1, the right. For 0 or 2 the toddler lies down without an animation.
        switch (PostureModulo4(target->GetFacing(), m_Person.GetFacing())) {
        case 3:
            m_Person.SetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide);
            step.m_Anim = Symbol(ANIM_TODDLER_GET_ON_BED_LEFT);
            break;
        case 1:
            m_Person.UnsetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide);
            step.m_Anim = Symbol(ANIM_TODDLER_GET_ON_BED_RIGHT);
            break;
        default:
            break;
        }
        step.m_Next = Symbol(POSTURE_LYING_BED);
        return true;
    case POSTURE_CROUCHING:
        step.m_Anim = Symbol(ANIM_STAND_TO_CROUCH);
        step.m_Next = Symbol(POSTURE_CROUCHING);
        return true;
    case POSTURE_SITTING_CHAIR:
    case POSTURE_RELAXING:
    case POSTURE_LYING_COUCH: {
        // Chairs insist on a target. The same lock is used for toilets, beds, perches and kennels,
        // so the person has one posture object at a time.
        if (!target || !m_Person.OccupySpecialObject(m_Person.m_PostureLock, target, true)) {
            m_Person.FailZebPhase(true);
            return false;
        }
        step.m_Next = Symbol(POSTURE_SITTING_CHAIR);
        step.m_Anim = Symbol(ANIM_STAND_TO_SIT_CHAIR);
        // Read after the seat has been taken, so it is the object now held. It is kept apart from
        // the target, and the vanity test below accepts either of them.
        MapObject* chair = m_Person.GetPostureObject();
        if (PostureIsCouch(target)) {
            if (!toddler)
                PostureTurnAround();
            return true;
        }
        if (PostureIsType(target, OBJECT_ABSTRACT_VANITY) || PostureIsType(chair, OBJECT_ABSTRACT_VANITY)) {
            // The same animation is also set as the synced one, so ApplyPostureStep starts it on
            // the target together with the person.
            step.m_Anim = Symbol(ANIM_USE_PRESENT_VANITY_INTRO);
            step.m_AnimSynced = step.m_Anim;
            return true;
        }
        // The side of -1 matters for picnic tables alone: there it counts as an odd side, so the
        // result is 3 or 1 from the difference in z.
        const int chairFacing = GetFacingForChairType(chair, -1, m_Person.m_PostureLock.m_Slot);
        // How far the chair's facing is from the person's, in quarter turns. Chair 2 and person 1
        // give 1, approached from the right; chair 0 and person 1 give 3, from the left. A result
        // of 2 means they face opposite ways, so the person turns round and keeps the plain
        // sitting animation.
        switch (PostureModulo4(chairFacing, m_Person.GetFacing())) {
        case 1:
            step.m_Anim = Symbol(ANIM_STAND_TO_SIT_FROM_RIGHT);
            return true;
        case 3:
            step.m_Anim = Symbol(ANIM_STAND_TO_SIT_FROM_LEFT);
            return true;
        case 2:
            if (!toddler)
                PostureTurnAround();
            return true;
        default:
            break;
        }
        // Behind the chair: round it on a free side when a table stands in
        // front of it.
        step.m_Anim = Symbol();
        if (chair) {
            const Point3 seat = chair->GetPos();
            // The offsets are one tile of 32 units, turned into the chair's own direction, so
            // front and the two sides hold for any chair facing.
            const Point3 front = PostureOffset(seat, Facing::GetFacingOffset(PostureVector3(0, 0, 32), chairFacing));
            const Point3 plusX = PostureOffset(seat, Facing::GetFacingOffset(PostureVector3(32, 0, 0), chairFacing));
            const Point3 minusX = PostureOffset(seat, Facing::GetFacingOffset(PostureVector3(-32, 0, 0), chairFacing));
            const ZebWorld* world = m_Person.GetZebWorld();
            if (PostureTableOnTile(m_Person, front)) {
                // Objects are ignored in these two tests. The first side that is free wins, so the
                // left animation is preferred when both are.
                if (PostureReachable(world, plusX, seat, true))
                    step.m_Anim = Symbol(ANIM_STAND_TO_SIT_BEHIND_FROM_LEFT);
                else if (PostureReachable(world, minusX, seat, true))
                    step.m_Anim = Symbol(ANIM_STAND_TO_SIT_BEHIND_FROM_RIGHT);
            }
        }
        if (step.m_Anim.IsEmpty()) {
            m_Person.FailZebPhase(false);
            return false;
        }
        return true;
    }
    case POSTURE_LYING_FLOOR:
        step.m_Anim = Symbol(ANIM_STAND_TO_LAY);
        step.m_Next = Symbol(POSTURE_LYING_FLOOR);
        return true;
    case POSTURE_UP_HIGH:
        step.m_Anim = Symbol(ANIM_CAT_JUMP_ON_CHAIR);
        step.m_Next = Symbol(POSTURE_UP_HIGH);
        if (target) {
            if (PostureIsType(target, OBJECT_ABSTRACT_BED))
                step.m_Anim = Symbol(ANIM_CAT_JUMP_ON_BED);
            // The jump works without a target too; the perch is held only when there is one, and
            // PostureStepGettingDown later reads that hold.
            m_Person.OccupySpecialObject(m_Person.m_PostureLock, target, true);
        }
        return true;
    case POSTURE_KENNEL:
        if (target)
            m_Person.OccupySpecialObject(m_Person.m_PostureLock, target, true);
        return true;
    case POSTURE_HUGGING:
    case POSTURE_KISSING: {
        step.m_Anim = Symbol(ANIM_SPINCHANGE);
        // Hugging and kissing pass through the naked posture. The spin change started here is what
        // ZebUpdateChangePosture watches in order to switch the model part-way through.
        step.m_Next = Symbol(POSTURE_NAKED);
        serialization::Object appearance = PostureAppearanceObject(m_Person);
        if (appearance.IsValid()) {
            // The type worn before is remembered so that PostureStepDressing can tell whether the
            // person was naked to begin with. If there is no current type, an older remembered one
            // is removed so that it cannot mislead that test.
            if (appearance.HasField("appearance_maz_type"))
                appearance.Set<int32_t>("previous_maz_type",
                                        int32_t(MAZDescription::GetMAZType(appearance, "appearance_maz_type")));
            else
                appearance.Unset("previous_maz_type");
        }
        return true;
    }
    default:
        return true;
    }
}

// Handles leaving the naked posture. It chooses a step itself only for a person who was naked
// beforehand; otherwise it prepares the model, the side and the held object, and leaves the next
// posture to the table.
bool ZebPostures::PostureStepDressing(PostureStep& step, MapObject* target)
{
    // Standing up from a naked posture, the person stands at once.
    const serialization::Object appearance = PostureAppearanceObject(m_Person);
    if (appearance.IsValid() && appearance.HasField("previous_maz_type") &&
        m_Person.m_TargetPosture == Symbol(POSTURE_STANDING) &&
        MAZDescription::GetMAZType(appearance, "previous_maz_type") == MAZDescription::Naked) {
        // This returns before the model is changed, so a person who was naked before stays so and
        // stands without an animation.
        step.m_Next = Symbol(POSTURE_STANDING);
        return true;
    }
    // The model wears what the posture asks for, unless it shows the person naked.
    if (m_Person.IsActive() && m_Person.GetModel() && m_Person.GetModel()->GetAppearanceState() != 3)
        SetPostureModel();
    // Into the bath: the side the person gets in from, and the bath held as the posture object.
    if (m_Person.m_TargetPosture == Symbol(POSTURE_BATH)) {
        // The side can be worked out only from a bath, so without a target the phase fails.
        if (!target) {
            m_Person.FailZebPhase(false);
            return false;
        }
        bool left = false;
        // For this pool the side comes from the slot the person occupies, slot 0 being the left.
        // For other baths it comes from the facings: bath 2 and person 1 give 1, the left side.
        if (target->IsType(Symbol("OBJECT_TODDLER_POOL_SC")))
            left = m_Person.GetOccupiedObject(target).m_Slot == 0;
        else
            left = PostureModulo4(target->GetFacing(), Facing::GetFacingDirFromFacingFull(m_Person.GetFacing())) == 1;
        m_Person.SetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide, left);
        // The bath is held as the posture object from here on, before the person is in it, and the
        // table then supplies the way in.
        m_Person.OccupySpecialObject(m_Person.m_PostureLock, target, true);
    } else if (m_Person.m_TargetPosture == Symbol(POSTURE_STANDING)) {
        // Out of a posture: a toddler turns round, and the posture object is let go.
        if (m_Person.IsType(Symbol(OBJECT_TODDLER)))
            PostureTurnAround();
        m_Person.ReleasePostureObject();
    }
    return true;
}

// Lets the person jump down only when facing the right way. False means that a turning phase was
// injected and no step was chosen; the posture and the target posture stay as they are.
bool ZebPostures::PostureStepGettingDown(PostureStep& step, MapObject* target)
{
    MapObject* perch = m_Person.GetPostureObject();
    if (perch) {
        const bool bed = PostureIsType(perch, OBJECT_ABSTRACT_BED);
        // On a bed the person must face as the interest point does, on anything else the opposite
        // way. The lock's slot says which point was used to get up.
        int pointFacing = perch->GetInterestPointFacing(m_Person.m_PostureLock.m_Slot);
        if (!bed)
            pointFacing = Facing::ReverseFacing(pointFacing);
        if (m_Person.GetFacing() == pointFacing) {
            // The target, when there is one, decides between the bed and the chair animation;
            // otherwise the perch does.
            const bool offBed = target ? PostureIsType(target, OBJECT_ABSTRACT_BED) : bed;
            step.m_Anim = Symbol(offBed ? ANIM_CAT_JUMP_OFF_BED : ANIM_CAT_JUMP_OFF_CHAIR);
            step.m_Next = Symbol(POSTURE_STANDING);
            if (target)
                m_Person.ReleasePostureObject();
            return true;
        }
    }
    // Facing the wrong way: turn first, then the step is chosen again.
    m_Person.InjectPhase(Symbol(PHASE_FACE_CUSTOM));
    return false;
}

// Finds where a seated person can stand up. The ways are tried in order: the chair's own interest
// point, the front, the left, the right, and last behind the chair. An animation that is already
// set marks a way as found and skips the later ones, except that a nearer right side may replace
// the left.
bool ZebPostures::PostureStepStandUpFromChair(PostureStep& step)
{
    step.m_Next = Symbol(POSTURE_STANDING);
    MapObject* chair = m_Person.GetPostureObject();
    // Without a chair the person simply stands, and the phase fails quietly.
    if (!chair) {
        // The posture is set directly because the caller returns on false and so applies no step.
        m_Person.m_Posture = Symbol(POSTURE_STANDING);
        m_Person.FailZebPhase(true);
        return false;
    }
    const bool toddler = m_Person.IsType(Symbol(OBJECT_TODDLER));
    // From a couch the person stands straight up.
    if (PostureIsCouch(chair)) {
        step.m_Anim = Symbol(ANIM_SIT_CHAIR_TO_STAND);
        return true;
    }
    // A chair at a table, desk or booth.
    const int point = m_Person.m_PostureLock.m_Slot;
    const bool desk = PostureIsType(chair, OBJECT_ABSTRACT_DESK);
    const bool picnic = PostureIsType(chair, OBJECT_ABSTRACT_PICNICTABLE);
    const bool booth = PostureIsClubBooth(chair);
    // The direction taken as the seat's front. A desk uses the reverse of its own facing, a picnic
    // table the person's facing, and a booth gives 3 for point 0 and 1 for point 1.
    int f = chair->GetFacing();
    // This distance is used for the left side alone, so beside a desk the person steps out two
    // tiles to the left but one to the right.
    float r = 32.0f;
    if (desk) {
        f = Facing::ReverseFacing(f);
        r = 64.0f;
    } else if (picnic) {
        f = m_Person.GetFacing();
    } else if (booth) {
        f = 3 - 2 * point;
    }
    const PostureVector3 left = Facing::GetFacingOffset(PostureVector3(-r, 0, 0), f);
    const PostureVector3 front = Facing::GetFacingOffset(PostureVector3(0, 0, 32), f);
    const PostureVector3 back = Facing::GetFacingOffset(PostureVector3(0, 0, -32), f);
    const PostureVector3 right = Facing::GetFacingOffset(PostureVector3(32, 0, 0), f);
    Point3 p = chair->GetPos();
    // Two base points are kept: p for the front, left and back tests and for placing the person,
    // and seat for testing the right side. They differ only at a desk.
    Point3 seat = p;
    // The objects handled below need a base other than their own position, so it is shifted by
    // kind and facing. Other chairs keep their position for both points.
    if (PostureIsType(chair, OBJECT_ABSTRACT_COMPUTER)) {
        if (f == 1)
            p.setZ(p.getZ() - 32.0f);
        else if (f == 0)
            p.setX(p.getX() - 32.0f);
        seat = p;
    } else if (desk) {
        // The facing here is the reversed one from above. Facing 2 needs no shift, and the seat
        // point then lies one tile on from p.
        if (f == 0)
            p = PostureOffset(p, PostureVector3(-32, 0, -32));
        else if (f == 1)
            p = PostureOffset(p, PostureVector3(0, 0, -32));
        else if (f == 3)
            p = PostureOffset(p, PostureVector3(-32, 0, 0));
        seat = PostureOffset(p, Facing::GetFacingOffsetWrong(PostureVector3(0, 0, 32), f));
    } else if (picnic) {
        const int dx = PostureWholeDifference(chair->GetPos().getX(), m_Person.GetPos().getX());
        const int dz = PostureWholeDifference(chair->GetPos().getZ(), m_Person.GetPos().getZ());
        // Flips one bit of the facing, a different one for odd and even: 0 becomes 1, 2 becomes 3,
        // 1 becomes 3 and 3 becomes 1. The offset from person to table is then turned by that
        // value.
        const int turned = f ^ ((f & 1) + 1);
        const int tx = Facing::GetFacingOffsetWrongX(dx, dz, turned);
        const int tz = Facing::GetFacingOffsetWrongZ(dx, dz, turned);
        // Odd and even facings swap the roles of x and z. The shifts are two tiles, and either,
        // both or neither may apply, depending on where the person sits relative to the table's
        // position.
        if (f & 1) {
            if (tz != 0)
                p.setX(p.getX() - 64.0f);
            if (tx > 0)
                p.setZ(p.getZ() - 64.0f);
        } else {
            if (tx != 0)
                p.setZ(p.getZ() - 64.0f);
            if (tz > 0)
                p.setX(p.getX() - 64.0f);
        }
        seat = p;
    } else if (booth) {
        // Point 0 moves the base one tile up in z and the other point one tile down, matching the
        // opposite facings the two points were given above.
        p.setZ(p.getZ() + (point == 0 ? 32.0f : -32.0f));
        seat = p;
    }

    const ZebWorld* world = m_Person.GetZebWorld();
    // A chair that places the person by its interest point stands the person there (a vanity with its own outro).
    const ObjectType* chairType = chair->GetTypeDefinition();
    if (chairType && chairType->GetExtraData<bool>("use_reposition_offset", false)) {
        // The person is moved before the animation is chosen. Both branches below set one, so none
        // of the searches that follow moves the person again.
        m_Person.RepositionFromInterestPoint(chair->GetRelativeInterestPoint(point),
                                             chair->GetInterestPointFacing(point), chair, false);
        if (PostureIsType(chair, OBJECT_ABSTRACT_VANITY)) {
            step.m_Anim = Symbol(ANIM_USE_PRESENT_VANITY_OUTRO);
            step.m_AnimSynced = step.m_Anim;
        } else {
            step.m_Anim = Symbol(ANIM_SIT_CHAIR_TO_STAND);
        }
    }
    // Otherwise in front of the chair, where the tile is free (a toddler turns round).
    if (step.m_Anim.IsEmpty() && PostureReachable(world, PostureOffset(p, front), p, false)) {
        // The person is not moved for this way; a toddler is just turned in place.
        step.m_Anim = Symbol(ANIM_SIT_CHAIR_TO_STAND);
        if (toddler)
            PostureTurnAround();
    }
    // Or to the chair's left.
    if (step.m_Anim.IsEmpty() && PostureReachable(world, PostureOffset(p, left), p, false)) {
        step.m_Anim = Symbol(ANIM_SIT_TO_STAND_FROM_LEFT);
        // The person is placed beside the chair before the animation starts, a quarter turn from
        // the chair's direction: direction 0 gives 3.
        PosturePlace(PostureOffset(p, left), (f + 3) % 4);
    }
    // The right side wins over the left when it is the nearer one.
    const bool leftFarther = step.m_Anim == Symbol(ANIM_SIT_TO_STAND_FROM_LEFT) &&
                             PostureDistanceSquared(PostureOffset(p, left), chair->GetPos()) >
                                 PostureDistanceSquared(PostureOffset(seat, right), chair->GetPos());
    // If the right side cannot be reached, a left side already chosen stands. If it can, the
    // placement below overrides the one made for the left.
    if ((step.m_Anim.IsEmpty() || leftFarther) &&
        PostureReachable(world, PostureOffset(seat, right), seat, false)) {
        step.m_Anim = Symbol(ANIM_SIT_TO_STAND_FROM_RIGHT);
        PosturePlace(PostureOffset(p, right), (f + 1) % 4);
    }
    // Or behind, with a table in front: out from the side that is clear.
    if (step.m_Anim.IsEmpty() && PostureReachable(world, PostureOffset(p, back), p, false) &&
        PostureTableOnTile(m_Person, PostureOffset(p, front))) {
        // Objects are ignored for the sides but not for the tile behind, where the person will
        // stand. The animation is named for the side opposite the clear one.
        if (PostureReachable(world, PostureOffset(p, left), p, true))
            step.m_Anim = Symbol(ANIM_SIT_TO_STAND_BEHIND_FROM_RIGHT);
        else if (PostureReachable(world, PostureOffset(p, right), p, true))
            step.m_Anim = Symbol(ANIM_SIT_TO_STAND_BEHIND_FROM_LEFT);
        // The person is moved behind the chair only once an animation is found, keeping the
        // chair's direction.
        if (!step.m_Anim.IsEmpty())
            PosturePlace(PostureOffset(p, back), f);
    }
    // With no way found the animation stays empty, but the step still leads to standing and the
    // person is not moved.
    return true;
}

// Carries out a chosen step: the room's list, then the posture, then its event, then the
// animations. The posture is changed as the animation starts, not when it ends, so the rest of the
// code already sees the new one while it plays.
void ZebPostures::ApplyPostureStep(const PostureStep& step, MapObject* target)
{
    const Symbol lyingBed(POSTURE_LYING_BED);
    // The room must be handled before the posture is overwritten, because the test compares the
    // old posture with the new one. Moving between two other postures leaves the list alone.
    if (const std::shared_ptr<Room> room = m_Person.GetRoom()) {
        // Someone lying in bed does not keep the room's lights on.
        if (step.m_Next == lyingBed && m_Person.m_Posture != lyingBed)
            room->RemoveZeb(&m_Person);
        else if (m_Person.m_Posture == lyingBed && step.m_Next != lyingBed)
            room->AddZeb(&m_Person);
    }
    m_Person.m_Posture = step.m_Next;
    ProcessPostureEvent(step.m_Event);
    // The loop flag of an earlier animation is cleared first, because a step's animation has to
    // come to an end before the next step is chosen.
    m_Person.UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
    m_Person.SetAnimation(ZebObject::Animation{step.m_Anim, false}, false);
    // An update with no time passing puts the new animation on the model at once instead of in the
    // next frame.
    m_Person.UpdateAnim3D(0);
    if (!step.m_AnimSynced.IsEmpty() && target) {
        target->UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
        // The slot the person occupies goes into the renaming, so the target plays the variant for
        // that slot.
        const int slot = m_Person.GetOccupiedObject(target).m_Slot;
        target->SetAnim3D(m_Person.RenameAnimationForVanity(step.m_AnimSynced, slot), true);
    }
}

// ---- Per frame ----

void ZebPostures::ZebUpdateChangePosture(int frameMS)
{
    // The animation advances first, so the tests below see this frame's time and a step that ends
    // now is followed by the next one without a lost frame.
    m_Person.UpdateAnim3D(frameMS);
    AnimPlayer3D* player = m_Person.GetModel() ? m_Person.GetModel()->GetAnimPlayer() : nullptr;
    // A second into the spin change, the posture's clothes go on.
    if (m_Person.m_CurrentAnim == Symbol(ANIM_SPINCHANGE) && player && player->GetAnimTime() >= 1000 &&
        !m_Person.GetRuntimeFlag(ZebObject::kRuntimeFlagSpinChangeSwitched)) {
        // The flag makes the switch happen once; without it the model would be rebuilt in every
        // later frame of the spin.
        m_Person.SetRuntimeFlag(ZebObject::kRuntimeFlagSpinChangeSwitched);
        // The posture was already changed when the spin began, so this dresses the person for the
        // new posture and not the old one.
        SetPostureModel();
    }
    // A step's animation plays once; a loop still running is what the
    // person did before the step, which is not waited for.
    if (m_Person.IsAnimating3D() && !(player && (player->m_StateFlags & AnimPlayer3D::FLAG_LOOP)))
        return;
    // A pet out of its kennel turns round, one off a bed or a chair stands on the floor; both idle.
    if (m_Person.m_CurrentAnim == Symbol(ANIM_EXIT_KENNEL)) {
        // The turn is made after the exit animation has finished, so it does not disturb the
        // movement while it plays.
        PosturePlace(m_Person.GetPos(), Facing::ReverseFacing(m_Person.GetFacing()));
        m_Person.SetAnimation(ZebObject::Animation{Symbol(ANIM_IDLE), true}, false);
    } else if (m_Person.m_CurrentAnim == Symbol(ANIM_CAT_JUMP_OFF_BED) ||
               m_Person.m_CurrentAnim == Symbol(ANIM_CAT_JUMP_OFF_CHAIR)) {
        // The position is corrected once the jump has ended; doing it earlier would shift the
        // person in mid-air.
        m_Person.RepositionForUpHigh();
        m_Person.SetAnimation(ZebObject::Animation{Symbol(ANIM_IDLE), true}, false);
    }
    // The path-finding footprint, none while out of sight in a bath, a bed or a shower.
    const bool hidden = m_Person.m_Posture == Symbol(POSTURE_BATH) || m_Person.m_Posture == Symbol(POSTURE_LYING_BED) ||
                        m_Person.m_Posture == Symbol(POSTURE_SHOWER);
    // This uses the posture just reached, before the next step below may change it, so the
    // footprint is also right between two steps.
    m_Person.ApplyPathfindOccupiedFootprint(!hidden);
    // The target posture reached ends the phase; otherwise the next step.
    if (m_Person.m_Posture == m_Person.m_TargetPosture) {
        // Ending here covers the shortcuts too: a posture set directly to the target, by the step
        // limit or for want of a table entry, is noticed at this test.
        m_Steps = 0;
        m_Person.EndZebPhase();
    } else {
        m_Person.ZebStateTransitionChangePosture();
    }
}

// Keeps the action's first argument pointing at a person while waiting. If it holds some other
// object, it is replaced by the child named in the action data.
void ZebPostures::ZebUpdateWaitForPosture(int frameMS)
{
    ISceneGame* const scene = m_Person.GetScene();
    m_Person.UpdateAnim3D(frameMS);
    ActionData* data = m_Person.GetCurrentActionData();
    MapObject* target = m_Person.GetZebActionArg1();
    if (!data || !target || target->IsType(Symbol(OBJECT_ABSTRACT_CHILD)) ||
        target->IsType(Symbol(OBJECT_ABSTRACT_ZEB)))
        return;
    // Without a scene the argument becomes null, and later frames then return early at the test
    // above.
    m_Person.SetZebActionArg1(scene ? scene->FindChildZeb(data->m_Arg4) : nullptr);
}

// ---- Posture events, the posture model, seats ----

void ZebPostures::ProcessPostureEvent(const Symbol& event)
{
    // The target can be null for any event. An empty event, which steps chosen in code carry,
    // matches no case and does nothing.
    MapObject* target = m_Person.GetZebActionArg1();
    switch (int(event)) {
    case POSTUREEVENT_SHOWER_START:
        if (target)
            target->ShowerStart();
        break;
    case POSTUREEVENT_SHOWER_END:
        if (target)
            target->ShowerEnd();
        // The hold on the shower is given up even when there is no target any more.
        m_Person.ReleasePostureObject();
        break;
    case POSTUREEVENT_PARKTOILET_START:
        if (target) {
            target->ShowerClose();
            // Only z changes: the person is put 32 units below the toilet's z, so a toilet at 320
            // puts the person at 288. The x, the height and the facing are kept.
            const Point3 position = m_Person.GetPos();
            m_Person.Reposition(Point3(position.getX(), position.getY(), target->GetPos().getZ() - 32.0f),
                                m_Person.GetFacing());
        }
        break;
    case POSTUREEVENT_PARKTOILET_END: {
        // One tile of 32 units along the person's negative x axis, turned by the facing, which
        // itself stays the same.
        const PostureVector3 back = 32.0f * Facing::GetFacingOffsetWrong(PostureVector3(-1, 0, 0), m_Person.GetFacing());
        m_Person.Reposition(PostureOffset(m_Person.GetPos(), back), m_Person.GetFacing());
        break;
    }
    default:
        break;
    }
}

// Dresses the model for the posture the person is in now, so the posture must be set first.
void ZebPostures::SetPostureModel()
{
    ZebRecord* const record = m_Person.GetZebRecord();
    const int posture = int(m_Person.m_Posture);
    // Hugging and kissing share the naked model, so going on from the naked posture to either does
    // not change the look.
    if (posture == POSTURE_NAKED || posture == POSTURE_KISSING || posture == POSTURE_HUGGING) {
        m_Person.MakeModelNaked();
    } else if (posture == POSTURE_COSTUME) {
        m_Person.ApplyCostume();
    } else if (!std::strstr(m_Person.m_Posture.c_str(), "KARATE")) {
        // A posture with KARATE in its name skips this branch and keeps whatever the model wears.
        // The others go back to the default clothes, and the work clothes mark is cleared even
        // without a model or a record.
        if (m_Person.GetModel() && record)
            m_Person.GetModel()->ModifyZeb(record->GetMAZDescription(MAZDescription::Default), 0);
        m_Person.SetWearingWorkClothes(false);
    }
    // Runs for all postures: the effects are removed and the buff effects put back, so that they
    // belong to the model as it is now.
    m_Person.RemoveAllParticleFx();
    m_Person.ReapplyBuffFX();
}

void ZebPostures::RepositionForChairSitting()
{
    MapObject* chair = m_Person.GetPostureObject();
    // Without a chair the phase fails.
    if (!chair) {
        m_Person.FailZebPhase(false);
        return;
    }
    const int point = m_Person.m_PostureLock.m_Slot;
    const int pointFacing = chair->GetInterestPointFacing(point);
    // A chair that places the person by its interest point does so.
    if (m_Person.RepositionFromInterestPoint(chair->GetRelativeInterestPoint(point), pointFacing, chair, true))
        return;
    // Otherwise an offset from the seat, in tiles, by the kind of chair and the side.
    const Point3 seat = chair->GetInterestPoint(point);
    // The chair's own facing is passed as the side, so for a picnic table its parity chooses
    // whether x or z is compared.
    const int f = GetFacingForChairType(chair, chair->GetFacing(), point);
    int x = 0;
    int z = 0;
    if (PostureIsType(chair, OBJECT_ABSTRACT_PICNICTABLE)) {
        // The row depends on whether the table lies at least one unit further in x than the
        // person, the column on the facing and the sign of the z difference. With dx 32, dz 0 and
        // f 0, row 0 and column 1 give z = -1; with dz 32 the column is 0 and z = 1.
        static constexpr int kPicnicSides[2][2] = {{1, -1}, {-1, 1}};
        const int dx = PostureWholeDifference(chair->GetPos().getX(), m_Person.GetPos().getX());
        const int dz = PostureWholeDifference(chair->GetPos().getZ(), m_Person.GetPos().getZ());
        const int row = dx < 1 ? 1 : 0;
        const int column = ((f ^ int(dz > 0)) % 2 == 0) ? 1 : 0;
        x = 1;
        z = kPicnicSides[row][column];
    } else if (PostureIsClubBooth(chair)) {
        x = 1;
        // Point 0 gives 1 and point 1 gives -1, so the two sides of the booth mirror each other.
        z = 1 - 2 * point;
    } else {
        // The difference between the seat's facing and the point's. Seat 0 and point 1 give 3, an
        // offset of (1, 1); equal facings give two tiles straight on; opposite ones give none.
        switch (PostureModulo4(f, pointFacing)) {
        case 3:
            x = 1;
            z = 1;
            break;
        case 1:
            x = 1;
            z = -1;
            break;
        case 0:
            x = 2;
            break;
        default:
            break;
        }
    }
    // At a desk the point number is added as further tiles in z, on top of the offset chosen
    // above.
    if (PostureIsType(chair, OBJECT_ABSTRACT_DESK))
        z += point;
    // The person sits at the seat plus the offset, facing the chair's way (a toddler on a couch turned round).
    const PostureVector3 offset = 32.0f * Facing::GetFacingOffsetWrong(PostureVector3(float(x), 0, float(z)), f);
    PosturePlace(PostureOffset(seat, offset), f);
    if (m_Person.IsType(Symbol(OBJECT_TODDLER)) && PostureIsCouch(chair))
        PostureTurnAround();
}

// Gives the direction a person faces when seated, used both for sitting down and for placing the
// person. Picnic tables depend on where the person stands, booths on the interest point, and the
// rest on the object's own facing. A null chair gives 0.
int ZebPostures::GetFacingForChairType(MapObject* chair, int side, int interestPoint) const
{
    if (!chair)
        return 0;
    if (chair->IsType(Symbol(OBJECT_ABSTRACT_PICNICTABLE))) {
        // Masking out the 2 tests for an odd side: 0 and 2 leave zero and compare x, while 1, 3
        // and -1 do not and compare z. Equal coordinates give 3 for z and 2 for x.
        if ((side & ~2) != 0)
            return PostureWholeDifference(chair->GetPos().getZ(), m_Person.GetPos().getZ()) <= 0 ? 3 : 1;
        return PostureWholeDifference(chair->GetPos().getX(), m_Person.GetPos().getX()) > 0 ? 0 : 2;
    }
    if (chair->IsType(Symbol(OBJECT_ABSTRACT_DESK)))
        return Facing::ReverseFacing(chair->GetFacing());
    if (PostureIsClubBooth(chair))
        return 3 - 2 * interestPoint;
    return chair->GetFacing();
}


// ---- Helpers ----

void ZebPostures::PostureTurnAround() { PosturePlace(m_Person.GetPos(), Facing::ReverseFacing(m_Person.GetFacing())); }

void ZebPostures::PosturePlace(const Point3& point, int facing)
{
    // Reposition sets the facing, but the eased angle is a separate field. Setting it as well
    // makes the turn immediate; otherwise the model would swing round slowly while the posture
    // animation plays.
    m_Person.Reposition(point, facing);
    m_Person.m_FacingAngle = float(Facing::FacingToRotation(facing));
}

// ---- The person's posture operations ----

void ZebObject::PerformPhasePosture(const Phase& phase) { m_Postures->PerformPhasePosture(phase); }
// These forward to the person's posture object. The posture code itself goes through them when it
// takes the next step, so a change of behaviour here reaches that path as well.
void ZebObject::ZebStateTransitionChangePosture() { m_Postures->ZebStateTransitionChangePosture(); }
void ZebObject::ZebUpdateChangePosture(int frameMS) { m_Postures->ZebUpdateChangePosture(frameMS); }
void ZebObject::ZebUpdateWaitForPosture(int frameMS) { m_Postures->ZebUpdateWaitForPosture(frameMS); }
void ZebObject::ProcessPostureEvent(const Symbol& event) { m_Postures->ProcessPostureEvent(event); }
void ZebObject::SetPostureModel() { m_Postures->SetPostureModel(); }
void ZebObject::RepositionForChairSitting() { m_Postures->RepositionForChairSitting(); }

} // namespace qf::app
