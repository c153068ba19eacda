// Log categories, the log rules and stream, and the KEMRO_LOG macros.
#pragma once

#include <kemro/utils/export.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kemro {

/// Ordered by verbosity: a category at one level also admits the levels below it.
enum class LogLevel : std::int32_t {
    NoLog = 0,
    Fatal = 1,
    Error = 2,
    Warn = 3,
    Info = 4,
    Debug = 5
};

class LogCategoryPrivate;

/// A named group of messages with a level. For as long as it lives it follows the rules given to
/// `Log::setLogRule`, including those given before it was made.
class KEMRO_EXPORT LogCategory {
public:
    explicit LogCategory(const char *name, LogLevel defaultLevel = LogLevel::Info);
    ~LogCategory();

    LogCategory(const LogCategory &) = delete;
    LogCategory &operator=(const LogCategory &) = delete;

    const std::string &name() const;
    LogLevel logLevel() const;
    /// Whether a message at `level` would be written.
    bool checkLogLevel(LogLevel level) const;

    /// Sets the level until the rules next change.
    void setLogLevel(LogLevel level);
    /// As above, ignoring a number that is no level.
    void setLogLevel(int level);
    void resetLogLevel();

    /// Opens a logging statement: as `checkLogLevel`, but a fatal message that is not admitted
    /// still aborts the process.
    bool fatalWrapper(LogLevel level) const;
    /// Closes a logging statement: aborts the process after a fatal message, else gives false.
    static bool fatalWrapper2(LogLevel level);

private:
    std::unique_ptr<LogCategoryPrivate> d_;
};

/// The process-wide log settings.
class KEMRO_EXPORT Log {
public:
    Log() = delete;

    static LogCategory &defaultCategory();

    /// Replaces the rules with a comma-separated list of `category=level` items, where "*" names
    /// every category, the level is a number and later items win. Malformed items are ignored.
    /// The item "notimedate" drops the time stamp for the rest of the process.
    static void setLogRule(const std::string &rule);

    /// Redirects all later lines. The stream must outlive everything that logs.
    static void setLogStream(std::ostream &stream);
    static std::ostream &logStream();
};

/// The category "libuv", for the event loop's messages.
KEMRO_EXPORT LogCategory &libuv_logcategory();

/// One line of the log: the constructor writes its header and the destructor ends it.
///
/// It prints whatever a `std::ostream` prints, and vectors, pairs and tuples of such things. Other
/// types join in with a free `operator<<(LogMessageBuilder &, const T &)`.
class KEMRO_EXPORT LogMessageBuilder {
public:
    LogMessageBuilder(std::ostream &out, LogLevel level, const char *fileName, int lineNumber);
    ~LogMessageBuilder();

    LogMessageBuilder(const LogMessageBuilder &) = delete;
    LogMessageBuilder &operator=(const LogMessageBuilder &) = delete;

    /// Turns a temporary builder into the lvalue that free operators need.
    LogMessageBuilder &self() noexcept { return *this; }

    template <typename T>
    requires requires(std::ostream &out, const T &value) { out << value; }
    LogMessageBuilder &operator<<(const T &value) {
        out_ << value;
        return *this;
    }

    template <typename T>
    LogMessageBuilder &operator<<(const std::vector<T> &values) {
        *this << "[";
        printRange(values.begin(), values.end());
        return *this << "]";
    }

    template <typename First, typename Second>
    LogMessageBuilder &operator<<(const std::pair<First, Second> &pair) {
        return *this << std::tie(pair.first, pair.second);
    }

    template <typename... Ts>
    LogMessageBuilder &operator<<(const std::tuple<Ts...> &tuple) {
        *this << "(";
        std::apply(
            [&](const auto &...values) {
                [[maybe_unused]] const char *separator = "";
                ((*this << std::exchange(separator, ", ") << values), ...);
            },
            tuple);
        return *this << ")";
    }

    /// Writes the elements of a range, separated by ", ".
    template <typename Iterator>
    void printRange(Iterator first, Iterator last) {
        for (const char *separator = ""; first != last; ++first) {
            *this << std::exchange(separator, ", ") << *first;
        }
    }

private:
    std::ostream &out_;
};

} // namespace kemro

/// Defines the accessor function of a category, which is made on first use. The category is never
/// destroyed, so that destructors of static objects can still log.
#define KEMRO_DEFINE_LOG_CATEGORY(accessor, name)                                                  \
    ::kemro::LogCategory &accessor() {                                                             \
        static auto &category = *new ::kemro::LogCategory(name);                                   \
        return category;                                                                           \
    }

/// The logging statement: `KEMRO_LOGC_IF(myCategory, Warn, n > 9) << "n is " << n;`
///
/// `accessor` is a function that returns the category. The operands are evaluated only when the
/// line is written. A `Fatal` statement whose condition holds aborts the process.
#define KEMRO_LOGC_IF(accessor, level, condition)                                                  \
    for (bool kemroLogIsOpen = (condition) && accessor().fatalWrapper(::kemro::LogLevel::level);   \
         kemroLogIsOpen;                                                                           \
         kemroLogIsOpen = ::kemro::LogCategory::fatalWrapper2(::kemro::LogLevel::level))           \
    ::kemro::LogMessageBuilder(::kemro::Log::logStream(), ::kemro::LogLevel::level, __FILE_NAME__, \
                               __LINE__)                                                           \
        .self()

#define KEMRO_LOGC(accessor, level) KEMRO_LOGC_IF(accessor, level, true)

/// The same statements on the default category.
#define KEMRO_LOG_IF(level, condition)                                                             \
    KEMRO_LOGC_IF(::kemro::Log::defaultCategory, level, condition)
#define KEMRO_LOG(level) KEMRO_LOG_IF(level, true)
