/*
 * Compiles pattern texts into node graphs and runs one-call and instance matching operations on
 * them. compile builds Start, the parsed chain and End, then gives the pattern one matcher that
 * every instance operation reuses by resetting its subject. The static forms compile afresh and
 * delete the pattern once the instance form has run. Two process-wide tables per character type
 * sit beside this: a cache that owns compiled patterns keyed by text and flags, and a table of
 * named texts that registerPattern fills after checking that they compile.
 */
#include "pattern.h"

#include "class_algebra.h"
#include "node_kinds.h"
#include "parser.h"
#include "parser_escapes.h"

// Owns every pattern it holds; a text that failed to compile is kept as a null entry, so later
// lookups return null without compiling or reporting again.
template <class C>
std::map<std::pair<typename PatternT<C>::String, std::uint64_t>, std::unique_ptr<PatternT<C>>>
    PatternT<C>::patternCache;
// Maps a name to the text and flags it was registered with, not to a compiled pattern.
template <class C>
std::map<typename PatternT<C>::String, std::pair<typename PatternT<C>::String, std::uint64_t>>
    PatternT<C>::registeredPatterns;

template <class C>
PatternT<C>::PatternT(const String& text, std::uint64_t flags) : patternText(text), flags(flags) {}

template <class C>
PatternT<C>::~PatternT() {
    // The matcher goes first, then each node the node table recorded, since the table owns every
    // node made for this pattern.
    delete ownMatcher;
    for (auto& entry : nodes) delete entry.first;
}

// The graph is Start, the parsed chain (or one quote of the whole text under
// LITERAL_PATTERN), End.
template <class C>
PatternT<C>* PatternT<C>::compile(const String& text, std::uint64_t flags) {
    using Kinds = NodeKinds<C>;
    // Held in a unique_ptr so that a null return after a syntax error frees the pattern and every
    // node already registered.
    std::unique_ptr<PatternT> p(new PatternT(text, flags));
    Node* chain = nullptr;
    Node* tail = nullptr;
    if (flags & LITERAL_PATTERN) {
        // The whole text becomes one quote node, case-blind under IGNORE_CASE, so no character in
        // it is read as syntax.
        if (flags & IGNORE_CASE) chain = p->registerNode(new typename Kinds::CIQuote(text));
        else chain = p->registerNode(new typename Kinds::Quote(text));
        tail = chain;
        p->groupCount = 1;
    } else {
        // Returns the chain's first node and sets tail to its last; null means a syntax error was
        // found.
        chain = p->parseTopLevel(&tail);
        if (!chain) return nullptr;
    }
    tail->next = p->registerNode(new typename Kinds::End());
    p->head = chain;
    // A Start node is put ahead of the chain only when the chain's first node does not report
    // isStartOfInput; prepareSearch runs only after its next is linked.
    if (!chain->isStartOfInput()) {
        auto* start = p->registerNode(new typename Kinds::Start());
        start->next = chain;
        start->prepareSearch();
        p->head = start;
    }
    // Made last, on the finished graph, with an empty subject; every instance operation sets its
    // own subject first.
    p->ownMatcher = new MatcherType(p.get(), String());
    return p.release();
}

template <class C>
bool PatternT<C>::matches(const String& pattern, const String& subject, std::uint64_t flags) {
    std::unique_ptr<PatternT> p(compile(pattern, flags));
    return p && p->matches(subject);
}

template <class C>
std::pair<typename PatternT<C>::String, int> PatternT<C>::findNthMatch(const String& pattern, const String& subject,
                                                                       int n, std::uint64_t flags) {
    std::pair<String, int> result(String(), -1);
    std::unique_ptr<PatternT> p(compile(pattern, flags));
    if (!p) return result;
    MatcherType& m = *p->ownMatcher;
    m.setString(subject);
    // count starts at -1 so the first match found is number 0: for n = 2, three findNext calls
    // must succeed.
    int count = -1;
    while (count < n && m.findNext()) ++count;
    // Left as an empty text at -1 when fewer than n + 1 matches exist.
    if (count == n && m.getStart(0) >= 0) result = std::make_pair(m.getGroup(0), m.getStart(0));
    return result;
}

template <class C>
std::vector<typename PatternT<C>::String> PatternT<C>::findAll(const String& pattern, const String& subject,
                                                               std::uint64_t flags) {
    std::unique_ptr<PatternT> p(compile(pattern, flags));
    return p ? p->findAll(subject) : std::vector<String>();
}

