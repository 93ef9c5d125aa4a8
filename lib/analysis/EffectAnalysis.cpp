// Effect analysis: builds the wind and vibration intensity functions of a description and writes
// their report; runEffectAnalysis is the whole job behind DebugImmersa::runEffectAnalysis.
#include "EffectAnalysis.h"

#include "FunctionBuilder.h"
#include "FunctionStatistics.h"

#include "description/SemReader.h"

#include <iostream>
#include <locale>
#include <sstream>

namespace immersa {

namespace {

void printPiece(const FunctionPiece& piece, std::ostream& out) {
    if (piece.constant) {
        out << piece.slope;
    } else {
        out << piece.slope << "*x" << (piece.intercept > 0 ? "+" : "") << piece.intercept;
    }
    out << " limits:" << piece.from << "<= x <" << piece.to << "\n";
}

void printFunctionReport(const char* heading, const IntensityFunction& function,
                         std::uint32_t duration, std::ostream& out) {
    out << heading << "\n";
    for (const FunctionPiece& piece : function) {
        printPiece(piece, out);
    }
    // "intesity" (sic) belongs to the fixed text of the report.
    out << "Average intesity: " << averageIntensity(function, duration) << "\n";
    const IntensityChanges changes = intensityChanges(function, duration);
    out << "changes: " << changes.count << "\n";
    out << "Average change in intensity: " << changes.average << "\n";
    out << "Peak Intensity: " << peakIntensity(function) << "\n";
}

}  // namespace

EffectAnalysis::EffectAnalysis(EffectList effects, std::uint32_t duration)
    : effects(std::move(effects)), duration(duration) {}

void EffectAnalysis::buildFunctions() {
    FunctionBuilder wind(EffectKind::Wind);
    FunctionBuilder vibration(EffectKind::Vibration);
    for (const auto& effect : effects) {
        wind.addEffect(*effect);
        vibration.addEffect(*effect);
    }
    windFunction = wind.takeFunction();
    vibrationFunction = vibration.takeFunction();
}

void EffectAnalysis::printReport(std::ostream& out) const {
    // A fresh stream has the default notation; the classic locale keeps a host's decimal comma or
    // digit grouping out of the numbers.
    std::ostringstream report;
    report.imbue(std::locale::classic());
    printFunctionReport("Wind function:", windFunction, duration, report);
    printFunctionReport("Vibration function:", vibrationFunction, duration, report);
    out << report.str();
}

void runEffectAnalysis(const char* path, unsigned int duration) {
    if (duration == 0) {
        std::cout << "Effect analysis: the duration must be greater than 0 seconds; no report for "
                  << (path == nullptr ? "(no path)" : path) << "\n"
                  << std::flush;
        return;
    }
    SemDocument doc;
    EffectAnalysis analysis(readSemFile(doc, path), duration);
    analysis.buildFunctions();
    analysis.printReport(std::cout);
    std::cout << std::flush;
}

}  // namespace immersa
