// The scene renderer's base and its reference count.
#include "qf/renderer/Renderer.h"

namespace m3g {

Renderer::Renderer() = default;

Renderer::~Renderer() = default;

void intrusive_ptr_add_ref(const Renderer* renderer)
{
    renderer->m_ReferenceCount.fetch_add(1);
}

void intrusive_ptr_release(const Renderer* renderer)
{
    if (renderer->m_ReferenceCount.fetch_sub(1) == 1)
        delete renderer;
}

} // namespace m3g
