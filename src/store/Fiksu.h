// The install tracker as the game starts it. The tracker itself is an outside
// component; until it exists the start only counts, so tests can see it ran.
#pragma once

namespace qf::fiksu {

// Starts the install tracker; later calls change nothing for the tracker.
void Init();
// How many times Init has run in this process.
int GetInitCount();

} // namespace qf::fiksu
