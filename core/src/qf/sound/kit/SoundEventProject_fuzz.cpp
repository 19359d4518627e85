// Feeds arbitrary bytes to the event-project reader; what it accepts must
// write back to the same bytes.
#include "qf/sound/kit/ProjectFile.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qf::sound::kit::ProjectData project;
    if (qf::sound::kit::ReadProjectFile(data, size, project) != qf::sound::kit::kOK)
        return 0;
    const std::vector<uint8_t> written = qf::sound::kit::WriteProjectFile(project);
    if (written.size() != size || !std::equal(written.begin(), written.end(), data))
        std::abort();
    return 0;
}
