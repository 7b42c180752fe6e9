// What the window shows on a real desktop after a repaint that fails, and after one of the
// program's own windows (a field's menu, a tooltip, a dialog) closes over the board; Qt's own
// texts in French.
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../app/window_fixture.h"
#include "../shown_client.h"
#include "other_window.h"
#include "platform/qt/widgets.h"

namespace {

using platform::TLabel;
using platform::TObject;
using platform::TPaintBox;

// Lets what the X server sends arrive and be handled.
void settle(int ms = 300) { QTest::qWait(ms); }

class RepaintTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(activate_window(platform::window(*form)));
        settle();
        // Counts the paint handlers' runs from here on.
        count_calls(form->PaintBox1.OnPaint, board_paints);
        count_calls(form->PaintBox2.OnPaint, histogram_paints);
    }

    QRect on_screen(const QRect& client_rect) const {
        return client_rect.translated(platform::client(*form)->mapToGlobal(QPoint(0, 0)));
    }
    QRect on_screen(const TPaintBox& box) const {
        return on_screen(QRect(box.Left, box.Top, box.Width, box.Height));
    }

    // The height field's own menu, opened with the right button as a user does.
    QMenu* open_field_menu() {
        const QPoint centre = platform::widget(form->Edit1)
                                  ->mapToGlobal(platform::widget(form->Edit1)->rect().center());
        QProcess::execute("xdotool", {"mousemove", QString::number(centre.x()),
                                      QString::number(centre.y()), "click", "3"});
        QMenu* menu = nullptr;
        const bool opened = wait_until(
            [&] {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu && menu->isVisible();
            },
            "the height field's menu");
        return opened ? menu : nullptr;
    }

    void run_ten_drops() {
        run("9", "10");
        board_paints = histogram_paints = 0;
    }

    int board_paints = 0;
    int histogram_paints = 0;
};

// The labels come after the board in the painting order: a failure of the board's handler
// leaves them, and the histogram, painted.
TEST_F(RepaintTest, EveryLabelIsOnScreenAfterAFailedBoardRepaint) {
    const QImage start = shown_client(*form);
    form->Edit1.SetText("abc");
    ASSERT_TRUE(another_window_over(on_screen(platform::client(*form)->rect())));
    ASSERT_TRUE(wait_until([&] { return errors.size() == 1u; }, "the error box"));
    EXPECT_EQ(errors[0].text, "'abc' n'est pas une valeur entière correcte.");
    settle();
    EXPECT_EQ(board_paints, 1);
    EXPECT_EQ(histogram_paints, 1);

    const QImage after = shown_client(*form);
    int labels = 0;
    for (const platform::TGraphicControl* control : form->graphic_controls()) {
        const auto* label = dynamic_cast<const TLabel*>(control);
        if (!label || label->Caption().empty()) continue;
        ++labels;
        const QRect area(label->Left, label->Top, label->Width, label->Height);
        EXPECT_TRUE(after.copy(area) == start.copy(area))
            << label->Name << " \"" << label->Caption() << "\" is not as at start";
    }
    EXPECT_EQ(labels, 8);
}

TEST_F(RepaintTest, TheFieldsMenuReadsFrench) {
    QMenu* menu = open_field_menu();
    ASSERT_NE(menu, nullptr) << "no menu";
    std::vector<std::string> texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts.push_back(action->text().section('\t', 0, 0).remove('&').toStdString());
    menu->close();
    EXPECT_EQ(texts, (std::vector<std::string>{"Annuler", "Rétablir", "Couper", "Copier", "Coller",
                                               "Supprimer", "Tout sélectionner"}));
}

