// A folder of one fuzzing process below TMPDIR (or /tmp), removed when the
// process ends, and the writing of an input's bytes into a file of it: what
// the fuzz targets that read their input from files share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace zt {

class FuzzFolder {
public:
    // A new folder named after `hint`; the process aborts when it cannot be
    // made, as a fuzz run without it would test nothing.
    explicit FuzzFolder(const char* hint)
    {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/zt-" + hint + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_Root = pattern;
    }
    ~FuzzFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    const std::string& GetRoot() const { return m_Root; }

    // Writes `size` bytes (none for a null `data`, as the empty input comes)
    // to `path`; false when the file cannot be written whole.
    static bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return false;
        const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
        return std::fclose(file) == 0 && written;
    }

private:
    std::string m_Root;
};

} // namespace zt
