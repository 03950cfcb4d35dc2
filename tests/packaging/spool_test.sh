#!/bin/sh
# Archives a list's mail in hourly batches the way the README's "Archiving
# in batches" says: procmail spools each message with the README's recipe,
# and the README's script, as cron would start it, moves the spool aside
# and adds it to the archive with append and skipduplicates. The archive
# must equal the one that one update run per message builds.
#
# Usage: spool_test.sh CORVANE_BINARY SOURCE_DIR
# Needs procmail (and its lockfile). Exit status 0 when every check passed.
set -u

corvane=$1
readme=$2/README.md
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1700000000}
TZ=${TZ:-UTC}
export SOURCE_DATE_EPOCH TZ
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-spool-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT PIPE TERM
mkdir -p "$work/home/spool" "$work/home/bin" "$work/home/public_html"
archive=$work/home/public_html/devel
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# procmail takes HOME from the password file: the recipe's $HOME is
# replaced; the script reads HOME from its environment.
localise() {
  sed -e "s#/usr/bin/corvane#$corvane#g" -e "s#\$HOME/spool#$work/home/spool#g"
}

sed -n "/^    # ~\/\.procmailrc: spool the list's mail\$/,/^\$/p" "$readme" | sed 's/^    //' |
  localise >"$work/procmailrc"
printf ':0\n/dev/null\n' >>"$work/procmailrc"
grep -q 'spool/devel.mbox$' "$work/procmailrc" || fail "no spool recipe found in the README"
script=$work/home/bin/archive-spool
sed -n '/^    #!\/bin\/sh$/,/^$/p' "$readme" | sed 's/^    //' | localise >"$script"
grep -q 'CV_APPEND=1' "$script" || fail "no spool script found in the README"
cron_command=$(grep -m1 '^    5 \* \* \* \* ' "$readme" | sed 's/^    5 \* \* \* \* //')
[ "$cron_command" = "\$HOME/bin/archive-spool" ] || fail "no crontab line for the script found in the README"
chmod +x "$script"

# message NUMBER SUBJECT IN_REPLY_TO: writes $work/mNUMBER.
message() {
  {
    printf 'From alice@example.org Mon Mar %2d 10:00:00 2003\n' "$((1 + $1))"
    printf 'From: alice@example.org\nSubject: %s\n' "$2"
    printf 'Date: Mon, %d Mar 2003 10:00:00 +0000\n' "$((1 + $1))"
    printf 'Message-Id: <m%d.devel@example.org>\n' "$1"
    [ -n "$3" ] && printf 'In-Reply-To: <%s>\n' "$3"
    printf 'List-Id: Developers <devel.lists.example.org>\n'
    printf '\nThis is the body of message number %d.\n' "$1"
  } >"$work/m$1"
}
message 0 'Mirror cleaning' ''
message 1 'Re: Mirror cleaning' 'm0.devel@example.org'
message 2 'Star party' ''
message 3 'Re: Star party' 'm2.devel@example.org'
message 4 'Re: Mirror cleaning' 'm1.devel@example.org'

spool() { procmail -m "$work/procmailrc" <"$work/m$1" || fail "procmail did not spool message $1"; }
hour() { HOME=$work/home sh -c "$cron_command" || fail "the spool script ended with status $?"; }

CV_PROGRESS=0 "$corvane" -c NONE -m /dev/null -d "$archive" -l devel || fail "the archive was not started"
hour
[ ! -e "$archive/0000.html" ] || fail "an empty spool added a page"
spool 0; spool 1; spool 2
hour
[ -f "$archive/0002.html" ] && [ ! -e "$archive/0003.html" ] || fail "the first hour did not add three pages"
spool 3; spool 1; spool 4
hour
ls "$work/home/spool" | grep -q . && fail "the spool folder keeps: $(ls "$work/home/spool")"

# The same messages, one update run each.
each=$work/each
CV_PROGRESS=0 "$corvane" -c NONE -m /dev/null -d "$each" -l devel
for m in 0 1 2 3 4; do
  CV_PROGRESS=0 "$corvane" -u -i -c NONE -d "$each" <"$work/m$m" || fail "delivery of message $m"
done
diff -r -x headers.state -x sums.state "$each" "$archive" >"$work/diff" 2>&1 || {
  fail "the spooled archive differs from one update run per message:"
  cat "$work/diff" >&2
}
[ -f "$archive/sums.state" ] || fail "the batches kept no record of the messages"
exit $((failures > 0))
