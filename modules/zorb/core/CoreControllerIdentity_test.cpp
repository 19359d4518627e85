/*
 * Checks how the core identifies a device and its carrier: carrier codes, the random id, the
 * issued id with its cache, digests and declared URL schemes. Each test points the preference
 * folders at a new temporary directory before it touches an id, so stored ids start out absent
 * there. What the tests share lives outside the fixture, in the keychain, the user info and the
 * debug switch; tests that turn the switch on turn it off again before they end.
 */
#include "zorb/core/CoreController.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/ZORBKeyChain.h"

#include "ConsoleText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ZorbDeviceIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string root = zt::MakeTempDir("zorb-identity");
        zorb::SetPreferenceFolders(root + "/Documents", root + "/Caches");
        // m_Controller is built before SetUp runs, thus before the folders were moved, so an id it
        // may already hold is dropped here.
        m_Controller.mVNDeviceId.reset();
    }
    zorb::CoreController m_Controller;
};

// Country and network are each padded to three digits but not cut, so 1234 and 56789 give
// 123456789. A missing or empty network turns into 012 when the name is exactly Verizon and into
// 000 otherwise; verizon in lower case does not match.
TEST_F(ZorbDeviceIdentity, CarrierCodesArePaddedToThreeDigitsEach) {
    using Text = std::optional<std::string>;
    struct Case {
        Text country, network, name;
        const char* code;
    } cases[] = {
        {"50", "1", "Any", "050001"},
        {"310", "410", "Any", "310410"},
        {std::nullopt, "1", std::nullopt, "000001"},
        {"310", std::nullopt, "Verizon", "310012"},
        {"310", "", "Verizon", "310012"},
        {"310", std::nullopt, "verizon", "310000"},
        {"310", "", std::nullopt, "310000"},
        {std::nullopt, std::nullopt, std::nullopt, "000000"},
        {"1234", "56789", "Any", "123456789"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zorb::FormatCarrierCode(c.country, c.network, c.name), c.code) << c.code;
    EXPECT_EQ(m_Controller.getCarrierName(), "000000");
}

TEST_F(ZorbDeviceIdentity, TheRandomIdIsMadeOnceAndKeptOwnerOnly) {
    zorb::ZORBKeyChain::getInstance().removeDeviceId();
    const std::string id = m_Controller.getRandomDeviceId();
    ASSERT_EQ(id.size(), 44u);
    EXPECT_EQ(id.rfind("233533342F2D", 0), 0u);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(zorb::mtxUserInfo().m_DeviceId, id);
    EXPECT_EQ(m_Controller.getRandomDeviceId(), id);

    struct stat status {};
    ASSERT_EQ(stat((zorb::GetPreferenceFolder(false) + "/keychain-deviceid").c_str(), &status), 0);
    // The mask drops the file-type bits; 0600 leaves read and write to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(ZorbDeviceIdentity, TheIssuedIdIsCachedAndAnEmptyAnswerNeverErasesIt) {
    EXPECT_FALSE(m_Controller.getCachedVNDeviceId().has_value());
    m_Controller.storeVNDeviceId("D-42");
    m_Controller.storeVNDeviceId("");
    EXPECT_EQ(m_Controller.mVNDeviceId, "D-42");
    // A second controller shares no members with the first, so D-42 reaches it through the store.
    zorb::CoreController later;
    EXPECT_EQ(later.getCachedVNDeviceId(), "D-42");
    m_Controller.removeCachedVNDeviceId();
    EXPECT_FALSE(m_Controller.mVNDeviceId.has_value());
    EXPECT_FALSE(later.getCachedVNDeviceId().has_value());
}

TEST_F(ZorbDeviceIdentity, DigestsAndTheMacAddressHashWithoutTheAddressLogged) {
    EXPECT_EQ(zorb::ReturnMD5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(zorb::ReturnMD5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(zorb::CoreController::encryptData("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    zorb::SetDebugOutputEnabled(true);
    zt::ConsoleText console;
    const std::string address = m_Controller.getMACAddress(false);
    const std::string hashed = m_Controller.getMACAddress(true);
    zorb::SetDebugOutputEnabled(false);
    // A machine may report no address; then the hash must be empty too, not the digest of an empty
    // string.
    if (address.empty()) {
        EXPECT_TRUE(hashed.empty());
    } else {
        EXPECT_EQ(address.size(), 17u);
        EXPECT_EQ(hashed, zorb::CoreController::encryptData(address));
        EXPECT_EQ(console.m_Text.find(address), std::string::npos);
    }
    EXPECT_FALSE(m_Controller.getUDID().has_value());
    EXPECT_FALSE(zorb::GetHardwareVersion().empty());
}

TEST_F(ZorbDeviceIdentity, BothUrlSchemesMustBeDeclared) {
    zorb::SetDebugOutputEnabled(true);
    zt::ConsoleText console;
    EXPECT_TRUE(zorb::CheckURLSchemesIn("vn12, vn340", 12, 340));
    EXPECT_FALSE(zorb::CheckURLSchemesIn("vn340", 12, 340));
    // vn3400 starts with vn340 but is another scheme: entries count whole.
    EXPECT_FALSE(zorb::CheckURLSchemesIn("vn12,vn3400", 12, 340));
    EXPECT_FALSE(zorb::CheckURLSchemesIn("", 12, 340));
    zorb::SetDebugOutputEnabled(false);
    EXPECT_NE(console.m_Text.find("ZORB::vn12 URL scheme is not defined in Info.plist.\n"), std::string::npos);
    EXPECT_NE(console.m_Text.find("ZORB::vn340 URL scheme is not defined in Info.plist\n"), std::string::npos);
}

} // namespace
