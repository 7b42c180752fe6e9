// What a screen reader and a keyboard user get from the real window: the accessible names of the
// fields, the descriptions of the two drawings, roles and values read through Qt's accessibility
// interface, buttons pressed with Space or a held Enter, and a focus that shows.
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/qt/widgets.h"
#include "window_fixture.h"

namespace {

using platform::TEdit;
using platform::TWinControl;

// Ties a control's Name, which control() searches for, to the accessible name that the tests
// expect for it.
struct Spoken {
    const char* control;
    const char* name;
};

// Each entry must be a TEdit: the value test casts whatever control() finds to TEdit without a
// check. The control numbers do not follow the bins, as in Edit14 for bin 4 and Edit8 for bin 9,
// so the pairs are matched by hand and not computed.
const std::vector<Spoken> kFields = {
    {"Edit1", "Hauteur du laché (entier de 1 à 9)"},
    {"Edit5", "Nombre de lachés"},
    {"Edit9", "Durée laché (ms)"},
    {"Edit7", "Effectués"},
    {"Edit2", "Fréquence de la case 0 (%)"},
    {"Edit3", "Fréquence de la case 1 (%)"},
    {"Edit4", "Fréquence de la case 2 (%)"},
    {"Edit6", "Fréquence de la case 3 (%)"},
    {"Edit14", "Fréquence de la case 4 (%)"},
    {"Edit13", "Fréquence de la case 5 (%)"},
    {"Edit12", "Fréquence de la case 6 (%)"},
    {"Edit11", "Fréquence de la case 7 (%)"},
    {"Edit10", "Fréquence de la case 8 (%)"},
    {"Edit8", "Fréquence de la case 9 (%)"},
    {"Edit15", "Somme des fréquences (%)"},
};

const std::vector<Spoken> kButtons = {
    {"Button1", "Préparation au départ"},
    {"Button2", "DEPART"},
    {"Button3", "STOP"},
};

struct Drawing {
    const char* control;
    // A pointer to member lets this table be built before a form exists; the test applies it to
    // its own window with (*form).*d.box.
    platform::TPaintBox TForm1::*box;
    const char* name;
    const char* description;
};

const std::vector<Drawing> kDrawings = {
    {"PaintBox1", &TForm1::PaintBox1, "Planche de Galton",
     "Planche de Galton : neuf rangées de clous rouges en triangle sur fond vert ; "
     "la bille bleue tombe d'une rangée à la suivante, à gauche ou à droite."},
    {"PaintBox2", &TForm1::PaintBox2, "Histogramme",
     "Histogramme des fréquences : dix barres bleues sur fond vert, une par case, "
     "hautes d'un pixel par pour cent."},
};

// What a screen reader finds by walking down from the window: each widget's interface.
struct Reached {
    // Role and texts are copied out during the walk, so the tests compare plain values and need
    // not keep the interfaces.
    QAccessible::Role role;
    std::string name, description;
};

// Goes depth first and records each interface under its QObject. An interface without an object is
// not recorded, but its children are still visited. A null or invalid interface ends its branch,
// and the depth limit of 32 ends the recursion should a child lead back to an ancestor.
void walk(QAccessibleInterface* iface, std::map<QObject*, Reached>& reached, int depth = 0) {
    if (!iface || !iface->isValid() || depth > 32) return;
    if (QObject* o = iface->object())
        reached[o] = {iface->role(), iface->text(QAccessible::Name).toStdString(),
                      iface->text(QAccessible::Description).toStdString()};
    for (int i = 0; i < iface->childCount(); ++i) walk(iface->child(i), reached, depth + 1);
}

class AccessibilityTest : public WindowTest {
  protected:
    // Looks the control up by Name among the form's windowed controls. A name that is not there
    // throws, so a mistyped table entry fails the test with that name in the message instead of
    // giving a null reference.
    TWinControl& control(const Spoken& s) {
        for (TWinControl* c : form->win_controls())
            if (c->Name == s.control) return *c;
        throw std::runtime_error(std::string("no control ") + s.control);
    }

    // The keys are the live widgets' addresses, so the map is of use only while the form exists.
    // Looking a widget up in it proves that the widget can be reached through child links from the
    // window, which querying the widget directly does not.
    std::map<QObject*, Reached> reachable_from_window() {
        std::map<QObject*, Reached> reached;
        walk(QAccessible::queryAccessibleInterface(platform::window(*form)), reached);
        return reached;
    }

