// Turns the effects of one kind (wind or vibration), in time order, into the pieces of that kind's
// intensity function. The effect analysis runs one builder per kind over the sorted effect list.
#ifndef IMMERSA_ANALYSIS_FUNCTIONBUILDER_H
#define IMMERSA_ANALYSIS_FUNCTIONBUILDER_H

#include "FunctionPiece.h"

#include <immersa/EffectEntry.h>

#include <utility>

namespace immersa {

// An effect with "activate" "true" starts a level, at once or with a fade over its "fade"
// seconds; one with "activate" "false" ends what is playing. A level still held after the last
// effect gives no piece: where it ends is unknown.
class FunctionBuilder {
  public:
    explicit FunctionBuilder(std::int32_t kind) : kind_(kind) {}

    // Effects of any other kind, and those whose "activate" is neither "true" nor "false", change
    // nothing.
    void addEffect(const EffectEntry& effect);

    const IntensityFunction& function() const { return function_; }
    IntensityFunction takeFunction() { return std::move(function_); }

  private:
    void start(double time, double level, double fade);
    void stop(double time);

    std::int32_t kind_;
    IntensityFunction function_;
    bool holding_ = false;  // a level without a fade is in force since mark_
    bool ramping_ = false;  // a fade ran, or runs, up to mark_
    double level_ = 0.0;
    double previousLevel_ = 0.0;  // where the next fade starts from
    double mark_ = 0.0;           // where the next piece starts
};

}  // namespace immersa

#endif
