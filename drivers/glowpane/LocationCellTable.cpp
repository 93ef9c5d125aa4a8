// The location term to cell table, built from the shared location constants.
#include "LocationCellTable.h"

#include <immersa/ClassificationSchemes.h>

namespace glowpane {

namespace {

struct Part {
    const std::string& text;
    std::vector<int> positions;  // columns or rows
};

}  // namespace

LocationCellTable::LocationCellTable() {
    using CS = ClassificationSchemes;
    const Part leftRight[] = {{CS::left, {0}},   {CS::centerLeft, {0}},
                              {CS::center, {1}}, {CS::centerRight, {2}},
                              {CS::right, {2}},  {CS::anyPosition, {0, 1, 2}}};
    const std::string* vertical[] = {&CS::bottom, &CS::middle, &CS::top, &CS::anyPosition};
    const Part frontBack[] = {
        {CS::back, {0}}, {CS::midway, {1}}, {CS::front, {2}}, {CS::anyPosition, {0, 1, 2}}};
    for (const Part& x : leftRight) {
        for (const std::string* y : vertical) {
            for (const Part& z : frontBack) {
                std::vector<std::int32_t>& cells = cells_[CS::locationTerm(x.text, *y, z.text)];
                for (int row : z.positions) {
                    for (int column : x.positions) {
                        cells.push_back(row * 3 + column);
                    }
                }
            }
        }
    }
}

std::vector<std::int32_t> LocationCellTable::lookup(const std::string& term) const {
    const auto found = cells_.find(term);
    return found == cells_.end() ? std::vector<std::int32_t>() : found->second;
}

}  // namespace glowpane
