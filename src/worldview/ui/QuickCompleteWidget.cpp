// The one-shot quick-complete effect.
#include "worldview/ui/QuickCompleteWidget.h"

#include "symbols/SymbolConstant.h"

namespace qf::app {

// Plays one clip from Init and reports itself dead through IsDead once that clip's end handler has
// run.
QuickCompleteWidget::QuickCompleteWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(entity)
{
}

QuickCompleteWidget::QuickCompleteWidget(const Symbol& identifier,
                                         const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(identifier, entity)
{
}

QuickCompleteWidget::~QuickCompleteWidget() = default;

void QuickCompleteWidget::Init()
{
    WorldspaceWidget::Init();
    // A repeated Init makes the widget live again for another run of the clip.
    m_Dead = false;
    StartClip(*this, Symbol(TRANSITION_IN));
    // The handler captures the bare this pointer, so it must not run after the widget is
    // destroyed.
    SetAnimEndHandler(Symbol(TRANSITION_IN).GetSymbol(), [this] { OnFinishAnimation(); });
}

} // namespace qf::app
