#pragma once
// The dynamic loader of the running program, the path its PT_INTERP header
// names, through which a test starts a program as "LOADER PROGRAM ARGS".

#include <string>

// "" for a program without one (linked statically).
std::string programLoader();
