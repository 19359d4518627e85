// The two output hooks that the portable formatting library expects its host
// to define: formatted printing into a narrow and into a wide buffer.
#pragma once

#include <cstdarg>

// Forwards to VN::StdC::Vsnprintf; returns what it returns.
int Vsnprintf8(char* buffer, unsigned long size, const char* format, va_list args);
// Forwards to the C library's vswprintf; returns what it returns.
int Vsnprintf32(wchar_t* buffer, unsigned long size, const wchar_t* format, va_list args);
