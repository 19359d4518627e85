// Writes a scene graph as a scene file in the engine's record layouts.
#include "SceneGraphWriter.h"

#include "ByteWriter.h"

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/TriangleStripArray.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "qf/m3g/SceneFileFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zm3g {

namespace {

using UserParameters = std::vector<std::pair<uint32_t, std::vector<uint8_t>>>;

// Encodes floats through ByteWriter, so that a user parameter's value has the same byte form as
// floats written straight into a record.
std::vector<uint8_t> FloatBytes(const float* values, int count)
{
    ByteWriter out;
    out.Floats(values, count);
    return out.Get();
}

bool IsIdentity(const float* rowMajor)
{
    // Elements 0, 5, 10 and 15 are the diagonal, hence the test on i % 5. The comparison is exact:
    // a matrix that is off by rounding counts as general and is stored in full.
    for (int i = 0; i < 16; ++i) {
        if (rowMajor[i] != ((i % 5 == 0) ? 1.0f : 0.0f))
            return false;
    }
    return true;
}

// The record types that stand for a scene class in the file.
enum RecordType : uint8_t {
    // These numbers serve twice: WriteRecord compares them with the object's class ID, and the
    // record writers store them as the record type. The last three are not matched against class
    // IDs; the index buffer and submesh writers choose them from the object's content.
    kAnimationController = 1,
    kAnimationTrack = 2,
    kAppearance = 3,
    kCamera = 5,
    kCompositingMode = 6,
    kPolygonMode = 8,
    kGroup = 9,
    kImage2D = 10,
    kTriangleStripArray = 11,
    kMesh = 14,
    kSkinnedMesh = 16,
    kTexture2D = 17,
    kKeyframeSequence = 19,
    kVertexArray = 20,
    kVertexBuffer = 21,
    kWorld = 22,
    kSubmesh = 100,
    kTriangleList = 101,
    kMorphSubmesh = 102,
    kLevelOfDetailSubmesh = 103,
};

// Plain index buffers have a class of their own but no record type: they are
// written as triangle lists or strips.
constexpr int kIndexBufferClassID = 27;

// Keyframe encodings.
constexpr int kFloatKeyframes = 0;
// Each component is stored as a 16-bit fraction of its own range, with the ranges written ahead of
// the keyframes.
constexpr int kScaleBiasedKeyframes = 2;

constexpr uint8_t kSmoothShading = 165;
// The vertex count field of a vertex array record is 16 bits wide.
constexpr int kMaxVertexCount = 65535;
// Texture coordinate arrays a vertex buffer record holds.
constexpr int kStoredTextureUnits = 2;

} // namespace

// The framing options go to the file writer, while m_Options keeps its own copy, because the
// identifier also decides which fields WriteNodePart writes.
SceneGraphWriter::SceneGraphWriter(const GraphOptions& options) : m_Options(options), m_File(options.m_File) {}

void SceneGraphWriter::SetKeyframes(const m3g::KeyframeSequence* sequence, const KeyframeData& data)
{
    // Records are laid out during AddRoot, so the data must be set before the first root that
    // reaches this sequence. A second call for the same sequence replaces the first.
    m_Keyframes[sequence] = data;
}

void SceneGraphWriter::SetExternalImageName(const m3g::Image2D* image, const std::string& name)
{
    // The name becomes a user parameter of the image's record. It does not replace the format,
    // size and pixel fields, which are still written. Like the other setters, it has no effect on
    // a record that is already laid out.
    m_ExternalNames[image] = name;
}

void SceneGraphWriter::SetImageData(const m3g::Image2D* image, const std::vector<uint8_t>& pixels,
                                    const std::vector<uint8_t>& palette)
{
    // Data given here takes precedence over the image's own pixels, and it is the only way to
    // store an immutable image whose format is neither plain nor compressed. For mutable images it
    // is not used, since their records carry no pixels.
    m_ImageData[image] = {pixels, palette};
}

void SceneGraphWriter::AddUserParameter(const m3g::Object3D* object, uint32_t id, const std::vector<uint8_t>& value)
{
    // Values add up rather than replace each other: two calls with the same ID give two
    // parameters, written in call order after the name and the engine's own parameters.
    m_UserParameters[object].emplace_back(id, value);
}

bool SceneGraphWriter::Fail(const std::string& message)
{
    // Only the first message is kept, because later failures are often consequences of it. The
    // constant false lets a record writer report and leave in one statement.
    if (m_Error.empty())
        m_Error = message;
    return false;
}

bool SceneGraphWriter::AddRoot(m3g::Object3D* root)
{
    if (!root)
        return Fail("null root");
    // A root that an earlier root already reached keeps its number and adds no record. Errors are
    // sticky: after one failure this and later calls return false and Write gives an empty file.
    Index(root);
    return m_Error.empty();
}

uint32_t SceneGraphWriter::GetIndex(const m3g::Object3D* object) const
{
    auto found = m_Indexes.find(object);
    // 0 means that no record was written for the object. Record numbers start at 1, so the same 0
    // works as the null reference inside records.
    return found == m_Indexes.end() ? 0 : found->second;
}

std::vector<uint8_t> SceneGraphWriter::Write() const
{
    if (!m_Error.empty())
        return {};
    return m_File.Write();
}

