// A 2D node that draws nothing itself: it carries a second colour and a box
// from which a layout widget makes a colour gradient over its contents, from
// the node's colour at the top-left corner to the second at the bottom-right.
#pragma once

#include "qf/scene2dnew/Node.h"

namespace qf::scene2d_new {

class Gradient : public Node {
public:
    Gradient();
    // Takes a gradient entity's second colour.
    explicit Gradient(const std::shared_ptr<layouts::LayoutEntity>& entity);

    // The second colour's channels ("color2_alpha" and so on); others are ignored.
    void SetAnimatedPropertyValue(layouts::AnimationTrack::Target target, float value) override;

    Color GetSecondColor() const { return m_SecondColor; }
    void SetSecondColor(Color color) { m_SecondColor = color; }

private:
    Color m_SecondColor = Color(255, 255, 255, 255);
};

} // namespace qf::scene2d_new
