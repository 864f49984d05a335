/*
 * Turns the two signals into a flag that ordinary code polls, so nothing but one assignment runs
 * inside the handler.
 */
#include "app/termination.h"

#include <signal.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t gTerminate = 0;

void OnTerminate(int) {
    gTerminate = 1;
}

}  // namespace

void CatchTermination(bool interruptReads) {
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART a blocked read fails with EINTR.
    action.sa_flags = interruptReads ? 0 : SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TerminationRequested() {
    return gTerminate != 0;
}
