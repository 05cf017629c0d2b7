/*
 * Fills records with one fixed-text record per FC HBA adapter the enumerator reports, in
 * enumeration order, and collects each adapter's refusal text into notices. All adapters are
 * gathered first and read afterwards. The ID word is split into a subsystem vendor (low half) and
 * device (high half), which locate the PCI id in sysfs and form the subsystem id.
 */
#include "fchba_discovery.h"

#include <cstdint>
#include <cstdio>

#include "fchba_mra.h"
#include "fixed_text.h"
#include "sysfs_pci_identity.h"

namespace {

std::unique_ptr<FcHbaDeviceRecord> RecordOf(const FcHbaAdapter& adapter) {
    auto record = std::make_unique<FcHbaDeviceRecord>();
    CopyText(record->NodeWWN, adapter.GetNodeWWNString());
    // An adapter with no ports leaves PortWWN as the new record holds it.
    if (!adapter.GetPorts().empty()) CopyText(record->PortWWN, adapter.GetPorts().front().GetPortWWNString());
    CopyText(record->DriverVersion, adapter.GetDriverVersion());
    CopyText(record->OptionROMVersion, adapter.GetOptionROMVersion());
    CopyText(record->FirmwareVersion, adapter.GetFirmwareVersion());
    CopyText(record->Model, adapter.GetModel());

    // For example, an ID word of 0x12341077 gives vendor 0x1077, device 0x1234 and subsystem id
    // "10771234".
    const auto subsystemVendor = static_cast<uint16_t>(adapter.GetIdWord() & 0xFFFF);
    const auto subsystemDevice = static_cast<uint16_t>(adapter.GetIdWord() >> 16);
    const std::string pciId = FindPciIdInSysfs(adapter.GetPciDomain(), adapter.GetPciBus(), adapter.GetPciFunction(),
                                               subsystemVendor, subsystemDevice);
    char subsystemId[16];
    // "%.4x" pads each half to four hex digits, so the text is eight characters plus its
    // terminator, well within the 16 bytes.
    std::snprintf(subsystemId, sizeof subsystemId, "%.4x%.4x", subsystemVendor, subsystemDevice);
    CopyText(record->PciId, pciId);
    CopyText(record->SubsystemId, subsystemId, sizeof subsystemId);
    return record;
}

}  // namespace

void FcHbaDiscovery::Discover() {
    FcHbaMRA enumerator;
    std::vector<const FcHbaAdapter*> adapters;
    uint32_t status;
    for (FcHbaAdapter* a = enumerator.GetFirstAdapter(&status); a; a = enumerator.GetNextAdapter(a, &status)) {
        // A failing status is only printed; the adapter is still recorded.
        if (status != 0) std::puts("MRA get returned failed status!");
        if (!a->GetRefusal().empty()) notices.push_back(a->GetRefusal());
        adapters.push_back(a);
    }
    // The adapters are not destroyed: that would unload every HBA API library.
    for (const FcHbaAdapter* adapter : adapters) records.push_back(RecordOf(*adapter));
}
