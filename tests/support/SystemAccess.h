// The few operating-system calls the shared test helpers make, one backend per system (posix/,
// win32/): temporary folders, environment changes, and the path a Linux helper program sees.
#ifndef IMMERSA_TESTS_SUPPORT_SYSTEMACCESS_H
#define IMMERSA_TESTS_SUPPORT_SYSTEMACCESS_H

#include <cstddef>
#include <string>

namespace immersa::test {

// Creates a fresh, empty folder for one test and returns its path. Throws when it cannot.
std::string makeTempFolder();

// Sets the environment variable name to value, or removes it when value is null.
void setEnvironment(const char* name, const std::string* value);

// The path under which a Linux helper program (a Python server, openssl, nginx) finds the file at
// path. The same path on Linux; under Wine the Unix path of the Windows one.
std::string helperPath(const std::string& path);

// The full path of the Linux program name in the system folders (nginx lives in /usr/sbin, often
// not on PATH); name itself when none has it.
std::string helperProgram(const std::string& name);

// The name HTTPS tests reach the local TLS server under (its certificate names 127.0.0.1 and
// localhost): 127.0.0.1 on Linux; localhost under Wine, whose certificate check matches DNS names
// only.
const char* tlsServerName();

// The error numbers the HTTPS stack reports for a refused connection, for a server certificate
// from a CA nobody trusts, and for a bound that ran out.
long httpsRefusedCode();
long httpsUntrustedCode();
long httpsTimeoutCode();

// The bytes the C runtime's heap has handed out and not taken back; 0 when the allocator cannot
// tell (a sanitizer's).
std::size_t heapBytesInUse();

// The processor count as the system reports it to the library: on Windows the whole machine's
// (GetSystemInfo), which a restricted affinity does not lower, unlike the C++ runtime's count.
unsigned processorsTheSystemReports();

}  // namespace immersa::test

#endif
