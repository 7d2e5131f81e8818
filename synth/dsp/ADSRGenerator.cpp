/*
 * Produces an attack-decay-sustain-release envelope one sample at a time. The setters turn times,
 * ratios and the sustain level into a coefficient and a base per stage, which Step applies as
 * output = coef * output + base until the stage's end level is reached. Each setter must therefore
 * recompute the pairs that depend on its value.
 */
#include "synth/dsp/ADSRGenerator.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinTargetRatio = 1e-9;
constexpr double kMaxCoefficient = 0.99999;

// exp(-ln(span) / time), limited so that a stage always moves.
double StageCoefficient(double time, double span) {
    if (!(time > 0.0)) return 0.0;
    double c = std::exp(-std::log(span) / time);
    if (std::isnan(c)) return 0.0;  // a span at or below 0 has no curve: end at once
    // A coefficient of 1 would make the stage's base 0 and freeze the output. Sustain 1 leads
    // here, since the decay span is then 1.
    return c >= 1.0 ? kMaxCoefficient : c;
}

}  // namespace

double ADSRAttackCoefficient(double time, double ratio) {
    // The span is the distance to the target at the stage's start over that at its end. With ratio
    // 0.3 the attack aims at 1.3, so the distance shrinks from 1.3 to 0.3 and the span is about
    // 4.33.
    return StageCoefficient(time, (1.0 + ratio) / ratio);
}

double ADSRDecayCoefficient(double time, double sustain, double ratio) {
    return StageCoefficient(time, (1.0 - std::min(sustain, 1.0) + ratio) / ratio);
}

double ADSRReleaseCoefficient(double time, double level, double ratio) {
    double from = level >= 1.0 ? 0.999 : level;
    return StageCoefficient(time, (from + ratio) / ratio);
}

void ADSRGenerator::UpdateAttack() {
    attackCoef_ = ADSRAttackCoefficient(attackTime_, attackRatio_);
    attackBase_ = (1.0 - attackCoef_) * (1.0 + attackRatio_);
}

void ADSRGenerator::UpdateDecay() {
    decayCoef_ = ADSRDecayCoefficient(decayTime_, sustainLevel_, decayRatio_);
    decayBase_ = (sustainLevel_ - decayRatio_) * (1.0 - decayCoef_);
}

void ADSRGenerator::UpdateRelease(double level) {
    releaseCoef_ = ADSRReleaseCoefficient(releaseTime_, level, releaseRatio_);
    releaseBase_ = (releaseCoef_ - 1.0) * releaseRatio_;
}

void ADSRGenerator::SetAttackTime(double samples) {
    attackTime_ = samples;
    UpdateAttack();
}

void ADSRGenerator::SetDecayTime(double samples) {
    decayTime_ = samples;
    UpdateDecay();
}

void ADSRGenerator::SetReleaseTime(double samples) {
    releaseTime_ = samples;
    UpdateRelease(sustainLevel_);
}

void ADSRGenerator::SetSustainLevel(double level) {
    sustainLevel_ = level;
    UpdateDecay();
    UpdateRelease(sustainLevel_);
}

void ADSRGenerator::SetAttackTargetRatio(double ratio) {
    // The ratio is a divisor, and a target exactly at the end level would only be approached, so
    // it is kept above 0.
    attackRatio_ = std::max(ratio, kMinTargetRatio);
    UpdateAttack();
}

void ADSRGenerator::SetDecayTargetRatio(double ratio) {
    decayRatio_ = std::max(ratio, kMinTargetRatio);
    UpdateDecay();
}

void ADSRGenerator::SetReleaseTargetRatio(double ratio) {
    releaseRatio_ = std::max(ratio, kMinTargetRatio);
    UpdateRelease(sustainLevel_);
}

void ADSRGenerator::PrepareRelease() {
    UpdateRelease(output_);
}

void ADSRGenerator::NoteOff() {
    // A second note-off during the release is ignored; recomputing from the fallen output would
    // stretch the release.
    if (stage_ == kAttack || stage_ == kDecay || stage_ == kSustain) {
        PrepareRelease();
        stage_ = kRelease;
    }
}

double ADSRGenerator::Step() {
    switch (stage_) {
        case kAttack:
            output_ = attackCoef_ * output_ + attackBase_;
            if (output_ >= 1.0) {
                // Setting the exact level keeps the overshoot out of the decay.
                output_ = 1.0;
                stage_ = kDecay;
            }
            break;
        case kDecay:
            output_ = decayCoef_ * output_ + decayBase_;
            if (output_ <= sustainLevel_) {
                output_ = sustainLevel_;
                stage_ = kSustain;
            }
            break;
        case kRelease:
            output_ = releaseCoef_ * output_ + releaseBase_;
            if (output_ <= 0.0) {
                output_ = 0.0;
                stage_ = kIdle;
            }
            break;
        default:
            break;
    }
    return output_;
}
