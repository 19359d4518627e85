// The GL layer's record of the driver: version, extensions and the current
// context of each thread.
#include "qf/renderer/GLES.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>

namespace qf::gles {

namespace {

// Keeps one process-wide record of the driver's version and extension names, guarded by a mutex,
// beside a per-thread pointer to the current context. Init fills the record and the getters read
// it under the lock, while the context pointer needs no lock. Code that issues GL calls asks
// IsContextCurrent first, which only knows what SetCurrentContext was told on that thread.
struct DriverRecord {
    std::mutex m_Lock;
    int32_t m_Version = 0;
    std::vector<std::string> m_Extensions;
};

DriverRecord& GetRecord()
{
    static DriverRecord s_Record;
    return s_Record;
}

thread_local const void* s_CurrentContext = nullptr;

} // namespace

void Init(int32_t version)
{
    DriverRecord& record = GetRecord();
    std::vector<std::string> extensions;
    // glGetString needs a current context; without one the text stays null and the extension list
    // from an earlier Init is kept.
    const GLubyte* text = IsContextCurrent() ? glGetString(GL_EXTENSIONS) : nullptr;
    if (text != nullptr) {
        std::istringstream words(reinterpret_cast<const char*>(text));
        std::string word;
        while (words >> word)
            extensions.push_back(word);
    }
    // The string is split before the lock is taken, so readers wait only for the assignment and
    // the swap.
    std::lock_guard<std::mutex> hold(record.m_Lock);
    record.m_Version = version;
    if (text != nullptr)
        record.m_Extensions.swap(extensions);
}

int32_t GetVersion()
{
    DriverRecord& record = GetRecord();
    std::lock_guard<std::mutex> hold(record.m_Lock);
    return record.m_Version;
}

bool HasExtension(const char* name)
{
    if (name == nullptr)
        return false;
    DriverRecord& record = GetRecord();
    std::lock_guard<std::mutex> hold(record.m_Lock);
    // Whole names are compared, so a name that is merely the start of a longer extension does not
    // match.
    for (const std::string& extension : record.m_Extensions) {
        if (extension == name)
            return true;
    }
    return false;
}

std::vector<std::string> GetExtensions()
{
    DriverRecord& record = GetRecord();
    std::lock_guard<std::mutex> hold(record.m_Lock);
    return record.m_Extensions;
}

void GenRenderbuffers(int32_t count, uint32_t* names)
{
    glGenRenderbuffers(count, names);
}

void BindRenderbuffer(uint32_t target, uint32_t name)
{
    glBindRenderbuffer(target, name);
}

const void* GetCurrentContext()
{
    return s_CurrentContext;
}

void SetCurrentContext(const void* context)
{
    s_CurrentContext = context;
}

bool IsContextCurrent()
{
    return s_CurrentContext != nullptr;
}

int32_t GetContextMajorVersion()
{
    if (!IsContextCurrent())
        return 0;
    const GLubyte* text = glGetString(GL_VERSION);
    if (text == nullptr)
        return 0;
    // "OpenGL ES N.M ..." on every OpenGL ES driver.
    const char* version = reinterpret_cast<const char*>(text);
    const char* prefix = "OpenGL ES ";
    // For "OpenGL ES 3.2" the scan starts at "3.2" and stops at the dot, giving 3; text with no
    // number at that point gives 0.
    if (std::strncmp(version, prefix, std::strlen(prefix)) == 0)
        version += std::strlen(prefix);
    int major = 0;
    if (std::sscanf(version, "%d", &major) != 1)
        return 0;
    return major;
}

} // namespace qf::gles
