// Whether the currency store widget is showing. The widget sets it and the
// save reads it, so it lives below both.
#pragma once

namespace qf::app {

// False until the currency store widget says it shows.
bool IsCurrencyStoreShowing();
void SetCurrencyStoreShowing(bool showing);

} // namespace qf::app
