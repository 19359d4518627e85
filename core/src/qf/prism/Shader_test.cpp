// Shaders built from productions: declarations collected once and sorted,
// the uniform block laid out, graphs copied, and refused uniform clashes.
#include "qf/prism/Shader.h"
#include "qf/prism/shadergen/MathNodes.h"
#include "qf/reflect/DuplicateContext.h"
#include "qf/prism/shadergen/ShaderGraphTestNodes.h"

#include <gtest/gtest.h>

namespace qf::prism {
namespace {

using shadergen::test::Two;
using shadergen::test::Uniform;
using T = ShaderType;

// The Shader constructor copies the graph and collects its declarations, so m_Mutable and m_Count
// must be set here, before the node goes into a production.
Ref<shadergen::UniformNode> Declared(const char* name, T::Type type, bool mutableValue, int count = 1)
{
    Ref<shadergen::UniformNode> node = Uniform(name, type);
    node->m_Mutable = mutableValue;
    node->m_Count = count;
    return node;
}

TEST(PrismShader, UniformsSortMutableFirstThenByNameAndAreLaidOut)
{
    const shadergen::test::SystemUniformNames names;
    Ref<shadergen::SystemUniformNode> time(new shadergen::SystemUniformNode());
    time->m_SystemUniformType = SystemUniform::Time;
    Ref<shadergen::AttributeNode> uv(new shadergen::AttributeNode());
    uv->m_Usage = VertexStreamUsage::TexCoord;
    // m_Usage is left at its default, which the check on the sorted attributes below expects to be
    // Position.
    Ref<shadergen::AttributeNode> position(new shadergen::AttributeNode());

    // b feeds both the first and the second production, as uv and time feed the third and fourth.
    // Each must still end up as a single declaration.
    const Ref<shadergen::UniformNode> b = Declared("b", T::Vec4, true);
    const auto first = Two<shadergen::AddNode>(b.get(), Declared("a", T::F32, false).get());
    const auto second = Two<shadergen::AddNode>(Declared("c", T::F32, true).get(), b.get());
    const auto third = Two<shadergen::AddNode>(uv.get(), Two<shadergen::AddNode>(time.get(), position.get()).get());
    const auto fourth = Two<shadergen::AddNode>(uv.get(), time.get());
    ShaderProduction productions[4];
    productions[0].m_Root = first.get();
    productions[1].m_Root = second.get();
    productions[2].m_Root = third.get();
    productions[3].m_Root = fourth.get();
    const Ref<Shader> shader(new Shader(productions, 4));
    ASSERT_TRUE(shader->IsValid());

    const auto& uniforms = shader->GetUniformDeclarations();
    ASSERT_EQ(uniforms.size(), 3u);
    const char* order[] = {"b", "c", "a"};
    // b is a Vec4 of 16 bytes at 0, then c, a 4-byte F32, at 16, then a at 20, which ends the
    // block at 24. Sorting by name alone would have put a first.
    const int offsets[] = {0, 16, 20};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(uniforms[size_t(i)].m_Name, order[i]);
        EXPECT_EQ(uniforms[size_t(i)].m_DataOffset, offsets[i]);
    }
    EXPECT_EQ(shader->GetUniformDataSize(), 24);
    // The mutable uniforms form a prefix of the block: 16 bytes for b and 4 for c. The immutable a
    // starts right where that prefix ends.
    EXPECT_EQ(shader->GetMutableDataSize(), 20);
    EXPECT_EQ(shader->GetMutableCount(), 2);

    ASSERT_EQ(shader->GetSystemUniformDeclarations().size(), 1u);
    EXPECT_EQ(shader->GetSystemUniformDeclarations()[0].m_Type, T::F32);
    const auto& attributes = shader->GetAttributeDeclarations();
    ASSERT_EQ(attributes.size(), 2u);
    // The graph of the third production has uv as its first input, so this order comes from
    // sorting by usage and not from the order of discovery.
    EXPECT_EQ(attributes[0].m_Usage, VertexStreamUsage::Position);
    EXPECT_EQ(attributes[1].m_Usage, VertexStreamUsage::TexCoord);

