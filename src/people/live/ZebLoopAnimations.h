// A person's animation phases: the loop phase's intro, loop repeated for
// the phase's time and outro, with its support and partner clips; the
// random-animation phase's variations, kept in step with a partner; a
// feedback animation, timed or played once with its one-shot moments; the
// triggers that animation data fires while playing, and the person's
// voices. It keeps the loop's stages and counters and the random phase's
// choices; the clip playing, the feedback request and the voice waiting to
// play are the person's own fields.
#pragma once

#include "game/TimeValue.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qf::app {

class Action;
class ISceneGame;
class MapObject;
class Phase;
class RandomAnimComponent;
class ZebObject;

class ZebLoopAnimations {
public:
    // The stages of a loop animation (0 intro, 1 loop, 2 outro, 3 finished)
    // and their counters.
    struct LoopState {
        int32_t m_Stage = 0;
        int32_t m_Loops = 0;
        int32_t m_LoopsDone = 0;
        // Set by Interrupt and by a failing loop phase: the loop plays its
        // end stage at its next stage end.
        bool m_EndRequested = false;
        Symbol m_EndAnim;
        // 1-based index within a loop sequence, and the phase's sequence
        // count.
        int32_t m_SequenceIndex = 1;
        int32_t m_SequenceLength = -1;
        // Used for the support model's outro instead of the phase's when
        // set.
        Symbol m_ChosenSupportOutro;
    };

    // The person is reached through its public members only; the scene is
    // the person's own (null for a person outside a scene).
    ZebLoopAnimations(ZebObject& person, ISceneGame* scene);
    ~ZebLoopAnimations();
    ZebLoopAnimations(const ZebLoopAnimations&) = delete;
    ZebLoopAnimations& operator=(const ZebLoopAnimations&) = delete;

    // ---- The loop phase ----
    // Starts the intro; false when the start waits for a target still
    // turning to face.
    bool BeginLoopAnim(const Symbol& anim, const Phase& phase);
    // Plays the stage's clips on the person, its support and the support's
    // partner; false when it waits for a target still turning to face.
    bool PlayNextLoopAnimStage(int stage);
    void ZebUpdateLoopAnim(int frameMS);
    // What some actions do as a stage starts, and at the end of each loop.
    void LoopAnimStageStartSpecialCases(int stage);
    void LoopAnimLoopEndSpecialCases();
    Symbol LoopAnimGetAnimForStage(const Phase& phase, int stage, int sequenceIndex) const;
    // The names of a loop stage: the prefixed phase key, else the phase's
    // prefixed base name with the stage's ending, else (the person's loop
    // only) the phase's animation; a chosen outro wins.
    static Symbol LoopAnimGetAnimsImpl(const Phase& phase, int stage, int sequenceIndex, const char* prefix,
                                       const Symbol& chosen);
    static Symbol LoopAnimGetDefaultAnimForStage(int stage, const std::string& baseName, int sequenceIndex);
    // The loop's stages and counters, which the catch-up and an interrupt
    // also move on.
    LoopState& GetLoopState() { return m_Loop; }
    const LoopState& GetLoopState() const { return m_Loop; }

    // ---- The random-animation phase ----
    void BeginRandomAnim(const Symbol& anim, const Phase& phase);
    // Chooses and plays the next variation, the partner's with it.
    void SetRandomAnim();
    void ZebUpdateRandomAnim(int frameMS);
    // The phase's choices; null before the first random-animation phase and
    // after the phase machine forgets them.
    RandomAnimComponent* GetRandomAnim() const { return m_RandomAnim.get(); }
    void ResetRandomAnim();

    // ---- Feedback ----
    void ZebFeedback(const Symbol& anim, TimeValue duration);
    void ZebUpdateFeedback(int frameMS);
    // Passes the one-shot moment of the action's feedback clip once its
    // time has come.
    void CheckOneShotFeedback();
    Symbol GetAnimationForFeedback(const Action* action, const Phase& phase) const;
    void PlayDivingAnimations(const Symbol& medal);

    // ---- Triggers and voices ----
    // The person's part of a trigger, after the placed object's own.
    void OnAnimTrigger(const Symbol& trigger);
    void BeginVocalisation(const Symbol& sound);
    void PlaySound(const Symbol& sound);
    void PlayZebbishSoundAction(const Symbol& action, bool unused);

private:
    // The partner of a loop: by the saved id in "arg6", else the id "arg4".
    MapObject* LoopAnimPartner() const;
    // The random phase's choices, made on first use.
    RandomAnimComponent& RandomAnim();
    // True: wait for the postures first.
    bool SetupRandomAnimPostures(const Symbol& posture, const Symbol& partnerPosture);
    // Moves the person after an animation that carried it forward: to the
    // walkable point, or the tile centre, that many tiles in front.
    void MoveInFrontAfterAnim(int tiles, bool centre);

    ZebObject& m_Person;
    ISceneGame* m_Scene;
    LoopState m_Loop;
    std::unique_ptr<RandomAnimComponent> m_RandomAnim;
};

} // namespace qf::app
