// Construction of a widget over the platform's native text field.
#include "TextInputWidget.h"

namespace qf::app {

TextInputWidget::TextInputWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

TextInputWidget::~TextInputWidget() = default;

} // namespace qf::app
