// The identity module's requests as the core builds them: every queued state
// of the module, its parameters described by the module's PrepareRequest and
// turned into a request (address, headers, body) by the core's building,
// against joining the same addresses from their pieces with plain string
// operations.
#include "BenchSupport.h"
#include "SdkBenchSupport.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/social/VNMTX_KOTANModule.h"
#include "zorb/wire/RequestEngine.h"
#include "zorb/wire/RequestPreparation.h"

#include "qf/MainThreadQueue.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Module = zorb::VNMTX_KOTANModule;
// Compares building complete requests with gluing ready-made address strings together. The
// module's operations are run once with a capturing wire in place of the real one, which yields
// the parameters that each would have sent. One benchmark passes those to the core's BuildRequest;
// the other joins pieces cut from the addresses that the same call produced. Everything up to the
// two step functions is kept in function statics, so it is prepared once and in the order in which
// it is first needed: module, captured requests, then pieces.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

Module& PreparedModule()
{
    // The module is a static because the core is given its address and goes on using it after this
    // function returns.
    static Module module;
    static const bool prepared = [] {
        // The core is prepared before the module is added to it. The static flag makes both happen
        // once, although the function may be called again.
        zt::bench::PrepareSdkCore({zorb::ZorbService::User, zorb::ZorbService::Friends, zorb::ZorbService::Avatars,
                                   zorb::ZorbService::Director});
        zorb::MTX_AddModule(&module);
        return true;
    }();
    (void)prepared;
    return module;
}

// Every state an operation of the module queues.
const std::vector<std::function<int(Module&)>>& Requests()
{
    // Each entry returns the request id that the operation gave, which ModuleRequests needs in
    // order to drop the request again. The arguments are fixed, so the captured requests are the
    // same in each run.
    static const std::vector<std::function<int(Module&)>> s_Requests = {
        [](Module& m) { return m.AuthenticateKotanUser("900000001", std::string("encrypted")); },
        [](Module& m) { return m.AuthenticateNodusOnlyUser("900000001", "ann@example.com", "pw", "ann"); },
        [](Module& m) { return m.GetAuthToken("900000001", std::string("encrypted")); },
        [](Module& m) { return m.GetRegisteredUsersByEmail({"ann@example.com", "bo@example.com"}); },
        [](Module& m) { return m.IsUsernameAvailable("ann", "cem_vn_id"); },
        [](Module& m) { return m.GetUserInfo({"100", "200"}, {}); },
        [](Module& m) { return m.SearchUser("ann b", 1); },
        [](Module& m) { return m.ForgotPassword("ann@example.com"); },
        [](Module& m) { return m.GetDocument("tos", "en"); },
        [](Module& m) {
            // The call with the longest parameter list here; it also passes one empty string among
            // filled ones.
            return m.RegisterKotanUser("900000001", "ann@example.com", "pw", "1990-01-01", "PT", "en", "3", "",
                                       true, false, "ann");
        },
        [](Module& m) { return m.MapFacebookUser("900000001", "77", kToken); },
        [](Module& m) { return m.ChangePassword("900000001", "new", kToken); },
        [](Module& m) { return m.DeleteFriend(100, 200, kToken); },
        [](Module& m) { return m.InviteFriend(100, 200, "hello", "invite", "mobile", kToken); },
        [](Module& m) { return m.AcceptInvite(100, 200, "accepted", kToken); },
        [](Module& m) { return m.DeclineInvite(100, 200, kToken); },
        [](Module& m) { return m.GetPendingReceivedInvites(100, kToken); },
        [](Module& m) { return m.GetPendingSentInvites(100, kToken); },
        [](Module& m) { return m.BlockUser(100, 200, kToken); },
        [](Module& m) { return m.UnblockUser(100, 200, kToken); },
        [](Module& m) { return m.GetRegisteredUsersByFacebookId({"77", "78"}); },
        [](Module& m) { return m.GetDiscoverableByFacebookStatus(100); },
        [](Module& m) { return m.ChangeDiscoverableByFacebookStatus(100, true, kToken); },
        [](Module& m) { return m.GetFrontEndGalleries("en_PT", kToken); },
        [](Module& m) { return m.GetAvatarsByGalleryId(5, kToken, std::nullopt, std::nullopt); },
        [](Module& m) { return m.GetAvatarsByUserIds({"100", "200"}, kToken); },
        [](Module& m) { return m.SetUserAvatar("100", 9, kToken); },
        [](Module& m) { return m.GetEmailOptInStatus(100); },
        [](Module& m) { return m.ChangeDiscoverableByEmail(100, true, kToken); },
        [](Module& m) { return m.ChangeEmailVisibility(100, 4, kToken); },
        [](Module& m) { return m.SearchUsersByEmail({"Ann@Example.com"}); },
        [](Module& m) { return m.ReportUser("100", "200", "PT", "en", "rude", kToken); },
        [](Module& m) { return m.CheckProfileVisibility("100", "200", kToken); },
        [](Module& m) { return m.GetProfilePrivacy("100", kToken); },
        [](Module& m) { return m.SetProfilePrivacy("100", 4, kToken); },
        [](Module& m) { return m.GetAvailableUsername("900000001"); },
        [](Module& m) { return m.GetFriendIdListPrivate(100, kToken); },
        [](Module& m) { return m.GetBlockedStatus("100", "200", kToken); },
        [](Module& m) { return m.GetFriendListWithVeloraInfo("100", kToken); },
    };
    return s_Requests;
}

