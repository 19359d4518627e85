// Clearing the frame.
#include "app/ClearLayer.h"

#include "platform/opengles/GLES.h"

namespace qf::app {

ClearLayer::ClearLayer()
    : Layer("ClearLayer")
{
}

void ClearLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& /*renderer*/)
{
    auto channel = [](int shift) { return static_cast<GLfloat>((kClearColor >> shift) & 0xFFu) / 255.0f; };
    // The renderer has bound the frame's target and made its context current.
    qf::gles::ClearColor(channel(24), channel(16), channel(8), channel(0));
    qf::gles::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace qf::app
