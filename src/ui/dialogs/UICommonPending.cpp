// Built with the common UI functions; until then the message is not shown.
#include "ui/dialogs/UICommon.h"

namespace qf::app {

void UICommon::ShowAddHouseErrorMessage(int requirement, std::function<void()> buy)
{
    (void)requirement;
    (void)buy;
}

} // namespace qf::app
