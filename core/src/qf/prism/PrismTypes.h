// Makes (or releases) every reflected type and enumeration of the render
// framework, so that databases can name them before anything asked for one.
#pragma once

namespace qf::prism {

void InitPrismTypes();
void ShutdownPrismTypes();

} // namespace qf::prism
