// Naming the request bounds in reasons.
#include "HttpDeadlines.h"

namespace immersa {

std::string durationText(int milliseconds) {
    if (milliseconds % 1000 == 0) {
        return std::to_string(milliseconds / 1000) + " s";
    }
    return std::to_string(milliseconds) + " ms";
}

}  // namespace immersa
