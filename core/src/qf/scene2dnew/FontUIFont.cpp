// The platform font wrapper.
#include "qf/scene2dnew/FontUIFont.h"

namespace qf {

FontUIFont::FontUIFont(const CString& name, float size) : m_Name(name), m_Size(size)
{
}

} // namespace qf
