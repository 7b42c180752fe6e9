/*
 * Gives access to the last run's results through a popup menu and window-wide shortcuts. The base
 * class calls refresh when a run starts or ends, which greys or enables the actions. A chosen
 * action goes through the application's dispatch to copy, save or show_statistics, which test
 * readiness again before they use the run. Watcher filters the events of the client area and of
 * the three buttons to decide which requests open the menu.
 */
#include "app/results_menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>

#include "analysis/figure.h"
#include "app/statistics_dialog.h"
#include "app/talvo.h"
#include "platform/qt/qt_bridge.h"
#include "platform/qt/widgets.h"

using platform::to_qrect;
using platform::to_qstring;

namespace {

struct FigureFormat {
    const char* extension;
    const char* filter;
};
// The first entry is the default, for the proposed name and for an unknown filter. The filter text
// is also the key that finds the format chosen in the dialog, so two entries must not share it.
const FigureFormat kFormats[] = {{"png", "Image PNG (*.png)"}, {"svg", "Image SVG (*.svg)"}};

QString pictures_folder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The system may name a pictures folder that does not exist; the home folder then takes its
    // place.
    return !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
}

bool on_a_paint_box(const TForm1& form, const QPoint& client_pos) {
    // The boxes are found by their rectangles, so the point must be in the client area's
    // coordinates, as it is in an event sent to the client.
    for (const platform::TPaintBox* box : {&form.PaintBox1, &form.PaintBox2}) {
        if (to_qrect(box->BoundsRect()).contains(client_pos)) return true;
    }
    return false;
}

bool shift_f10(const QKeyEvent& e) {
    // The keypad flag is ignored, but the rest must be Shift alone: Ctrl+Shift+F10 does not open
    // the menu.
    return e.key() == Qt::Key_F10 && (e.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

}  // namespace

// Opens the menu from the right button on a paint box, and from the Menu key or Shift+F10 on
// a button; the fields keep their own menus.
class ResultsMenu::Watcher : public QObject {
  public:
    explicit Watcher(ResultsMenu& menu) : menu_(menu) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        // The cast requires that this filter be installed on widgets alone, as the constructor
        // does.
        auto* widget = static_cast<QWidget*>(watched);
        // Qt makes a context menu request of the Menu key, not of Shift+F10.
        if (e->type() == QEvent::KeyPress && widget != platform::client(menu_.form_) &&
            shift_f10(*static_cast<QKeyEvent*>(e))) {
            // A key has no pointer position, so the menu opens at the button's lower left corner.
            menu_.popup(widget->mapToGlobal(QPoint(0, widget->height())));
            return true;
        }
        // Returning false lets the event go on to its widget; true, after a popup, stops it there.
        if (e->type() != QEvent::ContextMenu) return false;
        const auto* event = static_cast<QContextMenuEvent*>(e);
        if (widget == platform::client(menu_.form_)) {
            if (event->reason() != QContextMenuEvent::Mouse ||
                !on_a_paint_box(menu_.form_, event->pos()))
                return false;
            menu_.popup(event->globalPos());
        } else {
            // A button with the focus: the Menu key.
            if (event->reason() != QContextMenuEvent::Keyboard) return false;
            menu_.popup(widget->mapToGlobal(QPoint(0, widget->height())));
        }
        return true;
    }

  private:
    ResultsMenu& menu_;
};

ResultsMenu::ResultsMenu(TForm1& form)
    : form_(form),
      menu_(std::make_unique<QMenu>(platform::window(form))),
      watcher_(std::make_unique<Watcher>(*this)) {
    menu_->setObjectName("resultats");
    const auto add = [&](const char* text, QKeySequence keys, void (ResultsMenu::*act)()) {
        QAction* action = menu_->addAction(QString::fromUtf8(text));
        action->setShortcut(keys);
        // Anywhere in the window, a field with the focus included.
        platform::window(form_)->addAction(action);
        // The act is not run straight from the signal: save can throw, and Qt does not support an
        // exception leaving a slot.
        QObject::connect(action, &QAction::triggered, [this, act] {
            platform::Application()->dispatch([this, act] { (this->*act)(); });
        });
        return action;
    };
    copy_ = add("Copier les résultats", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                &ResultsMenu::copy);
    save_ =
        add("Enregistrer l'histogramme…", QKeySequence(Qt::CTRL | Qt::Key_S), &ResultsMenu::save);
    statistics_ =
        add("Statistiques de la dernière série…", QKeySequence(), &ResultsMenu::show_statistics);
    platform::client(form_)->installEventFilter(watcher_.get());
    for (platform::TButton* button : {&form_.Button1, &form_.Button2, &form_.Button3})
        platform::widget(*button)->installEventFilter(watcher_.get());
    // Must come after the three actions are created, since refresh uses their pointers. No run is
    // kept yet, so they start greyed.
    refresh();
}

