// What one slider event costs, from the procedures down to the pixels, beside what the same work
// costs done by hand on bare widgets.
//
// Every event is a step of a green thumb drag to a new value: the sample's background changes, and
// so do the texts of txtHex and Text2, while Text1 and Text3 keep theirs. The families:
//
//   Core/NullToolkit       the procedures alone, over a toolkit that does nothing
//   Adapter/SameText       the adapter's compare: four boxes assigned the text they hold
//   Window/Refresh         the real window: slider, procedures, adapter, widget updates; no paint
//   Bare/Updates           bare widgets: the slider moved, then by hand the sample's colour and the
//                          two texts that change: the floor for Window/Refresh
//   Bare/Updates4          as Bare/Updates, but all four texts assigned, changed or not
//   Window/RefreshPaint    Window/Refresh, then the event loop runs until the window is painted
//   Bare/UpdatesPaint      Bare/Updates, then the same
//   Bare/WholePaint        the bare window painted whole through the event loop, once an event
//
// The windows run on Qt's offscreen platform (unless QT_QPA_PLATFORM says otherwise) in the Fusion
// style. The counters "painted_px" and "paints" give the area repainted and the number of widgets
// painted per event, counted in a pass after the timed one, so counting costs nothing timed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "barewindow.h"
#include "colour.h"
#include "form1.h"
#include "mainwindow.h"
#include "qttoolkit.h"

namespace {

// The value of the green slider at event i: every event moves it, and so changes its text.
int Step(std::int64_t i) { return int(i % 255) + 1; }

struct NullToolkit : mixer::Toolkit {
    int values[3] = {};
    int value(mixer::Control slider) const override { return values[int(slider) % 3]; }
    void setText(mixer::Control, const std::string& text) override {
        benchmark::DoNotOptimize(text.data());
    }
    void setBackColor(mixer::Control, mixer::ColourValue colour) override {
        benchmark::DoNotOptimize(colour);
    }
    void setForeColor(mixer::Control, mixer::ColourValue) override {}
    void unloadForm() override {}
    void endProgram() override {}
};

void Core_NullToolkit(benchmark::State& state) {
    NullToolkit tk;
    mixer::Form1 form(tk);
    std::int64_t i = 0;
    for (auto _ : state) {
        tk.values[1] = Step(++i);
        form.hsbGreen_Scroll();
    }
}

// Counts the paint events of a window and its children, and the area they paint.
struct PaintCounter : QObject {
    long paints = 0, pixels = 0;
    explicit PaintCounter(QWidget* top) {
        top->installEventFilter(this);
        for (QWidget* w : top->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += long(r.width()) * r.height();
        }
        return false;
    }
};

void Show(QWidget* w) {
    w->show();
    if (!QTest::qWaitForWindowExposed(w)) qFatal("the window was not exposed");
    QCoreApplication::processEvents();
}

// Runs `event` for every iteration, and the event loop after it: timed when `paint` is set; then,
// untimed, counts what painting 64 more events repaints.
template <class Event>
void Run(benchmark::State& state, QWidget* top, bool paint, Event event) {
    std::int64_t i = 0;
    for (auto _ : state) {
        event(Step(++i));
        if (paint) {
            QCoreApplication::processEvents();
        } else {
            // Painted untimed, so that every event starts from a painted window as it does in use.
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    QCoreApplication::processEvents();
    PaintCounter counter(top);
    constexpr int kCounted = 64;
    for (int k = 0; k < kCounted; ++k) {
        event(Step(++i));
        QCoreApplication::processEvents();
    }
    state.counters["paints"] = double(counter.paints) / kCounted;
    state.counters["painted_px"] = double(counter.pixels) / kCounted;
}

void Window_Refresh(benchmark::State& state, bool paint) {
    window::MainWindow w;
    w.setEndProgram([] {});
    Show(&w);
    auto* green = w.findChild<QScrollBar*>(QStringLiteral("hsbGreen"));
    green->setSliderDown(true);  // every move is a drag step: Scroll
    Run(state, &w, paint, [&](int v) { green->setSliderPosition(v); });
    green->setSliderDown(false);
}

// The adapter's compare alone: the four computed boxes assigned the texts they already hold, as
// every refresh assigns the boxes of the two channels that did not move.
void Adapter_SameText(benchmark::State& state) {
    window::MainWindow w;
    Show(&w);
    window::QtToolkit tk(&w);
    using mixer::Control;
    for (auto [control, name] :
         {std::pair{Control::Text1, "Text1"}, {Control::Text2, "Text2"}, {Control::Text3, "Text3"}})
        tk.add(control, w.findChild<QPlainTextEdit*>(QLatin1String(name)));
    tk.add(Control::txtHex, w.findChild<QLineEdit*>(QStringLiteral("txtHex")));
    const std::string channel = "0\r\n", hex = "000000";
    for (auto _ : state) {
        tk.setText(Control::Text1, channel);
        tk.setText(Control::Text2, channel);
        tk.setText(Control::Text3, channel);
        tk.setText(Control::txtHex, hex);
    }
}

// The updates of one event by hand: the slider, the sample's colour, the changed texts, and with
// `all` the unchanged ones too.
void BareEvent(bare::BareWindow& b, int v, bool all) {
    b.green->setSliderPosition(v);
    b.setSampleColour(QColor(0, v, 0));
    b.hex->setText(QString::fromStdString(mixer::CombinedHexText(0, v, 0)));
    b.channel[1]->setPlainText(QString::fromStdString(mixer::HexText(v)));
    if (all) {
        b.channel[0]->setPlainText(QStringLiteral("0"));
        b.channel[2]->setPlainText(QStringLiteral("0"));
    }
}

void Bare_Updates(benchmark::State& state, bool paint, bool all) {
    bare::BareWindow b;
    Show(&b);
    Run(state, &b, paint, [&](int v) { BareEvent(b, v, all); });
}

void Bare_WholePaint(benchmark::State& state) {
    bare::BareWindow b;
    Show(&b);
    Run(state, &b, true, [&](int) { b.update(); });
}

}  // namespace

BENCHMARK(Core_NullToolkit)->Name("Core/NullToolkit");
BENCHMARK(Adapter_SameText)->Name("Adapter/SameText");
BENCHMARK_CAPTURE(Window_Refresh, nopaint, false)->Name("Window/Refresh");
BENCHMARK_CAPTURE(Bare_Updates, nopaint, false, false)->Name("Bare/Updates");
BENCHMARK_CAPTURE(Bare_Updates, nopaint4, false, true)->Name("Bare/Updates4");
BENCHMARK_CAPTURE(Window_Refresh, paint, true)->Name("Window/RefreshPaint");
BENCHMARK_CAPTURE(Bare_Updates, paint, true, false)->Name("Bare/UpdatesPaint");
BENCHMARK(Bare_WholePaint)->Name("Bare/WholePaint");

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
