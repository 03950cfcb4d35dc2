/*
 * Prints the command-line help, version and documentation address to standard output, then ends
 * the process with status 1, so print_usage does not return to its caller.
 */
#include <cstdio>
#include <cstdlib>

#include "driver/options.h"
#include "settings/settings.h"

void print_usage() {
  std::printf("  usage: %s -upix [-m \"mbox\"] [-l \"label\"] ", program_name);
  // fputs adds no newline of its own, so this text finishes the line the printf above began, and
  // each later string carries its own line ends.
  std::fputs("[-d \"dir\"]\n", stdout);
  std::fputs("         [-a \"URL\"] [-b \"URL\"] [-c \"file\"]\n\n", stdout);
  std::fputs("options: -u : Update archive by one article\n", stdout);
  std::fputs("         -p : Show progress\n", stdout);
  std::fputs("         -i : Read messages from standard input\n", stdout);
  std::fputs("         -x : Overwrite previous messages\n", stdout);
  std::fputs("         -m : Mail archive to read in\n", stdout);
  std::fputs("         -l : What to name the output archive\n", stdout);
  std::fputs("         -d : The directory to save HTML files in\n", stdout);
  std::fputs("         -a : URL to other archives\n", stdout);
  std::fputs("         -b : URL to archive information\n", stdout);
  std::fputs("         -c : Configuration file to read in\n\n", stdout);
  std::printf("version: %s\n", program_version);
  std::printf("   docs: %s\n", docs_url());
  std::fflush(stdout);
  std::exit(1);
}
