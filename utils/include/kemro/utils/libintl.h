// A small reader of GNU MO message catalogues.
#pragma once

#include <kemro/utils/export.h>

#include <cstdio>

/// A small reader of message catalogues in the GNU MO format. It takes the languages from
/// `LANGUAGE` alone and knows no plural rules. Nothing is locked: no catalogue may be loaded or
/// closed while another thread translates.
///
/// On macOS, whose C library has no catalogues, the functions with standard names are also exported
/// under those names with C linkage.
namespace libintllite {

extern "C" {

/// Loads the first catalogue that can be read: `directory` itself as a file, then, for each
/// language, "<directory>/<language>/LC_MESSAGES/<domain>.mo". Gives 1 on success, else 0.
KEMRO_EXPORT int loadMessageCatalog(const char *domain, const char *directory);

/// Replaces the domain's catalogue by the one in `file`. Gives 1 on success, else 0. A file that is
/// refused, or that holds no messages, leaves the old catalogue in place.
KEMRO_EXPORT int loadMessageCatalogFile(const char *domain, std::FILE *file);

KEMRO_EXPORT void closeLoadedMessageCatalog(const char *domain);

/// Also forgets the default domain.
KEMRO_EXPORT void closeAllLoadedMessageCatalogs();

} // extern "C"

/// `loadMessageCatalog`: the catalogue is loaded at once.
KEMRO_EXPORT int bindtextdomain(const char *domain, const char *directory);

/// Does nothing and gives null: catalogues are used as they are stored.
KEMRO_EXPORT const char *bind_textdomain_codeset(const char *domain, const char *codeset);

/// Sets the default domain and gives the stored copy of its name. Null changes nothing and gives
/// null.
KEMRO_EXPORT const char *textdomain(const char *domain);

/// The translation, valid until its catalogue is closed or replaced, or else `message` itself.
/// A null domain means the default domain.
KEMRO_EXPORT const char *dgettext(const char *domain, const char *message);
KEMRO_EXPORT const char *gettext(const char *message);

/// Looks up `message` if `n` is 1 and `plural` otherwise, each as a plain message.
KEMRO_EXPORT const char *dngettext(const char *domain, const char *message, const char *plural,
                                   unsigned long n);
KEMRO_EXPORT const char *ngettext(const char *message, const char *plural, unsigned long n);

} // namespace libintllite
