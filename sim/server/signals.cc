// The signals the server acts on. They are blocked but where the loop waits
// (ppoll lets them in there), and the loop does not wait while requests are
// ready; so those that came while it was busy are taken from the pending set.

#include "sim/server/signals.h"

#include <time.h>

void take_pending_signals(volatile sig_atomic_t* stop, volatile sig_atomic_t* reload) {
  sigset_t handled;
  sigemptyset(&handled);
  sigaddset(&handled, SIGINT);
  sigaddset(&handled, SIGTERM);
  sigaddset(&handled, SIGHUP);
  const timespec now = {0, 0};
  int signal_number;
  while ((signal_number = sigtimedwait(&handled, nullptr, &now)) > 0) {
    if (signal_number == SIGHUP && reload != nullptr)
      *reload = 1;
    else if (signal_number != SIGHUP)
      *stop = 1;
  }
}