    // Presses Tab on whatever has the focus until `w` has it, as a keyboard user does.
    bool tab_to(QWidget* w) {
        // The focused widget is asked for again on each round, since each Tab may move the focus.
        // The limit of 40 ends the loop for a widget that Tab never reaches, and the result then
        // is false.
        for (int i = 0; i < 40 && !w->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return w->hasFocus();
    }

    // The widget's pixels with the keyboard focus on it and, one Tab further, without.
    std::pair<QImage, QImage> with_and_without_focus(QWidget* w) {
        // The empty pair holds two null images; the caller tells this case apart with isNull().
        if (!tab_to(w)) return {};
        process_events();
        const QImage with = w->grab().toImage();
        QTest::keyClick(w, Qt::Key_Tab);
        process_events();
        // An EXPECT and not an ASSERT, because the fatal GoogleTest macros return without a value
        // and cannot be used in a function that returns one. If the focus stayed, both pictures
        // would show it and the comparison would mean nothing.
        EXPECT_FALSE(w->hasFocus());
        const QImage without = w->grab().toImage();
        return {with, without};
    }
};

// A screen reader looks above the focused field for the frame whose title it speaks.
TEST_F(AccessibilityTest, TheWindowIsAFrameNamedByItsCaption) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(platform::window(*form));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name).toStdString(), "TALVO_EQUIPROBABILITE ");
    bool above_the_field = false;
    // Climbs from the field to the root, where parent() gives null and ends the loop. The flag
    // keeps a match found on the way, whatever ancestors come after it.
    for (QAccessibleInterface* i =
             QAccessible::queryAccessibleInterface(platform::widget(form->Edit1));
         i; i = i->parent())
        above_the_field = above_the_field || i->object() == platform::window(*form);
    EXPECT_TRUE(above_the_field) << "the window is not among the focused field's ancestors";
}

TEST_F(AccessibilityTest, EveryFieldAndButtonSpeaksItsFrenchNameFromTheWindowDown) {
    const std::map<QObject*, Reached> reached = reachable_from_window();
    struct Group {
        const std::vector<Spoken>& controls;
        QAccessible::Role role;
    };
    for (const Group& g :
         {Group{kFields, QAccessible::EditableText}, Group{kButtons, QAccessible::Button}}) {
        for (const Spoken& s : g.controls) {
            SCOPED_TRACE(s.control);
            QWidget* w = platform::widget(control(s));
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(iface, nullptr);
            EXPECT_EQ(iface->role(), g.role);
            EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), s.name);

            // The interface queried above exists for the widget by itself; this second check needs
            // the walk from the window to have met the same widget, with the same role and name.
            const auto it = reached.find(w);
            ASSERT_NE(it, reached.end()) << "not reachable from the window's accessible tree";
            EXPECT_EQ(it->second.role, g.role);
            EXPECT_EQ(it->second.name, s.name);
        }
    }
    // Nor is there any other field or button without a name.
    for (const auto& [object, r] : reached) {
        // The walk also meets objects with other roles, which may go without a name; only editable
        // texts and buttons must have one.
        const bool speaks = r.role == QAccessible::EditableText || r.role == QAccessible::Button;
        EXPECT_TRUE(!speaks || !r.name.empty()) << object->objectName().toStdString();
    }
}

TEST_F(AccessibilityTest, BothDrawingsAreDescribedFromTheWindowDown) {
    const std::map<QObject*, Reached> reached = reachable_from_window();
    for (const Drawing& d : kDrawings) {
        SCOPED_TRACE(d.control);
        const platform::TPaintBox& box = (*form).*d.box;
        QWidget* proxy = platform::accessible_widget(box);
        ASSERT_NE(proxy, nullptr);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(proxy);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), d.name);
        EXPECT_EQ(iface->text(QAccessible::Description).toStdString(), d.description);
        // A screen reader asks where it is to say what lies under the pointer.
        const QRect on_screen(platform::client(*form)->mapToGlobal(QPoint(box.Left, box.Top)),
                              QSize(box.Width, box.Height));
        // An accessible rectangle is in screen coordinates, while Left and Top count from the
        // client area, hence the mapping before the comparison.
        EXPECT_TRUE(iface->rect() == on_screen) << "not over its paint box";

        const auto it = reached.find(proxy);
        ASSERT_NE(it, reached.end()) << "not reachable from the window's accessible tree";
        EXPECT_EQ(it->second.description, d.description);
    }
}

TEST_F(AccessibilityTest, OutputValuesAreWhatTheBoxesShowAfterARun) {
    form->Edit1.SetText("9");
    form->Edit5.SetText("10");
    form->Edit9.SetText("0");
    // The run is over when click() returns, so the boxes can be read at once. With ten drops each
    // one weighs 10 %, so the shares are whole numbers and the sum reads "100" under any decimal
    // separator.
    click(form->Button2);
    ASSERT_TRUE(errors.empty());
    ASSERT_EQ(form->Edit7.Text(), "10");
    ASSERT_EQ(form->Edit15.Text(), "100");

    for (const Spoken& s : kFields) {
        SCOPED_TRACE(s.control);
        auto& edit = static_cast<TEdit&>(control(s));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(platform::widget(edit));
        ASSERT_NE(iface, nullptr);
        // The content is offered in two ways, as the Value text and through the text interface;
        // both must match the box, for typed fields and for results alike.
        EXPECT_EQ(iface->text(QAccessible::Value).toStdString(), edit.Text());
        QAccessibleTextInterface* text = iface->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), edit.Text());
    }
}

