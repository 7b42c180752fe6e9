// The page's side of the web back end (page.js), as the C++ side calls it. Names are the
// controls' names, which are their elements' ids.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" {
void page_create_form(const char* caption, std::uint32_t colour);
void page_size_client(int width, int height);
void page_create_edit(const char* name, int left, int top, int width, int height, int font_px,
                      const char* text, int handle);
void page_create_button(const char* name, int left, int top, int width, int height, int font_px,
                        const char* caption, int handle);
// Writes the label's width and height, as its font lays its caption out, into size[0], size[1].
void page_create_label(const char* name, int left, int top, int font_px, const char* caption,
                       int* size);
void page_create_canvas(const char* name, int left, int top, int width, int height);
void page_set_tab_order(const char* const* names, int count);
void page_set_accessible_name(const char* name, const char* text);
void page_set_accessible_description(const char* name, const char* text);
// A copy made with malloc, for the caller to free.
char* page_edit_text(const char* name);
char* page_caption(const char* name);  // a button's, malloc'd
void page_set_edit_text(const char* name, const char* text);
void page_focus_first();
void page_put_pixels(const char* name, const std::uint32_t* pixels, int stride, int x, int y,
                     int width, int height);
// The next queued event's kind (0: none) and its four values.
int page_next_event(int* values);
double page_now();
void page_painted();
void page_handled(const char* name, double start, double end);
int page_hidden();               // the tab is hidden: nobody sees what the page would draw
char* page_decimal_separator();  // malloc'd
char* page_title();              // malloc'd

// These give the page back to the browser and return later (Asyncify).
void page_wait_event();
void page_sleep_until(double deadline);
void page_next_frame();
void page_show_error(const char* caption, const char* text);
}

namespace platform::web {

// A text the page malloc'd, copied and freed.
inline std::string taken(char* text) {
    std::string copy(text ? text : "");
    std::free(text);
    return copy;
}

// What the page queues, in the order it happened.
enum EventKind : int {
    kClick = 1,
    kRepaint = 2,
    kLocale = 3,
    kActed = 4,
    kEdited = 5,
    kMenuOpen = 6,    // a menu asked for: its handle, x, y
    kMenuChosen = 7,  // a menu's item chosen: its handle, the item
    kShown = 8,       // the tab shown again: the loop, woken, flushes what waited
};

}  // namespace platform::web
