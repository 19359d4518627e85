// Reading and writing the event-project file.
#include "qf/sound/kit/ProjectFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qf::sound::kit {

namespace {

constexpr char kMagic[4] = { 'Z', 'S', 'E', 'P' };
constexpr uint8_t kFlagLoop = 1;

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    size_t Left() const { return m_Size - m_Offset; }

    bool Bytes(void* out, size_t count)
    {
        if (count > Left())
            return false;
        std::memcpy(out, m_Data + m_Offset, count);
        m_Offset += count;
        return true;
    }
    bool U8(uint8_t& out) { return Bytes(&out, 1); }
    bool U16(uint16_t& out)
    {
        uint8_t b[2];
        if (!Bytes(b, 2))
            return false;
        out = uint16_t(b[0] | (b[1] << 8));
        return true;
    }
    bool U32(uint32_t& out)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        out = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        return true;
    }
    bool F32(float& out)
    {
        uint32_t bits;
        if (!U32(bits))
            return false;
        std::memcpy(&out, &bits, 4);
        return true;
    }
    bool Text(std::string& out)
    {
        uint16_t length;
        if (!U16(length) || length > Left())
            return false;
        out.assign(reinterpret_cast<const char*>(m_Data + m_Offset), length);
        m_Offset += length;
        return true;
    }
    // A count of records of at least `minimum` bytes each, refused when the
    // bytes left cannot hold that many: nothing is reserved for a lie.
    bool Count(uint32_t& out, size_t minimum)
    {
        return U32(out) && size_t(out) <= Left() / minimum;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Offset = 0;
};

bool ValidVolume(float volume)
{
    return volume >= 0.0f && volume <= 16.0f; // also false for NaN
}

bool ReadProject(Reader& in, ProjectData& out)
{
    char magic[4];
    uint32_t version;
    if (!in.Bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !in.U32(version) ||
        version != kProjectVersion || !in.Text(out.m_Name))
        return false;

    uint32_t count;
    if (!in.Count(count, 2 + 4))
        return false;
    out.m_Categories.resize(count);
    for (ProjectCategory& category : out.m_Categories) {
        if (!in.Text(category.m_Name) || !in.F32(category.m_Volume) || !ValidVolume(category.m_Volume))
            return false;
    }

    if (!in.Count(count, 2 + 2 + 4 + 1 + 4))
        return false;
    out.m_Events.resize(count);
    for (ProjectEvent& event : out.m_Events) {
        uint8_t flags;
        uint32_t files;
        if (!in.Text(event.m_Path) || event.m_Path.empty() || !in.U16(event.m_Category) ||
            event.m_Category >= out.m_Categories.size() || !in.F32(event.m_Volume) || !ValidVolume(event.m_Volume) ||
            !in.U8(flags) || (flags & ~kFlagLoop) != 0 || !in.Count(files, 2) || files == 0 || files > kMaxFilesPerEvent)
            return false;
        event.m_Loop = (flags & kFlagLoop) != 0;
        event.m_Files.resize(files);
        for (std::string& file : event.m_Files) {
            if (!in.Text(file) || file.empty())
                return false;
        }
    }

    if (!in.Count(count, 2 + 2 + 1))
        return false;
    out.m_Cues.resize(count);
    for (ProjectCue& cue : out.m_Cues) {
        uint8_t flags;
        if (!in.Text(cue.m_Name) || cue.m_Name.empty() || !in.Text(cue.m_File) || cue.m_File.empty() ||
            !in.U8(flags) || (flags & ~kFlagLoop) != 0)
            return false;
        cue.m_Loop = (flags & kFlagLoop) != 0;
    }
    return in.Left() == 0;
}

class Writer {
public:
    void U8(uint8_t value) { m_Bytes.push_back(value); }
    void U16(uint16_t value)
    {
        m_Bytes.push_back(uint8_t(value));
        m_Bytes.push_back(uint8_t(value >> 8));
    }
    void U32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_Bytes.push_back(uint8_t(value >> shift));
    }
    void F32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void Text(const std::string& text)
    {
        const size_t length = std::min<size_t>(text.size(), std::numeric_limits<uint16_t>::max());
        U16(uint16_t(length));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.begin() + std::ptrdiff_t(length));
    }
    std::vector<uint8_t> m_Bytes;
};

} // namespace

Result ReadProjectFile(const void* data, size_t size, ProjectData& out)
{
    out = ProjectData();
    if (data == nullptr || size > kMaxProjectFileSize)
        return kErrFormat;
    Reader in(static_cast<const uint8_t*>(data), size);
    ProjectData read;
    if (!ReadProject(in, read))
        return kErrFormat;
    out = std::move(read);
    return kOK;
}

std::vector<uint8_t> WriteProjectFile(const ProjectData& project)
{
    Writer out;
    for (char c : kMagic)
        out.U8(uint8_t(c));
    out.U32(kProjectVersion);
    out.Text(project.m_Name);
    out.U32(uint32_t(project.m_Categories.size()));
    for (const ProjectCategory& category : project.m_Categories) {
        out.Text(category.m_Name);
        out.F32(category.m_Volume);
    }
    out.U32(uint32_t(project.m_Events.size()));
    for (const ProjectEvent& event : project.m_Events) {
        out.Text(event.m_Path);
        out.U16(event.m_Category);
        out.F32(event.m_Volume);
        out.U8(event.m_Loop ? kFlagLoop : 0);
        out.U32(uint32_t(event.m_Files.size()));
        for (const std::string& file : event.m_Files)
            out.Text(file);
    }
    out.U32(uint32_t(project.m_Cues.size()));
    for (const ProjectCue& cue : project.m_Cues) {
        out.Text(cue.m_Name);
        out.Text(cue.m_File);
        out.U8(cue.m_Loop ? kFlagLoop : 0);
    }
    return std::move(out.m_Bytes);
}

} // namespace qf::sound::kit
