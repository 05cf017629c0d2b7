// Test access to a component: its protected state, and discovered adapters
// put in by hand. TestCmp also scripts the vendor steps: a prepared device
// list for the matching and a chosen status for the engine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base_cmp.h"
#include "fixed_text.h"

// Re-declares protected members of any component as public, so tests can set options and inspect
// state directly.
template <class Component>
class Exposed : public Component {
public:
    using Component::discoverOnly;
    using Component::discovery;
    using Component::discoveryXmlPath;
    using Component::force;
    using Component::hbaDiscovery;
    using Component::log;
    using Component::reference;
    using Component::silent;

    // Appends one discovered adapter record, with texts copied in by CopyText. Records keep call
    // order, so the first call is adapter 0.
    void AddAdapter(const char* pciId, const char* subsystemId, const char* model = "", const char* optionRom = "") {
        auto record = std::make_unique<FcHbaDeviceRecord>();
        CopyText(record->PciId, pciId);
        CopyText(record->SubsystemId, subsystemId);
        CopyText(record->Model, model);
        CopyText(record->OptionROMVersion, optionRom);
        hbaDiscovery.records.push_back(std::move(record));
    }

    // Appends a catalogue entry to reference.devices with duration fixed at "90".
    void AddCatalogueDevice(const wchar_t* deviceId, const wchar_t* bios = L"", const wchar_t* firmware = L"",
                            const wchar_t* model = L"") {
        CRefDevice entry;
        entry.device_id = deviceId;
        entry.bios = bios;
        entry.firmware = firmware;
        entry.model = model;
        entry.duration = L"90";
        reference.devices.push_back(entry);
    }
};

class TestCmp : public Exposed<CBaseCmp> {
public:
    // Replaces the vendor matching step: Run gets a copy of every prepared device, in order.
    void BuildDeviceList() override {
        for (const CDevice& d : matched) discovery.devices.push_back(d);
    }
    // Counts calls and returns the scripted status, which the run tests expect Run to return and
    // print.
    int Flash() override {
        ++flashCalls;
        return flashStatus;
    }

    std::vector<CDevice> matched;
    int flashStatus = 0;
    int flashCalls = 0;
};

// Every device gets the same id and one "Boot BIOS ROM" item for each action, in order. An empty
// list gives a device with no items.
inline CDevice DeviceWithActions(const std::vector<std::wstring>& actions) {
    CDevice device;
    device.device_id = L"1077.2532.1077.015d";
    for (const auto& action : actions) {
        CFwItem item;
        item.type = L"Boot BIOS ROM";
        item.action = action;
        device.fw_items.push_back(item);
    }
    return device;
}
