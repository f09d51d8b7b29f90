/*
 * Starts the application with default options, so automation stays off.
 */
#include "app.h"

int main() { return slatewise::run_app({}); }
