/*
 * The Brocade variant reduces installed versions to a dotted quad and lists one boot BIOS device
 * per HBA record whose identity the catalogue knows. It flashes all adapters with one bcu call,
 * whose exit code 0 maps to kExitFlashed and any other code to kExitFailed.
 */
#include "brocade_component.h"

#include <memory>
#include <string>
#include <vector>

#include "exit_status.h"
#include "flash_engine.h"
#include "matcher.h"
#include "pattern.h"

namespace BrocadeComp {

CComponent::CComponent() = default;
CComponent::~CComponent() = default;

std::wstring CComponent::NormalizeVersion(std::wstring version) {
    // The greedy lead leaves only the last digit of a longer first number.
    const std::unique_ptr<UPattern> quad(UPattern::compile(L".*(\\d+\\.\\d+\\.\\d+\\.\\d+).*", UPattern::DOT_ALL));
    // A pattern that fails to compile leaves the version as it came.
    if (!quad) return version;
    const std::unique_ptr<UMatcher> matcher(quad->createMatcher(version));
    // matches() must cover the whole text, which the leading and trailing .* allow for any text
    // holding a quad. Text without four dot-joined numbers comes back unchanged.
    return matcher->matches() ? matcher->getGroup(1) : version;
}

void CComponent::BuildDeviceList() {
    for (size_t i = 0; i < hbaDiscovery.records.size(); ++i) {
        const std::wstring identity = GetAdapterId(static_cast<int>(i));
        const int k = FindReferenceDevice(identity);
        // Adapters missing from the catalogue are skipped, so discovery.devices can hold fewer
        // entries than records.
        if (k < 0) continue;
        discovery.devices.push_back(
            BootBiosDevice(static_cast<int>(i), reference.devices[static_cast<size_t>(k)], identity));
    }
}

int CComponent::Flash() {
    std::string command = "./bcu boot --update bfa_boot_fw -a";
    // With force the command is "./bcu boot --update bfa_boot_fw -a force".
    if (force) command += " force";
    log << "Executing flash engine: " << command << "\n";
    MakeEngineExecutable("./bcu");
    const int code = RunFlashEngine(command + kEngineOutputToLog);
    log << "Flash Engine exit code: " << code << "\n";
    return code == 0 ? kExitFlashed : kExitFailed;
}

}  // namespace BrocadeComp
