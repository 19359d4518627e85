// The readers of the records that are not geometry or images: the parts
// every record shares (object, transformable, node and its animation group),
// groups and worlds, cameras, appearances and their modes, textures, and the
// animation controllers, tracks and keyframe sequences.
#include "qf/m3g/Loader.h"

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/World.h"
#include "qf/Memory.h"
#include "qf/MemoryBuffer.h"
#include "qf/Symbol.h"
#include "qf/m3g/AnimationTargetCheck.h"
#include "qf/m3g/LoaderLog.h"
#include "qf/m3g/LoaderPrivate.h"
#include "qf/m3g/RecordReader.h"
#include "qf/m3g/SceneFileFormat.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace qf {
namespace m3g {

namespace {

using ::m3g::Object3D;

} // namespace

void Loader::ReadObject3D(RecordReader& reader, Object3D& object)
{
    object.SetUserID(reader.I32());
    const uint32_t trackCount = reader.U32();
    if (!reader.Require(trackCount, 4))
        return;
    for (uint32_t i = 0; i < trackCount; ++i)
        object.AddAnimationTrack(Resolve<::m3g::AnimationTrack>(reader));

    const uint32_t parameterCount = reader.U32();
    if (!reader.Require(parameterCount, 8))
        return;
    for (uint32_t i = 0; i < parameterCount; ++i) {
        // Every parameter the count names has its ID and length.
        if (!reader.Require(1, 8))
            return;
        const uint32_t id = reader.U32();
        const uint32_t length = reader.U32();
        const uint8_t* value = reader.Bytes(length);
        if (!value)
            return;
        switch (id) {
        case kParamName:
            object.SetName(CString(reinterpret_cast<const char*>(value), length));
            break;
        case kParamLODBias:
            if (length == 4) {
                std::memcpy(&m_LODBias, value, 4);
                m_HasLODBias = true;
            }
            break;
        case kParamColor:
            if (length == 16) {
                std::memcpy(m_Color, value, 16);
                m_HasColor = true;
            }
            break;
        case kParamExternalImage: {
            const char* text = reinterpret_cast<const char*>(value);
            m_ExternalImageName.assign(text, static_cast<size_t>(std::find(text, text + length, '\0') - text));
            break;
        }
        case kParamTintLocked:
            m_TintLocked = true;
            break;
        default:
            object.SetUserData(static_cast<int>(id), MemoryBuffer(value, length));
            break;
        }
    }
}

void Loader::ReadTransformable(RecordReader& reader, Object3D& object)
{
    ReadObject3D(reader, object);
    ::m3g::Transformable& transformable = static_cast<::m3g::Transformable&>(object);
    if (reader.Bool()) {
        float translation[3];
        float scale[3];
        reader.F32Array(translation, 3);
        reader.F32Array(scale, 3);
        const float angle = reader.F32();
        float axis[3];
        reader.F32Array(axis, 3);
        transformable.SetTranslation(translation[0], translation[1], translation[2]);
        transformable.SetScale(scale[0], scale[1], scale[2]);
        transformable.SetOrientation(angle, axis[0], axis[1], axis[2]);
    }
    if (reader.Bool()) {
        float rows[16];
        reader.F32Array(rows, 16);
        ::m3g::Transform transform;
        transform.Set(rows);
        transformable.SetTransform(&transform);
    }
}

void Loader::ReadNode(RecordReader& reader, ::m3g::Node& node)
{
    NoteNodeDepth(1);
    ReadTransformable(reader, node);
    node.SetRenderingEnable(reader.Bool());
    node.SetPickingEnable(reader.Bool());
    node.SetAlphaFactor(reader.U8() * (1.0f / 255.0f));
    node.SetScope(reader.I32());
    if (reader.Bool() && m_Version >= 2)
        ReadAnimationGroup(reader, node);
}

void Loader::ReadAnimationGroup(RecordReader& reader, ::m3g::Node& node)
{
    const int targetCount = reader.I16();
    const int targetSize = m_Version >= 3 ? 16 : 12;
    if (targetCount > 0) {
        if (!reader.Require(static_cast<uint64_t>(targetCount), targetSize))
            return;
        struct PendingTarget {
            Object3D* m_Object;
            int m_Property;
            ::m3g::KeyframeSequence* m_Sequence;
            int m_SkipCount;
            bool m_Kept;
        };
        vnstl::vector<PendingTarget> targets(static_cast<size_t>(targetCount));
        for (PendingTarget& target : targets) {
            target.m_Property = reader.I32();
            target.m_Object = ResolveAny(reader.U32());
            target.m_Sequence = Resolve<::m3g::KeyframeSequence>(reader);
            target.m_SkipCount = m_Version >= 3 ? reader.I32() : 0;
            // A sequence narrower than what the object reads per sample
            // would make it read past the sample.
            target.m_Kept = !target.m_Object ||
                            SequenceFeedsProperty(*target.m_Object, target.m_Property, target.m_Sequence);
            if (!target.m_Kept) {
                LogLoaderWarning("dropped an animation target: property %d reads %d values, its sequence holds %d",
                                 target.m_Property,
                                 target.m_Object->GetAnimationPropertyComponentCount(target.m_Property),
                                 target.m_Sequence->GetComponentCount());
                // Spans of earlier targets that covered it shrink by one.
                const size_t i = static_cast<size_t>(&target - targets.data());
                for (size_t k = 0; k < i; ++k) {
                    if (targets[k].m_SkipCount >= static_cast<int>(i - k))
                        --targets[k].m_SkipCount;
                }
            }
        }
        node.ReserveAnimationTargets(targetCount);
        for (const PendingTarget& target : targets) {
            if (target.m_Kept)
                node.AddAnimationTarget(target.m_Object, target.m_Property, target.m_Sequence, target.m_SkipCount);
        }
    }
    auto map = std::make_shared<::m3g::AnimationGroup::AnimationMap>();
    node.SetAnimationMap(map);
    const int clipCount = reader.I16();
    // Every clip the count names is whole: name length, name, start,
    // duration and flags.
    constexpr uint64_t kClipFieldBytes = 9;
    for (int i = 0; i < clipCount && !reader.HasFailed(); ++i) {
        if (!reader.Require(1, 2))
            return;
        const int nameLength = reader.I16();
        if (nameLength < 0) {
            reader.Fail();
            return;
        }
        const uint8_t* name = reader.Bytes(static_cast<uint64_t>(nameLength));
        if (!reader.Require(1, kClipFieldBytes))
            return;
        ::m3g::Animation clip;
        clip.m_Start = reader.I32();
        clip.m_Duration = reader.I32();
        clip.m_Flags = reader.I8();
        if (!name || reader.HasFailed())
            return;
        (*map)[Symbol(CString(reinterpret_cast<const char*>(name), static_cast<size_t>(nameLength)))] = clip;
    }
}

void Loader::ReadGroup(RecordReader& reader, ::m3g::Group& group)
{
    ReadNode(reader, group);
    const uint32_t childCount = reader.U32();
    if (!reader.Require(childCount, 4))
        return;
    for (uint32_t i = 0; i < childCount; ++i) {
        const uint32_t index = reader.U32();
        ::m3g::Node* child = ::m3g::m3g_cast<::m3g::Node>(ResolveAny(index));
        // The scene is a tree: a node placed under a parent already is not
        // placed a second time.
        if (child && !child->GetParent()) {
            group.AddChild(child);
            NoteNodeDepth(int64_t{NodeDepth(index)} + 1);
        }
    }
}

Loader::ObjectRef Loader::ReadGroupRecord(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::Group> group(new (std::nothrow) ::m3g::Group());
    if (group)
        ReadGroup(reader, *group);
    return group;
}

Loader::ObjectRef Loader::ReadWorld(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::World> world(new (std::nothrow) ::m3g::World());
    if (!world)
        return nullptr;
    ReadGroup(reader, *world);
    world->SetActiveCamera(Resolve<::m3g::Camera>(reader));
    world->SetBackground(Resolve<::m3g::Background>(reader));
    return world;
}

Loader::ObjectRef Loader::ReadAnimationController(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::AnimationController> controller(new (std::nothrow)
                                                                             ::m3g::AnimationController());
    if (!controller)
        return nullptr;
    ReadObject3D(reader, *controller);
    const float speed = reader.F32();
    const float weight = reader.F32();
    const int start = reader.I32();
    const int end = reader.I32();
    const float sequenceTime = reader.F32();
    const int worldTime = reader.I32();
    controller->SetSpeed(speed, worldTime);
    controller->m_Weight = weight;
    controller->SetActiveInterval(start, end);
    controller->SetPosition(sequenceTime, worldTime);
    return controller;
}

Loader::ObjectRef Loader::ReadAnimationTrack(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::AnimationTrack> track(new (std::nothrow) ::m3g::AnimationTrack());
    if (!track)
        return nullptr;
    ReadObject3D(reader, *track);
    if (::m3g::KeyframeSequence* sequence = Resolve<::m3g::KeyframeSequence>(reader))
        track->SetKeyframeSequence(sequence);
    track->SetController(Resolve<::m3g::AnimationController>(reader));
    track->SetProperty(static_cast<int>(reader.U32()));
    return track;
}

Loader::ObjectRef Loader::ReadAppearance(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::Appearance> appearance(new (std::nothrow) ::m3g::Appearance());
    if (!appearance)
        return nullptr;
    m_HasLODBias = false;
    m_HasColor = false;
    m_TintLocked = false;
    ReadObject3D(reader, *appearance);
    if (m_HasLODBias)
        appearance->SetLODBias(m_LODBias);
    if (m_HasColor)
        appearance->SetColor(m_Color[0], m_Color[1], m_Color[2], m_Color[3]);
    if (m_TintLocked)
        appearance->SetTintLocked(true);
    m_HasLODBias = false;
    m_HasColor = false;
    m_TintLocked = false;

    appearance->SetLayer(reader.I8());
    appearance->SetCompositingMode(Resolve<::m3g::CompositingMode>(reader));
    appearance->SetFog(Resolve<::m3g::Fog>(reader));
    appearance->SetPolygonMode(Resolve<::m3g::PolygonMode>(reader));
    // Material records are never loaded, and the material class matches
    // every cast, so the reference only loses its root flag.
    ResolveAny(reader.U32());
    appearance->SetMaterial(nullptr);
    const uint32_t textureCount = reader.U32();
    if (!reader.Require(textureCount, 4))
        return appearance;
    for (uint32_t i = 0; i < textureCount; ++i) {
        ::m3g::Texture2D* texture = Resolve<::m3g::Texture2D>(reader);
        // The appearance has three units; further textures have none.
        if (i < 3)
            appearance->SetTexture(static_cast<int>(i), texture);
    }
    return appearance;
}

Loader::ObjectRef Loader::ReadCamera(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::Camera> camera(new (std::nothrow) ::m3g::Camera());
    if (!camera)
        return nullptr;
    ReadNode(reader, *camera);
    const uint8_t projection = reader.U8();
    if (projection == ::m3g::Camera::GENERIC) {
        float rows[16];
        reader.F32Array(rows, 16);
        ::m3g::Transform transform;
        transform.Set(rows);
        camera->SetGeneric(&transform);
    } else {
        float values[4];
        reader.F32Array(values, 4);
        if (projection == ::m3g::Camera::PARALLEL)
            camera->SetParallel(values[0], values[1], values[2], values[3]);
        else
            camera->SetPerspective(values[0], values[1], values[2], values[3]);
    }
    return camera;
}

Loader::ObjectRef Loader::ReadCompositingMode(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::CompositingMode> mode(new (std::nothrow) ::m3g::CompositingMode());
    if (!mode)
        return nullptr;
    ReadObject3D(reader, *mode);
    mode->SetDepthTestEnable(reader.Bool());
    mode->SetDepthWriteEnable(reader.Bool());
    mode->SetColorWriteEnable(reader.Bool());
    mode->SetAlphaWriteEnable(reader.Bool());
    mode->SetBlending(reader.I32());
    mode->SetAlphaThreshold(reader.F32());
    const float factor = reader.F32();
    const float units = reader.F32();
    mode->SetDepthOffset(factor, units);
    return mode;
}

Loader::ObjectRef Loader::ReadPolygonMode(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::PolygonMode> mode(new (std::nothrow) ::m3g::PolygonMode());
    if (!mode)
        return nullptr;
    ReadObject3D(reader, *mode);
    mode->SetCulling(reader.U8());
    reader.U8(); // shading, which the renderer does not use
    mode->SetWinding(reader.U8());
    mode->SetTwoSidedLightingEnable(reader.Bool());
    mode->SetLocalCameraLightingEnable(reader.Bool());
    mode->SetPerspectiveCorrectionEnable(reader.Bool());
    return mode;
}

Loader::ObjectRef Loader::ReadTexture2D(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::Texture2D> texture(new (std::nothrow) ::m3g::Texture2D());
    if (!texture)
        return nullptr;
    ReadTransformable(reader, *texture);
    if (::m3g::Image2D* image = Resolve<::m3g::Image2D>(reader))
        texture->SetImage(image);
    const uint32_t red = reader.U8();
    const uint32_t green = reader.U8();
    const uint32_t blue = reader.U8();
    texture->SetBlendColor(static_cast<int>(red << 16 | green << 8 | blue));
    texture->SetBlending(reader.U8());
    const int wrapS = reader.U8();
    const int wrapT = reader.U8();
    texture->SetWrapping(wrapS, wrapT);
    const int levelFilter = reader.U8();
    const int imageFilter = reader.U8();
    texture->SetFiltering(levelFilter, imageFilter);
    return texture;
}

Loader::ObjectRef Loader::ReadKeyframeSequence(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::KeyframeSequence> sequence(new (std::nothrow) ::m3g::KeyframeSequence());
    if (!sequence)
        return nullptr;
    ReadObject3D(reader, *sequence);
    const int interpolation = reader.U8();
    const int repeatMode = reader.U8();
    const uint8_t encodingByte = reader.U8();
    const uint32_t duration = reader.U32();
    const uint32_t validFirst = reader.U32();
    const uint32_t validLast = reader.U32();
    const uint32_t components = reader.U32();
    const uint32_t keyframes = reader.U32();
    const bool bulk = (encodingByte & kEncodingBulk) != 0;
    const int encoding = encodingByte & ~kEncodingBulk;
    const bool scaled = encoding == 2;
    const uint64_t valueWidth = scaled ? 2 : 4;
    // The sampler handles one to four components; the valid range must name
    // keyframes that exist; the keyframes must be in the record (also for
    // encodings whose data is not read, so that storage stays bounded).
    if (components < 1 || components > 4 || reader.HasFailed())
        return nullptr;
    const uint64_t needed = uint64_t{keyframes} * (4 + valueWidth * components) + (scaled ? 8 * components : 0);
    if (keyframes > INT32_MAX / 8 || needed > reader.GetRemaining())
        return nullptr;
    if (keyframes > 0 ? (validFirst >= keyframes || validLast >= keyframes) : (validFirst != 0 || validLast != 0))
        return nullptr;
    const int count = static_cast<int>(keyframes);
    const int width = static_cast<int>(components);

    sequence->SetInterpolation(interpolation);
    sequence->SetRepeatMode(repeatMode);
    sequence->SetDuration(static_cast<int>(std::min<uint32_t>(duration, INT32_MAX)));
    sequence->SetScaleBiased(scaled);
    sequence->SetKeyframeSize(count, width);

    float bias[4] = {0, 0, 0, 0};
    float scale[4] = {0, 0, 0, 0};
    if (scaled) {
        reader.F32Array(bias, width);
        reader.F32Array(scale, width);
        for (int c = 0; c < width; ++c)
            scale[c] *= 1.0f / 65535.0f;
        sequence->SetScaleAndBias(scale, bias);
    }
    if (encoding == 0 || encoding == 2) {
        if (bulk) {
            const size_t timeBytes = static_cast<size_t>(count) * 4;
            const size_t valueBytes = static_cast<size_t>(count) * static_cast<size_t>(width) * valueWidth;
            const uint8_t* times = reader.Bytes(timeBytes);
            const uint8_t* values = reader.Bytes(valueBytes);
            // The content lies inside the map only for a file that is not
            // gzip-wrapped.
            const bool inMap = m_ContentMapped && m_MemoryMap && times && values;
            // The sequence reads its times as 32-bit words in place: only
            // data on a 4-byte boundary is used where it lies.
            if (inMap && reinterpret_cast<uintptr_t>(times) % 4 == 0) {
                sequence->SetMemoryMappedData(m_MemoryMap.get(), reinterpret_cast<const int*>(times), values);
            } else {
                void* timeCopy = qf::Alloc(std::max<size_t>(timeBytes, 4), "KeyframeSequence", "m3g", __FILE__,
                                           __LINE__);
                void* valueCopy = qf::Alloc(std::max<size_t>(valueBytes, 4), "KeyframeSequence", "m3g", __FILE__,
                                            __LINE__);
                if (!timeCopy || !valueCopy) {
                    qf::Dealloc(timeCopy);
                    qf::Dealloc(valueCopy);
                    return nullptr;
                }
                std::memcpy(timeCopy, times, timeBytes);
                std::memcpy(valueCopy, values, valueBytes);
                sequence->SetMemoryMappedData(nullptr, static_cast<const int*>(timeCopy), valueCopy);
            }
        } else if (scaled) {
            midp::array<unsigned short> values(width);
            for (int k = 0; k < count; ++k) {
                const int time = reader.I32();
                for (int c = 0; c < width; ++c)
                    values[c] = reader.U16();
                sequence->SetScaleBiasedKeyframe(k, time, values);
            }
        } else {
            float values[4];
            for (int k = 0; k < count; ++k) {
                const int time = reader.I32();
                reader.F32Array(values, width);
                sequence->SetKeyframe(k, time, values);
            }
        }
    }
    if (count > 0)
        sequence->SetValidRange(static_cast<int>(validFirst), static_cast<int>(validLast));
    return sequence;
}

} // namespace m3g
} // namespace qf
