// The crypto library's per-thread state, freed on request.
#include "qf/ThreadCryptoState.h"

#include <openssl/crypto.h>

namespace qf {

void ReleaseThreadCryptoState()
{
    OPENSSL_thread_stop();
}

} // namespace qf
