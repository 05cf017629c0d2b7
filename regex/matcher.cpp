/*
 * Runs one compiled pattern's node chain against a subject and keeps the results. matches,
 * findFirst and findNext each set the mode, clear the groups and choose a start position, then
 * call run. run starts the head node under a stack limit; if the match runs out of stack, it is
 * retried deeper on the same stack, then on a thread of its own through matchOnOwnStack. Group
 * positions live in vectors shifted by nonCapturingCount, so negative (non-capturing) indexes take
 * the front slots. getGroup and replaceWithGroups read those positions after a search.
 */
#include "matcher.h"

#include <algorithm>
#include <cstdint>

#include "large_stack.h"
#include "pattern.h"

namespace {

// Stack a match may use on its caller's thread before it is moved to a
// stack of its own, and the size wanted for that stack.
constexpr std::size_t kCallerStackBudget = 512 * 1024;
// 4 << 30 is 4 GiB; the shift is done in size_t so it cannot overflow int.
constexpr std::size_t kOwnStackBytes = std::size_t{4} << 30;

}  // namespace

template <class C>
MatcherT<C>::MatcherT(PatternT<C>* pattern, const String& subject)
    : pattern(pattern), subject(subject), groupCount(pattern->groupCount), nonCapturingCount(-pattern->nonCapturing) {
    const std::size_t total = static_cast<std::size_t>(groupCount + nonCapturingCount);
    groupStarts.assign(total, -1);
    groupEnds.assign(total, -1);
    loopCounts.assign(total, -1);
    loopStarts.assign(total, -1);
    possessiveLevels.assign(total, 0);
    // Until the first search, each capturing group reads as an empty span at 0; clearGroups later
    // sets it to -1.
    for (int i = 0; i < groupCount; ++i) groupStart(i) = groupEnd(i) = 0;
}

template <class C>
int MatcherT<C>::run(int position) {
    // Read before the start node clears it for a retry at a later position.
    const int searchStart = previousEnd;
    exhausted = false;
    // On the main thread the limit is first set at most 16 KB deep, so a short match makes no
    // system call.
    stackLimit.startHere(kCallerStackBudget);
    int result = pattern->head->match(subject, *this, position);
    // Every node has put back what it wrote, so the same match can start
    // afresh: deeper on this stack when it allows, else on a stack of its own.
    const auto startAfresh = [&] {
        clearGroups();
        previousEnd = searchStart;
    };
    // moveOn rereads the stack's end only once per startHere; a deeper limit means the whole match
    // is run again from the start.
    if (exhausted && stackLimit.moveOn()) {
        startAfresh();
        result = pattern->head->match(subject, *this, position);
    }
    if (!exhausted) return result;
    startAfresh();
    return matchOnOwnStack(position);
}

// Without a thread of its own, or when that stack runs out too, the match
// cannot finish: -1 with exhausted set.
template <class C>
int MatcherT<C>::matchOnOwnStack(int position) {
    // Carries the matcher, the position and the result across runOnNewThread's void* context.
    // result stays -1 if body never ran.
    struct Run {
        MatcherT* matcher;
        int position;
        int result;
    } run{this, position, -1};
    exhausted = false;
    auto body = [](void* context) {
        Run& r = *static_cast<Run*>(context);
        // With no budget of its own, only the new stack's bounds and reserve stop the match.
        // Because this is not the main thread, the limit is settled at once.
        r.matcher->stackLimit.startHere(SIZE_MAX);
        r.result = r.matcher->pattern->head->match(r.matcher->subject, *r.matcher, r.position);
    };
    // If the thread ran but its stack also ran out, outOfStack has already set exhausted on this
    // same matcher.
    if (!runOnNewThread(kOwnStackBytes, body, &run)) exhausted = true;
    return exhausted ? -1 : run.result;
}

template <class C>
bool MatcherT<C>::matches() {
    wholeMode = 1;
    foundOnce = 0;
    finished = false;
    clearGroups();
    previousEnd = 0;
    // A failed run returns -1, and a match that ends short of the subject's length also gives
    // false.
    return run(0) == static_cast<int>(subject.size());
}

