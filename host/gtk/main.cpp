#include "app-window.h"

int main() { return slatewise::gtk::run_app({}); }