uint32_t SceneGraphWriter::Index(m3g::Object3D* object)
{
    // A null object is a legal empty reference and gives 0 without an error. A failure gives 0
    // too, so the two are told apart by m_Error. After an error the rest of the walk collapses
    // quickly, because each further call returns here.
    if (!object || !m_Error.empty())
        return 0;
    // An object shared by several owners, such as an appearance used by two submeshes, is written
    // once, and each later reference reuses its number.
    if (uint32_t index = GetIndex(object))
        return index;
    if (m_InProgress.count(object)) {
        // A record can only name records before it.
        Fail("object '" + std::string(object->GetName().c_str()) + "' references itself through its references");
        return 0;
    }
    // The object stays in this set while its references are walked. Meeting it again before it has
    // a number means a cycle, which would otherwise recurse without end.
    m_InProgress.insert(object);
    Record record;
    const bool written = WriteRecord(object, record);
    m_InProgress.erase(object);
    // The part writers return nothing, and record writers can return true although a nested Index
    // call failed. m_Error therefore has to be checked as well, or a record with a false 0
    // reference would be added.
    if (!written || !m_Error.empty())
        return 0;
    // The number is taken only now, after the walk has added the objects this one refers to. With
    // a header, a group with one otherwise bare child gives the child 2 and the group 3.
    const uint32_t index = m_File.AddRecord(record);
    m_Indexes[object] = index;
    return index;
}

void SceneGraphWriter::WriteObject3DPart(ByteWriter& out, m3g::Object3D* object, const UserParameters& extra)
{
    // References first: they get their numbers before this record's fields
    // are laid out.
    std::vector<uint32_t> tracks;
    // Tracks are numbered inside this part, so a writer that wants other references to come
    // earlier in the file must index them before calling it.
    for (int i = 0; i < object->GetAnimationTrackCount(); ++i)
        tracks.push_back(Index(object->GetAnimationTrack(i)));

    UserParameters parameters;
    // The name travels as user parameter 0. An unnamed object gets no such parameter, rather than
    // one of zero length.
    if (!object->GetName().empty()) {
        const std::string name(object->GetName().c_str());
        parameters.emplace_back(0, std::vector<uint8_t>(name.begin(), name.end()));
    }
    parameters.insert(parameters.end(), extra.begin(), extra.end());
    auto given = m_UserParameters.find(object);
    if (given != m_UserParameters.end())
        parameters.insert(parameters.end(), given->second.begin(), given->second.end());

    out.I32(object->GetUserID());
    out.U32(static_cast<uint32_t>(tracks.size()));
    for (uint32_t track : tracks)
        out.U32(track);
    // The count covers all three sources: the name, `extra` and the caller's values. Each entry is
    // an ID, a byte size and the bytes; a size of 0 is valid and is used for parameters that count
    // by being present.
    out.U32(static_cast<uint32_t>(parameters.size()));
    for (const auto& [id, value] : parameters) {
        out.U32(id);
        out.U32(static_cast<uint32_t>(value.size()));
        out.Bytes(value);
    }
}

void SceneGraphWriter::WriteTransformablePart(ByteWriter& out, m3g::Object3D* object)
{
    auto* transformable = static_cast<m3g::Transformable*>(object);
    float translation[3];
    float scale[3];
    float quat[4];
    transformable->GetTranslation(translation);
    transformable->GetScale(scale);
    transformable->GetOrientationQuat(quat);
    // Rounding can leave the quaternion's w just outside -1 to 1, where acos would return NaN and
    // put it into the file.
    const float w = std::clamp(quat[3], -1.0f, 1.0f);
    // The quaternion holds the cosine of half the angle and the axis times its sine. For (0, 0,
    // 0.7071, 0.7071), `half` is 0.7854 and `s` is 0.7071, which gives the axis (0, 0, 1) and 90
    // degrees.
    const float half = std::acos(w);
    const float s = std::sin(half);
    float axis[3] = {0.0f, 0.0f, 1.0f};
    float degrees = 0.0f;
    // With a sine near zero the rotation is nothing or a full turn, and dividing by it would blow
    // up the axis. The defaults then stand: 0 degrees about z.
    if (std::fabs(s) > 1e-6f) {
        axis[0] = quat[0] / s;
        axis[1] = quat[1] / s;
        axis[2] = quat[2] / s;
        degrees = 2.0f * half * (180.0f / 3.14159265358979f);
    }
    // This flag announces the translation, scale and orientation fields. They are written even
    // when they hold default values.
    out.Bool(true);
    out.Floats(translation, 3);
    out.Floats(scale, 3);
    out.F32(degrees);
    out.Floats(axis, 3);

    m3g::Transform general;
    transformable->GetTransform(&general);
    float rows[16];
    general.Get(rows);
    // An identity matrix is left out: the flag is then false and 64 bytes are saved. The flag and
    // the matrix must stay under the same condition, or a reader would lose its place.
    out.Bool(!IsIdentity(rows));
    if (!IsIdentity(rows))
        out.Floats(rows, 16);
}

