// The test front end's input contexts, which note in a trace what their hooks receive.
#pragma once

#include <kemro/core/inputcontext.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kemro::test {

/// What the hooks of test front ends received, one line each: "commit ab", "commit ab cursor 1",
/// "forward a", "forward a release", "preedit", "delete -1 2", "client ui".
using HookTrace = std::vector<std::string>;

/// An input context of the front end "test" that notes what its hooks receive, in a trace that
/// may outlive it, and then runs `onHook` with that line. Its destructor calls `destroy`, as a
/// front end's must.
template <typename Base>
class BasicTestFrontend : public Base {
public:
    explicit BasicTestFrontend(InputContextManager &manager, const std::string &program = "",
                               std::shared_ptr<HookTrace> trace = std::make_shared<HookTrace>())
        : Base(manager, program), trace_(std::move(trace)) {}
    ~BasicTestFrontend() override { this->destroy(); }

    const char *frontend() const override { return "test"; }

    const HookTrace &trace() const { return *trace_; }
    std::shared_ptr<HookTrace> sharedTrace() const { return trace_; }

    /// May do anything to the context, even delete it.
    std::function<void(const std::string &line)> onHook;

protected:
    void commitStringImpl(const std::string &text) override { note("commit " + text); }
    void deleteSurroundingTextImpl(int offset, unsigned int size) override {
        note("delete " + std::to_string(offset) + " " + std::to_string(size));
    }
    void forwardKeyImpl(const ForwardKeyEvent &key) override {
        note("forward " + key.key().toString() + (key.isRelease() ? " release" : ""));
    }
    void updatePreeditImpl() override { note("preedit"); }
    void updateClientSideUIImpl() override { note("client ui"); }

    void note(const std::string &line) {
        trace_->push_back(line);
        if (onHook) {
            // A copy, so that the callback may delete the context and with it `onHook`.
            auto callback = onHook;
            callback(line);
        }
    }

private:
    std::shared_ptr<HookTrace> trace_;
};

using TestFrontend = BasicTestFrontend<InputContext>;

/// A test front end that can place the client's cursor.
class TestFrontendV2 : public BasicTestFrontend<InputContextV2> {
public:
    using BasicTestFrontend::BasicTestFrontend;

protected:
    void commitStringWithCursorImpl(const std::string &text, std::size_t cursor) override {
        note("commit " + text + " cursor " + std::to_string(cursor));
    }
};

} // namespace kemro::test
