// The framework's enumerations: each made on first use with its values in
// the order of its table and registered under its class's name.
#include "qf/prism/Enumerations.h"

#include "qf/ThreadLock.h"
#include "qf/reflect/Enum.h"
#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/TypeRegistry.h"

#include <initializer_list>
#include <utility>

namespace qf::prism {

namespace {

using Values = std::initializer_list<std::pair<const char*, int>>;

// One recursive lock for all the holders: enumerations are made rarely.
ThreadLock& GetEnumLock()
{
    // The static pointer is set up under the language's thread-safe first-call rule, so other
    // files' static initialisers can reach the lock before this file's own have run. The lock is
    // never deleted, so shutdown calls late in the process still find it.
    static ThreadLock* const s_Lock = new ThreadLock;
    return *s_Lock;
}

// Both the start-up function and GetEnum come here, so whichever runs first builds the enumeration
// and later calls return the same pointer, ignoring their name and values. The caller gets a plain
// pointer with no reference of its own: it holds until DropEnum runs for that slot.
reflect::Enum* MakeEnum(reflect::Enum*& slot, const char* name, Values values)
{
    ScopedThreadLock lock(GetEnumLock());
    // The test is made under the lock, so of two threads asking at once one builds and the other
    // finds the slot filled. A test outside it could register the same name twice.
    if (slot == nullptr) {
        reflect::Enum* enumeration = new reflect::Enum(name);
        // This reference belongs to the slot and is given back by the Release in DropEnum.
        enumeration->AddRef();
        for (const auto& [valueName, value] : values)
            enumeration->AddValue(valueName, value);
        // Registration follows the loop, so the registry is handed an enumeration whose values are
        // complete.
        reflect::TypeRegistry::GetInstance().RegisterEnum(enumeration);
        slot = enumeration;
    }
    return slot;
}

// A slot that was never filled, or was dropped before, is left alone, so repeated shutdowns do no
// harm. A GetEnum call after a drop builds and registers a new object, at a possibly different
// address.
void DropEnum(reflect::Enum*& slot)
{
    ScopedThreadLock lock(GetEnumLock());
    reflect::Enum* enumeration = slot;
    if (enumeration == nullptr)
        return;
    slot = nullptr;
    // The registry must let go while the object still exists. The slot's reference is released
    // last because it may be the final one.
    reflect::TypeRegistry::GetInstance().UnregisterEnum(enumeration);
    enumeration->Release();
}

} // namespace

// For CullMode this makes the slot s_Enum_CullMode, the functions InitEnum_CullMode and
// ShutdownEnum_CullMode, CullMode::GetEnum and a static node that hands the two functions to the
// reflection. The slot is constinit, so it is null before dynamic initialisation starts and is not
// reset afterwards, even if another file asks for the enumeration earlier. Commas inside the
// braced pairs split the macro's arguments, but __VA_ARGS__ puts them back together.
#define QF_PRISM_ENUM_DEFINE(Name, ...)                                                                     \
    namespace {                                                                                              \
    constinit reflect::Enum* s_Enum_##Name = nullptr;                                                        \
    }                                                                                                        \
    void InitEnum_##Name() { MakeEnum(s_Enum_##Name, #Name, Values{__VA_ARGS__}); }                        \
    void ShutdownEnum_##Name() { DropEnum(s_Enum_##Name); }                                                  \
    const reflect::Enum* Name::GetEnum() { return MakeEnum(s_Enum_##Name, #Name, Values{__VA_ARGS__}); }   \
    namespace {                                                                                              \
    const reflect::StaticTypeRegisterNode s_StaticEnumRegisterNode_##Name(&InitEnum_##Name,                 \
                                                                          &ShutdownEnum_##Name);             \
    }

// Each pair repeats a name and number from the enum of the same class in Enumerations.h. The
// compiler does not compare the two, so a number changed on one side alone makes reflection and
// C++ code disagree about a name.
QF_PRISM_ENUM_DEFINE(TextureFilter, {"Nearest", 0}, {"Linear", 1}, {"NearestMipmapNearest", 2},
                     {"NearestMipmapLinear", 3}, {"LinearMipmapNearest", 4}, {"LinearMipmapLinear", 5})
QF_PRISM_ENUM_DEFINE(ImageFormat, {"ALPHA", 0}, {"LUMINANCE", 1}, {"RGB", 2}, {"RGBA", 3}, {"PVRTC_2BPP_RGB", 4},
                     {"PVRTC_2BPP_RGBA", 5}, {"PVRTC_4BPP_RGB", 6}, {"PVRTC_4BPP_RGBA", 7}, {"DXT1", 8},
                     {"DXT3", 9}, {"DXT5", 10}, {"ATC_RGB", 11}, {"ATC_RGBA_Explicit", 12},
                     {"ATC_RGBA_Interpolated", 13}, {"ETC_RGB", 14}, {"DEPTH32", 15}, {"DEPTH16", 16},
                     {"DEPTH24_STENCIL8", 17})
QF_PRISM_ENUM_DEFINE(TextureWrap, {"Repeat", 0}, {"ClampToEdge", 1})
QF_PRISM_ENUM_DEFINE(TextureCubeFaceIndex, {"PositiveX", 0}, {"NegativeX", 1}, {"PositiveY", 2},
                     {"NegativeY", 3}, {"PositiveZ", 4}, {"NegativeZ", 5})
QF_PRISM_ENUM_DEFINE(VertexStreamUsage, {"Position", 0}, {"PositionRHW", 1}, {"BoneWeight", 2}, {"BoneIndex", 3},
                     {"Normal", 4}, {"Tangent", 5}, {"Binormal", 6}, {"PointSize", 7}, {"TexCoord", 8},
                     {"Color", 9})
QF_PRISM_ENUM_DEFINE(VertexStreamElementType, {"S8", 0}, {"U8", 1}, {"S16", 2}, {"U16", 3}, {"S32", 4},
                     {"F32", 5})
QF_PRISM_ENUM_DEFINE(VertexStreamPackingMode, {"None", -2}, {"Normalize", -1}, {"ScaleBias", 0})
QF_PRISM_ENUM_DEFINE(PrimitiveType, {"Points", 0}, {"Lines", 1}, {"Triangles", 2})
QF_PRISM_ENUM_DEFINE(ShaderType, {"Unknown", 0}, {"Integer", 1}, {"F32", 2}, {"Vec2", 3}, {"Vec3", 4},
                     {"Vec4", 5}, {"Mat3", 6}, {"Mat4", 7}, {"Color", 8}, {"Sampler2D", 9}, {"SamplerCube", 10},
                     {"Bool", 11}, {"Bool2", 12}, {"Bool3", 13}, {"Bool4", 14})
QF_PRISM_ENUM_DEFINE(ShaderTypePrecision, {"Default", 0}, {"Low", 1}, {"Medium", 2}, {"High", 3})
QF_PRISM_ENUM_DEFINE(ProductionUsage, {"Unknown", 0}, {"VertexTransformedPosition", 1}, {"VertexPosition", 2},
                     {"VertexPointSize", 3}, {"VertexNormal", 4}, {"SurfaceNormal", 5}, {"SurfaceDiffuse", 6},
                     {"SurfaceSpecular", 7}, {"SurfaceEmissive", 8}, {"FragmentColor", 9},
                     {"FragmentDiscard", 10}, {"TexCoord0", 11}, {"TexCoord1", 12},
                     {"TangentSpaceSurfaceNormal", 13}, {"TangentBasis", 14}, {"InverseTangentBasis", 15})
QF_PRISM_ENUM_DEFINE(CullMode, {"Front", 0}, {"Back", 1}, {"None", 2})
QF_PRISM_ENUM_DEFINE(WindingMode, {"CW", 0}, {"CCW", 1})
QF_PRISM_ENUM_DEFINE(BlendMode, {"Zero", 0}, {"One", 1}, {"SrcColor", 2}, {"OneMinusSrcColor", 3},
                     {"DestColor", 4}, {"OneMinusDestColor", 5}, {"SrcAlpha", 6}, {"OneMinusSrcAlpha", 7},
                     {"DestAlpha", 8}, {"OneMinusDestAlpha", 9}, {"ConstantColor", 10},
                     {"OneMinusConstantColor", 11}, {"ConstantAlpha", 12}, {"OneMinusConstantAlpha", 13},
                     {"SrcAlphaSaturate", 14})
QF_PRISM_ENUM_DEFINE(SystemUniform, {"BonePalette", 0}, {"Model", 1}, {"View", 2}, {"Projection", 3},
                     {"ViewProjection", 4}, {"ModelView", 5}, {"ModelViewProjection", 6}, {"CameraPosition", 7},
                     {"CameraDirection", 8}, {"Time", 9}, {"User", 10})

#undef QF_PRISM_ENUM_DEFINE

} // namespace qf::prism
