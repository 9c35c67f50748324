// A run of seeded random user events on the real window, with the window's promises checked after
// every event. tst_randomevents drives long runs of it; tst_hostileinput uses its checks.
//
// Each event is one thing a user does, chosen by the generator from everything the window takes:
// a click on a slider's arrow, track or thumb; a thumb drag, one event per pointer step, released
// on the bar or off it, with keys, the wheel, Esc and Alt+E arriving while the button is held; the
// sliders' keys; Tab and Shift+Tab; Alt+R/G/B/E; Esc; Space; typing, deleting, selecting, cutting,
// copying and pasting in whichever box has the focus; clicks anywhere in the window; the wheel;
// the close box. Keys go to the control with the focus, mouse events to the control under the
// pointer, as they do from a real display.
//
// After every event check() holds the window to what the user did:
//   - after the first slider event the sample's background is RgbColor of the three sliders and
//     Text1..Text3 and txtHex hold the texts computed from them; before it, the background is the
//     stored one and each box holds either its stored text or the computed one;
//   - the sample's text colour is what the last click of the text colour button made it;
//   - the sample's text changes only by an edit made in the sample itself: every edit by a key is
//     replayed on a copy of the text, from the cursor and selection the box had; a drop or a
//     middle click into the sample is such an edit too, and its outcome is taken as the new text;
//     every other event, a drag out of the sample included, must leave it as it was;
//   - no procedure ran more than one level deep (CallWatch);
//   - Exit ended the program when, and only when, it was clicked.
// Exit and the close box end one window's life: the run then opens a fresh window, as a user
// starts the program again.
//
// A drag is delivered as Qt's drag delivers it, to the first widget under the drop point that takes
// drops, and as its source does, the dragged text is taken out of the source box when the drop
// took it as a move into another control; the drag's own event loop, which waits for a person,
// is left out (the end-to-end tests drag with a real pointer). Left out on purpose, because they
// open a nested event loop that waits for a person (a context menu), or because replaying them
// would mean rebuilding the editor's own rules: the menu key, right clicks, double clicks, Insert
// (overwrite mode), undo and redo, and deleting by word or by line.
#pragma once

#include <QCloseEvent>
#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTextDocument>
#include <array>
#include <cstdint>
#include <deque>
#include <random>

#include "colour.h"
#include "controls.h"
#include "windowfixture.h"

namespace randomrun {

using mixer::Control;

// Passes every toolkit call on, and records how deep the procedures nest. A procedure runs nested
// when a box's Change, raised inside an assignment, runs it before that assignment returns. Every
// procedure's first step is a toolkit call, so the number of toolkit calls still running when a
// call begins is the nesting level of the procedure making it: 0 for a procedure that an event
// ran, 1 for one that an assignment ran. Two levels and more are a fault; past three the watch
// stops passing assignments on, so that a runaway nesting ends in a failed check, not in a stack
// overflow.
class CallWatch : public mixer::Toolkit {
public:
    explicit CallWatch(mixer::Toolkit& inner) : inner_(inner) {}

    mutable int deepest = 0;            // the deepest level since the last reset
    mutable std::int64_t nestedRuns{};  // calls made at level 1, over the watch's life

    int value(Control slider) const override {
        Level level(*this);
        return inner_.value(slider);
    }
    void setText(Control box, const std::string& text) override {
        Level level(*this);
        if (running_ > 3) return;
        inner_.setText(box, text);
    }
    void setBackColor(Control box, mixer::ColourValue colour) override {
        Level level(*this);
        inner_.setBackColor(box, colour);
    }
    void setForeColor(Control box, mixer::ColourValue colour) override {
        Level level(*this);
        inner_.setForeColor(box, colour);
    }
    void unloadForm() override {
        Level level(*this);
        inner_.unloadForm();
    }
    void endProgram() override {
        Level level(*this);
        inner_.endProgram();
    }

private:
    struct Level {
        const CallWatch& watch;
        explicit Level(const CallWatch& w) : watch(w) {
            watch.deepest = std::max(watch.deepest, watch.running_);
            if (watch.running_ == 1) ++watch.nestedRuns;
            ++watch.running_;
        }
        ~Level() { --watch.running_; }
    };
    mixer::Toolkit& inner_;
    mutable int running_ = 0;
};

// The text a QPlainTextEdit holds for the given text, as its document stores it: every kind of
// line break ends a block, and blocks are joined by the paragraph separator.
inline QString AsStored(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') continue;
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
            c == QChar(0xFDD1))
            out += QChar::ParagraphSeparator;
        else
            out += c;
    }
    return out;
}

