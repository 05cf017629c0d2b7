// Preloaded into a program, empties its environment before the program's own
// initialisation runs, as a library loaded before it may.

#include <cstdlib>

namespace {

__attribute__((constructor)) void emptyEnvironment() { clearenv(); }

}  // namespace
