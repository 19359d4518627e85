// The shared part of appearances: layer and the counted mode references.
#include "microedition/m3g/AppearanceBase.h"

#include "microedition/m3g/BindingEdits.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/PolygonMode.h"

namespace m3g {

// Keeps the draw layer and three counted references, and passes them on. DuplicateTo copies the
// layer and shares the references, while GetReferences lists them after those of Object3D. Only a
// changed compositing mode is reported through NoteCompositingEdit; a new polygon mode or layer is
// not.
AppearanceBase::AppearanceBase() : m_Layer(0) {}

AppearanceBase::~AppearanceBase() = default;

void AppearanceBase::SetCompositingMode(CompositingMode* mode)
{
    if (m_CompositingMode.get() == mode)
        return;
    m_CompositingMode = mode;
    NoteCompositingEdit();
}

void AppearanceBase::SetPolygonMode(PolygonMode* mode)
{
    m_PolygonMode = mode;
}

void AppearanceBase::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Object3D::DuplicateTo(copy, context);
    AppearanceBase* target = static_cast<AppearanceBase*>(copy);
    target->m_Layer = m_Layer;
    // The modes are shared with the copy, not duplicated.
    target->m_CompositingMode = m_CompositingMode;
    target->m_PolygonMode = m_PolygonMode;
    target->m_Reference = m_Reference;
}

int AppearanceBase::GetReferences(midp::array<Object3D*>& references) const
{
    int count = Object3D::GetReferences(references);
    Object3D* const candidates[] = {m_CompositingMode.get(), m_PolygonMode.get(), m_Reference.get()};
    for (Object3D* candidate : candidates) {
        if (!candidate)
            continue;
        // A reference that does not fit is still counted, so a call with an empty array gives the
        // length to allocate for a second call.
        if (count < references.Length())
            references[count] = candidate;
        ++count;
    }
    return count;
}

} // namespace m3g
