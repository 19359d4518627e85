// Leaves in a root the game that the first Zeb's accept leaves, written by
// the save game's own code over the published content, so that a run on
// that root opens on the lot instead of a new game's town-map intro
// (tools/exit-repeat's runs that end once the lot plays).
//
// Usage: zebtown_seed_running_game ROOT
// Exit status 0 once the save is written, 1 when it could not be, 2 on bad use.
#include "SeededSave.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zebtown_seed_running_game ROOT\n");
        return 2;
    }
    if (!zt::SeedRunningGame(ZT_PUBLISHED_CONTENT_DIR, argv[1])) {
        std::fprintf(stderr, "zebtown_seed_running_game: no running game was written below %s\n", argv[1]);
        return 1;
    }
    return 0;
}
