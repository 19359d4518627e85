// The kinds, priorities and flag bits of the game's dialogs and notices, as
// the notification queue orders them and the rest of the game asks about them.
#pragma once

#include <cstdint>

namespace qf::app {

// The kind of a notification; the queue finds, drops and closes by it.
using NotificationType = int32_t;
inline constexpr NotificationType NOTIFICATION_NONE = 0;
inline constexpr NotificationType NOTIFICATION_ACTION_PROGRESS = 1;
inline constexpr NotificationType NOTIFICATION_TUTORIAL = 2;
inline constexpr NotificationType NOTIFICATION_GOAL_FINISHED = 3;
inline constexpr NotificationType NOTIFICATION_GOAL = 4;
inline constexpr NotificationType NOTIFICATION_STORE_LOADING = 5;
inline constexpr NotificationType NOTIFICATION_HOUSE = 6;
inline constexpr NotificationType NOTIFICATION_SOCIAL = 7;
inline constexpr NotificationType NOTIFICATION_CONSTRUCTION = 8;
inline constexpr NotificationType NOTIFICATION_PROGRESS = 9;
inline constexpr NotificationType NOTIFICATION_CAREER = 10;
inline constexpr NotificationType NOTIFICATION_TOWN_VALUE = 12;
inline constexpr NotificationType NOTIFICATION_ZEB_COUNT = 13;
inline constexpr NotificationType NOTIFICATION_DAILY_REWARD = 14;
inline constexpr NotificationType NOTIFICATION_CLOUDSAVE_UPDATE = 16;
inline constexpr NotificationType NOTIFICATION_SCREENSHOT = 17;
inline constexpr NotificationType NOTIFICATION_REWARD = 18;
inline constexpr NotificationType NOTIFICATION_PARTY_BOAT = 19;
inline constexpr NotificationType NOTIFICATION_MILESTONE = 20;
inline constexpr NotificationType NOTIFICATION_CAREER_PROMOTION = 21;
inline constexpr NotificationType NOTIFICATION_LEVEL_UP = 22;
inline constexpr NotificationType NOTIFICATION_MESSAGE_BOX = 26;
inline constexpr NotificationType NOTIFICATION_TIMED = 27;
inline constexpr NotificationType NOTIFICATION_AD_LOADING = 28;
inline constexpr NotificationType NOTIFICATION_PET_NAME = 29;
inline constexpr NotificationType NOTIFICATION_PAGED_REWARD = 31;
inline constexpr NotificationType NOTIFICATION_COLLECTION = 32;
inline constexpr NotificationType NOTIFICATION_COLLECTIBLE_REWARD = 33;
inline constexpr NotificationType NOTIFICATION_COMPETITION_START = 34;
inline constexpr NotificationType NOTIFICATION_COMPETITION_IN_PROGRESS = 35;
inline constexpr NotificationType NOTIFICATION_COMPETITION_COMPLETE = 36;
inline constexpr NotificationType NOTIFICATION_ZEB_MESSAGE = 37;
inline constexpr NotificationType NOTIFICATION_UNLOCK_PROGRESS = 38;

// A larger priority is more urgent.
using NotificationPriority = int32_t;
inline constexpr NotificationPriority NOTIFICATION_PRIORITY_LOW = 0;
inline constexpr NotificationPriority NOTIFICATION_PRIORITY_NORMAL = 1;
inline constexpr NotificationPriority NOTIFICATION_PRIORITY_HIGH = 2;
inline constexpr NotificationPriority NOTIFICATION_PRIORITY_TOP = 3;

// The 16-bit flag set each notification carries. The queue reads pre-empt,
// unique and the layer bits; the layers read centred and full screen; the rest
// of the game asks about the others.
inline constexpr uint16_t NOTIFICATION_FLAG_PREEMPT = 0x1;
inline constexpr uint16_t NOTIFICATION_FLAG_UNIQUE = 0x2;
inline constexpr uint16_t NOTIFICATION_FLAG_APP_LAYER = 0x4;
inline constexpr uint16_t NOTIFICATION_FLAG_GAME_LAYER = 0x8;
inline constexpr uint16_t NOTIFICATION_FLAG_CENTRED = 0x10;
inline constexpr uint16_t NOTIFICATION_FLAG_FULLSCREEN = 0x20;
inline constexpr uint16_t NOTIFICATION_FLAG_HIDE_HUD = 0x40;
inline constexpr uint16_t NOTIFICATION_FLAG_HIDE_WORLD_ICONS = 0x100;
inline constexpr uint16_t NOTIFICATION_FLAG_HUD_PARTIAL = 0x200;

} // namespace qf::app
