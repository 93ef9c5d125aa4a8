// Where exceptions stop: nothing a driver throws may reach the host, and no exported operation of
// the library may throw (a host built against a plain C++ interface does not expect it). The
// plug-in loader, the facade and the colour controller's thread run calls that could throw through
// these; the registry stops each driver's own at that driver (DriverCall.h). Host -> facade ->
// device registry -> drivers; a barrier sits at each of these seams.
#ifndef IMMERSA_DEVICES_EXCEPTIONBARRIER_H
#define IMMERSA_DEVICES_EXCEPTIONBARRIER_H

#include <exception>

namespace immersa {

// Writes one line to standard error: "ImmersaLib: <what> failed: <reason>; carrying on".
// Never throws.
void reportStoppedException(const char* what, const char* reason) noexcept;

// Runs call() and returns true; when it throws anything, reports it under the name what and
// returns false. what names the operation as a user would look for it ("driver glowpane.so:
// getDeviceTypes", "lightFromPicture").
template <typename Call>
bool runStoppingExceptions(const char* what, Call&& call) noexcept {
    try {
        call();
        return true;
    } catch (const std::exception& error) {
        reportStoppedException(what, error.what());
    } catch (...) {
        reportStoppedException(what, "an exception that is no std::exception");
    }
    return false;
}

// The same for a call with a result: its result, or fallback when it threw.
template <typename Result, typename Call>
Result resultStoppingExceptions(const char* what, Result fallback, Call&& call) noexcept {
    Result result = fallback;
    runStoppingExceptions(what, [&] { result = call(); });
    return result;
}

}  // namespace immersa

#endif
