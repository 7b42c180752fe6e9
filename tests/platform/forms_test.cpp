// The Qt half of the platform layer on a small form of its own: when and in which order the
// paint boxes are painted, the canvas state a paint handler finds, copy-only flushes, the error
// box, the quit request, the locale's decimal separator and the pause.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/application.h"
#include "platform/qt/qt_bridge.h"
#include "platform/qt/widgets.h"
#include "tests/shown_client.h"

namespace {

using namespace platform;

struct ErrorBoxShown {
    std::string caption;
    std::string text;
};

// What the error box would have shown, and what a test wants to look at while it is up.
std::vector<ErrorBoxShown> g_errors;
std::function<void()> g_while_box_shown;

// One Qt application and one platform application for the whole test program. The Qt one is
// never destroyed: at exit Qt's own globals, which its destructor uses, may be gone already.
void record_error_boxes(TApplication& app);

TApplication& application() {
    static int argc = 1;
    static char name[] = "forms_test";
    static char* argv[] = {name, nullptr};
    static QApplication* qt = new QApplication(argc, argv);
    (void)qt;
    static TApplication app;
    static const bool recording = (record_error_boxes(app), true);
    (void)recording;
    return app;
}

void record_error_boxes(TApplication& app) {
    app.set_error_box([](const std::string& caption, const std::string& text) {
        g_errors.push_back({caption, text});
        if (g_while_box_shown) g_while_box_shown();
    });
}

// The real modal box for `message`, looked at while it is up, then closed with OK.
struct ModalBox {
    QString text;  // as the box holds it
    Qt::TextFormat format = Qt::AutoText;
    QRect frame, available;
    int label_needs = 0, label_has = 0;  // widths of the message's label
};

ModalBox show_real_error_box(const std::string& message) {
    ModalBox seen;
    application().set_error_box(nullptr);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.text = box->text();
        seen.format = box->textFormat();
        seen.frame = box->frameGeometry();
        seen.available = box->screen()->availableGeometry();
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            seen.label_needs = label->minimumSizeHint().width();
            seen.label_has = label->width();
        }
        box->accept();
    });
    closer.start(10);
    application().ShowException(message);
    record_error_boxes(application());
    return seen;
}

// Set by the title test's child runs, which run this program under other file names.
constexpr char kExpectedTitle[] = "FORMS_TEST_EXPECTED_TITLE";

const TFont kFont{"MS Sans Serif", -11, clBlack};
constexpr TColor kWindow = clBtnFace;

// Created, hence painted, in this order. The first box lies below the second, so painting from
// top to bottom would give the wrong order.
struct TestForm : TForm {
    TestForm() : TForm(TFormDesign{"Essai", 40, 30, 320, 220, kFont, kWindow}) {}

    TPaintBox Lower{*this, "Lower", {20, 100, 80, 50}};
    TLabel Note{*this, "Note", 20, 160, kFont, "Bas"};
    TPaintBox Upper{*this, "Upper", {20, 10, 80, 60}};
    TLabel Heading{*this, "Heading", 120, 90, kFont, "Essai"};
    TEdit Edit1{*this, "Edit1", {120, 10, 80, 24}, kFont, 0, "1"};
    TButton Button1{*this, "Button1", {120, 50, 80, 25}, kFont, 1, "Go"};
};

// The whole box, outline included, in one colour.
void cover(TPaintBox& box, TColor c) {
    TCanvas& canvas = *box.Canvas();
    canvas.Pen.Color = c;
    canvas.Brush.Color = c;
    canvas.Rectangle(0, 0, box.Width, box.Height);
}

Bitmap filled(const TPaintBox& box, TColor c) { return Bitmap(box.Width, box.Height, c); }

// "" when `actual` has the colours of `expected` everywhere, else the first pixel that differs.
std::string difference(const Bitmap& expected, const std::function<TColor(int, int)>& actual) {
    int count = 0;
    char first[96] = "";
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const TColor a = actual(x, y), e = expected.pixel(x, y);
            if (a != e && count++ == 0)
                std::snprintf(first, sizeof first, "(%d, %d) is %06X instead of %06X", x, y, a, e);
        }
    return count ? std::string(first) + ", " + std::to_string(count) + " pixels differ" : "";
}

[[noreturn]] void report_and_exit(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::_Exit(0);
}

class FormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        application();
        g_errors.clear();
        g_while_box_shown = nullptr;
        form = std::make_unique<TestForm>();
        for (TPaintBox* box : {&form->Lower, &form->Upper})
            box->OnPaint = [this](TObject* sender) {
                auto* painted = dynamic_cast<TPaintBox*>(sender);
                ASSERT_NE(painted, nullptr);
                calls.push_back(painted->Name);
                at_paint_start.push_back(
                    {painted->Name, painted->Canvas()->Pen.Color, painted->Canvas()->Brush.Color});
                const auto& draw = painted == &form->Lower ? paint_lower : paint_upper;
                if (draw) draw(*painted);
            };
        application().CreateForm(form.get());
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::window(*form)));
        settle();
        first_show_calls = calls;
        first_show_states = at_paint_start;
        calls.clear();
        at_paint_start.clear();
    }

    void TearDown() override {
        // Nothing of this test waits for a frame into the next one.
        application().set_frame_interval(std::nullopt);
        application().FlushAll();
        form.reset();
        settle();
        g_while_box_shown = nullptr;
    }

    // Lets Qt deliver what is pending: queued repaints, posted events, zero timers.
    static void settle() {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    // Uncovers an area of the client, as the window system does: a synchronous repaint.
    void expose(const TRect& r) { platform::client(*form)->repaint(to_qrect(r)); }
    void expose(const QRegion& r) { platform::client(*form)->repaint(r); }
    TRect whole_client() const {
        return {0, 0, platform::client(*form)->width(), platform::client(*form)->height()};
    }

    // What the window shows, in client coordinates.
    QImage screen() const { return shown_client(*form); }
    TColor screen_pixel(int x, int y) const { return screen().pixel(x, y) & 0xFFFFFF; }

    // "" when the screen shows `expected` with its top-left corner at client (left, top).
    std::string screen_difference(const Bitmap& expected, int left, int top) const {
        const QImage shown = screen();
        return difference(expected,
                          [&](int x, int y) { return shown.pixel(left + x, top + y) & 0xFFFFFF; });
    }

    // The box's pixels are `expected` both in its buffer and on screen.
    void expect_box(const TPaintBox& box, const Bitmap& expected) const {
        EXPECT_EQ(difference(expected, [&](int x, int y) { return box.pixels().pixel(x, y); }), "")
            << box.Name << " in its buffer";
        EXPECT_EQ(screen_difference(expected, box.Left, box.Top), "") << box.Name << " on screen";
    }

    void click() { QTest::mouseClick(platform::push_button(form->Button1), Qt::LeftButton); }

    struct CanvasState {
        std::string box;
        TColor pen, brush;
        friend bool operator==(const CanvasState&, const CanvasState&) = default;
        friend void PrintTo(const CanvasState& s, std::ostream* os) {
            char text[40];
            std::snprintf(text, sizeof text, ": pen %06X brush %06X", s.pen, s.brush);
            *os << s.box << text;
        }
    };

    std::unique_ptr<TestForm> form;
    std::vector<std::string> calls;  // names of the boxes whose OnPaint ran, in order
    std::vector<CanvasState> at_paint_start;
    std::vector<std::string> first_show_calls;
    std::vector<CanvasState> first_show_states;
    std::function<void(TPaintBox&)> paint_lower, paint_upper;
};

using Calls = std::vector<std::string>;

// A text and what becomes of it.
struct TextCase {
    const char* given;
    const char* expected;
};

// ---------------------------------------------------------------------------------------------
// The error box's text and caption.

TEST(ErrorBoxText, FullStopOnlyAfterACharacterAboveTheFullStop) {
    const std::vector<TextCase> cases = {
        {"Valeur incorrecte", "Valeur incorrecte."},
        {"Erreur 42", "Erreur 42."},
        {"Fin de la phrase.", "Fin de la phrase."},
        {"Espace final ", "Espace final "},
        {"'abc'", "'abc'"},
        {"(voir plus haut)", "(voir plus haut)"},
        {"Délai dépassé", "Délai dépassé."},  // é: a code above that of "."
        {"", ""},
        {"a-", "a-"},   // just below "."
        {"a/", "a/."},  // just above
        {"Attention !", "Attention !"},
        {"Note :", "Note :."},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(error_box_text(c.given), c.expected) << '"' << c.given << '"';
}

// The child runs of TitleTest run only this test, under other file names.
// The message quotes what the user typed, which may look like markup or be one long word.
TEST_F(FormTest, TheRealErrorBoxShowsPlainTextWholeAndWrapped) {
    struct Case {
        const char* name;
        std::string message;
    };
    const std::vector<Case> cases{
        {"markup", "'<b>12</b>' n'est pas une valeur entière correcte"},
        {"200 digits", "'" + std::string(200, '7') + "' n'est pas une valeur entière correcte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModalBox box = show_real_error_box(c.message);
        ASSERT_FALSE(box.text.isEmpty()) << "no modal box was shown";
        EXPECT_EQ(box.format, Qt::PlainText);
        QString shown = box.text;
        shown.remove(QChar(0x200B));  // where a long word may wrap
        EXPECT_EQ(shown.toStdString(), error_box_text(c.message)) << "not shown whole";
        EXPECT_LE(box.frame.width(), box.available.width());
        EXPECT_LE(box.label_needs, box.label_has) << "a part of the message is cut off";
    }
}

TEST_F(FormTest, ErrorBoxCaptionIsTheTitle) {
    const char* given = std::getenv(kExpectedTitle);
    const std::string expected = given ? given : "forms_test";
    EXPECT_EQ(application().Title(), expected);
    application().ShowException("Valeur incorrecte");
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0].caption, expected);
    EXPECT_EQ(g_errors[0].text, "Valeur incorrecte.");
}

