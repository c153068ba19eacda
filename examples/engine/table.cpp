// A table input method: the letters a to z type the name of a Greek letter, and the input panel
// offers every letter whose name begins with what was typed. It shows
//  - the typing of each input context kept in an input context property,
//  - a candidate list with labels and pages: 1 to the page size pick from the page, space picks
//    the highlighted candidate, the global configuration's page keys turn the pages and highlight
//    the first candidate of the new page,
//  - an option read from its configuration file, "conf/exampletable.conf" (`PageSize`),
//  - which keys it takes: it filters and accepts the keys it uses and leaves every other key,
//    all releases and the presses of modifiers, to the client, keeping what was typed.
// Return commits the typed letters themselves, BackSpace erases one, Escape drops them all.

#include <kemro/config/iniparser.h>
#include <kemro/config/option.h>
#include <kemro/core/addonfactory.h>
#include <kemro/core/addonmanager.h>
#include <kemro/core/commoncandidatelist.h>
#include <kemro/core/export.h>
#include <kemro/core/globalconfig.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputcontextproperty.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/instance.h>
#include <kemro/core/userinterface.h>
#include <kemro/utils/key.h>
#include <kemro/utils/log.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Row {
    std::string_view code;
    std::vector<std::string_view> texts;
};

const std::array<Row, 24> table{{
    {"alpha", {"α", "Α"}}, {"beta", {"β", "Β"}},    {"gamma", {"γ", "Γ"}},
    {"delta", {"δ", "Δ"}}, {"epsilon", {"ε", "Ε"}}, {"zeta", {"ζ", "Ζ"}},
    {"eta", {"η", "Η"}},   {"theta", {"θ", "Θ"}},   {"iota", {"ι", "Ι"}},
    {"kappa", {"κ", "Κ"}}, {"lambda", {"λ", "Λ"}},  {"mu", {"μ", "Μ"}},
    {"nu", {"ν", "Ν"}},    {"xi", {"ξ", "Ξ"}},      {"omicron", {"ο", "Ο"}},
    {"pi", {"π", "Π"}},    {"rho", {"ρ", "Ρ"}},     {"sigma", {"σ", "ς", "Σ"}},
    {"tau", {"τ", "Τ"}},   {"upsilon", {"υ", "Υ"}}, {"phi", {"φ", "Φ"}},
    {"chi", {"χ", "Χ"}},   {"psi", {"ψ", "Ψ"}},     {"omega", {"ω", "Ω"}},
}};

/// The engine's configuration file, "conf/exampletable.conf" under the configuration
/// directories.
class TableConfig : public kemro::Configuration {
    KEMRO_CONFIGURATION(TableConfig);

public:
    kemro::Option<int, kemro::IntConstrain> pageSize{this, "PageSize", "Candidates per page", 5,
                                                     kemro::IntConstrain(1, 9)};
};

/// What one input context has typed. The context manager makes one for every context and
/// deletes it with its context.
class Typing : public kemro::InputContextProperty {
public:
    std::string code;
};

class TableEngine;

class TableCandidate : public kemro::CandidateWord {
public:
    TableCandidate(TableEngine &engine, std::string_view text)
        : CandidateWord(kemro::Text(std::string(text))), engine_(engine) {}

    /// A user interface calls it when the user clicks the candidate.
    void select(kemro::InputContext *context) const override;

private:
    TableEngine &engine_;
};

class TableEngine : public kemro::InputMethodEngine {
public:
    explicit TableEngine(kemro::Instance &instance) : instance_(instance) {
        if (!instance.inputContextManager().registerProperty(propertyName, &typing_)) {
            throw std::runtime_error(std::string("The property ") + propertyName +
                                     " is registered already");
        }
        reloadConfig();
    }

    void reloadConfig() override {
        kemro::readAsIni(config_, configFile);
        KEMRO_LOG(Debug) << "exampletable: " << *config_.pageSize << " candidates per page";
    }
    const kemro::Configuration *getConfig() const override { return &config_; }
    /// A configuration tool's change, written at once into the user's configuration directory.
    /// Nothing else changes the file, so `save` has nothing to do.
    void setConfig(const kemro::RawConfig &tree) override {
        config_.load(tree, true);
        kemro::safeSaveAsIni(config_, configFile);
    }

    void keyEvent(const kemro::InputMethodEntry & /*entry*/, kemro::KeyEvent &event) override {
        if (event.isRelease()) {
            return;
        }
        if (handle(*event.inputContext(), event.key())) {
            // Filtered: no later step sees the key. Accepted: the client is told it was used.
            event.filterAndAccept();
        }
    }

    /// Called on a reset of the context, on focus out and when the input method is switched away
    /// (`deactivate` calls it): the typing is dropped, nothing is committed.
    void reset(const kemro::InputMethodEntry & /*entry*/,
               kemro::InputContextEvent &event) override {
        auto &context = *event.inputContext();
        if (!typing(context).code.empty()) {
            typing(context).code.clear();
            show(context);
        }
    }

    void commit(kemro::InputContext &context, const std::string &text) {
        context.commitString(text);
        typing(context).code.clear();
        show(context);
    }

private:
    static constexpr const char *propertyName = "exampletable-typing";
    static constexpr const char *configFile = "conf/exampletable.conf";

