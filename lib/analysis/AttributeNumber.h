// Numbers in effect attributes ("intensity-value", "fade") as the effect analysis reads them.
#ifndef IMMERSA_ANALYSIS_ATTRIBUTENUMBER_H
#define IMMERSA_ANALYSIS_ATTRIBUTENUMBER_H

#include <string>

namespace immersa {

// The leading number of text after white space and an optional sign, the way C's atof reads it,
// but independent of the process locale (a host may have switched to one with a decimal comma).
// 0.0 when there is none, which is also what a missing attribute's empty text gives, and when the
// number is beyond the range of a double.
double readAttributeNumber(const std::string& text);

}  // namespace immersa

#endif
