// The thread sanitizer's check of its suppressions (cmake/tsan-suppressions.txt):
// "our-race" races in this program's own code run under a driver frame, which
// must be reported; "driver-race" lets the stand-in driver hand its own lock
// over unseen, which must not be.
#include <cstring>
#include <thread>

extern "C" void FakeDriverCall(void (*callback)());
extern "C" void FakeDriverFinishFrame();

namespace {

int s_Shared = 0;

extern "C" void OnDriverCallback()
{
    ++s_Shared;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "our-race") == 0) {
        std::thread other([] { ++s_Shared; });
        FakeDriverCall(&OnDriverCallback);
        other.join();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "driver-race") == 0) {
        FakeDriverFinishFrame();
        return 0;
    }
    return 2;
}