inline QString Stored(const QPlainTextEdit* box) { return box->document()->toRawText(); }

// What a key does to the text of the box that has the focus, when that box takes edits.
enum class Edit { None, Insert, Backspace, Delete, Cut, Paste };

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Edit edit;
    const char* name;
    int weight;
};

constexpr auto kNo = Qt::NoModifier;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kAlt = Qt::AltModifier;
constexpr auto kPad = Qt::KeypadModifier;

// Every key the window's controls handle, with how often a user presses it.
inline const std::vector<Key>& Keys() {
    using K = Qt::Key;
    static const std::vector<Key> keys = {
        {K::Key_Left, kNo, Edit::None, "Left", 6},
        {K::Key_Right, kNo, Edit::None, "Right", 6},
        {K::Key_Up, kNo, Edit::None, "Up", 3},
        {K::Key_Down, kNo, Edit::None, "Down", 3},
        {K::Key_PageUp, kNo, Edit::None, "PageUp", 3},
        {K::Key_PageDown, kNo, Edit::None, "PageDown", 3},
        {K::Key_Home, kNo, Edit::None, "Home", 2},
        {K::Key_End, kNo, Edit::None, "End", 2},
        {K::Key_Left, kShift, Edit::None, "Shift+Left", 2},
        {K::Key_Right, kShift, Edit::None, "Shift+Right", 2},
        {K::Key_Home, kShift, Edit::None, "Shift+Home", 1},
        {K::Key_End, kShift, Edit::None, "Shift+End", 1},
        {K::Key_Up, kShift, Edit::None, "Shift+Up", 1},
        {K::Key_Left, kCtrl, Edit::None, "Ctrl+Left", 1},
        {K::Key_Right, kCtrl | kShift, Edit::None, "Ctrl+Shift+Right", 1},
        {K::Key_End, kCtrl, Edit::None, "Ctrl+End", 1},
        {K::Key_A, kCtrl, Edit::None, "Ctrl+A", 2},
        {K::Key_C, kCtrl, Edit::None, "Ctrl+C", 1},
        {K::Key_X, kCtrl, Edit::Cut, "Ctrl+X", 1},
        {K::Key_V, kCtrl, Edit::Paste, "Ctrl+V", 2},
        {K::Key_Backspace, kNo, Edit::Backspace, "Backspace", 4},
        {K::Key_Delete, kNo, Edit::Delete, "Delete", 3},
        {K::Key_Return, kNo, Edit::Insert, "Return", 2},
        {K::Key_Space, kNo, Edit::Insert, "Space", 3},
        {K::Key_Tab, kNo, Edit::None, "Tab", 6},
        {K::Key_Backtab, kShift, Edit::None, "Shift+Tab", 4},
        {K::Key_Escape, kNo, Edit::None, "Esc", 3},
        {K::Key_R, kAlt, Edit::None, "Alt+R", 1},
        {K::Key_G, kAlt, Edit::None, "Alt+G", 1},
        {K::Key_B, kAlt, Edit::None, "Alt+B", 1},
        // No access key: an Alt chord types nothing.
        {K::Key_Q, kAlt, Edit::None, "Alt+Q", 1},
        {K::Key_X, kAlt | kShift, Edit::None, "Alt+Shift+X", 1},
        {K::Key_5, kAlt, Edit::None, "Alt+5", 1},
        // The arrows from the keypad and with each modifier.
        {K::Key_Left, kPad, Edit::None, "KP_Left", 2},
        {K::Key_Right, kPad, Edit::None, "KP_Right", 2},
        {K::Key_Up, kPad, Edit::None, "KP_Up", 1},
        {K::Key_Down, kPad, Edit::None, "KP_Down", 1},
        {K::Key_Left, kPad | kShift, Edit::None, "Shift+KP_Left", 1},
        {K::Key_Right, kPad | kCtrl, Edit::None, "Ctrl+KP_Right", 1},
        {K::Key_Right, kCtrl, Edit::None, "Ctrl+Right", 1},
        {K::Key_Left, kAlt, Edit::None, "Alt+Left", 1},
        {K::Key_Right, kAlt, Edit::None, "Alt+Right", 1},
        {K::Key_Left, kCtrl | kShift, Edit::None, "Ctrl+Shift+Left", 1},
        {K::Key_Down, kCtrl, Edit::None, "Ctrl+Down", 1},
        {K::Key_Up, kAlt, Edit::None, "Alt+Up", 1},
    };
    return keys;
}

