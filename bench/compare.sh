#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures quorvane-cli against reading the same file once (cat) and against other
# tools that walk the frames, side by side in one hyperfine run with a warm page cache,
# and prints each as a ratio to cat. On a shared machine the load changes from run to
# run, so several rounds can be asked for; they alternate the order of the commands and
# each shows the load it ran under. Then counts the instructions of one analysis
# (callgrind: the figure that does not depend on the load), the system calls (strace -c:
# those on the file, and the whole process with its start-up) and the peak resident
# memory (/usr/bin/time).
#
#   bench/compare.sh FILE...
#
# With --library, the same for a whole music library in one command: quorvane-cli on the
# folder (its default workers, then 1, 2, 4 ... workers) against cat over all its files,
# mp3info -F over them, one quorvane-cli per file, and xargs running one quorvane-cli per
# batch of 28 files on every processor; then how the time grows with the number of files.
# The machine's load (uptime) is printed with each run, since other work skews them.
#
#   bench/compare.sh --library [DIR]
#
# Without DIR, a library of 413 files of 4 MiB (1.6 GiB) is written by
# quorvane-bench --write-library into a temporary folder; for the growth, libraries of
# 100, 1,000 and 10,000 files of 160 KiB (GROWTH_PIECE_BYTES) are written too.
#
# With --deep, one file at the bottom of 1, 250, 1,000 and 3,000 nested folders
# (DEEP_DEPTHS), named with 6 bytes and with 250: quorvane-cli --json and --title on the
# top folder, their medians and the peak resident memory of each. Past 600 folders of 6
# bytes the path is longer than PATH_MAX.
#
#   bench/compare.sh --deep
#
#   QUORVANE_CLI   the program to measure (default: build/cli/quorvane-cli)
#   QUORVANE_BENCH the library writer (default: build/bench/quorvane-bench)
#   HYPERFINE_ARGS extra hyperfine options (default: --warmup 5 --min-runs 20)
#   COMPARE_ROUNDS how many hyperfine runs (default: 1)
#   COMPARE_WITH   the other tools, where installed (default: "mp3info ffprobe")
#
# Files to try it on: quorvane-bench --write-files DIR writes the benchmark's files.
# All commands run without a shell (hyperfine -N) with their output sent to /dev/null,
# so "cat FILE" is exactly "cat FILE > /dev/null".
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
cli=${QUORVANE_CLI:-"$top/build/cli/quorvane-cli"}
read -r -a hyperfine_args <<<"${HYPERFINE_ARGS:---warmup 5 --min-runs 20}"
compare_with=" ${COMPARE_WITH-mp3info ffprobe} "
rounds=${COMPARE_ROUNDS:-1}

