// Assembles models from loaded scene parts: merges skinned meshes that share
// a skeleton, joins vertex and index data, quantises float vertices to 16
// bits, merges group trees by name and moves or unshares animation.
#pragma once

#include "qf/Memory.h"
#include "qf/String.h"
#include "qf/vnstl.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>

namespace m3g {
class Group;
class IndexBuffer;
class Node;
class Object3D;
class SkinnedMesh;
class VertexArray;
class VertexBuffer;
} // namespace m3g

namespace qf {
namespace m3g {
namespace MeshUtil {

struct BoneNameHash {
    size_t operator()(const CString& name) const;
};

// Bone name -> palette slot.
using BoneNameMap = vnstl::hash_map<CString, uint8_t, BoneNameHash>;
// One entry per palette slot of a source mesh: the target's slot, or 0xFF.
using BoneRemapTable = vnstl::vector<char, qf::VNSTLAllocator>;

// The slot that GetBoneMap gives a bone the target does not have.
constexpr uint8_t s_NoBone = 0xFF;

// Gives every object under `root` (and the appearances of its meshes) its
// own copies of its animation tracks. Controllers shared by tracks of the
// tree stay shared: each gets one copy, shared by the copied tracks.
void DuplicateAnimationTracks(::m3g::Object3D& root);

// Appends the source's animation targets to the destination's group (same
// object, property, sequence and skip count, in order) and removes the
// source's group; the clip tables stay where they are. Nothing happens when
// the source has no group or both are the same node.
void MoveAnimationGroup(::m3g::Node& destination, ::m3g::Node& source);

// The palette slots of the mesh's bones by name, in palette order. Slots
// without a node and slots beyond 254 (which an 8-bit slot with the 0xFF
// marker cannot name) are left out; of two bones with one name the first
// slot is kept.
BoneNameMap GetBoneNameMap(const boost::intrusive_ptr<::m3g::SkinnedMesh>& mesh);

// For each palette slot of the source, the target's slot of the bone with
// the same name, or 0xFF when the target has none. Empty when either is null.
BoneRemapTable GetBoneMap(const boost::intrusive_ptr<::m3g::SkinnedMesh>& target,
                          const boost::intrusive_ptr<::m3g::SkinnedMesh>& source);

// Quantises an array of 2 or 3 components into a new 16-bit array and
// writes the scale and the x, y, z bias (z 0 for 2 components) that decode
// it to `scaleBias`. An array without vertices is returned as it is and
// nothing is written. Null for a null array or another component count.
boost::intrusive_ptr<::m3g::VertexArray> BoxFit(::m3g::VertexArray* array, float* scaleBias);

// Merges the source's children into the destination: a named group child
// meets the destination's group child of the same name and the two merge;
// every other child is duplicated under the destination.
void MergeGroups(const boost::intrusive_ptr<::m3g::Group>& destination,
                 const boost::intrusive_ptr<::m3g::Group>& source);

// A buffer of the shared primitive type holding the first's indices and then
// the second's (no offset), with both buffers' index ranges joined where
// they overlap or touch. Null unless both hold explicit indices without
// strip lengths and have the same primitive type.
boost::intrusive_ptr<::m3g::IndexBuffer> ConcatIndexBuffers(const boost::intrusive_ptr<::m3g::IndexBuffer>& first,
                                                            const boost::intrusive_ptr<::m3g::IndexBuffer>& second);

// A triangle list of the buffer's indices plus `offset` (strips are collapsed
// into triangles; a list of another primitive type keeps its type), with
// its ranges computed. Null for a null buffer, strips of lines or points, or
// an index that leaves 0 to 65535.
boost::intrusive_ptr<::m3g::IndexBuffer>
DuplicateOffsetIndexBuffer(const boost::intrusive_ptr<::m3g::IndexBuffer>& buffer, int offset);

// The first's vertices followed by the second's, byte for byte. Null unless
// both have the same component count and type.
boost::intrusive_ptr<::m3g::VertexArray> ConcatVertexArrays(const boost::intrusive_ptr<::m3g::VertexArray>& first,
                                                            const boost::intrusive_ptr<::m3g::VertexArray>& second);

// Bone indices: a byte array of the first's bytes followed by the second's,
// each replaced by the table's entry for it. Null unless both are byte
// arrays of one component count, and every byte of the second names a table
// entry that is a slot (0 to 127): the result never names a missing bone.
boost::intrusive_ptr<::m3g::VertexArray> ConcatVertexArrays(const boost::intrusive_ptr<::m3g::VertexArray>& first,
                                                            const boost::intrusive_ptr<::m3g::VertexArray>& second,
                                                            const BoneRemapTable& table);

// A float array of both arrays' values with each one's scale and bias
// (ApplyScaleAndBias) applied. Null unless both have the same component count.
boost::intrusive_ptr<::m3g::VertexArray> ConcatVertexArrays(const boost::intrusive_ptr<::m3g::VertexArray>& first,
                                                            const float* firstScaleBias,
                                                            const boost::intrusive_ptr<::m3g::VertexArray>& second,
                                                            const float* secondScaleBias);

// Writes every vertex of the array as floats to `out`, the first three
// components c (fewer when there are fewer) as scale * c + bias[c], from
// `scaleBias` = scale, bias x, bias y, bias z.
void ApplyScaleAndBias(float* out, const boost::intrusive_ptr<::m3g::VertexArray>& array, const float* scaleBias);

// A new vertex buffer of both buffers' vertices: positions and the texture
// units both have, decoded to floats (scale 1, bias 0); bone indices
// (through `remap` when given) and weights, and normals, when both have
// them. Null when either lacks positions or an array pair cannot be joined.
boost::intrusive_ptr<::m3g::VertexBuffer> ConcatVertexBuffers(const boost::intrusive_ptr<::m3g::VertexBuffer>& first,
                                                              const boost::intrusive_ptr<::m3g::VertexBuffer>& second,
                                                              const BoneRemapTable* remap);

// Folds the source into the target: the vertices are joined, the bone
// indices remapped by name onto the target's palette, the source's submeshes
// duplicated onto the joined vertices and its skeleton merged into the
// target's. With `boxFit` the joined positions and texture unit 0 are
// quantised to 16 bits. Returns the target; null, with the target
// unchanged, when the meshes cannot be joined (a bone the target's palette
// lacks, vertices without bones, positions or texture coordinates to fit,
// or more vertices than 16-bit indices reach).
boost::intrusive_ptr<::m3g::SkinnedMesh> MergeSkinnedMeshes(const boost::intrusive_ptr<::m3g::SkinnedMesh>& target,
                                                            const boost::intrusive_ptr<::m3g::SkinnedMesh>& source,
                                                            bool boxFit);

} // namespace MeshUtil
} // namespace m3g
} // namespace qf
