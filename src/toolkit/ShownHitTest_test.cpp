// A small screen built in code: a point is on a shown part where a drawn leaf
// or a button, enabled or not, lies under it, and never on the empty room of
// a group or on what is hidden, transparent, masking or slid away.
#include "toolkit/ShownHitTest.h"

#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/Rect.h"
#include "toolkit/UIButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

using scene2d_new::Group;
using scene2d_new::Node;
using scene2d_new::Rect;

template <class Type, class... Args>
std::shared_ptr<Type> ShownTestNode(Group& parent, float x, float y, float width, float height, Args&&... args)
{
    auto node = std::make_shared<Type>(std::forward<Args>(args)...);
    node->SetBox(x, y, width, height, false);
    parent.AppendChild(node);
    return node;
}

TEST(ShownHitTest, OnlyTheVisibleLeavesAndButtonsOfATreeAreShown)
{
    // A screen whose root sits 100 units down, as a layer's tree may.
    Group root;
    root.SetBox(0.0f, 100.0f, 400.0f, 300.0f, false);
    // A panel with a backing: shown across its backing.
    auto panel = ShownTestNode<Group>(root, 10.0f, 110.0f, 100.0f, 50.0f);
    ShownTestNode<Rect>(*panel, 10.0f, 110.0f, 100.0f, 50.0f, true);
    // A wide group holding one small mark: its empty room shows nothing.
    auto sparse = ShownTestNode<Group>(root, 120.0f, 110.0f, 200.0f, 100.0f);
    ShownTestNode<Rect>(*sparse, 150.0f, 150.0f, 10.0f, 10.0f, true);
    // A hidden and a transparent rectangle, and a mask.
    ShownTestNode<Rect>(root, 10.0f, 170.0f, 30.0f, 20.0f, true)->SetVisible(false);
    ShownTestNode<Rect>(root, 50.0f, 170.0f, 30.0f, 20.0f, true)->SetColor(Color(255, 255, 255, 0));
    ShownTestNode<Rect>(root, 90.0f, 170.0f, 30.0f, 20.0f, true)->SetFlag(Node::FlagRenderSuppressed, true);
    // A transparent group over a drawn child hides the child with it.
    auto faded = ShownTestNode<Group>(root, 10.0f, 200.0f, 30.0f, 20.0f);
    faded->SetColor(Color(255, 255, 255, 0));
    ShownTestNode<Rect>(*faded, 10.0f, 200.0f, 30.0f, 20.0f, true);
    // A disabled button with nothing drawn of its own, and an enabled one.
    auto disabled = ShownTestNode<UIButton>(root, 200.0f, 300.0f, 40.0f, 40.0f, nullptr);
    disabled->SetEnabled(false);
    ShownTestNode<UIButton>(root, 250.0f, 300.0f, 40.0f, 40.0f, nullptr);
    // A group slid to the right of its box by its translation.
    auto slid = ShownTestNode<Group>(root, 300.0f, 220.0f, 40.0f, 40.0f);
    slid->SetTranslation(60.0f, 0.0f);
    ShownTestNode<Rect>(*slid, 300.0f, 220.0f, 40.0f, 40.0f, true);

    struct Case {
        const char* m_What;
        float m_X;
        float m_Y;
        bool m_Shown;
    };
    // Points in the layer's coordinates, as a press arrives.
    const Case cases[] = {
        { "a panel's backing", 20.0f, 120.0f, true },
        { "a panel's backing, last unit", 109.0f, 159.0f, true },
        { "just past the backing", 111.0f, 120.0f, false },
        { "the mark in a wide group", 155.0f, 155.0f, true },
        { "the wide group's empty room", 250.0f, 180.0f, false },
        { "a hidden rectangle", 20.0f, 180.0f, false },
        { "a transparent rectangle", 60.0f, 180.0f, false },
        { "a mask", 100.0f, 180.0f, false },
        { "a drawn child of a transparent group", 20.0f, 210.0f, false },
        { "a disabled button", 220.0f, 320.0f, true },
        { "an enabled button", 270.0f, 320.0f, true },
        { "where a slid group's box lies", 310.0f, 230.0f, false },
        { "where the slid group shows", 370.0f, 230.0f, true },
        { "outside the root", 20.0f, 50.0f, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsShownAt(root, c.m_X, c.m_Y), c.m_Shown) << c.m_What;
}

} // namespace
} // namespace qf::app
