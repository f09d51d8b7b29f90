// Test build only: the same program, open to WebKitWebDriver.
#include "app-window.h"

int main() { return slatewise::gtk::run_app({.allow_automation = true}); }
