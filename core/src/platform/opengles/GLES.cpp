// The GL layer's record of the driver: the version, the extension string and
// the current context of each thread.
#include "platform/opengles/GLES.h"

#include "platform/opengles/ContextBinder.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace qf::gles {

namespace {

struct DriverRecord {
    std::mutex m_Lock;
    GLESVersion m_Version = 0;
    std::string m_Extensions;
    uint32_t m_ContextGeneration = 0;
};

// Never destroyed: a late destructor may still ask for an extension.
DriverRecord& GetDriverRecord()
{
    static DriverRecord* s_Record = new DriverRecord;
    return *s_Record;
}

thread_local const void* s_CurrentContext = nullptr;

} // namespace

void Init(GLESVersion version)
{
    const GLubyte* text = IsContextCurrent() ? GetString(GL_EXTENSIONS) : nullptr;
    {
        DriverRecord& record = GetDriverRecord();
        std::lock_guard<std::mutex> hold(record.m_Lock);
        record.m_Version = version;
        ++record.m_ContextGeneration;
        if (text != nullptr)
            record.m_Extensions = reinterpret_cast<const char*>(text);
    }
    // One context at a time: what the cache believed and the names handed
    // out or queued belong to the context that went.
    ResetStateCache();
    ContextBinder::ForgetContextObjects();
}

uint32_t GetContextGeneration()
{
    DriverRecord& record = GetDriverRecord();
    std::lock_guard<std::mutex> hold(record.m_Lock);
    return record.m_ContextGeneration;
}

GLESVersion GetVersion()
{
    DriverRecord& record = GetDriverRecord();
    std::lock_guard<std::mutex> hold(record.m_Lock);
    return record.m_Version;
}

bool HasExtension(const char* name)
{
    if (name == nullptr || *name == '\0')
        return false;
    const size_t length = std::strlen(name);
    DriverRecord& record = GetDriverRecord();
    std::lock_guard<std::mutex> hold(record.m_Lock);
    // Tokens are separated by spaces; only a whole token names an extension,
    // so an advertised prefix of the name does not count.
    const char* at = record.m_Extensions.c_str();
    while (*at != '\0') {
        const char* end = std::strchr(at, ' ');
        if (end == nullptr)
            end = at + std::strlen(at);
        if (static_cast<size_t>(end - at) == length && std::memcmp(at, name, length) == 0)
            return true;
        at = *end == ' ' ? end + 1 : end;
    }
    return false;
}

std::vector<std::string> GetExtensions()
{
    DriverRecord& record = GetDriverRecord();
    std::lock_guard<std::mutex> hold(record.m_Lock);
    std::vector<std::string> tokens;
    size_t start = 0;
    const std::string& text = record.m_Extensions;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            tokens.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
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
    const GLubyte* text = GetString(GL_VERSION);
    if (text == nullptr)
        return 0;
    // "OpenGL ES N.M ..." on OpenGL ES 2 and later; "OpenGL ES-CM 1.1" on 1.x.
    const char* version = reinterpret_cast<const char*>(text);
    const char* prefix = "OpenGL ES";
    if (std::strncmp(version, prefix, std::strlen(prefix)) == 0)
        version += std::strlen(prefix);
    while (*version != '\0' && (*version < '0' || *version > '9'))
        ++version;
    int major = 0;
    if (std::sscanf(version, "%d", &major) != 1)
        return 0;
    return major;
}

} // namespace qf::gles
