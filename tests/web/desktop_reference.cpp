// What the desktop's window shows, for the browser tests to compare the page with: one command
// per process, on a fresh window as a launch has it, printed as one JSON object.
//   desktop_reference first-paint       the two paint boxes' pixels after the first repaint,
//                                       every field's text, the controls' designed bounds,
//                                       accessible names and descriptions, the tab order, the
//                                       focus, the caption and window colour
//   desktop_reference run H N P         a run of N drops from height H at pause P through
//                                       DEPART: Edit7 and the eleven output boxes
//   desktop_reference error H           H in the height and DEPART: what the error box shows
//   desktop_reference copy H N P        that run, then "Copier les résultats": the clipboard's
//                                       text and HTML
//   desktop_reference statistics H N P  that run's statistics dialog: its named texts in order
//                                       and its table of bins
//   desktop_reference figure H N P      that run's figure as "Enregistrer l'histogramme…" lays
//                                       it out: its size, title, description and texts
//   desktop_reference menu              the results menu's items: each text and the shortcut
//                                       shown beside it
//   desktop_reference paint H N P       that run's outputs and the two paint boxes' pixels
// Each field, button and label comes with its font's pixel size; each error with the text the
// error box shows of it.
// Qt's headless platform is enough (QT_QPA_PLATFORM=offscreen).

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "analysis/figure_layout.h"
#include "app/results_menu.h"
#include "app/statistics_dialog.h"
#include "app/talvo.h"
#include "model/generator.h"
#include "platform/qt/qt_bridge.h"
#include "platform/qt/widgets.h"

namespace {

using nlohmann::json;

struct ErrorShown {
    std::string caption, text;
};

std::string hex_pixels(const platform::Bitmap& b) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(static_cast<size_t>(b.width()) * b.height() * 6);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const platform::TColor c = b.pixel(x, y);
            for (int shift = 20; shift >= 0; shift -= 4) out += digits[(c >> shift) & 0xF];
        }
    return out;
}

std::string accessible_text(QWidget* w, QAccessible::Text which) {
    QAccessibleInterface* iface = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return iface ? iface->text(which).toStdString() : std::string();
}

json bounds(const platform::TControl& c) {
    return {{"left", c.Left}, {"top", c.Top}, {"width", c.Width}, {"height", c.Height}};
}

json paint_box(const platform::TPaintBox& box) {
    QWidget* speaker = platform::accessible_widget(box);
    return {{"bounds", bounds(box)},
            {"width", box.pixels().width()},
            {"height", box.pixels().height()},
            {"rgb", hex_pixels(box.pixels())},
            {"accessible_name", accessible_text(speaker, QAccessible::Name)},
            {"description", accessible_text(speaker, QAccessible::Description)}};
}

json first_paint(TForm1& form) {
    json controls = json::array();
    for (const platform::TWinControl* c : form.win_controls()) {
        json entry = {{"name", c->Name},
                      {"bounds", bounds(*c)},
                      {"tab_order", c->TabOrder},
                      {"accessible_name", accessible_text(platform::widget(*c), QAccessible::Name)},
                      {"font_px", platform::widget(*c)->font().pixelSize()}};
        if (auto* edit = dynamic_cast<const platform::TEdit*>(c)) entry["text"] = edit->Text();
        controls.push_back(entry);
    }
    // Labels have no widget: the form draws them in their font.
    json labels = json::array();
    for (const platform::TGraphicControl* g : form.graphic_controls())
        if (auto* label = dynamic_cast<const platform::TLabel*>(g))
            labels.push_back(
                {{"name", label->Name}, {"font_px", platform::to_qfont(label->Font).pixelSize()}});
    std::string focus, selected;
    for (const platform::TWinControl* c : form.win_controls())
        if (platform::widget(*c)->hasFocus()) focus = c->Name;
    if (QLineEdit* height = platform::line_edit(form.Edit1))
        selected = height->selectedText().toStdString();
    return {{"caption", form.Caption()},
            {"colour", form.Color()},
            {"focus", focus},
            {"Edit1_selected", selected},
            {"PaintBox1", paint_box(form.PaintBox1)},
            {"PaintBox2", paint_box(form.PaintBox2)},
            {"controls", controls},
            {"labels", labels}};
}

json outputs(TForm1& form) {
    json boxes = json::array();
    for (const platform::TEdit* e : form.sorties()) boxes.push_back(e->Text());
    return {{"Edit7", form.Edit7.Text()}, {"boxes", boxes}};
}

void click(platform::TButton& button) {
    QTest::mouseClick(platform::push_button(button), Qt::LeftButton);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

json clipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return {{"text", data ? data->text().toStdString() : ""},
            {"html", data ? data->html().toStdString() : ""}};
}

