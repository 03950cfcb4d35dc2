#!/bin/sh
# Delivers messages one by one into a fresh archive the way a mail system
# runs corvane: the archive started by the command of the README, then the
# procmail recipe, the .forward command and the nightly crontab command of
# the README, taken from the README as written.
# Checks the archive after each stage: one page per message, each message
# once, the indexes list them all, the older pages link to the newer ones.
#
# Usage: deliver_test.sh CORVANE_BINARY SOURCE_DIR
# Needs procmail, flock and systemd-analyze. Exit status 0 when every check
# passed.
set -u

corvane=$1
readme=$2/README.md
# A fixed clock and zone: the rebuilt archive is compared byte for byte.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1700000000}
TZ=${TZ:-UTC}
export SOURCE_DATE_EPOCH TZ
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-deliver-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT PIPE TERM
archive=$work/public_html/devel
mkdir -p "$work/public_html"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# --- The recipes, as the README documents them, pointed at this archive ----

# The documented paths become the ones of this run. procmail sets HOME from
# the password file, so the recipe's $HOME directory is replaced as well.
localise() {
  sed -e "s#/usr/bin/corvane#$corvane#g" \
      -e "s#\$HOME/public_html/devel#$archive#g" \
      -e "s#/var/www/lists/devel#$archive#g" \
      -e "s#/var/mail/devel#$work/devel.mbox#g"
}

# The normal run that starts the archive with its settings.
start_command=$(grep -m1 '^    CV_PROGRESS=0 /usr/bin/corvane -c NONE -m ' "$readme" | sed 's/^    //' | localise)
case $start_command in
  *" -l devel") ;;
  *) fail "no command that starts the archive found in the README" ;;
esac

# The indented block that starts with the line "    # ~/.procmailrc".
sed -n '/^    # ~\/\.procmailrc$/,/^$/p' "$readme" | sed 's/^    //' | localise >"$work/procmailrc"
# With procmail -m nothing delivers what falls off the end of the recipes.
printf ':0\n/dev/null\n' >>"$work/procmailrc"
grep -q '^| .* -u -i ' "$work/procmailrc" || fail "no procmail recipe found in the README"

# The .forward line: a quoted pipe into a command.
forward_command=$(grep -m1 '^    "|/usr/bin/env ' "$readme" | sed -e 's/^    "|//' -e 's/"$//' | localise)
case $forward_command in
  *" -u -i "*) ;;
  *) fail "no .forward line found in the README" ;;
esac

# The crontab line without its five time fields.
cron_command=$(grep -m1 '^    30 3 \* \* \* ' "$readme" | sed 's/^    30 3 \* \* \* //' | localise)
case $cron_command in
  *" -x "*) ;;
  *) fail "no crontab line found in the README" ;;
esac

# The systemd units: the indented blocks that start with the lines
# "    # /etc/systemd/system/NAME", each into a file NAME, run as this user.
sed -n '/^    # \/etc\/systemd\/system\/devel-archive\.service$/,/^    WantedBy=/p' "$readme" |
  sed 's/^    //' | localise | sed "s/^User=.*/User=$(id -un)/" |
  awk -v dir="$work" '/^# \/etc\/systemd\/system\// { name = $2; sub(".*/", "", name); next }
                      name != "" { print > (dir "/" name) }'
if [ -f "$work/devel-archive.service" ] && [ -f "$work/devel-archive.timer" ]; then
  systemd-analyze verify "$work/devel-archive.timer" "$work/devel-archive.service" >"$work/verify" 2>&1 || {
    fail "systemd-analyze rejects the units of the README:"
    cat "$work/verify" >&2
  }
else
  fail "no systemd units found in the README"
fi

# --- The messages --------------------------------------------------------

# message NUMBER DAY SENDER SUBJECT IN_REPLY_TO: writes $work/mNUMBER with a
# separator line, the usual headers and a body naming the message.
message() {
  {
    printf 'From %s Mon Mar %2d 10:%02d:00 2003\n' "$3" "$2" "$1"
    printf 'Return-Path: <%s>\n' "$3"
    printf 'Received: from mx.example.org by lists.example.org; Mon, %d Mar 2003 10:%02d:00 +0000\n' "$2" "$1"
    printf 'From: %s\n' "$3"
    printf 'To: devel@lists.example.org\n'
    printf 'Subject: %s\n' "$4"
    printf 'Date: Mon, %d Mar 2003 11:%02d:00 +0100\n' "$2" "$1"
    printf 'Message-Id: <m%d.devel@example.org>\n' "$1"
    [ -n "$5" ] && printf 'In-Reply-To: <%s>\n' "$5"
    printf 'List-Id: Developers <devel.lists.example.org>\n'
    printf '\nThis is the body of message number %d.\n\n> quoted text\n\n-- \nsignature %d\n' "$1" "$1"
  } >"$work/m$1"
}
message 0 3 alice@example.org 'Mirror cleaning' ''
message 1 4 bob@example.org 'Re: Mirror cleaning' 'm0.devel@example.org'
message 2 5 carol@example.org 'Star party in May' ''
message 3 6 alice@example.org 'Re: Mirror cleaning' 'm1.devel@example.org'
message 4 7 dave@example.org 'Re: Star party in May' ''
message 5 8 erin@example.org 'Dew heaters' ''
message 6 9 bob@example.org 'Re: Star party in May' 'm2.devel@example.org'

deliver_by_forward() {
  sh -c "$forward_command" <"$work/m$1" || fail "delivery of message $1 through the .forward command: status $?"
}

deliver_by_procmail() {
  procmail -m "$work/procmailrc" <"$work/m$1" || fail "delivery of message $1 through procmail: status $?"
}