void SceneGraphWriter::WriteNodePart(ByteWriter& out, m3g::Object3D* object)
{
    auto* node = static_cast<m3g::Node*>(object);
    m3g::AnimationGroup* group = node->GetAnimationGroup();
    // The comparison relies on the order of the Identifier enumerators. For Standard and Version1
    // files the group is dropped without an error, and its targets are not indexed on its account.
    const bool withGroup = group && m_Options.m_File.m_Identifier >= Identifier::Version2;

    struct Target {
        int32_t m_Property;
        uint32_t m_Object;
        uint32_t m_Sequence;
        int32_t m_Skip;
    };
    std::vector<Target> targets;
    if (withGroup) {
        for (int i = 0; i < group->GetTargetCount(); ++i) {
            const m3g::AnimationGroup::Target& target = group->GetTarget(i);
            // Index would refuse this as well, since the node is still in progress, but with a
            // more general message. A target that is an ancestor still being written is caught
            // there instead.
            if (target.m_Object == object) {
                Fail("a node cannot animate itself through its own clips");
                return;
            }
            // Indexing here may add records to the file while `out` is partly filled. That does no
            // harm, because this node's own record is added only after it is complete.
            targets.push_back(
                {target.m_Property, Index(target.m_Object), Index(target.m_Sequence.get()), target.m_SkipCount});
        }
    }

    // The group block counts targets, clips and name lengths in 16 bits.
    if (withGroup) {
        // 32767 is the largest signed 16-bit value. The check comes before the block is written
        // because the I16 casts further down would otherwise cut the counts and name lengths
        // silently.
        bool fits = targets.size() <= 32767 && (!group->GetAnimationMap() || group->GetAnimationMap()->size() <= 32767);
        if (group->GetAnimationMap()) {
            for (const auto& clip : *group->GetAnimationMap())
                fits = fits && std::strlen(clip.first.c_str()) <= 32767;
        }
        if (!fits) {
            Fail("animation group too large for the file");
            return;
        }
    }

    WriteTransformablePart(out, object);
    out.Bool(node->GetRenderingEnable());
    out.Bool(true);
    // Alpha is stored as one byte, clamped first so that the cast cannot wrap. 0.5 gives 127.5,
    // which rounds to 128.
    out.U8(static_cast<uint8_t>(std::lround(std::clamp(node->GetAlphaFactor(), 0.0f, 1.0f) * 255.0f)));
    out.I32(node->GetScope());
    // The flag is written for each identifier. It is false both when the node has no group and
    // when the version cannot hold one, and the part then ends here.
    out.Bool(withGroup);
    if (!withGroup)
        return;
    out.I16(static_cast<int16_t>(targets.size()));
    for (const Target& target : targets) {
        out.I32(target.m_Property);
        out.U32(target.m_Object);
        out.U32(target.m_Sequence);
        // The skip count exists only in Version3 files. A Version2 target is 12 bytes long and a
        // Version3 target 16, so the field must follow the identifier exactly.
        if (m_Options.m_File.m_Identifier == Identifier::Version3)
            out.I32(target.m_Skip);
    }
    const auto& map = group->GetAnimationMap();
    // A group without a clip table is written with a count of 0, just like one with an empty
    // table.
    out.I16(static_cast<int16_t>(map ? map->size() : 0));
    if (map) {
        // In name order: the table's own order follows where the names were
        // interned, which would make the same scene differ between runs.
        std::vector<std::pair<std::string, m3g::Animation>> clips;
        // Names are copied into strings so that the sort compares their characters and not where
        // they are stored.
        for (const auto& [name, clip] : *map)
            clips.emplace_back(name.c_str(), clip);
        std::sort(clips.begin(), clips.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [text, clip] : clips) {
            out.I16(static_cast<int16_t>(text.size()));
            out.Text(text);
            out.I32(clip.m_Start);
            out.I32(clip.m_Duration);
            out.U8(static_cast<uint8_t>(clip.m_Flags));
        }
    }
}

void SceneGraphWriter::WriteGroupPart(ByteWriter& out, m3g::Object3D* object)
{
    auto* group = static_cast<m3g::Group*>(object);
    std::vector<uint32_t> children;
    // WriteGroupRecord and WriteWorldRecord have already indexed the children, so these calls just
    // look up the numbers. A failed or null child gives 0 and keeps its place in the list.
    for (int i = 0; i < group->GetChildCount(); ++i)
        children.push_back(Index(group->GetChild(i)));
    WriteNodePart(out, object);
    out.U32(static_cast<uint32_t>(children.size()));
    for (uint32_t child : children)
        out.U32(child);
}

void SceneGraphWriter::WriteMeshPart(ByteWriter& out, m3g::Object3D* object)
{
    auto* mesh = static_cast<m3g::Mesh*>(object);
    // Shared by plain and skinned meshes. The numbers are collected before WriteNodePart, so the
    // vertex buffer and submeshes come ahead of any clip targets that part indexes.
    const uint32_t vertexBuffer = Index(mesh->GetVertexBuffer());
    std::vector<uint32_t> submeshes;
    for (int i = 0; i < mesh->GetSubmeshCount(); ++i)
        submeshes.push_back(Index(mesh->GetSubmesh(i)));
    WriteNodePart(out, object);
    out.U32(vertexBuffer);
    out.U32(static_cast<uint32_t>(submeshes.size()));
    for (uint32_t submesh : submeshes)
        out.U32(submesh);
}

void SceneGraphWriter::WriteIndexPart(ByteWriter& out, m3g::Object3D* object)
{
    auto* buffer = static_cast<m3g::IndexBuffer*>(object);
    const midp::array<unsigned short>& indices = buffer->GetIndices();
    const int count = static_cast<int>(indices.Length());
    // An empty index array stands for consecutive vertices, so only the first index is stored. 255
    // takes encoding 1 and one byte, 300 takes encoding 2 and two bytes, and a negative value
    // falls through to encoding 0 with 32 bits.
    if (count == 0) {
        // Implicit indices from the first index, in the narrowest width.
        const int first = buffer->GetFirstIndex();
        if (!m_Options.m_WideIndices && first >= 0 && first < 256) {
            out.U8(1);
            out.U8(static_cast<uint8_t>(first));
        } else if (!m_Options.m_WideIndices && first >= 0 && first < 65536) {
            out.U8(2);
            out.U16(static_cast<uint16_t>(first));
        } else {
            out.U8(0);
            out.I32(first);
        }
        return;
    }
    // The largest index decides the width for the whole list: up to 255 all entries take one byte
    // (129), and from 256 on two bytes (130). The wide option forces four bytes (128) whatever the
    // values are.
    int largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max<int>(largest, indices[i]);
    const int encoding = m_Options.m_WideIndices ? 128 : (largest < 256 ? 129 : 130);
    out.U8(static_cast<uint8_t>(encoding));
    out.U32(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        if (encoding == 128)
            out.U32(indices[i]);
        else if (encoding == 129)
            out.U8(static_cast<uint8_t>(indices[i]));
        else
            out.U16(indices[i]);
    }
}