// The dialog's texts that have a name, in the order Tab reaches them, and its table's cells.
json statistics_dialog(ResultsMenu& menu) {
    StatisticsDialog dialog(nullptr, *menu.last_run(), menu.statistics(),
                            platform::Application()->DecimalSeparator());
    json named = json::array();
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->accessibleName().isEmpty())
            named.push_back({{"name", label->accessibleName().toStdString()},
                             {"text", label->text().toStdString()}});
    json table = json::array();
    if (auto* bins = dialog.findChild<QTableWidget*>("cases")) {
        json header = json::array({""});
        for (int c = 0; c < bins->columnCount(); ++c)
            header.push_back(bins->horizontalHeaderItem(c)->text().toStdString());
        table.push_back(header);
        for (int r = 0; r < bins->rowCount(); ++r) {
            json row = json::array({bins->verticalHeaderItem(r)->text().toStdString()});
            for (int c = 0; c < bins->columnCount(); ++c)
                row.push_back(bins->item(r, c)->text().toStdString());
            table.push_back(row);
        }
    }
    return {{"named", named}, {"table", table}};
}

json figure(ResultsMenu& menu) {
    const analysis::FigureLayout layout = analysis::figure_layout(menu.figure_data());
    json texts = json::array();
    for (const analysis::Shape& shape : layout.shapes) {
        const auto* t = std::get_if<analysis::Text>(&shape);
        if (!t) continue;
        texts.push_back({{"text", t->text},
                         {"box", {t->box.x, t->box.y, t->box.width, t->box.height}},
                         {"pixels", t->pixels},
                         {"bold", t->bold},
                         {"upward", t->upward}});
    }
    return {{"width", layout.width},
            {"height", layout.height},
            {"title", layout.title},
            {"description", layout.description},
            {"texts", texts}};
}

// As the menu shows them: the shortcut in the platform's words, translated.
json menu_items(const ResultsMenu& menu) {
    json items = json::array();
    for (const QAction* a : menu.menu()->actions())
        items.push_back(
            {{"text", a->text().toStdString()},
             {"shortcut", a->shortcut().toString(QKeySequence::NativeText).toStdString()}});
    return items;
}

int usage() {
    std::fputs(
        "usage: desktop_reference first-paint | run HEIGHT DROPS PAUSE | error HEIGHT |\n"
        "       copy HEIGHT DROPS PAUSE | statistics HEIGHT DROPS PAUSE |\n"
        "       figure HEIGHT DROPS PAUSE | paint HEIGHT DROPS PAUSE | menu\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool known =
        (args.size() == 1 && (args[0] == "first-paint" || args[0] == "menu")) ||
        (args.size() == 4 && (args[0] == "run" || args[0] == "copy" || args[0] == "statistics" ||
                              args[0] == "figure" || args[0] == "paint")) ||
        (args.size() == 2 && args[0] == "error");
    if (!known) return usage();

    int qt_argc = 1;
    QApplication qt(qt_argc, argv);
    platform::TApplication application;
    std::vector<ErrorShown> errors;
    application.set_error_box([&errors](const std::string& caption, const std::string& text) {
        errors.push_back({caption, text});
    });
    application.Initialize();
    model::program_generator() = model::Generator{};
    TForm1 form;
    application.CreateForm(&form);
    form.Show();
    QWidget* window = platform::window(form);
    if (!QTest::qWaitFor(
            [window] { return window->windowHandle() && window->windowHandle()->isExposed(); })) {
        std::fputs("desktop_reference: the window was never exposed\n", stderr);
        return 1;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);

    json result = {{"separator", application.DecimalSeparator()}};
    if (args[0] == "first-paint") {
        result.update(first_paint(form));
    } else if (args[0] == "menu") {
        result["menu"] = menu_items(form.results_menu());
    } else if (args[0] != "error") {
        form.Edit1.SetText(args[1]);
        form.Edit5.SetText(args[2]);
        form.Edit9.SetText(args[3]);
        click(form.Button2);
        result.update(outputs(form));
        if (args[0] == "copy") {
            form.results_menu().copy();
            result["clipboard"] = clipboard();
        } else if (args[0] == "statistics") {
            result["statistics"] = statistics_dialog(form.results_menu());
        } else if (args[0] == "figure") {
            result["figure"] = figure(form.results_menu());
        } else if (args[0] == "paint") {
            result["PaintBox1"] = paint_box(form.PaintBox1);
            result["PaintBox2"] = paint_box(form.PaintBox2);
        }
    } else {
        form.Edit1.SetText(args[1]);
        click(form.Button2);
    }
    json shown = json::array();
    for (const ErrorShown& e : errors)
        shown.push_back({{"caption", e.caption},
                         {"text", e.text},
                         {"shown", platform::error_box_display_text(e.text)}});
    result["errors"] = shown;

    const std::string text = result.dump() + "\n";
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout)) {
        std::perror("desktop_reference: stdout");
        return 1;
    }
    return 0;
}
