// The publish permissions the game may ask the social network for, their
// names on the wire and the sets of them the module keeps.
#pragma once

#include "qf/ThreadLock.h"

#include <cstdint>
#include <string_view>

namespace qf::facebook {

enum Permission : int32_t {
    Permission_None = 0,
    Permission_PublishStream = 1,
    Permission_PublishActions = 2,
    Permission_Count = 3,
};

// "unused" for None and Count, "unrecognized" for any other unknown value.
const char* Permission_ToCString(int32_t permission);
// Exact match (length and bytes) of a wire name; Permission_None otherwise.
Permission Permission_FromCString(std::string_view text);
// The permission's bit; values that do not fit a 32-bit set have none.
uint32_t PermissionFlag(int32_t permission);
bool IsPermissionFlagSet(uint32_t flags, int32_t permission);

// The wanted (additional and per-request) and granted sets, under the
// module lock shared with the request queue.
class PermissionManager {
public:
    explicit PermissionManager(ThreadLock& lock) : m_Lock(lock) {}

    // The union of the additional and the per-request sets.
    uint32_t GetPermissionFlags() const;
    // Every wanted permission granted; nothing wanted counts as granted.
    bool ArePermissionsGranted() const;

    void ClearGrantedPermissions();
    void AddGrantedPermission(int32_t permission);
    void ClearRequestPermissions();
    void AddRequestPermission(int32_t permission);
    void ClearAdditionalPermissions();
    void AddAdditionalPermission(int32_t permission);

private:
    uint32_t m_Additional = 0;
    uint32_t m_Request = 0;
    uint32_t m_Granted = 0;
    ThreadLock& m_Lock;
};

} // namespace qf::facebook
