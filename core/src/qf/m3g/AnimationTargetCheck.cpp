// Whether a keyframe sequence holds every value its animated object reads
// per sample; the objects themselves say how many that is.
#include "qf/m3g/AnimationTargetCheck.h"

#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Object3D.h"

namespace qf {
namespace m3g {

bool SequenceFeedsProperty(const ::m3g::Object3D& object, int property, const ::m3g::KeyframeSequence* sequence)
{
    if (!sequence)
        return true;
    return sequence->GetComponentCount() >= object.GetAnimationPropertyComponentCount(property);
}

} // namespace m3g
} // namespace qf
