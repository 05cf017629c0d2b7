/*
 * Runs the component from catalogue to flash: load reference.xml, detect the OS, discover, then
 * either write the self-discovery report or flash. A failure at any step ends the run with an exit
 * status. Flashing needs an item to upgrade (or force) and at least one listed device.
 * GetActionSummary folds every item's action into one, with upgrade outranking downgrade and
 * downgrade outranking rewrite.
 */
#include <string>
#include <vector>

#include "base_cmp.h"
#include "exit_status.h"

int CBaseCmp::Run() {
    log << "---------------------------------------------------\n";
    log << "Loading references...";
    if (!reference.Load()) {
        log << "FAILED!\n";
        return kExitFailed;
    }
    log << "done.\n"
        << "Performing discovery...\n";
    DetectOS();
    if (!Discover()) return kExitFailed;

    if (discoverOnly) {
        log << "Generating self-discovery XML...";
        const bool written = WriteDiscoveryXml();
        if (!written) log << "FAILED!\n";
        log << "done.\n";
        // A report that was not saved must not read as a fresh one.
        return written ? kExitNothingDone : kExitFailed;
    }
    // Without force, only an upgrade goes on. A mix of downgrade and upgrade items still reads as
    // kSomeUpgrade and flashes, while downgrade, rewrite or nothing alone ends with
    // kExitNothingDone.
    if (GetActionSummary() != kSomeUpgrade && !force) {
        log << "NOTICE : No operation was done.\n";
        return kExitNothingDone;
    }
    // Checked after the summary, so even with force a run that listed no devices ends as nothing
    // done instead of calling the engine.
    if (!HasDevices()) {
        log << "ERROR! : No supported hardware was found.\n";
        return kExitNothingDone;
    }
    log << "Performing flash -- DO NOT INTERRUPT!\n";
    // Flash already returns an exit status, mapped by the vendor variant, so it is passed on
    // unchanged.
    const int status = Flash();  // once for all adapters
    log << "Flash complete [" << status << "]\n";
    return status;
}

int CBaseCmp::GetActionSummary() {
    // Each known action sets its own bit; any other action word, such as "unknown", sets none.
    int seen = kNoAction;
    for (const CDevice& device : discovery.devices)
        for (const CFwItem& item : device.fw_items) {
            if (item.action == L"downgrade") seen |= kSomeDowngrade;
            else if (item.action == L"rewrite") seen |= kSomeRewrite;
            else if (item.action == L"upgrade") seen |= kSomeUpgrade;
        }
    // Precedence comes from the order of these checks: downgrade plus rewrite gives
    // kSomeDowngrade.
    if (seen & kSomeUpgrade) return kSomeUpgrade;
    if (seen & kSomeDowngrade) return kSomeDowngrade;
    if (seen & kSomeRewrite) return kSomeRewrite;
    return kNoAction;
}

bool CBaseCmp::HasDevices() { return !discovery.devices.empty(); }
