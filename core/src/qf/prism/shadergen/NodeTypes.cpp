// The node classes' types in one list, parents before children.
#include "qf/prism/shadergen/NodeTypes.h"

#include "qf/prism/shadergen/InputNodes.h"
#include "qf/prism/shadergen/MathNodes.h"
#include "qf/prism/shadergen/SamplingNodes.h"

namespace qf::prism::shadergen {

// Brings up the reflected types of the shader graph nodes and takes them down again. Both
// functions walk a fixed list of free functions, and the two lists are exact mirrors, so a type is
// set up after the types it builds on and released before them. Making a type asks for its
// parent's static type and registers its fields, which may ask for further types. The state lives
// in the static slot of each type, not here. A new class needs an entry in both lists, at mirrored
// places.
void InitNodeTypes()
{
    // NodeType leads because SourceNode registers an embedded field of that type, and Node follows
    // because the node types have it as their base, directly or through a class such as
    // UnaryMathNode. The braces deduce one element type from the entries, so each must be a plain
    // function without parameters or result. The two texture nodes hang directly under Node, as
    // TextureNode has no reflected type to list.
    for (auto init : {&InitType_NodeType,
                      &InitType_Node,
                      &InitType_UniformNode,
                      &InitType_SystemUniformNode,
                      &InitType_AttributeNode,
                      &InitType_OptionalAttributeNode,
                      &InitType_StaticOptionNode,
                      &InitType_VaryingNode,
                      &InitType_UnaryMathNode,
                      &InitType_SinNode,
                      &InitType_CosNode,
                      &InitType_TanNode,
                      &InitType_SqrtNode,
                      &InitType_AbsNode,
                      &InitType_NormalizeNode,
                      &InitType_BinaryMathNode,
                      &InitType_AddNode,
                      &InitType_SubtractNode,
                      &InitType_StepNode,
                      &InitType_MinNode,
                      &InitType_MaxNode,
                      &InitType_BlendNode,
                      &InitType_DecalNode,
                      &InitType_ReflectNode,
                      &InitType_PowerNode,
                      &InitType_RotateVector3Node,
                      &InitType_DotNode,
                      &InitType_MultiplyNode,
                      &InitType_ConstantNodeFloat,
                      &InitType_ConstantNodeVec2,
                      &InitType_ConstantNodeVec3,
                      &InitType_ConstantNodeVec4,
                      &InitType_Tex2DNode,
                      &InitType_TexCubeNode,
                      &InitType_TransformNode,
                      &InitType_SwizzleNode,
                      &InitType_AlphaThresholdNode,
                      &InitType_SourceNode})
        init();
}

// Undoes InitNodeTypes from the last entry to the first.
void ShutdownNodeTypes()
{
    // Read backwards, this is the init list: SourceNode, set up last, goes first, while Node and
    // then NodeType go last, once the types that refer to them have been shut down. An entry moved
    // in one list has to move in the other.
    for (auto shutdown : {&ShutdownType_SourceNode,
                          &ShutdownType_AlphaThresholdNode,
                          &ShutdownType_SwizzleNode,
                          &ShutdownType_TransformNode,
                          &ShutdownType_TexCubeNode,
                          &ShutdownType_Tex2DNode,
                          &ShutdownType_ConstantNodeVec4,
                          &ShutdownType_ConstantNodeVec3,
                          &ShutdownType_ConstantNodeVec2,
                          &ShutdownType_ConstantNodeFloat,
                          &ShutdownType_MultiplyNode,
                          &ShutdownType_DotNode,
                          &ShutdownType_RotateVector3Node,
                          &ShutdownType_PowerNode,
                          &ShutdownType_ReflectNode,
                          &ShutdownType_DecalNode,
                          &ShutdownType_BlendNode,
                          &ShutdownType_MaxNode,
                          &ShutdownType_MinNode,
                          &ShutdownType_StepNode,
                          &ShutdownType_SubtractNode,
                          &ShutdownType_AddNode,
                          &ShutdownType_BinaryMathNode,
                          &ShutdownType_NormalizeNode,
                          &ShutdownType_AbsNode,
                          &ShutdownType_SqrtNode,
                          &ShutdownType_TanNode,
                          &ShutdownType_CosNode,
                          &ShutdownType_SinNode,
                          &ShutdownType_UnaryMathNode,
                          &ShutdownType_VaryingNode,
                          &ShutdownType_StaticOptionNode,
                          &ShutdownType_OptionalAttributeNode,
                          &ShutdownType_AttributeNode,
                          &ShutdownType_SystemUniformNode,
                          &ShutdownType_UniformNode,
                          &ShutdownType_Node,
                          &ShutdownType_NodeType})
        shutdown();
}

} // namespace qf::prism::shadergen
