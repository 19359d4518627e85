// Helpers shared by the test suites: the per-process temporary root that the
// test main creates, and small file utilities for building fixtures.
#pragma once

#include <string>

namespace zt {

// The temporary folder of this test process. Every file a test writes lives
// below it; the test main creates it before the first test and removes it at
// exit. TMPDIR, HOME and the XDG folders point into it.
const std::string& TempRoot();

// A fresh, empty folder below TempRoot() (named after `hint`).
std::string MakeTempDir(const char* hint);

// Writes `bytes` to `path`, creating nothing but the file. Returns false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Runs a shell command and returns its exit status (-1 when it could not run).
int RunCommand(const std::string& command);

// A command's exit status (as RunCommand gives it) and everything it printed
// on its standard output and error.
struct CommandResult {
    int m_Status;
    std::string m_Output;
};

// Runs `command` with both outputs captured in a file below TempRoot()
// named after `hint`.
CommandResult RunCommandCapturingOutput(const std::string& command, const char* hint);

// Sets the process's time zone (the TZ variable, as "<+02>-2") for its scope
// and puts back the one before.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::string m_Old;
    bool m_HadOld = false;
};

} // namespace zt
