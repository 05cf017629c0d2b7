// What the component asks of libxml2 around a document it parses or builds:
// an owner that frees the document however the work on it ends, and whether
// libxml2 ran out of memory while making it. libxml2 does not always fail a
// call for lack of memory: it may hand back a document missing a subtree, a
// node without its name or an attribute without its value, and say so only
// in its last error.
#pragma once

#include <libxml/tree.h>

#include <memory>

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocFree>;

// Whether libxml2's last error says that it ran out of memory: an error of
// that kind, or one whose text it could not even allocate (memory short for
// good gives every later error that mark, whatever its kind). Clear the last
// error with xmlResetLastError before the work it is to speak for.
bool XmlRanOutOfMemory();
