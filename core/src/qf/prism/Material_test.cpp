// Tests of render framework materials and material instances: the factory's
// defaults, uniform look-up through the shader's sorted list, the counted
// texture references of the sampler slots, the instances' copy of the
// mutable uniforms, and the named instance deserializers.
#include "qf/prism/Material.h"

#include "qf/prism/MaterialInstance.h"
#include "qf/prism/PrismTestDatabase.h"
#include "qf/prism/Shader.h"
#include "qf/prism/shadergen/InputNodes.h"
#include "qf/serialization/Struct.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qf::prism {
namespace {

// Checks materials and their instances mostly through reference counts, since a wrong count is how
// a mistake in the raw sampler slots shows. Counted stands in for a texture and reports its
// destruction through a flag. MakeShader builds a real shader from a table of uniforms, and
// IndexOf finds where the shader's sorting put each of them. The database tests store an object
// under the type's name and read it back through reflection.
class Counted : public RefCounted {
public:
    explicit Counted(bool* destroyed = nullptr) : m_Destroyed(destroyed) {}
    ~Counted() override
    {
        if (m_Destroyed)
            *m_Destroyed = true;
    }

private:
    bool* m_Destroyed;
};

// One uniform of a test shader. The order of the rows is not the order of the indices: the shader
// sorts its uniforms.
struct UniformRow {
    const char* name;
    ShaderType::Type type;
    bool isMutable;
};

// A shader whose productions are the uniforms themselves.
Ref<Shader> MakeShader(const std::vector<UniformRow>& uniforms)
{
    std::vector<ShaderProduction> productions;
    for (const UniformRow& row : uniforms) {
        Ref<shadergen::UniformNode> node(new shadergen::UniformNode());
        node->m_Name = row.name;
        node->m_NodeType.Type = row.type;
        node->m_Mutable = row.isMutable;
        // The production takes its own reference, so the node outlives the local one that ends
        // with this pass of the loop.
        productions.push_back(ShaderProduction{Ref<shadergen::Node>(node.get())});
    }
    return Ref<Shader>(new Shader(productions.data(), int(productions.size())));
}

int IndexOf(const Shader& shader, const char* name)
{
    // Starts at -1, so a misspelt name in a test shows up as an invalid index.
    int index = -1;
    shader.FindUniform(name, index);
    return index;
}

TEST(PrismShader, TextureUniformNames)
{
    const char* const expected[] = {"g_Tex0", "g_Tex1", "g_Tex2", "g_Tex3"};
    // Converted to std::string so that the characters are compared and not the pointers.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(Shader::s_Textures[i]), expected[i]);
}

TEST(PrismMaterial, FactoryMaterialHasTheRenderStateDefaultsAndNoShader)
{
    // The factory ignores its context, so null will do here.
    const Ref<reflect::Object> made = Constructor_Material(nullptr);
    const auto* material = dynamic_cast<const Material*>(made.get());
    ASSERT_NE(material, nullptr);
    const RenderStates& s = material->m_RenderStates;
    const int32_t integers[] = {s.m_CullMode,         s.m_WindingMode,      s.m_WriteMask,
                                s.m_StencilReadMask,  s.m_StencilWriteMask, s.m_StencilReference,
                                s.m_DestinationBlend, s.m_DestinationAlphaBlend, s.m_SourceBlend,
                                s.m_SourceAlphaBlend};
    // The expected values follow the order of the array above, from cull mode to source alpha
    // blend. 31 sets all five write bits: four colour channels and depth.
    EXPECT_EQ(std::vector<int32_t>(std::begin(integers), std::end(integers)),
              (std::vector<int32_t>{1, 0, 31, -1, -1, 0, 0, 0, 1, 1}));
    EXPECT_TRUE(s.m_DepthTest);
    EXPECT_EQ(s.m_AlphaReference, 0.5f);
    EXPECT_EQ(s.m_DepthBias, 0);
    EXPECT_EQ(s.m_Flags, 0u);
    EXPECT_EQ(material->m_Layer, 0);
    EXPECT_EQ(material->GetShader(), nullptr);
    EXPECT_EQ(material->GetData(), nullptr);
    // With no shader there is no list to search, and the handle's index stays at -1.
    EXPECT_EQ(material->GetUniform("g_Tex0").second, -1);
}

TEST(PrismMaterial, ReadsItsLayerFromADatabase)
{
    test::TestDatabase db;
    // The struct carries the serialization name that the material's type was given.
    serialization::Struct definition = db.Db().CreateStruct("Material");
    definition.AddField("layer", serialization::FieldType(serialization::TYPE_INT32, 0));
    serialization::Object stored = db.Db().CreateObject(definition);
    stored.Set("layer", 7);
    const Ref<Material> material = db.Read<Material>(stored);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->m_Layer, 7);
    // The stored struct has no render states, so those set by the constructor must survive the
    // read.
    EXPECT_EQ(material->m_RenderStates.m_WriteMask, 31);
}