// This program's own name is all lower case; copies of it under other names show the rule.
TEST(TitleTest, FileNameWithoutFolderAndExtensionRestInLowerCase) {
    const std::vector<TextCase> cases = {
        // file name, title
        {"TALVO1.EXE", "Talvo1"},
        {"Forms_TEST", "Forms_test"},
        {"gALTON.v2.bin", "galton.v2"},  // first character as it is; only the last extension goes
        {"ÉLÈVE.exe", "Élève"},
    };
    application();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path self = QCoreApplication::applicationFilePath().toStdString();
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.given);
        const std::filesystem::path copy =
            std::filesystem::path(dir.path().toStdString()) / c.given;
        std::filesystem::copy_file(self, copy);
        std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kExpectedTitle, QString::fromUtf8(c.expected));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QString::fromStdString(copy.string()),
                    {"--gtest_filter=FormTest.ErrorBoxCaptionIsTheTitle"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// A handler's error, from a button.

TEST_F(FormTest, ButtonHandlerErrorIsShownOnceAndTheFormGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"conversion error", [] { (void)StrToInt("1,5"); },
         "'1,5' n'est pas une valeur entière correcte."},
        {"platform error", [] { throw Exception("Opération impossible"); },
         "Opération impossible."},
        {"standard error", [] { throw std::out_of_range("indice hors limites"); },
         "indice hors limites."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_errors.clear();
        int clicks = 0;
        form->Button1.OnClick = [&](TObject* sender) {
            EXPECT_EQ(sender, &form->Button1);
            ++clicks;
            form->Edit1.SetText("clic " + IntToStr(clicks));
            cover(form->Upper, clicks == 1 ? clRed : clBlue);
            if (clicks == 1) c.fail();
            form->Edit1.SetText("fin");
        };
        TColor shown_while_box = 0;
        g_while_box_shown = [&] {
            shown_while_box = screen_pixel(form->Upper.Left + 40, form->Upper.Top + 30);
        };

        click();
        ASSERT_EQ(g_errors.size(), 1u);
        EXPECT_EQ(g_errors[0].caption, "forms_test");
        EXPECT_EQ(g_errors[0].text, c.text);
        // What the handler did before failing stays done, and shows while the box is up.
        EXPECT_EQ(form->Edit1.Text(), "clic 1");
        EXPECT_EQ(shown_while_box, clRed);
        expect_box(form->Upper, filled(form->Upper, clRed));

        click();
        settle();
        EXPECT_EQ(clicks, 2);
        EXPECT_EQ(g_errors.size(), 1u);
        EXPECT_EQ(form->Edit1.Text(), "fin");
        expect_box(form->Upper, filled(form->Upper, clBlue));
        EXPECT_EQ(calls, Calls{}) << "drawing from a button needs no repaint";
    }
}

// ---------------------------------------------------------------------------------------------
// Repaints: which handlers, in which order, with which canvas state, clipped to what.

TEST_F(FormTest, FirstShowPaintsBothBoxesInCreationOrderWithANewCanvas) {
    EXPECT_EQ(first_show_calls, (Calls{"Lower", "Upper"}));
    // A new canvas has a black pen; the brush is the window's colour for every paint.
    EXPECT_EQ(first_show_states,
              (std::vector<CanvasState>{{"Lower", clBlack, kWindow}, {"Upper", clBlack, kWindow}}));
    // Where no control lies the window shows its own colour.
    const TRect client = whole_client();
    EXPECT_EQ(screen_difference(Bitmap(client.right - 205, client.bottom, kWindow), 205, 0), "");
    EXPECT_EQ(screen_difference(Bitmap(100, 30, kWindow), 0, 70), "") << "between the boxes";
}

