#pragma once
// The registry's entries for two effects that reshape the spectrum by one formula per
// partial (UIPWM, UIInharmonicity: the generated panel dressed by them): the pulse-width
// weighting, its type and duty cycle, and the stretch amount, or the piano's own for the
// note played. Each is a column of its generated controls; PWM's type comes first as
// buttons, and Inharmonicity's check box hands the amount to the piano model, which
// disables the amount's row. The pitch bend is its table alone.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

class UIPartialProcessor;

void DressPWM(UIPartialProcessor& panel);
void DressInharmonicity(UIPartialProcessor& panel);
