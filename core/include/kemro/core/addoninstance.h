// AddonInstance, the base of every addon's object, and the functions that an addon exports by name.
#pragma once

#include <kemro/core/export.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace kemro {

class AddonInfo;
class AddonInstancePrivate;
class AddonManagerPrivate;
class Configuration;
class RawConfig;

/// Makes one function of an addon callable by name. Its key function lives in the core library,
/// so that type tests on it agree across plug-ins.
class KEMRO_EXPORT AddonFunctionAdaptorBase {
public:
    virtual ~AddonFunctionAdaptorBase();
};

template <typename Signature>
class AddonFunctionSignatureAdaptor;

/// A function exported under the signature `Ret(Args...)`. Exported, so that a plug-in's
/// instantiation and a caller's are one type to `dynamic_cast`.
template <typename Ret, typename... Args>
class KEMRO_EXPORT AddonFunctionSignatureAdaptor<Ret(Args...)> : public AddonFunctionAdaptorBase {
public:
    virtual Ret invoke(Args... args) = 0;
};

class AddonInstance;

/// Exports a member function of an addon under a name, for as long as it lives:
///
///     AddonFunctionAdaptor showTipAdaptor{"Notifications::showTip", this,
///     &Notifications::showTip};
template <typename Class, typename Ret, typename... Args>
class AddonFunctionAdaptor final : public AddonFunctionSignatureAdaptor<Ret(Args...)> {
public:
    AddonFunctionAdaptor(const std::string &name, Class *addon, Ret (Class::*function)(Args...))
        : addon_(addon), function_(function) {
        addon->registerCallback(name, this);
    }

    Ret invoke(Args... args) override { return (addon_->*function_)(std::forward<Args>(args)...); }

private:
    Class *addon_;
    Ret (Class::*function_)(Args...);
};

/// The base of every addon, made by its factory and owned by the addon manager.
class KEMRO_EXPORT AddonInstance {
public:
    AddonInstance();
    virtual ~AddonInstance();

    AddonInstance(const AddonInstance &) = delete;
    AddonInstance &operator=(const AddonInstance &) = delete;

    // Hooks for the instance and for configuration tools; by default there is nothing to do.
    virtual void reloadConfig();
    virtual void save();
    virtual const Configuration *getConfig() const;
    virtual void setConfig(const RawConfig &config);
    virtual const Configuration *getSubConfig(const std::string &path) const;
    virtual void setSubConfig(const std::string &path, const RawConfig &config);

    /// Makes `adaptor`, which stays the caller's, callable as `name`, replacing an earlier one.
    void registerCallback(const std::string &name, AddonFunctionAdaptorBase *adaptor);
    /// Throws `std::runtime_error` with the name as its message when nothing is registered.
    AddonFunctionAdaptorBase *findCall(const std::string &name);

    /// The description that the addon manager loaded it from; null for an addon made otherwise.
    const AddonInfo *addonInfo() const;

    /// Whether the addon allows the process to restart itself.
    void setCanRestart(bool canRestart);
    bool canRestart() const;

    /// Calls the function registered as `name`, which must have been registered under exactly
    /// `Signature`. Throws `std::runtime_error` when the name is unknown (with the name as its
    /// message) or was registered under another signature.
    template <typename Signature, typename... Args>
    auto callWithSignature(const std::string &name, Args &&...args) {
        auto *adaptor = dynamic_cast<AddonFunctionSignatureAdaptor<Signature> *>(findCall(name));
        if (!adaptor) {
            throw std::runtime_error(name + " signature mismatch");
        }
        return adaptor->invoke(std::forward<Args>(args)...);
    }

private:
    friend class AddonManagerPrivate;
    void setAddonInfo(const AddonInfo *info);

    std::unique_ptr<AddonInstancePrivate> d_;
};

} // namespace kemro
