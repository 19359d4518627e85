// For tests of the in-app purchase packs and the currency store: store items
// whose pack archives hold an "item.sb" written in code, an application whose
// store callbacks the test completes, message boxes and a notification
// director that keep what they were asked, and the telemetry events logged.
#pragma once

#include "TestAppEngine.h"
#include "TestStringTable.h"
#include "ZorbBridgeHarness.h"
#include "game/IGameApplication.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/INotificationDirector.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/ZipFileSystem.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameTestSupport.h"
#include "symbols/ZebSymbol.h"
#include "zorb/LogTelemetry.h"
#include "zorb/Network.h"
#include "zorb/StoreFutures.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

// The content of one "item.sb". Enum names are written in the order given,
// so that binding by name is what makes them right.
struct MTXItemRow {
    // Looked up in ScrambledBuyStyleNames() to get the stored number; a name missing there is
    // stored as a position past the end of the list.
    const char* m_Type = "Zebcoins";
    int m_Zebcoins = 0;
    int m_LifestylePoints = 0;
    // An empty string here, or in the message, category or pack id, leaves the field out of the
    // data altogether. None of these may be null, because the writer looks at the first character.
    const char* m_Unlock = "";
    const char* m_UnlockMessage = "";
    const char* m_Category = "";
    const char* m_PackId = "";
    // This and the two numbers below are written even when zero, so a reader finds the field and
    // not its own default.
    int m_MinVersion = 0;
    int m_MinLevel = 0;
    int m_SortPriority = 0;
    // Without a value the data has no "BonusType" enum.
    const char* m_BonusType = nullptr;
    // Written only together with a bonus type; without one the value has no effect.
    int m_BonusPercent = 0;
    // (level, zebcoins, lsp)
    std::vector<std::vector<int>> m_LevelOverrides = {};
};

// One list serves both as the enum written into the data and as the table for the stored position,
// so the two agree. "Category" is stored as 0 and "Zebcoins" as 4. "Unheard" is a valid entry of
// the data that matches no kind of the packs.
inline const std::vector<const char*>& ScrambledBuyStyleNames()
{
    static const std::vector<const char*> s_Names = {"Category", "LevelUpOffer", "Special", "LifestylePoints",
                                                     "Zebcoins", "Unheard"};
    return s_Names;
}

// Gives the position of the first equal name, compared by content and not by pointer. A name not
// found gives a position beyond the end: 6 + 3 = 9 for the kinds, 5 + 3 = 8 for the bonuses. This
// is how a test produces a number its enum cannot name.
inline int StoredIndexOf(const std::vector<const char*>& names, const char* name)
{
    for (size_t index = 0; index < names.size(); ++index)
        if (std::string(names[index]) == name)
            return int(index);
    return int(names.size()) + 3;
}

// Writes the names into a string array first, because the enum is created from that array's object
// index. A name's place in the list becomes its stored number.
inline serialization::Enum AddEnum(serialization::Database& database, const char* name,
                                   const std::vector<const char*>& names)
{
    serialization::Array array =
        database.CreateArray(serialization::FieldType(serialization::TYPE_STRING, 0), int(names.size()));
    for (size_t index = 0; index < names.size(); ++index)
        array.Set(int(index), names[index]);
    return database.CreateEnumWithArray(name, array.GetObjectIndex());
}

