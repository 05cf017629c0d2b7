/*
 * Reads the path in the running program's PT_INTERP header: dl_iterate_phdr reports the program's
 * own object first, and the callback stops the walk there.
 */
#include "program_loader.h"

#include <link.h>

namespace {

// The first object dl_iterate_phdr reports is the program itself.
int readInterpreter(dl_phdr_info* info, std::size_t, void* path) {
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_INTERP)
            *static_cast<std::string*>(path) =
                reinterpret_cast<const char*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    return 1;
}

}  // namespace

std::string programLoader() {
    std::string path;
    dl_iterate_phdr(readInterpreter, &path);
    return path;
}
