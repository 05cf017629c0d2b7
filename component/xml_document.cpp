/*
 * Reads libxml2's last error to tell whether the parser ran out of memory.
 */
#include "xml_document.h"

#include <libxml/xmlerror.h>

bool XmlRanOutOfMemory() {
    const xmlError* error = xmlGetLastError();
    return error && (error->code == XML_ERR_NO_MEMORY || !error->message);
}