TEST(PrismMaterial, UniformsAreFoundInTheShadersSortedList)
{
    const Ref<Shader> shader = MakeShader({{"b", ShaderType::Vec4, true},
                                           {"a", ShaderType::F32, false},
                                           {"c", ShaderType::F32, true},
                                           {"g_Tex0", ShaderType::Sampler2D, false}});
    const Ref<Material> material(new Material(shader.get()));
    struct Case {
        const char* name;
        int index;
    };
    // The rows were given as b, a, c, g_Tex0. The mutable b and c come first, then a and g_Tex0,
    // and each group is in name order here. A uniform the shader lacks and an empty name both give
    // -1.
    for (const Case& c : {Case{"b", 0}, Case{"c", 1}, Case{"a", 2}, Case{"g_Tex0", 3}, Case{"g_Tex1", -1},
                          Case{"", -1}}) {
        const Material::UniformHandle uniform = material->GetUniform(c.name);
        EXPECT_EQ(uniform.first, material.get()) << c.name;
        EXPECT_EQ(uniform.second, c.index) << c.name;
    }
    // The data block has the shader's size and starts zeroed.
    ASSERT_NE(material->GetData(), nullptr);
    const std::vector<uint8_t> zeros(size_t(shader->GetUniformDataSize()), 0);
    EXPECT_EQ(std::memcmp(material->GetData(), zeros.data(), zeros.size()), 0);
}

TEST(PrismMaterial, SamplerSlotsHoldCountedReferences)
{
    const Ref<Shader> shader = MakeShader({{"g_Color", ShaderType::Vec4, false},
                                           {"g_Tex0", ShaderType::Sampler2D, false},
                                           {"g_Tex1", ShaderType::SamplerCube, false}});
    const int color = IndexOf(*shader, "g_Color");
    const int tex0 = IndexOf(*shader, "g_Tex0");
    const int tex1 = IndexOf(*shader, "g_Tex1");
    // Declared before the references, so the flags still exist when the objects are destroyed at
    // the end of the test and write to them.
    bool firstGone = false, secondGone = false;
    Ref<Counted> first(new Counted(&firstGone));
    Ref<Counted> second(new Counted(&secondGone));
    {
        const Ref<Material> material(new Material(shader.get()));
        EXPECT_EQ(material->GetTexture(tex0), nullptr);
        EXPECT_TRUE(material->SetTexture(tex0, first.get()));
        // The count goes from 2 to 3 and back to 2: the new reference is taken before the old one
        // is dropped.
        EXPECT_TRUE(material->SetTexture(tex0, first.get())); // the same value again
        // One reference is the test's own and one is the slot's.
        EXPECT_EQ(first->GetRefCount(), 2);
        // Neighbouring sampler slots do not overlap: each holds a whole reference.
        EXPECT_TRUE(material->SetTexture(tex1, second.get()));
        EXPECT_EQ(material->GetTexture(tex0), first.get());
        EXPECT_EQ(material->GetTexture(tex1), second.get());
        EXPECT_TRUE(material->SetTexture(tex0, second.get()));
        EXPECT_EQ(first->GetRefCount(), 1);
        // Held by the test and by both sampler slots. The first texture fell back to 1 when its
        // slot was overwritten.
        EXPECT_EQ(second->GetRefCount(), 3);
        // Only sampler uniforms take texture references.
        for (int index : {color, 7, -1})
            EXPECT_FALSE(material->SetTexture(index, first.get())) << index;
        // The refused calls left the count alone. The colour is a uniform but no sampler, 7 lies
        // past the three uniforms, and -1 is the index of a failed look-up.
        EXPECT_EQ(first->GetRefCount(), 1);
    }
    // The material released what its slots held.
    EXPECT_EQ(second->GetRefCount(), 1);
    second.reset();
    EXPECT_TRUE(secondGone);
    // The test still holds the first texture, so its flag must not be set yet.
    EXPECT_FALSE(firstGone);
}

