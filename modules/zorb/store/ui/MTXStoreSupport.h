// Small helpers the store screens share: their texts as the view kit's,
// their telemetry with the store's clock, and the SDK's truth values.
#pragma once

#include "zorb/core/TelemetryRecording.h"
#include "zorb/core/Value.h"
#include "zorb/store/MTXCatalogue.h"

#include "qf/String.h"
#include "qf/scene2dnew/IFont.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace zorb::storeui {

inline qf::String Wide(const std::string& utf8)
{
    return qf::StringFromCString(utf8.c_str());
}

inline void Telemetry(int event, int key1, const std::string& value1, int key2, const std::string& value2)
{
    LogVNServer(event, key1, value1, key2, value2, StoreNow());
}

// The screens' few fonts, made once each: rows and bar slots are made again
// on every list, and a fresh font is a fresh set of glyphs for the sprite
// batch to draw and keep. Main thread only.
inline std::shared_ptr<qf::IFont> StoreFont(const wchar_t* name, float size)
{
    static std::map<std::pair<std::wstring, float>, std::shared_ptr<qf::IFont>> fonts;
    std::shared_ptr<qf::IFont>& font = fonts[{name, size}];
    if (!font)
        font = qf::IFont::CreatePlatformFont(name, size);
    return font;
}

// The SDK's numbers arrive as decimal texts ("0"/"1").
inline bool TruthOf(const Value* value)
{
    if (!value)
        return false;
    if (value->IsText())
        return value->AsText() == "1" || value->AsText() == "true";
    if (value->IsNumber())
        return value->AsNumber() != 0;
    return value->AsBool();
}

} // namespace zorb::storeui
