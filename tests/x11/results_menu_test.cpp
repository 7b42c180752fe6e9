// The results menu on a real X server: how it opens, what it copies to the X clipboard, the
// figures it saves through Qt's file dialog, the statistics dialog, and what closing them
// leaves on the board. The numbers are set against galton-sim's for the same run.
#include "app/results_menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../app/window_fixture.h"
#include "../shown_client.h"
#include "analysis/wording.h"
#include "platform/qt/widgets.h"

namespace {

// galton-sim's text output, one name to its values; "khi2 X ddl D p P" and
// "p-simule P tirages B" give a name to each of their numbers.
using SimOutput = std::map<std::string, std::vector<std::string>>;

// Runs GALTON_SIM to its end, for at most 60 seconds, and parses its standard output line by line.
// The checks are EXPECTs, so after a failed run the caller still gets whatever could be parsed,
// perhaps an empty map.
SimOutput galton_sim(const QStringList& args) {
    QProcess sim;
    sim.start(GALTON_SIM, args);
    EXPECT_TRUE(sim.waitForFinished(60000));
    EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
    SimOutput out;
    std::istringstream lines(sim.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        // The words of these lines are taken two by two: "khi2 X ddl D p P" fills the three
        // entries khi2, ddl and p. The bound i + 1 leaves out a last name that has no value after
        // it.
        if (w[0] == "khi2" || w[0] == "p-simule") {
            for (std::size_t i = 0; i + 1 < w.size(); i += 2) out[w[i]] = {w[i + 1]};
        } else if (w[0] == "attention" && w.size() == 3) {
            // Stored under the second word, so that the number is found by its own name and not
            // under "attention".
            out[w[1]] = {w[2]};
        } else {
            // A name alone on its line gets an empty vector, on which at(0) throws. A name that
            // comes again replaces its earlier values.
            out[w[0]] = std::vector<std::string>(w.begin() + 1, w.end());
        }
    }
    return out;
}

// Replaces the first point only: "4.5" with "," gives "4,5". A number without a point, such as
// "9", comes back unchanged.
std::string with_separator(std::string real, const std::string& separator) {
    const std::size_t point = real.find('.');
    if (point != std::string::npos) real.replace(point, 1, separator);
    return real;
}

// The copy of a run as galton-sim's numbers make it, the reals with `separator`.
std::string expected_copy(const SimOutput& sim, const std::string& separator) {
    // A name that is not in the output is recorded as a failure and gives an empty string, so the
    // rest of the copy is still built and can be compared.
    const auto one = [&](const char* name) {
        const auto found = sim.find(name);
        EXPECT_NE(found, sim.end()) << "galton-sim printed no " << name;
        return found == sim.end() ? std::string() : with_separator(found->second.at(0), separator);
    };
    std::string t = "case\teffectif\tfréquence (%)\tloi binomiale (%)\n";
    // Height 9 has ten bins, 0 to 9. The counts are whole numbers and go in as printed; only the
    // two frequencies can hold a separator. This bound, like the 9 and the 100 below, ties the
    // function to a run of 100 drops at height 9.
    for (std::size_t k = 0; k < 10; ++k) {
        t += std::to_string(k) + "\t" + sim.at("effectifs").at(k) + "\t" +
             with_separator(sim.at("frequences").at(k), separator) + "\t" +
             with_separator(sim.at("theorie-frequences").at(k), separator) + "\n";
    }
    t += "somme\t100\t" + one("somme") + "\t100\n";
    t += "hauteur\t9\nlâchés\t100\n";
    t += "moyenne\t" + one("moyenne") + "\n";
    t += "écart-type\t" + one("ecart-type") + "\n";
    t += "moyenne théorique\t" + one("theorie-moyenne") + "\n";
    t += "écart-type théorique\t" + one("theorie-ecart-type") + "\n";
    t += "khi2\t" + one("khi2") + "\n";
    t += "ddl\t" + one("ddl") + "\n";
    t += "p\t" + one("p") + "\n";
    // 100 drops at height 9 expect 100/512 in bins 0 and 9: the warning applies.
    t += "attention : effectif théorique minimal\t" + one("effectif-theorique-min") + "\n";
    // The one line after the table with four cells: the simulated p and its number of draws share
    // it.
    t += "p simulé\t" + one("p-simule") + "\ttirages\t" + one("tirages") + "\n";
    return t;
}

// The cells of an HTML table, rows as tab-separated lines.
std::string table_cells(const QString& html) {
    std::string out;
    // Both patterns take the shortest match, so each stops at the first closing tag. They expect
    // tags without attributes, and a row written on one line, since "." does not match a line
    // break. "<tr><td>ddl</td><td>5</td></tr>" gives "ddl", a tab, "5" and a line end, the layout
    // expected_copy uses, so one expected text serves for both formats.
    static const QRegularExpression row("<tr>(.*?)</tr>");
    static const QRegularExpression cell("<t[hd]>(.*?)</t[hd]>");
    for (auto r = row.globalMatch(html); r.hasNext();) {
        const QString inside = r.next().captured(1);
        QStringList cells;
        for (auto c = cell.globalMatch(inside); c.hasNext();) cells << c.next().captured(1);
        out += cells.join('\t').toStdString() + "\n";
    }
    return out;
}

// Drives the form of WindowTest with real X input. xdotool sends its keys to whatever window has
// the focus, which is why the window is activated before each test. GoogleTest makes a new fixture
// object for each test, so paint_handlers starts again at 0.
class ResultsMenuTest : public WindowTest {
  protected:
    // The base class comes first, since activate() needs its form. A fatal failure in here, even
    // inside activate(), keeps GoogleTest from running the test's body.
    void SetUp() override {
        WindowTest::SetUp();
        activate();
    }