TEST(PrismMaterialInstance, CopiesTheMutableUniformsAndCountsTheirTextures)
{
    const Ref<Shader> shader = MakeShader({{"g_Tex0", ShaderType::Sampler2D, true},
                                           {"g_Tint", ShaderType::Vec4, true},
                                           {"g_Tex1", ShaderType::Sampler2D, false}});
    // The counts below depend on this split: g_Tex0 and g_Tint are copied to the instance, while
    // g_Tex1 stays with the material alone.
    ASSERT_EQ(shader->GetMutableCount(), 2);
    const Ref<Material> material(new Material(shader.get()));
    Ref<Counted> mutableTexture(new Counted());
    Ref<Counted> sharedTexture(new Counted());
    ASSERT_TRUE(material->SetTexture(IndexOf(*shader, "g_Tex0"), mutableTexture.get()));
    ASSERT_TRUE(material->SetTexture(IndexOf(*shader, "g_Tex1"), sharedTexture.get()));
    {
        const Ref<MaterialInstance> instance(new MaterialInstance(material.get()));
        EXPECT_EQ(instance->GetMaterial(), material.get());
        EXPECT_TRUE(instance->OwnsData());
        EXPECT_FALSE(instance->BorrowsData());
        ASSERT_NE(instance->GetData(), nullptr);
        // The compared bytes include the texture pointer in the slot of g_Tex0, so the copy must
        // refer to the very same object.
        EXPECT_EQ(std::memcmp(instance->GetData(), material->GetData(), size_t(shader->GetMutableDataSize())), 0);
        // Only the texture of a mutable uniform is held by the copy.
        EXPECT_EQ(mutableTexture->GetRefCount(), 3);
        // Held by the test, the material's slot and the instance's slot, while the shared texture
        // lacks the last of these.
        EXPECT_EQ(sharedTexture->GetRefCount(), 2);
        // The instance holds its material, next to the test's own reference.
        EXPECT_EQ(material->GetRefCount(), 2);
    }
    // Destroying the instance takes back just what its copy had counted; the material's slot keeps
    // its reference.
    EXPECT_EQ(mutableTexture->GetRefCount(), 2);
    EXPECT_EQ(sharedTexture->GetRefCount(), 2);
    EXPECT_EQ(material->GetRefCount(), 1);

    // Without a shader or uniforms there is nothing to copy.
    const Ref<MaterialInstance> empty(new MaterialInstance(new Material()));
    // The new material is held by the instance alone, and it has no block because it has no
    // shader.
    EXPECT_EQ(empty->GetData(), nullptr);
    EXPECT_FALSE(empty->OwnsData());
}

// Ignores what is stored: the test only asks whether a function was found and called.
Ref<reflect::Object> BuildTinted(reflect::DeserializationContext&, const serialization::Object&)
{
    return Ref<reflect::Object>(new MaterialInstance(new Material()));
}

TEST(PrismMaterialInstance, StoredInstancesAreBuiltByTheFunctionRegisteredForTheirMaterial)
{
    // The table of functions is static, so this entry remains for tests that run later in the same
    // process.
    RegisterMaterialInstanceDeserializer("tinted", &BuildTinted);
    test::TestDatabase db;
    serialization::Struct definition = db.Db().CreateStruct("MaterialInstance");
    definition.AddField("material", serialization::FieldType(serialization::TYPE_CSTRING, 0));
    struct Case {
        const char* material;
        bool built;
    };
    // The second name merely begins with a registered one, which shows that names are matched
    // whole. For the last two no function is registered, so the read gives null.
    for (const Case& c : {Case{"tinted", true}, Case{"tinted2", false}, Case{"", false}}) {
        serialization::Object stored = db.Db().CreateObject(definition);
        stored.Set("material", c.material);
        const Ref<MaterialInstance> instance = db.Read<MaterialInstance>(stored);
        EXPECT_EQ(instance != nullptr, c.built) << c.material;
    }
}

} // namespace
} // namespace qf::prism
