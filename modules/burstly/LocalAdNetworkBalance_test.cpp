// The network's balance kept by the dev services: a check reads what their
// route holds, a decrease is told there, and an address that is not the
// loopback one, or services that are gone, leave the balance here.
#include "burstly/LocalAdNetwork.h"

#include "DevServicesRouter.h"
#include "HttpService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::burstly {
namespace {

class RecordingBalance final : public LocalAdNetwork::ICurrencyDelegate {
public:
    void OnBalanceUpdated(int balance) override { m_Balances.push_back(balance); }
    std::vector<int> m_Balances;
};

class LocalAdNetworkBalanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LocalAdNetwork::Get().ResetForTest();
        LocalAdNetwork::Get().SetCurrencyDelegate(&m_Delegate);
        std::string error;
        ASSERT_TRUE(m_Service.Start(
            0, [this](const zt::HttpRequest& request) { return m_Router.Route(request); }, error))
            << error;
        m_URL = "http://127.0.0.1:" + std::to_string(m_Service.GetPort()) + "/ads/balance";
    }
    void TearDown() override
    {
        LocalAdNetwork::Get().SetCurrencyDelegate(nullptr);
        LocalAdNetwork::Get().ResetForTest();
    }
    // What the route holds, as a tool or a tester would set and read it.
    std::string Route(const std::string& method, const std::string& body)
    {
        zt::HttpRequest request;
        request.m_Method = method;
        request.m_Target = "/ads/balance";
        request.m_Body = body;
        return m_Router.Route(request).m_Body;
    }
    int Check()
    {
        LocalAdNetwork::Get().CheckForBalanceUpdate();
        return m_Delegate.m_Balances.empty() ? -1 : m_Delegate.m_Balances.back();
    }

    RecordingBalance m_Delegate;
    zt::DevServicesRouter m_Router { "" };
    zt::HttpService m_Service;
    std::string m_URL;
};

TEST_F(LocalAdNetworkBalanceTest, ACheckReadsTheServicesBalanceAndADecreaseIsToldThere)
{
    LocalAdNetwork::Get().SetBalanceURL(m_URL);
    EXPECT_EQ(Check(), 0);
    Route("POST", "balance=30");
    EXPECT_EQ(Check(), 30);
    EXPECT_EQ(LocalAdNetwork::Get().GetCurrentBalance(), 30);
    LocalAdNetwork::Get().DecreaseBalance(30);
    EXPECT_EQ(Route("GET", ""), "balance=0") << "paid once, not again at the next check";
    EXPECT_EQ(Check(), 0);
    Route("POST", "balance=5");
    m_Service.Stop();
    EXPECT_EQ(Check(), 0) << "services gone: the last balance known here";
    EXPECT_EQ(LocalAdNetwork::Get().GetBalanceCheckCount(), 4);
}

TEST_F(LocalAdNetworkBalanceTest, OnlyTheLoopbackServicesKeepTheBalance)
{
    Route("POST", "balance=30");
    for (const std::string& url : {std::string("https://ads.example.com/ads/balance"),
                                   "http://10.0.0.1:" + std::to_string(m_Service.GetPort()) + "/ads/balance",
                                   // Reaches the services, but only through a user name read as a port.
                                   "http://127.0.0.1:1@127.0.0.1:" + std::to_string(m_Service.GetPort()) + "/ads/balance",
                                   std::string()}) {
        SCOPED_TRACE(url);
        LocalAdNetwork::Get().SetBalanceURL(url);
        LocalAdNetwork::Get().SetBalance(7);
        EXPECT_EQ(Check(), 7);
        LocalAdNetwork::Get().DecreaseBalance(2);
        EXPECT_EQ(LocalAdNetwork::Get().GetCurrentBalance(), 5);
        EXPECT_EQ(Route("GET", ""), "balance=30") << "nothing told to the services";
    }
}

} // namespace
} // namespace qf::burstly