// Texts a user types (ASCII: what QTest can type) or pastes: words, line breaks of every
// platform, tabs, letters beyond ASCII.
inline const std::vector<QString>& Words() {
    static const std::vector<QString> words = {
        QStringLiteral("a"),    QStringLiteral("Sample"), QStringLiteral("FF"),
        QStringLiteral("0"),    QStringLiteral("z9"),     QStringLiteral("hello world"),
        QStringLiteral("x"),    QStringLiteral("ABCDEF"), QStringLiteral("colour!"),
        QStringLiteral("-+*/"),
    };
    return words;
}
inline const std::vector<QString>& Pastes() {
    static const std::vector<QString> pastes = {
        QStringLiteral("pasted"),
        QStringLiteral("two\nlines"),
        QStringLiteral("dos\r\nlines\r\n"),
        QStringLiteral("old\rmac"),
        QStringLiteral("tab\there"),
        QString(),
        QStringLiteral("   "),
        QStringLiteral("\u00c4\u00d6\u00dc \u00df"),
        QStringLiteral("7F7F7F"),
        QString(300, u'w'),
        QStringLiteral("a long paragraph of ordinary words to wrap over the lines of the box"),
    };
    return pastes;
}

struct Stats {
    std::int64_t events = 0, windows = 0, exits = 0, closeBoxes = 0, colourClicks = 0;
    std::int64_t dragSteps = 0, sampleEdits = 0, sliderEvents = 0, nestedRuns = 0;
};

class Run {
public:
    explicit Run(std::uint64_t seed) : rng_(seed) {
        for (const Key& k : Keys()) keyWeights_.push_back(k.weight);
        open();
    }

    // One event and the checks after it; an empty string when they hold, else what failed.
    QString step() {
        ++stats_.events;
        watch_->deepest = 0;
        QString what = event();
        log(what);
        QString failed = check();
        if (failed.isEmpty() && (exitClicked_ || closed_)) {
            if (w_->w->isVisible()) return QStringLiteral("the window is still shown after Exit");
            stats_.exits += w_->exits;
            open();
        }
        return failed;
    }

    // The events before the latest, newest last, for a failure report.
    QString recent() const {
        QString out;
        for (const QString& e : recent_) out += QStringLiteral("  ") + e + u'\n';
        return out;
    }
    const Stats& stats() const { return stats_; }
    std::uint64_t digest() const { return digest_; }
    Window& window() { return *w_; }
    CallWatch& watch() { return *watch_; }

    // Sends a key to whatever has the focus, as the keyboard does, and returns its name.
    QString key(const Key& k) {
        QWidget* target = focused();
        const QString on = target->objectName();
        const QString typed = k.key == Qt::Key_Return  ? QString(QChar::ParagraphSeparator)
                              : k.key == Qt::Key_Space ? QStringLiteral(" ")
                                                       : QString();
        editSample(target, k.edit, typed, [&] { QTest::keyClick(target, k.key, k.modifiers); });
        if (k.modifiers == kNo) {  // Esc clicks the text colour button, Space the focused button
            if (k.key == Qt::Key_Escape) colourClicked();
            if (k.key == Qt::Key_Space) buttonClicked(target);
        }
        return QStringLiteral("%1 on %2").arg(QLatin1String(k.name), on);
    }

