// Test build only: the same program, open to WebKitWebDriver.
#include "app.h"

int main() { return slatewise::run_app({.allow_automation = true}); }
