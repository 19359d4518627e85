// The colour swatch tints its "COLOR" children, keeping their own alpha,
// whatever the state clips or updates did to them.
#include "maz/ui/MAZListItemColor.h"

#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

std::shared_ptr<scene2d_new::Group> AddSwatchChild(MAZListItemColor& swatch, const char* name, const Color& color)
{
    auto child = std::make_shared<scene2d_new::Group>();
    child->SetIdentifier(qf::Symbol(name));
    child->SetColor(color);
    swatch.AppendChild(child);
    return child;
}

bool SameColor(const Color& a, const Color& b)
{
    return a.m_R == b.m_R && a.m_G == b.m_G && a.m_B == b.m_B && a.m_A == b.m_A;
}

TEST(MAZListItemColor, ColourChildrenTakeTheSwatchColourWithTheirOwnAlphaInEveryState)
{
    MAZListItemColor swatch(Symbol("skin_light"), nullptr);
    EXPECT_TRUE(SameColor(swatch.GetSwatchColor(), Color(0xFF, 0x00, 0xFF, 0xFF)));
    const auto half = AddSwatchChild(swatch, "COLOR", Color(255, 255, 255, 128));
    const auto opaque = AddSwatchChild(swatch, "COLOR", Color(0, 0, 0, 255));
    const auto frame = AddSwatchChild(swatch, "FRAME", Color(10, 20, 30, 40));
    swatch.Init();

    const Color skin(200, 150, 100, 255);
    swatch.SetColor(skin);
    EXPECT_TRUE(SameColor(half->GetColor(), Color(200, 150, 100, 128)));
    EXPECT_TRUE(SameColor(opaque->GetColor(), Color(200, 150, 100, 255)));
    EXPECT_TRUE(SameColor(frame->GetColor(), Color(10, 20, 30, 40)));

    // What a state clip or an update's clip may do to the child is undone
    // in the same frame, its alpha kept.
    for (int state : { UIButton::ButtonStatePressing, UIButton::ButtonStateIdle, UIButton::ButtonStateDisabled }) {
        SCOPED_TRACE(state);
        half->SetColor(Color(1, 2, 3, 128));
        swatch.UpdateAnimation(state);
        EXPECT_TRUE(SameColor(half->GetColor(), Color(200, 150, 100, 128)));
    }
    half->SetColor(Color(1, 2, 3, 64));
    swatch.OnUpdate(Timestep(16));
    EXPECT_TRUE(SameColor(half->GetColor(), Color(200, 150, 100, 64)));
}

TEST(MAZListItemColor, ASwatchWithoutColourChildrenTintsNothing)
{
    MAZListItemColor swatch(Symbol("eye_green"), nullptr);
    const auto frame = AddSwatchChild(swatch, "FRAME", Color(10, 20, 30, 40));
    swatch.Init();
    swatch.SetColor(Color(0, 255, 0, 255));
    swatch.UpdateAnimation(UIButton::ButtonStatePressing);
    swatch.OnUpdate(Timestep(16));
    EXPECT_TRUE(SameColor(frame->GetColor(), Color(10, 20, 30, 40)));
}

} // namespace
} // namespace qf::app
