// Permission names and the wanted and granted sets.
#include "facebook/Permission.h"

#include <gtest/gtest.h>

namespace {

using namespace qf::facebook;

// Checks the wire names, the bit for each value and the comparison of wanted with granted
// permissions. The first two tests call the free functions with values inside and outside the
// known range; the last takes one PermissionManager through a sequence in which each step builds
// on the sets left by the one before.
TEST(FacebookPermission, NamesReadBackOnlyOnAnExactMatch)
{
    // The near misses differ by one letter more, one letter less or by case, so a prefix or
    // case-blind comparison would fail here.
    const struct {
        const char* m_Text;
        Permission m_Permission;
    } cases[] = {
        { "publish_stream", Permission_PublishStream },
        { "publish_actions", Permission_PublishActions },
        { "publish_streams", Permission_None },
        { "Publish_Stream", Permission_None },
        { "publish_strea", Permission_None },
        { "", Permission_None },
        { "unused", Permission_None },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Permission_FromCString(c.m_Text), c.m_Permission) << c.m_Text;

    EXPECT_STREQ(Permission_ToCString(Permission_None), "unused");
    EXPECT_STREQ(Permission_ToCString(Permission_Count), "unused");
    EXPECT_STREQ(Permission_ToCString(Permission_PublishActions), "publish_actions");
    EXPECT_STREQ(Permission_ToCString(7), "unrecognized");
    EXPECT_STREQ(Permission_ToCString(-1), "unrecognized");
}

TEST(FacebookPermission, FlagsExistOnlyForValuesThatFitTheSet)
{
    EXPECT_EQ(PermissionFlag(Permission_PublishStream), 2u);
    EXPECT_EQ(PermissionFlag(31), 0x80000000u);
    EXPECT_EQ(PermissionFlag(32), 0u);
    EXPECT_EQ(PermissionFlag(-1), 0u);
    // 6 is the bits of both publish permissions, 2 and 4.
    EXPECT_TRUE(IsPermissionFlagSet(6u, Permission_PublishActions));
    // Even a set with every bit on does not contain 40, since that value has no bit.
    EXPECT_FALSE(IsPermissionFlagSet(0xffffffffu, 40));
}

TEST(FacebookPermission, WantedPermissionsAreGrantedOnlyWhenEveryOneIs)
{
    qf::ThreadLock lock;
    PermissionManager permissions(lock);
    // Nothing wanted counts as granted, whatever the user granted.
    EXPECT_TRUE(permissions.ArePermissionsGranted());
    permissions.AddGrantedPermission(Permission_PublishStream);
    EXPECT_TRUE(permissions.ArePermissionsGranted());

    // One permission goes into each wanted set, so the union is 6 while only 2 is granted.
    permissions.AddAdditionalPermission(Permission_PublishStream);
    permissions.AddRequestPermission(Permission_PublishActions);
    EXPECT_EQ(permissions.GetPermissionFlags(), PermissionFlag(1) | PermissionFlag(2));
    EXPECT_FALSE(permissions.ArePermissionsGranted());

    permissions.AddGrantedPermission(Permission_PublishActions);
    EXPECT_TRUE(permissions.ArePermissionsGranted());

    // A value without a bit changes nothing.
    permissions.ClearGrantedPermissions();
    permissions.AddGrantedPermission(33);
    permissions.ClearRequestPermissions();
    // The additional set still wants publish_stream and the granted set is empty, as 33 added
    // nothing. Only clearing the additional set as well leaves nothing wanted.
    EXPECT_FALSE(permissions.ArePermissionsGranted());
    permissions.ClearAdditionalPermissions();
    EXPECT_TRUE(permissions.ArePermissionsGranted());
    EXPECT_EQ(permissions.GetPermissionFlags(), 0u);
}

} // namespace
