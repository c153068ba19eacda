// Translating messages in the framework's and the addons' message domains.
#pragma once

#include <kemro/utils/export.h>

#include <string>

// A message without a translation comes back as it is; the C string forms then return their
// argument. Lookups take no lock, so translate on one thread only.
namespace kemro {

/// The message domain of the framework's own texts.
inline constexpr const char *frameworkDomain = "kemro5";

/// Loads the catalogue of a domain from a locale directory, the built-in one if it is null.
/// Only the first registration of a domain counts, and translating in a domain registers it.
KEMRO_EXPORT void registerDomain(const char *domain, const char *directory);

KEMRO_EXPORT const char *translateDomain(const char *domain, const char *message);
KEMRO_EXPORT std::string translateDomain(const char *domain, const std::string &message);

KEMRO_EXPORT const char *translateDomainCtx(const char *domain, const char *context,
                                            const char *message);
KEMRO_EXPORT std::string translateDomainCtx(const char *domain, const char *context,
                                            const std::string &message);

/// The same in the default domain, which `libintllite::textdomain` sets.
KEMRO_EXPORT const char *translate(const char *message);
KEMRO_EXPORT std::string translate(const std::string &message);

KEMRO_EXPORT const char *translateCtx(const char *context, const char *message);
KEMRO_EXPORT std::string translateCtx(const char *context, const std::string &message);

} // namespace kemro
