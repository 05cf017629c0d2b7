#pragma once
// The top of the main thread's stack mapping, found without /proc: where the
// kernel put the program's arguments, its environment and the name it
// executed, just below that top, as the program started.

#include <cstdint>

// 0 when it could not be found.
std::uintptr_t mainStackTop();