# --- Checks --------------------------------------------------------------

page() { printf '%s/%04d.html' "$archive" "$1"; }

# count FILE TEXT: the number of lines of FILE that begin with TEXT.
count() {
  awk -v text="$2" 'index($0, text) == 1 { n++ } END { print n + 0 }' "$1" 2>/dev/null || echo 0
}

# expect_links PAGE TEXT: the page holds the link line twice, once in each
# navigation block.
expect_links() {
  n=$(count "$(page "$1")" "$2")
  [ "$n" -eq 2 ] || fail "page $1 has $n lines '$2', expected 2"
}

# page_of ID: the number of the one page holding the message ID.
page_of() {
  pages=$(grep -l -x -F "<!-- id=\"$1\" -->" "$archive"/[0-9]*.html 2>/dev/null)
  [ "$(printf '%s\n' "$pages" | grep -c .)" -eq 1 ] || {
    fail "message $1 is in [$pages], expected exactly one page"
    return
  }
  basename "$pages" .html | sed 's/^0*\(.\)/\1/'
}

# check_archive COUNT: pages 0 .. COUNT-1 and nothing else, every message
# once with its own text, every page in all four indexes, Next message links.
check_archive() {
  last=$(($1 - 1))
  for n in $(seq 0 "$last"); do
    [ -f "$(page "$n")" ] || fail "page $n is missing"
  done
  [ ! -e "$(page "$1")" ] || fail "page $1 exists, expected $1 pages"
  for file in "$archive"/* "$archive"/.[!.]*; do
    [ -e "$file" ] || continue
    case ${file##*/} in
      [0-9][0-9][0-9][0-9].html | index.html | thread.html | subject.html | author.html | headers.state | settings.state) ;;
      *) fail "unexpected file in the archive: ${file##*/}" ;;
    esac
  done

  for m in $(seq 0 "$last"); do
    n=$(page_of "m$m.devel@example.org")
    [ -n "$n" ] || continue
    grep -q "This is the body of message number $m\." "$(page "$n")" || fail "page $n lacks the text of message $m"
  done
  for index in index.html thread.html subject.html author.html; do
    for n in $(seq 0 "$last"); do
      grep -q "href=\"$(printf %04d "$n").html\"" "$archive/$index" || fail "$index does not list page $n"
    done
  done
  grep -q "^<b>Messages:</b> $1\$" "$archive/index.html" || fail "the date index does not count $1 messages"
  for n in $(seq 0 $((last - 1))); do
    expect_links "$n" "<li> <b>Next message:</b> <a href=\"$(printf %04d $((n + 1))).html\">"
  done
  [ "$(count "$(page "$last")" '<li> <b>Next message:</b>')" -eq 0 ] || fail "the last page has a Next message link"
}

# --- One message at a time ----------------------------------------------

# The list's mailbox is empty so far; the deliveries take the label (and
# every other setting) from the archive.
: >"$work/devel.mbox"
sh -c "$start_command" || fail "the command that starts the archive ended with status $?"
deliver_by_forward 0
deliver_by_procmail 1
[ -f "$archive/0001.html" ] || fail "procmail delivered nothing"
deliver_by_forward 2
deliver_by_forward 3
deliver_by_procmail 4
check_archive 5
grep -q '^<title>devel by date</title>$' "$archive/index.html" || fail "the deliveries lost the archive's label"

expect_links 0 '<li> <b>Reply:</b> <a href="0001.html">'
expect_links 0 '<li> <b>Next in thread:</b> <a href="0001.html">'
expect_links 1 '<li> <b>In reply to:</b> <a href="0000.html">'
expect_links 1 '<li> <b>Reply:</b> <a href="0003.html">'
expect_links 1 '<li> <b>Next in thread:</b> <a href="0003.html">'
# Found by its subject only: a possible reply on its own page, a plain
# Reply link in the page it answers.
expect_links 4 '<li> <b>Maybe in reply to:</b> <a href="0002.html">'
expect_links 2 '<li> <b>Reply:</b> <a href="0004.html">'

# --- Two deliveries at once, as a busy mail system starts them -------------

deliver_by_forward 5 &
first=$!
deliver_by_forward 6 &
second=$!
wait "$first" || fail "the first of two simultaneous deliveries failed"
wait "$second" || fail "the second of two simultaneous deliveries failed"
check_archive 7
answer=$(page_of m6.devel@example.org)
[ -n "$answer" ] && expect_links 2 "<li> <b>Reply:</b> <a href=\"$(printf %04d "$answer").html\">"

# --- The nightly rebuild ---------------------------------------------------

# The list's mailbox holds the messages in the order they were archived.
for n in $(seq 0 6); do
  for m in $(seq 0 6); do
    grep -q -x -F "<!-- id=\"m$m.devel@example.org\" -->" "$(page "$n")" && cat "$work/m$m"
  done
done >"$work/devel.mbox"

timeout 120 sh -c "$cron_command" || fail "the nightly rebuild ended with status $?"
check_archive 7
# Every page is written anew: the archive is what one run over the mailbox
# writes into an empty directory (the header state file records inodes and
# times, which differ from copy to copy).
CV_PROGRESS=0 "$corvane" -c NONE -m "$work/devel.mbox" -d "$work/fresh" -l devel ||
  fail "the full run over the mailbox failed"
diff -r -x headers.state "$work/fresh" "$archive" >"$work/diff" || {
  fail "the rebuilt archive differs from a full run:"
  head -40 "$work/diff" >&2
}

[ "$failures" -eq 0 ] || {
  echo "$failures checks failed" >&2
  exit 1
}
echo "all delivery checks passed"
