// The host's formatted-printing hooks.
#include "platform/linux/host/Vsnprintf.h"

#include "VNStdC/VNStdC.h"

#include <cwchar>

// Hands each hook's buffer, size, format and arguments to one library call.
int Vsnprintf8(char* buffer, unsigned long size, const char* format, va_list args)
{
    return VN::StdC::Vsnprintf(buffer, static_cast<size_t>(size), format, args);
}

// When the output does not fit, vswprintf returns a negative value, not the length needed.
int Vsnprintf32(wchar_t* buffer, unsigned long size, const wchar_t* format, va_list args)
{
    return std::vswprintf(buffer, static_cast<size_t>(size), format, args);
}
