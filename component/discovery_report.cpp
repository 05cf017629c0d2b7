// Builds the self-discovery document with libxml2 and saves it indented.
// Every leaf is an empty element carrying its text in a "value" attribute;
// wide values are narrowed to their low bytes, which gives catalogue text
// back byte for byte.
#include <fcntl.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "base_cmp.h"
#include "text_conversion.h"
#include "xml_document.h"

namespace {

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// The value's bytes as the report carries them. XML cannot hold a control
// character other than TAB, LF and CR (a vendor library may give one), so
// each is written as its Unicode control picture, U+2400 plus its code.
std::string ReportText(const std::wstring& value) {
    std::string text;
    for (char c : NarrowLowBytes(value)) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
            text += "\xE2\x90";  // UTF-8 of U+2400 to U+241F: E2 90 80 to E2 90 9F
            text += static_cast<char>(0x80 + byte);
        } else {
            text += c;
        }
    }
    return text;
}

bool AddLeaf(xmlNode* parent, const char* name, const std::wstring& value) {
    xmlNode* leaf = xmlNewChild(parent, nullptr, X(name), nullptr);
    return leaf && xmlNewProp(leaf, X("value"), X(ReportText(value).c_str()));
}

// A record's leaves, in report order.
template <class Record>
struct Leaf {
    const char* name;
    std::wstring Record::*field;
};

const Leaf<CDiscovery> kHeaderLeaves[] = {
    {"type", &CDiscovery::type},
    {"alt_name", &CDiscovery::alt_name},
    {"version", &CDiscovery::version},
    {"takes_effect", &CDiscovery::takes_effect},
};
const Leaf<CDevice> kDeviceLeaves[] = {
    {"device_id", &CDevice::device_id},
    {"product_id", &CDevice::product_id},
    {"busnumber", &CDevice::busnumber},
    {"funcnumber", &CDevice::funcnumber},
};
const Leaf<CFwItem> kItemLeaves[] = {
    {"type", &CFwItem::type},       {"firmware_id", &CFwItem::firmware_id},
    {"version", &CFwItem::version}, {"active_version", &CFwItem::active_version},
    {"action", &CFwItem::action},   {"duration", &CFwItem::duration},
    {"message", &CFwItem::message}, {"shared", &CFwItem::shared},
};

template <class Record, size_t N>
bool AddLeaves(xmlNode* parent, const Record& record, const Leaf<Record> (&leaves)[N]) {
    for (const Leaf<Record>& leaf : leaves)
        if (!AddLeaf(parent, leaf.name, record.*leaf.field)) return false;
    return true;
}

bool AddDevice(xmlNode* devices, const CDevice& device) {
    xmlNode* node = xmlNewChild(devices, nullptr, X("device"), nullptr);
    if (!node || !AddLeaves(node, device, kDeviceLeaves)) return false;
    for (const CFwItem& item : device.fw_items) {
        xmlNode* fwItem = xmlNewChild(node, nullptr, X("fw_item"), nullptr);
        if (!fwItem || !AddLeaves(fwItem, item, kItemLeaves)) return false;
    }
    return true;
}

// Builds the whole report into doc; false when libxml2 could not make a
// part of it. libxml2 may also make a node without its name or an attribute
// without its value, saying so only in its last error.
bool BuildReport(xmlDoc* doc, const CDiscovery& discovery) {
    xmlNode* root = xmlNewNode(nullptr, X("zorv_rom_discovery"));
    if (!root) return false;
    const bool versioned = xmlNewProp(root, X("version"), X("2.0.0.0")) != nullptr;
    xmlDocSetRootElement(doc, root);  // the document frees it from here on
    if (!versioned || !AddLeaves(root, discovery, kHeaderLeaves)) return false;
    xmlNode* devices = xmlNewChild(root, nullptr, X("devices"), nullptr);
    if (!devices) return false;
    for (const CDevice& device : discovery.devices)
        if (!AddDevice(devices, device)) return false;
    return !XmlRanOutOfMemory();
}

// The file a save opened, kept open past the stream's close so that a report
// that failed, even only at the close, can be taken back from that file and
// from no other.
class OpenedReport {
public:
    explicit OpenedReport(int fd) : regular_(fstat(fd, &opened_) == 0 && S_ISREG(opened_.st_mode)) {
        if (regular_) fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    ~OpenedReport() {
        if (fd_ >= 0) close(fd_);
    }
    OpenedReport(const OpenedReport&) = delete;
    OpenedReport& operator=(const OpenedReport&) = delete;

    // What a failed save left in a regular file is no report: the file is
    // emptied and, where the path still names it, removed, even when it could
    // not be emptied. A link at the path stays where its owner put it, a file
    // another process has put there is not the run's to remove, and a device
    // or a FIFO is left alone.
    void Discard(const std::string& path) const {
        if (!regular_) return;
        if (fd_ >= 0) std::ignore = ftruncate(fd_, 0);  // removed below all the same where it cannot be
        struct stat named;
        if (lstat(path.c_str(), &named) == 0 && named.st_dev == opened_.st_dev && named.st_ino == opened_.st_ino)
            std::remove(path.c_str());
    }

private:
    struct stat opened_;
    bool regular_;
    int fd_ = -1;
};

// Formats doc into exactly the file at path, the name taken as it is and
// never as a URI; true only when the whole report reached the file and the
// file closed. A format that failed while every write to the file went
// through failed inside libxml2, which happens only when memory runs out
// (what libxml2 reports last may be the flush it could then not make): the
// run then ends as any run that ran out of memory does. One that a full disk
// cut short is a report that could not be saved, and so is one whose close
// failed (a network file system or a quota may report a write's failure only
// there).
bool SaveIndented(xmlDoc* doc, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());  // on standard error, like the library's own failures
        return false;
    }
    const OpenedReport opened(fileno(file));
    const bool written = xmlDocFormatDump(file, doc, 1) >= 0;
    const bool ranOut = !written && !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    if (written && !closed) std::perror(path.c_str());  // libxml2 has said nothing of it
    if (!written || !closed) opened.Discard(path);
    if (ranOut) throw std::bad_alloc();
    return written && closed;
}

}  // namespace

bool CBaseCmp::WriteDiscoveryXml() {
    xmlResetLastError();  // only what this report's making reports counts
    XmlDocument doc(xmlNewDoc(nullptr));
    if (!doc) return false;
    // A report built in part is no report: the run ends as any run that ran
    // out of memory does, before a file is opened.
    if (!BuildReport(doc.get(), discovery)) throw std::bad_alloc();

    // A report that could not be saved is a failure, not a stale success.
    return SaveIndented(doc.get(), discoveryXmlPath);
}
