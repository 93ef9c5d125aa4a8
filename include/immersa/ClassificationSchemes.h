// The terms of the MPEG-V location classification scheme (ISO/IEC 23005-6), by which effects and
// colour messages say where they act. Compiled into the library and into every plug-in, so that
// both build and compare terms from the same constants.
#ifndef IMMERSA_CLASSIFICATIONSCHEMES_H
#define IMMERSA_CLASSIFICATIONSCHEMES_H

#include <string>

// A location term is the namespace, then one left-right, one vertical and one front-back part, in
// that order, each part possibly anyPosition. Every part carries its leading colon and the
// namespace none at its end, so terms are plain concatenations. Terms are compared as whole
// strings, exactly and case-sensitively.
struct ClassificationSchemes {
    static inline const std::string locationNamespace = "urn:mpeg:mpeg-v:01-SI-LocationCS-NS";

    // left-right
    static inline const std::string left = ":left";
    static inline const std::string centerLeft = ":centerleft";
    static inline const std::string center = ":center";
    static inline const std::string centerRight = ":centerright";
    static inline const std::string right = ":right";

    // vertical
    static inline const std::string bottom = ":bottom";
    static inline const std::string middle = ":middle";
    static inline const std::string top = ":top";

    // front-back
    static inline const std::string back = ":back";
    static inline const std::string midway = ":midway";
    static inline const std::string front = ":front";

    // any position on one axis; directly after the namespace it denotes every location at once
    static inline const std::string anyPosition = ":*";

    static std::string locationTerm(const std::string& leftRight, const std::string& vertical,
                                    const std::string& frontBack) {
        return locationNamespace + leftRight + vertical + frontBack;
    }

    // Differs from locationTerm(anyPosition, anyPosition, anyPosition), which names one position.
    static std::string everyLocation() { return locationNamespace + anyPosition; }
};

#endif
