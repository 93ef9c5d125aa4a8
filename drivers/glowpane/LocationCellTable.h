// Which window cells a location term of the MPEG-V location scheme lights: the room plan has
// three rows (back, midway, front) of three columns (left, centre, right); the vertical part of a
// term plays no part.
#ifndef GLOWPANE_LOCATIONCELLTABLE_H
#define GLOWPANE_LOCATIONCELLTABLE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace glowpane {

class LocationCellTable {
  public:
    // One key for each of the 96 terms: namespace, left-right, vertical and front-back part, each
    // part possibly ":*". ":left" and ":centerleft" are column 0, ":center" column 1,
    // ":centerright" and ":right" column 2; ":back" is row 0, ":midway" row 1, ":front" row 2;
    // ":*" selects all three. Cell index = row x 3 + column.
    LocationCellTable();

    // The cells of the term, or none when the term is not a key (compared exactly).
    std::vector<std::int32_t> lookup(const std::string& term) const;

  private:
    std::map<std::string, std::vector<std::int32_t>> cells_;
};

}  // namespace glowpane

#endif
