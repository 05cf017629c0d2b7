// The diagnostic dump of a compiled byte pattern: one line per node on
// standard output, indented two spaces per level, each starting with the
// node's run-time class name as its type information spells it.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>

#include "pattern_dump.h"

#include "node_kinds.h"
#include "pattern.h"

namespace {

// Prints a bool as "true" or "false" in the field lists.
const char* boolText(bool value) { return value ? "true" : "false"; }

// A space padded to width 2 * indent + 2 prints that many spaces, so a label sits two columns
// deeper than its node: four spaces at indent 1.
void dumpLabel(int indent, const char* label) { std::printf("%*c%s\n", 2 * indent + 2, ' ', label); }

// Passing null prints nothing. Each node's dump goes on to its next, so a chain prints at one
// indent, and the recursion grows one level per node.
void dumpChain(const NFANode* node, int indent) {
    if (node) node->dump(indent);
}

}  // namespace

template <>
void PatternT<char>::dump() const {
    // The chain starts at indent 1, two columns under this title line.
    std::printf("Pattern(%s):\n", patternText.c_str());
    dumpChain(head, 1);
}

void NFANode::dumpLine(int indent, const char* fields, ...) const {
    // Prints 2 * indent spaces (one at indent 0) and then the name typeid gives, whose spelling
    // depends on the compiler.
    std::printf("%*c%s", 2 * indent, ' ', typeid(*this).name());
    va_list arguments;
    va_start(arguments, fields);
    // fields is a printf format whose arguments follow it; the line always ends with a newline.
    std::vprintf(fields, arguments);
    va_end(arguments);
    std::putchar('\n');
}

void NFANode::dumpNext(int indent) const { dumpChain(next, indent); }

void NFANode::dump(int indent) const {
    dumpLine(indent);
    dumpNext(indent);
}

// Each alternative prints under its label, two levels deeper; unlike the other nodes it does not
// go on to a next.
void NFAOrNode::dump(int indent) const {
    dumpLine(indent);
    dumpLabel(indent, "one");
    dumpChain(one, indent + 2);
    dumpLabel(indent, "two");
    dumpChain(two, indent + 2);
}

void NFALookAheadNode::dump(int indent) const {
    // The inner chain prints one level deeper, then the chain after the node at its own level.
    dumpLine(indent, "(pos=%s)", boolText(positive));
    dumpChain(inner, indent + 1);
    dumpNext(indent);
}

void NFACharNode::dump(int indent) const {
    // The character code in hexadecimal, at least two digits.
    dumpLine(indent, "(0x%02X)", static_cast<unsigned>(static_cast<int>(c)));
    dumpNext(indent);
}

void NFACICharNode::dump(int indent) const {
    dumpLine(indent, "(0x%02X)", static_cast<unsigned>(static_cast<int>(c)));
    dumpNext(indent);
}

void NFAClassNode::dump(int indent) const {
    // Shows how many members the class has and whether it is inverted, not the members themselves.
    dumpLine(indent, "(%d vals, inv=%s)", static_cast<int>(members.size()), boolText(inverted));
    dumpNext(indent);
}

// A case-blind class prints no line of its own, on purpose: the dump goes
// straight on to what follows it.
void NFACIClassNode::dump(int indent) const { dumpNext(indent); }

void NFAQuoteNode::dump(int indent) const {
    dumpLine(indent, "(%s)", text.c_str());
    dumpNext(indent);
}

void NFACIQuoteNode::dump(int indent) const {
    dumpLine(indent, "(%s)", text.c_str());
    dumpNext(indent);
}

void NFAReferenceNode::dump(int indent) const {
    dumpLine(indent, "(gi=%d)", groupIndex);
    dumpNext(indent);
}

void NFAWordBoundaryNode::dump(int indent) const {
    dumpLine(indent, "(pos=%s)", boolText(positive));
    dumpNext(indent);
}

void NFAEndOfInputNode::dump(int indent) const {
    dumpLine(indent, "(term=%s)", boolText(term));
    dumpNext(indent);
}

void NFALookBehindNode::dump(int indent) const {
    dumpLine(indent, "(str=%s, pos=%s)", text.c_str(), boolText(positive));
    dumpNext(indent);
}

namespace {

// What follows a quantifier's own line: its atom, then the rest of the chain.
void dumpQuantifierBody(const NFAQuantifierNode& node, int indent) {
    // The label prints two columns deeper, the atom's chain two levels deeper, and the rest of the
    // chain at the quantifier's own level.
    dumpLabel(indent, "inner");
    dumpChain(node.inner, indent + 2);
    dumpChain(node.next, indent);
}

}  // namespace

void NFAGreedyQuantifierNode::dump(int indent) const {
    dumpLine(indent, "(min=%d, max=%d)", min, max);
    dumpQuantifierBody(*this, indent);
}

void NFALazyQuantifierNode::dump(int indent) const {
    dumpLine(indent, "(min=%d, max=%d)", min, max);
    dumpQuantifierBody(*this, indent);
}

void NFAPossessiveQuantifierNode::dump(int indent) const {
    dumpLine(indent, "(min=%d, max=%d)", min, max);
    dumpQuantifierBody(*this, indent);
}

void NFAGroupHeadNode::dump(int indent) const {
    dumpLine(indent, "(gi=%d)", groupIndex);
    dumpNext(indent);
}

void NFAGroupTailNode::dump(int indent) const {
    dumpLine(indent, "(gi=%d)", groupIndex);
    dumpNext(indent);
}

void NFAGroupLoopPrologueNode::dump(int indent) const {
    dumpLine(indent, "(gi=%d)", groupIndex);
    dumpNext(indent);
}

