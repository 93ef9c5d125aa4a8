// Text conversions for the Windows backends: the library's texts are UTF-8, the system's calls
// take UTF-16; and the system's own explanation of an error code.
#ifndef IMMERSA_PLATFORM_WIN32_WIDETEXT_H
#define IMMERSA_PLATFORM_WIN32_WIDETEXT_H

#include <string>

namespace immersa::platform {

// text (UTF-8) as UTF-16; bytes that are no UTF-8 become U+FFFD.
std::wstring toWide(const std::string& text);

// text (UTF-16) as UTF-8.
std::string toUtf8(const std::wstring& text);

// The system's message for error code (GetLastError), without the trailing line end; "error N"
// when the system has none.
std::string systemErrorText(unsigned long code);

}  // namespace immersa::platform

#endif
