#include "driver/options.h"

#include <cstdio>
#include <cstdlib>

#include "driver/settings.h"

// Placeholder until the settings are settled from every source.
void settle_settings(int, char**) {}

void print_usage() { std::exit(1); }
