// How many sample values each kind of scene object reads for an animated
// property, so that the loader keeps only animation tracks and targets whose
// keyframe sequences supply at least that many.
#pragma once

namespace m3g {
class KeyframeSequence;
class Object3D;
} // namespace m3g

namespace qf {
namespace m3g {

// The values `object` reads from one sample of `property`; 0 when it
// ignores the property.
int AnimationPropertyComponentCount(const ::m3g::Object3D& object, int property);

// Whether samples of `sequence` hold every value `object` reads for
// `property`. A missing sequence feeds nothing, so it is always safe.
bool SequenceFeedsProperty(const ::m3g::Object3D& object, int property, const ::m3g::KeyframeSequence* sequence);

} // namespace m3g
} // namespace qf
