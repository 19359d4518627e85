// Test support: the store screens' fixture set (content/fixtures/sdk-store-1)
// read into the records an open store shows, its pictures drawn as PNGs of
// the fixture's colours, and its saved item states written as the SDK's
// "itemState" file.
#pragma once

#include "zorb/core/ContentRecords.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/ValueJson.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/store/MTXRecords.h"
#include "zorb/store/ui/MTXStoreInfo.h"

#include <png.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zorb::test {

// A width by height PNG of one colour, "rrggbbaa".
inline Value::Bytes ColourPng(const std::string& rgba, int width, int height)
{
    // The eight hex digits become one number with red in the top byte: "ff8000cc" gives the bytes
    // ff, 80, 00 and cc. A text without hex digits reads as 0, which is transparent black.
    const unsigned long packed = std::strtoul(rgba.c_str(), nullptr, 16);
    const uint8_t pixel[4] = {static_cast<uint8_t>(packed >> 24), static_cast<uint8_t>(packed >> 16),
                              static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed)};
    // Four bytes a pixel, so a 30 by 30 picture takes 3600.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height) * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = pixel[i % 4];
    // libpng's simplified interface needs the structure zeroed and its version set before any
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no memory given, this call only works out how many bytes the PNG needs. The row stride
    // of 0 means the rows lie one after another without padding.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Value::Bytes bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    // The second call sets the size to the bytes really written, so the buffer is cut to that.
    bytes.resize(size);
    return bytes;
}

// Load fills the lists and maps, and the other methods only read them. Load appends without
// clearing, so it is meant to run once for each object.
struct StoreFixture {
    std::vector<MTXProduct> items;
    std::vector<MTXCategory> categories;
    std::vector<Banner> banners;
    std::vector<Ticker> tickers;
    // Keyed by the sell id as text, like the versions, which is the form the store's own maps use.
    std::map<std::string, std::string> states;
    std::map<std::string, std::string> versions;
    // Of the category pictures: the size the fixture's colours are drawn at.
    static constexpr int kCategoryPicture = 30;

    // False when a file is missing or no JSON.
    bool Load(const std::string& folder)
    {
        // The locals named banners and tickers hide the members of the same name, which is why the
        // loops below add through this->.
        Value catalogue, banners, tickers, saved;
        // All four files are read before anything is filled in, so a failed load leaves the
        // members untouched.
        if (!Read(folder + "/catalogue.json", catalogue) || !Read(folder + "/banners.json", banners) ||
            !Read(folder + "/tickers.json", tickers) || !Read(folder + "/itemState.json", saved))
            return false;
        for (const Value& record : Elements(catalogue, "categories")) {
            MTXCategory category;
            category.m_iCategoryId = Int(record, "categoryId");
            category.m_Title = record.TextOf("title");
            category.m_RegImgData = ColourPng(record.TextOf("regular"), kCategoryPicture, kCategoryPicture);
            category.m_SelImgData = ColourPng(record.TextOf("pressed"), kCategoryPicture, kCategoryPicture);
            category.m_BadgesCount = Int(record, "badges");
            categories.push_back(std::move(category));
        }
        for (const Value& record : Elements(catalogue, "items")) {
            MTXProduct item;
            item.m_iSellId = Int(record, "sellId");
            item.m_Title = record.TextOf("title");
            item.m_Desc = record.TextOf("desc");
            item.m_dItemPrice = Number(record, "price");
            item.m_CurrencySymbol = record.TextOf("currencySymbol");
            item.m_Version = record.TextOf("version");
            item.m_Category = record.TextOf("category");
            // Made from the sell id and not read from the record, so items with different ids get
            // different identifiers.
            item.m_ProdIdentifier = "org.zebtown.fixture." + std::to_string(item.m_iSellId);
            item.m_iPackSize = Int(record, "packSize");
            item.m_bItemNew = Flag(record, "new");
            item.m_bConsumable = Flag(record, "consumable");
            item.m_bGranted = Flag(record, "granted");
            item.m_bFreeItem = Flag(record, "free");
            // Set for every item; the catalogue's records are not asked.
            item.m_bDownlodable = true;
            items.push_back(std::move(item));
        }
        for (const Value& record : Elements(banners, "banners")) {
            Banner banner;
            banner.m_iBannerId = Int(record, "bannerId");
            banner.m_Title = record.TextOf("title");
            banner.m_URL = record.TextOf("url");
            banner.m_Type = record.TextOf("type");
            // Drawn at the size its record gives, while the category pictures share one fixed
            // size.
            banner.m_ImgData = ColourPng(record.TextOf("colour"), Int(record, "width"), Int(record, "height"));
            this->banners.push_back(std::move(banner));
        }
        for (const Value& record : Elements(tickers, "tickers")) {
            Ticker ticker;
            ticker.m_iTickerId = Int(record, "tickerId");
            ticker.m_Title = record.TextOf("title");
            ticker.m_Message = record.TextOf("message");
            ticker.m_URL = record.TextOf("url");
            ticker.m_Type = record.TextOf("type");
            this->tickers.push_back(std::move(ticker));
        }
        // Either dictionary may be absent: Find then gives null, and Texts leaves the map as it
        // is.
        Texts(saved.Find("states"), states);
        Texts(saved.Find("versions"), versions);
        return true;
    }

    // The saved states as the store finds them when it opens.
    bool WriteItemState() const
    {
        // Both maps go into one file, so a state and the version it was installed at are saved
        // together. Call it before the store opens; false means the file was not saved.
        return SavePreferences(EncodeItemStates(states, versions), kItemStateFile, false, false);
    }

    // The items of one category key ("New": the new ones).
    std::vector<MTXProduct> ItemsOf(const std::string& key) const
    {
        std::vector<MTXProduct> shown;
        for (const MTXProduct& item : items)
            if (key == "New" ? item.m_bItemNew : item.m_Category == key)
                shown.push_back(item);
        return shown;
    }

private:
    static bool Read(const std::string& path, Value& out)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A file that could not be opened leaves the stream failed, and the parse is then skipped.
        // JSON whose top level is not a dictionary is refused too, as the callers look up keys in
        // it.
        return in && ParseJson(text.str(), out) && out.IsDictionary();
    }
    static const Value::ArrayType& Elements(const Value& file, const char* key)
    {
        // Static because the function returns a reference: an absent list or a value of another
        // kind must still give something that outlives the call. Otherwise the reference points
        // into the file's value, which has to stay alive during the loop.
        static const Value::ArrayType none;
        const Value* list = file.Find(key);
        return list && list->IsArray() ? list->Elements() : none;
    }
    static int Int(const Value& record, const char* key)
    {
        const Value* value = record.Find(key);
        // An absent key reads as 0, so a record may leave out fields such as the badge count.
        return value ? value->AsInt() : 0;
    }
    static double Number(const Value& record, const char* key)
    {
        const Value* value = record.Find(key);
        return value ? value->AsNumber() : 0;
    }
    static bool Flag(const Value& record, const char* key)
    {
        const Value* value = record.Find(key);
        return value && value->AsBool();
    }
    static void Texts(const Value* dictionary, std::map<std::string, std::string>& out)
    {
        if (!dictionary || !dictionary->IsDictionary())
            return;
        // Entries that are not texts are skipped without failing the load.
        for (const auto& [key, value] : dictionary->Entries())
            if (value.IsText())
                out[key] = value.AsText();
    }
};

} // namespace zorb::test
