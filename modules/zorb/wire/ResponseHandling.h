// The answers of the SDK's services as events for their owners: an answer's
// result code judged, each core state's answer or failed connection turned
// into its event and data, and the SDK state an answer changes (the cached
// banner, the restored items, the stored device token, the country).
// Main thread only, inside the controller's tick.
#pragma once

#include "zorb/core/Value.h"

#include <cstddef>
#include <string>

namespace zorb {

// An answer's result code: -1 for a body that is not a JSON object (0 for a
// module's), else its "resultCode", 0 when absent.
int ResultCodeOf(int state, const Value* answer);
// -1 to -9999: the server's generic failures, which reach the game as
// event 37 where the state's table says so.
bool IsGenericFailure(int code);

// The restore answers still outstanding send event 20 with this list once
// the last has come; it is emptied then.
Value& RestoredItemsList();

int NetworkHandler_CallBack(int state, const std::string& body, size_t length, int requestId, int moduleId,
                            int moduleState, const std::string& itemIdentifier);
void NetworkHandler_ErrorCallBack(int state, int requestId, int moduleId, int moduleState);
// `data` is null when the download ended without any.
int NetworkHandler_DownloadCallBack(const Value::Bytes* data, size_t received, size_t expected, int requestId,
                                    const std::string& itemIdentifier);

} // namespace zorb