bool SceneGraphWriter::WriteRecord(m3g::Object3D* object, Record& record)
{
    // The record writers cast with static_cast, so this class ID is what makes their casts valid.
    // A new case must lead to a writer for exactly that class or a base of it.
    const int classID = object->GetM3GUniqueClassID();
    switch (classID) {
    case kAnimationController:
        return WriteAnimationControllerRecord(object, record);
    case kAnimationTrack:
        return WriteAnimationTrackRecord(object, record);
    case kAppearance:
        return WriteAppearanceRecord(object, record);
    case kCamera:
        return WriteCameraRecord(object, record);
    case kCompositingMode:
        return WriteCompositingModeRecord(object, record);
    case kPolygonMode:
        return WritePolygonModeRecord(object, record);
    case kGroup:
        return WriteGroupRecord(object, record);
    case kWorld:
        return WriteWorldRecord(object, record);
    case kImage2D:
        return WriteImage2DRecord(object, record);
    // Both classes share one writer, which chooses the strip or triangle list record type from the
    // buffer's content.
    case kTriangleStripArray:
    case kIndexBufferClassID:
        return WriteIndexBufferRecord(object, record);
    case kMesh:
        return WriteMeshRecord(object, record);
    case kSkinnedMesh:
        return WriteSkinnedMeshRecord(object, record);
    case kTexture2D:
        return WriteTexture2DRecord(object, record);
    case kKeyframeSequence:
        return WriteKeyframeSequenceRecord(object, record);
    case kVertexArray:
        return WriteVertexArrayRecord(object, record);
    case kVertexBuffer:
        return WriteVertexBufferRecord(object, record);
    case kSubmesh:
        return WriteSubmeshRecord(object, record);
    default:
        return Fail("objects of class " + std::to_string(classID) + " are not stored in scene files");
    }
}

bool SceneGraphWriter::WriteAnimationControllerRecord(m3g::Object3D* object, Record& record)
{
    auto* controller = static_cast<m3g::AnimationController*>(object);
    ByteWriter out;
    // This record has no references of its own beyond the animation tracks that the common part
    // indexes.
    WriteObject3DPart(out, object, {});
    out.F32(controller->GetSpeed());
    out.F32(controller->m_Weight);
    out.I32(controller->GetActiveIntervalStart());
    out.I32(controller->GetActiveIntervalEnd());
    out.F32(controller->GetRefSequenceTime());
    out.I32(controller->GetRefWorldTime());
    record = Record{kAnimationController, out.Get()};
    return true;
}

bool SceneGraphWriter::WriteAnimationTrackRecord(m3g::Object3D* object, Record& record)
{
    auto* track = static_cast<m3g::AnimationTrack*>(object);
    // The sequence needs data from SetKeyframes, or this call records an error that Index picks up
    // later. A track without a controller is stored with reference 0.
    const uint32_t sequence = Index(track->GetKeyframeSequence());
    const uint32_t controller = Index(track->GetController());
    ByteWriter out;
    WriteObject3DPart(out, object, {});
    out.U32(sequence);
    out.U32(controller);
    out.I32(track->GetTargetProperty());
    record = Record{kAnimationTrack, out.Get()};
    return true;
}

bool SceneGraphWriter::WriteAppearanceRecord(m3g::Object3D* object, Record& record)
{
    auto* appearance = static_cast<m3g::Appearance*>(object);
    // The loader never reads fog or material records.
    if (appearance->GetFog() || appearance->GetMaterial())
        return Fail("fog and materials are not stored in scene files");
    const uint32_t compositing = Index(appearance->GetCompositingMode());
    const uint32_t polygon = Index(appearance->GetPolygonMode());
    std::vector<uint32_t> textures;
    for (int unit = 0; unit < m3g::Appearance::s_TextureUnitCount; ++unit)
        textures.push_back(Index(appearance->GetTexture(unit)));
    // Empty units at the end are dropped, but gaps before a used unit stay, because the position
    // in the list is the unit number: {5, 0, 0} becomes {5}, while {0, 7} is kept whole.
    while (!textures.empty() && textures.back() == 0)
        textures.pop_back();

    // The appearance's engine values travel as user parameters.
    const m3g::Appearance defaults;
    UserParameters extra;
    if (appearance->GetLODBias() != defaults.GetLODBias()) {
        const float bias = appearance->GetLODBias();
        extra.emplace_back(qf::m3g::kParamLODBias, FloatBytes(&bias, 1));
    }
    float color[4];
    float defaultColor[4];
    appearance->GetColor(color);
    defaults.GetColor(defaultColor);
    if (!std::equal(color, color + 4, defaultColor))
        extra.emplace_back(qf::m3g::kParamColor, FloatBytes(color, 4));
    // The parameter's presence is the whole message, so its value has no bytes. An unlocked
    // appearance writes nothing.
    if (appearance->IsTintLocked())
        extra.emplace_back(qf::m3g::kParamTintLocked, std::vector<uint8_t>());

    ByteWriter out;
    WriteObject3DPart(out, object, extra);
    // The layer is signed and keeps its two's complement form in the byte: -1 is stored as 0xFF.
    out.U8(static_cast<uint8_t>(static_cast<int8_t>(appearance->GetLayer())));
    out.U32(compositing);
    out.U32(0); // fog
    out.U32(polygon);
    out.U32(0); // material
    out.U32(static_cast<uint32_t>(textures.size()));
    for (uint32_t texture : textures)
        out.U32(texture);
    record = Record{kAppearance, out.Get()};
    return true;
}

