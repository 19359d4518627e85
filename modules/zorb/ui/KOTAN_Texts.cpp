#include "zorb/ui/KOTAN_Texts.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/overlay/KOTANUIRootControllerDelegate.h"

#include "qf/scene2dnew/IFont.h"

#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

namespace zorb {

int KOTAN_StringKeyOfName(const char* name)
{
    // Cells look their texts up on every reuse: the names are indexed once.
    static const std::unordered_map<std::string_view, int> keys = [] {
        std::unordered_map<std::string_view, int> byName;
        for (int key = 0; key < KOTAN_StringManager::kKeyCount; ++key)
            if (const char* keyName = KOTAN_StringManager::keyName(key))
                byName.emplace(keyName, key);
        return byName;
    }();
    if (name == nullptr)
        return -1;
    const auto found = keys.find(name);
    return found != keys.end() ? found->second : -1;
}

std::string KOTAN_TextOf(const char* name)
{
    const int key = KOTAN_StringKeyOfName(name);
    return key >= 0 ? KOTAN_StringManager::getSharedInstance()->getStringWithKey(key) : std::string();
}

std::string KOTAN_Utf8(const qf::String& text)
{
    const qf::CString bytes = qf::StringToCString(text);
    return std::string(bytes.data(), bytes.size());
}

std::shared_ptr<qf::IFont> KOTAN_ArialFont(float size)
{
    // Every label of every row asks for its face here: one font per size,
    // kept for the process, so its glyphs are measured once and the sprite
    // batch draws from one set of pages. A stand-in made before the published
    // fonts are mounted is not kept, so a later call still gets the face.
    // Main thread only, as the overlay's views are.
    static std::map<float, std::shared_ptr<qf::IFont>> fonts;
    const auto kept = fonts.find(size);
    if (kept != fonts.end())
        return kept->second;
    std::shared_ptr<qf::IFont> font = qf::IFont::CreatePlatformFont(L"Arial", size);
    if (font && font->GetFontName() == "Arial")
        fonts.emplace(size, font);
    return font;
}

qf::Color KOTAN_CustomTextColor()
{
    KOTANUIRootControllerDelegate* root = GetKOTANUIRootController();
    const OverlayColor color = root != nullptr ? root->getCustomTextColor() : kSystemGrayColor;
    auto channel = [](float value) {
        return static_cast<uint8_t>(value <= 0.0f ? 0 : value >= 1.0f ? 255 : value * 255.0f + 0.5f);
    };
    return qf::Color(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

} // namespace zorb