    // Any key at all, with the text a keyboard would give it, to whatever has the focus; for keys
    // mashed where no box that takes edits has the focus.
    QString anyKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* target = focused();
        QString text;
        if (key >= 0x20 && key <= 0xff && !(modifiers & (kCtrl | kAlt | Qt::MetaModifier))) {
            text = QChar(char16_t(key));
            if (!(modifiers & kShift)) text = text.toLower();
        }
        const QString on = target->objectName();
        QTest::sendKeyEvent(QTest::Click, target, key, text, modifiers);
        if (key == Qt::Key_Escape && modifiers == kNo) colourClicked();
        return QStringLiteral("key %1 with modifiers %2 on %3")
            .arg(int(key), 0, 16)
            .arg(int(modifiers), 0, 16)
            .arg(on);
    }

    // Alt+E: Exit's access key clicks it at once; the wait is for a window that would be late.
    QString altE() {
        QWidget* target = focused();
        QTest::keyClick(target, Qt::Key_E, Qt::AltModifier);
        exitClicked();
        const bool ended = QTest::qWaitFor([this] { return w_->exits > 0; }, 30000);
        return ended ? QStringLiteral("Alt+E") : QStringLiteral("Alt+E, no click within 5 s");
    }

    // Presses the thumb of a slider and leaves the button held.
    QString press(QScrollBar* bar) {
        held_ = bar;
        at_ = Window::partRect(bar, QStyle::SC_ScrollBarSlider).center();
        QTest::mousePress(bar, Qt::LeftButton, kNo, at_);
        return QStringLiteral("press thumb of %1").arg(bar->objectName());
    }
    QString moveHeld(QPoint by) {
        at_ += by;
        ++stats_.dragSteps;
        QTest::mouseMove(held_, at_);
        return QStringLiteral("drag %1 to %2,%3")
            .arg(held_->objectName())
            .arg(at_.x())
            .arg(at_.y());
    }
    QString release() {
        QScrollBar* bar = held_;
        held_ = nullptr;
        QTest::mouseRelease(bar, Qt::LeftButton, kNo, at_);
        const bool inside = bar->rect().contains(at_);
        return QStringLiteral("release %1 %2").arg(bar->objectName(), inside ? "on it" : "off it");
    }

    QString check() {
        const Window& w = *w_;
        auto* sample = w.find<QPlainTextEdit>("txtColor");
        const std::array<int, 3> v = w.channels();
        if (v != last_) refreshed_ = true;
        last_ = v;
        const QColor colour = AsQColor(mixer::RgbColor(v[0], v[1], v[2]));
        const QColor back = w.sampleBack();
        digest(QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(v[0])
                   .arg(v[1])
                   .arg(v[2])
                   .arg(back.rgb())
                   .arg(w.sampleFore().rgb()));

        if (refreshed_ && back != colour)
            return QStringLiteral("the sample's background is %1, the sliders make %2")
                .arg(back.name(), colour.name());
        if (!refreshed_ && back != QColor(64, 0, 64))
            return QStringLiteral("the sample's background is %1 before any slider event")
                .arg(back.name());
        for (int i = 0; i < 4; ++i) {
            const char* box = Window::kComputedBoxes[i];
            const QString shown = w.text(box), computed = w.computedText(box);
            const bool stored = shown == (i < 3 ? QStringLiteral("0\n") : QStringLiteral("000000"));
            if (shown != computed && (refreshed_ || !stored))
                return QStringLiteral("%1 shows \"%2\", the sliders make \"%3\"")
                    .arg(QLatin1String(box), shown, computed);
        }
        if (w.sampleFore() != fore_)
            return QStringLiteral("the sample's text colour is %1, the text colour button made %2")
                .arg(w.sampleFore().name(), fore_.name());
        if (Stored(sample) != sample_)
            return QStringLiteral("the sample holds \"%1\", the user's edits made \"%2\"")
                .arg(Shown(Stored(sample)), Shown(sample_));
        if (watch_->deepest > 1)
            return QStringLiteral("a procedure ran %1 levels deep").arg(watch_->deepest);
        if (w.exits != (exitClicked_ ? 1 : 0))
            return QStringLiteral("the program ended %1 times, Exit was clicked %2 times")
                .arg(w.exits)
                .arg(exitClicked_ ? 1 : 0);
        if (!exitClicked_ && !closed_ && !w.w->isVisible())
            return QStringLiteral("the window closed without Exit or the close box");
        return {};
    }

    // Long or unprintable texts, shortened and escaped for a report.
    static QString Shown(const QString& s) {
        QString out;
        for (QChar c : s.left(120)) {
            if (c == QChar::ParagraphSeparator)
                out += QStringLiteral("\\n");
            else if (c.unicode() < 32)
                out += QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QChar(u'0'));
            else
                out += c;
        }
        if (s.size() > 120) out += QStringLiteral("... (%1 characters)").arg(s.size());
        return out;
    }