bool SceneGraphWriter::WriteCameraRecord(m3g::Object3D* object, Record& record)
{
    auto* camera = static_cast<m3g::Camera*>(object);
    ByteWriter out;
    WriteObject3DPart(out, object, {});
    WriteNodePart(out, object);
    float parameters[4] = {};
    // The returned type decides what follows: a generic projection stores its full matrix of 16
    // floats, the others the four parameters filled in here. The type byte comes first so that a
    // reader knows which length to expect.
    const int projection = camera->GetProjection(parameters);
    out.U8(static_cast<uint8_t>(projection));
    if (projection == m3g::Camera::GENERIC) {
        m3g::Transform matrix;
        camera->GetProjection(&matrix);
        float rows[16];
        matrix.Get(rows);
        out.Floats(rows, 16);
    } else {
        out.Floats(parameters, 4);
    }
    record = Record{kCamera, out.Get()};
    return true;
}

bool SceneGraphWriter::WriteCompositingModeRecord(m3g::Object3D* object, Record& record)
{
    auto* mode = static_cast<m3g::CompositingMode*>(object);
    ByteWriter out;
    WriteObject3DPart(out, object, {});
    out.Bool(mode->IsDepthTestEnabled());
    out.Bool(mode->IsDepthWriteEnabled());
    out.Bool(mode->IsColorWriteEnabled());
    out.Bool(mode->IsAlphaWriteEnabled());
    // Blending takes 32 bits and the alpha threshold a float, unlike the constants in the polygon
    // mode record, which are cut to one byte each.
    out.I32(mode->GetBlending());
    out.F32(mode->GetAlphaThreshold());
    out.F32(mode->GetDepthOffsetFactor());
    out.F32(mode->GetDepthOffsetUnits());
    record = Record{kCompositingMode, out.Get()};
    return true;
}

bool SceneGraphWriter::WritePolygonModeRecord(m3g::Object3D* object, Record& record)
{
    auto* mode = static_cast<m3g::PolygonMode*>(object);
    ByteWriter out;
    WriteObject3DPart(out, object, {});
    // Only the low byte of the culling and winding constants is stored, so their values have to
    // fit in 8 bits.
    out.U8(static_cast<uint8_t>(mode->GetCulling()));
    out.U8(kSmoothShading); // the engine does not keep the shading
    out.U8(static_cast<uint8_t>(mode->GetWinding()));
    out.Bool(mode->IsTwoSidedLightingEnabled());
    out.Bool(mode->IsLocalCameraLightingEnabled());
    out.Bool(mode->IsPerspectiveCorrectionEnabled());
    record = Record{kPolygonMode, out.Get()};
    return true;
}

bool SceneGraphWriter::WriteGroupRecord(m3g::Object3D* object, Record& record)
{
    auto* group = static_cast<m3g::Group*>(object);
    // Indexing the children up front puts them before the group's own animation tracks in the
    // file. Without this loop the tracks, which WriteObject3DPart indexes, would take the lower
    // numbers.
    for (int i = 0; i < group->GetChildCount(); ++i)
        Index(group->GetChild(i));
    ByteWriter out;
    WriteObject3DPart(out, object, {});
    WriteGroupPart(out, object);
    record = Record{kGroup, out.Get()};
    return true;
}

bool SceneGraphWriter::WriteWorldRecord(m3g::Object3D* object, Record& record)
{
    auto* world = static_cast<m3g::World*>(object);
    // Refused outright, because the record's background reference is written as 0 and the
    // background would otherwise vanish unnoticed.
    if (world->GetBackground())
        return Fail("backgrounds are not stored in scene files");
    // The camera is usually one of the children; both come first.
    for (int i = 0; i < world->GetChildCount(); ++i)
        Index(world->GetChild(i));
    // A camera among the children already has its number by now. One outside the tree gets its
    // record here, and a world without an active camera stores 0.
    const uint32_t camera = Index(world->GetActiveCamera());
    ByteWriter out;
    WriteObject3DPart(out, object, {});
    WriteGroupPart(out, object);
    out.U32(camera);
    out.U32(0); // background
    record = Record{kWorld, out.Get()};
    return true;
}

