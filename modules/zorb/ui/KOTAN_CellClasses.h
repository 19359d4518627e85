// Which cell class each cell layout of the overlay makes.
#pragma once

namespace zorb {

// Registers every cell class of the overlay with the base cell once.
void RegisterKOTANCellClasses();

} // namespace zorb
