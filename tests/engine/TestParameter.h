#pragma once
// A plain 0..1 level, for tests that need some parameter and do not care which.

#include "engine/model/ParameterDescription.h"

inline constexpr ParameterDescription kTestLevel = {.name = "Level",
                                                    .format = "%.2f",
                                                    .min = 0.0f,
                                                    .max = 1.0f,
                                                    .step = 0.01f,
                                                    .coarseStep = 0.1f,
                                                    .defaultValue = 0.5f};
