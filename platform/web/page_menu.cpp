#include "platform/web/page_menu.h"

#include <map>
#include <string>

#include "platform/application.h"
#include "platform/web/page.h"

namespace platform::web {

namespace {

std::map<int, PageMenu*>& menus() {
    static std::map<int, PageMenu*> all;
    return all;
}

}  // namespace

PageMenu::PageMenu(const std::vector<std::string>& items, std::function<void(int)> chosen)
    : handle_(menus().empty() ? 1 : menus().rbegin()->first + 1),
      chosen_(std::move(chosen)),
      enabled_(items.size(), true) {
    std::vector<const char*> texts;
    for (const std::string& item : items) texts.push_back(item.c_str());
    page_menu_create(handle_, texts.data(), static_cast<int>(texts.size()));
    menus()[handle_] = this;
}

// An event queued before this point may still name the handle; once erased, open and choose drop
// it.
PageMenu::~PageMenu() { menus().erase(handle_); }

void PageMenu::set_enabled(int item, bool enabled) {
    if (item < 0 || item >= static_cast<int>(enabled_.size())) return;
    enabled_[item] = enabled;
    page_menu_enable(handle_, item, enabled);
}

void PageMenu::open_by_pointer_on(const TControl& control) {
    page_menu_on_pointer(handle_, control.Name.c_str());
}

void PageMenu::open_by_keys_on(const TControl& control) {
    page_menu_on_keys(handle_, control.Name.c_str());
}

// Said as the desktop's menu says them, in French: "Ctrl+Maj+C".
void PageMenu::shortcut(int item, const char* letter, bool shift) {
    const std::string shown = std::string("Ctrl+") + (shift ? "Maj+" : "") + letter;
    page_menu_shortcut(handle_, item, letter, shift, shown.c_str());
}

void PageMenu::open(int handle, int x, int y) {
    if (menus().count(handle)) page_menu_open(handle, x, y);
}

// The item's state is the program's as it takes the choice, not as it was when the key was
// pressed: a shortcut queued behind the DEPART that starts a run finds the item greyed, as the
// desktop's does when it takes the key.
bool PageMenu::choose(int handle, int item) {
    const auto found = menus().find(handle);
    if (found == menus().end()) return false;
    PageMenu* menu = found->second;
    if (item < 0 || item >= static_cast<int>(menu->enabled_.size()) || !menu->enabled_[item])
        return false;
    Application()->dispatch([menu, item] { menu->chosen_(item); });
    return true;
}

}  // namespace platform::web
