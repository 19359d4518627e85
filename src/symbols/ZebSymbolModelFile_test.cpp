// The numbers of the predefined symbols are the user ids that model files
// give their nodes: a node written into a real scene file is found again by
// the symbol's value after loading.
#include "symbols/SymbolConstants.h"

#include "SceneGraphWriter.h"

#include "microedition/m3g/Group.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/ObjectCache.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using midp::ReferenceCountedPointer;
using qf::app::Symbol;

m3g::Group* AddNode(m3g::Group* parent, const char* name, int userID)
{
    auto* node = new m3g::Group();
    node->SetName(name);
    node->SetUserID(userID);
    parent->AddChild(node);
    return node;
}

TEST(SymbolModelFile, NodesOfALoadedSceneFileAreFoundByTheirSymbols)
{
    // The gem sits one level down, behind the node of the last symbol, so the
    // search walks the loaded hierarchy rather than the root's first child.
    ReferenceCountedPointer<m3g::Group> root = new m3g::Group();
    root->SetName("zeb");
    root->SetUserID(0);
    m3g::Group* body = AddNode(root.get(), "body", 2296);
    AddNode(body, "gem", 1859);

    zm3g::SceneGraphWriter writer;
    ASSERT_TRUE(writer.AddRoot(root.get())) << writer.GetError();
    const std::vector<uint8_t> bytes = writer.Write();
    const std::string path = zt::MakeTempDir("symbol-model") + "/zeb.m3g";
    ASSERT_TRUE(zt::WriteFile(path, std::string(bytes.begin(), bytes.end())));

    qf::m3g::ObjectCache cache;
    qf::m3g::Loader loader(cache);
    const qf::m3g::Object3DVector roots = loader.Load(("@" + path).c_str(), true);
    ASSERT_EQ(roots.size(), 1u);
    auto* loaded = m3g::m3g_cast<m3g::Group>(roots[0].get());
    ASSERT_NE(loaded, nullptr);

    struct Case {
        Symbol symbol;
        const char* node;
    };
    const Case cases[] = {
        {Symbol("USERID_MOOD_GEM_MESH"), "gem"},
        {qf::app::SYMBOL_USERID_MOOD_GEM_MESH, "gem"},
        {Symbol(qf::app::ACTION_THE_END_IS_NIGH), "body"},
        {qf::app::SYMBOL_SYMBOL_NULL, "zeb"},
    };
    for (const Case& c : cases) {
        m3g::Node* found = loaded->FindNode(int(c.symbol));
        ASSERT_NE(found, nullptr) << c.symbol.c_str();
        EXPECT_EQ(found->GetName(), c.node) << c.symbol.c_str();
        EXPECT_EQ(found->GetUserID(), int(c.symbol)) << c.symbol.c_str();
    }
    // A text without a switch value never lands on a model's node.
    EXPECT_EQ(loaded->FindNode(int(Symbol("USERID_NOT_PREDEFINED"))), nullptr);
}

} // namespace
