// Mistakes as people make them in the tools they edit and export with,
// written from those tools' habits rather than from any model the checker
// has of mistakes.
#pragma once

#include "pack.h"

namespace oracle {

Source SeveralMistakes(Rng& rng);
Source EditorCommand(Rng& rng);
Source Exported(Rng& rng);
Source ListPrefix(Rng& rng);
Source Keyboard(Rng& rng);
Source ControlBytes(Rng& rng);
Source LinesMissing(Rng& rng);
Source ManyJoined(Rng& rng);

}  // namespace oracle