TEST_F(FormTest, WorkAfterTheFirstPaintWaitsForItAndRunsOnce) {
    TestForm later;
    int runs = 0;
    bool lower_painted = false, painted_first = false;
    later.after_first_paint([&] {
        ++runs;
        painted_first = lower_painted;
    });
    later.Lower.OnPaint = [&](TObject*) { lower_painted = true; };
    settle();
    EXPECT_EQ(runs, 0) << "ran before the window was shown";
    later.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::window(later)));
    settle();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(painted_first) << "ran before the first paint was done";
    // Once painted, what is added runs on the next turn of the event loop, not inside the call.
    later.after_first_paint([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    platform::client(later)->repaint();
    settle();
    EXPECT_EQ(runs, 2) << "the later work ran " << runs - 1 << " times";
}

TEST_F(FormTest, RepaintCallsTheHandlersOfTheBoxesItReachesInCreationOrder) {
    struct Case {
        const char* name;
        TRect area;   // client coordinates
        bool queued;  // update() and event processing instead of a synchronous repaint
        Calls expected;
    };
    const std::vector<Case> cases = {
        {"whole client", {0, 0, 320, 220}, false, {"Lower", "Upper"}},
        {"whole client, queued", {0, 0, 320, 220}, true, {"Lower", "Upper"}},
        {"across both boxes", {50, 50, 60, 110}, false, {"Lower", "Upper"}},
        {"the upper box only", {20, 10, 100, 70}, false, {"Upper"}},
        {"the lower box only", {20, 100, 100, 150}, false, {"Lower"}},
        {"a corner of the lower box", {95, 145, 140, 190}, true, {"Lower"}},
        {"between the boxes", {0, 70, 110, 100}, false, {}},
        {"edit and button only", {120, 10, 200, 75}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        if (c.queued) {
            platform::client(*form)->update(to_qrect(c.area));
            settle();
        } else {
            expose(c.area);
        }
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(FormTest, ResizingAndScrollingPaintOnlyWhatComesIntoView) {
    auto* window = qobject_cast<QScrollArea*>(platform::window(*form));
    ASSERT_NE(window, nullptr);
    QScrollBar* vertical = window->verticalScrollBar();
    struct Step {
        const char* name;
        std::function<void()> act;
        Calls expected;
    };
    const std::vector<Step> steps = {
        {"enlarged", [&] { window->resize(400, 300); }, {}},
        {"lowered until the lower box is out of view", [&] { window->resize(400, 80); }, {}},
        {"scrolled down to it", [&] { vertical->setValue(vertical->maximum()); }, {"Lower"}},
        {"scrolled back up", [&] { vertical->setValue(0); }, {"Upper"}},
        {"enlarged again", [&] { window->resize(400, 300); }, {"Lower"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        calls.clear();
        step.act();
        settle();
        EXPECT_EQ(calls, step.expected);
    }
}

TEST_F(FormTest, EachPaintStartsWithTheWindowBrushAndThePenAsLastLeft) {
    TCanvas& canvas = *form->Upper.Canvas();
    // As a button's handler might leave them.
    canvas.Pen.Color = clBlue;
    canvas.Brush.Color = clLime;
    paint_upper = [](TPaintBox& box) {
        box.Canvas()->Pen.Color = clRed;
        box.Canvas()->Brush.Color = clBlue;
        box.Canvas()->Rectangle(0, 0, 10, 10);
    };
    expose(form->Upper.BoundsRect());
    expose(whole_client());
    EXPECT_EQ(at_paint_start, (std::vector<CanvasState>{{"Upper", clBlue, kWindow},
                                                        {"Lower", clBlack, kWindow},
                                                        {"Upper", clRed, kWindow}}));
    // Outside a repaint nothing resets the colours a handler left.
    EXPECT_EQ(canvas.Pen.Color, clRed);
    EXPECT_EQ(canvas.Brush.Color, clBlue);
}

TEST_F(FormTest, RepaintShowsOnlyWhatThePaintHandlerDraws) {
    cover(form->Lower, clLime);
    application().FlushAll();
    expect_box(form->Lower, filled(form->Lower, clLime));

    paint_lower = [](TPaintBox& box) {
        box.Canvas()->Pen.Color = clRed;
        box.Canvas()->Brush.Color = clRed;
        box.Canvas()->Rectangle(10, 10, 20, 20);
    };
    expose(form->Lower.BoundsRect());
    settle();
    Bitmap expected = filled(form->Lower, kWindow);
    expected.fill({10, 10, 20, 20}, clRed);
    expect_box(form->Lower, expected);
}

TEST_F(FormTest, PaintHandlerDrawingIsClippedToTheRepaintedArea) {
    struct Case {
        const char* name;
        std::vector<TRect> area;  // in the lower box
    };
    const std::vector<Case> cases = {
        {"inside the box", {{10, 10, 30, 20}}},
        {"along its top edge", {{0, 0, 80, 5}}},
        {"beyond its right edge", {{70, 20, 200, 30}}},
        {"two separate rectangles", {{5, 5, 15, 15}, {50, 30, 70, 45}}},
    };
    paint_lower = [](TPaintBox& box) { cover(box, clRed); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cover(form->Lower, clLime);
        application().FlushAll();
        QRegion area;
        Bitmap expected = filled(form->Lower, clLime);
        for (const TRect& r : c.area) {
            area += to_qrect(r).translated(form->Lower.Left, form->Lower.Top);
            expected.fill(r, clRed);
        }
        calls.clear();
        expose(area);
        settle();
        EXPECT_EQ(calls, Calls{"Lower"});
        expect_box(form->Lower, expected);
        // The clip ends with the repaint: drawing after it reaches the whole box.
        cover(form->Lower, clBlue);
        application().FlushAll();
        expect_box(form->Lower, filled(form->Lower, clBlue));
    }
}

TEST_F(FormTest, DrawingOnTheOtherBoxFromAPaintHandlerReachesAllOfIt) {
    paint_lower = [this](TPaintBox&) { cover(form->Upper, clBlue); };
    expose(TRect{30, 110, 40, 120});
    EXPECT_EQ(calls, Calls{"Lower"});
    settle();
    EXPECT_EQ(calls, Calls{"Lower"});
    expect_box(form->Upper, filled(form->Upper, clBlue));
}

TEST_F(FormTest, FailingPaintHandlerStopsItselfAndTheRepaintGoesOn) {
    const QImage before = screen();
    paint_lower = [](TPaintBox& box) {
        cover(box, clRed);
        (void)StrToInt("x");
        cover(box, clBlue);
    };
    size_t errors_when_upper_painted = 99;
    paint_upper = [&](TPaintBox& box) {
        errors_when_upper_painted = g_errors.size();
        cover(box, clLime);
    };
    expose(whole_client());
    EXPECT_EQ(calls, (Calls{"Lower", "Upper"}));
    EXPECT_EQ(errors_when_upper_painted, 0u) << "the error is shown once the repaint is done";
    settle();
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0].caption, "forms_test");
    EXPECT_EQ(g_errors[0].text, "'x' n'est pas une valeur entière correcte.");
    // The failing handler keeps what it drew before the failure.
    expect_box(form->Lower, filled(form->Lower, clRed));
    expect_box(form->Upper, filled(form->Upper, clLime));
    // The labels on either side of the failing box in the painting order, as first shown.
    const QImage after = screen();
    for (const TLabel* label : {&form->Note, &form->Heading}) {
        const QRect bounds = to_qrect(label->BoundsRect());
        ASSERT_FALSE(bounds.isEmpty());
        EXPECT_TRUE(after.copy(bounds) == before.copy(bounds)) << label->Name << " is not shown";
    }
}

TEST_F(FormTest, SamePaintFailureIsReportedOnceUntilTheUserActs) {
    struct Action {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Action> actions = {
        {"user_acted", [this] { form->user_acted(); }},
        {"typing in the edit", [this] { QTest::keyClicks(platform::line_edit(form->Edit1), "7"); }},
        {"pressing the button", [this] { click(); }},
    };
    std::string message = "abc";
    paint_lower = [&](TPaintBox&) { (void)StrToInt(message); };
    expose(form->Lower.BoundsRect());
    settle();
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0].text, "'abc' n'est pas une valeur entière correcte.");

    size_t reported = 1;
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        expose(form->Lower.BoundsRect());
        expose(whole_client());
        settle();
        EXPECT_EQ(g_errors.size(), reported) << "reported again with no user action";
        a.act();
        settle();
        expose(form->Lower.BoundsRect());
        settle();
        EXPECT_EQ(g_errors.size(), reported + 1) << "not reported again after the user acted";
        reported = g_errors.size();
    }

    // Another failure is news: it is reported at once.
    message = "def";
    expose(form->Lower.BoundsRect());
    settle();
    ASSERT_EQ(g_errors.size(), reported + 1);
    EXPECT_EQ(g_errors.back().text, "'def' n'est pas une valeur entière correcte.");
}

// ---------------------------------------------------------------------------------------------
// Drawing outside a repaint: copied to the screen, no handler called.

TEST_F(FormTest, FlushCopiesDirectDrawingWithoutCallingHandlers) {
    struct Case {
        const char* name;
        std::function<void()> flush;
        TColor colour;
    };
    const std::vector<Case> cases = {
        {"FlushAll", [] { application().FlushAll(); }, clLime},
        {"Sleep(0)", [] { Sleep(0); }, clRed},
        {"Sleep(-1)", [] { Sleep(-1); }, clBlue},
        {"Sleep(1)", [] { Sleep(1); }, clLime},
        {"ProcessMessages", [] { application().ProcessMessages(); }, clRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A frame has passed since the last flush: the pause shows what was drawn.
        std::this_thread::sleep_for(application().frame_interval());
        cover(form->Lower, c.colour);
        form->Upper.Canvas()->Brush.Color = c.colour;
        form->Upper.Canvas()->Rectangle(30, 20, 50, 40);
        c.flush();
        EXPECT_EQ(calls, Calls{});
        expect_box(form->Lower, filled(form->Lower, c.colour));
        EXPECT_EQ(screen_pixel(form->Upper.Left + 40, form->Upper.Top + 30), c.colour);
        settle();
        EXPECT_EQ(calls, Calls{});
    }
}

// Within a display frame of the last flush a pause shows nothing new: the drawing and the texts
// wait for the next frame, a text reads back at once, and a repaint of the window system in
// between still runs the handlers. The next frame, or any flush, shows all of it.
TEST_F(FormTest, WithinAFrameThePauseKeepsDrawingAndTextsForTheNextOne) {
    // A frame that no loaded machine outlasts; it falls due when the interval is shortened.
    application().set_frame_interval(std::chrono::hours(1));
    cover(form->Upper, clLime);
    form->Edit1.SetText("1");
    application().FlushAll();
    ASSERT_EQ(screen_pixel(form->Upper.Left + 40, form->Upper.Top + 30), clLime);

    Sleep(0);
    ASSERT_TRUE(application().holding_frame()) << "a pause right after a flush did not wait";
    form->Upper.Canvas()->Brush.Color = clRed;
    form->Upper.Canvas()->Rectangle(30, 20, 50, 40);
    form->Edit1.SetText("2");
    Sleep(0);
    application().ProcessMessages();
    EXPECT_EQ(form->Edit1.Text(), "2");
    EXPECT_EQ(platform::line_edit(form->Edit1)->text().toStdString(), "1");
    EXPECT_EQ(screen_pixel(form->Upper.Left + 40, form->Upper.Top + 30), clLime);
    EXPECT_EQ(calls, Calls{}) << "a pending flush became a repaint";

    expose(TRect{form->Upper.Left, form->Upper.Top, form->Upper.Left + 10, form->Upper.Top + 10});
    EXPECT_EQ(calls, Calls{"Upper"}) << "the window system's repaint must run the handler";
    calls.clear();

    application().set_frame_interval(std::chrono::nanoseconds(1));
    Sleep(0);
    EXPECT_FALSE(application().holding_frame());
    EXPECT_EQ(platform::line_edit(form->Edit1)->text().toStdString(), "2");
    EXPECT_EQ(screen_pixel(form->Upper.Left + 40, form->Upper.Top + 30), clRed);
    settle();
    EXPECT_EQ(calls, Calls{});
}

// What the user types into an edit while the program's last text for it waits for the next
// frame is newer than that text: the frame leaves what was typed.
TEST_F(FormTest, TypingWithinAFrameOfAWriteIsNotWrittenOver) {
    application().set_frame_interval(std::chrono::hours(1));
    form->Edit1.SetText("1");
    application().FlushAll();
    Sleep(0);
    ASSERT_TRUE(application().holding_frame());
    form->Edit1.SetText("2");
    QLineEdit* line = platform::line_edit(form->Edit1);
    QTest::keyClicks(line, "7");
    const std::string typed = line->text().toStdString();
    ASSERT_NE(typed, "1") << "the key did not reach the edit";
    EXPECT_EQ(form->Edit1.Text(), typed);
    application().FlushAll();
    EXPECT_EQ(line->text().toStdString(), typed);
    EXPECT_EQ(form->Edit1.Text(), typed);
}

// Without an interval set, a frame is the display's refresh period: Qt's headless screen has no
// rate of its own and reports Qt's default, 60 Hz.
TEST_F(FormTest, TheFrameIntervalIsTheDisplaysRefreshPeriod) {
    ASSERT_EQ(platform::window(*form)->screen()->refreshRate(), 60.0);
    const std::chrono::duration<double, std::milli> interval = application().frame_interval();
    EXPECT_NEAR(interval.count(), 16.667, 0.001);
}

// A pause longer than a frame shows the frame that falls due during it, before it ends: the
// run's pace is its pauses, not its pauses plus the frames it shows after them.
TEST_F(FormTest, APauseShowsTheFrameDueWithinIt) {
    application().set_frame_interval(std::chrono::milliseconds(5));
    cover(form->Upper, clLime);
    form->Edit1.SetText("1");
    application().FlushAll();
    form->Upper.Canvas()->Brush.Color = clRed;
    form->Upper.Canvas()->Rectangle(30, 20, 50, 40);
    form->Edit1.SetText("2");
    Sleep(20);
    EXPECT_FALSE(application().holding_frame());
    EXPECT_EQ(screen_pixel(form->Upper.Left + 40, form->Upper.Top + 30), clRed);
    EXPECT_EQ(platform::line_edit(form->Edit1)->text().toStdString(), "2");
    EXPECT_EQ(calls, Calls{});
}

// The first frame shows the text a paint handler writes into an edit: the handler runs within
// the client's paint, and the edits are painted after it. The flush that follows does not paint
// the edit again; only Qt's own update for the new text may.
TEST(FirstShowTest, AnEditWrittenByAPaintHandlerIsNotFlushedAgain) {
    application();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    };
    // The edit's paints from the form's first show until all is settled and flushed.
    const auto paints_of_the_edit = [](const std::string& written) {
        TestForm form;
        form.Upper.OnPaint = [&](TObject*) {
            if (!written.empty()) form.Edit1.SetText(written);
        };
        PaintCounter counter;
        platform::line_edit(form.Edit1)->installEventFilter(&counter);
        form.Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(platform::window(form)));
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
        application().FlushAll();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        platform::line_edit(form.Edit1)->removeEventFilter(&counter);
        if (!written.empty()) {
            EXPECT_EQ(platform::line_edit(form.Edit1)->text().toStdString(), written);
        }
        return counter.paints;
    };
    const int unwritten = paints_of_the_edit("");
    EXPECT_LE(paints_of_the_edit("Écrit en peignant"), unwritten + 1);
}

// The text an edit already shows, written again, changes nothing: no repaint, and what the
// user has selected in it stays selected. A run rewrites every output box after each drop.
TEST_F(FormTest, WritingTheTextAnEditShowsLeavesItAsItIs) {
    QLineEdit* line = platform::line_edit(form->Edit1);
    form->Edit1.SetText("1234");
    line->setSelection(1, 2);
    form->Edit1.SetText("1234");
    EXPECT_EQ(line->selectedText().toStdString(), "23");
    form->Edit1.SetText("1235");
    EXPECT_EQ(form->Edit1.Text(), "1235");
    EXPECT_FALSE(line->hasSelectedText());
}

// ---------------------------------------------------------------------------------------------
// The application's font: the form's while its controls are made, so that Qt loads no other
// before the first frame; the desktop's again, for message boxes and menus, once the form is
// shown or gone, whichever comes first, with one form or two made in turn.

TEST(FormFontTest, TheDesktopFontIsBackOnceTheFormIsShownOrGone) {
    application();
    const QFont desktop = QApplication::font();
    const QFont form_font = to_qfont(kFont);
    const auto is_the_forms = [&](const QFont& font) {
        return font.family() == form_font.family() && font.pixelSize() == form_font.pixelSize();
    };
    ASSERT_FALSE(is_the_forms(desktop)) << "the check needs a desktop font unlike the form's";
    {
        SCOPED_TRACE("shown");
        TestForm form;
        EXPECT_TRUE(is_the_forms(QApplication::font())) << "while the controls are made";
        form.Show();
        EXPECT_EQ(QApplication::font(), desktop);
    }
    EXPECT_EQ(QApplication::font(), desktop);
    {
        SCOPED_TRACE("gone without being shown");
        auto form = std::make_unique<TestForm>();
        EXPECT_TRUE(is_the_forms(QApplication::font())) << "while the controls are made";
        form.reset();
        EXPECT_EQ(QApplication::font(), desktop);
    }
    {
        SCOPED_TRACE("a second form made before the first is shown");
        TestForm first, second;
        EXPECT_TRUE(is_the_forms(QApplication::font())) << "while the controls are made";
        first.Show();
        EXPECT_EQ(QApplication::font(), desktop);
        second.Show();
        EXPECT_EQ(QApplication::font(), desktop);
    }
    EXPECT_EQ(QApplication::font(), desktop);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// ---------------------------------------------------------------------------------------------
// The pause.

TEST(SleepTest, ACountOfZeroOrLessReturnsAtOnce) {
    application();
    // A count taken as its magnitude, or as unsigned, would sleep 1000 s or weeks: a bound far
    // below those and far above any machine's slowness.
    for (std::int32_t ms : {0, -1, -1000000, INT32_MIN}) {
        const auto start = std::chrono::steady_clock::now();
        Sleep(ms);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << ms;
    }
    const auto start = std::chrono::steady_clock::now();
    Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

// ---------------------------------------------------------------------------------------------
// The locale's decimal separator.

TEST(LocaleTest, SeparatorIsReadAgainOnLocaleChange) {
    TApplication& app = application();
    std::string source = ",";
    app.set_locale_source([&] { return source; });
    EXPECT_EQ(app.DecimalSeparator(), ",");

    source = "٫";  // the Arabic decimal separator, two bytes in UTF-8
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    EXPECT_EQ(app.DecimalSeparator(), "٫");

    source = "";
    QCoreApplication::sendEvent(qApp, &change);
    EXPECT_EQ(app.DecimalSeparator(), ".");

    app.set_locale_source([] { return std::string(); });
    EXPECT_EQ(app.DecimalSeparator(), ".");
}

// ---------------------------------------------------------------------------------------------
// The quit request. Taking it marks the application terminated for good, so each case runs in a
// child process of its own (a re-executed test program, with fresh application objects) and
// reports what it saw on one line.

// The design's font heights: a negative one is the character height, Qt's pixel size; a
// positive one is the cell height, of which the character takes 13/16.
TEST(FontTest, HeightsOfTheDesignInPixels) {
    struct Case {
        int height;
        int pixels;
    };
    for (const Case& c : std::vector<Case>{{-11, 11}, {-8, 8}, {16, 13}, {13, 10}, {1, 1}}) {
        const QFont font = to_qfont(TFont{"MS Sans Serif", c.height, clBlack});
        EXPECT_EQ(font.pixelSize(), c.pixels) << "height " << c.height;
        EXPECT_EQ(font.family(), "Liberation Sans");
    }
}

// Restoring the window from the minimised state repaints all of it with the handlers, though
// the window system may report nothing exposed (the headless platform does not).
TEST_F(FormTest, RestoringFromMinimisedRepaintsAllWithTheHandlers) {
    QWidget* window = platform::window(*form);
    window->setWindowState(Qt::WindowMinimized);
    settle();
    window->setWindowState(Qt::WindowNoState);
    settle();
    EXPECT_EQ(calls, (Calls{"Lower", "Upper"}));
}

using QuitRequestDeathTest = FormTest;

TEST_F(QuitRequestDeathTest, TakenByEventProcessingWhileIdle) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void()> request;
    };
    const std::vector<Case> cases = {
        {"post_quit_request", [] { application().post_quit_request(); }},
        {"closing the window", [this] { platform::window(*form)->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                c.request();
                const bool before = application().Terminated();
                const bool visible = platform::window(*form)->isVisible();
                settle();
                report_and_exit("before=" + std::to_string(before) + " visible=" +
                                std::to_string(visible && platform::window(*form)->isVisible()) +
                                " after=" + std::to_string(application().Terminated()));
            },
            ::testing::ExitedWithCode(0), "before=0 visible=1 after=1");
    }
}

TEST_F(QuitRequestDeathTest, RunStopsWhenItTakesTheRequestAndHidesTheWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QTimer::singleShot(5000, [] { report_and_exit("Run did not stop"); });
            QTimer::singleShot(0, [this] { platform::window(*form)->close(); });
            application().Run();
            report_and_exit("terminated=" + std::to_string(application().Terminated()) +
                            " visible=" + std::to_string(platform::window(*form)->isVisible()));
        },
        ::testing::ExitedWithCode(0), "terminated=1 visible=0");
}

