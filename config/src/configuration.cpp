// Loading, saving, describing, copying and comparing a configuration through its options.

#include <kemro/config/configuration.h>

#include <kemro/internal/orderedmap.h>

#include <kemro/config/optionbase.h>
#include <kemro/config/rawconfig.h>
#include <kemro/utils/log.h>
#include <kemro/utils/stringutils.h>

#include <algorithm>
#include <stdexcept>

namespace kemro {
namespace {

/// The name of the node that describes a configuration reached through `paths`.
std::string typeNodeName(std::vector<std::string> paths, const Configuration &config) {
    paths.emplace_back(config.typeName());
    return stringutils::join(paths.begin(), paths.end(), "$");
}

/// Makes the "Type" of an option that holds `nested` name the node that describes it.
void pointTypeAt(RawConfig &optionNode, const std::vector<std::string> &paths,
                 const Configuration &nested) {
    const std::string_view typeName = nested.typeName();
    const auto type = optionNode.get("Type");
    if (type && type->value().ends_with(typeName)) {
        const auto prefix = type->value().substr(0, type->value().size() - typeName.size());
        type->setValue(prefix + typeNodeName(paths, nested));
    }
}

thread_local const ConfigFileScope *innermostFile = nullptr;

/// The node's path from the root of its tree, as the file's sections and keys give it.
std::string treePath(const RawConfig &node) {
    std::vector<std::string_view> names;
    for (const auto *at = &node; at->parent(); at = at->parent()) {
        names.push_back(at->name());
    }
    return stringutils::join(names.rbegin(), names.rend(), "/");
}

/// The value of a node as the file gives it, quoted; a list as its items, in brackets.
std::string shown(const RawConfig &node, bool isList) {
    if (!isList) {
        return stringutils::concat("\"", node.value(), "\"");
    }
    std::vector<std::string> items;
    node.visitSubItems([&items](const RawConfig &item, const std::string & /*path*/) {
        items.push_back(item.value());
        return true;
    });
    return stringutils::concat("[", stringutils::join(items.begin(), items.end(), ", "), "]");
}

/// A value read from a file that does not take falls back without a word otherwise, and the
/// user is left to wonder why a setting has no effect.
void reportFallback(const RawConfig &node, const OptionBase &option) {
    RawConfig used;
    option.marshall(used);
    const bool isList = option.typeString().starts_with("List|");
    const auto *file = ConfigFileScope::current();
    const auto line = node.lineNumber();
    KEMRO_LOG(Info) << "Option " << treePath(node) << (file ? " of " + *file : "")
                    << " cannot take " << shown(node, isList)
                    << (line != 0 ? " (line " + std::to_string(line) + ")" : "")
                    << ": it falls back to its default " << shown(used, isList) << ".";
}

} // namespace

ConfigFileScope::ConfigFileScope(std::string path) : path_(std::move(path)), outer_(innermostFile) {
    innermostFile = this;
}

ConfigFileScope::~ConfigFileScope() { innermostFile = outer_; }

const std::string *ConfigFileScope::current() {
    return innermostFile ? &innermostFile->path_ : nullptr;
}

class ConfigurationPrivate {
public:
    /// By path, in the order of construction. They are members of the derived class.
    OrderedMap<OptionBase *> options;
};

Configuration::Configuration() : d_(std::make_unique<ConfigurationPrivate>()) {}

Configuration::~Configuration() = default;

void Configuration::addOption(OptionBase *option) {
    if (!d_->options.emplace(option->path(), option).second) {
        throw std::logic_error("Duplicate option path");
    }
}

void Configuration::load(const RawConfig &config, bool partial) {
    for (const auto &[path, option] : d_->options) {
        const auto node = config.get(path);
        const bool hasValue = node ? option->unmarshall(*node, partial) : partial;
        if (!hasValue) {
            option->reset();
            if (node) {
                reportFallback(*node, *option);
            }
        }
    }
}

void Configuration::save(RawConfig &config) const {
    for (const auto &[path, option] : d_->options) {
        if (!option->skipSave()) {
            const auto node = config.get(path, true);
            option->marshall(*node);
            node->setComment(option->description());
        }
    }
}

void Configuration::dumpDescription(RawConfig &root) const { dumpDescriptionImpl(root, {}); }

void Configuration::dumpDescriptionImpl(RawConfig &root,
                                        const std::vector<std::string> &parentPaths) const {
    const auto typeNode = root.get(typeNodeName(parentPaths, *this), true);
    for (const auto &[path, option] : d_->options) {
        if (option->skipDescription()) {
            continue;
        }
        const auto optionNode = typeNode->get(path, true);
        option->dumpDescription(*optionNode);
        if (const auto nested = option->subConfigSkeleton()) {
            auto paths = parentPaths;
            paths.push_back(path);
            pointTypeAt(*optionNode, paths, *nested);
            nested->dumpDescriptionImpl(root, paths);
        }
    }
}

void Configuration::syncDefaultValueToCurrent() {
    for (const auto &[path, option] : d_->options) {
        if (auto *withDefault = dynamic_cast<OptionBaseV2 *>(option)) {
            withDefault->syncDefaultValueToCurrent();
        }
    }
}

bool Configuration::compareHelper(const Configuration &other) const {
    return std::all_of(d_->options.begin(), d_->options.end(), [&](const auto &entry) {
        const auto *counterpart = other.d_->options.find(entry.first);
        return counterpart && entry.second->equalTo(**counterpart);
    });
}

void Configuration::copyHelper(const Configuration &other) {
    for (const auto &[path, option] : d_->options) {
        if (const auto *counterpart = other.d_->options.find(path)) {
            option->copyFrom(**counterpart);
        }
    }
}

} // namespace kemro
