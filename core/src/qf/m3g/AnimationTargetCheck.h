// The loader keeps only animation tracks and targets whose keyframe
// sequences supply every value their object reads per sample.
#pragma once

namespace m3g {
class KeyframeSequence;
class Object3D;
} // namespace m3g

namespace qf {
namespace m3g {

// Whether samples of `sequence` hold every value `object` reads for
// `property`. A missing sequence feeds nothing, so it is always safe.
bool SequenceFeedsProperty(const ::m3g::Object3D& object, int property, const ::m3g::KeyframeSequence* sequence);

} // namespace m3g
} // namespace qf
