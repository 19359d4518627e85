// The engine program: hands the process to the host's entry.
#include "platform/linux/host/CoreMain.h"

int main(int argc, char** argv)
{
    return qf::CoreMain(argc, argv);
}
