# Writes CHANGELOG.md as a Debian changelog, the form the Debian package
# installs as usr/share/doc/corvane/changelog.gz.
#
#   awk -v package=corvane -v maintainer="Name <address>" \
#       -f cmake/debian_changelog.awk CHANGELOG.md > changelog
#
# CHANGELOG.md holds, after a title and an introduction that are not
# copied, sections headed "## Unreleased" or "## <version> - <yyyy-mm-dd>",
# newest first. A section holds "- " items, each continued on lines indented
# by blanks; blank lines may stand between them. Every item becomes a "  * "
# entry, rewrapped to max_width columns, backquotes taken out. A release
# becomes
#
#   corvane (1.02) unstable; urgency=medium
#
#     * ...
#
#    -- Name <address>  Wed, 16 Dec 2026 00:00:00 +0000
#
# Items under "Unreleased" become an entry "<newest version>+unreleased"
# for the distribution UNRELEASED, dated like the newest release (the date
# such an entry carries is not a release date). Any other line, a release
# without items, or no release at all is an error: the message names the
# line, and the exit status is 1.

BEGIN {
  max_width = 78
  section = ""        # "" before the first heading, "unreleased", "release"
  item = ""           # the text of the item being read
  entries = ""        # the text of the current section's items
  pending = ""        # the items of Unreleased, until a release dates them
  releases = 0
  printed = 0
  failed = 0
}

function fail(message) {
  printf "%s:%d: %s\n", FILENAME, FNR, message > "/dev/stderr"
  failed = 1
  exit 1
}

# The item read so far, wrapped, goes to the entries of its section.
function end_item(    words, count, i, line, prefix) {
  if (item == "") return
  gsub(/`/, "", item)
  count = split(item, words, " ")
  prefix = "  * "
  line = ""
  for (i = 1; i <= count; i++) {
    if (line != "" && length(prefix line " " words[i]) > max_width) {
      entries = entries prefix line "\n"
      prefix = "    "
      line = ""
    }
    line = (line == "") ? words[i] : line " " words[i]
  }
  entries = entries prefix line "\n"
  item = ""
}

# Day of the week (0 is Sunday) of a date of the Gregorian calendar.
function weekday(year, month, day,    offsets) {
  split("0 3 2 5 0 3 5 1 4 6 2 4", offsets, " ")
  if (month < 3) year--
  return (year + int(year / 4) - int(year / 100) + int(year / 400) + offsets[month] + day) % 7
}

# The date of a release as a changelog trailer writes it.
function trailer_date(iso,    parts, days, months) {
  split(iso, parts, "-")
  split("Sun Mon Tue Wed Thu Fri Sat", days, " ")
  split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", months, " ")
  parts[2] += 0
  parts[3] += 0
  if (parts[2] < 1 || parts[2] > 12 || parts[3] < 1 || parts[3] > 31) fail("no such date: " iso)
  return sprintf("%s, %02d %s %s 00:00:00 +0000", days[weekday(parts[1], parts[2], parts[3]) + 1],
                 parts[3], months[parts[2]], parts[1])
}

# Entries stand one blank line apart.
function print_entry(version, distribution, items, date) {
  if (printed++ > 0) printf "\n"
  printf "%s (%s) %s; urgency=medium\n\n%s\n -- %s  %s\n", package, version, distribution, items,
         maintainer, date
}

# Ends the section being read: a release is printed, after the unreleased
# items it is the first to date.
function end_section() {
  end_item()
  if (section == "release") {
    if (entries == "") fail("release " version " has no items")
    if (releases == 0 && pending != "") print_entry(version "+unreleased", "UNRELEASED", pending, date)
    print_entry(version, "unstable", entries, date)
    releases++
  } else if (section == "unreleased") {
    pending = entries
  }
  entries = ""
}

/^## / {
  end_section()
  if ($0 == "## Unreleased") {
    if (section != "") fail("\"## Unreleased\" must be the first section")
    section = "unreleased"
  } else if (match($0, /^## [0-9][0-9A-Za-z.+~]* - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/)) {
    section = "release"
    version = $2
    date = trailer_date($4)
  } else {
    fail("a heading is \"## Unreleased\" or \"## <version> - <yyyy-mm-dd>\": " $0)
  }
  next
}

section == "" { next }

/^- / {
  end_item()
  item = substr($0, 3)
  next
}

/^[ \t]+[^ \t]/ {
  if (item == "") fail("a continued line without an item: " $0)
  item = item " " $0
  next
}

/^[ \t]*$/ {
  end_item()
  next
}

{ fail("not an item: " $0) }

END {
  if (failed) exit 1
  end_section()
  if (releases == 0) fail("no release")
}
