// The event-project file: what is written reads back, and every damaged
// form is refused.
#include "qf/sound/kit/ProjectFile.h"

#include <gtest/gtest.h>

namespace {

using namespace qf::sound::kit;

ProjectData SmallProject()
{
    ProjectData project;
    project.m_Name = "sound";
    project.m_Categories = { { "sfx", 1.0f }, { "music", 0.5f } };
    ProjectEvent buy;
    buy.m_Path = "sound/ui/generic/buyitem";
    buy.m_Category = 0;
    buy.m_Volume = 0.8f;
    buy.m_Files = { "ui/chime.wav", "ui/chime2.wav" };
    ProjectEvent loop;
    loop.m_Path = "sound/ambient/lake";
    loop.m_Loop = true;
    loop.m_Files = { "ambient/lake.wav" };
    project.m_Events = { buy, loop };
    project.m_Cues = { { "music/loading", "music/loading.ogg", true } };
    return project;
}

TEST(ProjectFile, WhatIsWrittenReadsBack)
{
    const std::vector<uint8_t> bytes = WriteProjectFile(SmallProject());
    ProjectData read;
    ASSERT_EQ(ReadProjectFile(bytes.data(), bytes.size(), read), kOK);
    EXPECT_EQ(read.m_Name, "sound");
    ASSERT_EQ(read.m_Categories.size(), 2u);
    EXPECT_EQ(read.m_Categories[1].m_Name, "music");
    EXPECT_EQ(read.m_Categories[1].m_Volume, 0.5f);
    ASSERT_EQ(read.m_Events.size(), 2u);
    EXPECT_EQ(read.m_Events[0].m_Path, "sound/ui/generic/buyitem");
    EXPECT_EQ(read.m_Events[0].m_Volume, 0.8f);
    EXPECT_EQ(read.m_Events[0].m_Files, (std::vector<std::string> { "ui/chime.wav", "ui/chime2.wav" }));
    EXPECT_FALSE(read.m_Events[0].m_Loop);
    EXPECT_TRUE(read.m_Events[1].m_Loop);
    ASSERT_EQ(read.m_Cues.size(), 1u);
    EXPECT_EQ(read.m_Cues[0].m_File, "music/loading.ogg");
}

TEST(ProjectFile, EveryTruncationIsRefused)
{
    const std::vector<uint8_t> bytes = WriteProjectFile(SmallProject());
    for (size_t length = 0; length < bytes.size(); ++length) {
        ProjectData read;
        ASSERT_EQ(ReadProjectFile(bytes.data(), length, read), kErrFormat) << length << " bytes";
        EXPECT_TRUE(read.m_Events.empty());
    }
}

TEST(ProjectFile, DamagedFieldsAreRefused)
{
    const std::vector<uint8_t> good = WriteProjectFile(SmallProject());
    // Offsets: magic 0, version 4, name 8 (2 + 5), categories count 15.
    struct Case {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        { "magic", 0, { 'X' } },
        { "version", 4, { 2 } },
        { "name longer than the file", 8, { 0xff, 0xff } },
        { "huge category count", 15, { 0xff, 0xff, 0xff, 0x7f } },
        { "event category out of range", 15 + 4 + (2 + 3 + 4) + (2 + 5 + 4) + 4 + 2 + 24, { 9, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> damaged = good;
        std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + std::ptrdiff_t(c.offset));
        ProjectData read;
        EXPECT_EQ(ReadProjectFile(damaged.data(), damaged.size(), read), kErrFormat);
    }
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    ProjectData read;
    EXPECT_EQ(ReadProjectFile(trailing.data(), trailing.size(), read), kErrFormat) << "trailing bytes";
}

} // namespace
