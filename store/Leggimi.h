// The explanation of "Su misura" for a parent: the text the package installs as LEGGIMI,
// built into the program so that the progress window's "Che cos'è?" shows the same words.
#pragma once

#include <string>

namespace Numerella {

// The text, UTF-8; empty only if the program was built without it.
std::string SpiegazioneSuMisura();

}  // namespace Numerella