    void TearDown() override {
        // The locale source is set on the application and not on the form, so a test that chose
        // "," puts "." back here. TearDown also runs after an assertion has ended the test's body
        // early.
        platform::Application()->set_locale_source([] { return std::string("."); });
        WindowTest::TearDown();
    }

    void activate() { ASSERT_TRUE(activate_window(platform::window(*form))); }

    ResultsMenu& results() { return form->results_menu(); }
    QMenu& menu() { return *results().menu(); }

    // The first run of a launch, as galton-sim's first run: height 9, 100 drops.
    void first_run() {
        run("9", "100");
        // A failed ASSERT leaves only this function, not the test that called it; hence the
        // HasFatalFailure() checks after the calls.
        ASSERT_EQ(form->Edit7.Text(), "100");
    }

    static void xdotool(const QStringList& args) {
        // execute() returns once xdotool has ended, but the X events it caused may still be
        // waiting for this program's event loop. Callers therefore wait for the effect, as
        // menu_opens() does, instead of checking at once.
        ASSERT_EQ(QProcess::execute("xdotool", args), 0) << "xdotool failed";
    }
    void right_click(QPoint client_point) {
        // xdotool counts from the corner of the screen, so the client point is mapped first.
        // Moving and clicking go in one command; button 3 is the right one.
        const QPoint at = platform::client(*form)->mapToGlobal(client_point);
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"});
    }
    static void key(const char* keys) { xdotool({"key", keys}); }

    ::testing::AssertionResult menu_opens() {
        return wait_until([&] { return menu().isVisible(); }, "the results menu to open");
    }
    ::testing::AssertionResult menu_closes() {
        return wait_until([&] { return !menu().isVisible(); }, "the results menu to close");
    }

    // What another program reads from the X clipboard, while this one answers it.
    static std::string clipboard(const char* target) {
        // The data comes from this very process when it owns the clipboard. A blocking
        // waitForFinished() would keep it from answering xclip, and the two would wait for each
        // other; the end is polled through wait_until instead.
        QProcess xclip;
        xclip.start("xclip", {"-o", "-selection", "clipboard", "-t", target});
        EXPECT_TRUE(
            wait_until([&] { return xclip.state() == QProcess::NotRunning; }, "xclip to end"))
            << "is the package xclip installed? (the Makefile's TEST_DEPS)";
        return xclip.readAllStandardOutput().toStdString();
    }

    // Runs `act` on the modal dialog that the menu's item opens, once it is shown.
    template <class Dialog>
    void with_dialog(QAction* item, const std::function<void(Dialog&)>& act) {
        // A modal dialog runs its own event loop inside trigger(), so nothing written after that
        // call could act on it. The work is put on a zero timer beforehand, which fires within the
        // dialog's loop. The lambda may capture locals by reference because the timer ends with
        // this function.
        bool seen = false;
        // Its own timer, gone with this call even when no dialog came.
        QTimer open;
        open.setSingleShot(true);
        QObject::connect(&open, &QTimer::timeout, [&] {
            ASSERT_TRUE(
                wait_until([&] { return qobject_cast<Dialog*>(QApplication::activeModalWidget()); },
                           "the dialog"));
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(wait_exposed(dialog));
            // Set before `act`, so that an assertion failing inside it is not also reported as a
            // dialog that never came.
            seen = true;
            act(*dialog);
            // A dialog that `act` accepted is already hidden. One still open, also after an
            // assertion left `act` early, is rejected here; otherwise trigger() would not return
            // and the test would hang.
            if (dialog->isVisible()) dialog->reject();
        });
        open.start(0);
        item->trigger();
        EXPECT_TRUE(seen);
    }

