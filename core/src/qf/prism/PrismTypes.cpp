// The framework's types and enumerations, made and released together.
#include "qf/prism/PrismTypes.h"

#include "qf/prism/Asset.h"
#include "qf/prism/Enumerations.h"
#include "qf/prism/Geometry.h"
#include "qf/prism/Image.h"
#include "qf/prism/Instance.h"
#include "qf/prism/Material.h"
#include "qf/prism/MaterialInstance.h"
#include "qf/prism/Model.h"
#include "qf/prism/PVS.h"
#include "qf/prism/Texture.h"
#include "qf/prism/shadergen/NodeTypes.h"

namespace qf::prism {

// Makes the framework's reflected types in dependency order and releases them in the opposite one.
// Enumerations come first, then the classes with each base ahead of what derives from it, and the
// shader generator's node types last. ShutdownPrismTypes starts with the node types and walks the
// class list exactly backwards.
void InitPrismTypes()
{
    // Enumerations precede the classes because an enumeration field is registered with a pointer
    // to its reflect::Enum. All entries must share one function signature, or the type of the list
    // cannot be deduced.
    for (auto init : {&InitEnum_TextureFilter, &InitEnum_ImageFormat, &InitEnum_TextureWrap,
                      &InitEnum_TextureCubeFaceIndex, &InitEnum_VertexStreamUsage, &InitEnum_VertexStreamElementType,
                      &InitEnum_VertexStreamPackingMode, &InitEnum_PrimitiveType, &InitEnum_ShaderType,
                      &InitEnum_ShaderTypePrecision, &InitEnum_ProductionUsage, &InitEnum_CullMode,
                      &InitEnum_WindingMode, &InitEnum_BlendMode, &InitEnum_SystemUniform})
        init();
    // A new type goes after its base here and in the mirrored place in ShutdownPrismTypes. Model,
    // for example, names IAsset as its base.
    for (auto init : {&InitType_IAsset, &InitType_ExternalAsset, &InitType_Image, &InitType_BaseTexture,
                      &InitType_Texture, &InitType_TextureCubeFace, &InitType_TextureCube, &InitType_VertexStream,
                      &InitType_VertexDeclaration, &InitType_VertexBuffer, &InitType_IndexBuffer,
                      &InitType_Primitive, &InitType_MaterialInstance, &InitType_Material, &InitType_Instance,
                      &InitType_PVSCell, &InitType_PVSArea, &InitType_Model})
        init();
    shadergen::InitNodeTypes();
}

void ShutdownPrismTypes()
{
    // Made last, so released first, while the framework's class types still exist.
    shadergen::ShutdownNodeTypes();
    // Derived types first: a type holds its base.
    for (auto shutdown : {&ShutdownType_Model, &ShutdownType_PVSArea, &ShutdownType_PVSCell, &ShutdownType_Instance,
                          &ShutdownType_Material, &ShutdownType_MaterialInstance, &ShutdownType_Primitive, &ShutdownType_IndexBuffer, &ShutdownType_VertexBuffer,
                          &ShutdownType_VertexDeclaration, &ShutdownType_VertexStream, &ShutdownType_TextureCube, &ShutdownType_TextureCubeFace, &ShutdownType_Texture,
                          &ShutdownType_BaseTexture, &ShutdownType_Image, &ShutdownType_ExternalAsset,
                          &ShutdownType_IAsset})
        shutdown();
}

} // namespace qf::prism