// What a handler called from the event loop draws is on screen once the loop has handled it.
TEST_F(QuitRequestDeathTest, RunShowsWhatTheEventsItHandlesDrew) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QTimer::singleShot(5000, [] { report_and_exit("Run did not stop"); });
            QTimer::singleShot(0, [this] { cover(form->Lower, clBlue); });
            QTimer::singleShot(100, [this] {
                report_and_exit("shown=" +
                                std::to_string(screen_pixel(form->Lower.Left + 1,
                                                            form->Lower.Top + 1) == clBlue));
            });
            application().Run();
        },
        ::testing::ExitedWithCode(0), "shown=1");
}

TEST_F(QuitRequestDeathTest, TakenInsideAHandlerWhichThenGoesOnToItsEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string seen;
            form->Button1.OnClick = [&](TObject*) {
                platform::window(*form)->close();
                seen += "before=" + std::to_string(application().Terminated());
                application().ProcessMessages();
                seen += " after=" + std::to_string(application().Terminated());
                cover(form->Upper, clBlue);
                application().ProcessMessages();
                seen += " visible=" + std::to_string(platform::window(*form)->isVisible());
                seen += " end";
            };
            click();
            seen += " shown=" + std::to_string(screen_pixel(form->Upper.Left + 1,
                                                            form->Upper.Top + 1) == clBlue);
            report_and_exit(seen);
        },
        ::testing::ExitedWithCode(0), "before=0 after=1 visible=1 end shown=1");
}

}  // namespace