// Builds a database with one "mtx_item" object under its root and saves it to memory, so no file
// is needed. The enum lists are written beside the object, and its "type" and "bonus_type" fields
// are positions in them.
inline std::vector<uint8_t> MakeItemDatabase(const MTXItemRow& row)
{
    serialization::Database database;
    AddEnum(database, "GameValueType", ScrambledBuyStyleNames());
    // The order gives the stored numbers, which partly differ from the values the pack test
    // expects: "Off" is 0 here and 2 there, "Best_Value" 4 and 7.
    static const std::vector<const char*> s_BonusNames = {"Off", "None", "More", "Save", "Best_Value"};
    // The enum and the two bonus fields further down depend on the same condition, so data without
    // a bonus has neither.
    if (row.m_BonusType != nullptr)
        AddEnum(database, "BonusType", s_BonusNames);
    serialization::Object item = database.GetRoot().GetOrCreateObject("mtx_item");
    item.Set<int32_t>("type", StoredIndexOf(ScrambledBuyStyleNames(), row.m_Type));
    item.Set<int32_t>("zebcoins", row.m_Zebcoins);
    item.Set<int32_t>("lsp", row.m_LifestylePoints);
    item.Set<int32_t>("min_version", row.m_MinVersion);
    item.Set<int32_t>("min_level", row.m_MinLevel);
    item.Set<int32_t>("sort_priority", row.m_SortPriority);
    if (*row.m_Unlock)
        item.Set("unlock", Symbol(row.m_Unlock));
    if (*row.m_UnlockMessage)
        item.Set("unlock_msg", Symbol(row.m_UnlockMessage));
    if (*row.m_Category)
        item.Set("category", Symbol(row.m_Category));
    if (*row.m_PackId)
        item.Set("packid", Symbol(row.m_PackId));
    if (row.m_BonusType != nullptr) {
        item.Set<int32_t>("bonus_type", StoredIndexOf(s_BonusNames, row.m_BonusType));
        item.Set<int32_t>("bonus_percent", row.m_BonusPercent);
    }
    // Without overrides the array is left out, not written empty.
    if (!row.m_LevelOverrides.empty()) {
        serialization::Array overrides = item.GetOrCreateArray(
            "level_overrides", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(row.m_LevelOverrides.size()));
        // Every inner list must hold at least three numbers, as they are read by position without
        // a check; the row {5, 0, 20} becomes level 5, no Zebcoins and 20 points.
        for (size_t index = 0; index < row.m_LevelOverrides.size(); ++index) {
            serialization::Object entry = overrides.GetOrCreateObject(int(index));
            entry.Set<int32_t>("level", row.m_LevelOverrides[index][0]);
            entry.Set<int32_t>("zebcoins", row.m_LevelOverrides[index][1]);
            entry.Set<int32_t>("lsp", row.m_LevelOverrides[index][2]);
        }
    }
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    // A failed save gives no bytes, and MakeStoreItem would then pack an "item.sb" of zero length.
    if (!database.Save(stream))
        return {};
    // A copy, because the buffer that owns the saved data ends with this function.
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Opens the item's pack bytes as its archive, as the bridge does; the bytes
// outlive the archive that reads them.
inline void OpenPackArchive(zorb::StoreItem& item)
{
    // The bytes have to be filled in before this call and not resized afterwards, since the stream
    // below gets a raw pointer into the vector and its length at this moment.
    std::shared_ptr<std::vector<uint8_t>> bytes = item.m_PackBytes;
    auto stream = std::make_unique<MemoryInputStream>(bytes->data(), uint32_t(bytes->size()));
    // The deleter holds a share of the bytes, so they stay alive for as long as any copy of the
    // archive pointer does, even after the item itself is gone.
    item.m_PackFileSystem = std::shared_ptr<ZipFileSystem>(new ZipFileSystem(std::move(stream)),
                                                           [bytes](ZipFileSystem* fileSystem) { delete fileSystem; });
}

// A store item whose pack archive holds `files` (none: no archive).
inline zorb::StoreItem MakeStoreItemWithFiles(int sellId,
                                              const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                                              double price = 0.99)
{
    zorb::StoreItem item;
    item.m_SellId = sellId;
    item.m_Price = price;
    item.m_Title = L"Pack " + std::to_wstring(sellId);
    // to_wstring writes a double with six decimals, so the default price reads "$0.990000".
    item.m_LocalizedPrice = L"$" + std::to_wstring(price);
    item.m_LocalCurrency = L"USD";
    // The item then has its id, price and title but no opened archive, which is both a test case
    // of its own and the starting point for the shipped items.
    if (files.empty())
        return item;
    *item.m_PackBytes = zt::MakeStoredZip(files);
    OpenPackArchive(item);
    return item;
}

// A store item of each pack archive the local store ships, in folder order,
// with the archive's screenshots decoded as the bridge decodes them.
inline std::vector<zorb::StoreItem> ShippedStoreItems()
{
    std::vector<zorb::StoreItem> items;
    // The iterator promises no particular order, so the sell id an archive gets can differ from
    // one machine to another; a test should not tie an id to a certain pack.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ZT_PUBLISHED_CONTENT_DIR) + "/server/store")) {
        if (entry.path().extension() != ".zip")
            continue;
        // Ids start at 1001 and follow the number of archives taken so far, so skipped files leave
        // no gaps. The empty file list gives an item without an archive, whose bytes are then
        // filled from the file.
        zorb::StoreItem item = MakeStoreItemWithFiles(1001 + int(items.size()), {});
        std::ifstream file(entry.path(), std::ios::binary);
        item.m_PackBytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        // Has to come after the bytes are assigned and before the images are extracted, which read
        // from the opened archive.
        OpenPackArchive(item);
        item.m_Screenshot = zorb::ExtractImage(item, "/item_screenshot.png");
        item.m_SmallScreenshot = zorb::ExtractImage(item, "/item_screenshot_lo.png");
        // A pack without a small screenshot shows the full one in its place; when that is missing
        // too, both stay null.
        if (!item.m_SmallScreenshot)
            item.m_SmallScreenshot = item.m_Screenshot;
        items.push_back(std::move(item));
    }
    return items;
}