bool SceneGraphWriter::WriteImage2DRecord(m3g::Object3D* object, Record& record)
{
    auto* image = static_cast<m3g::Image2D*>(object);
    UserParameters extra;
    auto name = m_ExternalNames.find(image);
    if (name != m_ExternalNames.end())
        extra.emplace_back(qf::m3g::kParamExternalImage, std::vector<uint8_t>(name->second.begin(), name->second.end()));
    ByteWriter out;
    WriteObject3DPart(out, object, extra);
    // Only the low byte of the format goes into the file, and the range and compression tests
    // below work on that same value.
    const int format = image->GetFormat() & 0xFF;
    out.U8(static_cast<uint8_t>(format));
    out.Bool(image->IsMutable());
    out.U32(static_cast<uint32_t>(image->GetWidth()));
    out.U32(static_cast<uint32_t>(image->GetHeight()));
    // A mutable image's record ends after its size; no palette or pixel lengths follow.
    if (!image->IsMutable()) {
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> palette;
        auto given = m_ImageData.find(image);
        // The pixel source is chosen in order: data from SetImageData, then the top level of a
        // plain format, then the levels of a compressed format one after another. Anything else
        // fails, because the image alone does not supply the bytes the file needs.
        if (given != m_ImageData.end()) {
            pixels = given->second.first;
            palette = given->second.second;
        } else if (format >= m3g::Image2D::ALPHA && format <= m3g::Image2D::RGBA) {
            const signed char* base = image->GetMipMapData(0);
            if (base)
                pixels.assign(base, base + image->GetMipMapDataSize(0));
        } else if (m3g::Image2D::IsCompressedFormat(format)) {
            // Unlike plain formats, where one level is stored, the levels are joined without
            // separators, from level 0 upwards. Their sizes are not recorded; only the total is.
            for (int level = 0; level < image->GetNumMipMapLevels(); ++level) {
                const signed char* data = image->GetMipMapData(level);
                if (data)
                    pixels.insert(pixels.end(), data, data + image->GetMipMapDataSize(level));
            }
        } else {
            return Fail("image format " + std::to_string(format) + " needs its file data given");
        }
        out.U32(static_cast<uint32_t>(palette.size()));
        out.Bytes(palette);
        out.U32(static_cast<uint32_t>(pixels.size()));
        out.Bytes(pixels);
    }
    record = Record{kImage2D, out.Get()};
    return true;
}

bool SceneGraphWriter::WriteIndexBufferRecord(m3g::Object3D* object, Record& record)
{
    auto* buffer = static_cast<m3g::IndexBuffer*>(object);
    const midp::array<unsigned short>& strips = buffer->GetStripLengths();
    ByteWriter out;
    WriteObject3DPart(out, object, {});
    WriteIndexPart(out, object);
    uint8_t type = 0;
    // Strip lengths decide before the primitive type does, so a plain index buffer that has them
    // becomes a strip record. A triangle list ends with its primitive count instead of a list of
    // lengths.
    if (strips.Length() > 0) {
        out.U32(static_cast<uint32_t>(strips.Length()));
        for (int i = 0; i < static_cast<int>(strips.Length()); ++i)
            out.U32(strips[i]);
        type = kTriangleStripArray;
    } else if (buffer->GetPrimitiveType() == m3g::IndexBuffer::TRIANGLES) {
        out.U32(static_cast<uint32_t>(buffer->GetPrimitiveCount()));
        type = kTriangleList;
    } else {
        return Fail("only triangle lists and strips can be written");
    }
    record = Record{type, out.Get()};
    return true;
}

bool SceneGraphWriter::WriteMeshRecord(m3g::Object3D* object, Record& record)
{
    ByteWriter out;
    // The common part comes first in the record, and with it any tracks are numbered ahead of the
    // vertex buffer and submeshes.
    WriteObject3DPart(out, object, {});
    WriteMeshPart(out, object);
    record = Record{kMesh, out.Get()};
    return true;
}

bool SceneGraphWriter::WriteSkinnedMeshRecord(m3g::Object3D* object, Record& record)
{
    auto* mesh = static_cast<m3g::SkinnedMesh*>(object);
    // The skeleton is indexed before the bones. Bones inside it have their numbers by the time the
    // palette is walked, and a bone elsewhere is added at that point.
    const uint32_t skeleton = Index(mesh->GetSkeleton());
    const uint32_t indices = Index(mesh->GetSkinIndices());
    const uint32_t weights = Index(mesh->GetSkinWeights());
    std::vector<uint32_t> bones;
    for (const m3g::SkinnedMesh::Bone& bone : mesh->GetBonePalette())
        bones.push_back(Index(bone.m_Node.get()));
    ByteWriter out;
    WriteObject3DPart(out, object, {});
    WriteMeshPart(out, object);
    out.U32(skeleton);
    out.U32(indices);
    out.U32(weights);
    // The size is held signed because its sign is used as a flag in the record.
    const int32_t size = static_cast<int32_t>(bones.size());
    // A negative palette size says that the at-rest matrices follow.
    out.I32(m_Options.m_BoneMatrices ? -size : size);
    if (m_Options.m_BoneMatrices) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // This leading matrix is a fixed identity, not a value read from the mesh. It is the same
        // in row and column order, so it needs no reordering.
        out.Floats(identity, 16);
    }
    for (int32_t i = 0; i < size; ++i) {
        out.U32(bones[i]);
        if (m_Options.m_BoneMatrices) {
            // Column order in the file.
            float rows[16];
            mesh->GetBonePalette()[i].m_AtRest.Get(rows);
            // Get delivers rows, so the loops transpose: elements go out as 0, 4, 8, 12, then 1,
            // 5, 9, 13 and so on. The translation at 3, 7 and 11 ends up in places 12 to 14.
            for (int column = 0; column < 4; ++column) {
                for (int row = 0; row < 4; ++row)
                    out.F32(rows[row * 4 + column]);
            }
        }
    }
    record = Record{kSkinnedMesh, out.Get()};
    return true;
}

