#pragma once

// SIGTERM and SIGINT ask the run to stop (FApplication::askToStop), at any
// moment of it: the start gives up at its next step, a running script ends,
// the main loop ends, and the program ends as after a quit. A signal handler
// may do next to nothing, so it only wakes a thread that asks. A second
// SIGTERM or SIGINT ends the process at once, by the signal's default action
// (a thread stuck in a blocking call would hold the orderly stop for ever).
//
// Installed before SDL starts its events: SDL then leaves the two signals
// alone. Its own handler would only turn a signal into a quit event at the
// main thread's next pump of the window's events, which a long step of the
// start (a script, the drawing context, a kit's mounting) keeps waiting.
class FTerminationSignals
{
public:
    // Installs the handlers and starts the thread that asks; once per
    // process (calling it again changes nothing).
    static void install();
};
