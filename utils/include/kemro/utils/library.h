// Library, a dynamic library loaded with hints, and its symbols.
#pragma once

#include <kemro/utils/export.h>
#include <kemro/utils/flags.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kemro {

enum class LibraryLoadHint : std::uint32_t {
    /// Binds every symbol while loading instead of on first use.
    ResolveAllSymbols = 0x1,
    /// Keeps the library mapped after its last handle is closed.
    PreventUnload = 0x2,
    /// Offers the library's symbols to libraries loaded later.
    ExportExternalSymbols = 0x4,
    /// Ignored; see `Library::isNewNamespaceSupported`.
    NewNamespace = 0x8,
};

class LibraryPrivate;

/// A dynamic library. Failures give false or null, and `error()` describes the latest one.
/// A moved-from object may only be destroyed or assigned to.
class KEMRO_EXPORT Library {
public:
    /// Loads nothing yet. The empty path names the main program.
    explicit Library(std::string path = {});
    virtual ~Library();

    Library(Library &&other) noexcept;
    Library &operator=(Library &&other) noexcept;

    bool load(Flags<LibraryLoadHint> hints = {});
    bool loaded() const;
    bool unload();

    /// The address of a symbol of the loaded library.
    void *resolve(const char *name);

    /// Calls `parser` with the address of the data that follows `magic`, and tells whether it did.
    /// A loaded library must have the magic at the symbol `slot`; otherwise the file is searched
    /// for its last occurrence, without running any of the library's code.
    bool findData(const char *slot, const char *magic, std::size_t magicLength,
                  const std::function<void(const char *data)> &parser);

    std::string error() const;
    const std::string &path() const;

    static bool isNewNamespaceSupported();

private:
    std::unique_ptr<LibraryPrivate> d_;
};

} // namespace kemro
