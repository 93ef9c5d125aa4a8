// One call into one driver with its exceptions stopped there, so that the drivers after it in a
// fan-out still get theirs. Device registry -> here -> one driver.
#ifndef IMMERSA_DEVICES_DRIVERCALL_H
#define IMMERSA_DEVICES_DRIVERCALL_H

#include <exception>
#include <string>

namespace immersa {

// Writes one line to standard error: "ImmersaLib: driver <fileName>: <operation> failed:
// <reason>; carrying on". Never throws and allocates nothing.
void reportDriverException(const std::string& fileName, const char* operation,
                           const char* reason) noexcept;

// Runs call() and returns true; when it throws anything, reports it under the driver's plug-in
// file name and the operation (the name of the driver's function) and returns false.
template <typename Call>
bool callDriver(const std::string& fileName, const char* operation, Call&& call) noexcept {
    try {
        call();
        return true;
    } catch (const std::exception& error) {
        reportDriverException(fileName, operation, error.what());
    } catch (...) {
        reportDriverException(fileName, operation, "an exception that is no std::exception");
    }
    return false;
}

}  // namespace immersa

#endif
