// The zm3g command: the demo scene it writes loads, with its texture file.
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/m3g/ObjectCache.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int RunZm3g(const std::string& arguments)
{
    return zt::RunCommand(std::string(ZM3G_BINARY) + " " + arguments + " > /dev/null 2>&1");
}

TEST(Zm3g, DemoSceneAndItsTextureLoad)
{
    const char* const variants[] = {"", "--plain", "--plain --version standard", "--version 2"};
    for (const char* variant : variants) {
        SCOPED_TRACE(variant);
        const std::string dir = zt::MakeTempDir("zm3g");
        ASSERT_EQ(RunZm3g("demo '" + dir + "/demo.m3g' " + variant), 0);

        qf::m3g::ObjectCache cache;
        qf::m3g::Object3DVector roots = cache.GetObjects(("@" + dir + "/demo.m3g").c_str());
        ASSERT_EQ(roots.size(), 1u);
        auto* skin = m3g::m3g_cast<m3g::SkinnedMesh>(roots[0]->Find(qf::CString("skin")));
        ASSERT_NE(skin, nullptr);
        auto* appearance = m3g::m3g_cast<m3g::Appearance>(skin->GetSubmesh(0)->GetAppearance());
        ASSERT_NE(appearance, nullptr);
        m3g::Image2D* image = appearance->GetTexture(0)->GetImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetName(), "demo-texture");
        EXPECT_EQ(image->GetWidth(), 4);
    }
}

TEST(Zm3g, RefusesBadArguments)
{
    const std::string dir = zt::MakeTempDir("zm3g-bad");
    const char* const arguments[] = {"", "demo", "scene x.m3g", "demo x.m3g --version 4", "demo x.m3g --gzip"};
    for (const char* argument : arguments) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(RunZm3g(argument), 2);
    }
    EXPECT_NE(RunZm3g("demo '" + dir + "/no/such/dir/demo.m3g'"), 0);
}

} // namespace
