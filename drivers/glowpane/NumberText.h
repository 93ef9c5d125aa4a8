// Numbers in effect attributes, read the way C's atof reads them but independent of the process
// locale (a host may have switched to one with a decimal comma).
#ifndef GLOWPANE_NUMBERTEXT_H
#define GLOWPANE_NUMBERTEXT_H

#include <string>

namespace glowpane {

// The leading number of text after white space and an optional sign; 0.0 when there is none.
double readNumber(const std::string& text);

}  // namespace glowpane

#endif
