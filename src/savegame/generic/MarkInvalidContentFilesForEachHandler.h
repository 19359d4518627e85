// The check of a crash-safe save folder when its file object is made: every
// marked generation must load as a save, or it is set aside.
#pragma once

#include "qf/String.h"

#include <cstdint>
#include <vector>

namespace qf::app::generic {

class SafeSaveFile;

class MarkInvalidContentFilesForEachHandler {
public:
    explicit MarkInvalidContentFilesForEachHandler(SafeSaveFile& file);

    // Called with each name of the content folder: notes the generations.
    void operator()(const CString& name);
    // Checks the noted generations that have a marker and sets aside those
    // that do not load (one telemetry event each). Set apart from the
    // enumeration, so that no folder changes while it is listed.
    void MarkInvalid();

    // Whether the file loads as a database with a live root, a live object
    // "goal_data" and in it the array "goal_order".
    static bool IsValidSave(const CString& path);
    // Null when it does; otherwise what is wrong with it, for the log. A
    // file larger than any save is refused by its size alone.
    static const char* CheckSave(const CString& path);

private:
    SafeSaveFile& m_File;
    std::vector<int32_t> m_Generations;
};

} // namespace qf::app::generic
