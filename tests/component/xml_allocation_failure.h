// Makes libxml2's own allocations fail, through its allocator hooks: the
// n-th one from now, or every one from the n-th on, for as long as the
// object lives. Allocations of the component's own code are not touched.
// With n 0 nothing fails and the allocations are only counted.
#pragma once

#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>
#include <ostream>

class XmlAllocationFailure {
public:
    enum Mode { OnlyThe, FromThe };

    XmlAllocationFailure(long n, Mode mode) {
        xmlMemGet(&free_, &malloc_, &realloc_, &strdup_);
        calls_ = 0;
        failAt_ = n;
        onward_ = mode == FromThe;
        xmlMemSetup(std::free, Malloc, Realloc, Strdup);
    }
    ~XmlAllocationFailure() { xmlMemSetup(free_, malloc_, realloc_, strdup_); }
    XmlAllocationFailure(const XmlAllocationFailure&) = delete;
    XmlAllocationFailure& operator=(const XmlAllocationFailure&) = delete;

    // libxml2's allocations so far, the refused ones included.
    long Calls() const { return calls_; }

private:
    static bool Refuses() {
        ++calls_;
        return failAt_ > 0 && (onward_ ? calls_ >= failAt_ : calls_ == failAt_);
    }
    static void* Malloc(size_t size) { return Refuses() ? nullptr : std::malloc(size); }
    static void* Realloc(void* p, size_t size) { return Refuses() ? nullptr : std::realloc(p, size); }
    static char* Strdup(const char* text) { return Refuses() ? nullptr : strdup(text); }

    static inline long calls_ = 0;
    static inline long failAt_ = 0;
    static inline bool onward_ = false;

    xmlFreeFunc free_;
    xmlMallocFunc malloc_;
    xmlReallocFunc realloc_;
    xmlStrdupFunc strdup_;
};

// The two ways of a sweep over libxml2's allocations, as rows of a test.
struct SweepMode {
    const char* name;
    XmlAllocationFailure::Mode mode;
};

inline void PrintTo(const SweepMode& m, std::ostream* os) { *os << m.name; }

inline const SweepMode kSweepModes[] = {{"only_the_nth", XmlAllocationFailure::OnlyThe},
                                        {"from_the_nth_on", XmlAllocationFailure::FromThe}};
