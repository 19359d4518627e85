// A person's postures: sitting, lying and standing up through the steps of
// the posture database. Neutral until the posture work: no step is taken.
#include "people/live/ZebObject.h"

namespace qf::app {

void ZebObject::PerformPhasePosture(const Phase& phase) { (void)phase; }
void ZebObject::ZebStateTransitionChangePosture() {}
void ZebObject::ZebUpdateChangePosture(int frameMS) { (void)frameMS; }
void ZebObject::ZebUpdateWaitForPosture(int frameMS) { (void)frameMS; }
void ZebObject::ProcessPostureEvent(const Symbol& event) { (void)event; }
void ZebObject::SetPostureModel() {}
void ZebObject::RepositionForChairSitting() {}

int ZebObject::GetFacingForChairType(MapObject* chair, int side, int interestPoint) const
{
    (void)chair;
    (void)side;
    (void)interestPoint;
    return GetFacing();
}

} // namespace qf::app
