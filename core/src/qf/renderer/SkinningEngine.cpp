// The skinning engine's inputs and palette, handed to the kernel build of
// the machine.
#include "qf/renderer/SkinningEngine.h"

#include "microedition/m3g/VertexArray.h"
#include "qf/renderer/SkinningKernels.h"

#include <cstdint>
#include <vector>

namespace qf {
namespace {

// Gathers the skinning inputs in one static state and turns each Process call into a single kernel
// run. A caller sets the matrices, the source with its bone numbers and weights and, for the kinds
// that decode 16-bit positions, the scale and bias. The Process methods differ only in the kernel
// kind they hand to RunSkinningKernel, which resolves the arrays and picks the build. The state
// persists, so one setup can serve several vertex ranges. Only the matrices are copied; the arrays
// and the scale and bias must outlive the last Process call that reads them.
constexpr size_t kSkinningInitialPaletteFloats = 384;

struct SkinningEngineState {
    // At 16 floats a matrix, the starting 384 floats hold 24 bones.
    std::vector<float> m_Palette = std::vector<float>(kSkinningInitialPaletteFloats, 0.0f);
    const float* m_ScaleBias = nullptr;
    // At most one of m_Source and m_BaseSource is set: each SetInput overload clears the other,
    // and m_Source is tested first.
    const ::m3g::VertexArray* m_Source = nullptr;
    const float* m_BaseSource = nullptr;
    const ::m3g::VertexArray* m_Indices = nullptr;
    const ::m3g::VertexArray* m_Weights = nullptr;
    bool m_Scalar = false;
};

SkinningEngineState& SkinningState()
{
    // Built on first use, so the palette exists whenever a caller reaches it, whatever the order
    // of static initialisation.
    static SkinningEngineState s_State;
    return s_State;
}

const uint8_t* SkinningBytes(const ::m3g::VertexArray* array)
{
    return static_cast<const uint8_t*>(array->GetData());
}

void RunSkinningKernel(skinning::KernelKind kind, float* out, int firstVertex, int count)
{
    // Leaves before the arrays are touched, so an empty range works even when no input has been
    // set.
    if (count < 1)
        return;
    SkinningEngineState& state = SkinningState();
    skinning::KernelInputs inputs;
    if (state.m_Source) {
        inputs.m_Source = SkinningBytes(state.m_Source);
        inputs.m_SourceStride = state.m_Source->GetVertexStride();
    } else {
        // Plain floats go through the same byte pointer and stride as an array, 12 bytes a vertex,
        // so the kernels need only one way of addressing.
        inputs.m_Source = reinterpret_cast<const uint8_t*>(state.m_BaseSource);
        inputs.m_SourceStride = 3 * sizeof(float);
    }
    inputs.m_Indices = SkinningBytes(state.m_Indices);
    inputs.m_IndexStride = state.m_Indices->GetVertexStride();
    inputs.m_Weights = SkinningBytes(state.m_Weights);
    inputs.m_WeightStride = state.m_Weights->GetVertexStride();
    inputs.m_Palette = state.m_Palette.data();
    inputs.m_ScaleBias = state.m_ScaleBias;
    if (state.m_Scalar)
        skinning::RunScalarKernel(kind, inputs, out, firstVertex, count);
    else
        skinning::RunVectorKernel(kind, inputs, out, firstVertex, count);
}

} // namespace

void OptimizedSkinningEngine::SetMatrixPalette(const MatrixVector* matrices)
{
    std::vector<float>& palette = SkinningState().m_Palette;
    const size_t needed = 16 * matrices->size();
    if (palette.size() < needed) {
        // The old matrices are dropped first because all the new ones are written below. Growing
        // replaces the storage, so a pointer taken earlier from GetMatrixPalette no longer holds.
        palette.clear();
        palette.shrink_to_fit();
        palette.resize(needed, 0.0f);
    }
    float* out = palette.data();
    // Element (column, row) of bone b lands at 16 * b + 4 * column + row, the column order the
    // kernels load. A shorter set leaves older matrices standing behind it.
    for (const Vectormath::Aos::Matrix4& matrix : *matrices) {
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row)
                *out++ = matrix.getElem(column, row);
        }
    }
}

size_t OptimizedSkinningEngine::GetMatrixPaletteCapacity()
{
    return SkinningState().m_Palette.size();
}

void OptimizedSkinningEngine::ResetMatrixPalette()
{
    // Swapping with a fresh vector releases a grown block, which assigning zeros would keep.
    std::vector<float>(kSkinningInitialPaletteFloats, 0.0f).swap(SkinningState().m_Palette);
}

const float* OptimizedSkinningEngine::GetMatrixPalette()
{
    return SkinningState().m_Palette.data();
}

void OptimizedSkinningEngine::SetInputScaleBias(const float* scaleBias)
{
    SkinningState().m_ScaleBias = scaleBias;
}

void OptimizedSkinningEngine::SetInput(const ::m3g::VertexArray* source, const ::m3g::VertexArray* indices,
                                       const ::m3g::VertexArray* weights)
{
    SkinningEngineState& state = SkinningState();
    state.m_Source = source;
    state.m_BaseSource = nullptr;
    state.m_Indices = indices;
    state.m_Weights = weights;
}

void OptimizedSkinningEngine::SetInput(const float* source, const ::m3g::VertexArray* indices,
                                       const ::m3g::VertexArray* weights)
{
    SkinningEngineState& state = SkinningState();
    state.m_Source = nullptr;
    // The source may also be the output, since a kernel decodes a whole vertex before it stores
    // the result.
    state.m_BaseSource = source;
    state.m_Indices = indices;
    state.m_Weights = weights;
}

void OptimizedSkinningEngine::ProcessSkin(float* out, int firstVertex, int count, unsigned)
{
    RunSkinningKernel(skinning::KernelKind::Skin, out, firstVertex, count);
}

void OptimizedSkinningEngine::ProcessSkinSF(float* out, int firstVertex, int count, unsigned)
{
    RunSkinningKernel(skinning::KernelKind::SkinSF, out, firstVertex, count);
}

void OptimizedSkinningEngine::ProcessSkinSB(float* out, int firstVertex, int count, unsigned)
{
    RunSkinningKernel(skinning::KernelKind::SkinSB, out, firstVertex, count);
}

void OptimizedSkinningEngine::ProcessSkinFB(float* out, int firstVertex, int count, unsigned)
{
    RunSkinningKernel(skinning::KernelKind::SkinFB, out, firstVertex, count);
}

void OptimizedSkinningEngine::ProcessSkinNormal(float* out, int firstVertex, int count, unsigned)
{
    RunSkinningKernel(skinning::KernelKind::Normal, out, firstVertex, count);
}

void OptimizedSkinningEngine::ProcessSkinNormalBF(float* out, int firstVertex, int count, unsigned)
{
    RunSkinningKernel(skinning::KernelKind::NormalBF, out, firstVertex, count);
}

void OptimizedSkinningEngine::ProcessSkinNormalBB(float* out, int firstVertex, int count, unsigned)
{
    RunSkinningKernel(skinning::KernelKind::NormalBB, out, firstVertex, count);
}

void OptimizedSkinningEngine::SetUseScalarKernels(bool scalar)
{
    SkinningState().m_Scalar = scalar;
}

} // namespace qf
