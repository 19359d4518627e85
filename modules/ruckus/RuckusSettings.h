// What the back-end client is told about the asset server: where it is, which
// certificate authorities to trust and how long a quiet transfer may last.
// With no base address nothing leaves the machine.
#pragma once

#include <cstdint>
#include <string>

namespace qf::ruckus {

struct RuckusSettings {
    // The defaults, with the game-asset base taken from the application's
    // property list (the platform SDK's game-asset address); empty when the entry is absent
    // or the platform object does not exist yet.
    static RuckusSettings FromApplicationProperties();

    // The game-asset base address ("https://host/prefix"); an asset's URL is
    // this, a "/" and the asset path. Empty (the default): every request
    // fails at once without touching the network. Plain "http" is accepted
    // only for a loopback host (127.0.0.0/8, ::1, "localhost").
    std::string m_GameAssetBase;
    // A PEM file of the certificate authorities to trust for https; empty:
    // the system's store.
    std::string m_CAFile;
    // How long connecting (the TLS handshake included) may take.
    int32_t m_ConnectTimeoutMs = 15000;
    // A transfer slower than this many bytes a second for
    // m_LowSpeedTimeSeconds in a row fails, so a stalled server cannot hold
    // the worker.
    int32_t m_LowSpeedLimitBytes = 1024;
    int32_t m_LowSpeedTimeSeconds = 30;
    // Bodies longer than this fail (whether the server declares the length
    // or not), so an answer cannot take unbounded memory.
    int64_t m_MaxBodyBytes = int64_t(64) << 20;
};

} // namespace qf::ruckus
