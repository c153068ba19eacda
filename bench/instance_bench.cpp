// Keys through the whole pipeline (front end, the five phases, the test engine, the commit at the
// client) with 1 and 10,000 contexts registered, and with a user interface that draws nothing,
// beside the same engine called directly with the
// same events; and keys typed through a context's own layout ("keyboard-de") and through Compose,
// beside libxkbcommon doing the same translation alone. Each key is timed alone, for its median
// and 99th percentile, and its allocations are counted with the counting allocator, so that
// what the framework allocates shows beside what the engine does.

#include <kemro/core/addonfactory.h>
#include <kemro/core/addonmanager.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/inputmethodmanager.h>
#include <kemro/core/instance.h>
#include <kemro/core/userinterface.h>
#include <kemro/testing/allocations.h>
#include <kemro/testing/environment.h>
#include <kemro/testing/groupprofile.h>
#include <kemro/testing/host.h>
#include <kemro/testing/keyboardenvironment.h>
#include <kemro/testing/tempdir.h>
#include <kemro/testing/testfrontend.h>
#include <kemro/utils/log.h>

#include <benchmark/benchmark.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <sstream>

namespace kemro {
namespace {

// One commit per round: "a" goes into the buffer and Return commits it.
const std::array<std::pair<Key, bool>, 4> round = {{
    {Key("a"), false},
    {Key("a"), true},
    {Key("Return"), false},
    {Key("Return"), true},
}};

// Key codes of a PC keyboard in xkb's numbering: in the German layout y gives z, the key right of
// 0 a dead acute.
constexpr int keyY = 29;
constexpr int keyA = 38;
constexpr int keyAcute = 21;

constexpr auto composeTable = "<dead_acute> <a> : \"\u00e1\"\n";

/// The standard paths are read once per process, so every pipeline uses these.
struct Files {
    Files() {
        home.write("profile", test::groupProfile({"A"}, {"keyboard-us", "test-im", "keyboard-de"}));
        // Leaves every key to the core.
        data.write("inputmethod/keyboard-de.conf",
                   "[InputMethod]\nName=German\nLangCode=de\nAddon=testim\n");
        compose = home.write("Compose", composeTable);
    }

    test::TempDir home;
    test::TempDir data;
    std::string compose;
};

Files &files() {
    static Files files;
    return files;
}

/// Draws nothing, so that a road timed with it is the framework's and the engine's alone.
class SilentUserInterface final : public UserInterface {
public:
    void update(UserInterfaceComponent, InputContext *) override {}
    bool available() override { return true; }
    void suspend() override {}
    void resume() override {}
};

struct SilentUserInterfaceFactory final : AddonFactory {
    AddonInstance *create(AddonManager *) override { return new SilentUserInterface; }
};

/// Which user interface draws the panel: the test host's, which prints it, or one that does not.
enum class Drawing { Printed, Silent };

struct Pipeline {
    explicit Pipeline(int contexts, const std::string &inputMethod = "test-im",
                      Drawing drawing = Drawing::Printed) {
        Log::setLogRule("*=2");
        char name[] = "bench";
        char *argv[] = {name};
        instance = std::make_unique<Instance>(1, argv);
        table = addons.table();
        if (drawing == Drawing::Silent) {
            table[test::HostAddons::uiName] = &silentUserInterface;
        }
        instance->addonManager().registerDefaultLoader(&table);
        instance->initialize();
        auto &manager = instance->inputContextManager();
        for (int i = 1; i < contexts; ++i) {
            idle.push_back(std::make_unique<test::TestFrontend>(manager, "idle"));
        }
        ic = std::make_unique<test::TestFrontend>(manager, "bench");
        ic->setCapabilityFlags(CapabilityFlag::Preedit);
        ic->focusIn();
        instance->setCurrentInputMethod(ic.get(), inputMethod, true);
    }

