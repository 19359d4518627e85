/*
 * Checks the preference files and the defensive switches against a real temporary folder. The
 * fixture points the process-wide folders there, empties the switch store and turns debug output
 * on, so that each test starts alike and log lines can be captured. The file tests save, read back
 * and clear keys, look at the backup mark on disk, and make sure that refused keys or unnamed
 * folders leave nothing behind. The switch test moves values between the store and their files,
 * with a reset in between to imitate a new start, and checks which date wins.
 */
#include "zorb/core/Preferences.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/core/ZORBKeyChain.h"

#include "ConsoleText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <filesystem>

namespace {

class ZorbPreferences : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string root = zt::MakeTempDir("zorb-prefs");
        zorb::SetPreferenceFolders(root + "/Documents", root + "/Caches");
        zorb::ResetDefensiveSwitches();
        zorb::SetDebugOutputEnabled(true);
    }
    void TearDown() override { zorb::SetDebugOutputEnabled(false); }

    // The mark is an extended attribute holding a single byte of 1. A missing attribute makes
    // getxattr return -1, which reads as not excluded.
    static bool IsExcludedFromBackup(const std::string& path) {
        uint8_t flag = 0;
        return getxattr(path.c_str(), "user.do-not-backup", &flag, 1) == 1 && flag == 1;
    }
};

TEST_F(ZorbPreferences, FilesAreKeptPerKeyAndDocumentsAreLeftOutOfBackups) {
    zt::ConsoleText console;
    EXPECT_FALSE(zorb::LoadPreferences("VNDeviceId", false).has_value());
    EXPECT_NE(console.m_Text.find("ZORB::Data Loaded -- Key: VNDeviceId\n"), std::string::npos);

    const std::vector<uint8_t> bytes = {1, 2, 3};
    ASSERT_TRUE(zorb::SavePreferences(bytes, "VNDeviceId", false, false));
    // Only a Documents file saved without keepBackup gets the mark. This file is in Caches and the
    // next one asks to be kept in backups, so neither may carry it.
    ASSERT_TRUE(zorb::SavePreferences(bytes, "kotanCache", true, false));
    ASSERT_TRUE(zorb::SavePreferences(bytes, "mtxprods", false, true));
    EXPECT_EQ(zorb::LoadPreferences("VNDeviceId", false), bytes);
    // The same key in the other folder is a separate item.
    EXPECT_FALSE(zorb::LoadPreferences("VNDeviceId", true).has_value());
    EXPECT_NE(console.m_Text.find("ZORB::Data Saved -- Key: VNDeviceId\n"), std::string::npos);
    EXPECT_NE(console.m_Text.find("ZORB::DoNotBackup Attribute Set -- Key: VNDeviceId\n"), std::string::npos);
    EXPECT_TRUE(IsExcludedFromBackup(zorb::GetPreferenceFolder(false) + "/VNDeviceId"));
    EXPECT_FALSE(IsExcludedFromBackup(zorb::GetPreferenceFolder(true) + "/kotanCache"));
    EXPECT_FALSE(IsExcludedFromBackup(zorb::GetPreferenceFolder(false) + "/mtxprods"));

    // A key that would leave the folder is refused and writes nothing.
    for (const char* key : {"../escape", "", "..", "a/b"}) {
        EXPECT_FALSE(zorb::SavePreferences(bytes, key, false, false)) << key;
        EXPECT_FALSE(zorb::LoadPreferences(key, false).has_value()) << key;
    }
    EXPECT_FALSE(std::filesystem::exists(zorb::GetPreferenceFolder(false) + "/../escape"));

    zorb::ClearPreferences("VNDeviceId", false);
    EXPECT_FALSE(zorb::LoadPreferences("VNDeviceId", false).has_value());
}

TEST_F(ZorbPreferences, NothingIsKeptBeforeTheFoldersAreNamed) {
    zorb::SetPreferenceFolders("", "");
    const std::vector<uint8_t> bytes = {1, 2, 3};
    // With empty folder names the joined path would be "/zorbUnnamedFolderProbe", which is why the
    // root is checked for it.
    for (bool inCaches : {false, true}) {
        EXPECT_FALSE(zorb::SavePreferences(bytes, "zorbUnnamedFolderProbe", inCaches, false));
        EXPECT_FALSE(std::filesystem::exists("/zorbUnnamedFolderProbe"));
        EXPECT_FALSE(zorb::LoadPreferences("zorbUnnamedFolderProbe", inCaches));
    }
    // The keychain's file lives in the same folder.
    EXPECT_FALSE(zorb::ZORBKeyChain::getInstance().storeDeviceId("233533342F2D00"));
    EXPECT_FALSE(std::filesystem::exists("/keychain-deviceid"));
    EXPECT_FALSE(zorb::ZORBKeyChain::getInstance().getDeviceId());
}

TEST_F(ZorbPreferences, SwitchesStartAtTheirDefaultsAndTheNewerDecisionWins) {
    EXPECT_TRUE(zorb::UseUdid());
    EXPECT_TRUE(zorb::UseMacAddress());
    EXPECT_FALSE(zorb::IsVeloraLogoDisabled());
    EXPECT_FALSE(zorb::IsVeloraUIDisabled());
    EXPECT_FALSE(zorb::IsVeloraAutoLoginDisabled());
    EXPECT_FALSE(zorb::IsVeloraLoginDisabled());

    // The dates are in seconds and one day is 86400 of them, so yesterday is 1735479900.
    const double today = 1735566300, yesterday = today - 86400;
    // A file saved yesterday saying true cannot undo today's answer.
    zorb::UpdateIfNewer_GetUseUdid(true, yesterday);
    zorb::SaveUseUdid();
    // The reset leaves the saved file alone, so the file still says true as of yesterday when it
    // is loaded after today's false.
    zorb::ResetDefensiveSwitches();
    zorb::UpdateIfNewer_GetUseUdid(false, today);
    zorb::LoadUseUdid();
    EXPECT_FALSE(zorb::UseUdid());

    // The file read alone brings its value and date back.
    zorb::ResetDefensiveSwitches();
    zorb::LoadUseUdid();
    EXPECT_TRUE(zorb::UseUdid());
    EXPECT_EQ(zorb::GetSwitchEntry(zorb::DefensiveSwitch::UseUdid)->mUpdateTimeStamp, yesterday);

    // The same date twice keeps the first value; a later one replaces it.
    zorb::UpdateIfNewer_VeloraUIDisabled(true, today);
    zorb::UpdateIfNewer_VeloraUIDisabled(false, today);
    EXPECT_TRUE(zorb::IsVeloraUIDisabled());
    zorb::UpdateIfNewer_VeloraUIDisabled(false, today + 1);
    EXPECT_FALSE(zorb::IsVeloraUIDisabled());

    // A damaged file counts as a refusal without a date.
    zorb::ResetDefensiveSwitches();
    // Two bytes that do not unarchive to a dictionary: loading them must give false although the
    // default of this switch is true.
    ASSERT_TRUE(zorb::SavePreferences({'x', 'y'}, "UseMacAddress", true, false));
    zorb::LoadUseMacAddress();
    EXPECT_FALSE(zorb::UseMacAddress());
    // The refusal has no date, so the first dated answer replaces it.
    zorb::UpdateIfNewer_GetUseMacAddress(true, today);
    EXPECT_TRUE(zorb::UseMacAddress());
}

} // namespace
