#include "main_stack_top.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace {

std::uintptr_t foundTop = 0;

// glibc calls what .init_array holds with the arguments and the environment
// the program started with, before main, while they still point at the
// kernel's strings (a library loaded earlier may have unset variables, or
// emptied the whole environment); other C libraries pass nothing.
#ifdef __GLIBC__
std::uintptr_t addressOf(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

// The highest of the strings the process was given, and of the name that
// AT_EXECFN gives: the kernel's copy of the name it executed, except where
// the program was started through the loader, which gives argv[0] there.
// Null when there is none.
const char* highestString(char** argv, char** envp) {
    const char* highest = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    for (char** argument = argv; *argument; ++argument)
        if (addressOf(*argument) > addressOf(highest)) highest = *argument;
    for (char** variable = envp; variable && *variable; ++variable)
        if (addressOf(*variable) > addressOf(highest)) highest = *variable;
    return highest;
}

// From the top of its stack mapping down, the kernel puts a pointer-sized
// zero, the name it executed, the environment strings, then the argument
// strings, back to back. Above the highest known string lie only that name
// and variables unset since, none of them empty, so the first string from
// there that is followed by zeros alone, a pointer's worth at least, up to
// a page boundary is that name, and the boundary is the top; no read passes
// it. (Only where a library emptied the whole environment of a program
// started through the loader may empty variables lie there too, and as many
// of them as the kernel's zero takes, ending on a page boundary, would be
// taken for it.)
std::uintptr_t topAbove(const char* highest) {
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (const char* end = highest + std::strlen(highest);; end += 1 + std::strlen(end + 1)) {
        const char* pageEnd = reinterpret_cast<const char*>((addressOf(end) | (page - 1)) + 1);
        const char* zero = end + 1;
        while (zero < pageEnd && *zero == '\0') ++zero;
        if (zero == pageEnd && pageEnd - end > static_cast<std::ptrdiff_t>(sizeof(void*))) return addressOf(pageEnd);
    }
}

void noteTop(int, char** argv, char** envp) {
    if (const char* highest = highestString(argv, envp)) foundTop = topAbove(highest);
}

// Called at the first priority a program may give, before its own static
// initialisation, which may match.
__attribute__((section(".init_array.00101"), used)) void (*const noteTopAtStart)(int, char**, char**) = noteTop;
#endif

}  // namespace

std::uintptr_t mainStackTop() { return foundTop; }
