#pragma once
// The stack that deep recursion may use. A recursion that would outgrow its
// caller's stack is made again on a new thread whose large stack is reserved
// address space: only the part the recursion touches takes memory.

#include <cstddef>
#include <cstdint>

// Where a recursion on the calling thread must stop: a budget below the
// frame it starts from, and a reserve short of the stack's end (a quarter of
// the stack, at most 128 KB). On the main thread, whose end moves with
// RLIMIT_STACK and RLIMIT_AS, the limit is first set at most 16 KB deep, so
// that a short recursion makes no system call; one that reaches it asks
// moveOn(). On a stack of unknown size, such as a fiber's, the budget is 16 KB.
class StackLimit {
public:
    // For a recursion that starts at the caller's frame.
    void startHere(std::size_t budget);
    // Whether frame lies past the limit; asked at every step, so it makes no call.
    bool passedBy(const void* frame) const { return static_cast<const char*>(frame) < limit; }
    // Reads the stack's end afresh, once: true when the limit now lies deeper,
    // so that a recursion stopped by it may be made again.
    bool moveOn();

private:
    std::uintptr_t origin = 0;
    std::size_t budget = 0;
    const char* limit = nullptr;
    bool settled = true;
};

// Runs body on a new thread of stackBytes, or of the largest of its halves
// down to 256 KB that the address space allows, and waits for it. A cancel
// of the caller waits until this returns, as body works on the caller's
// data; what body throws is thrown again here. False when no thread could
// be made and body has not run.
bool runOnNewThread(std::size_t stackBytes, void (*body)(void*), void* context);
