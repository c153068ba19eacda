// Defines the log category "key_trace".

#include "keytrace.h"

namespace kemro {

KEMRO_DEFINE_LOG_CATEGORY(keyTrace, "key_trace")

} // namespace kemro