    Typing &typing(kemro::InputContext &context) {
        return *static_cast<Typing *>(context.property(&typing_));
    }

    bool handle(kemro::InputContext &context, const kemro::Key &key) {
        // A modifier comes as a press of its own before the key it changes (Shift before a
        // capital). It is the client's and must leave what was typed alone: an engine that ends
        // its composition on any other key would lose it here.
        if (key.isModifier()) {
            return false;
        }
        auto &code = typing(context).code;
        if (key.isLAZ()) {
            code += static_cast<char>(kemro::Key::keySymToUnicode(key.sym()));
            show(context);
            return true;
        }
        // With nothing typed every other key belongs to the client.
        if (code.empty()) {
            return false;
        }
        auto list = context.inputPanel().candidateList();
        auto *candidates = dynamic_cast<kemro::CommonCandidateList *>(list.get());
        if (candidates && turnPage(*candidates, key)) {
            context.updateUserInterface(kemro::UserInterfaceComponent::InputPanel);
            return true;
        }
        if (const int index = key.digitSelection(); candidates && index >= 0) {
            // A digit beyond the page is taken too, so that it never lands in the client.
            if (index < candidates->size()) {
                candidates->candidate(index).select(&context);
            }
            return true;
        }
        switch (key.sym()) {
        case kemro::KemroKey_space:
            if (candidates && candidates->cursorIndex() >= 0) {
                candidates->candidate(candidates->cursorIndex()).select(&context);
            } else {
                commit(context, code);
            }
            return true;
        case kemro::KemroKey_Return:
            commit(context, code);
            return true;
        case kemro::KemroKey_BackSpace:
            code.pop_back();
            show(context);
            return true;
        case kemro::KemroKey_Escape:
            code.clear();
            show(context);
            return true;
        default:
            return false;
        }
    }

    /// The configured keys for the previous and the next page (Up and Down unless changed).
    bool turnPage(kemro::CommonCandidateList &candidates, const kemro::Key &key) {
        const auto matches = [&key](const kemro::KeyList &keys) {
            return std::ranges::any_of(keys, [&key](const auto &k) { return key.check(k); });
        };
        const auto &global = instance_.globalConfig();
        if (matches(global.defaultPrevPage())) {
            if (candidates.hasPrev()) {
                candidates.prev();
            }
            return true;
        }
        if (matches(global.defaultNextPage())) {
            if (candidates.hasNext()) {
                candidates.next();
            }
            return true;
        }
        return false;
    }

    /// The typed letters as the client preedit, the matching letters as the candidates.
    void show(kemro::InputContext &context) {
        const auto &code = typing(context).code;
        auto &panel = context.inputPanel();
        panel.reset();
        if (!code.empty()) {
            kemro::Text preedit(code);
            preedit.setCursor(static_cast<int>(code.size()));
            panel.setClientPreedit(preedit);
            if (auto list = candidatesFor(code); list->totalSize() > 0) {
                panel.setCandidateList(std::move(list));
            }
        }
        context.updatePreedit();
        context.updateUserInterface(kemro::UserInterfaceComponent::InputPanel);
    }

    std::unique_ptr<kemro::CommonCandidateList> candidatesFor(const std::string &code) {
        auto list = std::make_unique<kemro::CommonCandidateList>();
        const int pageSize = *config_.pageSize;
        list->setPageSize(pageSize);
        kemro::KeyList keys;
        for (int digit = 1; digit <= pageSize; ++digit) {
            keys.emplace_back(std::to_string(digit));
        }
        list->setSelectionKey(keys);
        for (const auto &row : table) {
            if (row.code.starts_with(code)) {
                for (const auto text : row.texts) {
                    list->insert(list->totalSize(), std::make_unique<TableCandidate>(*this, text));
                }
            }
        }
        // The list highlights nothing after a page turn unless told to: space would then commit
        // the typed letters instead of a candidate of the page shown.
        list->setCursorPositionAfterPaging(kemro::CursorPositionAfterPaging::FirstOfPage);
        if (list->totalSize() > 0) {
            list->setGlobalCursorIndex(0);
        }
        return list;
    }

    kemro::Instance &instance_;
    TableConfig config_;
    // Declared last, so that it goes first: unregistering deletes every context's typing.
    kemro::LambdaInputContextPropertyFactory<Typing> typing_{
        [](kemro::InputContext &) { return new Typing; }};
};

void TableCandidate::select(kemro::InputContext *context) const {
    engine_.commit(*context, text().toString());
}

class TableFactory : public kemro::AddonFactory {
public:
    kemro::AddonInstance *create(kemro::AddonManager *manager) override {
        // An addon manager used without an instance hands out none.
        auto *instance = manager ? manager->instance() : nullptr;
        if (!instance) {
            throw std::runtime_error("exampletable needs an instance");
        }
        return new TableEngine(*instance);
    }
};

} // namespace

extern "C" KEMRO_EXPORT kemro::AddonFactory *kemro_addon_factory_instance() {
    static TableFactory factory;
    return &factory;
}
