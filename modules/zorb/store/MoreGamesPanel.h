// The more-games panel's flat operations, which the SDK calls: opening and
// closing the panel, its pause, resume and background hooks, the offline
// copy of its last page ("cachedPage" in Caches) and the device's one-time
// guest login ("loggedIn" in Documents). Main thread only.
#pragma once

#include "zorb/core/Value.h"

#include <optional>
#include <string>

namespace zorb {

class PVQController;
class PVQImageLoader;
class PVQLogin;

using PVQEventCallback = void (*)(int event, int requestId, const Value& data);

// Telemetry of an opening, with the context under key type 4.
inline constexpr int kMoreGamesOpenedEvent = 30001;
inline constexpr int kMoreGamesContextKeyType = 4;

// 1.
int MTXPVQ_RegisterHandler(PVQEventCallback callback);
// 1, or 0 when no controller could be made (no panel screen installed).
int MTXPVQ_EnterMoreGames(int requestId, int hardwareId, int productId, int sellId, const std::string& languageCode,
                          const std::string& applicationVersion, int gameId, const std::string& context);
// 1 when an open panel was closed (the callback hears event 34), else 0.
int MTXPVQ_ExitMoreGames();
void MTXPVQ_UpdateIds(int hardwareId, int productId, int sellId, const std::string& applicationVersion, int gameId);
void MTXPVQ_SendLogin(int gameId);
void MTXPVQ_LoginDone();
void MTXPVQ_StartUp();
void MTXPVQ_EnterBackground();
void MTXPVQ_EnterForeground();
void MTXPVQ_PauseMoreGames();
void MTXPVQ_ResumeMoreGames();
// Saves the page copy when the image loader has finished and a copy
// exists; drops it from memory afterwards when asked.
void MTXPVQ_Save(bool dropPageCopy);
void MTXPVQ_SaveData();
void PVQMTXEventHandler(int event, int requestId, const Value& data);

bool MTXPVQ_IsShowingMoreGames();
// The open panel's controller, the running guest login and the image loader;
// null when there is none.
PVQController* MTXPVQ_Controller();
PVQLogin* MTXPVQ_Login();
PVQImageLoader* MTXPVQ_ImageLoader();
// The offline page copy, which the panel screen sets when it cached a page.
const std::optional<std::string>& MTXPVQ_CachedPage();
void MTXPVQ_SetCachedPage(std::optional<std::string> html);

// Everything back to a process that never opened the panel.
void ResetMoreGamesPanel();

} // namespace zorb
