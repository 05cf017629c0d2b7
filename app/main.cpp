#include <signal.h>

#include <cstdio>
#include <iostream>
#include <new>

#include "cmp_log.h"
#include "exit_status.h"
#include "vendors/qlogic_component.h"

namespace {

void IgnoreSignal(int) {}

// A console whose reader has gone loses what is written to it, and nothing
// else: the run still ends with its own status. A handler, unlike SIG_IGN,
// is reset by exec, so the shell commands and the flash engine start with
// SIGPIPE at its default.
void SurviveALostConsole() {
    struct sigaction action = {};
    action.sa_handler = IgnoreSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

int RunComponent(int argc, char* argv[]) {
    QLogicComp::CComponent component;  // creates the log directory and file first
    switch (component.ParseCommandLine(argc, argv)) {
    case CBaseCmp::kBadCommandLine:
        std::cout << "ERROR! : Failed to parse command line" << std::endl;
        return kExitFailed;
    case CBaseCmp::kUsageAsked: return kExitNothingDone;
    default: return component.Run();
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    SurviveALostConsole();
    try {
        return RunComponent(argc, argv);
    } catch (const std::bad_alloc&) {
        // A run that ran out of memory could not be made: it fails with a
        // status the update manager knows, not the abort's 134. What
        // standard output holds goes out before the reason, in the order the
        // run wrote them; the log the update manager collects gets the
        // reason too.
        static const char kReason[] = "ERROR! : Memory ran out; the run could not be made.\n";
        std::cout.flush();
        std::fputs(kReason, stderr);
        CCmpLog::AppendOwnLine(kReason);
        return kExitFailed;
    }
}
