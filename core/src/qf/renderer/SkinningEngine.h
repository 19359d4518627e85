// The optimised skinning engine: static kernels that blend up to four bone
// matrices per vertex over the compact vertex formats of the scene graph
// (float or scaled 16-bit positions, float or byte normals, float or byte
// weights) and write packed xyz floats. Single user: the render thread.
#pragma once

#include "qf/Memory.h"
#include "qf/vnstl.h"
#include "vectormath/Matrix4.h"

#include <cstddef>

namespace m3g {
class VertexArray;
}

namespace qf {

class OptimizedSkinningEngine {
public:
    using MatrixVector = vnstl::vector<Vectormath::Aos::Matrix4, qf::VNSTLAllocator>;

    // Copies the matrices into the palette, growing it to exactly 16 floats
    // a matrix when it is smaller; it never shrinks.
    static void SetMatrixPalette(const MatrixVector* matrices);
    // Floats the palette has room for (384 at start).
    static size_t GetMatrixPaletteCapacity();
    static const float* GetMatrixPalette();
    // Back to the start-up palette of 384 floats (tests start from it).
    static void ResetMatrixPalette();

    // Scale, bias x, y, z of 16-bit positions; not copied.
    static void SetInputScaleBias(const float* scaleBias);
    // The array to skin (positions or normals) with its bone numbers (four
    // bytes a vertex) and weights (four a vertex); not owned.
    static void SetInput(const ::m3g::VertexArray* source, const ::m3g::VertexArray* indices,
                         const ::m3g::VertexArray* weights);
    // Packed xyz floats to skin, possibly the output itself.
    static void SetInput(const float* source, const ::m3g::VertexArray* indices, const ::m3g::VertexArray* weights);

    // Each skins `count` vertices from `firstVertex` into `out` + 3 ×
    // firstVertex, packed; a count below 1 writes nothing. The last argument
    // is not read.
    static void ProcessSkin(float* out, int firstVertex, int count, unsigned influences);
    static void ProcessSkinSF(float* out, int firstVertex, int count, unsigned influences);
    static void ProcessSkinSB(float* out, int firstVertex, int count, unsigned influences);
    static void ProcessSkinFB(float* out, int firstVertex, int count, unsigned influences);
    static void ProcessSkinNormal(float* out, int firstVertex, int count, unsigned influences);
    static void ProcessSkinNormalBF(float* out, int firstVertex, int count, unsigned influences);
    static void ProcessSkinNormalBB(float* out, int firstVertex, int count, unsigned influences);

    // Runs the scalar build of the kernels instead of the vector one (for
    // comparing the two); false by default.
    static void SetUseScalarKernels(bool scalar);
};

} // namespace qf