// Writes the row as a database, stores it in a zip under the name "item.sb" and opens that, so a
// test reads it by the same path as a real pack.
inline zorb::StoreItem MakeStoreItem(int sellId, const MTXItemRow& row, double price = 0.99)
{
    return MakeStoreItemWithFiles(sellId, {{"item.sb", MakeItemDatabase(row)}}, price);
}

// The future is already finished when returned, and an empty list counts as a successful answer
// too. A caller that passes on the raw pointer must hold the Ref during the call; a temporary
// lasts to the end of its statement, which is enough here.
inline Ref<zorb::GetStoreItemsFuture> MakeCatalogue(std::vector<zorb::StoreItem> items)
{
    Ref<zorb::GetStoreItemsFuture> future(new zorb::GetStoreItemsFuture);
    future->m_Items = std::move(items);
    future->SetFutureFinished(nullptr);
    return future;
}

// An application whose store requests wait for the test: a fetch answers at
// once with `m_Catalogue` when one is set (the catalogue at hand), else it
// only counts.
class StoreTestApplication : public IGameApplication {
public:
    // Registers by address, so the object must stay where it is, which is why copying is deleted;
    // the destructor takes the registration back.
    StoreTestApplication() { RegisterApplication(this); }
    ~StoreTestApplication() { DeregisterApplication(this); }
    StoreTestApplication(const StoreTestApplication&) = delete;
    StoreTestApplication& operator=(const StoreTestApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    int GetWidth() const override { return 480; }
    int GetHeight() const override { return 320; }
    // A new callback replaces the old one, and an empty one clears it, which is how the tests see
    // that a request was ended.
    void SetMTXStoreCallback(MTXItemsCallback callback) override { m_ItemsCallback = std::move(callback); }
    void SetMTXRestoreItemsCallback(MTXRestoreCallback callback) override { m_RestoreCallback = std::move(callback); }
    void FetchMTXStoreItems() override
    {
        // Counted even when the catalogue at hand answers. In that case the callback runs inside
        // this call, so it has to be set before the fetch.
        ++m_Fetches;
        if (m_Catalogue && m_ItemsCallback)
            m_ItemsCallback(m_Catalogue.get());
    }
    void ClearMTXStoreItems() override
    {
        ++m_Clears;
        // With the catalogue dropped, the next fetch is counted but waits for AnswerCatalogue.
        m_Catalogue = nullptr;
    }
    // Counts the request and leaves the answer to AnswerRestore.
    void RestoreMTXPurchases() override { ++m_Restores; }

    // Completes the outstanding requests as the store would.
    void AnswerCatalogue(zorb::GetStoreItemsFuture* future)
    {
        // With no callback set the answer is dropped, so a test that expects an effect has to
        // start the request first.
        if (m_ItemsCallback)
            m_ItemsCallback(future);
    }
    // Builds the store's reply and completes it before handing it over. With `finished` false the
    // future fails instead, still carrying the ids and the error code given.
    void AnswerRestore(std::vector<int> sellIds, bool finished = true, int errorCode = 0)
    {
        Ref<zorb::RestoreStoreItemsFuture> future(new zorb::RestoreStoreItemsFuture);
        future->m_SellIds = std::move(sellIds);
        future->m_ErrorCode = errorCode;
        if (finished)
            future->SetFutureFinished(nullptr);
        else
            future->SetFutureFailed(nullptr);
        if (m_RestoreCallback) {
            // The callback may clear or replace m_RestoreCallback while it runs, and the tests
            // find it empty afterwards. Calling a copy keeps the running function alive until it
            // returns.
            const MTXRestoreCallback callback = m_RestoreCallback;
            callback(future.get());
        }
    }

    MTXItemsCallback m_ItemsCallback;
    MTXRestoreCallback m_RestoreCallback;
    Ref<zorb::GetStoreItemsFuture> m_Catalogue;
    int m_Fetches = 0;
    int m_Restores = 0;
    int m_Clears = 0;
};

// Boxes as asked: the title, the body's string id or text, and the handler
// of the box's button.
class StoreTestBoxes final : public IMessageBoxes {
public:
    // Either the body symbol or the text is filled, depending on whether the box was asked for by
    // string id or by finished text. Priorities and the trailing symbols of the calls are not
    // kept.
    struct Box {
        // One of "message", "text", "yesno" and "error", set by the method that was called.
        std::string m_Kind;
        Symbol m_Title;
        Symbol m_Body;
        String m_Text;
        // For a yes/no box this is the handler for yes; for messages shown without a handler it is
        // empty.
        Handler m_Dismiss;
        Handler m_No;
    };

