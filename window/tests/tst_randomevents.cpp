// Long runs of seeded random user events on the real window; see randomrun.h for the events and
// the checks made after each of them.
//
// MIXER_SEED sets the seed (by default one from the clock) and MIXER_EVENTS the number of events
// (by default 200000). The seed is printed first; a failure prints it again with the number of the
// failing event and the events before it, and the same seed replays the same run.
#include <QtTest>
#include <chrono>

#include "partpictures.h"
#include "randomrun.h"

namespace {

std::uint64_t EnvNumber(const char* name, std::uint64_t otherwise) {
    const QByteArray text = qgetenv(name);
    if (text.isEmpty()) return otherwise;
    bool ok = false;
    const std::uint64_t n = text.toULongLong(&ok, 0);
    if (!ok) qFatal("%s is not a number: %s", name, text.constData());
    return n;
}

}  // namespace

class tst_RandomEvents : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        window::UseStyle(QStringLiteral("Fusion"));
        QApplication::setQuitOnLastWindowClosed(false);  // the run opens a window after each Exit
    }
    void randomEvents();
    void sameSeedSameRun();
};

void tst_RandomEvents::randomEvents() {
    const auto clock = std::chrono::system_clock::now().time_since_epoch().count();
    const std::uint64_t seed =
        EnvNumber("MIXER_SEED", static_cast<std::uint64_t>(clock) % 1000000007u);
    const std::int64_t events = static_cast<std::int64_t>(EnvNumber("MIXER_EVENTS", 200000));
    qInfo("seed %llu, %lld events; replay with MIXER_SEED=%llu", (unsigned long long)seed,
          (long long)events, (unsigned long long)seed);

    randomrun::Run run(seed);
    QElapsedTimer timer;
    timer.start();
    for (std::int64_t i = 0; i < events; ++i) {
        const QString failed = run.step();
        if (!failed.isEmpty()) {
            const QString report =
                QStringLiteral("seed %1, event %2: %3\nthe events before it:\n%4")
                    .arg(seed)
                    .arg(i + 1)
                    .arg(failed, run.recent());
            QFAIL(qPrintable(report));
        }
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const randomrun::Stats& s = run.stats();
    const std::int64_t nested = s.nestedRuns + run.watch().nestedRuns;
    qInfo("%lld events in %.1f s, %.0f events/s", (long long)s.events, seconds,
          double(s.events) / seconds);
    qInfo(
        "windows %lld, exits %lld, close boxes %lld, text colour clicks %lld, drag steps %lld, "
        "sample edits %lld, slider events %lld, nested runs %lld",
        (long long)s.windows, (long long)s.exits, (long long)s.closeBoxes,
        (long long)s.colourClicks, (long long)s.dragSteps, (long long)s.sampleEdits,
        (long long)s.sliderEvents, (long long)nested);
    if (events >= 50000) {
        // A long run reaches every kind of event that can end, colour or edit something.
        QVERIFY(s.exits > 0);
        QVERIFY(s.closeBoxes > 0);
        QVERIFY(s.colourClicks > 0);
        QVERIFY(s.dragSteps > 0);
        QVERIFY(s.sampleEdits > 0);
        QVERIFY(nested > 0);
    }
}

// The same seed gives the same events and the same window after each of them.
void tst_RandomEvents::sameSeedSameRun() {
    std::uint64_t digests[2];
    for (auto& digest : digests) {
        randomrun::Run run(12345);
        for (int i = 0; i < 3000; ++i) {
            const QString failed = run.step();
            QVERIFY2(failed.isEmpty(), qPrintable(failed + u'\n' + run.recent()));
        }
        digest = run.digest();
    }
    QCOMPARE(digests[0], digests[1]);
}

QTEST_MAIN(tst_RandomEvents)
#include "tst_randomevents.moc"