TEST_F(AccessibilityTest, SpacePressesEachButton) {
    // Prepare, then a run, then STOP pressed with Space from inside that run.
    form->Edit1.SetText("2");
    form->Edit5.SetText("7");
    form->Edit9.SetText("0");
    // Cleared first, so that the 2 found below can only come from the press of Space.
    form->etat.hauteur_lache = 0;
    platform::widget(form->Button1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(platform::widget(form->Button1), Qt::Key_Space);
    EXPECT_EQ(form->etat.hauteur_lache, 2);
    EXPECT_EQ(form->etat.nombre_laches, 7);

    platform::widget(form->Button2)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(platform::widget(form->Button2), Qt::Key_Space);
    EXPECT_EQ(form->Edit7.Text(), "7");

    form->Edit5.SetText("1000");
    bool stop_pressed = false;
    // Installed before DEPART is pressed, because that key press does not return until the run
    // ends and STOP must be pressed meanwhile. At height 2 a drop takes two steps, so pause 5
    // falls within the third drop and the count stays at 2 out of 1000. The lambda refers to a
    // local variable and must not be called after the test body ends.
    on_each_pause([&](int pause) {
        if (pause < 5) return true;
        platform::widget(form->Button3)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(platform::widget(form->Button3), Qt::Key_Space);
        stop_pressed = true;
        return false;
    });
    platform::widget(form->Button2)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(platform::widget(form->Button2), Qt::Key_Space);
    EXPECT_TRUE(stop_pressed);
    EXPECT_TRUE(form->etat.arret);
    EXPECT_EQ(form->Edit7.Text(), "2") << "two drops of two steps, then STOP";
    EXPECT_TRUE(errors.empty());
}

// Return or the keypad's Enter held down on DEPART: the keyboard goes on pressing it, as
// auto-repeats, which start no run after the first has ended.
TEST_F(AccessibilityTest, HoldingEnterOnDepartStartsOneRun) {
    form->Edit1.SetText("9");
    form->Edit5.SetText("3");
    form->Edit9.SetText("0");
    count_departs();
    QWidget* button = platform::widget(form->Button2);
    button->setFocus(Qt::TabFocusReason);
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Key& k :
         {Key{Qt::Key_Return, Qt::NoModifier}, Key{Qt::Key_Enter, Qt::KeypadModifier}}) {
        SCOPED_TRACE(k.key == Qt::Key_Return ? "Return" : "Enter");
        // The counter is set back for each key, so that the second key's runs are not added to the
        // first's.
        departs = 0;
        // sendEvent() delivers before it returns, so an event on the stack is enough. The time
        // stamp is set by hand, which gives the button the timing of a held key without any
        // waiting.
        const auto send = [&](QEvent::Type type, bool repeat, quint64 ms) {
            QKeyEvent event(type, k.key, k.modifiers, "\r", repeat);
            event.setTimestamp(ms);
            QApplication::sendEvent(button, &event);
        };
        send(QEvent::KeyPress, false, 1000);
        // As X reports a held key: for each repeat, a release and a press at the same time, which
        // Qt marks as repeats; not always, when it has read the release alone (the third here).
        for (int repeat = 0; repeat < 5; ++repeat) {
            // The five repeats come at 1660, 1700, 1740, 1780 and 1820 ms. The one at 1740 is not
            // marked as a repeat, so a button that trusted the mark alone would start a second run
            // there.
            const quint64 at = 1660 + 40 * repeat;
            send(QEvent::KeyRelease, repeat != 2, at);
            send(QEvent::KeyPress, repeat != 2, at);
        }
        // The real release, 50 ms after the last repeat. Six presses have been sent by now, and
        // one run must have come of them.
        send(QEvent::KeyRelease, false, 1870);
        EXPECT_EQ(departs, 1);
        EXPECT_EQ(form->Edit7.Text(), "3");
    }
}

TEST_F(AccessibilityTest, TheFocusedFieldOrButtonLooksDifferent) {
    platform::window(*form)->activateWindow();
    // A widget has the keyboard focus only while its window is active, so without this wait the
    // Tab loop could not succeed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(platform::window(*form)));
    ASSERT_TRUE(platform::widget(form->Edit1)->hasFocus());
    // One typed field and one result box stand for the fields; the three buttons are added below.
    std::vector<TWinControl*> controls{&form->Edit1, &form->Edit15};
    for (const Spoken& b : kButtons) controls.push_back(&control(b));
    for (TWinControl* c : controls) {
        SCOPED_TRACE(c->Name);
        const auto [with, without] = with_and_without_focus(platform::widget(*c));
        ASSERT_FALSE(with.isNull()) << "Tab never reached it";
        EXPECT_FALSE(with == without)
            << "no focus indication drawn in style " << QApplication::style()->name().toStdString();
    }
}

}  // namespace
