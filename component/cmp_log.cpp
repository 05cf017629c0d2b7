#include "cmp_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include "shell_command.h"
#include "text_conversion.h"

static const char kLogPath[] = "/var/orbil/Component.log";

CCmpLog::CCmpLog() : path(kLogPath), quiet(false) {
    // A log that cannot be made (no write permission, say) stops nothing:
    // every message then reports the file it could not open.
    RunCommand("mkdir -p /var/orbil");
    RunCommand("touch /var/orbil/Component.log");
}

void CCmpLog::SetQuiet(bool q) { quiet = q; }

static bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written <= 0) return false;
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Appends text to the file, creating it; false when it did not all arrive.
// On a full disk the open succeeds and the message is lost at the write.
static bool AppendToFile(const char* file, std::string_view text) {
    const int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, text);
    return close(fd) == 0 && written;
}

CCmpLog& CCmpLog::operator<<(std::string_view text) {
    if (!quiet) std::cout << text;
    if (!AppendToFile(path.c_str(), text)) std::cout << "ERROR : Unable to write to log file" << std::endl;
    return *this;
}

CCmpLog& CCmpLog::operator<<(int value) {
    char digits[16];  // the longest int is "-2147483648"
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    return *this << std::string_view(digits, static_cast<size_t>(end.ptr - digits));
}

// Wide messages are narrowed by the system's low-byte rule and logged as
// narrow text: a wide write to a byte-oriented standard output would be lost.
CCmpLog& CCmpLog::operator<<(const std::wstring& text) { return *this << NarrowLowBytes(text); }

// True when the file's last byte is not a line feed; an empty or unreadable
// file ends no line. A FIFO in the log's place, read by someone, must not
// hold the open for a writer that never comes.
static bool EndsMidLine(const char* file) {
    const int fd = open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    char last = '\n';
    const off_t size = lseek(fd, 0, SEEK_END);
    if (size > 0 && pread(fd, &last, 1, size - 1) != 1) last = '\n';
    close(fd);
    return last != '\n';
}

void CCmpLog::AppendOwnLine(const char* line) {
    if (EndsMidLine(kLogPath)) AppendToFile(kLogPath, "\n");
    AppendToFile(kLogPath, line);
}
