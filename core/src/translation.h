// The core's own messages, translated in the framework's domain.
#pragma once

#include <kemro/utils/i18n.h>

#include <string>

namespace kemro {

inline std::string tr(const char *message) { return translateDomain(frameworkDomain, message); }

} // namespace kemro
