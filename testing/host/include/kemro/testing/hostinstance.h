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

/// An instance made from the host's static addons over the host's shipped data, with
/// configuration and data homes of its own, in the C locale. Tests derive from it next to their
/// test framework's fixture.
class HostInstance {
public:
    HostInstance();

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

    TempDir home_;
    TempDir data_;
    ScopedEnvironment environment_;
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
