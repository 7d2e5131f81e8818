#pragma once

// Attack-decay-sustain-release envelope. Each stage is a one-pole approach to a
// target beyond the stage's end level, so it ends after its time with a finite
// slope. Times are in samples; the target ratios set how curved each stage is.

#include <cstdint>

// One-pole coefficients of the three stages (0 for a time not above 0).
double ADSRAttackCoefficient(double time, double ratio);
double ADSRDecayCoefficient(double time, double sustain, double ratio);
double ADSRReleaseCoefficient(double time, double level, double ratio);

class ADSRGenerator {
public:
    enum Stage : int32_t { kIdle = 0, kAttack = 1, kDecay = 2, kSustain = 3, kRelease = 4 };

    ADSRGenerator() = default;
    ~ADSRGenerator() = default;

    void SetAttackTime(double samples);
    void SetDecayTime(double samples);
    void SetReleaseTime(double samples);
    void SetSustainLevel(double level);
    void SetAttackTargetRatio(double ratio);
    void SetDecayTargetRatio(double ratio);
    void SetReleaseTargetRatio(double ratio);
    // Recomputes the release from the current output instead of the sustain level.
    void PrepareRelease();

    // Note-on: attack from the current output.
    void NoteOn() { stage_ = kAttack; }
    // Note-off: release from wherever the envelope is now.
    void NoteOff();
    // Advances one sample and returns the new output.
    double Step();

    int32_t GetStage() const { return stage_; }
    void SetStage(int32_t stage) { stage_ = stage; }
    double GetOutput() const { return output_; }
    void SetOutput(double output) { output_ = output; }

    double GetAttackTime() const { return attackTime_; }
    double GetDecayTime() const { return decayTime_; }
    double GetReleaseTime() const { return releaseTime_; }
    double GetSustainLevel() const { return sustainLevel_; }
    double GetAttackCoefficient() const { return attackCoef_; }
    double GetDecayCoefficient() const { return decayCoef_; }
    double GetReleaseCoefficient() const { return releaseCoef_; }
    double GetAttackBase() const { return attackBase_; }
    double GetDecayBase() const { return decayBase_; }
    double GetReleaseBase() const { return releaseBase_; }
    double GetAttackTargetRatio() const { return attackRatio_; }
    double GetDecayTargetRatio() const { return decayRatio_; }
    double GetReleaseTargetRatio() const { return releaseRatio_; }

private:
    void UpdateAttack();
    void UpdateDecay();
    void UpdateRelease(double level);

    int32_t stage_ = kIdle;
    double output_ = 0.0;
    double attackTime_ = 0.0;
    double decayTime_ = 0.0;
    double releaseTime_ = 0.0;
    double attackCoef_ = 0.0;
    double decayCoef_ = 0.0;
    double releaseCoef_ = 0.0;
    double sustainLevel_ = 0.8;
    double attackRatio_ = 0.3;
    double decayRatio_ = 0.0001;
    double releaseRatio_ = 0.0001;
    double attackBase_ = 1.3;
    double decayBase_ = 0.7999;
    double releaseBase_ = -0.0001;
};
