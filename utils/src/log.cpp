// Log categories, their rules, and writing messages to the log stream.

#include <kemro/utils/log.h>

#include <kemro/internal/leadingint.h>

#include <kemro/utils/stringutils.h>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <optional>
#include <unordered_set>

namespace kemro {
namespace {

// The settings and levels are independent values that order nothing else.
constexpr auto relaxed = std::memory_order_relaxed;

struct LogConfig {
    std::atomic<std::ostream *> stream{&std::cerr};
    std::atomic<bool> showTimeStamp{true};
};

constinit LogConfig globalLogConfig;

struct LogRule {
    std::string category;
    LogLevel level;
};

class LogRegistry {
public:
    /// Never destroyed, because categories may come and go during static destruction.
    static LogRegistry &instance() {
        static auto &registry = *new LogRegistry;
        return registry;
    }

    void add(LogCategory &category) {
        const std::lock_guard lock(mutex_);
        categories_.insert(&category);
        applyRules(category);
    }

    void remove(LogCategory &category) {
        const std::lock_guard lock(mutex_);
        categories_.erase(&category);
    }

    void setRules(std::vector<LogRule> rules) {
        const std::lock_guard lock(mutex_);
        rules_ = std::move(rules);
        for (auto *category : categories_) {
            applyRules(*category);
        }
    }

private:
    void applyRules(LogCategory &category) const {
        category.resetLogLevel();
        for (const auto &rule : rules_) {
            if (rule.category == "*" || rule.category == category.name()) {
                category.setLogLevel(rule.level);
            }
        }
    }

    std::unordered_set<LogCategory *> categories_;
    std::vector<LogRule> rules_;
    std::mutex mutex_;
};

bool isLogLevel(int value) {
    return value >= static_cast<int>(LogLevel::NoLog) && value <= static_cast<int>(LogLevel::Debug);
}

std::optional<LogRule> parseRule(std::string_view item) {
    auto pieces = stringutils::split(item, "=");
    if (pieces.size() != 2) {
        return std::nullopt;
    }
    const auto level = parseLeadingInt(pieces[1]);
    if (!level || !isLogLevel(*level)) {
        return std::nullopt;
    }
    return LogRule{std::move(pieces[0]), static_cast<LogLevel>(*level)};
}

const char *levelLetter(LogLevel level) {
    switch (level) {
    case LogLevel::Fatal:
        return "F";
    case LogLevel::Error:
        return "E";
    case LogLevel::Warn:
        return "W";
    case LogLevel::Info:
        return "I";
    case LogLevel::Debug:
        return "D";
    default:
        return "";
    }
}

void writeTimeStamp(std::ostream &out) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto wholeSeconds = floor<seconds>(now);
    const std::time_t time = system_clock::to_time_t(wholeSeconds);
    std::tm localTime{};
    if (!localtime_r(&time, &localTime)) {
        return;
    }
    fmt::memory_buffer stamp;
    fmt::format_to(std::back_inserter(stamp), "{:%F %T}.{:06d}", localTime,
                   duration_cast<microseconds>(now - wholeSeconds).count());
    out << std::string_view(stamp.data(), stamp.size()) << ' ';
}

} // namespace

class LogCategoryPrivate {
public:
    LogCategoryPrivate(const char *name, LogLevel level)
        : name(name), level(level), defaultLevel(level) {}

    bool admits(LogLevel messageLevel) const {
        return messageLevel != LogLevel::NoLog && level.load(relaxed) >= messageLevel;
    }

    const std::string name;
    std::atomic<LogLevel> level;
    const LogLevel defaultLevel;
};

LogCategory::LogCategory(const char *name, LogLevel defaultLevel)
    : d_(std::make_unique<LogCategoryPrivate>(name, defaultLevel)) {
    LogRegistry::instance().add(*this);
}

LogCategory::~LogCategory() { LogRegistry::instance().remove(*this); }

const std::string &LogCategory::name() const { return d_->name; }

LogLevel LogCategory::logLevel() const { return d_->level.load(relaxed); }

bool LogCategory::checkLogLevel(LogLevel level) const { return d_->admits(level); }

void LogCategory::setLogLevel(LogLevel level) { d_->level.store(level, relaxed); }

void LogCategory::setLogLevel(int level) {
    if (isLogLevel(level)) {
        setLogLevel(static_cast<LogLevel>(level));
    }
}

void LogCategory::resetLogLevel() { setLogLevel(d_->defaultLevel); }

bool LogCategory::fatalWrapper(LogLevel level) const {
    const bool admitted = d_->admits(level);
    if (!admitted && level == LogLevel::Fatal) {
        std::abort();
    }
    return admitted;
}

bool LogCategory::fatalWrapper2(LogLevel level) {
    if (level == LogLevel::Fatal) {
        std::abort();
    }
    return false;
}

KEMRO_DEFINE_LOG_CATEGORY(Log::defaultCategory, "default")
KEMRO_DEFINE_LOG_CATEGORY(libuv_logcategory, "libuv")

void Log::setLogRule(const std::string &rule) {
    std::vector<LogRule> rules;
    for (const auto &item : stringutils::split(rule, ",")) {
        if (item == "notimedate") {
            globalLogConfig.showTimeStamp.store(false, relaxed);
        } else if (auto parsed = parseRule(item)) {
            rules.push_back(std::move(*parsed));
        }
    }
    LogRegistry::instance().setRules(std::move(rules));
}

void Log::setLogStream(std::ostream &stream) { globalLogConfig.stream.store(&stream, relaxed); }

std::ostream &Log::logStream() { return *globalLogConfig.stream.load(relaxed); }

LogMessageBuilder::LogMessageBuilder(std::ostream &out, LogLevel level, const char *fileName,
                                     int lineNumber)
    : out_(out) {
    out_ << levelLetter(level);
    if (globalLogConfig.showTimeStamp.load(relaxed)) {
        writeTimeStamp(out_);
    }
    // The number bypasses the stream's formatting, which an earlier message may have changed.
    out_ << fileName << ':' << fmt::format_int(lineNumber).c_str() << "] ";
}

LogMessageBuilder::~LogMessageBuilder() { out_ << std::endl; }

} // namespace kemro
