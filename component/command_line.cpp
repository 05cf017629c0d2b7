/*
 * Scans every word; unknown words are skipped.
 */
#include <cstring>
#include <iostream>
#include <string>

#include "base_cmp.h"

// "/h" returns at once, so later words, even a "/d" missing its path, are never examined. When
// "/d" appears twice, the last path wins.
int CBaseCmp::ParseCommandLine(int argc, const char* const argv[]) {
    // Index 0 is examined like any word, and so is the word after "/d".
    for (int i = 0; i < argc; ++i) {
        const char* word = argv[i];
        if (!std::strcmp(word, "/s") || !std::strcmp(word, "-s")) {
            silent = true;
            log.SetQuiet(true);
        } else if (!std::strcmp(word, "/f") || !std::strcmp(word, "-f")) {
            force = true;
        } else if (!std::strcmp(word, "/h") || !std::strcmp(word, "-h")) {
            PrintUsage();
            return kUsageAsked;
        } else if (!std::strcmp(word, "/d") || !std::strcmp(word, "-d")) {
            discoverOnly = true;
            // "/d" as the last word, as in "app /s /d", is a bad command line.
            if (i + 1 >= argc) {
                PrintUsage();
                return kBadCommandLine;
            }
            discoveryXmlPath = argv[i + 1];
        }
    }
    return kRunAsked;
}

void CBaseCmp::PrintUsage() {
    // Writes straight to std::cout rather than through the log, so "/s" does not hide it and it
    // never reaches the log file.
    std::cout << "TQXXXXXX.wbrun [options]" << std::endl
              << "    options" << std::endl
              << "    --------------------------" << std::endl
              << "    /f = Force the installation" << std::endl
              << "    /s = Execute silently" << std::endl
              << "    /d [path] = Perform self-discovery and output to [path]" << std::endl;
}
