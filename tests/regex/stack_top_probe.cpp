// Prints "top found" when the engine's main stack top, found without /proc
// and read during the program's static initialisation, is the end of the
// mapping /proc/self/maps calls "[stack]"; else both. It takes no arguments,
// so that it can be started with none at all.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "main_stack_top.h"

namespace {

// As the program's own static initialisation finds it.
const std::uintptr_t foundTop = mainStackTop();

std::uintptr_t stackMappingEnd() {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return 0;
    char line[4096];
    std::uintptr_t from = 0, to = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, maps))
        found = std::strstr(line, "[stack]") && std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR, &from, &to) == 2;
    std::fclose(maps);
    return found ? to : 0;
}

}  // namespace

int main() {
    const std::uintptr_t end = stackMappingEnd();
    if (foundTop == end && end != 0) {
        std::printf("top found\n");
    } else {
        std::printf("top %#" PRIxPTR ", the mapping ends at %#" PRIxPTR "\n", foundTop, end);
    }
    return 0;
}
