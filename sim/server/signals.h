// The signals the server acts on, taken where the loop is ready for them.
#ifndef ZENOTAR_SIM_SERVER_SIGNALS_H_
#define ZENOTAR_SIM_SERVER_SIGNALS_H_

#include <signal.h>

/// Takes the pending SIGINT, SIGTERM and SIGHUP (blocked outside the loop's
/// wait): a stop sets *stop, a SIGHUP sets *reload where reload is given.
void take_pending_signals(volatile sig_atomic_t* stop, volatile sig_atomic_t* reload);

#endif  // ZENOTAR_SIM_SERVER_SIGNALS_H_