    // Presses Return in the file dialog's name field; a question the dialog asks meanwhile (a
    // file to replace) is answered No, and said in `asked`.
    static void press_return_answering_no(QLineEdit* name, bool& asked) {
        asked = false;
        // It fires within the question's own event loop; with no question it never fires.
        QTimer answer;
        // Started before the key is sent: if Return brings up a question, keyClick() does not come
        // back until it is answered.
        answer.setSingleShot(true);
        QObject::connect(&answer, &QTimer::timeout, [&asked] {
            const auto question = [] {
                return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            };
            // The file dialog is itself the active modal widget until a question covers it; the
            // cast gives null for it, so the wait goes on for up to a second. Answering No leaves
            // the file dialog open, and with_dialog then rejects it.
            asked = QTest::qWaitFor([&] { return question() != nullptr; }, 1000);
            if (asked) question()->button(QMessageBox::No)->click();
        });
        answer.start(0);
        QTest::keyClick(name, Qt::Key_Return);
    }

    // Counts the paint handlers that run from now on.
    void count_paint_handlers() {
        for (platform::TPaintBox* box : {&form->PaintBox1, &form->PaintBox2})
            count_calls(box->OnPaint, paint_handlers);
    }

    // Both points are in client coordinates. The board's corner is at (216, 32) and it is 300 by
    // 300, so its centre is (366, 182).
    const QPoint board_centre{216 + 150, 32 + 150};
    const QPoint histogram_centre{216 + 150, 336 + 50};
    // One sum for both boxes: a value of 0 says that neither handler has run.
    int paint_handlers = 0;
};

TEST_F(ResultsMenuTest, OpensFromTheRightButtonTheMenuKeyAndShiftF10InFrench) {
    first_run();
    if (HasFatalFailure()) return;
    struct Way {
        const char* name;
        std::function<void()> open;
    };
    const std::vector<Way> ways{
        {"right button on the board", [&] { right_click(board_centre); }},
        {"right button on the histogram", [&] { right_click(histogram_centre); }},
        {"Menu key on DEPART",
         [&] {
             // The key reaches the window from the X server, and Qt hands it to the widget that
             // has the focus, here the button.
             platform::widget(form->Button2)->setFocus(Qt::TabFocusReason);
             key("Menu");
         }},
        {"Shift+F10 on STOP",
         [&] {
             platform::widget(form->Button3)->setFocus(Qt::TabFocusReason);
             key("shift+F10");
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.open();
        ASSERT_TRUE(menu_opens());
        QStringList items;
        for (const QAction* a : menu().actions()) {
            // An item without a shortcut still gets the space, hence the blank that ends the
            // expected text. NativeText gives the key names as the user reads them, so "Maj"
            // checks their translation as well.
            items << a->text() + " " + a->shortcut().toString(QKeySequence::NativeText);
            EXPECT_TRUE(a->isEnabled());
        }
        EXPECT_EQ(items.join(" | ").toStdString(),
                  "Copier les résultats Ctrl+Maj+C | Enregistrer l'histogramme… Ctrl+S | "
                  "Statistiques de la dernière série… ");
        // Closed before the next way is tried: a menu left open would let the next menu_opens()
        // pass at once.
        key("Escape");
        ASSERT_TRUE(menu_closes());
    }

    SCOPED_TRACE("not beside the board, nor on a field");
    // The board starts at x = 216, so x = 100 is to its left. A menu that must not come cannot be
    // waited for; each click gets a fixed 300 ms instead.
    right_click({100, 400});
    QTest::qWait(300);
    EXPECT_FALSE(menu().isVisible()) << "beside the board";
    right_click({form->Edit1.Left + 5, form->Edit1.Top + 5});
    QTest::qWait(300);
    EXPECT_FALSE(menu().isVisible()) << "on a field";
    key("Escape");  // the field's own menu
}

TEST_F(ResultsMenuTest, GreyedBeforeTheFirstRunEndsAndDuringARun) {
    const auto enabled = [&] {
        std::string states;
        // One digit for each item in menu order, 1 for enabled: "000" means that all three are
        // greyed.
        for (const QAction* a : menu().actions()) states += a->isEnabled() ? '1' : '0';
        return states;
    };
    EXPECT_EQ(enabled(), "000") << "before any run";
    right_click(board_centre);
    ASSERT_TRUE(menu_opens()) << "greyed, the menu still opens";
    key("Escape");
    ASSERT_TRUE(menu_closes());

    first_run();
    if (HasFatalFailure()) return;
    EXPECT_EQ(enabled(), "111");

    SCOPED_TRACE("during the second run");
    std::string during;
    bool copied = false;
    const QObject watching;  // the connection ends with the test
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &watching,
                     [&] { copied = true; });
    // Installed before the run it is to look into. The states are read and the shortcut pressed at
    // a pause numbered 50 or more, with the run still going. Were that never reached, `during`
    // would stay empty and differ from "000".
    on_each_pause([&](int pause) {
        if (pause < 50) return true;
        during = enabled();
        key("ctrl+shift+c");
        return false;
    });
    first_run();
    EXPECT_EQ(during, "000");
    EXPECT_FALSE(copied) << "Ctrl+Maj+C copied during the run";
    EXPECT_EQ(enabled(), "111") << "after it";
}

TEST_F(ResultsMenuTest, CopiesTextAndHtmlWithGaltonSimsNumbersInBothLocales) {
    const SimOutput sim = galton_sim({"--height", "9", "--drops", "100", "--stats"});
    first_run();
    if (HasFatalFailure()) return;
    // A prepare and a repaint afterwards change nothing of what the run left.
    click(form->Button1);
    expose({0, 0, 569, 468});
    process_events();

    for (const std::string separator : {".", ","}) {
        SCOPED_TRACE("separator " + separator);
        // The separator is captured by value, because the application keeps the function after
        // this turn of the loop has ended.
        platform::Application()->set_locale_source([separator] { return separator; });
        platform::widget(form->Edit1)->setFocus(Qt::TabFocusReason);  // a field has the focus
        // Emptied first, so that only a new copy can satisfy the wait below.
        QGuiApplication::clipboard()->clear();
        key("ctrl+shift+c");
        const std::string expected = expected_copy(sim, separator);
        EXPECT_TRUE(wait_until([&] { return clipboard("UTF8_STRING") == expected; },
                               "the copy on the clipboard"))
            << clipboard("UTF8_STRING") << "\nexpected\n"
            << expected;
        // Read once the text has matched, so the HTML belongs to the same copy.
        const std::string html = clipboard("text/html");
        EXPECT_EQ(table_cells(QString::fromStdString(html)), expected) << html;
    }
}

TEST_F(ResultsMenuTest, SavesThePngAndSvgOfGaltonSimsFigure) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sim_png = folder.filePath("galton-sim.png");
    const QString sim_svg = folder.filePath("galton-sim.svg");
    // The two calls differ only in the file's extension; each gives the reference for one format.
    galton_sim({"--height", "9", "--drops", "100", "--stats", "--figure", sim_png});
    galton_sim({"--height", "9", "--drops", "100", "--stats", "--figure", sim_svg});
    first_run();
    if (HasFatalFailure()) return;

    // The filter chosen gives the format: a name that does not end with its extension gets it.
    struct Case {
        const char* filter;
        const char* typed;
        const char* saved;
    };
    // The cases share one folder and their order matters: figure.png is there when "figure" is
    // saved as SVG, so a question about replacing it would show up in `asked`. In the last case
    // ".v2" is not the filter's extension, and ".png" is added after it.
    for (const Case c : {Case{"Image PNG (*.png)", "figure", "figure.png"},
                         Case{"Image SVG (*.svg)", "figure", "figure.svg"},
                         Case{"Image PNG (*.png)", "figure.v2", "figure.v2.png"}}) {
        SCOPED_TRACE(c.filter);
        with_dialog<QFileDialog>(results().save_action(), [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Enregistrer l'histogramme");
            const QString pictures =
                QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
            // The proposed folder is Pictures if it exists, else the home folder. value(0) gives
            // an empty string when nothing is selected, so the comparison fails without an index
            // out of range.
            EXPECT_EQ(dialog.selectedFiles().value(0).toStdString(),
                      QDir(QDir(pictures).exists() ? pictures : QDir::homePath())
                          .filePath("planche-hauteur-9-100-laches.png")
                          .toStdString());
            // These are the object names inside Qt's own file dialog. A native dialog of the
            // desktop has no such children, and the search would give null.
            auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            // Chosen as a user does, with the keyboard.
            types->setFocus();
            while (types->currentText() != c.filter) QTest::keyClick(types, Qt::Key_Down);
            // The proposed name has to follow the filter. suffix() is what comes after the last
            // point, so "figure.v2.png" gives "png".
            EXPECT_TRUE(name->text().endsWith(QFileInfo(c.saved).suffix()));
            // Set whole: typed, it opens the completer's list, which may take the Return.
            name->setFocus();
            name->setText(folder.filePath(c.typed));
            bool asked;
            press_return_answering_no(name, asked);
            EXPECT_FALSE(asked) << "asked about replacing a file of the other type";
        });
        ASSERT_TRUE(errors.empty()) << errors[0].text;
        const QString saved = folder.filePath(c.saved);
        ASSERT_TRUE(QFile::exists(saved));
        if (QFileInfo(saved).suffix() == "png") {
            const QImage ours(saved), theirs(sim_png);
            ASSERT_FALSE(ours.isNull());
            // Compared as pixels in one common format, since equal pictures can be encoded in
            // different bytes. The SVG below has to match byte for byte.
            EXPECT_EQ(ours.convertToFormat(QImage::Format_RGB32),
                      theirs.convertToFormat(QImage::Format_RGB32));
        } else {
            QFile ours(saved), theirs(sim_svg);
            ASSERT_TRUE(ours.open(QIODevice::ReadOnly) && theirs.open(QIODevice::ReadOnly));
            EXPECT_EQ(ours.readAll(), theirs.readAll());
        }
    }
}

// The name with the filter's extension is the one the dialog asks about replacing.
TEST_F(ResultsMenuTest, AFileOfTheChosenTypeIsNotReplacedUnasked) {
    first_run();
    if (HasFatalFailure()) return;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile existing(folder.filePath("figure.svg"));
    // "<svg/>" is six bytes; the count shows that the whole text was taken.
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly) && existing.write("<svg/>") == 6);
    existing.close();
    bool asked = false;
    with_dialog<QFileDialog>(results().save_action(), [&](QFileDialog& dialog) {
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(types && name);
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
        ASSERT_EQ(types->currentText().toStdString(), "Image SVG (*.svg)");
        name->setFocus();
        // The folder holds figure.svg but no "figure", so a question can come only if the dialog
        // looks at the name with its extension added.
        name->setText(folder.filePath("figure"));
        press_return_answering_no(name, asked);
    });
    EXPECT_TRUE(asked) << "figure.svg replaced without a question";
    QFile kept(folder.filePath("figure.svg"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "<svg/>");
}

