// One optional work time of a career: when it starts and ends (as stored,
// HHMM), with the texts and icons that present it.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

struct TimeRange {
    int32_t m_Start = 0;
    int32_t m_End = 0;
    Symbol m_Description;
    CString m_Icon;
    CString m_FacebookIconPrefix;
};

} // namespace qf::app
