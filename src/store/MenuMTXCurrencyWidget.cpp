// The currency store widget's showing flag.
#include "store/MenuMTXCurrencyWidget.h"

namespace qf::app {

bool MenuMTXCurrencyWidget::s_IsActive = false;

} // namespace qf::app
