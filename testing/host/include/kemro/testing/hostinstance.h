// HostInstance, an instance of the test host's addons for tests, and the homes they share.
#pragma once

#include <kemro/core/addonfactory.h>
#include <kemro/core/addonloader.h>
#include <kemro/core/focusgroup.h>
#include <kemro/core/instance.h>
#include <kemro/testing/environment.h>
#include <kemro/testing/host.h>
#include <kemro/testing/tempdir.h>
#include <kemro/testing/testfrontend.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kemro::test {

/// The configuration and data homes that the host instances of a process share: the process
/// reads its paths only once. The first one made points the environment at them; each one leaves
/// them empty.
class HostHomes {
public:
    HostHomes();
    ~HostHomes();

    HostHomes(const HostHomes &) = delete;
    HostHomes &operator=(const HostHomes &) = delete;

    const TempDir &config() const;
    const TempDir &data() const;
};

/// An instance made from the host's static addons over the host's shipped data, with empty
/// configuration and data homes, in the C locale. Tests derive from it next to their test
/// framework's fixture.
class HostInstance {
protected:
    /// Starts up without running the loop, with one focused context of the program "editor".
    void start(std::vector<std::string> arguments = {"kemro5-test"});
    /// A context in the test group, showing its preedit itself; the instance deletes it.
    TestFrontend *newContext(const std::string &program);

    /// One more static addon, described in the data home, made by a factory that lives as long
    /// as the fixture. Before `start`.
    template <typename Factory, typename... Arguments>
    Factory &addAddon(const std::string &name, const std::string &description,
                      Arguments &&...arguments) {
        data_.write("addon/" + name + ".conf", description);
        auto factory = std::make_unique<Factory>(std::forward<Arguments>(arguments)...);
        auto &added = *factory;
        table_[name] = factory.get();
        factories_.push_back(std::move(factory));
        return added;
    }

    // First, so that it empties the homes once everything else is gone.
    HostHomes homes_;
    const TempDir &home_ = homes_.config();
    const TempDir &data_ = homes_.data();
    std::ostringstream out_;
    std::ostringstream err_;
    HostAddons addons_{out_, err_};
    // The factories outlive the instance that made addons with them.
    std::vector<std::unique_ptr<AddonFactory>> factories_;
    StaticAddonTable table_ = addons_.table();
    std::shared_ptr<HookTrace> trace_ = std::make_shared<HookTrace>();
    std::unique_ptr<Instance> instance_;
    // Leaves before the instance whose context manager it belongs to.
    std::unique_ptr<FocusGroup> group_;
    TestFrontend *ic_ = nullptr;
};

} // namespace kemro::test
