// The top of the main thread's stack, as the engine finds it for want of
// /proc, is the end of the stack's mapping however the program was started:
// directly or through its dynamic loader (where AT_EXECFN names argv[0],
// below the environment), with no arguments or no environment, a large
// environment, a loader path that crosses a page, empty variables, or an
// environment that a preloaded library emptied before the program's own
// start. The probe (stack_top_probe.cpp) says whether the two agree.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "program_loader.h"
#include "variants.h"

namespace {

constexpr rlim_t KB = 1024;

struct Start {
    std::string name;
    std::string path;  // what is executed
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    rlim_t stack;  // RLIMIT_STACK to start under; 0: the caller's
};

void PrintTo(const Start& start, std::ostream* out) { *out << start.name; }

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (std::string& text : texts) list.push_back(&text[0]);
    list.push_back(nullptr);
    return list;
}

// Sets the soft RLIMIT_STACK; why not, where it cannot.
std::string setStackLimit(rlim_t bytes) {
    rlimit stack;
    if (getrlimit(RLIMIT_STACK, &stack) != 0) return std::string("no RLIMIT_STACK: ") + std::strerror(errno);
    if (bytes > stack.rlim_max) return "its hard limit allows no RLIMIT_STACK of " + std::to_string(bytes / KB) + " KB";
    stack.rlim_cur = bytes;
    return setrlimit(RLIMIT_STACK, &stack) == 0 ? "" : std::string("no RLIMIT_STACK set: ") + std::strerror(errno);
}

// Runs the start in a child and gives what it wrote, or why it did not run.
std::string run(Start start) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::string("no pipe: ") + std::strerror(errno);
    const pid_t child = fork();
    if (child == 0) {
        // Standard error too: the loader's complaint about a library it could
        // not preload, or the sanitizer's about the order of libraries.
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        // The preloaded library is named from its own folder: LD_PRELOAD would
        // split a path at a blank or a colon in the checkout's.
        std::string failure;
        if (chdir(REGEX_ENVIRONMENT_EMPTIER_DIR) != 0) failure = std::string("no folder: ") + std::strerror(errno);
        if (failure.empty() && start.stack) failure = setStackLimit(start.stack);
        if (failure.empty()) {
            const std::vector<char*> arguments = pointers(start.arguments);
            const std::vector<char*> environment = pointers(start.environment);
            execve(start.path.c_str(), arguments.data(), environment.data());
            failure = std::string("not started: ") + std::strerror(errno);
        }
        std::printf("%s\n", failure.c_str());
        std::fflush(stdout);
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;)
        if (got > 0) output.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR) break;
    close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return "no child";
    if (!WIFEXITED(status)) output += "ended by signal " + std::to_string(WTERMSIG(status));
    return output;
}

// The zero the kernel puts at the stack's top: a pointer of its own, as
// large as this program's on a 64-bit system.
constexpr std::size_t kZero = sizeof(void*);

// A string that, last of the arguments and the environment, begins on a page
// boundary and ends where the kernel's copy of the executed name begins:
// that name and the kernel's zero lie above it, up to the stack's top.
std::string fillerBelow(const std::string& executed) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t bytes = (page - (kZero + executed.size() + 1) % page) % page;
    if (bytes < 3) bytes += page;
    return "Z=" + std::string(bytes - 3, 'z');
}

std::vector<Start> starts() {
    const std::string probe = REGEX_STACK_TOP_PROBE;
    const std::string loader = programLoader();
    // A preloaded library's sanitizer runtime comes before the program's.
    const std::vector<std::string> emptied = {"LD_PRELOAD=./" REGEX_ENVIRONMENT_EMPTIER_NAME,
                                              "ASAN_OPTIONS=verify_asan_link_order=0", "A=b"};
    const auto with = [](std::vector<std::string> strings, std::size_t empty, const std::string& filler) {
        strings.insert(strings.end(), empty, "");
        strings.push_back(filler);
        return strings;
    };
    std::vector<std::string> large;
    for (int i = 0; i < 15; ++i) large.push_back("PAD" + std::to_string(i) + "=" + std::string(100 * KB, 'x'));
    // The longest path the kernel takes, its copy crossing a page boundary.
    const std::string longLoader = std::string(PATH_MAX - 1 - loader.size(), '/') + loader;
    return {
        {"Direct", probe, {probe}, {"A=b"}, 0},
        {"ThroughTheLoader", loader, {loader, probe}, {"A=b"}, 0},
        {"EmptyEnvironmentThroughTheLoader", loader, {loader, probe}, {}, 0},
        {"NoArgumentsNorEnvironment", probe, {}, {}, 0},
        // The kernel takes arguments and environment up to a quarter of the limit.
        {"Environment1536KBThroughTheLoader", loader, {loader, probe}, large, 16384 * KB},
        {"LongLoaderPath", longLoader, {loader, probe}, {"A=b"}, 0},
        // Empty arguments or variables that end on a page boundary below the
        // executed name, as the kernel's zero does below the top, known to the
        // program or emptied from its environment before it starts.
        {"EmptyArgumentsThroughTheLoader", loader, with({loader, probe, "a"}, kZero, fillerBelow(loader)), {}, 0},
        {"EmptyVariablesThroughTheLoader", loader, {loader, probe}, with({"A=b"}, kZero, fillerBelow(loader)), 0},
        {"OneEmptyVariableEmptiedThroughTheLoader", loader, {loader, probe}, with(emptied, 1, fillerBelow(loader)), 0},
        {"EmptyVariablesEmptied", probe, {probe}, with(emptied, kZero, fillerBelow(probe)), 0},
    };
}

class StackTop : public testing::TestWithParam<Start> {};

TEST_P(StackTop, IsTheMappingsEnd) {
    ASSERT_NE(programLoader(), "") << "a program linked statically has no loader to start it through";
    EXPECT_EQ(run(GetParam()), "top found\n");
}
INSTANTIATE_TEST_SUITE_P(Starts, StackTop, testing::ValuesIn(starts()), RowName());

}  // namespace
