# The feature modes of bench/run (--all, --features), sourced by it after
# the build: uses its variables (work, sizes, generate, corvane, floor,
# run_env, single_floor_from, update_sizes, keep) and functions (timed,
# tree_files, tree_bytes, page_files, write_new_message).
#
# Each size's mailbox is converted once per case and round: the default
# run, each feature alone (--features) and every feature on at once. The
# cases take turns (round one runs each case once, round two again), so a
# machine whose speed drifts slows every case alike; the faster round
# counts. Each case's own I/O floor runs beside it (twice below
# single_floor_from messages): io_floor writing as many files with as many
# bytes as that case wrote. The two rounds of a case must give identical
# trees (names, sizes and contents, the state files that record inodes
# and times left out). Then, with every feature on, one message is added
# with -u -i to the archive of 100,000 and 1,000,000 messages (and to the
# smoke archive), and three answers to its first message (the oldest
# volume): the median of three each.

# The settings of each feature alone, by case name, in the order printed.
feature_names=(mime volume search feed theme raw replyto datefields)
declare -A feature_settings=(
  [mime]="CV_MIME=1"
  [volume]="CV_VOLUME=month"
  [search]="CV_SEARCH=1"
  [feed]="CV_FEED=1"
  [theme]="CV_THEME=1"
  [raw]="CV_RAW=1"
  [replyto]="CV_REPLYTO=list@example.org"
  [datefields]="CV_DATEFIELDS=date:separator"
)
# Thread pages join once the binary knows the setting.
if grep -q '"threadpages"' "$source_dir/src/driver/setting_sources.cpp" 2>/dev/null; then
  feature_names+=(threadpages)
  feature_settings[threadpages]="CV_THREADPAGES=1"
fi
all_settings=""
for name in "${feature_names[@]}"; do all_settings+="${feature_settings[$name]} "; done
feature_settings[default]=""
feature_settings[all]="$all_settings"

# tree_digest DIR: one line naming every file with its size, and a digest
# of their contents, in name order.
tree_digest() {
  (
    cd "$1"
    find . -type f ! -name headers.state ! -name volume.state -printf '%P %s\n' | LC_ALL=C sort >"$work/digest-names"
    cut -d' ' -f1 "$work/digest-names" | tr '\n' '\0' | xargs -0 cat -- | md5sum | cut -d' ' -f1
    md5sum <"$work/digest-names" | cut -d' ' -f1
  ) | tr '\n' ' '
}

# run_case N MBOX CASE ROUND: converts MBOX with the case's settings and
# notes the time in $work/t-CASE-ROUND-N; the first round also runs the
# floor (and keeps the tree's digest, files and bytes), the second runs it
# again below single_floor_from and compares the digests.
run_case() {
  local n="$1" mbox="$2" name="$3" round="$4" out="$work/out-$3-$1"
  local settings
  read -r -a settings <<<"${feature_settings[$name]}"
  rm -rf "$out"
  timed "$work/t-$name-$round-$n" "${run_env[@]}" ${settings[@]+"${settings[@]}"} "$corvane" -m "$mbox" -d "$out"
  local digest
  digest=$(tree_digest "$out")
  if [ "$round" -eq 1 ]; then
    case_digest[$name]="$digest"
    case_files[$name]=$(tree_files "$out")
    case_bytes[$name]=$(tree_bytes "$out")
  elif [ "$digest" != "${case_digest[$name]}" ]; then
    case_same[$name]="DIFFER"
    failed=1
  fi
  if [ "$round" -eq 1 ] || [ "$n" -lt "$single_floor_from" ]; then
    rm -rf "$work/floor-$n"
    timed "$work/f-$name-$round-$n" "$floor" "$mbox" "$work/floor-$n" "${case_files[$name]}" "${case_bytes[$name]}"
    rm -rf "$work/floor-$n"
  else
    cp "$work/f-$name-1-$n" "$work/f-$name-$round-$n"
  fi
  # The archive with every feature on takes the update runs.
  if [ "$name" != "all" ] || [ "$round" -ne 2 ]; then rm -rf "$out"; fi
}

