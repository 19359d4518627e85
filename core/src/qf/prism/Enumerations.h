// The render framework's reflected enumerations: texture, vertex, primitive,
// shader and render-state vocabulary, each registered with the reflection so
// that database fields hold their values by name.
#pragma once

#include <cstdint>

namespace qf::reflect {
// Each enumeration is a class without data that wraps a plain enum and gives access to its
// reflected twin. Code keeps the values as int32_t or Type, while the reflection reaches the names
// through GetEnum, which Geometry.cpp uses to describe a primitive's type field. An init and a
// shutdown function stand beside each class to make and drop the reflected object. GetEnum also
// makes it on demand, so callers need not wait for the init function.
class Enum;
}

namespace qf::prism {

// The enum is unscoped but sits inside a class, so CullMode::None (2) and
// VertexStreamPackingMode::None (-2) can exist together, and both still convert to integers
// without a cast. The fixed int32_t base lets a stored number be cast to Type even when no
// enumerator has that value, as Geometry.cpp does with packing indices above 0. The macro supplies
// the closing semicolon, so its uses need none.
#define QF_PRISM_ENUM_CLASS(Name, ...)                                                                      \
    class Name {                                                                                             \
    public:                                                                                                  \
        enum Type : int32_t { __VA_ARGS__ };                                                                 \
        /* Made and registered on first use, under the class's name. */                                     \
        static const reflect::Enum* GetEnum();                                                               \
    };                                                                                                       \
    void InitEnum_##Name();                                                                                  \
    void ShutdownEnum_##Name();

// Every value is written out, so moving an entry does not renumber the others. A new enumerator
// also needs its pair in Enumerations.cpp: without it the code compiles, but the reflected
// enumeration lacks the name. Renaming one affects databases that hold the old name.
QF_PRISM_ENUM_CLASS(TextureFilter, Nearest = 0, Linear = 1, NearestMipmapNearest = 2, NearestMipmapLinear = 3,
                    LinearMipmapNearest = 4, LinearMipmapLinear = 5)
QF_PRISM_ENUM_CLASS(ImageFormat, ALPHA = 0, LUMINANCE = 1, RGB = 2, RGBA = 3, PVRTC_2BPP_RGB = 4,
                    PVRTC_2BPP_RGBA = 5, PVRTC_4BPP_RGB = 6, PVRTC_4BPP_RGBA = 7, DXT1 = 8, DXT3 = 9, DXT5 = 10,
                    ATC_RGB = 11, ATC_RGBA_Explicit = 12, ATC_RGBA_Interpolated = 13, ETC_RGB = 14, DEPTH32 = 15,
                    DEPTH16 = 16, DEPTH24_STENCIL8 = 17)
QF_PRISM_ENUM_CLASS(TextureWrap, Repeat = 0, ClampToEdge = 1)
QF_PRISM_ENUM_CLASS(TextureCubeFaceIndex, PositiveX = 0, NegativeX = 1, PositiveY = 2, NegativeY = 3,
                    PositiveZ = 4, NegativeZ = 5)
QF_PRISM_ENUM_CLASS(VertexStreamUsage, Position = 0, PositionRHW = 1, BoneWeight = 2, BoneIndex = 3, Normal = 4,
                    Tangent = 5, Binormal = 6, PointSize = 7, TexCoord = 8, Color = 9)
QF_PRISM_ENUM_CLASS(VertexStreamElementType, S8 = 0, U8 = 1, S16 = 2, U16 = 3, S32 = 4, F32 = 5)
QF_PRISM_ENUM_CLASS(VertexStreamPackingMode, None = -2, Normalize = -1, ScaleBias = 0)
QF_PRISM_ENUM_CLASS(PrimitiveType, Points = 0, Lines = 1, Triangles = 2)
QF_PRISM_ENUM_CLASS(ShaderType, Unknown = 0, Integer = 1, F32 = 2, Vec2 = 3, Vec3 = 4, Vec4 = 5, Mat3 = 6,
                    Mat4 = 7, Color = 8, Sampler2D = 9, SamplerCube = 10, Bool = 11, Bool2 = 12, Bool3 = 13,
                    Bool4 = 14)
QF_PRISM_ENUM_CLASS(ShaderTypePrecision, Default = 0, Low = 1, Medium = 2, High = 3)
QF_PRISM_ENUM_CLASS(ProductionUsage, Unknown = 0, VertexTransformedPosition = 1, VertexPosition = 2,
                    VertexPointSize = 3, VertexNormal = 4, SurfaceNormal = 5, SurfaceDiffuse = 6,
                    SurfaceSpecular = 7, SurfaceEmissive = 8, FragmentColor = 9, FragmentDiscard = 10,
                    TexCoord0 = 11, TexCoord1 = 12, TangentSpaceSurfaceNormal = 13, TangentBasis = 14,
                    InverseTangentBasis = 15)
QF_PRISM_ENUM_CLASS(CullMode, Front = 0, Back = 1, None = 2)
QF_PRISM_ENUM_CLASS(WindingMode, CW = 0, CCW = 1)
QF_PRISM_ENUM_CLASS(BlendMode, Zero = 0, One = 1, SrcColor = 2, OneMinusSrcColor = 3, DestColor = 4,
                    OneMinusDestColor = 5, SrcAlpha = 6, OneMinusSrcAlpha = 7, DestAlpha = 8,
                    OneMinusDestAlpha = 9, ConstantColor = 10, OneMinusConstantColor = 11, ConstantAlpha = 12,
                    OneMinusConstantAlpha = 13, SrcAlphaSaturate = 14)
QF_PRISM_ENUM_CLASS(SystemUniform, BonePalette = 0, Model = 1, View = 2, Projection = 3, ViewProjection = 4,
                    ModelView = 5, ModelViewProjection = 6, CameraPosition = 7, CameraDirection = 8, Time = 9,
                    User = 10)

#undef QF_PRISM_ENUM_CLASS

} // namespace qf::prism
