// The builder of one kind's intensity function: a small state machine over held levels and fades.
#include "FunctionBuilder.h"

#include "AttributeNumber.h"

namespace immersa {

void FunctionBuilder::addEffect(const EffectEntry& effect) {
    if (effect.kind != kind_) {
        return;
    }
    const std::string activate = effect.getAttribute("activate");
    if (activate == "true") {
        start(effect.time, readAttributeNumber(effect.getAttribute("intensity-value")) / 100.0,
              readAttributeNumber(effect.getAttribute("fade")));
    } else if (activate == "false") {
        stop(effect.time);
    }
}

void FunctionBuilder::start(double time, double level, double fade) {
    if (fade > 0) {
        if (holding_) {
            function_.push_back(constantPiece(level_, mark_, time));
            previousLevel_ = level_;
        }
        // The level the last fade reached stays in force from its end until now.
        if (ramping_ && mark_ < time) {
            function_.push_back(constantPiece(previousLevel_, mark_, time));
        }
        level_ = level;
        holding_ = false;
        mark_ = time + fade;
        // A fade that begins while another still runs starts from the level that one aims at and
        // overlaps its end.
        function_.push_back(linearPiece(previousLevel_, level_, time, mark_));
        ramping_ = true;
        previousLevel_ = level_;
        return;
    }
    if (holding_) {
        function_.push_back(constantPiece(level_, mark_, time));
    }
    if (ramping_ && mark_ < time) {
        function_.push_back(constantPiece(previousLevel_, mark_, time));
    }
    mark_ = time;
    holding_ = true;
    level_ = level;
    ramping_ = false;
}

void FunctionBuilder::stop(double time) {
    if (ramping_) {
        holding_ = false;
        // A fade still running at the stop keeps its whole piece.
        if (mark_ < time) {
            function_.push_back(constantPiece(previousLevel_, mark_, time));
        }
        ramping_ = false;
        // Unlike after a held level, the next fade starts from the level this one reached.
        previousLevel_ = level_;
    }
    if (holding_) {
        function_.push_back(constantPiece(level_, mark_, time));
        mark_ = time;
        previousLevel_ = 0.0;
        holding_ = false;
        ramping_ = false;
    }
}

}  // namespace immersa