// What such a window covered of the board and the histogram is shown again as it was: no paint
// handler runs, so the histogram keeps the run's bars and the boxes its frequencies.
TEST_F(RepaintTest, TheProgramsOwnWindowsLeaveTheBoardAsItWas) {
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
        std::function<void(QWidget*)> close;
    };
    std::unique_ptr<QDialog> dialog;
    const std::vector<Case> cases{
        {"the height field's menu", [&]() -> QWidget* { return open_field_menu(); },
         [](QWidget*) {
             QProcess::execute("xdotool", {"key", "Escape"});
         }},
        {"a tooltip",
         [&]() -> QWidget* {
             QToolTip::showText(on_screen(form->PaintBox1).topLeft() + QPoint(20, 20),
                                "Une bulle d'aide au-dessus de la planche, assez longue pour "
                                "en couvrir une bonne part",
                                platform::client(*form));
             QWidget* tip = nullptr;
             const bool shown = wait_until(
                 [&] {
                     for (QWidget* w : QApplication::topLevelWidgets())
                         if (w->windowType() == Qt::ToolTip && w->isVisible()) tip = w;
                     return tip != nullptr;
                 },
                 "the tooltip");
             return shown && wait_exposed(tip) ? tip : nullptr;
         },
         [](QWidget*) { QToolTip::hideText(); }},
        {"a dialog",
         [&]() -> QWidget* {
             dialog = std::make_unique<QDialog>(platform::window(*form));
             dialog->setGeometry(on_screen(form->PaintBox1).adjusted(40, 40, -40, -40));
             dialog->show();
             return wait_exposed(dialog.get()) ? dialog.get() : nullptr;
         },
         [](QWidget* w) { w->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_ten_drops();
        const std::vector<std::string> texts = output_texts();
        ASSERT_NE(texts, std::vector<std::string>(11, "0"));
        settle();  // a compositor shows the run's last frame a little later
        const QImage before = shown_client(*form);
        const QPointer<QWidget> window = c.open();  // a menu and a tooltip go once closed
        ASSERT_NE(window, nullptr) << "it did not open";
        settle();
        const QRect covered = window->frameGeometry();
        ASSERT_TRUE(covered.intersects(on_screen(form->PaintBox1))) << "not over the board";
        c.close(window);
        EXPECT_TRUE(wait_until([&] { return !window || !window->isVisible(); }, "it to close"));
        settle();
        EXPECT_EQ(board_paints, 0);
        EXPECT_EQ(histogram_paints, 0);
        EXPECT_EQ(output_texts(), texts);
        const QImage after = shown_client(*form);
        for (const TPaintBox* box : {&form->PaintBox1, &form->PaintBox2}) {
            const QRect part =
                QRect(box->Left, box->Top, box->Width, box->Height) &
                covered.translated(-platform::client(*form)->mapToGlobal(QPoint(0, 0)));
            if (part.isEmpty()) continue;  // copy() would take the whole image
            EXPECT_TRUE(after.copy(part) == before.copy(part)) << box->Name << " differs";
        }
        // Only its own leaving: another program's window there afterwards still repaints.
        ASSERT_TRUE(another_window_over(covered & on_screen(form->PaintBox1)));
        EXPECT_EQ(board_paints, 1) << "uncovered by another window";
    }
}

// A window mapped partly covered by another gets the exposes of its mapping in several
// rectangles: all of them belong to its first paint, which runs each handler once. The series
// ends there: what the other window uncovers afterwards is repainted with the handlers.
TEST_F(RepaintTest, AWindowMappedPartlyCoveredIsPaintedOnceThenRepaintedWhereUncovered) {
    QWidget cover(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    platform::repaint_what_it_uncovers(&cover);
    cover.setAttribute(Qt::WA_ShowWithoutActivating);
    cover.setGeometry(on_screen(form->PaintBox1).adjusted(40, 40, -40, -40));
    cover.setStyleSheet("background: black");
    // Whether the rest of a series comes before or after the first paint may differ from one
    // mapping to the next.
    for (int mapping = 1; mapping <= 5; ++mapping) {
        SCOPED_TRACE("window " + std::to_string(mapping));
        cover.show();
        ASSERT_TRUE(wait_exposed(&cover));
        settle();
        int board = 0, histogram = 0;
        open_window_with([&](TForm1& f) {
            count_calls(f.PaintBox1.OnPaint, board);
            count_calls(f.PaintBox2.OnPaint, histogram);
        });
        ASSERT_TRUE(cover.geometry().intersects(on_screen(form->PaintBox1)));
        settle();
        EXPECT_EQ(board, 1);
        EXPECT_EQ(histogram, 1);
        cover.hide();
        EXPECT_TRUE(wait_until([&] { return board == 2; }, "the uncovered board's repaint"));
        settle();
        EXPECT_EQ(histogram, 1);
    }
}

// The child of the root window that holds `window`: its window manager's frame.
xcb_window_t frame_of(xcb_connection_t* c, xcb_window_t window) {
    for (;;) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
        if (!tree || tree->parent == XCB_NONE) return XCB_NONE;
        if (tree->parent == tree->root) return window;
        window = tree->parent;
    }
}

QRect geometry_of(xcb_connection_t* c, xcb_window_t window) {
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    return g ? QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width)
             : QRect();
}