// Keeps the module request each queued state carries instead of sending it.
class CapturingWire : public zorb::DefaultZorbWire {
public:
    std::vector<zorb::Value> captured;
    void PrepareAndQueueRequest(int, const zorb::Value*) override
    {
        // The parameters sit in a global, so they are copied at the moment of queueing, before the
        // next operation runs. Both arguments of the call are ignored.
        captured.push_back(zorb::GetGlobalRequestParams());
    }
};

// Every state's module request, as the core holds it when it builds it.
const std::vector<zorb::Value>& ModuleRequests()
{
    static const std::vector<zorb::Value> s_Captured = [] {
        Module& module = PreparedModule();
        CapturingWire wire;
        // The wire is a local and the core is left pointing at it, so the request engine must be
        // put back before this lambda returns.
        zorb::SetZorbWire(&wire);
        for (const auto& request : Requests())
            zorb::CoreController::Get().RemoveRequestId(request(module));
        zorb::SetZorbWire(&zorb::RequestEngine::Get());
        return wire.captured;
    }();
    return s_Captured;
}

// Kept out of line, as JoinStep is, so that both sides of the ratio are measured as one real call
// per iteration.
[[gnu::noinline]] size_t BuildStep(const std::vector<zorb::Value>& requests)
{
    size_t built = 0;
    for (const zorb::Value& request : requests) {
        std::optional<zorb::PreparedRequest> prepared = zorb::BuildRequest(72, request, nullptr);
        // A request that could not be built adds 0 and the loop goes on to the next.
        built += prepared ? prepared->url.size() : 0;
        // Only the address length is summed, so the whole prepared request is marked as used;
        // otherwise the work on headers and body could be optimised away.
        benchmark::DoNotOptimize(prepared);
    }
    return built;
}

void BM_PrepareRequest(benchmark::State& state)
{
    // The first call runs all the operations, so it is made before the timed loop.
    const std::vector<zorb::Value>& requests = ModuleRequests();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildStep(requests));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(requests.size()));
}
BENCHMARK(BM_PrepareRequest);

// The built addresses split into base, path and query, as one build made them.
struct AddressPieces {
    // Scheme and host, without the slash that begins the path.
    std::string base;
    std::string path;
    // Stored without its question mark, which JoinStep puts back.
    std::string query;
};

const std::vector<AddressPieces>& Pieces()
{
    static const std::vector<AddressPieces> s_Pieces = [] {
        std::vector<AddressPieces> pieces;
        for (const zorb::Value& request : ModuleRequests()) {
            // Built with the same arguments as in BuildStep, so the joined addresses are the ones
            // that the other benchmark produces. A failed build gives three empty pieces, which
            // keeps the number of entries equal on both sides.
            std::optional<zorb::PreparedRequest> prepared = zorb::BuildRequest(72, request, nullptr);
            const std::string url = prepared ? prepared->url : std::string();
            // The search starts after the scheme's separator, so its two slashes are not taken for
            // the path. With a four-letter scheme and a one-letter host, the separator is at 4,
            // the search starts at 7 and the path is found at 8.
            const size_t pathStart = url.find('/', url.find("://") + 3);
            const size_t queryStart = url.find('?', pathStart == std::string::npos ? 0 : pathStart);
            AddressPieces piece;
            piece.base = url.substr(0, pathStart);
            // With the path at 8 and the question mark at 10, two characters are taken. Without a
            // query the subtraction gives a huge count, and substr stops at the end of the string.
            piece.path = pathStart == std::string::npos ? std::string() : url.substr(pathStart, queryStart - pathStart);
            piece.query = queryStart == std::string::npos ? std::string() : url.substr(queryStart + 1);
            pieces.push_back(std::move(piece));
        }
        return pieces;
    }();
    return s_Pieces;
}

[[gnu::noinline]] size_t JoinStep(std::string& url, const std::vector<AddressPieces>& pieces)
{
    size_t written = 0;
    for (const AddressPieces& piece : pieces) {
        // clear keeps the capacity reserved by the caller, so joining an address that fits costs
        // copying and no allocation.
        url.clear();
        url += piece.base;
        url += piece.path;
        // The question mark is added only when there is a query, so an address without one comes
        // out as it was built.
        if (!piece.query.empty()) {
            url += '?';
            url += piece.query;
        }
        written += url.size();
        benchmark::DoNotOptimize(url.data());
    }
    return written;
}

void BM_JoinAddresses(benchmark::State& state)
{
    const std::vector<AddressPieces>& pieces = Pieces();
    std::string url;
    // Reserved once, before timing, so that the baseline does not measure the string's growth.
    url.reserve(1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(JoinStep(url, pieces));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pieces.size()));
}
BENCHMARK(BM_JoinAddresses);

// Both benchmarks go through the same number of entries per iteration, so their iteration times
// can be divided directly. With 10 microseconds for the joining, the building may take up to 20.
const zt::bench::RegisterRatio s_PrepareRatio("PrepareRequest of every identity state / joining the addresses",
                                              "BM_PrepareRequest", "BM_JoinAddresses", zt::bench::AtMost(2.0));

} // namespace
