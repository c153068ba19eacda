#pragma once

#include <kemro/testing/tempdir.h>

#include <string>

namespace kemro::test {

/// A scratch locale directory whose catalogues are compiled by `msgfmt`.
class LocaleDir : public TempDir {
public:
    /// Compiles .po entries, to which it adds a header, and returns the path of the catalogue.
    std::string add(const std::string &language, const std::string &domain,
                    const std::string &entries, const std::string &msgfmtOptions = "") const;

    /// Makes the C library translate too, which it does only in a locale other than "C".
    bool enableSystemTranslations() const;
};

/// One .po entry. The texts must need no escaping.
std::string poEntry(const std::string &message, const std::string &translation,
                    const std::string &context = "");

} // namespace kemro::test