bool SceneGraphWriter::WriteTexture2DRecord(m3g::Object3D* object, Record& record)
{
    auto* texture = static_cast<m3g::Texture2D*>(object);
    const uint32_t image = Index(texture->GetImage());
    ByteWriter out;
    WriteObject3DPart(out, object, {});
    // Textures are transformable but not nodes, so the record has no rendering, alpha, scope or
    // group fields.
    WriteTransformablePart(out, object);
    out.U32(image);
    const uint32_t color = static_cast<uint32_t>(texture->GetBlendColor());
    // The three low bytes are written from high to low: 0x00FF8040 becomes FF 80 40. The top byte
    // is not stored.
    out.U8(static_cast<uint8_t>(color >> 16));
    out.U8(static_cast<uint8_t>(color >> 8));
    out.U8(static_cast<uint8_t>(color));
    out.U8(static_cast<uint8_t>(texture->GetBlending()));
    out.U8(static_cast<uint8_t>(texture->GetWrappingS()));
    out.U8(static_cast<uint8_t>(texture->GetWrappingT()));
    out.U8(static_cast<uint8_t>(texture->GetLevelFilter()));
    out.U8(static_cast<uint8_t>(texture->GetImageFilter()));
    record = Record{kTexture2D, out.Get()};
    return true;
}

bool SceneGraphWriter::WriteKeyframeSequenceRecord(m3g::Object3D* object, Record& record)
{
    auto* sequence = static_cast<m3g::KeyframeSequence*>(object);
    auto found = m_Keyframes.find(sequence);
    // The sequence supplies only its settings, such as duration and repeat mode; times and values
    // must come from SetKeyframes. A missing entry is an error even when the sequence is reached
    // indirectly through a track.
    if (found == m_Keyframes.end())
        return Fail("keyframe sequence '" + std::string(object->GetName().c_str()) + "' has no keyframe data given");
    const KeyframeData& data = found->second;
    const int components = sequence->GetComponentCount();
    const int keyframes = static_cast<int>(data.m_Times.size());
    // m_Values is one flat array, so 3 keyframes of 4 components need exactly 12 values.
    // WriteKeyframes indexes it without further checks and relies on this test. Multiplying as
    // size_t avoids int overflow.
    if (components < 1 || data.m_Values.size() != size_t(keyframes) * size_t(components) ||
        (data.m_Encoding != kFloatKeyframes && data.m_Encoding != kScaleBiasedKeyframes))
        return Fail("keyframe data does not match its sequence");
    ByteWriter out;
    WriteObject3DPart(out, object, {});
    out.U8(static_cast<uint8_t>(sequence->GetInterpolationType()));
    out.U8(static_cast<uint8_t>(sequence->GetRepeatMode()));
    // One byte carries both the encoding number and the bulk flag, which WriteKeyframes must
    // follow when it orders the data.
    out.U8(static_cast<uint8_t>(data.m_Encoding | (data.m_Bulk ? qf::m3g::kEncodingBulk : 0)));
    out.I32(sequence->GetDuration());
    out.I32(sequence->GetValidRangeFirst());
    out.I32(sequence->GetValidRangeLast());
    out.U32(static_cast<uint32_t>(components));
    out.U32(static_cast<uint32_t>(keyframes));
    WriteKeyframes(out, data, components);
    record = Record{kKeyframeSequence, out.Get()};
    return true;
}

void SceneGraphWriter::WriteKeyframes(ByteWriter& out, const KeyframeData& data, int components)
{
    const int keyframes = static_cast<int>(data.m_Times.size());
    // 16-bit values span each component's range: value = bias + scale * v / 65535.
    std::vector<float> bias(components, 0.0f);
    std::vector<float> scale(components, 0.0f);
    if (data.m_Encoding == kScaleBiasedKeyframes && keyframes > 0) {
        for (int c = 0; c < components; ++c) {
            // For the values 2, 4 and 6 the bias is 2 and the scale 4. The 4 becomes 0.5, then
            // 32767.5, and is stored as 32768, which reads back as about 4.00003.
            float low = data.m_Values[c];
            float high = low;
            for (int k = 0; k < keyframes; ++k) {
                low = std::min(low, data.m_Values[k * components + c]);
                high = std::max(high, data.m_Values[k * components + c]);
            }
            bias[c] = low;
            scale[c] = high - low;
        }
        // Both arrays go out before the first keyframe, since a reader needs them to turn the
        // 16-bit values back into floats.
        out.Floats(bias.data(), components);
        out.Floats(scale.data(), components);
    }
    auto value = [&](int k, int c) {
        const float v = data.m_Values[k * components + c];
        if (data.m_Encoding == kFloatKeyframes) {
            out.F32(v);
            return;
        }
        // A component that does not change has scale 0. Storing 0 avoids the division and still
        // reads back exactly, as the bias alone.
        const float unit = scale[c] > 0.0f ? (v - bias[c]) / scale[c] : 0.0f;
        out.U16(static_cast<uint16_t>(std::lround(std::clamp(unit, 0.0f, 1.0f) * 65535.0f)));
    };
    // Bulk order puts all times before all values. Two keyframes with two components give t0 t1 a0
    // b0 a1 b1, against t0 a0 b0 t1 a1 b1 in the other layout.
    if (data.m_Bulk) {
        for (int k = 0; k < keyframes; ++k)
            out.I32(data.m_Times[k]);
        for (int k = 0; k < keyframes; ++k) {
            for (int c = 0; c < components; ++c)
                value(k, c);
        }
    } else {
        for (int k = 0; k < keyframes; ++k) {
            out.I32(data.m_Times[k]);
            for (int c = 0; c < components; ++c)
                value(k, c);
        }
    }
}

