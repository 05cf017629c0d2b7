/*
 * Builds device records. MakeFwItem fills one firmware item and derives its action from comparing
 * the packaged version with the installed one. BootBiosDevice turns a discovered adapter into a
 * device with one boot BIOS item.
 */
#include "device_list.h"

#include <memory>
#include <utility>
#include <vector>

#include "base_cmp.h"
#include "text_conversion.h"
#include "version_compare.h"

// firmware_id and message keep their defaults.
CFwItem MakeFwItem(const wchar_t* type, const std::wstring& packaged, const std::wstring& installed,
                   const std::wstring& duration, const wchar_t* shared) {
    CFwItem item;
    item.type = type;
    item.version = packaged;
    item.active_version = installed;
    item.action = ActionFor(CBaseCmp::CompareVersions(packaged, installed));
    item.duration = duration;
    item.shared = shared;
    return item;
}

CDevice CBaseCmp::BootBiosDevice(int adapter, const CRefDevice& entry, std::wstring deviceId) {
    const FcHbaDeviceRecord& record = *hbaDiscovery.records[static_cast<size_t>(adapter)];
    CDevice device;
    device.device_id = std::move(deviceId);
    device.product_id = ToWide(record.Model);
    // The option ROM version is passed through the overridable NormalizeVersion before comparison,
    // so a vendor variant's form of the version is what gets compared.
    const std::wstring installed = NormalizeVersion(ToWide(record.OptionROMVersion));
    device.fw_items.push_back(MakeFwItem(L"Boot BIOS ROM", entry.bios, installed, entry.duration, L"no"));
    return device;
}
