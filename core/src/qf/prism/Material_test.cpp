// Tests of render framework materials: uniform look-up through the shader
// and the counted texture references written into the parameter block.
#include "qf/prism/Material.h"

#include "qf/prism/Shader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qf::prism::Material;
using qf::prism::Shader;

class Counted : public qf::RefCounted {
public:
    explicit Counted(bool* destroyed) : m_Destroyed(destroyed) {}
    ~Counted() override { *m_Destroyed = true; }

private:
    bool* m_Destroyed;
};

TEST(PrismShader, TextureUniformNames)
{
    const char* const expected[] = {"g_Tex0", "g_Tex1", "g_Tex2", "g_Tex3"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(Shader::s_Textures[i]), expected[i]);
}

TEST(PrismMaterial, UniformsAreFoundThroughTheShader)
{
    qf::Ref<Shader> shader(new Shader());
    EXPECT_EQ(shader->AddUniform("g_Color", Shader::UNIFORM_FLOAT4), 0);
    EXPECT_EQ(shader->AddUniform("g_Tex0", Shader::UNIFORM_TEXTURE), 1);
    qf::Ref<Material> material(new Material(shader.get()));
    struct Case {
        const char* name;
        int index;
    };
    for (const Case& c : {Case{"g_Color", 0}, Case{"g_Tex0", 1}, Case{"g_Tex1", -1}, Case{"", -1}}) {
        const std::pair<Material*, int> uniform = material->GetUniform(c.name);
        EXPECT_EQ(uniform.first, material.get()) << c.name;
        EXPECT_EQ(uniform.second, c.index) << c.name;
    }
    qf::Ref<Material> shaderless(new Material(nullptr));
    EXPECT_EQ(shaderless->GetUniform("g_Tex0").second, -1);
    EXPECT_FALSE(shaderless->SetTexture(0, nullptr));
}

TEST(PrismMaterial, TextureSlotsHoldCountedReferences)
{
    qf::Ref<Shader> shader(new Shader());
    const int color = shader->AddUniform("g_Color", Shader::UNIFORM_FLOAT4);
    const int tex0 = shader->AddUniform("g_Tex0", Shader::UNIFORM_TEXTURE);
    const int tex1 = shader->AddUniform("g_Tex1", Shader::UNIFORM_TEXTURE);
    bool firstGone = false, secondGone = false;
    qf::Ref<Counted> first(new Counted(&firstGone));
    qf::Ref<Counted> second(new Counted(&secondGone));
    {
        qf::Ref<Material> material(new Material(shader.get()));
        EXPECT_EQ(material->GetTexture(tex0), nullptr);
        EXPECT_TRUE(material->SetTexture(tex0, first.get()));
        EXPECT_TRUE(material->SetTexture(tex0, first.get())); // the same value again
        EXPECT_EQ(first->GetRefCount(), 2);
        EXPECT_TRUE(material->SetTexture(tex1, first.get()));
        EXPECT_TRUE(material->SetTexture(tex0, second.get()));
        EXPECT_EQ(first->GetRefCount(), 2);
        EXPECT_EQ(second->GetRefCount(), 2);
        EXPECT_EQ(material->GetTexture(tex0), second.get());
        EXPECT_EQ(material->GetTexture(tex1), first.get());
        // Only texture uniforms take texture references.
        EXPECT_FALSE(material->SetTexture(color, first.get()));
        EXPECT_FALSE(material->SetTexture(7, first.get()));
        EXPECT_FALSE(material->SetTexture(-1, first.get()));
        EXPECT_EQ(first->GetRefCount(), 2);
    }
    // The material released what its slots held.
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(second->GetRefCount(), 1);
    second.reset();
    EXPECT_TRUE(secondGone);
    EXPECT_FALSE(firstGone);
}

} // namespace