    // Starts at a value that neither lookup can return, so the checks show that FindUniform writes
    // the index on success and on failure.
    int index = 7;
    EXPECT_EQ(shader->FindUniform("c", index), &uniforms[1]);
    EXPECT_EQ(index, 1);
    // "cc" begins with the existing name "c", so a lookup that compared only the shorter length
    // would wrongly find it.
    EXPECT_EQ(shader->FindUniform("cc", index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST(PrismShader, ProductionsAreCopiedSharingNothingWithTheirSource)
{
    const Ref<shadergen::UniformNode> shared = Declared("u", T::Vec4, false);
    const auto first = Two<shadergen::AddNode>(shared.get(), shared.get());
    const auto second = Two<shadergen::MultiplyNode>(shared.get(), shared.get());
    ShaderProduction productions[3];
    productions[0].m_Root = first.get();
    productions[0].m_Usage = ProductionUsage::FragmentColor;
    productions[1].m_Root = second.get();
    // The third production has no root. It still counts, and its root stays null in the copy.
    const Ref<Shader> shader(new Shader(productions, 3));
    ASSERT_EQ(shader->GetProductionCount(), 3);
    EXPECT_EQ(shader->GetProduction(0).m_Usage, ProductionUsage::FragmentColor);
    EXPECT_EQ(shader->GetProduction(2).m_Root.get(), nullptr);
    auto* copy0 = dynamic_cast<shadergen::AddNode*>(shader->GetProduction(0).m_Root.get());
    auto* copy1 = dynamic_cast<shadergen::MultiplyNode*>(shader->GetProduction(1).m_Root.get());
    ASSERT_TRUE(copy0 && copy1);
    EXPECT_NE(copy0, first.get());
    EXPECT_NE(copy0->m_Input0.get(), shared.get());
    // Shared between productions, shared in the copy.
    EXPECT_EQ(copy0->m_Input0.get(), copy1->m_Input1.get());
    // Four inputs under two roots lead to the one node u, which gives one declaration.
    EXPECT_EQ(shader->GetUniformDeclarations().size(), 1u);

    reflect::DuplicateContext context;
    // Duplicating the shader must copy the graphs once more. Sharing roots with the first shader
    // would let a change in one reach the other.
    const Ref<reflect::Object> duplicate = context.Duplicate(shader.get());
    auto* again = dynamic_cast<Shader*>(duplicate.get());
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetProductionCount(), 3);
    EXPECT_NE(again->GetProduction(0).m_Root.get(), copy0);
    EXPECT_EQ(again->GetUniformDeclarations().size(), 1u);

    // A null array is accepted together with a count of 0 and gives an empty block.
    const Ref<Shader> empty(new Shader(nullptr, 0));
    EXPECT_TRUE(empty->GetUniformDeclarations().empty());
    EXPECT_EQ(empty->GetUniformDataSize(), 0);
}

TEST(PrismShader, AUniformNameWithTwoShapesRefusesTheShader)
{
    struct Case {
        T::Type type;
        int count;
        bool valid;
    };
    // The other node is a Vec4 of count 1 in each case. An identical shape merges with it, while a
    // different type alone or a different count alone is a clash.
    const Case cases[] = {{T::Vec4, 1, true}, {T::F32, 1, false}, {T::Vec4, 2, false}};
    for (const Case& c : cases) {
        const auto root = Two<shadergen::AddNode>(Declared("g_Tint", T::Vec4, false).get(),
                                                  Declared("g_Tint", c.type, false, c.count).get());
        ShaderProduction production;
        production.m_Root = root.get();
        const Ref<Shader> shader(new Shader(&production, 1));
        EXPECT_EQ(shader->IsValid(), c.valid);
        if (!c.valid) {
            EXPECT_NE(shader->GetError().find("g_Tint"), CString::npos);
        }
    }
}

TEST(PrismShader, AUniformCountBeyondAnyUniformSpaceRefusesTheShader)
{
    struct Case {
        int count;
        bool valid;
    };
    // 4096 is the largest count accepted and 4097 the first refused. At 64 bytes a matrix,
    // 771751937 elements would need 49392123968 bytes, far beyond a 32-bit size, so the count has
    // to be checked before it is multiplied.
    const Case cases[] = {{96, true}, {4096, true}, {4097, false}, {771751937, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const auto root = Declared("g_Bones", T::Mat4, false, c.count);
        ShaderProduction production;
        production.m_Root = root.get();
        const Ref<Shader> shader(new Shader(&production, 1));
        EXPECT_EQ(shader->IsValid(), c.valid);
        if (c.valid) {
            EXPECT_GE(shader->GetUniformDataSize(), c.count * 64);
        } else {
            EXPECT_NE(shader->GetError().find("g_Bones"), CString::npos);
            // A refused shader reports no block size, so a caller cannot allocate from a
            // half-finished layout.
            EXPECT_EQ(shader->GetUniformDataSize(), 0);
        }
    }
}

TEST(PrismShader, TheShaderMapIsEmptiedAtShutdown)
{
    // The map is static and outlives a single test, so it is emptied first to make the counts
    // below exact.
    Shader::ClearShaderMap();
    EXPECT_EQ(Shader::GetShaderCount(), 0);
    Ref<Shader> shader(new Shader());
    Shader::AddToShaderMap(3, shader.get());
    EXPECT_EQ(Shader::GetShaderCount(), 1);
    Shader::ClearShaderMap();
    EXPECT_EQ(Shader::GetShaderCount(), 0);
    // Only the local reference is left, so clearing the map gave back the count it held and did
    // not destroy a shader still in use elsewhere.
    EXPECT_EQ(shader->GetRefCount(), 1);
}

} // namespace
} // namespace qf::prism
