// Which client programs start with preedit off.
#pragma once

#include <string>

namespace kemro {

/// Whether a client program starts with preedit off: its whole name matches one of the
/// patterns of `KEMRO_NO_PREEDIT_APPS`, read once per process.
bool isNoPreeditProgram(const std::string &program);

} // namespace kemro
