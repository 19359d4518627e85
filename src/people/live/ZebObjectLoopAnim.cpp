// Loop, random and feedback animations in their stages, animation triggers
// and voices. Neutral until the animation work: the states do nothing and
// a loop has the phase's own animation.
#include "people/live/ZebObject.h"

#include "definitions/Phase.h"

namespace qf::app {

// Answers the loop, random and feedback animation calls with fixed results. The methods that
// report success return false, the two that look up an animation hand back the one the phase
// names, and the others return at once. None of them reads or writes the person, so no call here
// depends on an earlier one.
bool ZebObject::BeginLoopAnim(const Symbol& anim, const Phase& phase)
{
    (void)anim;
    (void)phase;
    return false;
}

bool ZebObject::PlayNextLoopAnimStage(int stage)
{
    (void)stage;
    return false;
}

void ZebObject::ZebUpdateLoopAnim(int frameMS) { (void)frameMS; }
void ZebObject::LoopAnimStageStartSpecialCases(int stage) { (void)stage; }
void ZebObject::LoopAnimLoopEndSpecialCases() {}

// The result rests on the phase alone: stage 0 and stage 2, or two different sequence indexes,
// give the same animation.
Symbol ZebObject::LoopAnimGetAnimForStage(const Phase& phase, int stage, int sequenceIndex) const
{
    (void)stage;
    (void)sequenceIndex;
    return phase.GetAnim();
}

void ZebObject::BeginRandomAnim(const Symbol& anim, const Phase& phase)
{
    (void)anim;
    (void)phase;
}

void ZebObject::SetRandomAnim() {}

bool ZebObject::SetupRandomAnimPostures(const Symbol& posture, const Symbol& partnerPosture)
{
    (void)posture;
    (void)partnerPosture;
    return false;
}

void ZebObject::ZebUpdateRandomAnim(int frameMS) { (void)frameMS; }

void ZebObject::ZebFeedback(const Symbol& anim, TimeValue duration)
{
    (void)anim;
    (void)duration;
}

void ZebObject::ZebUpdateFeedback(int frameMS) { (void)frameMS; }
void ZebObject::CheckOneShotFeedback() {}

// The action is never read, so a null one gives the same answer as any other.
Symbol ZebObject::GetAnimationForFeedback(const Action* action, const Phase& phase) const
{
    (void)action;
    return phase.GetAnim();
}

void ZebObject::PlayDivingAnimations(const Symbol& medal) { (void)medal; }
void ZebObject::BeginVocalisation(const Symbol& sound) { (void)sound; }

void ZebObject::PlayZebbishSoundAction(const Symbol& action, bool unused)
{
    (void)action;
    (void)unused;
}

} // namespace qf::app