template <class C>
bool MatcherT<C>::findFirst() {
    wholeMode = 0;
    finished = false;
    clearGroups();
    previousEnd = 0;
    const int end = run(0);
    // This is written even on failure, where it holds -1.
    groupEnd(0) = end;
    if (end < 0) return false;
    foundOnce = 1;
    return true;
}

template <class C>
bool MatcherT<C>::findNext() {
    if (!foundOnce) return findFirst();
    if (finished) return false;
    int b = groupEnd(0);
    // After an empty match, the next search starts one further on, so the same empty match is not
    // found again. For example, a match at 3..3 makes the next search start at 4.
    if (groupStart(0) == b) ++b;
    wholeMode = 0;
    clearGroups();
    groupStart(0) = b;
    // Once the start reaches the subject's length, no search is tried and every later call returns
    // false.
    if (b >= static_cast<int>(subject.size())) {
        finished = true;
        return false;
    }
    // run keeps this value and restores it before any restart.
    previousEnd = b;
    const int end = run(b);
    groupEnd(0) = end;
    finished = end < 0;
    return !finished;
}

template <class C>
std::vector<typename MatcherT<C>::String> MatcherT<C>::findAll() {
    std::vector<String> found;
    // reset clears foundOnce, so the first findNext goes through findFirst.
    reset();
    while (findNext()) found.push_back(getGroup(0));
    return found;
}

template <class C>
void MatcherT<C>::reset() {
    clearGroups();
    foundOnce = 0;
    finished = false;
}

template <class C>
void MatcherT<C>::setString(const String& text) {
    subject = text;
    reset();
}

template <class C>
typename MatcherT<C>::String MatcherT<C>::getGroup(int index) const {
    const int start = getStart(index);
    const int end = getEnd(index);
    // A group that took no part holds -1 and gives empty text.
    if (start < 0 || end < 0 || end < start) return String();
    return subject.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

template <class C>
std::vector<typename MatcherT<C>::String> MatcherT<C>::getGroups(bool includeGroupZero) const {
    std::vector<String> groups;
    for (int i = includeGroupZero ? 0 : 1; i < groupCount; ++i) groups.push_back(getGroup(i));
    return groups;
}

template <class C>
int MatcherT<C>::groupAt(const std::vector<int>& positions, int index) const {
    // Public callers cannot reach non-capturing groups, because negative indexes return -1 here.
    if (index < 0 || index >= groupCount) return -1;
    return positions[static_cast<std::size_t>(index + nonCapturingCount)];
}

template <class C>
int MatcherT<C>::getStart(int index) const {
    return groupAt(groupStarts, index);
}

template <class C>
int MatcherT<C>::getEnd(int index) const {
    return groupAt(groupEnds, index);
}

template <class C>
typename MatcherT<C>::String MatcherT<C>::replaceWithGroups(const String& replacement) const {
    String result;
    const std::size_t size = replacement.size();
    for (std::size_t i = 0; i < size; ++i) {
        const C c = replacement[i];
        // A lone backslash at the end is copied as it is.
        if (c != C('\\') || i + 1 == size) {
            result += c;
            continue;
        }
        const C escaped = replacement[++i];
        if (escaped < C('0') || escaped > C('9')) {
            result += escaped;
            continue;
        }
        // A number past every group index stops growing: it names no group.
        long group = 0;
        // Digits are always consumed, but accumulation stops once the value passes groupCount, so
        // it cannot overflow. With groupCount 3, "\123" stops at 12 and inserts nothing.
        for (; i < size && replacement[i] >= C('0') && replacement[i] <= C('9'); ++i)
            if (group <= groupCount) group = group * 10 + (replacement[i] - C('0'));
        // Steps back onto the last digit, because the outer loop's ++i moves past it.
        --i;
        if (group < groupCount) result += getGroup(static_cast<int>(group));
    }
    return result;
}

template <class C>
void MatcherT<C>::clearGroups() {
    // This resets previousEnd and exhausted as well; loopStarts and possessiveLevels are left as
    // they are.
    previousEnd = 0;
    exhausted = false;
    std::fill(groupStarts.begin(), groupStarts.end(), -1);
    std::fill(groupEnds.begin(), groupEnds.end(), -1);
    std::fill(loopCounts.begin(), loopCounts.end(), -1);
}

// These are the instantiations that the header's extern template declarations rely on.
template class MatcherT<char>;
template class MatcherT<wchar_t>;