private:
    int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return below(1000) < percent * 10; }
    bool perMille(int n) { return below(1000) < n; }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }

    void open() {
        if (watch_) stats_.nestedRuns += watch_->nestedRuns;
        w_.reset();  // the old window's controls go before the new ones are found by name
        w_ = std::make_unique<Window>([this](mixer::Toolkit& inner) {
            auto watch = std::make_unique<CallWatch>(inner);
            watch_ = watch.get();
            return watch;
        });
        ++stats_.windows;
        refreshed_ = false;
        exitClicked_ = closed_ = false;
        held_ = nullptr;
        last_ = {0, 0, 0};
        fore_ = QColor(255, 255, 255);
        sample_ = Stored(w_->find<QPlainTextEdit>("txtColor"));
        for (const char* name : Window::kSliders) {
            auto* bar = qobject_cast<window::HScrollBar*>(w_->bar(name));
            QObject::connect(bar, &window::HScrollBar::Scroll, [this] { sliderEvent(); });
            QObject::connect(bar, &window::HScrollBar::Change, [this] { sliderEvent(); });
        }
    }
    void sliderEvent() {
        refreshed_ = true;
        ++stats_.sliderEvents;
    }

    void colourClicked() {
        const auto [r, g, b] = w_->channels();
        fore_ = AsQColor(mixer::RgbColor(r, g, b));
        ++stats_.colourClicks;
    }
    void exitClicked() { exitClicked_ = true; }
    // What a click of `control` does, when it is one of the two buttons.
    void buttonClicked(const QWidget* control) {
        if (control == w_->control("tColor")) colourClicked();
        if (control == w_->control("cmdClose")) exitClicked();
    }

    // Where keys go: the control with the focus, or the window when none has it.
    QWidget* focused() const {
        QWidget* target = QApplication::focusWidget();
        return target ? target : w_->w.get();
    }

    // Runs an input that may edit the box `target`; when that is the sample, replays the edit on
    // the expected text from the box's cursor and selection just before it.
    template <class Input>
    void editSample(QWidget* target, Edit edit, const QString& typed, Input input) {
        auto* sample = w_->find<QPlainTextEdit>("txtColor");
        if (target != sample || edit == Edit::None) {
            input();
            return;
        }
        const QTextCursor cursor = sample->textCursor();
        const int from = cursor.selectionStart(), to = cursor.selectionEnd();
        const QString clip = QApplication::clipboard()->text();
        input();
        ++stats_.sampleEdits;
        switch (edit) {
        case Edit::None: break;
        case Edit::Insert: sample_.replace(from, to - from, AsStored(typed)); break;
        case Edit::Paste:  // an empty clipboard pastes nothing, and leaves the selection
            if (!clip.isEmpty()) sample_.replace(from, to - from, AsStored(clip));
            break;
        case Edit::Cut: sample_.remove(from, to - from); break;
        case Edit::Backspace:
            if (from != to)
                sample_.remove(from, to - from);
            else if (from > 0)
                sample_.remove(from - 1, 1);
            break;
        case Edit::Delete:
            if (from != to)
                sample_.remove(from, to - from);
            else if (from < sample_.size())
                sample_.remove(from, 1);
            break;
        }
    }

    // A mouse click at a point of the window, delivered to the control under it.
    QString clickAt(QPoint at, Qt::KeyboardModifiers modifiers) {
        QWidget* target = w_->w->childAt(at);
        if (!target) target = w_->w.get();
        const QPoint local = target->mapFrom(w_->w.get(), at);
        QWidget* control = controlOf(target);
        QTest::mouseClick(target, Qt::LeftButton, modifiers, local);
        buttonClicked(control);
        return QStringLiteral("click%1 at %2,%3 on %4")
            .arg(modifiers == kShift ? QStringLiteral(" with Shift") : QString())
            .arg(at.x())
            .arg(at.y())
            .arg(control == w_->w.get() ? QStringLiteral("the window") : control->objectName());
    }
    QPoint pointIn(const char* name) {
        const QRect r = w_->control(name)->geometry();
        return QPoint(r.left() + below(r.width()), r.top() + below(r.height()));
    }

    QString wheel(QWidget* control, QPoint at, int delta, Qt::KeyboardModifiers modifiers = kNo,
                  bool sideways = false) {
        QWidget* target = control->childAt(at);
        if (!target) target = control;
        const QPoint local = target->mapFrom(control, at);
        QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(),
                          sideways ? QPoint(delta, 0) : QPoint(0, delta),
                          held_ ? Qt::LeftButton : Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(target, &wheel);
        return QStringLiteral("wheel %1%2 with modifiers %3 on %4")
            .arg(delta)
            .arg(sideways ? QStringLiteral(" sideways") : QString())
            .arg(int(modifiers), 0, 16)
            .arg(control->objectName());
    }

    // The control of the window a widget belongs to (a box's viewport belongs to its box), or
    // the window itself.
    QWidget* controlOf(QWidget* widget) const {
        QWidget* control = widget;
        while (control && control != w_->w.get() && control->parentWidget() != w_->w.get())
            control = control->parentWidget();
        return control ? control : w_->w.get();
    }

    // A middle click on a box: a paste of the primary selection where the platform has one. In
    // the sample it is the user's edit there, and its outcome is the new text.
    QString middleClick(const char* name) {
        const QPoint at = pointIn(name);
        QWidget* target = w_->w->childAt(at);
        if (!target) target = w_->w.get();
        QTest::mouseClick(target, Qt::MiddleButton, kNo, target->mapFrom(w_->w.get(), at));
        auto* sample = w_->find<QPlainTextEdit>("txtColor");
        if (controlOf(target) == sample) sample_ = Stored(sample);
        return QStringLiteral("middle click at %1,%2 on %3").arg(at.x()).arg(at.y()).arg(name);
    }

    // A drag of a box's selection (all of it when nothing is selected) to a point of the window
    // or off it, as a move or, with Ctrl, as a copy; see the head of this file.
    QString dragSelection() {
        static const char* sources[] = {"txtColor", "txtColor", "Text1",
                                        "Text2",    "Text3",    "txtHex"};
        const char* from = sources[below(6)];
        QWidget* source = w_->control(from);
        auto* edit = qobject_cast<QPlainTextEdit*>(source);
        auto* line = qobject_cast<QLineEdit*>(source);
        if (edit && !edit->textCursor().hasSelection()) edit->selectAll();
        if (line && !line->hasSelectedText()) line->selectAll();
        const QString dragged = edit ? edit->textCursor().selectedText() : line->selectedText();
        const bool copy = chance(30);
        const bool editable = edit ? !edit->isReadOnly() : !line->isReadOnly();
        const Qt::DropActions actions = editable ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction;
        const Qt::KeyboardModifiers modifiers = copy ? kCtrl : kNo;
        static const char* targets[] = {"txtColor", "Text1",  "Text2",    "Text3",
                                        "txtHex",   "hsbRed", "cmdClose", "tColor"};
        const bool off = chance(15);
        const QPoint at = off ? QPoint(-20, -20) : pointIn(targets[below(8)]);
        QString what = QStringLiteral("%1 the selection of %2 to ")
                           .arg(copy ? QStringLiteral("copy-drag") : QStringLiteral("drag"),
                                QLatin1String(from));
        if (off) return what + QStringLiteral(" off the window");  // nobody takes it
        // The first widget under the point that takes drops, as Qt's drag looks for it.
        QWidget* target = w_->w->childAt(at);
        while (target && !target->acceptDrops() && target != w_->w.get())
            target = target->parentWidget();
        QWidget* control = target ? controlOf(target) : nullptr;
        what += control && control != w_->w.get() ? control->objectName()
                                                  : QStringLiteral("the window");
        if (!target || !target->acceptDrops()) return what + QStringLiteral(", refused");
        QMimeData mime;
        mime.setText(QString(dragged).replace(QChar::ParagraphSeparator, u'\n'));
        const QPointF local = target->mapFrom(w_->w.get(), at);
        const Qt::DropAction proposed = copy || !editable ? Qt::CopyAction : Qt::MoveAction;
        QDragEnterEvent enter(local.toPoint(), actions, &mime, Qt::LeftButton, modifiers);
        enter.setDropAction(proposed);
        QApplication::sendEvent(target, &enter);
        Qt::DropAction done = Qt::IgnoreAction;
        bool taken = enter.isAccepted();
        if (taken) {  // a drag moves over its target before it drops
            QDragMoveEvent move(local.toPoint(), actions, &mime, Qt::LeftButton, modifiers);
            move.setDropAction(proposed);
            QApplication::sendEvent(target, &move);
            taken = move.isAccepted();
            QCoreApplication::processEvents();  // the window paints before the button is let go
        }
        if (taken) {
            QDropEvent drop(local, actions, &mime, Qt::LeftButton, modifiers);
            drop.setDropAction(proposed);
            QApplication::sendEvent(target, &drop);
            if (drop.isAccepted()) done = drop.dropAction();
        } else {
            QDragLeaveEvent leave;
            QApplication::sendEvent(target, &leave);
        }
        auto* sample = w_->find<QPlainTextEdit>("txtColor");
        // The source takes a moved text out when it went into another control.
        if (done == Qt::MoveAction && control != source) {
            if (edit) {
                QTextCursor cursor = edit->textCursor();
                cursor.removeSelectedText();
            } else {
                line->del();
            }
        }
        if (control == sample && done != Qt::IgnoreAction) sample_ = Stored(sample);
        return what + (done == Qt::IgnoreAction ? QStringLiteral(", refused")
                       : done == Qt::MoveAction ? QStringLiteral(", moved")
                                                : QStringLiteral(", copied"));
    }

    // One of Keys(), drawn by how often a user presses it.
    const Key& pickKey() {
        std::discrete_distribution<std::size_t> pick(keyWeights_.begin(), keyWeights_.end());
        return Keys()[pick(rng_)];
    }
    QScrollBar* anyBar() { return w_->bar(Window::kSliders[below(3)]); }

    QString type() {
        QWidget* target = focused();
        auto* sample = w_->find<QPlainTextEdit>("txtColor");
        if (target == sample && sample->document()->characterCount() > 3000)
            QTest::keyClick(sample, Qt::Key_A, kCtrl);  // and types over a long sample
        const QString word = Words()[static_cast<std::size_t>(below(int(Words().size())))];
        editSample(target, Edit::Insert, word, [&] { QTest::keyClicks(target, word); });
        if (word.contains(u' ')) buttonClicked(target);  // a space clicks a focused button
        return QStringLiteral("type \"%1\" on %2").arg(word, target->objectName());
    }

    QString paste() {
        QWidget* target = focused();
        const QString text = Pastes()[static_cast<std::size_t>(below(int(Pastes().size())))];
        QApplication::clipboard()->setText(text);
        editSample(target, Edit::Paste, text,
                   [&] { QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier); });
        return QStringLiteral("paste \"%1\" on %2").arg(Shown(text), target->objectName());
    }

    QString closeBox() {
        // The window system's close request, as the close box or the system menu sends it.
        QCoreApplication::postEvent(w_->w->windowHandle(), new QCloseEvent);
        QCoreApplication::sendPostedEvents();
        closed_ = true;
        ++stats_.closeBoxes;
        return QStringLiteral("close box");
    }

    QString event() {
        QString what;
        if (held_) {
            const int roll = below(100);
            if (roll < 84) {
                // Mostly along the bar, now and then far off it, above, below or past its ends.
                QPoint by(between(-30, 30), 0);
                if (chance(5)) by.ry() = between(-60, 60);
                what = moveHeld(by);
            } else if (roll < 90)
                what = key(pickKey());
            else if (roll < 92)
                what = wheel(held_, at_, chance(50) ? 120 : -120);
            else if (roll < 93 && perMille(100))
                what = altE();
            else
                what = release();
        } else {
            const int roll = below(1000);
            if (roll < 150) {
                static const QStyle::SubControl parts[] = {
                    QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
                    QStyle::SC_ScrollBarAddPage, QStyle::SC_ScrollBarSubPage,
                    QStyle::SC_ScrollBarSlider};
                QScrollBar* bar = anyBar();
                const QRect r = Window::partRect(bar, parts[below(5)]);
                if (r.isEmpty()) return QStringLiteral("no part to click");
                // A part's edge pixels belong to it too; clear of them a click pages once.
                const QPoint at(r.left() + 3 + below(std::max(1, r.width() - 6)),
                                r.top() + below(r.height()));
                what = clickAt(bar->geometry().topLeft() + at, kNo);
            } else if (roll < 200)
                what = press(anyBar());
            else if (roll < 560)
                what = key(pickKey());
            else if (roll < 660)
                what = type();
            else if (roll < 710)
                what = paste();
            else if (roll < 800) {
                static const char* boxes[] = {"txtColor", "txtColor", "Text1",
                                              "Text2",    "Text3",    "txtHex"};
                what = clickAt(pointIn(boxes[below(6)]), chance(25) ? kShift : kNo);
            } else if (roll < 830)
                what = clickAt(pointIn("tColor"), kNo);
            else if (roll < 860) {
                static const char* others[] = {"Red", "Green", "Blue", "Label1"};
                what = clickAt(chance(50) ? pointIn(others[below(4)])
                                          : QPoint(below(w_->w->width()), below(40)),
                               kNo);
            } else if (roll < 930) {
                // Over any control, the window's own background included, with any modifier.
                const auto& controls = window::Form1Design().controls;
                QWidget* control =
                    chance(5)
                        ? w_->w.get()
                        : w_->control(controls[std::size_t(below(int(controls.size())))].name);
                static const Qt::KeyboardModifiers held[] = {kNo,   kNo,  kShift,
                                                             kCtrl, kAlt, kCtrl | kShift};
                const int delta = chance(80) ? (chance(50) ? 120 : -120) : between(-30, 30);
                what = wheel(control, control->rect().center(), delta, held[below(6)], chance(10));
            } else if (roll < 945) {
                static const char* boxes[] = {"txtColor", "Text1", "Text2", "Text3", "txtHex"};
                what = middleClick(boxes[below(5)]);
            } else if (roll < 960)
                what = dragSelection();
            else if (roll < 998)
                what = key(pickKey());
            else if (roll < 999)
                what = chance(40) ? altE() : clickAt(pointIn("cmdClose"), kNo);
            else
                what = chance(30) ? closeBox() : key(pickKey());
        }
        QCoreApplication::processEvents();  // paints, as the window would before the next input
        return what;
    }

    void log(const QString& what) {
        recent_.push_back(QStringLiteral("%1: %2").arg(stats_.events).arg(what));
        if (recent_.size() > 40) recent_.pop_front();
        digest(what);
    }
    void digest(const QString& s) {
        for (QChar c : s) digest_ = (digest_ ^ c.unicode()) * 1099511628211ull;  // FNV-1a
    }

    std::mt19937_64 rng_;
    std::vector<int> keyWeights_;
    std::unique_ptr<Window> w_;
    CallWatch* watch_ = nullptr;
    Stats stats_;
    std::deque<QString> recent_;
    std::uint64_t digest_ = 14695981039346656037ull;

    // What the user's events so far make of the window.
    bool refreshed_ = false;    // a slider event has run
    bool exitClicked_ = false;  // Exit has been clicked in this window
    bool closed_ = false;       // its close box has been clicked
    std::array<int, 3> last_{};
    QColor fore_;
    QString sample_;
    QScrollBar* held_ = nullptr;
    QPoint at_;
};

}  // namespace randomrun