    test::ScopedEnvironment keyboard = test::isolateKeyboard("C", files().compose);
    test::ScopedEnvironment environment{{"KEMRO_CONFIG_HOME", files().home.path()},
                                        {"KEMRO_DATA_HOME", files().data.path()},
                                        {"KEMRO_DATA_DIRS", KEMRO_HOST_DATA_DIR},
                                        {"SKIP_KEMRO_PATH", "1"},
                                        {"LANG", "C"}};
    std::ostringstream out;
    test::HostAddons addons{out, out};
    SilentUserInterfaceFactory silentUserInterface;
    StaticAddonTable table;
    std::unique_ptr<Instance> instance;
    std::vector<std::unique_ptr<test::TestFrontend>> idle;
    std::unique_ptr<test::TestFrontend> ic;
};

template <std::size_t size, typename Send>
void timeKeys(benchmark::State &state, const std::array<std::pair<Key, bool>, size> &keys,
              Send send) {
    std::vector<double> samples;
    samples.reserve(1 << 20);
    std::uint64_t allocated = 0;
    for (auto _ : state) {
        for (const auto &[key, release] : keys) {
            const auto before = test::allocationsSoFar().count;
            const auto start = std::chrono::steady_clock::now();
            send(key, release);
            const auto end = std::chrono::steady_clock::now();
            allocated += test::allocationsSoFar().count - before;
            samples.push_back(std::chrono::duration<double, std::nano>(end - start).count());
        }
    }
    std::ranges::sort(samples);
    state.counters["median_ns"] = samples[samples.size() / 2];
    state.counters["p99_ns"] = samples[samples.size() * 99 / 100];
    state.counters["allocs_per_key"] =
        static_cast<double>(allocated) / static_cast<double>(samples.size());
    state.counters["keys_per_s"] =
        benchmark::Counter(static_cast<double>(samples.size()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(static_cast<std::int64_t>(samples.size()));
}

/// Sends each key through the whole road of the context, as its front end does.
auto throughRoad(test::TestFrontend *ic) {
    return [ic](const Key &key, bool release) {
        KeyEvent event(ic, key, release);
        benchmark::DoNotOptimize(ic->keyEvent(event));
    };
}

void BM_KeyThroughPipeline(benchmark::State &state) {
    Pipeline pipeline(static_cast<int>(state.range(0)));
    timeKeys(state, round, throughRoad(pipeline.ic.get()));
    // Without this the trace of commits grows for the whole run.
    if (pipeline.ic->trace().empty()) {
        state.SkipWithError("no commit reached the client");
    }
}
BENCHMARK(BM_KeyThroughPipeline)->Arg(1)->Arg(10'000);

/// The same road with a user interface that draws nothing: the framework's own share of a key is
/// this less the engine called directly.
void BM_KeyThroughPipelineSilently(benchmark::State &state) {
    Pipeline pipeline(1, "test-im", Drawing::Silent);
    timeKeys(state, round, throughRoad(pipeline.ic.get()));
    if (pipeline.ic->trace().empty()) {
        state.SkipWithError("no commit reached the client");
    }
}
BENCHMARK(BM_KeyThroughPipelineSilently);

/// The same keys given to the test engine itself, without the road.
template <std::size_t size>
void timeKeysToEngineDirectly(benchmark::State &state,
                              const std::array<std::pair<Key, bool>, size> &keys) {
    Pipeline pipeline(1);
    auto *ic = pipeline.ic.get();
    auto *engine = pipeline.instance->inputMethodEngine("test-im");
    const auto *entry = pipeline.instance->inputMethodManager().entry("test-im");
    timeKeys(state, keys, [ic, engine, entry](const Key &key, bool release) {
        KeyEvent event(ic, key, release);
        engine->keyEvent(*entry, event);
        benchmark::DoNotOptimize(event.isAccepted());
    });
}

void BM_KeyToEngineDirectly(benchmark::State &state) { timeKeysToEngineDirectly(state, round); }
BENCHMARK(BM_KeyToEngineDirectly);

// A key that the test engine looks at and leaves, with nothing typed: what the road costs alone.
const std::array<std::pair<Key, bool>, 2> untakenRound = {{
    {Key("F1"), false},
    {Key("F1"), true},
}};

void BM_UntakenKeyThroughPipeline(benchmark::State &state) {
    Pipeline pipeline(static_cast<int>(state.range(0)));
    timeKeys(state, untakenRound, throughRoad(pipeline.ic.get()));
}
BENCHMARK(BM_UntakenKeyThroughPipeline)->Arg(1)->Arg(10'000);

void BM_UntakenKeyToEngineDirectly(benchmark::State &state) {
    timeKeysToEngineDirectly(state, untakenRound);
}
BENCHMARK(BM_UntakenKeyToEngineDirectly);

// The client's y, which the German layout types as z.
const std::array<std::pair<Key, bool>, 2> germanRound = {{
    {Key(KemroKey_y, {}, keyY), false},
    {Key(KemroKey_y, {}, keyY), true},
}};

void BM_KeyThroughCustomLayout(benchmark::State &state) {
    Pipeline pipeline(1, "keyboard-de");
    timeKeys(state, germanRound, throughRoad(pipeline.ic.get()));
    if (pipeline.ic->trace().empty() || pipeline.ic->trace().back() != "commit z") {
        state.SkipWithError("the layout typed no z");
    }
}
BENCHMARK(BM_KeyThroughCustomLayout);

// The client's = then a, which the German layout gives as dead_acute then a: Compose makes one
// character of them.
const std::array<std::pair<Key, bool>, 4> composeRound = {{
    {Key(KemroKey_equal, {}, keyAcute), false},
    {Key(KemroKey_equal, {}, keyAcute), true},
    {Key(KemroKey_a, {}, keyA), false},
    {Key(KemroKey_a, {}, keyA), true},
}};

void BM_ComposeThroughCustomLayout(benchmark::State &state) {
    Pipeline pipeline(1, "keyboard-de");
    auto *instance = pipeline.instance.get();
    // What an engine does with Compose.
    auto composer = instance->watchEvent(
        EventType::Key, EventWatcherPhase::InputMethod, [instance](Event &event) {
            auto &key = static_cast<KeyEvent &>(event);
            if (key.isRelease()) {
                return;
            }
            const auto text = instance->processComposeString(key.inputContext(), key.key().sym());
            if (!text) {
                key.filterAndAccept();
            } else if (!text->empty()) {
                key.inputContext()->commitString(*text);
                key.filterAndAccept();
            }
        });
    timeKeys(state, composeRound, throughRoad(pipeline.ic.get()));
    if (pipeline.ic->trace().empty() || pipeline.ic->trace().back() != "commit \u00e1") {
        state.SkipWithError("Compose made nothing");
    }
}
BENCHMARK(BM_ComposeThroughCustomLayout);

/// The keymap, state and Compose state of libxkbcommon alone, for the same keys.
struct RawKeyboard {
    RawKeyboard() {
        const xkb_rule_names names{"evdev", "pc101", "de", "", ""};
        keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        state = xkb_state_new(keymap);
        table = xkb_compose_table_new_from_locale(context, "C", XKB_COMPOSE_COMPILE_NO_FLAGS);
        compose = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
    }
    ~RawKeyboard() {
        xkb_compose_state_unref(compose);
        xkb_compose_table_unref(table);
        xkb_state_unref(state);
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }
    RawKeyboard(const RawKeyboard &) = delete;
    RawKeyboard &operator=(const RawKeyboard &) = delete;

    /// The translation that the core makes of one key: the symbol and character of its code,
    /// then the state's update; with `compose`, the symbol through Compose instead.
    std::uint32_t key(int code, bool release, bool withCompose) {
        std::uint32_t result = 0;
        if (!release) {
            const auto sym = xkb_state_key_get_one_sym(state, code);
            if (withCompose) {
                xkb_compose_state_feed(compose, sym);
                if (xkb_compose_state_get_status(compose) == XKB_COMPOSE_COMPOSED) {
                    std::array<char, 256> text{};
                    xkb_compose_state_get_utf8(compose, text.data(), text.size());
                    xkb_compose_state_reset(compose);
                    result = static_cast<unsigned char>(text[0]);
                }
            } else {
                result = xkb_state_key_get_utf32(state, code);
            }
        }
        xkb_state_update_key(state, code, release ? XKB_KEY_UP : XKB_KEY_DOWN);
        return result;
    }

    test::ScopedEnvironment keyboard = test::isolateKeyboard("C", files().compose);
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap *keymap = nullptr;
    xkb_state *state = nullptr;
    xkb_compose_table *table = nullptr;
    xkb_compose_state *compose = nullptr;
};

void BM_CustomLayoutInLibxkbcommon(benchmark::State &state) {
    RawKeyboard raw;
    timeKeys(state, germanRound, [&raw](const Key &key, bool release) {
        benchmark::DoNotOptimize(raw.key(key.code(), release, false));
    });
}
BENCHMARK(BM_CustomLayoutInLibxkbcommon);

void BM_ComposeInLibxkbcommon(benchmark::State &state) {
    RawKeyboard raw;
    timeKeys(state, composeRound, [&raw](const Key &key, bool release) {
        benchmark::DoNotOptimize(raw.key(key.code(), release, true));
    });
}
BENCHMARK(BM_ComposeInLibxkbcommon);

} // namespace
} // namespace kemro
