// The portable half of the platform object: the singleton's life and the
// version comparison.
#include "qf/Platform.h"

#include <atomic>

namespace qf {

namespace {

std::atomic<bool> s_Initialized{false};
std::atomic<bool> s_Released{false};

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The digits of one version number, without leading zeros.
struct VersionNumber {
    const wchar_t* digits;
    size_t count;
};

// Reads the number at `index` and skips the separators after it.
VersionNumber ReadVersionNumber(const String& text, size_t& index)
{
    while (index < text.size() && text[index] == L'0')
        ++index;
    size_t start = index;
    while (index < text.size() && IsDigit(text[index]))
        ++index;
    VersionNumber number{text.data() + start, index - start};
    while (index < text.size() && !IsDigit(text[index]))
        ++index;
    return number;
}

// Compares by value digit by digit, so numbers of any length compare right.
int CompareNumbers(const VersionNumber& a, const VersionNumber& b)
{
    if (a.count != b.count)
        return a.count < b.count ? -1 : 1;
    for (size_t i = 0; i < a.count; ++i) {
        if (a.digits[i] != b.digits[i])
            return a.digits[i] < b.digits[i] ? -1 : 1;
    }
    return 0;
}

} // namespace

Platform* Platform::GetPlatform()
{
    // Never deleted: code that runs while static objects are destroyed at
    // process exit may still ask for it.
    static Platform* s_Platform = new Platform;
    return s_Released.load() ? nullptr : s_Platform;
}

bool Platform::IsInitialized()
{
    return s_Initialized.load();
}

Platform::Platform()
{
    ImplInit();
    s_Initialized.store(true);
}

Platform::~Platform() = default;

void Platform::Shutdown()
{
    s_Initialized.store(false);
    s_Released.store(true);
}

int Platform::CompareDeviceVersion(const String& version) const
{
    return CompareVersionText(GetDeviceVersion(), version);
}

int Platform::CompareVersionText(const String& a, const String& b)
{
    size_t i = 0;
    size_t j = 0;
    for (;;) {
        if (i >= a.size())
            return j < b.size() ? -1 : 0;
        if (j >= b.size())
            return 1;
        int order = CompareNumbers(ReadVersionNumber(a, i), ReadVersionNumber(b, j));
        if (order != 0)
            return order;
    }
}

} // namespace qf
