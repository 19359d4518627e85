// The process entry of the engine: the host's launch and loop around the game.
#pragma once

namespace qf {

// Reads the command line, launches the game through the application delegate
// on the SDL host and runs the host loop until the game ends; returns the
// process's exit status (2 for a command line that cannot be read).
int CoreMain(int argc, char** argv);

} // namespace qf
