// A person's postures: the posture phases, the steps that take a person from
// one posture to another (the common furniture in code, everything else from
// the posture table), placing a seated person, and the posture events that
// work showers and park toilets. The posture and the target posture are the
// person's own fields; this keeps the steps of the change under way.
#pragma once

#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"

#include <cstdint>

namespace qf::app {

class MapObject;
class Phase;
class ZebObject;

class ZebPostures {
public:
    // A posture change that takes more steps than this has met a table
    // whose steps lead nowhere: the target posture is taken at once.
    static constexpr int kMaxPostureSteps = 32;

    // The person is reached through its public members only.
    explicit ZebPostures(ZebObject& person);

    // The set-up of the posture phases.
    void PerformPhasePosture(const Phase& phase);
    // One posture step.
    void ZebStateTransitionChangePosture();
    void ZebUpdateChangePosture(int frameMS);
    void ZebUpdateWaitForPosture(int frameMS);
    void ProcessPostureEvent(const Symbol& event);
    void SetPostureModel();
    void RepositionForChairSitting();
    // Steps taken in the posture change under way (since its phase began
    // or the last change ended).
    int32_t GetSteps() const { return m_Steps; }

private:
    // What one posture step plays and reaches.
    struct PostureStep {
        Symbol m_Anim;
        Symbol m_Next;
        Symbol m_Event;
        Symbol m_AnimSynced;
    };
    int GetFacingForChairType(MapObject* chair, int side, int interestPoint) const;
    // The fixed steps from standing, from undressed, getting down from up
    // high and standing up from a chair; false when the step stops (the
    // phase failed or a turn was injected).
    bool PostureStepFromStanding(PostureStep& step, MapObject* target);
    bool PostureStepDressing(PostureStep& step, MapObject* target);
    bool PostureStepGettingDown(PostureStep& step, MapObject* target);
    bool PostureStepStandUpFromChair(PostureStep& step);
    // The table's step; false when it has none.
    bool PostureStepFromTable(PostureStep& step) const;
    void ApplyPostureStep(const PostureStep& step, MapObject* target);
    // Turns to the reverse facing on the spot.
    void PostureTurnAround();
    // Moves to the point with the facing, the rotation following.
    void PosturePlace(const Vectormath::Aos::Point3& point, int facing);

    ZebObject& m_Person;
    int32_t m_Steps = 0;
};

} // namespace qf::app
