// The builder of an intensity function: which pieces held levels, fades and stops give.
#include "analysis/FunctionBuilder.h"

#include <gtest/gtest.h>

#include <optional>

namespace immersa {
namespace {

struct Effect {
    double time;
    const char* activate;
    std::optional<const char*> intensity = std::nullopt;
    std::optional<const char*> fade = std::nullopt;
    std::int32_t kind = EffectKind::Wind;
};

// What a piece is, in the terms the report prints it in.
struct Piece {
    bool constant;
    double slope;  // the level of a constant piece
    double intercept;
    double from;
    double to;
    double startLevel = 0.0;  // linear pieces only
};

Piece held(double level, double from, double to) {
    return {true, level, 0.0, from, to};
}

Piece fade(double slope, double intercept, double from, double to, double startLevel) {
    return {false, slope, intercept, from, to, startLevel};
}

IntensityFunction build(std::int32_t kind, const std::vector<Effect>& effects) {
    FunctionBuilder builder(kind);
    for (const Effect& e : effects) {
        EffectEntry entry;
        entry.kind = e.kind;
        entry.time = e.time;
        entry.setAttribute("activate", e.activate);
        if (e.intensity) {
            entry.setAttribute("intensity-value", *e.intensity);
        }
        if (e.fade) {
            entry.setAttribute("fade", *e.fade);
        }
        builder.addEffect(entry);
    }
    return builder.takeFunction();
}

void expectPieces(const IntensityFunction& function, const std::vector<Piece>& expected,
                  const std::string& name) {
    ASSERT_EQ(function.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const FunctionPiece& got = function[i];
        const Piece& want = expected[i];
        SCOPED_TRACE(name + ", piece " + std::to_string(i));
        EXPECT_EQ(got.constant, want.constant);
        EXPECT_NEAR(got.slope, want.slope, 1e-12);
        EXPECT_NEAR(got.intercept, want.intercept, 1e-12);
        EXPECT_EQ(got.from, want.from);
        EXPECT_EQ(got.to, want.to);
        if (!want.constant) {
            EXPECT_EQ(got.startTime, want.from);
            EXPECT_NEAR(got.startLevel, want.startLevel, 1e-12);
        }
    }
}

TEST(FunctionBuilder, TurnsLevelsFadesAndStopsIntoPieces) {
    struct Case {
        const char* name;
        std::vector<Effect> effects;
        std::vector<Piece> pieces;
    };
    const Case cases[] = {
        {"a held level ends at the stop", {{2, "true", "50"}, {4, "false"}}, {held(0.5, 2, 4)}},
        {"a new level ends the one before",
         {{0, "true", "50"}, {2, "true", "51"}, {4, "false"}},
         {held(0.5, 0, 2), held(0.51, 2, 4)}},
        {"the level a fade reaches holds until the stop",
         {{0, "true", "100", "2"}, {5, "false"}},
         {fade(0.5, 0, 0, 2, 0), held(1, 2, 5)}},
        {"a fade that starts later has a negative intercept",
         {{1, "true", "100", "2"}, {4, "false"}},
         {fade(0.5, -0.5, 1, 3, 0), held(1, 3, 4)}},
        {"a stop during a fade keeps the whole fade",
         {{0, "true", "100", "4"}, {2, "false"}},
         {fade(0.25, 0, 0, 4, 0)}},
        {"a fade during a fade starts from the level the first aims at and overlaps it",
         {{0, "true", "100", "4"}, {2, "true", "20", "2"}, {6, "false"}},
         {fade(0.25, 0, 0, 4, 0), fade(-0.4, 1.8, 2, 4, 1), held(0.2, 4, 6)}},
        {"a fade from a held level starts at that level",
         {{0, "true", "100"}, {2, "true", "0", "2"}, {6, "false"}},
         {held(1, 0, 2), fade(-0.5, 2, 2, 4, 1), held(0, 4, 6)}},
        {"after a held level stops, the next fade starts from silence",
         {{0, "true", "50"}, {2, "false"}, {3, "true", "100", "1"}, {5, "false"}},
         {held(0.5, 0, 2), fade(1, -3, 3, 4, 0), held(1, 4, 5)}},
        {"a level still held at the end gives no piece",
         {{0, "true", "50"}, {2, "true", "80"}},
         {held(0.5, 0, 2)}},
        {"other kinds and other activate values change nothing",
         {{0, "true", "50", std::nullopt, EffectKind::Vibration},
          {1, "yes", "80"},
          {1, "true", "100", std::nullopt, EffectKind::Light},
          {2, "true", "50"},
          {3, ""},
          {4, "false"}},
         {held(0.5, 2, 4)}},
        {"numbers read like atof, a missing one as 0",
         {{0, "true", " +50.5 %", "none"}, {1, "true", "+-50"}, {2, "true"}, {3, "false"}},
         {held(0.505, 0, 1), held(0, 1, 2), held(0, 2, 3)}},
        {"a stop with nothing playing gives nothing", {{1, "false"}, {2, "false"}}, {}},
    };
    for (const Case& c : cases) {
        expectPieces(build(EffectKind::Wind, c.effects), c.pieces, c.name);
    }
}

TEST(FunctionBuilder, EachKindTakesOnlyItsOwnEffects) {
    const std::vector<Effect> effects = {
        {0, "true", "30"},
        {1, "true", "60", std::nullopt, EffectKind::Vibration},
        {2, "false"},
        {3, "false", std::nullopt, std::nullopt, EffectKind::Vibration},
    };
    expectPieces(build(EffectKind::Wind, effects), {held(0.3, 0, 2)}, "wind");
    expectPieces(build(EffectKind::Vibration, effects), {held(0.6, 1, 3)}, "vibration");
}

}  // namespace
}  // namespace immersa
