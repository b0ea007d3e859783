#!/usr/bin/env bash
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
#   QUORVANE_CLI   the program to measure (default: build/cli/quorvane-cli)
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
  echo "usage: bench/compare.sh FILE..." >&2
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
    >"$work/hyperfine.log"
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
