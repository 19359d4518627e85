// The core's ticker and server-message requests as the game bridge calls
// them, with the telemetry entry beside them. Until the wire asks the
// product service, tickers come from the answer the game hands in (its own
// download of the dev services' ticker list) and no server message is ever
// pending.
#pragma once

#include "zorb/core/TelemetryRecording.h"
#include "zorb/core/Value.h"

#include <optional>
#include <string>

namespace zorb {

// Answers event 26 with {"tickers": [...]} (entries as the message service
// writes them: "tickerId", "title", "url", "type", "message"), at most
// `maxTickers` of them, or 27; always on a later turn of the main thread.
// While no answer was handed in, the request waits for it.
int GetTickers(int tickerType, int maxTickers);
// The answer tickers come from: a list, or none (the service failed). Any
// thread; waiting requests are answered on the main thread.
void SetTickerSource(std::optional<Value> tickers);
// Back to no answer (requests wait again).
void ClearTickerSource();

// Fetches the server messages of a type; answers 28 (or 29) later.
int GetMessage(int messageType, bool show);
// Shows the user info's pending server messages (the message alert's
// `showMessages`): 1 when there are any, else 0 and nothing is shown.
int ShowMessage();

// A descriptor pack by its address: event 146 with "content" and
// "itemIdentifier" (the address) on a later turn when a catalogue product
// holds it already, else its download (state 13), answered 146 or 147.
int DownloadPackFromURL(const std::string& url);

} // namespace zorb