// Qt's account of a dialog's frame can be wrong (when Qt measured the frame before the window
// manager sized it): what the dialog's leaving uncovers is where the server has the frame. Here
// the frame grows behind Qt's back, over more of the board, and gets a border; its leaving
// still repaints nothing.
TEST_F(RepaintTest, ADialogLeavesTheBoardAsItWasWhereverTheServerHasItsFrame) {
    run_ten_drops();
    const std::vector<std::string> texts = output_texts();
    settle();
    const QImage before = shown_client(*form);
    QDialog dialog(platform::window(*form));
    const QRect board = on_screen(form->PaintBox1);
    dialog.setGeometry(board.left() + 40, board.top() + 40, 120, 80);
    dialog.show();
    ASSERT_TRUE(wait_exposed(&dialog));
    settle();
    xcb_connection_t* c = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_window_t frame = frame_of(c, static_cast<xcb_window_t>(dialog.winId()));
    ASSERT_NE(frame, XCB_NONE);
    ASSERT_NE(frame, static_cast<xcb_window_t>(dialog.winId())) << "the dialog has no frame";
    // Out of the window manager's hands, which would take the request for its own.
    const std::uint32_t unmanaged = 1;
    xcb_change_window_attributes(c, frame, XCB_CW_OVERRIDE_REDIRECT, &unmanaged);
    // Larger, with a border of 6 pixels around it, which the frame's area takes in.
    const QRect was = geometry_of(c, frame);
    const QRect grown = was.adjusted(0, 0, 60 + 12, 50 + 12);
    const std::uint32_t size[] = {static_cast<std::uint32_t>(was.width() + 60),
                                  static_cast<std::uint32_t>(was.height() + 50), 6};
    xcb_configure_window(
        c, frame,
        XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_BORDER_WIDTH, size);
    xcb_flush(c);
    ASSERT_TRUE(wait_until([&] { return geometry_of(c, frame) == grown; }, "the frame to grow"));
    settle();
    ASSERT_NE(dialog.frameGeometry(), grown) << "Qt knows the frame: nothing to check";
    ASSERT_TRUE(grown.intersects(board));

    dialog.close();
    ASSERT_TRUE(wait_until([&] { return !dialog.isVisible(); }, "the dialog to close"));
    settle();
    EXPECT_EQ(board_paints, 0);
    EXPECT_EQ(histogram_paints, 0);
    EXPECT_EQ(output_texts(), texts);
    const QRect part = QRect(form->PaintBox1.Left, form->PaintBox1.Top, form->PaintBox1.Width,
                             form->PaintBox1.Height) &
                       grown.translated(-platform::client(*form)->mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE(shown_client(*form).copy(part) == before.copy(part)) << "the board differs";
}

// The error box uncovers the board as another program's window does: its closing repaints it.
TEST_F(RepaintTest, TheErrorBoxsClosingRepaintsWhatItCovered) {
    platform::Application()->set_error_box(nullptr);  // the real modal box
    QRect box_area;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        settle(100);
        box_area = box->frameGeometry();
        box->accept();
    });
    closer.start(20);
    run_ten_drops();
    platform::Application()->ShowException("Essai");
    settle();
    closer.stop();
    ASSERT_TRUE(box_area.intersects(on_screen(form->PaintBox1)))
        << "the box was not over the board";
    EXPECT_GE(board_paints, 1);
    EXPECT_EQ(output_texts(), std::vector<std::string>(11, "0")) << "the board was not repainted";
}

}  // namespace