TEST_F(ResultsMenuTest, AFigureThatCannotBeWrittenShowsTheCauseInFrench) {
    first_run();
    if (HasFatalFailure()) return;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath("nulle-part/figure.png");
    with_dialog<QFileDialog>(results().save_action(), [&](QFileDialog& dialog) {
        // Past the dialog's own checks: the folder goes once the name is accepted.
        QDir(folder.path()).mkdir("nulle-part");
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // The order matters: the name is set while the folder exists, the folder is then removed,
        // and only after that is the dialog accepted. accept() is protected in QFileDialog, so it
        // is called through the meta-object.
        name->setText(missing);
        QDir(folder.path()).rmdir("nulle-part");
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "L'histogramme n'a pas pu être enregistré dans « " +
                                  missing.toStdString() + " » : dossier ou fichier introuvable.");
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(ResultsMenuTest, TheStatisticsDialogShowsGaltonSimsNumbersToAScreenReader) {
    const SimOutput sim = galton_sim({"--height", "9", "--drops", "100", "--stats"});
    first_run();
    if (HasFatalFailure()) return;
    // The comma differs from the point in galton-sim's output, so a number shown without the
    // locale's separator fails.
    platform::Application()->set_locale_source([] { return std::string(","); });
    with_dialog<QDialog>(results().statistics_action(), [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Statistiques de la dernière série");
        std::map<std::string, std::string> values;  // by accessible name
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->accessibleName().isEmpty()) continue;
            values[label->accessibleName().toStdString()] = label->text().toStdString();
            // The policy is a set of bits; the test holds for each policy that includes Tab,
            // whatever else it allows.
            EXPECT_TRUE(label->focusPolicy() & Qt::TabFocus) << "Tab does not reach it";
        }
        // galton-sim's full numbers, to three significant digits in the window's separator.
        const std::vector<std::pair<std::string, const char*>> shown{
            {"Moyenne observée", "moyenne"},
            {"Moyenne théorique", "theorie-moyenne"},
            {"Écart-type observé", "ecart-type"},
            {"Écart-type théorique", "theorie-ecart-type"},
            {"Khi2", "khi2"},
            {"Effectif théorique minimal", "effectif-theorique-min"},
        };
        const auto number = [&](const char* key) {
            EXPECT_TRUE(sim.count(key)) << "galton-sim printed no " << key;
            return sim.count(key) ? std::stod(sim.at(key).at(0)) : 0.0;
        };
        for (const auto& [name, key] : shown) {
            SCOPED_TRACE(name);
            // operator[] gives an empty string for a label that is not there, so a missing value
            // fails here and a missing explanation on the next line.
            EXPECT_EQ(values[name], analysis::significant(number(key), ","));
            EXPECT_FALSE(values[name + ", explication"].empty());
        }
        EXPECT_EQ(values["Degrés de liberté"], sim.at("ddl").at(0));
        EXPECT_EQ(values["p"], analysis::probability(number("p"), ","));
        // The thousands are set apart by a no-break space, U+00A0; an ordinary space would not
        // find the entry.
        const std::string simulated = "p simulé (100\u00a0000 tirages)";
        EXPECT_EQ(values[simulated], analysis::probability(number("p-simule"), ","));
        EXPECT_FALSE(values[simulated + ", explication"].empty());
        // rfind() with position 0 can match only at the start, so 0 means that the text begins
        // with these words. The next check looks for the theoretical mean of nine rows at one half
        // each, 9 x 0.5 = 4.5, written "4,5".
        EXPECT_EQ(values["Moyenne observée, explication"].rfind("La moyenne observée (", 0), 0u);
        EXPECT_NE(values["Moyenne observée, explication"].find("moyenne théorique 4,5"),
                  std::string::npos);
    });
}

