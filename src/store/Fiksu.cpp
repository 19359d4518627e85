// The install tracker's start, counted.
#include "store/Fiksu.h"

#include <atomic>

namespace qf::fiksu {

namespace {
std::atomic<int> s_FiksuInitCount { 0 };
}

void Init()
{
    s_FiksuInitCount.fetch_add(1);
}

int GetInitCount()
{
    return s_FiksuInitCount.load();
}

} // namespace qf::fiksu