bool SceneGraphWriter::WriteVertexArrayRecord(m3g::Object3D* object, Record& record)
{
    auto* array = static_cast<m3g::VertexArray*>(object);
    const int type = array->GetComponentType();
    const int size = m3g::VertexArray::GetComponentSize(type);
    const int count = array->GetComponentCount();
    const int vertices = array->GetVertexCount();
    // Checked before the U16 cast, which would turn 65536 into 0.
    if (vertices > kMaxVertexCount)
        return Fail("a vertex array holds at most 65535 vertices");
    ByteWriter out;
    WriteObject3DPart(out, object, {});
    out.U8(static_cast<uint8_t>(type));
    out.U8(static_cast<uint8_t>(count));
    out.U8(0); // no delta encoding
    out.U16(static_cast<uint16_t>(vertices));
    const uint8_t* bytes = static_cast<const uint8_t*>(array->GetData());
    const int stride = array->GetVertexStride();
    // Vertices are copied one by one to leave out padding between them. With a stride of 4 and
    // three one-byte components, 3 bytes per vertex go into the file. The bytes are taken as they
    // lie in memory, without conversion.
    for (int v = 0; bytes && v < vertices; ++v) {
        const uint8_t* vertex = bytes + static_cast<size_t>(v) * stride;
        out.Get().insert(out.Get().end(), vertex, vertex + count * size);
    }
    record = Record{kVertexArray, out.Get()};
    return true;
}

bool SceneGraphWriter::WriteVertexBufferRecord(m3g::Object3D* object, Record& record)
{
    auto* buffer = static_cast<m3g::VertexBuffer*>(object);
    // Element 0 is the scale and 1 to 3 are the bias. The record wants them the other way round,
    // which is why the writes below send the bias first. The initial values mean "unchanged".
    float positionScaleBias[4] = {1, 0, 0, 0};
    const uint32_t positions = Index(buffer->GetPositions(positionScaleBias));
    const uint32_t normals = Index(buffer->GetNormals());
    const uint32_t colors = Index(buffer->GetColors());
    struct Unit {
        uint32_t m_Array;
        float m_ScaleBias[4];
    };
    std::vector<Unit> units;
    for (int unit = 0; unit < kStoredTextureUnits; ++unit) {
        Unit entry{0, {1, 0, 0, 0}};
        entry.m_Array = Index(buffer->GetTexCoords(unit, entry.m_ScaleBias));
        units.push_back(entry);
    }
    // As with textures, only unused units at the end are dropped. If just unit 1 has coordinates,
    // unit 0 stays as an entry with reference 0, so that unit 1 keeps its position.
    while (!units.empty() && units.back().m_Array == 0)
        units.pop_back();
    // The loader gives only the first two coordinate arrays to the buffer.
    if (buffer->GetTexCoords(kStoredTextureUnits, nullptr))
        return Fail("only texture units 0 and 1 are stored in scene files");
    const uint32_t tangents = Index(buffer->GetTangents());
    const uint32_t binormals = Index(buffer->GetBinormals());

    ByteWriter out;
    WriteObject3DPart(out, object, {});
    // The colour is held as ARGB and stored as R, G, B, A: 0x80FF4020 becomes FF 40 20 80.
    const uint32_t argb = buffer->GetDefaultColor();
    out.U8(static_cast<uint8_t>(argb >> 16));
    out.U8(static_cast<uint8_t>(argb >> 8));
    out.U8(static_cast<uint8_t>(argb));
    out.U8(static_cast<uint8_t>(argb >> 24));
    out.U32(positions);
    out.Floats(positionScaleBias + 1, 3);
    out.F32(positionScaleBias[0]);
    out.U32(normals);
    out.U32(colors);
    const int32_t count = static_cast<int32_t>(units.size());
    // A negative count says that the tangent and binormal arrays are used.
    out.I32((tangents || binormals) ? -count : count);
    for (const Unit& unit : units) {
        out.U32(unit.m_Array);
        out.Floats(unit.m_ScaleBias + 1, 3);
        out.F32(unit.m_ScaleBias[0]);
    }
    // Both references are written whatever the sign of the count says; a missing array is a 0.
    out.U32(tangents);
    out.U32(binormals);
    record = Record{kVertexBuffer, out.Get()};
    return true;
}

bool SceneGraphWriter::WriteSubmeshRecord(m3g::Object3D* object, Record& record)
{
    auto* submesh = static_cast<m3g::Submesh*>(object);
    // Index buffer 0 is the full-detail one. The further levels start at 1, hence the i + 1 in the
    // loop over the level count.
    const uint32_t indices = Index(submesh->GetIndexBuffer(0));
    const uint32_t appearance = Index(submesh->GetAppearance());
    std::vector<uint32_t> targets;
    for (int i = 0; i < submesh->GetMorphTargetCount(); ++i)
        targets.push_back(Index(submesh->GetMorphTarget(i)));
    std::vector<uint32_t> levels;
    for (int i = 0; i < submesh->GetLODCount(); ++i)
        levels.push_back(Index(submesh->GetIndexBuffer(i + 1)));
    ByteWriter out;
    WriteObject3DPart(out, object, {});
    out.U32(indices);
    out.U32(appearance);
    // The plainest record that holds what the submesh has: levels of detail
    // need the morph target list before them, even when it is empty.
    uint8_t type = kSubmesh;
    // The type is raised step by step as lists are added. A submesh with two levels and no morph
    // targets writes a target count of 0, then a level count of 2, and ends as type 103; with
    // neither list it stays 100.
    if (!targets.empty() || !levels.empty()) {
        out.I32(static_cast<int32_t>(targets.size()));
        for (uint32_t target : targets)
            out.U32(target);
        type = kMorphSubmesh;
    }
    if (!levels.empty()) {
        out.I32(static_cast<int32_t>(levels.size()));
        for (uint32_t level : levels)
            out.U32(level);
        type = kLevelOfDetailSubmesh;
    }
    record = Record{type, out.Get()};
    return true;
}

} // namespace zm3g
