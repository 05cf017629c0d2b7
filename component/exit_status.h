// The statuses a run ends with: the update manager's protocol, which reads
// them as these numbers. A flash engine's code that its vendor does not map
// is passed on as it is.
#pragma once

enum ExitStatus : int {
    kExitFlashed = 1,      // the flash engine ran and succeeded
    kExitNothingDone = 3,  // usage shown, report written, or nothing flashed
    kExitFailed = 7,       // the run could not be made, or the engine failed
};
