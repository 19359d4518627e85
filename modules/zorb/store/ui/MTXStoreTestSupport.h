// Test support for the store screens: a fresh SDK core with the SDK store
// installed, the store's bundle tables written as UTF-16 files of the
// test's, and an open store over a window of the test's.
#pragma once

#include "zorb/core/CoreStates.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/store/MTXCatalogue.h"
#include "zorb/store/MTXStore.h"
#include "zorb/store/ui/MTXStoreController.h"
#include "zorb/store/ui/MTXStoreInfo.h"
#include "zorb/store/ui/MTXStoreLayout.h"
#include "zorb/store/ui/MTXStoreRequests.h"

#include "ScriptedZorbWire.h"

#include "viewkit/Window.h"

#include "qf/MainThreadQueue.h"
#include "qf/PlatformSettings.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zorb::test {

// UTF-16 little-endian with its byte-order mark, as the bundle keeps them.
inline void WriteUtf16(const std::string& path, const std::string& ascii)
{
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(0xFF));
    out.put(static_cast<char>(0xFE));
    for (char c : ascii) {
        out.put(c);
        out.put('\0');
    }
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The store's four tables in English and French.
inline void WriteStoreBundle(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    WriteText(folder + "/storeconfig.plist", "ErrorMessagesFile=errors.json\nStringsFile=strings.json\n"
                                             "ImageNamesFile=images.json\nHelpTextFile=help.json\n");
    WriteUtf16(folder + "/errors.json",
               R"({"strings":[{"fr":[{"-1111":"Erreur"}]},{"en":[{"-1111":"Error","-9999":"Unavailable","-5":"Five"}]}]})");
    WriteUtf16(folder + "/strings.json",
               R"({"strings":[{"fr":[{"LoadingItems":"Chargement"}]},{"en":[{"LoadingItems":"Loading items",)"
               R"("PurchasingItem":"Buying","DownloadingItem":"Downloading","RestoringItems":"Restoring",)"
               R"("LowVersionMsg":"No purchases here","FreeItemsRestoreMsg":"Nothing to restore",)"
               R"("InsufficientSpaceMsg":"No space","RestoreNumItems":"Restoring %d of %d",)"
               R"("RestoreNothing":"Nothing restored","RestoreFinished":"Restored","Cancel":"Cancel",)"
               R"("Dismiss":"Dismiss","Close":"Close","MyStuff":"My Stuff","New":"New","More":"More"}]}]})");
    WriteUtf16(folder + "/images.json",
               R"({"image_names":[{"en":[{"BuyNowImg":"buynow.png","FreeImg":"free.png","InstallImg":"install.png",)"
               R"("InstalledImg":"installed.png","NoItemsImg":"noitems.png","NewRibbonImg":"ribbon.png",)"
               R"("ExitImg":"exit.png","BackImg":"back.png","RestoreImg":"restore.png",)"
               R"("MoreGamesImg":"moregames.png","HelpImg":"help.png"}]}]})");
    WriteUtf16(folder + "/help.json", R"({"en":"<p>Help</p><a href=\"http://apps.example.test/x\">Shop</a>"})");
}

inline MTXProduct Product(int sellId, const std::string& title)
{
    MTXProduct product;
    product.m_iSellId = sellId;
    product.m_Title = title;
    product.m_dItemPrice = 0.99;
    product.m_CurrencySymbol = "$";
    product.m_Version = "1";
    product.m_bDownlodable = true;
    product.m_iPackSize = 10;
    return product;
}

inline std::vector<MTXProduct> Items(int count)
{
    std::vector<MTXProduct> items;
    for (int i = 0; i < count; ++i)
        items.push_back(Product(100 + i, "Item " + std::to_string(i)));
    return items;
}

