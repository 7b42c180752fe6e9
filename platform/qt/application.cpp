#include "platform/application.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/qt/own_windows.h"
#include "platform/qt/qt_bridge.h"
#include "platform/qt/widgets.h"

namespace platform {

namespace {

TApplication* g_application = nullptr;

constexpr QEvent::Type kQuitRequest = static_cast<QEvent::Type>(QEvent::User + 1);
constexpr QEvent::Type kFlushRequest = static_cast<QEvent::Type>(QEvent::User + 2);

}  // namespace

std::string error_box_display_text(const std::string& text) {
    constexpr qsizetype kEnd = kErrorBoxEndLength;
    const QString full = to_qstring(text);
    if (full.size() <= 2 * kEnd) return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, full);
    const auto cut = [&](qsizetype at, bool forward) {
        graphemes.setPosition(at);
        if (graphemes.isAtBoundary()) return at;
        return forward ? graphemes.toNextBoundary() : graphemes.toPreviousBoundary();
    };
    const qsizetype head = cut(kEnd, false);
    const qsizetype tail = cut(full.size() - kEnd, true);
    return (full.left(head) + QStringLiteral(" … ") + full.mid(tail)).toStdString();
}

class TApplication::EventReceiver : public QObject {
public:
    explicit EventReceiver(TApplication& app) : app_(app) {}

    // Qt's own texts in French.
    QTranslator qt_texts;

    bool event(QEvent* e) override {
        if (e->type() == kQuitRequest) {
            app_.terminated_ = true;
            return true;
        }
        if (e->type() == kFlushRequest) {
            app_.flush_posted_ = false;
            app_.FlushAll();
            return true;
        }
        return QObject::event(e);
    }

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::LocaleChange && watched == qApp) app_.read_locale_settings();
        return false;
    }

private:
    TApplication& app_;
};

namespace {

std::string title_from_executable() {
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (name.isEmpty()) return {};
    return (name.left(1) + name.mid(1).toLower()).toStdString();
}

// A word longer than the box is wide would be cut off at the screen's edge: a break
// opportunity (a zero-width space) after every few characters of it lets the box wrap it.
QString breakable(const QString& text) {
    constexpr int kRun = 24;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    QString out;
    int run = 0;
    qsizetype from = 0;
    for (qsizetype to = graphemes.toNextBoundary(); to != -1; to = graphemes.toNextBoundary()) {
        const QString grapheme = text.mid(from, to - from);
        from = to;
        out += grapheme;
        run = grapheme.front().isSpace() ? 0 : run + 1;
        if (run == kRun) {
            out += QChar(0x200B);
            run = 0;
        }
    }
    return out;
}

void show_error_box_modal(const std::string& caption, const std::string& text) {
    const QString shown = breakable(to_qstring(error_box_display_text(text)));
    QWidget* parent =
        Application() && Application()->MainForm() ? window(*Application()->MainForm()) : nullptr;
    QMessageBox box(QMessageBox::Critical, to_qstring(caption), shown, QMessageBox::Ok, parent);
    // The message quotes what the user typed: "<b>12</b>" is shown as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    repaint_what_it_uncovers(&box);
    box.exec();
}

std::string system_decimal_separator() {
    const QString point = QLocale::system().decimalPoint();
    if (point.isEmpty()) return ".";
    const qsizetype length = point.at(0).isHighSurrogate() && point.size() > 1 ? 2 : 1;
    return point.left(length).toStdString();
}

}  // namespace

TApplication::TApplication()
    : receiver_(std::make_unique<EventReceiver>(*this)),
      title_(title_from_executable()),
      locale_source_(system_decimal_separator),
      error_box_(show_error_box_modal) {
    g_application = this;
    // The window is French whatever the locale, and so are the texts Qt draws itself (a field's
    // menu, the buttons of its dialogs). Without the translation they stay in English.
    if (receiver_->qt_texts.load(QStringLiteral("qtbase_fr"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&receiver_->qt_texts);
    qApp->installEventFilter(receiver_.get());
    QGuiApplication::setQuitOnLastWindowClosed(false);
    read_locale_settings();
}

TApplication::~TApplication() {
    if (qApp) qApp->removeEventFilter(receiver_.get());
    if (g_application == this) g_application = nullptr;
}

TApplication* Application() { return g_application; }

void TApplication::Run() {
    if (main_form_) main_form_->Show();
    while (!terminated_) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        FlushAll();
    }
    for (TForm* f : forms_) window(*f)->hide();
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    FlushPaced();
}

void TApplication::post_quit_request() {
    QCoreApplication::postEvent(receiver_.get(), new QEvent(kQuitRequest));
}

void TApplication::post_flush_request() {
    if (flush_posted_) return;
    flush_posted_ = true;
    QCoreApplication::postEvent(receiver_.get(), new QEvent(kFlushRequest));
}

void TApplication::set_error_box(ErrorBoxFunction f) {
    error_box_ = f ? std::move(f) : ErrorBoxFunction(show_error_box_modal);
}

void TApplication::FlushAll() {
    holding_frame_ = false;
    for (TForm* f : forms_) f->Flush();
    last_flush_ = std::chrono::steady_clock::now();
    // Read once a frame rather than at every pause; a window moved to another screen takes
    // the new rate from its next frame.
    next_flush_ = last_flush_ + frame_interval();
}

void TApplication::FlushPaced() {
    if (std::chrono::steady_clock::now() >= next_flush_)
        FlushAll();
    else
        holding_frame_ = true;
}

void TApplication::PauseUntil(std::chrono::steady_clock::time_point end) {
    // The pause counts from its start: a frame shown during it is part of it, so that a run
    // lasts its pauses and not its pauses plus the frames it showed.
    FlushPaced();
    if (holding_frame_ && next_flush_ < end) {
        std::this_thread::sleep_until(next_flush_);
        FlushAll();
    }
    std::this_thread::sleep_until(end);
}

std::chrono::nanoseconds TApplication::frame_interval() const {
    if (frame_interval_) return *frame_interval_;
    const QScreen* screen =
        main_form_ ? window(*main_form_)->screen() : QGuiApplication::primaryScreen();
    const qreal hertz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 / hertz));
}

void Sleep(std::int32_t milliseconds) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, milliseconds));
    if (Application())
        Application()->PauseUntil(end);
    else
        std::this_thread::sleep_until(end);
}

}  // namespace platform
