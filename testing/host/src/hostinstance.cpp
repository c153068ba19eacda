// The shared homes of the host instances, and starting one with a focused context.

#include <kemro/core/addonmanager.h>
#include <kemro/testing/hostinstance.h>

namespace kemro::test {
namespace {

struct ProcessHomes {
    TempDir config;
    TempDir data;
    // Members are built in the order they are declared, so both directories exist before their
    // paths go into the environment. Keep this member last.
    ScopedEnvironment environment{{"KEMRO_CONFIG_HOME", config.path()},
                                  {"KEMRO_DATA_HOME", data.path()},
                                  {"KEMRO_DATA_DIRS", KEMRO_HOST_DATA_DIR},
                                  {"SKIP_KEMRO_PATH", "1"},
                                  {"LC_ALL", std::nullopt},
                                  {"LC_MESSAGES", std::nullopt},
                                  {"LANG", "C"}};
};

const ProcessHomes &processHomes() {
    static const ProcessHomes homes;
    return homes;
}

} // namespace

// The first HostHomes of the process builds the shared static, which sets the environment; later
// ones find it made.
HostHomes::HostHomes() { processHomes(); }

// The environment names the same two directories for the whole process, so what one test wrote is
// cleared here for the next.
HostHomes::~HostHomes() {
    config().clear();
    data().clear();
}

const TempDir &HostHomes::config() const { return processHomes().config; }

const TempDir &HostHomes::data() const { return processHomes().data; }

void HostInstance::start(std::vector<std::string> arguments) {
    std::vector<char *> argv;
    for (auto &argument : arguments) {
        // The pointers reach into the by-value parameter, so they hold only until start returns.
        argv.push_back(argument.data());
    }
    instance_ = std::make_unique<Instance>(static_cast<int>(argv.size()), argv.data());
    instance_->addonManager().registerDefaultLoader(&table_);
    instance_->initialize();
    // newContext hands group_.get() to each context, so the group comes before the first one.
    group_ = std::make_unique<FocusGroup>("test:", instance_->inputContextManager());
    ic_ = newContext("editor");
    ic_->focusIn();
}

TestFrontend *HostInstance::newContext(const std::string &program) {
    auto *ic = new TestFrontend(instance_->inputContextManager(), program, trace_);
    ic->setFocusGroup(group_.get());
    ic->setCapabilityFlags(CapabilityFlag::Preedit);
    return ic;
}

} // namespace kemro::test