// The device's screen for one test, as the opener lays the store out for
// it; the one before comes back at the end.
struct ScreenOfSize {
    int width, height;
    ScreenOfSize(int w, int h)
    {
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        width = settings.m_ScreenWidth;
        height = settings.m_ScreenHeight;
        settings.m_ScreenWidth = w;
        settings.m_ScreenHeight = h;
    }
    ~ScreenOfSize()
    {
        qf::PlatformSettings::Get().m_ScreenWidth = width;
        qf::PlatformSettings::Get().m_ScreenHeight = height;
    }
    ScreenOfSize(const ScreenOfSize&) = delete;
    ScreenOfSize& operator=(const ScreenOfSize&) = delete;
};

// A fresh core with the SDK store, a window standing in for the game's and
// the store's bundle in a folder of the test's.
struct StoreScreens {
    zt::ZorbCoreHarness core;
    std::string bundle = zt::MakeTempDir("store-bundle");
    std::shared_ptr<qf::ui::Window> game = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 480, 320));

    StoreScreens()
    {
        ResetMTXCatalogue();
        SetZorbStore(&MTXStore::Get());
        mtxCatalogue().storeAvailable = true;
        WriteStoreBundle(bundle);
        SetStoreBundleFolder("@" + bundle);
        qf::ui::Window::setMainWindow(game);
        SetStoreLayoutForScreen(480, 320, true);
        core.wire.freeSpace = 1u << 30;
    }
    ~StoreScreens()
    {
        MTXStore_ExitStore();
        SetMTXStoreInfo(nullptr);
        qf::ui::Window::setMainWindow(nullptr);
        SetStoreBundleFolder(kStoreBundleFolder);
        SetZorbStore(nullptr);
        ResetMTXCatalogue();
        qf::MainThreadQueue::Get().Pump();
    }
    // Opens the store with its info as given; the first list stays awaited.
    MTXStoreController& Open(std::vector<MTXProduct> items = {}, int highlightRow = 0)
    {
        MTXStoreOpening opening;
        opening.initialHighlightRow = highlightRow;
        MTXStore_Open(opening);
        MTXStoreController& open = *OpenMTXStoreController();
        if (!items.empty())
            mtxStoreInfo()->mtxItemsList = std::move(items);
        return open;
    }
    // The first list answered with `items`.
    MTXStoreController& OpenListed(std::vector<MTXProduct> items, int highlightRow = 0)
    {
        MTXStoreController& open = Open({}, highlightRow);
        // The catalogue knows the items the list shows.
        CheckMTXProductsList();
        for (const MTXProduct& item : items)
            (*mtxCatalogue().mtxProdsList)[std::to_string(item.m_iSellId)] = item;
        Value list = Value::MakeArray();
        for (const MTXProduct& item : items)
            list.Append(MTXProductToValue(item));
        MTXStore_HandleEvent(Event_GetAvailableItemsDone, open.m_currRequestId, list);
        return open;
    }
    std::vector<int> GameEvents() const
    {
        std::vector<int> events;
        for (const auto& event : core.sink.events)
            if (event.route == 'g')
                events.push_back(event.event);
        return events;
    }
};

} // namespace zorb::test

#include "zorb/core/TelemetryEvents.h"

namespace zorb::test {

// The store's telemetry recorded since the last call, as
// "type value1 value2", oldest first.
inline std::vector<std::string> TakeStoreTelemetry()
{
    std::vector<std::pair<int, std::string>> events;
    for (const Value& record : TakeCachedEvents()) {
        const int type = std::atoi(record.TextOf("eventType").c_str());
        if (type < 30000 || type >= 50000)
            continue;
        std::string text = record.TextOf("eventType") + " " + record.TextOf("eventValue01");
        if (!record.TextOf("eventValue02").empty())
            text += " " + record.TextOf("eventValue02");
        events.emplace_back(std::atoi(record.TextOf("stepNum").c_str()), text);
    }
    std::vector<std::string> texts;
    for (auto& event : events)
        texts.push_back(std::move(event.second));
    return texts;
}

} // namespace zorb::test

#include <png.h>

namespace zorb::test {

// A 4 by 2 opaque PNG.
inline Value::Bytes TinyPng()
{
    Value::Bytes bytes;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 2;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(4 * 2 * 4, 200);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    bytes.resize(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

} // namespace zorb::test
