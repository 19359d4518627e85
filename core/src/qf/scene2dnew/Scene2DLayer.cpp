// The 2D scene layer's base.
#include "qf/scene2dnew/Scene2DLayer.h"

namespace qf::scene2d_new {

Scene2DLayer::Scene2DLayer(const char* name)
    : Layer(name)
{
}

Scene2DLayer::~Scene2DLayer() = default;

void Scene2DLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    (void)renderer;
}

} // namespace qf::scene2d_new
