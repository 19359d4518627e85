// The catalogue's descriptor packs: downloads started together, the ones
// that came handed to the store, cached packs answered without a download.
#include "zorb/core/CRGetDescriptorPacks.h"

#include "zorb/core/ContentRequests.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/ZorbStore.h"

#include "SocialChainTesting.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace descriptor_packs_test {

using zorb::Value;

// Runs the pack chain against a small store installed as the global one, with the wire scripted to
// answer the downloads. The tests look at both ends: the download states that reached the wire,
// and the bytes and catalogue event that came out of the store. They cover one pack failing beside
// a good one, a pack already held, and an empty list.
constexpr int kDownload = zorb::MTX_STATE_DOWNLOADITEM;
constexpr int kCatalogue = 700;

// A store of two products whose packs live at "a" and "b".
class TwoPackStore : public zorb::DefaultZorbStore {
public:
    TwoPackStore()
    {
        m_Products["1"].m_iSellId = 1;
        m_Products["1"].m_BinPackURL = "https://packs.example/a";
        m_Products["2"].m_iSellId = 2;
        m_Products["2"].m_BinPackURL = "https://packs.example/b";
    }
    // Hands out the store's own map rather than a copy, so the bytes the chain delivers can be
    // read straight from m_Products.
    std::map<std::string, zorb::MTXProduct>* mtxProdsList() override { return &m_Products; }
    std::map<std::string, zorb::MTXProduct> m_Products;
};

// Uses the two keys the chain copies out of a download's answer, with the text turned into raw
// bytes.
Value Pack(const std::string& url, const std::string& bytes)
{
    Value data = Value::MakeDictionary();
    data.Set("content", Value::MakeData(Value::Bytes(bytes.begin(), bytes.end())));
    data.SetText("itemIdentifier", url);
    return data;
}

// The destructor's body runs before the members are destroyed, so the global store pointer is
// cleared while the store still exists.
struct PackCore {
    zt::ZorbChainHarness chains;
    TwoPackStore store;
    PackCore() { zorb::SetZorbStore(&store); }
    ~PackCore() { zorb::SetZorbStore(nullptr); }

    // The two catalogue events are passed as the chain's own outcome, but the chain does not send
    // them itself: it completes by calling the store, which reports under kCatalogue.
    void Start(const std::vector<std::string>& urls)
    {
        auto chain = std::make_unique<zorb::CRGetDescriptorPacks>();
        chain->initWithURLs(urls);
        chains.Start(std::move(chain), kCatalogue, zorb::Event_GetAvailableItemsDone,
                     zorb::Event_GetAvailableItemsError);
    }
};

TEST(CRGetDescriptorPacks, TheStoreGetsThePacksThatCameAndTheCatalogueEventFollows)
{
    PackCore core;
    zt::ScriptedZorbWire& wire = core.chains.core.wire;
    // Both downloads share one wire state, so answers are taken in turn: the pack goes to "a", the
    // first address in the list, and the error to "b".
    wire.answersInOrder[kDownload].push_back({zorb::Event_DownloadDescPackDone, Pack("https://packs.example/a", "AAA")});
    wire.answersInOrder[kDownload].push_back({zorb::Event_DownloadDescPackError, Value()});
    core.Start({"https://packs.example/a", "https://packs.example/b"});
    ASSERT_TRUE(core.chains.RunUntilChainsEnd());
    EXPECT_EQ(wire.SentStates(), (std::vector<int>{kDownload, kDownload}));
    EXPECT_EQ(zt::EventsUnder(core.chains, kCatalogue), std::vector<int>{zorb::Event_GetAvailableItemsDone});
    EXPECT_EQ(core.store.m_Products["1"].m_BinPack, Value::Bytes({'A', 'A', 'A'}));
    // The failed download left no entry in the results, so this product keeps its empty bytes.
    EXPECT_TRUE(core.store.m_Products["2"].m_BinPack.empty());
    // The catalogue event carries the products with the pack that came.
    const Value products = zt::DataUnder(core.chains, kCatalogue);
    // Both products are listed, including the one whose pack failed: a missing pack does not take
    // its product out of the catalogue.
    ASSERT_EQ(products.Size(), 2u);
}

TEST(CRGetDescriptorPacks, ACachedPackIsAnsweredWithoutADownloadAndAnEmptyOneIsDownloaded)
{
    PackCore core;
    // The bytes must be in place before Start, since they decide whether this address reaches the
    // wire.
    core.store.m_Products["1"].m_BinPack = {'O', 'L', 'D'};
    zt::ScriptedZorbWire& wire = core.chains.core.wire;
    wire.answers[kDownload] = {zorb::Event_DownloadDescPackDone, Pack("https://packs.example/b", "NEW")};
    core.Start({"https://packs.example/a", "https://packs.example/b"});
    ASSERT_TRUE(core.chains.RunUntilChainsEnd());
    // Only the product without bytes was downloaded.
    ASSERT_EQ(wire.SentStates(), std::vector<int>{kDownload});
    // The old bytes must survive the store's update, which covers both products.
    EXPECT_EQ(core.store.m_Products["1"].m_BinPack, Value::Bytes({'O', 'L', 'D'}));
    EXPECT_EQ(core.store.m_Products["2"].m_BinPack, Value::Bytes({'N', 'E', 'W'}));
}

TEST(CRGetDescriptorPacks, NoPacksToLoadStillReportsTheCatalogue)
{
    PackCore core;
    // The send loop has nothing to do, so no id is pending and the chain completes on state alone.
    core.Start({});
    ASSERT_TRUE(core.chains.RunUntilChainsEnd());
    EXPECT_TRUE(core.chains.core.wire.sent.empty());
    EXPECT_EQ(zt::EventsUnder(core.chains, kCatalogue), std::vector<int>{zorb::Event_GetAvailableItemsDone});
}

} // namespace descriptor_packs_test
