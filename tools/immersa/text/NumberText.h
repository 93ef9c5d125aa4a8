// Numbers the tool reads from its command line and from mpv, and writes to the terminal and to
// ffmpeg: always with a decimal point, whatever locale the process is in (a plug-in may set one
// that writes "1,5"), so through std::from_chars and std::to_chars, never strtod or printf.
#ifndef IMMERSA_TOOLS_NUMBERTEXT_H
#define IMMERSA_TOOLS_NUMBERTEXT_H

#include <string>
#include <string_view>

namespace immersa::tool {

// The whole of text as a finite decimal number ("2.5", "-0.5", "+1", "1e3"). False, value
// untouched, for anything else: an empty text, white space, a comma, "inf", "nan", a hexadecimal
// number, trailing characters, or a magnitude a double cannot hold.
bool readDecimal(std::string_view text, double& value);

// The shortest text that reads back as value ("2", "1.5", "1e+300"); "nan" or "inf" for those.
std::string shortestDecimal(double value);

// value with exactly decimals digits after the point ("2.5" for 2.46 and 1 decimal); "nan" or
// "inf" for those.
std::string fixedDecimal(double value, int decimals);

}  // namespace immersa::tool

#endif