template <class C>
std::vector<typename PatternT<C>::String> PatternT<C>::split(const String& pattern, const String& subject,
                                                             bool keepEmpty, std::uint64_t limit, std::uint64_t flags) {
    std::unique_ptr<PatternT> p(compile(pattern, flags));
    return p ? p->split(subject, keepEmpty, limit) : std::vector<String>();
}

template <class C>
typename PatternT<C>::String PatternT<C>::replace(const String& pattern, const String& subject,
                                                  const String& replacement, std::uint64_t flags) {
    std::unique_ptr<PatternT> p(compile(pattern, flags));
    return p ? p->replace(subject, replacement) : String();
}

template <class C>
bool PatternT<C>::registerPattern(const String& name, const String& pattern, std::uint64_t flags) {
    // Compiled only to check the text, which reports any syntax error, and then deleted; a later
    // call with the same name replaces the entry.
    std::unique_ptr<PatternT> test(compile(pattern, flags));
    if (!test) return false;
    registeredPatterns[name] = std::make_pair(pattern, flags);
    return true;
}

template <class C>
void PatternT<C>::unregisterPatterns() {
    registeredPatterns.clear();
}

template <class C>
PatternT<C>* PatternT<C>::compileCached(const String& pattern, std::uint64_t flags) {
    const auto key = std::make_pair(pattern, flags);
    auto found = patternCache.find(key);
    // May return null, a cached failure; the cache keeps ownership, so the caller must not delete
    // the result.
    if (found != patternCache.end()) return found->second.get();
    std::unique_ptr<PatternT> compiled(compile(pattern, flags));
    // Held until the cache has grown to keep it, so that a failure there frees it.
    std::unique_ptr<PatternT>& entry = patternCache[key];
    entry = std::move(compiled);
    return entry.get();
}

template <class C>
void PatternT<C>::clearCache() {
    // Deletes every cached pattern, so each pointer returned by compileCached is invalid
    // afterwards.
    patternCache.clear();
}

template <class C>
typename PatternT<C>::MatcherType* PatternT<C>::createMatcher(const String& subject) {
    return new MatcherType(this, subject);
}

template <class C>
bool PatternT<C>::matches(const String& subject) {
    // Every instance operation sets the subject of the same matcher, so a call replaces the state
    // the previous one left.
    ownMatcher->setString(subject);
    return ownMatcher->matches();
}

template <class C>
std::vector<typename PatternT<C>::String> PatternT<C>::findAll(const String& subject) {
    ownMatcher->setString(subject);
    return ownMatcher->findAll();
}

template <class C>
std::vector<typename PatternT<C>::String> PatternT<C>::split(const String& subject, bool keepEmpty,
                                                             std::uint64_t limit) {
    // A limit of 0 means no limit.
    if (limit == 0) limit = MAX_REPEAT;
    std::vector<String> segments;
    MatcherType& m = *ownMatcher;
    m.setString(subject);
    int last = 0;
    // findNext runs before the size test, so the match that would exceed the limit is found but
    // not used. Example: "a,b,c" split on "," with limit 1 gives "a", then the rest "b,c".
    while (m.findNext() && segments.size() < limit) {
        const int s = m.getStart(0);
        const int e = m.getEnd(0);
        // Without keepEmpty an empty match does not split at all.
        if (s == e && !keepEmpty) continue;
        // Without keepEmpty an empty segment is dropped: for ",a" the first match starts at 0,
        // which is last, so nothing is pushed.
        if (keepEmpty || s > last) segments.push_back(subject.substr(last, s - last));
        last = e;
    }
    // The text after the last match is added only when it is not empty, whatever keepEmpty says.
    if (last < static_cast<int>(subject.size())) segments.push_back(subject.substr(last));
    return segments;
}

template <class C>
typename PatternT<C>::String PatternT<C>::replace(const String& subject, const String& replacement) {
    String result;
    MatcherType& m = *ownMatcher;
    m.setString(subject);
    int last = 0;
    while (m.findNext()) {
        // Copies the text between the previous match and this one, then the expansion of the
        // replacement for this match.
        result.append(subject, last, m.getStart(0) - last);
        result += m.replaceWithGroups(replacement);
        last = m.getEnd(0);
    }
    result.append(subject, last, String::npos);
    return result;
}

// Both character types are instantiated here; the header declares them extern so that other files
// do not instantiate them again.
template class PatternT<char>;
template class PatternT<wchar_t>;
