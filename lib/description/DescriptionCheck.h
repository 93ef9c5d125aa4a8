// The description checker: every problem an author can mend in a description, each with its line
// and a plain sentence, found before anything plays. It watches a read of the SEM reader (so it
// sees the document exactly as a load does) and compares the attributes with the vocabulary.
// Tool (`immersa check`) -> inspection interface -> here -> SEM reader.
#ifndef IMMERSA_DESCRIPTION_DESCRIPTIONCHECK_H
#define IMMERSA_DESCRIPTION_DESCRIPTIONCHECK_H

#include "SemReadObserver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace immersa {

struct CheckProblem {
    int line = 0;  // 0 when the problem belongs to no line (the file cannot be opened)
    std::string message;
};

struct CheckResult {
    // The whole document was read: it parsed to its end and its time scale holds.
    bool parsed = false;
    std::size_t effects = 0;
    // In line order; problems of one line in the order they were found.
    std::vector<CheckProblem> problems;
};

// Checks what an SEM read shows it. videoLength in seconds, or below 0 when unknown.
class DescriptionChecker : public SemReadObserver {
  public:
    explicit DescriptionChecker(double videoLength) : videoLength_(videoLength) {}

    void startTag(int line, std::string_view tagText, std::string_view element,
                  const SemAttribute* attributes, std::size_t declarations, std::size_t count,
                  const EffectEntry* effect) override;
    void problem(int line, std::string_view message) override;
    void finished(bool parsed) override;

    // The result, sorted by line; once.
    CheckResult take();

  private:
    void checkDocument(const SemAttribute* attributes, std::size_t count);
    void checkGroup(const SemAttribute* attributes, std::size_t count);
    void checkEffect(int line, const SemAttribute* attributes, std::size_t count,
                     const EffectEntry& effect);
    void add(int line, std::string message);
    // The line of attribute i of the tag being checked (its line when it cannot be told).
    int lineOf(std::size_t attribute) const;

    // Per attribute of the tag being checked (declarations left out), the line it stands on.
    std::vector<int> attributeLines_;
    double videoLength_;
    bool parseProblem_ = false;
    CheckResult result_;
};

// An SEM file, or an SEM document in memory (a download), read as a load reads it.
CheckResult checkSemFile(const char* path, double videoLength);
CheckResult checkSemBuffer(std::string buffer, double videoLength);
// A pre-loader file: its "PTS=" lines and its "TICKS=#RRGGBB" lines.
CheckResult checkPreloadFile(const char* path, double videoLength);

}  // namespace immersa

#endif
