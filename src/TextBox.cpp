// Construction of a widget that holds one text node.
#include "TextBox.h"

namespace qf::app {

TextBox::TextBox(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

TextBox::~TextBox() = default;

} // namespace qf::app