// Defined here because the unique_ptr members need the full types of Watcher and QMenu, which the
// header only declares. The watcher is declared last and so destroyed first, before the menu it
// opens.
ResultsMenu::~ResultsMenu() = default;

void ResultsMenu::refresh() {
    // A run with mixed heights can still be copied, as its counts remain meaningful; the figure
    // and the statistics need a single law.
    copy_->setEnabled(ready());
    save_->setEnabled(ready_with_law());
    statistics_->setEnabled(ready_with_law());
}

void ResultsMenu::popup(const QPoint& global) { menu_->popup(global); }

analysis::Statistics ResultsMenu::compute_statistics(const RunResults& run) {
    // Qt stacks override cursors, so the restore below must match this call.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    analysis::Statistics stats = analysis::statistics(run.height, run.effectifs, run.drops);
    QApplication::restoreOverrideCursor();
    return stats;
}

void ResultsMenu::copy() {
    if (!ready()) return;
    const Table table = copied_table();
    // The clipboard takes ownership of the data, so it is not deleted here. The program that
    // pastes picks the plain text or the HTML.
    auto* data = new QMimeData;
    data->setText(to_qstring(tab_separated(table)));
    data->setHtml(to_qstring(html_table(table)));
    QGuiApplication::clipboard()->setMimeData(data);
}

void ResultsMenu::save() {
    if (!ready_with_law()) return;
    QFileDialog dialog(platform::window(form_), QStringLiteral("Enregistrer l'histogramme"));
    dialog.setObjectName("enregistrer");
    // Qt's own dialog, the same on every desktop and in French through Qt's translation.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const FigureFormat& f : kFormats) filters << QString::fromUtf8(f.filter);
    dialog.setNameFilters(filters);
    dialog.setDirectory(pictures_folder());
    dialog.setDefaultSuffix(kFormats[0].extension);
    dialog.selectFile(to_qstring(default_figure_name(*last_, kFormats[0].extension)));
    const auto format_of = [&](const QString& filter) {
        for (const FigureFormat& f : kFormats)
            if (filter == QString::fromUtf8(f.filter)) return f.extension;
        return kFormats[0].extension;
    };
    // A bare name typed after a change of filter thus gets the new extension from the dialog. The
    // lambda refers to locals, which outlive exec().
    QObject::connect(&dialog, &QFileDialog::filterSelected,
                     [&](const QString& filter) { dialog.setDefaultSuffix(format_of(filter)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;

    // The filter chosen gives the format: a name that ends otherwise gets its extension.
    const QString extension = format_of(dialog.selectedNameFilter());
    QString path = dialog.selectedFiles().first();
    // With the PNG filter, "essai.PNG" stays as it is and "essai.svg" becomes "essai.svg.png".
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        path += "." + extension;
    const std::string cause = analysis::write_figure(path.toStdString(), figure_data());
    // An empty cause means that the figure was written.
    if (!cause.empty())
        throw platform::Exception("L'histogramme n'a pas pu être enregistré dans « " +
                                  path.toStdString() + " » : " + cause);
}

void ResultsMenu::show_statistics() {
    if (!ready_with_law()) return;
    // The statistics are computed, if they were not yet, before the dialog appears.
    StatisticsDialog dialog(platform::window(form_), *last_, statistics(), separator());
    dialog.exec();
}

std::unique_ptr<RunListener> make_results_menu(TForm1& form) {
    return std::make_unique<ResultsMenu>(form);
}

// The cast is valid because make_results_menu above creates a ResultsMenu; the window must already
// hold it.
ResultsMenu& TForm1::results_menu() { return static_cast<ResultsMenu&>(*results_menu_); }
