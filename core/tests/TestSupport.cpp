// The per-process temporary root of the test suites and small file helpers.
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace zt {

namespace {
// Keeps the root folder handed to SetTempRoot and builds fresh folders and captured command output
// below it. SetTempRoot has to run before MakeTempDir or RunCommandCapturingOutput, since both
// prefix their paths with the stored root, which starts out empty.
std::string g_Root;
int g_Counter = 0;
}

void SetTempRoot(const std::string& root) { g_Root = root; }

const std::string& TempRoot() { return g_Root; }

std::string MakeTempDir(const char* hint)
{
    // One counter serves every hint, so names never repeat within a process: "stderr" then "dir"
    // give stderr-1 and dir-2.
    std::string path = g_Root + "/" + (hint ? hint : "dir") + "-" + std::to_string(++g_Counter);
    mkdir(path.c_str(), 0700);
    return path;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int RunCommand(const std::string& command)
{
    int status = std::system(command.c_str());
    // WEXITSTATUS means something only after a normal exit, so a shell ended by a signal also
    // gives -1.
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

CommandResult RunCommandCapturingOutput(const std::string& command, const char* hint)
{
    const std::string output = TempRoot() + "/" + hint + "-output.txt";
    const int status = RunCommand(command + " > '" + output + "' 2>&1");
    return CommandResult{status, ReadFile(output)};
}

std::vector<std::string>& AloneSuites()
{
    // Suites are marked during static initialisation, so the list is built on first use, whichever
    // file comes first.
    static std::vector<std::string> suites;
    return suites;
}

bool MarkSuiteAlone(const char* suite)
{
    AloneSuites().push_back(suite);
    return true;
}

ScopedTimeZone::ScopedTimeZone(const char* zone)
{
    const char* old = std::getenv("TZ");
    m_HadOld = old != nullptr;
    if (old)
        m_Old = old;
    setenv("TZ", zone, 1);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_HadOld)
        setenv("TZ", m_Old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace zt
