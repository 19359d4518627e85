// The event-project file: categories, events with their sample files, loop
// flag, category and volume, and music cues. Little-endian, length-prefixed
// texts, every count checked against the bytes left before anything is
// allocated, so a damaged or hostile file is refused and never trusted.
//
//   "ZSEP" u32 version(1) text name
//   u32 categories { text name, f32 volume }
//   u32 events     { text path, u16 category, f32 volume, u8 flags(1 loop),
//                    u32 files { text file } }
//   u32 cues       { text name, text file, u8 flags(1 loop) }
//   text = u16 length, bytes (no NUL). File names are relative to the
//   project file's folder.
#pragma once

#include "qf/sound/kit/KitTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qf::sound::kit {

struct ProjectCategory {
    std::string m_Name;
    float m_Volume = 1.0f;
};

struct ProjectEvent {
    std::string m_Path;
    uint16_t m_Category = 0;
    float m_Volume = 1.0f;
    bool m_Loop = false;
    // One is picked each time the event starts.
    std::vector<std::string> m_Files;
};

struct ProjectCue {
    std::string m_Name;
    std::string m_File;
    bool m_Loop = true;
};

struct ProjectData {
    std::string m_Name;
    std::vector<ProjectCategory> m_Categories;
    std::vector<ProjectEvent> m_Events;
    std::vector<ProjectCue> m_Cues;
};

constexpr uint32_t kProjectVersion = 1;
constexpr size_t kMaxProjectFileSize = 16u << 20;
constexpr size_t kMaxFilesPerEvent = 64;

// kOK and `out` filled, or kErrFormat with `out` left empty.
Result ReadProjectFile(const void* data, size_t size, ProjectData& out);
// Categories and events must name valid indices; texts longer than 65535
// bytes are cut.
std::vector<uint8_t> WriteProjectFile(const ProjectData& project);

} // namespace qf::sound::kit
