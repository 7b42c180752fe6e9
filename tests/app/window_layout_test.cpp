/*
 * Checks the main window against its design, control by control, and then how it behaves under
 * Tab, Space, typing, clicks, resizing and scrolling. The expected values sit in two tables,
 * kLayout and kTabWalk, and find() leads from a table name to the live control. Tests use the
 * window that the fixture has opened, shown and let repaint. The first test also builds a second
 * form that is never shown, to see the controls before painting writes to them. After a resize,
 * scroll or click, process_events() runs before anything is read, because Qt may still have
 * repaints and layout work queued. Tests that follow the focus through QApplication activate the
 * window first, since Qt reports a focus widget only in the active window.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/qt/widgets.h"
#include "window_fixture.h"

namespace {

using platform::TButton;
using platform::TControl;
using platform::TEdit;
using platform::TLabel;
using platform::TPaintBox;
using platform::TWinControl;

// Labels and paint boxes are graphic controls without a tab position; edits and buttons are the
// windowed ones, with a Qt widget and a tab position each.
enum class Kind { Edit, Button, Label, PaintBox };

// Names are compared instead of enum values so that a mismatch prints as "TEdit" against "TLabel"
// rather than as two numbers.
const char* kind_name(Kind k) {
    switch (k) {
        case Kind::Edit:
            return "TEdit";
        case Kind::Button:
            return "TButton";
        case Kind::Label:
            return "TLabel";
        case Kind::PaintBox:
            return "TPaintBox";
    }
    // Reached only by a value outside the enumerators. With no default case in the switch,
    // compilers can still warn when a new Kind is left out.
    return "?";
}

// Shares the value -1 with kAutoSize, but the two never meet: this one is used for `tab`, the
// other for `width` and `height`.
constexpr int kNoTab = -1;
constexpr int kAutoSize = -1;  // a label: its size follows its caption in our font

// One row of expected values. `name` is the key that find() looks up, so it must match the
// control's Name exactly.
struct Designed {
    std::string name;
    Kind kind;
    // Pixels in the client area's coordinates, not the screen's. A label row sets both width and
    // height to kAutoSize, and the test relies on that by looking at width alone.
    int left, top, width, height;
    int font;  // designer height; 0 for the paint boxes, which have no text
    // The starting text of an edit, or the caption of a button or label, in UTF-8.
    std::string text;
    int tab;
};

// The designed layout, control by control.
const std::vector<Designed> kLayout = {
    {"Label4", Kind::Label, 8, 8, kAutoSize, kAutoSize, -16, "Hauteur du laché", kNoTab},
    {"Label3", Kind::Label, 24, 32, kAutoSize, kAutoSize, -11, "( entier de 1 à 9 )", kNoTab},
    {"Edit1", Kind::Edit, 136, 8, 49, 28, -16, "1", 0},
    {"Label7", Kind::Label, 0, 88, kAutoSize, kAutoSize, -16, "Nombre de lachés", kNoTab},
    {"Edit5", Kind::Edit, 136, 88, 73, 28, -16, "100", 2},
    {"Label12", Kind::Label, 0, 128, kAutoSize, kAutoSize, -16, "Durée laché ( ms)", kNoTab},
    {"Edit9", Kind::Edit, 136, 128, 73, 28, -16, "1", 6},
    {"Button1", Kind::Button, 40, 56, 145, 25, -11, "Préparation au départ", 1},
    {"Button2", Kind::Button, 56, 176, 89, 33, -11, "DEPART", 3},
    {"Button3", Kind::Button, 72, 224, 57, 33, -11, "STOP", 5},
    {"Label9", Kind::Label, 24, 296, kAutoSize, kAutoSize, -16, "Effectués", kNoTab},
    {"Edit7", Kind::Edit, 104, 288, 57, 28, -16, "", 4},
    {"Label6", Kind::Label, 88, 440, kAutoSize, kAutoSize, -16, "Fréquences ( % )", kNoTab},
    {"Label5", Kind::Label, 528, 416, kAutoSize, kAutoSize, -11, "Somme", kNoTab},
    {"Edit15", Kind::Edit, 526, 440, 43, 28, -16, "", 17},
    {"Edit2", Kind::Edit, 216, 440, 30, 24, -13, "", 7},
    {"Edit3", Kind::Edit, 246, 440, 30, 24, -13, "", 14},
    {"Edit4", Kind::Edit, 276, 440, 30, 24, -13, "", 15},
    {"Edit6", Kind::Edit, 306, 440, 30, 24, -13, "", 13},
    {"Edit14", Kind::Edit, 336, 440, 30, 24, -13, "", 16},
    {"Edit13", Kind::Edit, 366, 440, 30, 24, -13, "", 12},
    {"Edit12", Kind::Edit, 396, 440, 30, 24, -13, "", 11},
    {"Edit11", Kind::Edit, 426, 440, 30, 24, -13, "", 10},
    {"Edit10", Kind::Edit, 456, 440, 30, 24, -13, "", 9},
    {"Edit8", Kind::Edit, 486, 440, 30, 24, -13, "", 8},
    {"PaintBox1", Kind::PaintBox, 216, 32, 300, 300, 0, "", kNoTab},
    {"PaintBox2", Kind::PaintBox, 216, 336, 300, 100, 0, "", kNoTab},
    {"Label2", Kind::Label, 200, 8, kAutoSize, kAutoSize, -11,
     "Planche de Galton  ( autant de chance de chute à droite qu'a gauche ) ", kNoTab},
    {"Label1", Kind::Label, 216, 8, kAutoSize, kAutoSize, -16, "", kNoTab},
};

// The names in the order of the `tab` column of kLayout, 0 to 17, so a changed tab value must be
// changed here too. The order is not left to right: after Edit2 (tab 7, at x 216) comes Edit8 (tab
// 8, at x 486), then the walk goes back leftwards.
const std::vector<std::string> kTabWalk = {
    "Edit1",  "Button1", "Edit5",  "Button2", "Edit7", "Button3", "Edit9", "Edit2",  "Edit8",
    "Edit10", "Edit11",  "Edit12", "Edit13",  "Edit6", "Edit3",   "Edit4", "Edit14", "Edit15",
};

// Decodes explicitly as UTF-8, so that accented captions such as "Préparation au départ" compare
// character by character with what the Qt widget holds.
QString q(const std::string& utf8) { return QString::fromUtf8(utf8.c_str()); }

// For failure messages: Edit1 as designed reads "(136, 8) 49 x 28".
std::string bounds_text(const TControl& c) {
    return "(" + std::to_string(c.Left) + ", " + std::to_string(c.Top) + ") " +
           std::to_string(c.Width) + " x " + std::to_string(c.Height);
}

// Strict comparisons make edges that only touch count as apart: Edit2 spans x 216 to 246 and Edit3
// starts at 246, which is no overlap.
bool overlap(const TControl& a, const TControl& b) {
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

// Graphic controls first, then windowed ones. The pointers refer to the form's own controls, so
// they must not be used after the form is gone.
std::vector<TControl*> all_controls(const TForm1& f) {
    std::vector<TControl*> all(f.graphic_controls().begin(), f.graphic_controls().end());
    all.insert(all.end(), f.win_controls().begin(), f.win_controls().end());
    return all;
}

// Returns the first match, or null for an unknown name. A unique answer depends on distinct names,
// which the first test checks before it uses this.
TControl* find(const TForm1& f, const std::string& name) {
    for (TControl* c : all_controls(f))
        if (c->Name == name) return c;
    return nullptr;
}

// Adds keyboard focus helpers to the window fixture. Both report a name instead of a pointer, so a
// wrong tab step shows which control was reached.
class WindowLayout : public WindowTest {
  protected:
    std::string focused_name() const {
        // Null when no widget of the application has the focus, for instance while its window is
        // not active.
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : "(none)";
    }

    // Presses a key on whatever has the focus; the name of what has it afterwards.
    std::string press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* w = QApplication::focusWidget();
        // A lost focus ends up in the recorded walk as "(none)" instead of sending a key to a null
        // widget.
        if (!w) return "(none)";
        QTest::keyClick(w, key, modifiers);
        return focused_name();
    }
};

// On a window just created, before its first repaint writes the output fields.
TEST_F(WindowLayout, EveryControlHasItsDesignedKindPlaceFontTextAndTabOrder) {
    // Never shown, so no repaint has put zeros in its output boxes and their designed empty texts
    // can still be checked. The fixture's `form` has already been painted.
    const TForm1 designed;
    ASSERT_EQ(kLayout.size(), 29u);
    // Equal counts and distinct names, together with every row being found below, mean that no
    // control on the form is left out of the table.
    EXPECT_EQ(all_controls(designed).size(), 29u) << "controls registered on the form";
    std::set<std::string> names;
    for (TControl* c : all_controls(designed)) names.insert(c->Name);
    EXPECT_EQ(names.size(), 29u) << "control names are not distinct";

    for (const Designed& d : kLayout) {
        SCOPED_TRACE(d.name);
        TControl* c = find(designed, d.name);
        ASSERT_NE(c, nullptr) << "no control named " << d.name;
        EXPECT_EQ(&c->Owner(), &designed);

        auto* edit = dynamic_cast<TEdit*>(c);
        auto* button = dynamic_cast<TButton*>(c);
        auto* label = dynamic_cast<TLabel*>(c);
        auto* box = dynamic_cast<TPaintBox*>(c);
        // The last branch takes whatever is left as a paint box, so the assertion that follows is
        // needed to stop a control of some other type from passing as one.
        const Kind kind = edit     ? Kind::Edit
                          : button ? Kind::Button
                          : label  ? Kind::Label
                                   : Kind::PaintBox;
        ASSERT_TRUE(edit || button || label || box);
        EXPECT_STREQ(kind_name(kind), kind_name(d.kind));

        EXPECT_EQ(c->Left, d.left);
        EXPECT_EQ(c->Top, d.top);
        // Labels take their size from the font in use, so the table holds no fixed number for
        // them; they are checked further down for being non-empty.
        if (d.width != kAutoSize) {
            EXPECT_EQ(c->Width, d.width);
            EXPECT_EQ(c->Height, d.height);
        }
        if (d.font != 0) {
            EXPECT_EQ(c->Font.Height, d.font);
        }
        EXPECT_EQ(c->Font.Name, "MS Sans Serif");

        // Only windowed controls have a Qt widget to inspect; for the others the row must say
        // kNoTab.
        if (auto* w = dynamic_cast<TWinControl*>(c)) {
            EXPECT_EQ(w->TabOrder, d.tab);
            // What Qt shows: the same place and size, the font's pixel height.
            EXPECT_EQ(platform::widget(*w)->geometry(), QRect(d.left, d.top, d.width, d.height));
            EXPECT_EQ(platform::widget(*w)->parentWidget(), platform::client(designed));
            // The designer height is negative and Qt's pixel size positive: -16 in the table must
            // give 16 here.
            EXPECT_EQ(platform::widget(*w)->font().pixelSize(), -d.font);
            EXPECT_TRUE(platform::widget(*w)->isEnabled());
            // Shown, the same control of the window in use is on screen.
            const auto* shown = dynamic_cast<const TWinControl*>(find(*form, d.name));
            // Visibility has to be read from the fixture's window, as the widgets of a form that
            // was never shown are not visible.
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(platform::widget(*shown)->isVisible());
            EXPECT_EQ(platform::widget(*shown)->geometry(), platform::widget(*w)->geometry());
        } else {
            EXPECT_EQ(d.tab, kNoTab);
        }
        if (edit) {
            EXPECT_EQ(platform::line_edit(*edit)->text(), q(d.text)) << "designed text";
            EXPECT_EQ(edit->Text(), d.text);
            EXPECT_FALSE(platform::line_edit(*edit)->isReadOnly());
        }
        if (button) {
            EXPECT_EQ(button->Caption(), d.text);
            EXPECT_EQ(platform::push_button(*button)->text(), q(d.text));
            // Both flags are ones by which Qt lets Enter press a button in a dialog without the
            // button being clicked.
            EXPECT_FALSE(platform::push_button(*button)->isDefault());
            EXPECT_FALSE(platform::push_button(*button)->autoDefault());
        }
        if (label) {
            EXPECT_EQ(label->Caption(), d.text);
            // Label1 is the row with an empty caption: sized to its text, it must take no width at
            // all.
            if (d.text.empty()) {
                EXPECT_EQ(c->Width, 0);
            } else {
                EXPECT_GT(c->Width, 0);
                EXPECT_GT(c->Height, 0);
            }
        }
        if (box) {
            // The bitmap must match the box pixel for pixel, since the tests read it with
            // coordinates relative to the box.
            EXPECT_EQ(box->pixels().width(), d.width);
            EXPECT_EQ(box->pixels().height(), d.height);
            EXPECT_EQ(platform::accessible_widget(*box)->geometry(),
                      QRect(d.left, d.top, d.width, d.height));
        }
    }
}

// The labels size themselves in our font: each must still end before the control beside it.
TEST_F(WindowLayout, NoLabelInOurFontOverlapsAnotherControl) {
    for (TControl* c : form->graphic_controls()) {
        auto* label = dynamic_cast<TLabel*>(c);
        if (!label) continue;
        for (TControl* other : all_controls(*form)) {
            // Label pairs are left out, which also skips the label itself. Label1 at (216, 8) and
            // Label2 at (200, 8) start on the same line by design.
            if (dynamic_cast<TLabel*>(other)) continue;
            EXPECT_FALSE(overlap(*label, *other))
                << label->Name << " " << bounds_text(*label) << " overlaps " << other->Name << " "
                << bounds_text(*other);
        }
    }
    // The ones that stand right before a field, named for a readable failure.
    const std::vector<std::pair<std::string, int>> before = {
        {"Label4", 136}, {"Label7", 136}, {"Label12", 136}, {"Label9", 104}, {"Label6", 216}};
    // The number is the Left of the field to the label's right, such as 104 for Edit7 beside
    // Label9. Left + Width is the first column past the label, so being equal to it is still
    // allowed.
    for (const auto& [name, next_left] : before) {
        const TControl* label = find(*form, name);
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->Left + label->Width, next_left) << name << " " << bounds_text(*label);
    }
    // Label5 stands above its field, not beside it, so its height is what counts: from top 416 it
    // may take at most 24 pixels before Edit15 at 440.
    const TControl* somme = find(*form, "Label5");
    EXPECT_LE(somme->Top + somme->Height, find(*form, "Edit15")->Top) << bounds_text(*somme);
}

// The caption ends in a space, and both comparisons are exact, so trimming it would fail.
// frameGeometry() includes any window frame, which makes 583 x 555 the outer size.
TEST_F(WindowLayout, WindowStandsAtItsDesignedPlaceAndSize) {
    EXPECT_EQ(form->Caption(), "TALVO_EQUIPROBABILITE ");
    EXPECT_EQ(platform::window(*form)->windowTitle(), q("TALVO_EQUIPROBABILITE "));
    EXPECT_EQ(platform::window(*form)->frameGeometry().topLeft(), QPoint(98, 37));
    EXPECT_EQ(platform::window(*form)->frameGeometry().size(), QSize(583, 555));
    EXPECT_EQ(form->Color(), platform::clBtnFace);
    EXPECT_EQ(form->Font().Height, -11);
    EXPECT_EQ(form->Font().Name, "MS Sans Serif");
    EXPECT_TRUE(platform::window(*form)->isVisible());
}

TEST_F(WindowLayout, FirstRepaintZeroesTheOutputBoxesButNotTheDropCounter) {
    // Prepared, then the snapshot shown: all zero.
    EXPECT_EQ(output_texts(), std::vector<std::string>(11, "0"));
    // Edit7 is not among the eleven boxes of output_texts(), so it needs its own check.
    EXPECT_EQ(form->Edit7.Text(), "") << "no run has counted a drop";
    EXPECT_EQ(form->Edit1.Text(), "1");
    EXPECT_EQ(form->Edit5.Text(), "100");
    EXPECT_EQ(form->Edit9.Text(), "1");
    EXPECT_EQ(board_pixel(150, 30), platform::clRed) << "the board is drawn";
    // Agrees with the 100 that stands in Edit5, although no button has been pressed yet.
    EXPECT_EQ(form->etat.nombre_laches, 100);
    EXPECT_TRUE(errors.empty());
}

TEST_F(WindowLayout, FocusStartsInEdit1AndTabWalksTheDesignedOrderBothWays) {
    // The window's own focusWidget() answers even before activation; focused_name() asks the
    // application, hence the activation before the walk.
    EXPECT_EQ(platform::window(*form)->focusWidget(), platform::widget(form->Edit1));
    platform::window(*form)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(platform::window(*form)));
    ASSERT_EQ(focused_name(), "Edit1");

    std::vector<std::string> forward;
    // Starting at 1 gives 17 presses for 18 controls: the focus is already on the first, and the
    // walk stops on Edit15 without wrapping. The backward walk continues from there.
    for (size_t i = 1; i < kTabWalk.size(); ++i) forward.push_back(press(Qt::Key_Tab));
    EXPECT_EQ(forward, std::vector<std::string>(kTabWalk.begin() + 1, kTabWalk.end()));

    std::vector<std::string> backward;
    // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, so both are sent.
    for (size_t i = 1; i < kTabWalk.size(); ++i)
        backward.push_back(press(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(backward, std::vector<std::string>(kTabWalk.rbegin() + 1, kTabWalk.rend()));
}

// The top-level scroll area must not take the focus itself, or Tab from Edit15 would land on
// it instead of on Edit1.
// Typing a height at start-up replaces the designed "1" instead of making "51".
TEST_F(WindowLayout, TheFirstFieldStartsWithItsTextSelected) {
    QLineEdit* height = platform::line_edit(form->Edit1);
    ASSERT_TRUE(height->hasFocus());
    EXPECT_EQ(height->selectedText().toStdString(), "1");
    QTest::keyClicks(height, "5");
    EXPECT_EQ(form->Edit1.Text(), "5");
}

// A box the program writes shows the beginning of its text: a 30-pixel box holding
// "14.2857142857143" must show "14.2", not "7143".
TEST_F(WindowLayout, OutputBoxesShowTheBeginningOfWhatTheProgramWrites) {
    // Seven drops give shares that do not end: one drop in seven is 14.2857142857143 %, far too
    // long for a 30-pixel box.
    form->Edit1.SetText("9");
    form->Edit5.SetText("7");
    form->Edit9.SetText("0");
    click(form->Button2);
    process_events();
    const views::OutputBoxes outputs = form->sorties();
    std::vector<TEdit*> boxes(outputs.begin(), outputs.end());
    boxes.push_back(&form->Edit7);
    // Keeps the test from passing emptily: if every text fitted its box, the beginning would show
    // whatever the cursor position was.
    bool some_text_wider_than_its_box = false;
    for (TEdit* box : boxes) {
        SCOPED_TRACE(box->Name + " holding " + box->Text());
        QLineEdit* edit = platform::line_edit(*box);
        EXPECT_EQ(edit->cursorPosition(), 0);
        EXPECT_FALSE(edit->hasSelectedText());
        // Where the first character is drawn: at the left margin, not scrolled out of view.
        EXPECT_LT(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), 8);
        some_text_wider_than_its_box = some_text_wider_than_its_box ||
            edit->fontMetrics().horizontalAdvance(edit->text()) > edit->width();
    }
    EXPECT_TRUE(some_text_wider_than_its_box) << "no case here shows the fault";
}

// Covers the step the full walk leaves out, from tab 17 to tab 0 and back. The second press starts
// from where the first one landed.
TEST_F(WindowLayout, TabWrapsRoundBetweenTheLastAndTheFirstField) {
    platform::window(*form)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(platform::window(*form)));
    platform::widget(form->Edit15)->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focused_name(), "Edit15");
    EXPECT_EQ(press(Qt::Key_Tab), "Edit1");
    EXPECT_EQ(press(Qt::Key_Backtab, Qt::ShiftModifier), "Edit15");
}

// Compares position by position, so two controls swapped in the list fail even though the same
// names are present.
TEST_F(WindowLayout, GraphicControlsComeInTheirDesignedPaintingOrder) {
    std::vector<std::string> names;
    for (const auto* g : form->graphic_controls()) names.push_back(g->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"PaintBox1", "Label1", "Label2", "Label4", "Label7",
                                               "Label9", "Label12", "PaintBox2", "Label3", "Label5",
                                               "Label6"}));
}

TEST_F(WindowLayout, ScrollBarsAppearOnlyBelowTheControlsExtentAndScrollingMovesAllControls) {
    auto* area = qobject_cast<QScrollArea*>(platform::window(*form));
    ASSERT_NE(area, nullptr);

    struct Case {
        int width, height;
        bool horizontal, vertical;
    };
    // The extent is set by Edit15: 526 + 43 = 569 wide and 440 + 28 = 468 high. At exactly that
    // size no bar may appear, so a border around the scroll area would already break the second
    // case. At 583 x 467 the vertical bar must fit in the 14 spare columns, or it would bring up
    // the horizontal one.
    const std::vector<Case> cases = {
        {583, 555, false, false},  // as designed
        {569, 468, false, false},  // exactly the controls' extent
        {568, 555, true, false},   // one pixel too narrow
        {583, 467, false, true},   // one pixel too low
        {400, 300, true, true},    // both
        {800, 700, false, false},  // enlarged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        area->resize(c.width, c.height);
        process_events();
        // The expected bars hold only for the requested size, so a resize that did not take effect
        // stops the test here.
        ASSERT_EQ(area->size(), QSize(c.width, c.height));
        EXPECT_EQ(area->horizontalScrollBar()->isVisible(), c.horizontal);
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), c.vertical);
    }

    // Scrolled to the far corner, every control has moved by the same amount.
    area->resize(400, 300);
    // The scroll ranges follow the new size, so the layout must settle before maximum() is read.
    process_events();
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    process_events();
    const QPoint shift(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    // The far corner is Edit15's bottom-right corner.
    EXPECT_EQ(shift, QPoint(569 - area->viewport()->width(), 468 - area->viewport()->height()));
    // A shift of zero would let the position checks below pass without any scrolling.
    EXPECT_GT(shift.x(), 0);
    EXPECT_GT(shift.y(), 0);
    for (TWinControl* w : form->win_controls())
        EXPECT_EQ(platform::widget(*w)->mapTo(area->viewport(), QPoint(0, 0)),
                  QPoint(w->Left, w->Top) - shift)
            << w->Name;
    // win_controls() holds no labels or paint boxes, so the origin of the client area is checked
    // as well.
    EXPECT_EQ(platform::client(*form)->mapTo(area->viewport(), QPoint(0, 0)), -shift);
}

// The extra room must stay empty: nothing is centred, stretched or moved, and the paint boxes keep
// bitmaps of their old size.
TEST_F(WindowLayout, EnlargingTheWindowKeepsEveryControlInPlace) {
    auto* area = qobject_cast<QScrollArea*>(platform::window(*form));
    ASSERT_NE(area, nullptr);
    area->resize(800, 700);
    process_events();
    EXPECT_EQ(platform::client(*form)->mapTo(area->viewport(), QPoint(0, 0)), QPoint(0, 0));
    for (TWinControl* w : form->win_controls())
        EXPECT_EQ(platform::widget(*w)->geometry(), QRect(w->Left, w->Top, w->Width, w->Height))
            << w->Name;
    for (TPaintBox* box : {&form->PaintBox1, &form->PaintBox2}) {
        EXPECT_EQ(platform::accessible_widget(*box)->geometry(),
                  QRect(box->Left, box->Top, box->Width, box->Height))
            << box->Name;
        EXPECT_EQ(box->pixels().width(), box->Width);
        EXPECT_EQ(box->pixels().height(), box->Height);
    }
}

// Qt repaints a resized client area whole; the paint handlers must not run for what was
// already on screen.
TEST_F(WindowLayout, ResizingTheWindowRunsNoPaintHandler) {
    auto* area = qobject_cast<QScrollArea*>(platform::window(*form));
    ASSERT_NE(area, nullptr);
    // Larger, back to the designed size, then 570 x 470, which is just above the 569 x 468 extent
    // and so brings no scroll bars into play. The marks are set again each round, so each resize
    // is judged by itself.
    for (const QSize size : {QSize(800, 700), QSize(583, 555), QSize(570, 470)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        // Marks that a repaint of either paint box would wipe out.
        form->etat.x_bille = -7;
        form->Edit2.SetText("marque");
        area->resize(size);
        process_events();
        EXPECT_EQ(form->etat.x_bille, -7) << "the board was prepared again";
        EXPECT_EQ(form->Edit2.Text(), "marque") << "the histogram was repainted";
    }
}

TEST_F(WindowLayout, SpacePressesTheFocusedButton) {
    // STOP must not be in effect beforehand, or the final check would prove nothing about the key.
    ASSERT_FALSE(form->etat.arret);
    platform::widget(form->Button3)->setFocus(Qt::TabFocusReason);
    process_events();
    // keyClick sends press and release; a Qt button counts as clicked on the release.
    QTest::keyClick(platform::widget(form->Button3), Qt::Key_Space);
    process_events();
    EXPECT_TRUE(form->etat.arret) << "STOP did not take the Space key";
}

// Compares field by field with exact equality, which suits a copy taken moments earlier. A field
// added to model::Simulation must be added here too, or a change in it goes unnoticed.
bool same_state(const model::Simulation& a, const model::Simulation& b) {
    return a.largeur_planche == b.largeur_planche && a.hauteur_planche == b.hauteur_planche &&
           a.pas_x == b.pas_x && a.pas_y == b.pas_y && a.largeur_histo == b.largeur_histo &&
           a.hauteur_histo == b.hauteur_histo && a.largeur_barre == b.largeur_barre &&
           a.nombre_laches == b.nombre_laches && a.resultats == b.resultats && a.arret == b.arret &&
           a.duree_lache == b.duree_lache && a.sens == b.sens && a.deplacement == b.deplacement &&
           a.rayon == b.rayon && a.x_bille == b.x_bille && a.y_bille == b.y_bille &&
           a.hauteur_lache == b.hauteur_lache && a.effectifs == b.effectifs && a.somme == b.somme &&
           a.frequences == b.frequences;
}

TEST_F(WindowLayout, ClickingAPaintBoxDoesNothing) {
    form->etat.x_bille = -7;  // a repaint of the board would move it back
    // A copy, taken after the mark is set, so it already holds -7 and stays as it was while the
    // clicks act on the live state.
    const model::Simulation before = form->etat;
    const std::vector<std::string> texts = output_texts();
    for (TPaintBox* box : {&form->PaintBox1, &form->PaintBox2}) {
        SCOPED_TRACE(box->Name);
        // The click goes to the client area, so the point is in its coordinates: (366, 182) for
        // PaintBox1 and (366, 386) for PaintBox2.
        const QPoint middle(box->Left + box->Width / 2, box->Top + box->Height / 2);
        QTest::mouseClick(platform::client(*form), Qt::LeftButton, {}, middle);
        QTest::mouseDClick(platform::client(*form), Qt::LeftButton, {}, middle);
        process_events();
        EXPECT_TRUE(same_state(form->etat, before));
        EXPECT_EQ(output_texts(), texts);
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace
