// The session list of the reports window over the 1M-session sample store: opening a year (the
// sessions read, cut into day parts and grouped on a worker, the outline laid out and the rows
// in sight painted, offscreen), scrolling it by a page, selecting all of it with Ctrl+A (the
// selection's sessions worked out, the rows in sight painted), and painting a week whose notes
// include a very long one.
//   build/release/bench/TikoraBench --benchmark_filter='BM_(SessionList|ReportYear)'
#include "BenchProfile.h"
#include "BenchShapes.h"
#include "SampleStoreGenerator.h"
#include "engine/reports/ReportScope.h"
#include "model/DataProvider.h"
#include "model/Session.h"
#include "model/WendroModel.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/store/Store.h"
#include "sessions/SessionListViewController.h"
#include "sessions/SessionOutlineView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimeZone>

#include <map>
#include <stdexcept>

using namespace platform::store;

using bench::referenceDate;

namespace {

Context &listStore(int sessions)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    auto &store = stores[sessions];
    if (!store) {
        sample::SampleStoreShape shape;
        shape.sessions = sessions;
        Error error;
        // A copy: the benchmarks that only read keep the sample store itself open.
        store = Store::open(sample::copySampleStore(shape, QStringLiteral("list")), wendroModel(),
                            &error);
        if (!store)
            throw std::runtime_error(error.message.toStdString());
    }
    return store->mainContext();
}

// The list's first load: until its result is in and the rows in sight are painted.
void openList(SessionListViewController &list)
{
    list.resize(1000, 560);
    list.show();
    while (list.isLoading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    SessionOutlineView *view = list._sessionsListView();
    view->doItemsLayout();
    view->viewport()->repaint();
}

void BM_SessionListYear(benchmark::State &state)
{
    bench::ScratchProfile profile;
    platform::UserDefaults::resetStandard();
    Context &context = listStore(int(state.range(0)));
    std::unique_ptr<DataProvider> previous
            = DataProvider::setShared(std::make_unique<DataProvider>(context));
    const ReportScopePtr scope = ReportScope::period(referenceDate(), ReportScopeType::yearly);
    std::size_t parts = 0;
    for (auto _ : state) {
        SessionListViewController list(scope);
        openList(list);
        parts += std::size_t(list.numberOfEntries());
    }
    state.counters["parts"] = double(parts) / double(state.iterations());
    DataProvider::setShared(std::move(previous));
    platform::UserDefaults::resetStandard();
}
BENCHMARK(BM_SessionListYear)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One page down the open year, the rows that come into sight painted; back to the top at the
// end of the list.
void BM_SessionListScrollPage(benchmark::State &state)
{
    bench::ScratchProfile profile;
    platform::UserDefaults::resetStandard();
    Context &context = listStore(int(state.range(0)));
    std::unique_ptr<DataProvider> previous
            = DataProvider::setShared(std::make_unique<DataProvider>(context));
    {
        SessionListViewController list(
                ReportScope::period(referenceDate(), ReportScopeType::yearly));
        openList(list);
        SessionOutlineView *view = list._sessionsListView();
        QScrollBar *bar = view->verticalScrollBar();
        for (auto _ : state) {
            const int next = bar->value() + bar->pageStep();
            bar->setValue(next > bar->maximum() ? 0 : next);
            view->viewport()->repaint();
        }
    }
    DataProvider::setShared(std::move(previous));
    platform::UserDefaults::resetStandard();
}
BENCHMARK(BM_SessionListScrollPage)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SessionListSelectAll(benchmark::State &state)
{
    bench::ScratchProfile profile;
    platform::UserDefaults::resetStandard();
    Context &context = listStore(int(state.range(0)));
    std::unique_ptr<DataProvider> previous
            = DataProvider::setShared(std::make_unique<DataProvider>(context));
    {
        SessionListViewController list(
                ReportScope::period(referenceDate(), ReportScopeType::yearly));
        openList(list);
        SessionOutlineView *view = list._sessionsListView();
        std::size_t selected = 0;
        for (auto _ : state) {
            QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
            QApplication::sendEvent(view, &selectAll);
            view->viewport()->repaint();
            state.PauseTiming();
            selected += list.selectedSessions().size();
            view->selectionModel()->clearSelection();
            state.ResumeTiming();
        }
        state.counters["sessions"] = double(selected) / double(state.iterations());
    }
    DataProvider::setShared(std::move(previous));
    platform::UserDefaults::resetStandard();
}
BENCHMARK(BM_SessionListSelectAll)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A repaint of a week's rows, among them one whose notes run to 50 MB (as a CSV import can bring
// them): the cell shows its first two lines, at the cost of any other.
void BM_SessionListLongNotes(benchmark::State &state)
{
    bench::ScratchProfile profile;
    platform::UserDefaults::resetStandard();
    Context &context = listStore(1000000);
    std::unique_ptr<DataProvider> previous
            = DataProvider::setShared(std::make_unique<DataProvider>(context));
    {
        SessionListViewController list(
                ReportScope::period(referenceDate(), ReportScopeType::weekly));
        openList(list);
        Session *session = nullptr;
        for (const SessionDayGroup &group : list._prepareDataController())
            if (!group.empty()) {
                session = group.front().session;
                break;
            }
        if (!session) {
            state.SkipWithError("no session in the week");
        } else {
            // Not saved: the list paints what the context holds; put back afterwards.
            const QString before = session->notes();
            QString line = QStringLiteral("Notes brought in from a spreadsheet, line after line. ");
            QString notes;
            notes.reserve(std::int64_t(state.range(0)) + line.size());
            while (notes.size() < state.range(0))
                notes += line + QLatin1Char('\n');
            session->setNotes(notes);
            SessionOutlineView *view = list._sessionsListView();
            for (auto _ : state)
                view->viewport()->repaint();
            session->setNotes(before);
        }
    }
    DataProvider::setShared(std::move(previous));
    platform::UserDefaults::resetStandard();
}
BENCHMARK(BM_SessionListLongNotes)->Arg(50 << 20)->Unit(benchmark::kMillisecond);

} // namespace