// Closing what the menu opened over the board restores the screen without a paint handler:
// the boxes keep the run's numbers.
TEST_F(ResultsMenuTest, ClosingTheMenuAndEachDialogOverTheBoardRunsNoHandler) {
    first_run();
    if (HasFatalFailure()) return;
    const std::vector<std::string> texts = output_texts();
    // Lets the drawing of the run settle before the reference picture is taken. Counting starts
    // only after that, so the run's own painting is left out.
    QTest::qWait(200);
    const QImage before = shown_client(*form);
    count_paint_handlers();

    // Where the window manager puts it: over the board, as the test needs. (Its geometry, not
    // its frame geometry: Qt's account of a dialog's frame can be wrong.)
    const auto over_the_board = [&](QWidget& window) {
        EXPECT_TRUE(window.geometry().intersects(
            QRect(platform::client(*form)->mapToGlobal(QPoint(216, 32)), QSize(300, 300))));
        QTest::qWait(200);
        // Checked while the dialog is still up, which tells a handler run by its opening from one
        // run by its closing.
        EXPECT_EQ(paint_handlers, 0) << "while it opened";
    };
    struct Case {
        const char* name;
        std::function<void()> open_and_close;
    };
    const std::vector<Case> cases{
        {"the menu",
         [&] {
             right_click(board_centre);
             ASSERT_TRUE(menu_opens());
             QTest::qWait(200);
             key("Escape");
             ASSERT_TRUE(menu_closes());
         }},
        {"the statistics",
         [&] {
             // The function given only looks at the dialog; with_dialog closes it afterwards by
             // rejecting it.
             with_dialog<QDialog>(results().statistics_action(),
                                  [&](QDialog& d) { over_the_board(d); });
         }},
        {"the file dialog",
         [&] {
             with_dialog<QFileDialog>(results().save_action(),
                                      [&](QFileDialog& d) { over_the_board(d); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open_and_close();
        // Time for what the X server sends once the window is gone; process_events() then handles
        // what is left before the checks. The counter is not reset between cases, so a handler run
        // in one case makes the later ones fail too.
        QTest::qWait(300);
        process_events();
        EXPECT_EQ(paint_handlers, 0);
        EXPECT_EQ(output_texts(), texts);
        EXPECT_TRUE(shown_client(*form) == before) << "the screen differs after closing";
    }
}

}  // namespace