if [ $# -eq 0 ]; then
  echo "usage: bench/compare.sh FILE... | bench/compare.sh --library [DIR] | bench/compare.sh --deep" >&2
  exit 2
fi
command -v hyperfine >/dev/null || { echo "compare.sh: hyperfine is not installed" >&2; exit 1; }
[ -x "$cli" ] || { echo "compare.sh: no quorvane-cli at $cli (set QUORVANE_CLI)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints the command lines that are timed for FILE, one a line; the first is cat.
timed_commands() {
  local file=$1
  printf '%s\n' "cat '$file'" "'$cli' '$file'"
  if [[ $compare_with == *" mp3info "* ]] && command -v mp3info >/dev/null; then
    printf '%s\n' "mp3info -F -p '%u %S\n' '$file'"
  fi
  if [[ $compare_with == *" ffprobe "* ]] && command -v ffprobe >/dev/null; then
    printf '%s\n' "ffprobe -v error -count_frames -select_streams a:0 -show_entries stream=nb_read_frames -of csv '$file'"
  fi
}

# Runs hyperfine once over all commands (reversed when `reversed` is 1) and prints
# median, mean and the ratio to cat.
compare_times() {
  local file=$1 reversed=$2 csv="$work/times.csv"
  local -a commands
  mapfile -t commands < <(timed_commands "$file")
  if [ "$reversed" -eq 1 ]; then
    mapfile -t commands < <(printf '%s\n' "${commands[@]}" | tac)
  fi
  # -i: mp3info exits with 2 on a file it finds no stream in; its time still counts.
  hyperfine -N -i --style basic "${hyperfine_args[@]}" --export-csv "$csv" "${commands[@]}" \
    >"$work/hyperfine.log" 2>&1
  # CSV columns: command,mean,stddev,median,user,system,min,max (seconds).
  awk -F, 'NR == 1 { next }
           { name[NR] = $1; gsub(/\047/, "", name[NR]); sub(/ .*/, "", name[NR]); sub(/.*\//, "", name[NR])
             line[NR] = $0; if (name[NR] == "cat") cat = $4 }
           END { for (i = 2; i <= NR; ++i) { split(line[i], f, ",")
                   printf "  %-14s median %9.2f ms  mean %9.2f ms  user %7.2f ms  system %7.2f ms  %7.2fx cat\n",
                          name[i], f[4] * 1000, f[2] * 1000, f[5] * 1000, f[6] * 1000, f[4] / cat } }' "$csv"
}

# The instructions one analysis executes, start-up included, as callgrind counts them.
count_instructions() {
  local file=$1 total
  command -v valgrind >/dev/null || { echo "  (valgrind is not installed)"; return; }
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$cli" "$file" \
    >/dev/null 2>"$work/callgrind.log"
  total=$(awk '/Collected :/ { print $NF }' "$work/callgrind.log")
  echo "  instructions of quorvane-cli (callgrind): $total"
}


count_syscalls() {
  local file=$1 size bound on_file all
  command -v strace >/dev/null || { echo "  (strace is not installed)"; return; }
  size=$(stat -c %s "$file")
  bound=$((size / 262144 + 30))
  strace -f -c -o "$work/file.strace" -P "$file" "$cli" "$file" >/dev/null
  strace -f -c -o "$work/all.strace" "$cli" "$file" >/dev/null
  on_file=$(strace_calls "$work/file.strace")
  all=$(strace_calls "$work/all.strace")
  echo "  system calls on the file: $on_file (bound: size / 256 KiB + 30 = $bound)," \
       "whole process: $all"
}

# The calls column of the "total" line of an strace -c summary (errors may be empty).
strace_calls() {
  awk '$NF == "total" { print $4 }' "$1"
}

peak_memory() {
  local file=$1 kib
  [ -x /usr/bin/time ] || { echo "  (/usr/bin/time is not installed)"; return; }
  kib=$(/usr/bin/time -f %M "$cli" "$file" 2>&1 >/dev/null | tail -n 1)
  echo "  peak resident memory of quorvane-cli: $kib KiB"
}

# ---- a library in one command ------------------------------------------------------

# Writes the files of DIR, in the order the walk takes them, NUL-separated into LIST.
list_library() {
  local dir=$1 list=$2
  find "$dir" -type f \( -iname '*.mp3' -o -iname '*.mp2' -o -iname '*.mp1' -o -iname '*.mpa' \) \
    -print0 | LC_ALL=C sort -z >"$list"
}

# Runs hyperfine once over COMMANDS... and prints each median as a ratio to the first.
ratios_to_first() {
  local csv="$work/library.csv"
  echo "  load: $(uptime | sed 's/.*load average/load average/')"
  hyperfine -N -i --style basic "${hyperfine_args[@]}" --export-csv "$csv" "$@" \
    >"$work/hyperfine.log" 2>&1
  awk -F, -v names="$names" 'BEGIN { n = split(names, label, "|") }
       NR == 1 { next }
       NR == 2 { first = $4 }
       { printf "  %-34s median %9.2f ms  mean %9.2f ms  user %8.2f ms  system %8.2f ms  %6.2fx\n",
                label[NR - 1], $4 * 1000, $2 * 1000, $5 * 1000, $6 * 1000, $4 / first }' "$csv"
}

compare_library() {
  local dir=$1 list="$work/files" count bytes cores
  list_library "$dir" "$list"
  count=$(tr -cd '\0' <"$list" | wc -c)
  bytes=$(xargs -0 -a "$list" stat -c %s | awk '{ s += $1 } END { print s }')
  cores=$(nproc)
  echo "$dir: $count files, $bytes bytes, $cores processors"
  xargs -0 -a "$list" cat >/dev/null  # warm the page cache

  local -a commands=("xargs -0 -a $list cat" "'$cli' '$dir'" "'$cli' -j 1 '$dir'"
                     "xargs -0 -a $list -P $cores -n 28 '$cli'"
                     "xargs -0 -a $list -n 1 '$cli'")
  names="cat over all files|quorvane-cli FOLDER (default -j)|quorvane-cli -j 1 FOLDER"
  names+="|xargs -P$cores -n 28 quorvane-cli|one quorvane-cli per file"
  if command -v mp3info >/dev/null; then
    commands+=("xargs -0 -a $list mp3info -F -p '%u %S\n'")
    names+="|mp3info -F over all files"
  fi
  ratios_to_first "${commands[@]}"
  if ! cmp -s <("$cli" "$dir") <(xargs -0 -a "$list" -n 1 "$cli" | awk 'NR > 1 && /^File: / { print "" } { print }'); then
    echo "  the folder's output differs from one file at a time" >&2
    exit 1
  fi
  echo "  the folder's output equals one file at a time, byte for byte"

  echo "workers ($dir), as a ratio to -j 1:"
  local -a workers=() j
  names=""
  for ((j = 1; j < cores; j *= 2)); do workers+=("$j"); done
  workers+=("$cores")
  commands=()
  for j in "${workers[@]}"; do
    commands+=("'$cli' -j $j '$dir'")
    names+="${names:+|}-j $j"
  done
  ratios_to_first "${commands[@]}"
}

# Time against the number of files: libraries of growing size, each against cat.
library_growth() {
  local piece=${GROWTH_PIECE_BYTES:-163840} n dir list="$work/files"
  echo "growth: files of $piece bytes, as a ratio to cat"
  for n in 100 1000 10000; do
    dir="$work/growth-$n"
    "$bench" --write-library "$dir" "$n" "$piece" >/dev/null
    list_library "$dir" "$list"
    xargs -0 -a "$list" cat >/dev/null
    echo " $n files:"
    names="cat over all files|quorvane-cli FOLDER (default -j)|quorvane-cli -j 1 FOLDER"
    ratios_to_first "xargs -0 -a $list cat" "'$cli' '$dir'" "'$cli' -j 1 '$dir'"
    if [ -x /usr/bin/time ]; then
      echo "  peak resident memory of quorvane-cli FOLDER:" \
           "$(/usr/bin/time -f %M "$cli" "$dir" 2>&1 >/dev/null | tail -n 1) KiB"
    fi
    rm -rf "$dir"
  done
}

# ---- deep folders --------------------------------------------------------------------

# Makes DEPTH folders named NAME one in another below DIR and copies FILE to the bottom as
# song.mp3, about 2,000 bytes of path at a time: the whole path is longer than the system
# takes at once.
make_deep() {
  local dir=$1 depth=$2 name=$3 file=$4 i step piece per=$((2000 / (${#3} + 1)))
  mkdir -p "$dir"
  (
    # The working folder's path would reach the environment of mkdir and cp, where a
    # string of 128 KiB or more refuses to run them.
    export -n PWD OLDPWD
    cd -P "$dir" || exit 1
    for ((i = 0; i < depth; i += step)); do
      step=$((depth - i < per ? depth - i : per))
      printf -v piece '%*s' "$step" ''
      piece=${piece// /$name/}
      mkdir -p "$piece" && cd -P "$piece" || exit 1
    done
    cp "$file" song.mp3
  )
}

compare_deep() {
  local file="$work/song.mp3" dir csv="$work/deep.csv" depth name bytes show_kib edit_kib i
  # 100 frames of MPEG 1 Layer III at 128 kbit/s: a header and 413 zero bytes each.
  for ((i = 0; i < 100; ++i)); do printf '\xff\xfb\x90\x64'; head -c 413 /dev/zero; done >"$file"
  echo "deep folders, one file at the bottom; load: $(uptime | sed 's/.*load average/load average/')"
  for bytes in 6 250; do
    printf -v name '%*s' "$bytes" ''
    name=${name// /n}
    for depth in ${DEEP_DEPTHS:-1 250 1000 3000}; do
      dir="$work/deep-$bytes-$depth"
      make_deep "$dir" "$depth" "$name" "$file"
      hyperfine -N --style basic "${hyperfine_args[@]}" --export-csv "$csv" \
        "'$cli' --json '$dir'" "'$cli' --title X '$dir'" >"$work/hyperfine.log" 2>&1
      show_kib=$(/usr/bin/time -f %M "$cli" --json "$dir" 2>&1 >/dev/null | tail -n 1)
      edit_kib=$(/usr/bin/time -f %M "$cli" --title X "$dir" 2>&1 >/dev/null | tail -n 1)
      # CSV columns: command,mean,stddev,median,user,system,min,max (seconds).
      awk -F, -v depth="$depth" -v bytes="$bytes" -v path="$(find "$dir" -name song.mp3 | wc -c)" \
          -v show_kib="$show_kib" -v edit_kib="$edit_kib" \
          'NR == 2 { show = $4 } NR == 3 { edit = $4 }
           END { printf "  depth %5d, names of %3d bytes (path %7d bytes): show %8.2f ms, %7d KiB;" \
                        " edit %8.2f ms, %7d KiB\n", depth, bytes, path - 1, show * 1000, show_kib,
                        edit * 1000, edit_kib }' "$csv"
      rm -rf "$dir"
    done
  done
}

if [ "${1-}" = --deep ]; then
  [ -x /usr/bin/time ] || { echo "compare.sh: /usr/bin/time is not installed" >&2; exit 1; }
  compare_deep
  exit 0
fi

if [ "${1-}" = --library ]; then
  bench=${QUORVANE_BENCH:-"$top/build/bench/quorvane-bench"}
  if [ $# -ge 2 ]; then
    compare_library "$2"
  else
    [ -x "$bench" ] || { echo "compare.sh: no quorvane-bench at $bench (set QUORVANE_BENCH)" >&2; exit 1; }
    "$bench" --write-library "$work/library" 413 >/dev/null
    compare_library "$work/library"
    rm -rf "$work/library"
    library_growth
  fi
  exit 0
fi

for file in "$@"; do
  [ -f "$file" ] || { echo "compare.sh: $file is not a file" >&2; exit 1; }
  echo "$file ($(stat -c %s "$file") bytes)"
  cat "$file" >/dev/null  # warm the page cache
  for ((round = 1; round <= rounds; ++round)); do
    [ "$rounds" -gt 1 ] && echo " round $round,$(uptime | sed 's/.*load/ load/')"
    compare_times "$file" $(((round - 1) % 2))
  done
  count_instructions "$file"
  count_syscalls "$file"
  peak_memory "$file"
done
