// The help layer's guide widget as the HUD tutorial reads it: whether it holds
// a guide. The stand-in answers a value that a test sets; the help screens
// replace it.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutWidget.h"

namespace qf::app {

class HelpGuideWidget : public LayoutWidget {
public:
    HelpGuideWidget() = default;
    ~HelpGuideWidget() override;

    // True when the guide widget holds that guide: the stand-in answers the
    // set value for every guide.
    bool HasGuide(const Symbol& guide) const;
    void SetHasGuide(bool hasGuide) { m_HasGuide = hasGuide; }

private:
    bool m_HasGuide = false;
};

} // namespace qf::app