# update_all N MBOX: the update runs into the archive with every feature on.
update_all() {
  local n="$1" mbox="$2" out="$work/out-all-$1" settings pages
  read -r -a settings <<<"${feature_settings[all]}"
  pages=$(page_files "$out")
  write_new_message "$mbox" "$work/new-message"
  for i in 1 2 3; do
    timed "$work/t-up$i-$n" "${run_env[@]}" "${settings[@]}" "$corvane" -u -i -d "$out" <"$work/new-message"
  done
  write_new_message "$mbox" "$work/old-reply" first
  for i in 1 2 3; do
    timed "$work/t-old$i-$n" "${run_env[@]}" "${settings[@]}" "$corvane" -u -i -d "$out" <"$work/old-reply"
  done
  if [ "$(page_files "$out")" -ne $((pages + 6)) ]; then
    echo "bench/run: the update runs of $n did not add six pages" >&2
    failed=1
  fi
  result[up$n]=$(sort -n -k1,1 "$work/t-up1-$n" "$work/t-up2-$n" "$work/t-up3-$n" | sed -n 2p)
  result[old$n]=$(sort -n -k1,1 "$work/t-old1-$n" "$work/t-old2-$n" "$work/t-old3-$n" | sed -n 2p)
}

# print_case N MBOX_BYTES CASE: one line of the table.
print_case() {
  local n="$1" mbox_bytes="$2" name="$3"
  local cw cu cs cm fw fu fs fm dw
  read -r cw cu cs cm <<<"$(faster "$work/t-$name-1-$n" "$work/t-$name-2-$n")"
  read -r fw fu fs fm <<<"$(faster "$work/f-$name-1-$n" "$work/f-$name-2-$n")"
  read -r dw _ <<<"$(faster "$work/t-default-1-$n" "$work/t-default-2-$n")"
  awk -v name="$name" -v files="${case_files[$name]}" -v bytes="${case_bytes[$name]}" \
    -v cw="$cw" -v cu="$cu" -v cs="$cs" -v cm="$cm" -v fw="$fw" -v dw="$dw" -v mb="$mbox_bytes" \
    -v same="${case_same[$name]}" \
    'BEGIN {
       printf "%-12s %8d %8.1f | %7.2f %6.2f %6.2f %9.1f | %7.2f | %7.2f %7.2f %8.2f %s\n",
         name, files, bytes / 1e6, cw, cu, cs, cm / 1024, fw,
         (fw > 0 ? cw / fw : 0), (dw > 0 ? cw / dw : 0), cm * 1024 / mb, same
     }'
}

run_feature_mode() {
  local cases=(default)
  [ "$features" -eq 1 ] && cases+=("${feature_names[@]}")
  cases+=(all)
  declare -gA case_digest case_files case_bytes case_same
  for n in "${sizes[@]}"; do
    local mbox="$work/mbox-$n"
    if [ ! -s "$mbox" ]; then "$generate" "$n" 1 >"$mbox.part" && mv "$mbox.part" "$mbox"; fi
    local mbox_bytes
    mbox_bytes=$(stat -L -c %s "$mbox")
    for name in "${cases[@]}"; do case_same[$name]="identical"; done
    for round in 1 2; do
      for name in "${cases[@]}"; do run_case "$n" "$mbox" "$name" "$round"; done
    done
    [[ "$update_sizes" == *" $n "* ]] && update_all "$n" "$mbox"
    [ "$keep" -eq 1 ] || rm -rf "$work/out-all-$n"

    echo
    echo "corvane at $(git -C "$source_dir" rev-parse --short HEAD 2>/dev/null || echo "an unknown revision")," \
      "Release build; $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
    printf '%d messages, mailbox %.1f MB; every feature on: %s\n' "$n" \
      "$(awk -v b="$mbox_bytes" 'BEGIN { print b / 1e6 }')" "${feature_settings[all]}"
    printf '%-12s %8s %8s | %-33s | %7s | %7s %7s %8s %s\n' run files "out MB" \
      "corvane: wall user sys (s) peak MB" "floor" "x floor" "x deflt" "RSS/mbox" trees
    for name in "${cases[@]}"; do print_case "$n" "$mbox_bytes" "$name"; done
    if [ -n "${result[up$n]:-}" ]; then
      local uw uu us um
      read -r uw uu us um <<<"${result[up$n]}"
      printf 'update run, every feature on, one message into %d pages: %.2f s wall, %.2f user, %.2f sys, %.1f MB peak RSS (median of 3)\n' \
        "$n" "$uw" "$uu" "$us" "$(awk -v m="$um" 'BEGIN { print m / 1024 }')"
      read -r uw uu us um <<<"${result[old$n]}"
      printf 'update run, every feature on, answering the first message: %.2f s wall, %.2f user, %.2f sys, %.1f MB peak RSS (median of 3)\n' \
        "$uw" "$uu" "$us" "$(awk -v m="$um" 'BEGIN { print m / 1024 }')"
    fi
  done
}