void NFAGroupLoopNode::dump(int indent) const {
    // Any kind other than Greedy or Reluctant prints as possessive.
    const char* type = kind == QuantifierKind::Greedy      ? "greedy"
                       : kind == QuantifierKind::Reluctant ? "reluctant"
                                                           : "possessive";
    dumpLine(indent, "(gi=%d, min=%d, max=%d, type=%s)", groupIndex, min, max, type);
    dumpNext(indent);
}

namespace {

// formatClass and formatChar return pointers into these shared buffers, so each call overwrites
// the text the previous call returned.
constexpr std::size_t kFormatBuffer = 1024;
char classBuffer[kFormatBuffer];
char charBuffer[kFormatBuffer];

// Appends to the class formatter's buffer, never past its end.
class ClassWriter {
public:
    void put(const char* text) {
        // Stops one byte short of the end, so the buffer always stays terminated and long classes
        // are cut off.
        for (; *text && length + 1 < kFormatBuffer; ++text) classBuffer[length++] = *text;
        classBuffer[length] = '\0';
    }
    void putHex(int code) {
        char text[8];
        // Example: code 200 becomes "\xC8".
        std::snprintf(text, sizeof text, "\\x%02X", code);
        put(text);
    }
    void putPlain(int code) {
        const char text[3] = {'\\', static_cast<char>(code), '\0'};
        // Only ( ) - [ ] and backslash get a backslash, so '-' becomes "\-" while 'a' stays "a".
        put(std::strchr("()-[]\\", code) ? text : text + 1);
    }

private:
    std::size_t length = 0;
};

// Codes 128 to 255 are looked up through their char value, the same conversion formatClass uses
// when it stores the complement.
bool isMember(const std::map<char, bool>& members, int code) { return members.count(static_cast<char>(code)) != 0; }

// Runs of consecutive members in [from, to): hexadecimal codes when hex,
// else the characters themselves, with "a-z" for long runs when spanned.
void writeRuns(ClassWriter& out, const std::map<char, bool>& members, int from, int to, bool hex, bool spanned) {
    for (int code = from; code < to; ++code) {
        if (!isMember(members, code)) continue;
        int last = code;
        while (last + 1 < to && isMember(members, last + 1)) ++last;
        // Hexadecimal runs take a dash only from three codes up: 0x80 and 0x81 print as
        // "\x80\x81", 0x80 to 0x82 as "\x80-\x82". In spanned ranges, members a, b, c, e print as
        // "a-ce".
        const int run = last - code + 1;
        if (hex) {
            out.putHex(code);
            if (run > 2) out.put("-");
            if (run > 1) out.putHex(last);
        } else if (spanned && run >= 3) {
            out.putPlain(code);
            out.put("-");
            out.putPlain(last);
        } else {
            for (int c = code; c <= last; ++c) out.putPlain(c);
        }
        // Jumps to the run's last code, so the loop goes on past the run.
        code = last;
    }
}

// Controls with a named escape come first, then the other control and high codes in hexadecimal,
// then the printable ranges, where only digits and letters may span.
void writeClass(const std::map<char, bool>& members, bool inverted) {
    ClassWriter out;
    // ClassWriter starts at length 0, so each class is written over the previous buffer contents.
    out.put(inverted ? "[^" : "[");
    static const struct {
        int code;
        const char* text;
    } kEscapes[] = {{' ', " "}, {0, "\\0"}, {9, "\\t"}, {13, "\\r"}, {10, "\\n"}, {12, "\\p"}};
    for (const auto& escape : kEscapes)
        if (isMember(members, escape.code)) out.put(escape.text);
    static const int kHexRanges[][2] = {{1, 9}, {11, 12}, {14, 32}, {128, 256}};
    for (const auto& range : kHexRanges) writeRuns(out, members, range[0], range[1], true, false);
    static const struct {
        int from, to;
        bool spanned;
    } kPlainRanges[] = {{32, 48, false}, {48, 58, true},  {58, 65, false},  {65, 91, true},
                        {91, 97, false}, {97, 123, true}, {123, 128, false}};
    for (const auto& range : kPlainRanges) writeRuns(out, members, range.from, range.to, false, range.spanned);
    out.put("]");
}

}  // namespace

const char* formatClass(const std::map<char, bool>& members, bool inverted, bool tryComplement) {
    writeClass(members, inverted);
    if (!tryComplement) return classBuffer;
    std::map<char, bool> complement;
    // The complement covers all 256 byte codes and is printed with the opposite inversion.
    for (int code = 0; code < 256; ++code)
        if (!isMember(members, code)) complement[static_cast<char>(code)] = true;
    char first[kFormatBuffer];
    std::memcpy(first, classBuffer, sizeof first);
    writeClass(complement, !inverted);
    // The first text is restored only when the complement is strictly longer; on equal length the
    // complement is kept. A class of every byte but 'a' thus comes out as "[^a]".
    if (std::strlen(classBuffer) > std::strlen(first)) std::memcpy(classBuffer, first, sizeof first);
    return classBuffer;
}

const char* formatChar(char c) {
    static const struct {
        char c;
        const char* text;
    } kEscapes[] = {{'\0', "\\0"}, {'\r', "\\r"}, {'\t', "\\t"}, {'\n', "\\n"}, {'\f', "\\p"}};
    for (const auto& escape : kEscapes)
        if (c == escape.c) return std::strcpy(charBuffer, escape.text);
    // Codes are compared as signed char; those at or below 31 without a named escape print as
    // "0x.." and every other character prints as itself.
    const int value = static_cast<signed char>(c);
    if (value <= 31) std::snprintf(charBuffer, sizeof charBuffer, "0x%02X", static_cast<unsigned>(value));
    else std::snprintf(charBuffer, sizeof charBuffer, "%c", c);
    return charBuffer;
}
