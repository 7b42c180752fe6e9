#include "window_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "model/generator.h"
#include "platform/qt/widgets.h"

namespace {

// One Qt application and one platform application for the whole test program.
platform::TApplication& application() {
    static int argc = 1;
    static char name[] = "window_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals (the input devices QTest registers) are gone
    // before a static QApplication would be, and its destructor would crash on them.
    static QApplication* qt = new QApplication(argc, argv);
    (void)qt;
    static platform::TApplication app;
    return app;
}

}  // namespace

void WindowTest::SetUp() {
    application().set_error_box([this](const std::string& caption, const std::string& text) {
        errors.push_back({caption, text});
    });
    // The application outlives the windows: what the last test showed does not hold back this
    // test's first error box.
    application().user_acted();
    open_window();
}

void WindowTest::TearDown() {
    pause_hook_.reset();
    form.reset();
    // An error box still waiting to be shown goes to the recorder, never to a real modal box.
    process_events();
    application().set_error_box(nullptr);
}

void WindowTest::open_window() { open_window_with({}); }

void WindowTest::open_window_with(const std::function<void(TForm1&)>& before_show) {
    form.reset();
    model::program_generator() = model::Generator{};
    form = std::make_unique<TForm1>();
    if (before_show) before_show(*form);
    application().CreateForm(form.get());
    form->Show();
    ASSERT_TRUE(wait_exposed(platform::window(*form)));
    process_events();
}

void WindowTest::run(const char* height, const char* drops) {
    form->Edit1.SetText(height);
    form->Edit5.SetText(drops);
    form->Edit9.SetText("0");
    click(form->Button2);
    process_events();
}

void WindowTest::process_events() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::vector<std::string> WindowTest::output_texts() {
    std::vector<std::string> texts;
    for (platform::TEdit* e : form->sorties()) texts.push_back(e->Text());
    return texts;
}

void WindowTest::on_each_pause(std::function<bool(int)> action) {
    pause_hook_ = std::make_unique<QTimer>();
    pause_hook_->setInterval(0);
    auto count = std::make_shared<int>(0);
    QObject::connect(pause_hook_.get(), &QTimer::timeout, [this, count, action] {
        if (!action(++*count)) pause_hook_->stop();
    });
    pause_hook_->start();
}

void WindowTest::click(platform::TButton& button) {
    QTest::mouseClick(platform::push_button(button), Qt::LeftButton);
}

void WindowTest::count_departs() {
    departs = 0;
    count_calls(form->Button2.OnClick, departs);
}

void WindowTest::count_calls(platform::TNotifyEvent& handler, int& calls) {
    handler = [&calls, inner = handler](platform::TObject* sender) {
        ++calls;
        inner(sender);
    };
}

void WindowTest::expose(const platform::TRect& r) {
    platform::client(*form)->repaint(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

std::string render(const platform::Bitmap& b, platform::TRect area,
                   const std::function<char(platform::TColor)>& legend) {
    std::string out;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) out += legend(b.pixel(x, y));
        out += '\n';
    }
    return out;
}