    StoreTestBoxes() { Register(this); }
    ~StoreTestBoxes() { Deregister(this); }
    StoreTestBoxes(const StoreTestBoxes&) = delete;
    StoreTestBoxes& operator=(const StoreTestBoxes&) = delete;

    void ShowMessage(const Symbol& title, const Symbol& body, const Symbol&) override
    {
        m_Boxes.push_back({"message", title, body, {}, {}, {}});
    }
    void ShowMessageText(const Symbol& title, const String& body, const Symbol&) override
    {
        m_Boxes.push_back({"text", title, {}, body, {}, {}});
    }
    void ShowMessageAtPriority(const Symbol& title, const Symbol& body, const Symbol&, int32_t) override
    {
        m_Boxes.push_back({"message", title, body, {}, {}, {}});
    }
    // Accepted but not recorded, as are the failed purchase, confirmation and house error boxes,
    // so m_Boxes does not show that they were asked for.
    void ShowOKBuy(const Symbol&, const String&, int, Handler, const Symbol&, const Symbol&) override {}
    void ShowBuyFail(const CString&, const Symbol&, const Symbol&, std::function<void()>, const Symbol&,
                     const Symbol&) override
    {
    }
    void ShowConfirmation(const Symbol&, const String&, Handler, const Symbol&, const Symbol&) override {}
    void ShowYesNo(const Symbol& title, const Symbol& body, Handler yes, Handler no, const Symbol&,
                   const Symbol&) override
    {
        m_Boxes.push_back({"yesno", title, body, {}, std::move(yes), std::move(no)});
    }
    void ShowAddHouseError(int32_t, Handler) override {}
    void ShowMessageWithHandler(const Symbol& title, const Symbol& body, Handler dismiss, const Symbol&) override
    {
        m_Boxes.push_back({"message", title, body, {}, std::move(dismiss), {}});
    }
    void ShowYesNoText(const Symbol& title, const String& body, Handler yes, Handler no, const Symbol&,
                       const Symbol&) override
    {
        m_Boxes.push_back({"yesno", title, {}, body, std::move(yes), std::move(no)});
    }
    void ShowMTXError(const Symbol& title, const String& body, Handler handler) override
    {
        m_Boxes.push_back({"error", title, {}, body, std::move(handler), {}});
    }
    std::shared_ptr<NotificationWidget> ShowMTXLoadingDialog(Handler cancel) override
    {
        // Read before the move on the next line, after which the handler's state could no longer
        // be relied on.
        m_LoadingCancels.push_back(static_cast<bool>(cancel));
        m_LoadingCancel = std::move(cancel);
        // There is no widget behind the box, so callers get null and have to accept that.
        return nullptr;
    }

    std::vector<Box> m_Boxes;
    // For each loading box asked, whether it had a cancel button.
    std::vector<bool> m_LoadingCancels;
    // The handler of the latest loading box alone; calling it stands for pressing cancel.
    Handler m_LoadingCancel;
};

// A director that keeps its background override and counts the loading
// boxes it was asked to close; it shows a loading box while the test says.
class StoreTestDirector final : public INotificationDirector {
public:
    StoreTestDirector() { Register(this); }
    // Registering null takes this director out again, so nobody reaches it after it is gone.
    ~StoreTestDirector() { Register(nullptr); }
    StoreTestDirector(const StoreTestDirector&) = delete;
    StoreTestDirector& operator=(const StoreTestDirector&) = delete;

    void AddNotification(const std::shared_ptr<NotificationWidget>&) override {}
    void AddGoalStarted(const Goal&, int32_t, bool) override {}
    void AddGoalCheck(const Goal&, int32_t) override {}
    void AddGoalFinished(const Goal&, int32_t) override {}
    bool IsDisplayingNotification() const override { return m_LoadingShown; }
    // Type 5 is the one notification type this director knows, its loading box; others are
    // reported as not shown.
    bool IsDisplayingNotificationOfType(int32_t type) const override { return type == 5 && m_LoadingShown; }
    bool IsDisplayingNotificationWithAnyFlag(int32_t) const override { return false; }
    void CloseNotificationOfType(NotificationType type) override
    {
        if (type == 5) {
            // Counts requests, even when no loading box is up. After one, both display queries
            // report false until the test sets m_LoadingShown again.
            ++m_LoadingCloses;
            m_LoadingShown = false;
        }
    }
    // Keeps a share of the node, so a test can tell dimming from none by whether m_Background is
    // null.
    void SetBackgroundOverride(const std::shared_ptr<scene2d_new::Node>& node) override { m_Background = node; }

