// Journal lines appended one writer at a time. Appending is no single step here (the C runtime,
// and Wine even for an append-only handle, finds the end and then writes), so two drivers of one
// process writing at once would overwrite each other's lines: a named mutex, which every driver
// module of the process opens by the same name, takes turns.
#include "../ProbeJournal.h"

#include <windows.h>

void appendToJournal(const char* path, const std::string& text) {
    static HANDLE turn = CreateMutexW(nullptr, FALSE, L"Local\\immersa-probe-journal");
    if (turn != nullptr) {
        WaitForSingleObject(turn, INFINITE);
    }
    HANDLE file =
        CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }
    if (turn != nullptr) {
        ReleaseMutex(turn);
    }
}
