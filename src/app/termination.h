#pragma once

/// SIGTERM and SIGINT end a session the way a quit does: the handler only raises a flag, and
/// the runner's loop, seeing it, leaves the game on the main thread with its one save.
///
/// `interruptReads`: a signal also wakes a read that waits for input (the headless runner
/// waiting on standard input), instead of the read going on waiting after the handler.
void CatchTermination(bool interruptReads);
bool TerminationRequested();
