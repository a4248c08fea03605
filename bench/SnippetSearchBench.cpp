// The picker refreshes on every key: `matches` over 10,000 snippets for each
// keystroke of a query typed letter by letter must stay under 1 ms.
#include "OffscreenApp.h"
#include "fakes/FakePlatform.h"
#include "features/snippets/SnippetPicker.h"
#include "features/snippets/SnippetStore.h"
#include "features/snippets/SnippetsFeature.h"
#include "input/KeyCodes.h"
#include "settings/Settings.h"
#include "support/AtomicFile.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>

using quillon::Snippet;
using quillon::SnippetStore;

static void BM_MatchesPerKeystrokeOverTenThousand(benchmark::State& state)
{
    std::vector<Snippet> snippets;
    for (int i = 0; i < 10000; ++i)
        snippets.push_back({QUuid::createUuid(), QStringLiteral("trigger%1").arg(i),
                            QStringLiteral("Body number %1 with a few ordinary words in it").arg(i)});
    const QString query = QStringLiteral("signature");
    for (auto _ : state) {
        for (qsizetype length = 1; length <= query.size(); ++length)
            benchmark::DoNotOptimize(SnippetStore::matches(query.left(length), snippets));
    }
    state.SetItemsProcessed(state.iterations() * query.size());
}
// Time per iteration covers nine keystrokes.
BENCHMARK(BM_MatchesPerKeystrokeOverTenThousand)->Unit(benchmark::kMillisecond);

// One keystroke in the open picker over 300 snippets: the key rule, the
// matches and the rows handed to the list; well within a 16 ms frame.
static void BM_PickerKeystrokeOverThreeHundred(benchmark::State& state)
{
    std::vector<Snippet> snippets;
    for (int i = 0; i < 300; ++i)
        snippets.push_back({QUuid::createUuid(), QStringLiteral("trigger%1").arg(i),
                            QStringLiteral("Body number %1 with a few ordinary words in it").arg(i)});
    quillon::SnippetPicker::State picker;
    picker.query = QStringLiteral("trigger1");
    picker.rowCount = int(snippets.size());
    for (auto _ : state) {
        const auto result =
            quillon::SnippetPicker::reduce(picker, {0, false, false, QStringLiteral("2")}, 1.0);
        const auto visible = SnippetStore::matches(result.state.query, snippets);
        benchmark::DoNotOptimize(quillon::SnippetsFeature::items(visible));
    }
}
BENCHMARK(BM_PickerKeystrokeOverThreeHundred)->Unit(benchmark::kMicrosecond);

// One whole keystroke in the open picker over 10,000 snippets, as the person
// sees it: the key answered, the search, the rows handed to the list, the
// panel laid out and drawn. Keys alternate between "s" and Delete: "s" is in
// no trigger and in every body, so each key searches every trigger and body
// and lists all 10,000. Goal: at most 1 ms.
//
// Beside it, interleaved, the search alone on the same query: the
// "search_share" counter is the search's part of the keystroke, a ratio that
// holds on a loaded machine.
static void BM_PickerKeystrokeOverTenThousand(benchmark::State& state)
{
    const auto app = quillon::bench::ensureApp();
    quillon::fakes::FakePlatform fake;
    quillon::Settings settings{fake.defaults, QStringLiteral("app.quillon.Quillon")};
    std::vector<Snippet> snippets;
    for (int i = 0; i < 10000; ++i)
        snippets.push_back({QUuid::createUuid(), QStringLiteral("trigger%1").arg(i),
                            QStringLiteral("Body number %1 with a few ordinary words in it").arg(i)});
    quillon::SnippetsFeature feature(settings);
    if (!quillon::AtomicFile::write(feature.store().fileURL(), SnippetStore::encode(snippets))) {
        state.SkipWithError("could not write the snippets");
        return;
    }
    fake.keyCharactersImpl.text[{1, 0}] = "s";
    feature.activate();
    feature.showPicker();
    QWidget* panel = feature.menu().panel();
    QImage frame(panel->size(), QImage::Format_ARGB32_Premultiplied);

    using Clock = std::chrono::steady_clock;
    double whole = 0;
    double search = 0;
    bool letter = true;
    for (auto _ : state) {
        const uint16_t key = letter ? 1 : quillon::KeyCode::backspace;
        const auto start = Clock::now();
        fake.interceptorImpl.press(key, 0, false);
        fake.queue.drain();
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        panel->render(&painter);
        painter.end();
        const auto keyed = Clock::now();
        benchmark::DoNotOptimize(SnippetStore::matchIndices(feature.query(), feature.store().all()));
        const auto searched = Clock::now();
        const double seconds = std::chrono::duration<double>(keyed - start).count();
        state.SetIterationTime(seconds);
        whole += seconds;
        search += std::chrono::duration<double>(searched - keyed).count();
        fake.interceptorImpl.release(key, 0);
        letter = !letter;
    }
    if (feature.visible().size() != snippets.size())
        state.SkipWithError("the picker did not list every snippet");
    state.counters["search_share"] = whole > 0 ? search / whole : 0;
}
BENCHMARK(BM_PickerKeystrokeOverTenThousand)->UseManualTime()->Unit(benchmark::kMicrosecond);
