// Journal lines appended through stdio in append mode: each write goes to the end at once.
#include "../ProbeJournal.h"

void appendToJournal(const char* path, const std::string& text) {
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
}
