// Frees the calling thread's state in the crypto library before the thread
// tells anyone that it has ended.
#pragma once

namespace qf {

// The crypto library keeps an error queue per thread (used by sealed texts
// and by every TLS connection) and frees it through a thread-exit hook. The
// process's exit removes that hook in its clean-up, so a detached thread that
// signals its end to a waiter and only then ends can lose the race with the
// exit and leak its state. Such threads call this as their last act before
// the signal; a thread that never used the library pays next to nothing.
void ReleaseThreadCryptoState();

} // namespace qf
