#include "zorb/ui/KOTAN_Texts.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/overlay/KOTANUIRootControllerDelegate.h"

#include "qf/scene2dnew/IFont.h"

#include <cstring>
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
    return qf::IFont::CreatePlatformFont(L"Arial", size);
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
