// A 2D leaf that fills or outlines its box with its colour.
#pragma once

#include "qf/scene2dnew/Primitive.h"

namespace qf::scene2d_new {

class Rect : public Primitive {
public:
    explicit Rect(bool filled);
    // Always filled.
    explicit Rect(const std::shared_ptr<layouts::LayoutEntity>& entity);

    void OnDraw(SpriteGraphics& graphics) override;

    bool IsFilled() const { return m_Filled; }

private:
    bool m_Filled;
};

} // namespace qf::scene2d_new
