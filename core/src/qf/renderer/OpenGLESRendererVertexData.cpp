// The renderer's vertex data: uploads vertex and index buffer objects,
// blends morph targets and skins on the CPU (through the skinning engine
// where the formats allow, else the generic skinner), hands the arrays to
// the renderer API and issues the draw calls of an index buffer.
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RendererAPI.h"
#include "qf/renderer/SkinningEngine.h"
#include "qf/renderer/SoftwareSkinning.h"

#include <algorithm>
#include <cstring>

namespace m3g {
namespace {

// GL type of positions, normals and bone indices.
uint32_t VertexDataGLType(int componentType)
{
    // Bytes and shorts are signed here. FLOAT and whatever is not listed end up as GL_FLOAT.
    switch (componentType) {
    case VertexArray::BYTE: return GL_BYTE;
    case VertexArray::SHORT: return GL_SHORT;
    case VertexArray::FIXED: return GL_FIXED;
    default: return GL_FLOAT;
    }
}

// GL type of colours.
uint32_t VertexDataColorGLType(int componentType)
{
    // Bytes and shorts are unsigned here, unlike in VertexDataGLType: a stored 0xFF has to read as
    // 255, not as -1.
    switch (componentType) {
    case VertexArray::BYTE: return GL_UNSIGNED_BYTE;
    case VertexArray::SHORT: return GL_UNSIGNED_SHORT;
    case VertexArray::FIXED: return GL_FIXED;
    default: return GL_FLOAT;
    }
}

// Calls `pass` (first vertex, count) over each range, or once over all
// `vertexCount` vertices without ranges.
template <class Pass>
void ForEachVertexRange(const OpenGLESRenderer::IndexRanges* ranges, int vertexCount, Pass&& pass)
{
    // Null and empty differ: null means the whole vertex buffer, while an empty list makes no call
    // at all.
    if (!ranges) {
        pass(0, vertexCount);
        return;
    }
    for (const IndexBuffer::IndexRange& range : *ranges)
        pass(range.m_FirstVertex, range.m_VertexCount);
}

// Whether every range lies within `array` (an empty range always does).
bool VertexRangesWithin(const OpenGLESRenderer::IndexRanges* ranges, const VertexArray* array, int vertexCount)
{
    if (!ranges)
        return array->GetVertexCount() >= vertexCount;
    for (const IndexBuffer::IndexRange& range : *ranges) {
        // Nothing is read for an empty range, so its first vertex may be out of bounds.
        if (range.m_VertexCount < 1)
            continue;
        // The sum is made in 64 bits, as a first vertex near the int limit plus a count would
        // overflow. With 100 vertices, a range of 20 from 90 ends at 110 and is refused.
        if (range.m_FirstVertex < 0 ||
            static_cast<int64_t>(range.m_FirstVertex) + range.m_VertexCount > array->GetVertexCount())
            return false;
    }
    return true;
}

// Asked of both the bone numbers and the weights; with another count in either, the generic
// skinner does the work.
bool IsFourInfluenceArray(const VertexArray* array)
{
    return array->GetComponentCount() == 4;
}

// Adds weight × (bias + scale × p) (16-bit) or weight × p (float) over a
// range; with `assign` the output is replaced instead.
void AddMorphRange(const VertexArray* positions, const float* scaleBias, float weight, bool assign, int first,
                   int count, float* out)
{
    const int components = positions->GetComponentCount();
    const auto* bytes = static_cast<const uint8_t*>(positions->GetData());
    // Vertex numbers are absolute in the source and in the output, so a range touches only its own
    // slots: vertex 10 of a three-component array starts at float 30.
    for (int vertex = first; vertex < first + count; ++vertex) {
        const uint8_t* element = bytes + static_cast<ptrdiff_t>(vertex) * positions->GetVertexStride();
        float* target = out + static_cast<ptrdiff_t>(vertex) * components;
        for (int c = 0; c < components; ++c) {
            float value;
            if (positions->GetComponentType() == VertexArray::FLOAT) {
                // Copied rather than read through a float pointer, because a byte stride need not
                // leave the element aligned.
                std::memcpy(&value, element + 4 * c, sizeof(value));
            } else {
                // Anything but FLOAT is read as 16-bit here, so the types have to be tested
                // beforehand; CheckMorphInputs does that before a morph starts.
                int16_t raw;
                std::memcpy(&raw, element + 2 * c, sizeof(raw));
                // Entry 0 is the scale and entries 1 to 3 are the bias of each axis; the clamp
                // keeps a fourth component inside the array. With scale 0.5 and bias 10, a raw 4
                // becomes 12, and a weight of 0.25 then contributes 3.
                value = scaleBias[1 + std::min(c, 2)] + scaleBias[0] * static_cast<float>(raw);
            }
            target[c] = assign ? weight * value : target[c] + weight * value;
        }
    }
}

} // namespace

// Vertex and index buffers keep the same GL bookkeeping: a name made on
// first use, storage grown to the required size, contents written through a
// write-only mapping and marked up to date.
template <class Owner, class Fill>
void OpenGLESRenderer::UploadBufferObject(uint32_t target, Owner& owner, int size, Fill&& fill)
{
    // GL never hands out the name 0 for a buffer, so it can stand for "not made yet".
    if (owner.GetGLBufferName() == 0) {
        GLuint name = 0;
        qf::gles::GenBuffers(1, &name);
        owner.SetGLBufferName(name);
    }
    qf::gles::BindBuffer(target, owner.GetGLBufferName());
    // Storage is not reallocated for smaller contents: a capacity of 4096 bytes also serves an
    // upload of 1000. The null data pointer reserves space without filling it.
    if (owner.GetGLBufferCapacity() < size) {
        qf::gles::BufferData(target, size, nullptr, GL_STATIC_DRAW);
        owner.SetGLBufferCapacity(size);
    }
    // With nothing to store, mapping is skipped and so is the fallback below, yet the owner is
    // still marked as uploaded.
    void* mapped = size > 0 ? qf::gles::MapBufferOES(target, GL_WRITE_ONLY_OES) : nullptr;
    if (mapped) {
        fill(static_cast<char*>(mapped), size);
        // The buffer has to be unmapped before a draw may read from it.
        qf::gles::UnmapBufferOES(target);
    } else if (size > 0) {
        // A driver that cannot map gets the data with the storage instead.
        m_UploadScratch.assign(static_cast<size_t>(size), 0);
        // The same fill writes to ordinary memory here, so both routes produce the same bytes. The
        // scratch is a member, which lets later uploads reuse its allocation.
        fill(m_UploadScratch.data(), size);
        qf::gles::BufferData(target, size, m_UploadScratch.data(), GL_STATIC_DRAW);
    }
    owner.SetBufferUploaded(true);
}

void OpenGLESRenderer::SetMorphSubmesh(Submesh* submesh)
{
    // The submesh and the count are set together, so a count above zero implies a submesh. The
    // other methods rely on this: they test only the count before they read weights and targets. A
    // null submesh turns morphing off.
    const bool morphed = submesh && m_EnableMorphShapes && submesh->GetMorphTargetCount() > 0;
    m_MorphSubmesh = morphed ? submesh : nullptr;
    m_MorphTargetCount = morphed ? submesh->GetMorphTargetCount() : 0;
}

// Selects CPU skinning for the next ActivateVertexBuffer and decides whether the last skinned
// positions can serve again. That needs the same vertex buffer, index buffer, influence arrays and
// bones as last time. Only the pointers are compared, so bones changed in place go unnoticed
// unless ResetSkinningRecord is called first.
void OpenGLESRenderer::SetSoftwareSkinning(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer,
                                           const MatrixVector* bones)
{
    m_SoftwareSkinned = true;
    m_HardwareSkinned = false;
    VertexArray* indices = vertexBuffer->GetSkinIndices();
    VertexArray* weights = vertexBuffer->GetSkinWeights();
    // Has to be worked out before the record below is overwritten, or the comparison would always
    // succeed.
    m_ReuseSkinnedPositions = m_SkinVertexBuffer == vertexBuffer && m_SkinIndexBuffer == indexBuffer &&
                              m_SkinBoneIndices == indices && m_SkinBoneWeights == weights && m_SkinBones == bones;
    // The flag is only raised here, never lowered. It stays up until a kernel pass has loaded the
    // new palette, even if generic passes come in between.
    if (m_SkinBones != bones)
        m_BonesChanged = true;
    m_SkinVertexBuffer = vertexBuffer;
    m_SkinIndexBuffer = indexBuffer;
    m_SkinBoneIndices = indices;
    m_SkinBoneWeights = weights;
    m_SkinBones = bones;
}

// Unlike ResetSkinningRecord, this leaves the record of the last skinned inputs in place, so a
// later SetSoftwareSkinning still compares against it.
void OpenGLESRenderer::ClearSoftwareSkinning()
{
    m_SoftwareSkinned = false;
    m_HardwareSkinned = false;
}

// Forgets the last inputs, so the next SetSoftwareSkinning cannot match them and the positions are
// skinned afresh. The raised bones flag makes the next kernel pass reload the palette even if the
// same bones come back.
void OpenGLESRenderer::ResetSkinningRecord()
{
    m_SkinVertexBuffer = nullptr;
    m_SkinIndexBuffer = nullptr;
    m_SkinBoneIndices = nullptr;
    m_SkinBoneWeights = nullptr;
    m_SkinBones = nullptr;
    m_ReuseSkinnedPositions = false;
    m_BonesChanged = true;
}

bool OpenGLESRenderer::CheckMorphInputs(VertexBuffer* vertexBuffer, const IndexRanges* ranges) const
{
    const VertexArray* positions = vertexBuffer->GetPositions(nullptr);
    // Without positions MorphVertexBuffer returns at once, so there is nothing to refuse.
    if (!positions)
        return true;
    if (!IsSkinnablePointType(positions->GetComponentType()) ||
        !VertexRangesWithin(ranges, positions, vertexBuffer->GetVertexCount()))
        return false;
    for (int t = 0; t < m_MorphTargetCount; ++t) {
        // MorphVertexBuffer skips zero weights in the same way, so such a target may be missing or
        // mismatched. The two tests have to stay alike, or a target that was not checked would be
        // read.
        if (m_MorphSubmesh->GetMorphWeights()[t] == 0.0f)
            continue;
        const VertexBuffer* target = m_MorphSubmesh->GetMorphTarget(t);
        const VertexArray* targetPositions = target ? target->GetPositions(nullptr) : nullptr;
        // The component counts have to agree because AddMorphRange places its output by the count
        // of the array it reads: a four-component target would put vertex 10 at float 40, while
        // the three-component base has it at float 30.
        if (!targetPositions || !IsSkinnablePointType(targetPositions->GetComponentType()) ||
            targetPositions->GetComponentCount() != positions->GetComponentCount() ||
            !VertexRangesWithin(ranges, targetPositions, vertexBuffer->GetVertexCount()))
            return false;
    }
    return true;
}

bool OpenGLESRenderer::CheckSkinInputs(VertexBuffer* vertexBuffer, const IndexRanges* ranges) const
{
    const VertexArray* positions = vertexBuffer->GetPositions(nullptr);
    // SkinVertexBuffer does nothing without positions, so the influences are not asked for either.
    if (!positions)
        return true;
    if (!m_SkinBoneIndices || !m_SkinBoneWeights || !m_SkinBones)
        return false;
    if (!IsSkinnablePointType(positions->GetComponentType()))
        return false;
    const VertexArray* normals = vertexBuffer->GetNormals();
    if (normals && !IsSkinnableDirectionType(normals->GetComponentType()))
        return false;
    const SkinInfluences influences{m_SkinBoneIndices, m_SkinBoneWeights, m_SkinBones};
    const VertexArray* arrays[] = {positions, normals};
    // ForEachVertexRange cannot stop early; once one range has failed, the && keeps the remaining
    // ones from being examined.
    bool valid = true;
    ForEachVertexRange(ranges, vertexBuffer->GetVertexCount(), [&](int first, int count) {
        valid = valid && CheckSkinRange(influences, arrays, 2, first, count);
    });
    return valid;
}

void OpenGLESRenderer::SetVertexDataAPI(RendererAPI* api)
{
    // The owned API, if there is one, is released first. The new one is used without being owned,
    // so the caller has to keep it alive for as long as the renderer uses it.
    m_OwnedAPI.reset();
    m_API = api;
    // The remembered appearance state describes what the previous API was told, which says nothing
    // about the new one.
    ForgetAppearanceState();
}

void OpenGLESRenderer::UploadTransformMatrix(VertexBuffer* vertexBuffer)
{
    if (!m_API)
        return;
    // The hardware skinner applies the scale and bias itself; morphed and
    // software-skinned positions already carry them.
    float scaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    vertexBuffer->GetPositions(scaleBias);
    const bool morphed = m_MorphTargetCount > 0;
    if (m_HardwareSkinned && !morphed)
        m_API->SetPositionScaleBias(scaleBias[0], scaleBias[0], scaleBias[0], scaleBias[1]);
    else
        m_API->SetPositionScaleBias(1.0f, 1.0f, 1.0f, 0.0f);
    // Plain positions reach GL as stored, so their scale and bias have to come in through the
    // model-view matrix. With scale 0.5 and an x bias of 10, a stored 4 lands at 12.
    if (!m_SoftwareSkinned && !m_HardwareSkinned && !morphed) {
        // The stack entry keeps the fold until it is popped; each record
        // pushes a fresh one.
        const Vectormath::Aos::Matrix4 fold =
            Vectormath::Aos::Matrix4::translation(Vectormath::Aos::Vector3(scaleBias[1], scaleBias[2], scaleBias[3])) *
            Vectormath::Aos::Matrix4::scale(Vectormath::Aos::Vector3(scaleBias[0]));
        // Multiplied on the right, so a vertex is scaled and shifted before the model-view
        // applies. It changes the top entry in place: a second call on the same entry would fold
        // again, turning a scale of 0.5 into 0.25.
        m_ModelViewStack[m_ModelViewTop] = m_ModelViewStack[m_ModelViewTop] * fold;
    }
    m_API->SetCameraTransforms(m_CameraToWorld, m_WorldToCamera);
    // Read only now, so that the matrix handed over includes the fold.
    m_API->SetModelView(GetModelViewMatrix());
}

// Makes the arrays of a vertex buffer current for the next draw, in the order morph, skin,
// normals, colours. SetMorphSubmesh and the skinning setters have to be called before it, as their
// state picks the route. It returns false when morph or skin inputs cannot be read, and does so
// before it binds a buffer or writes a position. Without an API the positions are still computed
// but nothing is handed over.
bool OpenGLESRenderer::ActivateVertexBuffer(VertexBuffer* vertexBuffer, const IndexRanges* ranges)
{
    const bool morphed = m_MorphTargetCount > 0;
    if (morphed && !CheckMorphInputs(vertexBuffer, ranges))
        return false;
    if (m_SoftwareSkinned && !CheckSkinInputs(vertexBuffer, ranges))
        return false;

    // Only vertices drawn as stored can come from a buffer object; morphed and skinned positions
    // are made in client memory for the draw.
    const bool bufferObject = !m_SoftwareSkinned && !morphed && vertexBuffer->GetUseBufferObject() && m_EnableVBO;
    if (bufferObject) {
        // Covers both contents changed since the last upload and a buffer that has no GL name yet.
        if (!vertexBuffer->IsBufferUploaded() || vertexBuffer->GetGLBufferName() == 0)
            UpdateVBO(vertexBuffer);
        qf::gles::BindBuffer(GL_ARRAY_BUFFER, vertexBuffer->GetGLBufferName());
        m_VBOStride = vertexBuffer->GetPackedStride();
    } else {
        // Client pointers need this: with a buffer still bound, GL would take them as offsets into
        // it. The zero stride also tells arrayPointer below which of the two cases it is in.
        qf::gles::BindBuffer(GL_ARRAY_BUFFER, 0);
        m_VBOStride = 0;
    }
    // An array as (stride, pointer): offsets into the buffer object, or the array's own.
    const auto arrayPointer = [&](VertexArray* array, int& stride) -> const void* {
        if (m_VBOStride) {
            stride = m_VBOStride;
            return reinterpret_cast<const void*>(static_cast<intptr_t>(vertexBuffer->GetVBOOffset(array)));
        }
        stride = array->GetVertexStride();
        return array->GetData();
    };

    if (morphed) {
        // Morphing comes before skinning because SkinVertexBuffer takes the morphed positions from
        // the shared output array and skins them there.
        MorphVertexBuffer(vertexBuffer, ranges);
        // The morph has just overwritten the positions that would have been reused, so they must
        // be skinned again.
        m_ReuseSkinnedPositions = false;
    }
    if (m_API)
        m_API->DisableSkinning();

    VertexArray* positions = vertexBuffer->GetPositions(nullptr);
    if (m_SoftwareSkinned) {
        if (m_ReuseSkinnedPositions) {
            ActivatePreviousSkinnedVertexBuffer();
            // Reuse is granted for one activation; the next has to earn it through
            // SetSoftwareSkinning.
            m_ReuseSkinnedPositions = false;
        } else {
            SkinVertexBuffer(vertexBuffer, ranges);
        }
    } else if (!morphed && positions && m_API) {
        // Only plain positions are set here; MorphVertexBuffer and the skinning paths have already
        // handed over their own array.
        int stride = 0;
        const void* pointer = arrayPointer(positions, stride);
        m_API->SetPositionArray(positions->GetComponentCount(), VertexDataGLType(positions->GetComponentType()),
                                stride, pointer);
    }

    VertexArray* normals = vertexBuffer->GetNormals();
    if (m_API) {
        if (!normals) {
            m_API->DisableNormalArray();
        } else if (m_SoftwareSkinned) {
            // Normals carry no scale or bias, so neutral values fill the parameter.
            const float identity[4] = {1.0f, 0.0f, 0.0f, 0.0f};
            const float* skinned = SkinAdditionalVertexArray(vertexBuffer, normals, identity);
            // The skinned normals are tightly packed floats, so three components give a stride of
            // 12 bytes.
            m_API->SetNormalArray(GL_FLOAT, 4 * normals->GetComponentCount(), skinned);
        } else {
            int stride = 0;
            const void* pointer = arrayPointer(normals, stride);
            m_API->SetNormalArray(VertexDataGLType(normals->GetComponentType()), stride, pointer);
        }
        // Colours are neither morphed nor skinned, but they follow the buffer choice made above:
        // next to computed positions they are read from their own client array.
        VertexArray* colors = vertexBuffer->GetColors();
        if (colors) {
            int stride = 0;
            const void* pointer = arrayPointer(colors, stride);
            m_API->SetColorArray(colors->GetComponentCount(), VertexDataColorGLType(colors->GetComponentType()),
                                 stride, pointer);
        } else {
            m_API->DisableColorArray();
        }
    }
    return true;
}

void OpenGLESRenderer::UpdateVBO(VertexBuffer* vertexBuffer)
{
    // Comes first, since the size and the data requested next belong to the packed layout it works
    // out.
    vertexBuffer->CalculateVBOStride(true);
    UploadBufferObject(GL_ARRAY_BUFFER, *vertexBuffer, vertexBuffer->GetVBORequiredSize(),
                       [vertexBuffer](char* out, int size) { vertexBuffer->GetVBOData(out, size); });
}

void OpenGLESRenderer::UpdateIBO(IndexBuffer* indexBuffer)
{
    UploadBufferObject(GL_ELEMENT_ARRAY_BUFFER, *indexBuffer, indexBuffer->GetIBORequiredSize(),
                       [indexBuffer](char* out, int size) { indexBuffer->GetIBOData(out, size); });
}

void OpenGLESRenderer::EnsureSkinnedPositions(size_t floats)
{
    // Grows but never shrinks, so alternating between large and small buffers does not reallocate.
    // Growing may move the storage, so callers take the data pointer only after this call.
    if (m_SkinnedPositions.size() < floats)
        m_SkinnedPositions.resize(floats, 0.0f);
}

// Blends the targets into the shared position array as base weight × base + the sum of weight ×
// target. Relies on CheckMorphInputs having accepted the inputs, since the arrays are read here
// without further tests.
void OpenGLESRenderer::MorphVertexBuffer(VertexBuffer* vertexBuffer, const IndexRanges* ranges)
{
    float scaleBias[4];
    const VertexArray* positions = vertexBuffer->GetPositions(scaleBias);
    if (!positions)
        return;
    const int components = positions->GetComponentCount();
    m_SkinnedComponentCount = components;
    // Sized for the whole vertex buffer even when the ranges cover only part of it, because the
    // draw's indices are absolute. Vertices outside the ranges keep whatever an earlier pass left
    // there.
    EnsureSkinnedPositions(static_cast<size_t>(vertexBuffer->GetVertexCount()) * components);
    const float* weights = m_MorphSubmesh->GetMorphWeights();
    // The base gets what the targets leave over: weights of 0.3 and 0.2 leave 0.5. Weights that
    // add up to more than 1 make it negative, which extrapolates beyond the targets.
    float baseWeight = 1.0f;
    for (int t = 0; t < m_MorphTargetCount; ++t)
        baseWeight -= weights[t];
    float* out = m_SkinnedPositions.data();
    // The base pass replaces the old contents, so it has to run before the targets are added.
    ForEachVertexRange(ranges, vertexBuffer->GetVertexCount(), [&](int first, int count) {
        AddMorphRange(positions, scaleBias, baseWeight, true, first, count, out);
    });
    for (int t = 0; t < m_MorphTargetCount; ++t) {
        if (weights[t] == 0.0f)
            continue;
        float targetScaleBias[4];
        // Each target is decoded with its own scale and bias, which may differ from those of the
        // base.
        const VertexArray* targetPositions = m_MorphSubmesh->GetMorphTarget(t)->GetPositions(targetScaleBias);
        ForEachVertexRange(ranges, vertexBuffer->GetVertexCount(), [&](int first, int count) {
            AddMorphRange(targetPositions, targetScaleBias, weights[t], false, first, count, out);
        });
    }
    // A stride of 0 tells GL that the floats are tightly packed.
    if (m_API)
        m_API->SetPositionArray(components, GL_FLOAT, 0, m_SkinnedPositions.data());
}

// Skins the positions into the shared array, through an engine kernel if one fits the formats and
// through the generic skinner if not. Relies on CheckSkinInputs having accepted the influences,
// which are used here without a null test.
void OpenGLESRenderer::SkinVertexBuffer(VertexBuffer* vertexBuffer, const IndexRanges* ranges)
{
    float scaleBias[4];
    VertexArray* positions = vertexBuffer->GetPositions(scaleBias);
    if (!positions)
        return;
    const int components = positions->GetComponentCount();
    m_SkinnedComponentCount = components;
    EnsureSkinnedPositions(static_cast<size_t>(vertexBuffer->GetVertexCount()) * components);
    float* out = m_SkinnedPositions.data();
    const unsigned influences = static_cast<unsigned>(m_SkinBoneIndices->GetComponentCount());
    const bool morphed = m_MorphTargetCount > 0;
    // The kernels read four bone numbers and four weights a vertex.
    const bool kernels = IsFourInfluenceArray(m_SkinBoneIndices) && IsFourInfluenceArray(m_SkinBoneWeights) &&
                         components == 3;
    const int weightType = m_SkinBoneWeights->GetComponentType();
    const int positionType = positions->GetComponentType();
    using Process = void (*)(float*, int, int, unsigned);
    // Stays null when no kernel fits, which selects the generic skinner below.
    Process process = nullptr;
    // Morphed positions are floats whatever the stored type, so with float weights they take the
    // float kernel; unmorphed 16-bit positions take ProcessSkinSF instead. Byte weights have
    // kernels only for unmorphed input, so a morphed mesh with byte weights goes to the generic
    // skinner.
    if (kernels && weightType == VertexArray::FLOAT)
        process = morphed || positionType == VertexArray::FLOAT ? &qf::OptimizedSkinningEngine::ProcessSkin
                                                                : &qf::OptimizedSkinningEngine::ProcessSkinSF;
    else if (kernels && weightType == VertexArray::BYTE && !morphed)
        process = positionType == VertexArray::FLOAT ? &qf::OptimizedSkinningEngine::ProcessSkinFB
                                                     : &qf::OptimizedSkinningEngine::ProcessSkinSB;
    if (process) {
        // The palette is loaded only when the bones have changed. The flag is lowered in this
        // branch alone, so a generic pass in between does not hide a change from the next kernel
        // pass.
        if (m_BonesChanged)
            qf::OptimizedSkinningEngine::SetMatrixPalette(m_SkinBones);
        m_BonesChanged = false;
        // Here the input and the output are the same array: the morphed positions are skinned in
        // place.
        if (morphed)
            qf::OptimizedSkinningEngine::SetInput(out, m_SkinBoneIndices, m_SkinBoneWeights);
        else
            qf::OptimizedSkinningEngine::SetInput(positions, m_SkinBoneIndices, m_SkinBoneWeights);
        qf::OptimizedSkinningEngine::SetInputScaleBias(scaleBias);
        ForEachVertexRange(ranges, vertexBuffer->GetVertexCount(), [&](int first, int count) {
            process(out, first, count, influences);
            // Counts one pass for each range, not for each vertex or mesh. Reused positions add
            // nothing.
            ++m_SkinningPassCount;
        });
    } else {
        const SkinInfluences skin{m_SkinBoneIndices, m_SkinBoneWeights, m_SkinBones};
        ForEachVertexRange(ranges, vertexBuffer->GetVertexCount(), [&](int first, int count) {
            SkinPointsGeneric(positions, scaleBias, morphed, skin, first, count, out);
            ++m_SkinningPassCount;
        });
    }
    if (m_API)
        m_API->SetPositionArray(components, GL_FLOAT, 0, m_SkinnedPositions.data());
}

// Hands over the positions of the last skinning pass without computing them again. Their component
// count was remembered by that pass, as the array itself holds only floats.
void OpenGLESRenderer::ActivatePreviousSkinnedVertexBuffer()
{
    if (m_API)
        m_API->SetPositionArray(m_SkinnedComponentCount, GL_FLOAT, 0, m_SkinnedPositions.data());
}

OpenGLESRenderer::AdditionalSkinningSlot& OpenGLESRenderer::PrepareAdditionalSkinningSlot(VertexArray* array,
                                                                                         int vertexCount,
                                                                                         bool& reused)
{
    // Slots below the count are in use and are found by the identity of their source array; those
    // above it are kept only for their memory.
    for (int s = 0; s < m_AdditionalSkinningSlotCount; ++s) {
        if (m_AdditionalSkinningSlots[s].m_Source == array) {
            reused = true;
            return m_AdditionalSkinningSlots[s];
        }
    }
    reused = false;
    // A new slot is made only when the kept ones are all in use; otherwise the next one is taken
    // over along with its allocation.
    if (m_AdditionalSkinningSlotCount == static_cast<int>(m_AdditionalSkinningSlots.size()))
        m_AdditionalSkinningSlots.emplace_back();
    AdditionalSkinningSlot& slot = m_AdditionalSkinningSlots[m_AdditionalSkinningSlotCount++];
    slot.m_Source = array;
    const size_t floats = static_cast<size_t>(vertexCount) * array->GetComponentCount();
    if (slot.m_Result.size() < floats)
        slot.m_Result.resize(floats, 0.0f);
    return slot;
}

// Skins one more array with the influences and index buffer recorded by SetSoftwareSkinning. The
// result belongs to a slot of the renderer, so the caller must not free it. Null is returned when
// influences are missing, the type cannot be skinned or a range cannot be read.
const float* OpenGLESRenderer::SkinAdditionalVertexArray(VertexBuffer* vertexBuffer, VertexArray* array,
                                                         const float* scaleBias)
{
    // Directions rotate only; anything else is skinned as a point.
    const bool direction = array == vertexBuffer->GetNormals();
    const int type = array->GetComponentType();
    const IndexRanges* ranges = m_SkinIndexBuffer ? &m_SkinIndexBuffer->GetIndexRanges() : nullptr;
    // An empty list would make ForEachVertexRange do nothing, so it is turned into null, which
    // covers the whole vertex buffer.
    if (ranges && ranges->empty())
        ranges = nullptr;
    if (!m_SkinBoneIndices || !m_SkinBoneWeights || !m_SkinBones ||
        !(direction ? IsSkinnableDirectionType(type) : IsSkinnablePointType(type)))
        return nullptr;
    const SkinInfluences skin{m_SkinBoneIndices, m_SkinBoneWeights, m_SkinBones};
    bool readable = true;
    ForEachVertexRange(ranges, vertexBuffer->GetVertexCount(), [&](int first, int count) {
        readable = readable && CheckSkinRange(skin, &array, 1, first, count);
    });
    // Tested before a slot is claimed: a slot taken for an array that is then refused would later
    // be found and returned as if it had been filled.
    if (!readable)
        return nullptr;
    bool reused = false;
    AdditionalSkinningSlot& slot = PrepareAdditionalSkinningSlot(array, vertexBuffer->GetVertexCount(), reused);
    float* out = slot.m_Result.data();
    // The slot already holds this array skinned, so a second request costs only the checks.
    if (reused)
        return out;
    const int weightType = m_SkinBoneWeights->GetComponentType();
    const bool kernels = IsFourInfluenceArray(m_SkinBoneIndices) && IsFourInfluenceArray(m_SkinBoneWeights) &&
                         array->GetComponentCount() == 3;
    const unsigned influences = static_cast<unsigned>(m_SkinBoneIndices->GetComponentCount());
    using Process = void (*)(float*, int, int, unsigned);
    Process process = nullptr;
    // Only these three pairs of normal and weight types have a kernel. Float normals with byte
    // weights, for example, go to the generic skinner.
    if (kernels && direction) {
        if (type == VertexArray::FLOAT && weightType == VertexArray::FLOAT)
            process = &qf::OptimizedSkinningEngine::ProcessSkinNormal;
        else if (type == VertexArray::BYTE && weightType == VertexArray::FLOAT)
            process = &qf::OptimizedSkinningEngine::ProcessSkinNormalBF;
        else if (type == VertexArray::BYTE && weightType == VertexArray::BYTE)
            process = &qf::OptimizedSkinningEngine::ProcessSkinNormalBB;
    } else if (kernels && type == VertexArray::FLOAT) {
        // Points use a kernel only if they are floats: this path sets no scale and bias in the
        // engine, and scaleBias reaches only the generic skinner.
        if (weightType == VertexArray::FLOAT)
            process = &qf::OptimizedSkinningEngine::ProcessSkin;
        else if (weightType == VertexArray::BYTE)
            process = &qf::OptimizedSkinningEngine::ProcessSkinFB;
    }
    if (process) {
        // The flag is shared with SkinVertexBuffer: if its kernel pass has already loaded these
        // bones, they are not loaded again.
        if (m_BonesChanged)
            qf::OptimizedSkinningEngine::SetMatrixPalette(m_SkinBones);
        m_BonesChanged = false;
        // Replaces the input left by the positions pass; the engine would otherwise go on reading
        // that array.
        qf::OptimizedSkinningEngine::SetInput(array, m_SkinBoneIndices, m_SkinBoneWeights);
    }
    ForEachVertexRange(ranges, vertexBuffer->GetVertexCount(), [&](int first, int count) {
        if (process)
            process(out, first, count, influences);
        else if (direction)
            SkinDirectionsGeneric(array, skin, first, count, out);
        else
            SkinPointsGeneric(array, scaleBias, false, skin, first, count, out);
        ++m_SkinningPassCount;
    });
    return out;
}

void OpenGLESRenderer::RenderIndexBuffer(IndexBuffer* indexBuffer)
{
    // The debug draw budget: zero stops drawing, a positive value is counted down below, and a
    // negative one is never touched and so sets no limit.
    if (GetDebugDrawCallCount() == 0)
        return;
    const int maxPrimitives = GetMaxPrimitives();
    // Strip lengths switch the mode from separate primitives to strips, and the rest of the method
    // splits on this too. Points have no strip form here and keep GL_POINTS.
    const bool strips = indexBuffer->GetStripLengths().Length() > 0;
    uint32_t mode = GL_POINTS;
    int perPrimitive = 1;
    if (indexBuffer->GetPrimitiveType() == IndexBuffer::TRIANGLES) {
        mode = strips ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
        perPrimitive = 3;
    } else if (indexBuffer->GetPrimitiveType() == IndexBuffer::LINES) {
        mode = strips ? GL_LINE_STRIP : GL_LINES;
        perPrimitive = 2;
    }
    // A negative first index means that the buffer stores its indices; otherwise it stands for
    // consecutive vertices starting at that number.
    const bool explicitIndices = indexBuffer->GetFirstIndex() < 0;
    // The address of element 0 is taken only if there is one.
    const unsigned short* indices = indexBuffer->GetIndices().Length() > 0 ? &indexBuffer->GetIndices()[0] : nullptr;
    const int indexCount = indexBuffer->GetIndices().Length();
    if (!strips) {
        // A skipped draw lowers the skip counter but leaves the draw budget alone.
        if (GetDebugSkipDrawCallCount() > 0) {
            Renderer::SetDebugSkipDrawCallCount(GetDebugSkipDrawCallCount() - 1);
            return;
        }
        int primitives = indexBuffer->GetPrimitiveCount();
        if (maxPrimitives != -1)
            primitives = std::min(primitives, maxPrimitives);
        // Ten triangles under a limit of 4 give 12 indices. The lower bound turns a negative count
        // into an empty draw.
        int count = std::max(primitives, 0) * perPrimitive;
        if (explicitIndices) {
            // Never past the stored indices, whatever the file's count says.
            count = std::min(count, indexCount);
            if (count > 0)
                DrawElements(mode, count, indices, indexBuffer);
        } else if (count > 0) {
            qf::gles::DrawArrays(mode, indexBuffer->GetFirstIndex(), count);
        }
        if (GetDebugDrawCallCount() > 0)
            Renderer::SetDebugDrawCallCount(GetDebugDrawCallCount() - 1);
        return;
    }
    const auto& lengths = indexBuffer->GetStripLengths();
    const int n = lengths.Length();
    if (GetDebugSkipDrawCallCount() > 0) {
        // A strip buffer is skipped whole and counts as one draw for each strip. The counter may
        // drop below zero, which the test above treats the same as zero.
        Renderer::SetDebugSkipDrawCallCount(GetDebugSkipDrawCallCount() - n);
        return;
    }
    // For stored indices this is a position in the index array, otherwise a vertex number.
    int offset = explicitIndices ? 0 : indexBuffer->GetFirstIndex();
    for (int s = 0; s < n; ++s) {
        int length = lengths[s];
        if (maxPrimitives != -1)
            length = std::min(length, maxPrimitives);
        if (explicitIndices) {
            // Cut to the indices that are left: with 10 stored and strips of 6 and 6, the second
            // is drawn with 4. Once none are left, no later strip can have any, so the loop ends.
            length = std::min(length, indexCount - offset);
            if (length <= 0)
                break;
            DrawElements(mode, length, indices + offset, indexBuffer);
        } else {
            qf::gles::DrawArrays(mode, offset, length);
        }
        offset += length;
    }
    // Held at zero: three draws left less five strips would give -2, and a negative budget means
    // no limit.
    if (GetDebugDrawCallCount() > 0)
        Renderer::SetDebugDrawCallCount(std::max(GetDebugDrawCallCount() - n, 0));
}

// Issues one indexed draw, as lines if wireframe is on. With a non-null index buffer, `indices`
// has to point into that buffer's own array, because the offset into the buffer object is worked
// out from it.
void OpenGLESRenderer::DrawElements(uint32_t mode, int count, const unsigned short* indices, IndexBuffer* indexBuffer)
{
    bool converted = false;
    if ((m_ForceWireframe || m_Wireframe) && (mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP)) {
        const bool list = mode == GL_TRIANGLES;
        // Each triangle becomes three lines of two indices. A list of 12 indices holds 4 triangles
        // and needs 24; a strip of 5 holds 3 and needs 18.
        const size_t lines = list ? 2u * static_cast<size_t>(count) : 6u * static_cast<size_t>(std::max(count - 2, 0));
        if (m_WireframeIndices.size() < lines)
            m_WireframeIndices.resize(lines);
        unsigned short* out = m_WireframeIndices.data();
        // Leftover indices of a list are dropped: 7 give 2 triangles. A strip with fewer than
        // three gives none.
        const int triangles = list ? count / 3 : std::max(count - 2, 0);
        for (int t = 0; t < triangles; ++t) {
            // Triangle t of a list starts at index 3t; in a strip each triangle starts one index
            // after the last. Every second strip triangle is wound the other way, which does not
            // matter for its edges.
            const unsigned short* corner = list ? indices + 3 * t : indices + t;
            const unsigned short a = corner[0], b = corner[1], c = corner[2];
            const unsigned short edges[6] = {a, b, b, c, c, a};
            out = std::copy(edges, edges + 6, out);
        }
        mode = GL_LINES;
        // Taken from the write position, since the scratch may be larger from an earlier draw.
        count = static_cast<int>(out - m_WireframeIndices.data());
        indices = m_WireframeIndices.data();
        // The line indices exist only in the scratch array, so the index buffer object must not be
        // used for this draw.
        converted = true;
    }
    const void* pointer = indices;
    if (indexBuffer && indexBuffer->GetUseBufferObject() && !converted && m_EnableIBO) {
        if (!indexBuffer->IsBufferUploaded() || indexBuffer->GetGLBufferName() == 0)
            UpdateIBO(indexBuffer);
        qf::gles::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->GetGLBufferName());
        const unsigned short* first = &indexBuffer->GetIndices()[0];
        // With a buffer bound GL expects a byte offset, and an index takes two bytes: a strip that
        // starts at index 6 is drawn from offset 12.
        pointer = reinterpret_cast<const void*>(static_cast<intptr_t>(2 * (indices - first)));
    } else {
        // Without this the client pointer would be taken as an offset into whichever index buffer
        // was bound last.
        qf::gles::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    qf::gles::DrawElements(mode, count, GL_UNSIGNED_SHORT, pointer);
}

} // namespace m3g
