// The page's context menus, the clipboard and dialogs of the program's own (page.js), as the
// C++ side calls them, and the menus that the page's queued events name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"

extern "C" {
// A hidden menu of `count` items; its events name it by `handle`.
void page_menu_create(int handle, const char* const* items, int count);
void page_menu_enable(int handle, int item, int enabled);
// Shown at (x, y) of the page, the focus on its first enabled item.
void page_menu_open(int handle, int x, int y);
// The right button and a long press on the element ask for the menu.
void page_menu_on_pointer(int handle, const char* element);
// The Menu key and Shift+F10 on the element ask for the menu, under it.
void page_menu_on_keys(int handle, const char* element);
// Ctrl+`letter`, with Shift when `shift`, wherever the focus is in the page, chooses the item;
// the browser's own use of the keys is refused, the item greyed or not. The item shows the keys
// as `shown` says them.
void page_menu_shortcut(int handle, int item, const char* letter, int shift, const char* shown);

// Puts the text and the HTML on the clipboard; where the browser refuses, shows the HTML
// selected in a dialog with `title`, the line `advice` and a button `close`.
void page_copy(const char* text, const char* html, const char* title, const char* advice,
               const char* close);

// A modal dialog built part by part, then shown; Escape and its button close it.
void page_dialog_begin(const char* title, const char* close);
// A line of text that Tab reaches, read by its accessible name when it has one.
void page_dialog_text(const char* text, const char* name);
// A table: `cells` row by row, the first row its header, the first column the rows' headers.
void page_dialog_table(const char* name, const char* const* cells, int rows, int columns);
// A row of a grid: its label, then `count` texts that Tab reaches, each with its name.
void page_dialog_row(const char* label, const char* const* texts, const char* const* names,
                     int count);
void page_dialog_show();
}

namespace platform::web {

// A context menu of the page. Its events come through the application's queue: a request to
// open it shows it as the program sees it then, and a choice runs in order with the clicks.
class PageMenu {
  public:
    PageMenu(const std::vector<std::string>& items, std::function<void(int item)> chosen);
    ~PageMenu();
    PageMenu(const PageMenu&) = delete;
    PageMenu& operator=(const PageMenu&) = delete;

    void set_enabled(int item, bool enabled);
    void open_by_pointer_on(const TControl& control);
    void open_by_keys_on(const TControl& control);
    void shortcut(int item, const char* letter, bool shift);

    // From the queue. A greyed item, or a menu gone, is not chosen: false.
    static void open(int handle, int x, int y);
    static bool choose(int handle, int item);

  private:
    int handle_;
    std::function<void(int)> chosen_;
    std::vector<bool> enabled_;
};

}  // namespace platform::web