    std::shared_ptr<scene2d_new::Node> m_Background;
    int m_LoadingCloses = 0;
    bool m_LoadingShown = false;
};

// The telemetry logged while it lives.
class TelemetryLog {
public:
    TelemetryLog()
    {
        // The sink captures this object and takes the lock for each event, so events may also
        // arrive from another thread.
        zorb::InstallTelemetrySink([this](const zorb::TelemetryEvent& event) {
            const std::lock_guard<std::mutex> guard(m_Lock);
            m_Events.push_back(event);
        });
    }
    // Puts an empty sink in place, because the installed one would go on pointing at this object
    // after its end.
    ~TelemetryLog() { zorb::InstallTelemetrySink({}); }
    TelemetryLog(const TelemetryLog&) = delete;
    TelemetryLog& operator=(const TelemetryLog&) = delete;

    // Returns a copy made under the lock, so a test can walk through it while new events arrive;
    // it does not grow with later ones.
    std::vector<zorb::TelemetryEvent> Events() const
    {
        const std::lock_guard<std::mutex> guard(m_Lock);
        return m_Events;
    }

private:
    mutable std::mutex m_Lock;
    std::vector<zorb::TelemetryEvent> m_Events;
};

// A new game held by the test's engine, the store's application, boxes,
// director and telemetry, with the network up.
class MTXStoreTest : public SaveGameTest {
protected:
    // The base set-up comes first and the save is made after the strings are loaded. The engine
    // then gets the same save the test keeps, so changes made by the code under test show in
    // m_Save.
    void SetUp() override
    {
        SaveGameTest::SetUp();
        // The general error text and the one for code 5 differ on purpose, so a test can see which
        // was chosen; codes without an entry here have no text of their own.
        LoadTestStringTable({{"STRING_MTX_ERROR", "Store error"},
                             {"STRING_MTX_ERROR_5", "Error five"},
                             {"STRING_UNABLETOCONNECT", "No network"},
                             {"STRING_NUMBER_FORMAT", "{0}"},
                             {"STRING_MONEY_FORMAT", "{0}"},
                             {"STRING_ZEBCOIN_FORMAT", "{0}Z"},
                             {"STRING_MTX_BUY_ZEBCOIN_CONFIRM", "Buy {1} for {0}?"},
                             {"STRING_MTX_BUY_LSP_CONFIRM", "Buy {1} LP for {0}?"},
                             {"STRING_MTX_BUY_PACK_CONFIRM", "Buy {1} for {0}?"},
                             {"STRING_STORE_PERCENTAGE_MORE", "{0}% more"},
                             {"STRING_STORE_PERCENTAGE_SAVE", "save {0}%"},
                             {"STRING_STORE_PERCENTAGE_BEST_VALUE", "best {0}%"},
                             {"STRING_MTX_CATEGORY_ZEBCOIN", "Zebcoins"},
                             {"STRING_MTX_CATEGORY_LP", "LP"},
                             {"STRING_MTX_CATEGORY_ZEBCOIN_LP", "Currencies"},
                             {"STRING_MTX_CATEGORY_SPECIALS", "Specials"}},
                            "mtx_test_strings.sb", &SaveInTemporaryFolder);
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        // Both amounts start from zero, so later totals equal what was granted.
        m_Save->GetProgress().SetMoney(0);
        m_Save->GetProgress().SetLifestylePoints(0);
        zorb::SetConnectedToNetwork(true);
    }
    void TearDown() override
    {
        // The network state is global and a test may have switched it off, so it is put back for
        // the tests that follow.
        zorb::SetConnectedToNetwork(true);
        // The engine lets go of the save before the test drops its own share, and the base's
        // clean-up runs last.
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        SaveGameTest::TearDown();
    }

    // The texts go to this test's own temporary folder.
    static CString SaveInTemporaryFolder(serialization::Database& database, const std::string& name)
    {
        const CString path(("/tmp/" + name).c_str());
        database.Save(path);
        return path;
    }

    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    StoreTestApplication m_Application;
    StoreTestBoxes m_Boxes;
    StoreTestDirector m_Director;
    TelemetryLog m_Telemetry;
};

} // namespace qf::app::test
