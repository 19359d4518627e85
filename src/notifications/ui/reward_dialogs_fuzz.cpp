// Bytes as the metascore table and the town-value reward table (the first
// two bytes give the metascore part's length; each part is made whole for
// its checksums): the level-up dialog is set up and its unlocks prepared for
// levels around the table's, the hourly price asked for every hour, and the
// town-value dialog set up for town values of the bytes with its count
// stepped until it ends. Nothing may crash or hang, and a count ends within
// its time.
#include "data/MetascoreData.h"
#include "data/TownValueRewardData.h"
#include "game/TownValueReward.h"
#include "notifications/ui/LevelUpRewardDialog.h"
#include "notifications/ui/TownValueRewardDialog.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/serialization/ChecksumRepair.h"

#include "FuzzFolder.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string& RewardDialogsFuzzFolder()
{
    static zt::FuzzFolder s_Folder("reward_dialogs");
    return s_Folder.GetRoot();
}

int32_t ReadInt(const uint8_t* data, size_t size, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | (at + i < size ? data[at + i] : 0u);
    int32_t out;
    std::memcpy(&out, &value, sizeof(out));
    return out;
}

void WritePart(const std::string& path, const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes = qf::serialization::WithMatchingChecksums(data, size);
    if (!zt::FuzzFolder::WriteFile(path, bytes.data(), bytes.size()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = RewardDialogsFuzzFolder();
    const size_t head = size < 2 ? size : 2;
    const size_t wanted = head == 2 ? (size_t(data[0]) << 8 | data[1]) : 0;
    const size_t first = wanted < size - head ? wanted : size - head;
    const uint8_t* metascore = data + head;
    const uint8_t* rewards = metascore + first;
    const size_t rewardsSize = size - head - first;
    std::filesystem::create_directories(folder + "/data");
    WritePart(folder + "/data/metascore.sb", metascore, first);
    WritePart(folder + "/data/townvalue_rewards.sb", rewards, rewardsSize);
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Clear();
    vfs->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/published");

    qf::app::MetascoreData table;
    table.LoadMetascoreData();
    qf::app::MetascoreData* before = qf::app::MetascoreData::m_Instance;
    qf::app::MetascoreData::m_Instance = &table;
    const unsigned levels = table.GetMaxLevel();
    for (unsigned level = 0; level <= levels + 1 && level < 64; ++level) {
        (void)table.GetLSPForLevel(level);
        (void)table.GetXPAmountForLevel(level);
        (void)table.GetLPCostForHours(level);
    }
    (void)table.GetLPCostForHours(UINT_MAX);
    for (const int level : { 0, 1, int(levels), int(levels) + 1, -1 }) {
        const auto dialog = std::make_shared<qf::app::LevelUpRewardDialog>(nullptr);
        dialog->Setup(level);
        dialog->PrepareUnlockedItems(level);
    }
    qf::app::MetascoreData::m_Instance = before;

    qf::app::TownValueRewardData* values = qf::app::TownValueRewardData::GetInstance();
    values->LoadDatabase(qf::CString("/published/data/townvalue_rewards.sb"));
    const int32_t steps[] = { ReadInt(data, size, 2), ReadInt(data, size, 6) };
    for (const int32_t townValue : { 0, ReadInt(data, size, 10), INT_MAX, INT_MIN }) {
        const qf::app::TownValueReward next = values->GetNextReward(townValue);
        const auto dialog = std::make_shared<qf::app::TownValueRewardDialog>(nullptr);
        auto text = std::make_shared<qf::scene2d_new::Text>(nullptr);
        text->SetIdentifier(qf::Symbol("TEXT_REWARD"));
        dialog->AppendChild(text);
        dialog->Setup(townValue, next);
        // Each step, whatever its sign, moves the count; 1,200 ms of them
        // end it.
        int updates = 0;
        for (const int32_t step : steps) {
            dialog->OnUpdate(qf::Timestep(step));
            ++updates;
        }
        while (!dialog->GetCountingEntries().empty()) {
            dialog->OnUpdate(qf::Timestep(100));
            if (++updates > 2 + qf::app::TownValueRewardDialog::kCountMilliseconds / 100)
                __builtin_trap();
        }
    }
    return 0;
}
