// A font that the platform's own text system provides, named by its face and
// point size; the platform conversions hand it to native drawing as it is.
#pragma once

#include "qf/String.h"
#include "qf/scene2dnew/IFont.h"

namespace qf {

class FontUIFont : public IFont {
public:
    FontUIFont(const CString& name, float size);

    const CString& GetName() const { return m_Name; }
    float GetSize() const { return m_Size; }

private:
    CString m_Name;
    float m_Size;
};

} // namespace qf
