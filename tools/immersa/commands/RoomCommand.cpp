// `immersa room`: the patch read as the plug-in reads it, the description through the library's
// reader, then the check's findings or the device test's sequence.
#include "commands/RoomCommand.h"

#include "commands/CommandLine.h"
#include "platform/StopSignals.h"
#include "room/DeviceTest.h"
#include "room/RoomCheck.h"
#include "text/NumberText.h"

#include "PatchReader.h"

#include <immersa/Inspection.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>

namespace immersa::tool {

const char* const kRoomUsage =
    "usage: immersa room check [--json] PATCH [DESCRIPTION]\n"
    "       immersa room test [--step SECONDS] [--hold] PATCH [DEVICE...]\n"
    "  check  the patch's mistakes (as the room plug-in reports them); with an SEM description\n"
    "         also the effects that reach no device (by kind and location), the devices no\n"
    "         effect reaches, devices driven by overlapping effects and the busiest moments.\n"
    "         Exit 0 clean, 1 with findings, 2 bad arguments. --json writes one JSON object.\n"
    "  test   through the patch's real outputs, one device after another (all, or those named):\n"
    "         each light red, green, blue and white, each level device 50 % and 100 %, each\n"
    "         relay on (its safety limits hold), --step SECONDS each (1). --hold leaves the one\n"
    "         named device in its last state until Enter. Every device is off at the end and\n"
    "         on Ctrl-C.\n";

namespace {

using nlohmann::json;

std::vector<EffectEntry> readEffects(const std::string& path) {
    std::vector<EffectEntry> entries;
    for (const InspectedEffect& inspected : inspectSemFile(path).effects) {
        EffectEntry entry;
        entry.kind = inspected.kind;
        entry.time = inspected.time;
        entry.attributes = inspected.attributes;
        entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const EffectEntry& a, const EffectEntry& b) { return a.time < b.time; });
    return entries;
}

std::string seconds(double value) {
    return fixedDecimal(value, 1) + " s";
}

int runCheck(const Arguments& parsed, std::ostream& out) {
    const bool asJson = parsed.has("--json");
    json report = json::object();
    std::vector<std::string> lines;
    room::Patch patch;
    std::string error;
    bool findings = false;
    if (!room::readPatchFile(parsed.positional[0], patch, error)) {
        report["patch"] = error;
        lines.push_back("patch: " + error);
        findings = true;
    } else if (parsed.positional.size() == 2) {
        const std::string& path = parsed.positional[1];
        std::vector<EffectEntry> entries = readEffects(path);
        std::vector<EffectEntry*> effects;
        for (EffectEntry& entry : entries) {
            effects.push_back(&entry);
        }
        if (effects.empty()) {
            report["description"] = "no effects could be read from " + path;
            lines.push_back("description: no effects could be read from " + path);
            findings = true;
        } else {
            const RoomFindings found = checkRoom(patch, effects);
            findings = !found.clean();
            report["unreached"] = json::array();
            for (const UnreachedEffects& group : found.unreached) {
                report["unreached"].push_back({{"kind", group.kind},
                                               {"location", group.location},
                                               {"count", group.count},
                                               {"first", group.firstTime}});
                lines.push_back("reaches no device: " + std::to_string(group.count) + " " +
                                group.kind + " effect" + (group.count == 1 ? "" : "s") + " at " +
                                group.location + " (first at " + seconds(group.firstTime) + ")");
            }
            report["idle"] = found.idleFixtures;
            for (const std::string& name : found.idleFixtures) {
                lines.push_back("no effect reaches: " + name);
            }
            report["overlaps"] = json::array();
            for (const OverlappingEffects& overlap : found.overlaps) {
                report["overlaps"].push_back({{"device", overlap.fixture},
                                              {"first", overlap.first},
                                              {"firstTime", overlap.firstTime},
                                              {"second", overlap.second},
                                              {"secondTime", overlap.secondTime}});
                lines.push_back("overlapping effects on " + overlap.fixture + ": " + overlap.first +
                                " at " + seconds(overlap.firstTime) + " still runs when " +
                                overlap.second + " starts at " + seconds(overlap.secondTime));
            }
            report["busiest"] = json::array();
            for (const BusyMoment& moment : found.busiest) {
                report["busiest"].push_back({{"from", moment.from}, {"starts", moment.starts}});
                lines.push_back("busy: " + std::to_string(moment.starts) + " effect starts from " +
                                seconds(moment.from) + " to " + seconds(moment.from + 1.0));
            }
        }
    }
    report["clean"] = !findings;
    if (asJson) {
        out << report.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    } else {
        for (const std::string& line : lines) {
            out << line << "\n";
        }
        out << (findings ? "findings: see above\n" : "clean\n");
    }
    return findings ? kExitNothingRead : kExitSuccess;
}

int runTest(const Arguments& parsed, std::ostream& out, std::ostream& err) {
    double step = 1.0;
    if (parsed.has("--step")) {
        if (!readDecimal(parsed.options.at("--step"), step) || !(step > 0.0 && step <= 60.0)) {
            err << "immersa room test: --step needs seconds above 0 and at most 60\n" << kRoomUsage;
            return kExitUsage;
        }
    }
    room::Patch patch;
    std::string error;
    if (!room::readPatchFile(parsed.positional[0], patch, error)) {
        err << "immersa room test: " << error << "\n";
        return kExitNothingRead;
    }
    std::vector<std::size_t> fixtures;
    for (std::size_t i = 1; i < parsed.positional.size(); ++i) {
        const auto found = std::find_if(
            patch.fixtures.begin(), patch.fixtures.end(),
            [&](const room::Fixture& fixture) { return fixture.name == parsed.positional[i]; });
        if (found == patch.fixtures.end()) {
            err << "immersa room test: the patch has no device called " << parsed.positional[i]
                << "\n";
            return kExitUsage;
        }
        fixtures.push_back(static_cast<std::size_t>(found - patch.fixtures.begin()));
    }
    if (parsed.positional.size() == 1) {
        for (std::size_t i = 0; i < patch.fixtures.size(); ++i) {
            fixtures.push_back(i);
        }
    }
    if (parsed.has("--hold") && fixtures.size() != 1) {
        err << "immersa room test: --hold holds one device: name it\n" << kRoomUsage;
        return kExitUsage;
    }
    const platform::StopSignals stops;
    DeviceTestRun run;
    run.stepSeconds = step;
    run.stopRequested = [&stops] { return stops.requested().load(); };
    if (parsed.has("--hold")) {
        run.waitWhileHeld = [&out] {
            out << "held: press Enter to switch it off" << std::endl;
            std::string line;
            std::getline(std::cin, line);  // Ctrl-C interrupts it too (no SA_RESTART)
        };
    }
    if (!runDeviceTest(patch, parsed.positional[0], deviceTestSteps(patch, fixtures), run, out,
                       error)) {
        err << "immersa room test: " << error << "\n";
        return kExitNothingRead;
    }
    return kExitSuccess;
}

}  // namespace

int runRoom(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || (args[0] != "check" && args[0] != "test")) {
        err << "immersa room: "
            << (args.empty() ? "no room command given" : "unknown room command " + args[0]) << "\n"
            << kRoomUsage;
        return kExitUsage;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    Arguments parsed;
    const bool check = args[0] == "check";
    std::string problem = check
                              ? parseArguments(rest, {{"--json", false}}, parsed)
                              : parseArguments(rest, {{"--step", true}, {"--hold", false}}, parsed);
    if (problem.empty() && parsed.positional.empty()) {
        problem = "no PATCH given";
    } else if (problem.empty() && check && parsed.positional.size() > 2) {
        problem = "check takes a PATCH and at most one DESCRIPTION";
    }
    if (!problem.empty()) {
        err << "immersa room " << args[0] << ": " << problem << "\n" << kRoomUsage;
        return kExitUsage;
    }
    return check ? runCheck(parsed, out) : runTest(parsed, out, err);
}

}  // namespace immersa::tool
