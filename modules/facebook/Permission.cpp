// Permission names and the module's permission sets.
#include "facebook/Permission.h"

namespace qf::facebook {

// Translates permissions to and from their wire names, maps each to one bit, and keeps the
// additional, per-request and granted sets as 32-bit masks. The first two together form the wanted
// set, which is compared with the granted one. The PermissionManager methods hold the shared lock
// while they touch the masks.
const char* Permission_ToCString(int32_t permission)
{
    switch (permission) {
    case Permission_None:
    case Permission_Count:
        return "unused";
    case Permission_PublishStream:
        return "publish_stream";
    case Permission_PublishActions:
        return "publish_actions";
    default:
        return "unrecognized";
    }
}

Permission Permission_FromCString(std::string_view text)
{
    // Only the real permissions are tried, so the placeholder texts "unused" and "unrecognized" do
    // not read back as permissions.
    for (Permission permission : { Permission_PublishStream, Permission_PublishActions }) {
        if (text == Permission_ToCString(permission))
            return permission;
    }
    return Permission_None;
}

uint32_t PermissionFlag(int32_t permission)
{
    // The value is read as an unsigned byte, so a negative one is large and
    // gets no bit instead of an undefined shift.
    const uint8_t bit = static_cast<uint8_t>(permission);
    // 31 gives 0x80000000; 32 gives 0, and so does -1, which becomes 255.
    return bit < 32 ? (1u << bit) : 0u;
}

bool IsPermissionFlagSet(uint32_t flags, int32_t permission)
{
    const uint32_t flag = PermissionFlag(permission);
    return flag != 0 && (flags & flag) != 0;
}

uint32_t PermissionManager::GetPermissionFlags() const
{
    ScopedThreadLock hold(m_Lock);
    return m_Additional | m_Request;
}

bool PermissionManager::ArePermissionsGranted() const
{
    ScopedThreadLock hold(m_Lock);
    const uint32_t wanted = m_Additional | m_Request;
    // With wanted 6 and granted 2 the overlap is 2, so the answer is false. With wanted 0 it is
    // true.
    return (wanted & m_Granted) == wanted;
}

void PermissionManager::ClearGrantedPermissions()
{
    ScopedThreadLock hold(m_Lock);
    m_Granted = 0;
}

void PermissionManager::AddGrantedPermission(int32_t permission)
{
    ScopedThreadLock hold(m_Lock);
    // Adding a permission twice, or one without a bit, leaves the set as it was.
    m_Granted |= PermissionFlag(permission);
}

void PermissionManager::ClearRequestPermissions()
{
    ScopedThreadLock hold(m_Lock);
    m_Request = 0;
}

void PermissionManager::AddRequestPermission(int32_t permission)
{
    ScopedThreadLock hold(m_Lock);
    m_Request |= PermissionFlag(permission);
}

void PermissionManager::ClearAdditionalPermissions()
{
    ScopedThreadLock hold(m_Lock);
    m_Additional = 0;
}

void PermissionManager::AddAdditionalPermission(int32_t permission)
{
    ScopedThreadLock hold(m_Lock);
    m_Additional |= PermissionFlag(permission);
}

} // namespace qf::facebook
