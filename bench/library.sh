#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures quorvane-cli over whole libraries and prints each table of bench/README.md:
#
#   calls    system calls, page faults and heap allocations per file of a folder run,
#            against the same run over one file (strace -c -f, /usr/bin/time, valgrind)
#   folders  a folder of 100, 400 and 1,600 files of 4 MiB: quorvane-cli FOLDER with 1,
#            2, 4, 8 and all workers, against cat over its files and against xargs
#            running one quorvane-cli per batch on every processor
#   writes   edits of 2,000 and of 400 files, on a disk file system and on tmpfs, with
#            one worker and with the default: with the sync, without it (eatmydata makes
#            fdatasync a no-op for the program it is preloaded into), with --undo-log
#   edit     what an edit reads of each file (strace), and an edit of 413 files of 4 MiB
#            timed beside showing them
#   memory   the peak resident memory of showing and of editing 100,000 small files
#
#   bench/library.sh [SECTION...]   (all unless named; 2.5 minutes, up to 10 when busy)
#
# Every library is written by quorvane-bench --write-library into a temporary folder and
# removed again: on the disk under BENCH_DISK (default /var/tmp), on tmpfs under
# BENCH_TMPFS (default /dev/shm). Times are medians of interleaved rounds with a warm
# page cache (quorvane-bench --time: each round runs every command once, one round
# first to warm up). The machine may be shared: each table says how many processors other
# programs kept busy while it ran and the load (uptime) before it, and a table during
# which they kept more than half of them busy is timed once more, the quieter run shown.
#
#   QUORVANE_CLI    the program to measure (default: build/cli/quorvane-cli)
#   QUORVANE_BENCH  the library writer and timer (default: build/bench/quorvane-bench)
#   BENCH_ROUNDS    rounds a table is timed for (default: 9)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
cli=${QUORVANE_CLI:-"$top/build/cli/quorvane-cli"}
bench=${QUORVANE_BENCH:-"$top/build/bench/quorvane-bench"}
rounds=${BENCH_ROUNDS:-9}
cores=$(nproc)
mib=$((1024 * 1024))

die() {
  echo "library.sh: $*" >&2
  exit 1
}
[ -x "$cli" ] || die "no quorvane-cli at $cli (set QUORVANE_CLI)"
[ -x "$bench" ] || die "no quorvane-bench at $bench (set QUORVANE_BENCH)"
for tool in strace valgrind /usr/bin/time; do
  command -v "$tool" >/dev/null || die "$tool is not installed (scripts/setup installs it)"
done
eatmydata_lib=$(find /usr/lib -maxdepth 2 -name libeatmydata.so -print -quit 2>/dev/null || true)
[ -n "$eatmydata_lib" ] || die "eatmydata is not installed (scripts/setup installs it)"

sections=("$@")
[ ${#sections[@]} -gt 0 ] || sections=(calls folders writes edit memory)
wants() {
  local s
  for s in "${sections[@]}"; do [ "$s" = "$1" ] && return 0; done
  return 1
}

disk=$(mktemp -d "${BENCH_DISK:-/var/tmp}/quorvane-library.XXXXXX")
tmpfs=$(mktemp -d "${BENCH_TMPFS:-/dev/shm}/quorvane-library.XXXXXX")
trap 'rm -rf "$disk" "$tmpfs"' EXIT
work="$disk/work"
mkdir "$work"
# The timer splits its command lines at spaces.
case "$disk$tmpfs$cli" in *[[:space:]]*) die "the folders' and programs' paths must hold no spaces" ;; esac

# ---- helpers ---------------------------------------------------------------------------

load() {
  local line
  line=$(uptime)
  echo "${line##*load average: }"
}

# Writes COUNT files of PIECE bytes into DIR (with its list of files, NUL-separated, in
# the walk's order, in DIR.list) and reads them once, so that the page cache holds them.
library() {
  local dir=$1 count=$2 piece=$3
  "$bench" --write-library "$dir" "$count" "$piece" >/dev/null
  find "$dir" -type f -name '*.mp3' -print0 | LC_ALL=C sort -z >"$dir.list"
  xargs -0 -a "$dir.list" cat >/dev/null
}

bytes_of() { xargs -0 -a "$1.list" stat -c %s | awk '{ s += $1 } END { printf "%.0f\n", s }'; }

# Times the command lines "LABEL=COMMAND" given, in interleaved rounds, into the file
# $work/table (median, fastest, slowest, user, system, label per line), and says under
# what load. Once more when other programs kept more than half the processors busy.
time_table() {
  local -a labels=() commands=()
  local pair other best="" attempt
  for pair in "$@"; do
    labels+=("${pair%%=*}")
    commands+=("${pair#*=}")
  done
  for attempt in 1 2; do
    local before
    before=$(load)
    "$bench" --time "$rounds" "${commands[@]}" >"$work/times.$attempt"
    other=$(awk '/^# other work:/ { print $4 }' "$work/times.$attempt")
    echo "  (load before: $before; other programs kept $other of $cores processors busy)"
    if [ -z "$best" ] || awk -v a="$other" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$other
      grep -v '^#' "$work/times.$attempt" | paste - <(printf '%s\n' "${labels[@]}") |
        awk -F'\t' -v OFS='\t' '{ print $1, $2, $3, $4, $5, $7 }' >"$work/table"
    fi
    if [ "$attempt" = 2 ] || ! awk -v o="$other" -v c="$cores" 'BEGIN { exit !(o > c / 2) }'; then
      break
    fi
    echo "  (more than half of them: timed once more, the quieter run is shown)"
    wait_for_quiet
  done
}

# Processors busy over the next two seconds, while this script runs nothing.
busy_now() {
  local a b
  a=$(head -n 1 /proc/stat)
  sleep 2
  b=$(head -n 1 /proc/stat)
  awk -v a="$a" -v b="$b" -v hz="$(getconf CLK_TCK)" 'BEGIN {
    n = split(a, x, " "); split(b, y, " ")
    busy = 0; for (i = 2; i <= 9; ++i) if (i != 5 && i != 6) busy += y[i] - x[i]
    printf "%.1f", busy / hz / 2 }'
}

# Waits up to ten seconds for other programs to leave more than half the processors free.
wait_for_quiet() {
  local busy
  for _ in 1 2 3 4 5; do
    busy=$(busy_now)
    awk -v o="$busy" -v c="$cores" 'BEGIN { exit !(o > c / 2) }' || return 0
  done
  echo "  (still $busy processors busy)"
}

# The median of the row labelled LABEL in $work/table.
median_of() { awk -F'\t' -v l="$1" '$6 == l { print $1 }' "$work/table"; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Says whether RATIO is within GOAL, for the goals' lines.
verdict() {
  awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "met" : "missed") }'
}

# Counts the system calls of a run (strace -c -f) into FILE as "name calls" lines, with
# "total" and the run's minor page faults as "faults".
count_calls() {
  local file=$1
  shift
  strace -f -c -o "$work/strace.out" "$@" >/dev/null 2>&1
  awk '$4 ~ /^[0-9]+$/ && $NF ~ /^[a-z_0-9]+$/ { print $NF, $4 }' "$work/strace.out" >"$file"
  echo "faults $(/usr/bin/time -f %R "$@" 2>&1 >/dev/null | tail -n 1)" >>"$file"
  echo "allocations $(valgrind "$@" 2>&1 >/dev/null |
    awk '/total heap usage:/ { gsub(",", "", $5); print $5 }')" >>"$file"
}

# ---- calls and folders -------------------------------------------------------------------

calls_table() {
  local j=$1 f1="$work/calls-1-$1" f400="$work/calls-400-$1" f1600="$work/calls-1600-$1"
  echo
  echo "### \`quorvane-cli -j $j FOLDER\`: per file"
  echo
  echo "| | 1 file | 400 files | 1,600 files | per file, 400 against 1 | per file, 1,600 against 400 |"
  echo "|---|---:|---:|---:|---:|---:|"
  awk 'FNR == 1 { n++ } { v[n, $1] = $2; names[$1] = 1 }
       END {
         split("openat newfstatat fstatfs flock fcntl pread64 read close write mmap munmap mprotect madvise brk futex clone3 total faults allocations", order, " ")
         for (k = 1; k in order; ++k) {
           s = order[k]
           if (!(s in names)) continue
           a = v[1, s] + 0; b = v[2, s] + 0; c = v[3, s] + 0
           label = s == "faults" ? "minor page faults" : s == "allocations" ? "heap allocations (valgrind)" : s == "total" ? "all system calls" : s
           printf "| %s | %d | %d | %d | %.2f | %.2f |\n", label, a, b, c, (b - a) / 399, (c - b) / 1200
         }
       }' "$f1" "$f400" "$f1600"
}

folder_table() {
  local dir=$1 count=$2 bytes batch
  bytes=$(bytes_of "$dir")
  batch=$(((count + cores - 1) / cores))
  local -a pairs=(
    "cat over its files=xargs -0 -a $dir.list cat"
    "cat, xargs -P$cores -n $batch=xargs -0 -a $dir.list -P $cores -n $batch cat"
    "quorvane-cli FOLDER=$cli $dir"
  )
  local j
  for j in 1 2 4 8 "$cores"; do
    pairs+=("quorvane-cli -j $j FOLDER=$cli -j $j $dir")
  done
  pairs+=("quorvane-cli, xargs -P$cores -n $batch=xargs -0 -a $dir.list -P $cores -n $batch $cli")
  # What the folder costs without its bytes: the program, the walk, the workers, the opens.
  local empty="$dir-empty"
  sed -z "s|^$dir/|$empty/|" "$dir.list" >"$empty.list"
  xargs -0 -a "$empty.list" dirname -z | sort -zu | xargs -0 mkdir -p
  xargs -0 -a "$empty.list" touch
  pairs+=("quorvane-cli FOLDER, the files empty=$cli $empty")
  echo
  echo "### $count files of 4 MiB ($((bytes / mib)) MiB), $cores processors"
  echo
  time_table "${pairs[@]}"
  local cat xargs folder single
  cat=$(median_of "cat over its files")
  xargs=$(median_of "quorvane-cli, xargs -P$cores -n $batch")
  folder=$(median_of "quorvane-cli FOLDER")
  single=$(median_of "quorvane-cli -j 1 FOLDER")
  echo
  echo "| command | median | fastest | slowest | user | system | × cat | × xargs | GB/s |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
  awk -F'\t' -v cat="$cat" -v xargs="$xargs" -v bytes="$bytes" \
    '{ rate = $6 ~ /empty$/ ? "" : sprintf("%.1f", bytes / ($1 / 1000) / 1e9)
       printf "| %s | %.1f ms | %.1f | %.1f | %.1f | %.1f | %.2f | %.2f | %s |\n",
              $6, $1, $2, $3, $4, $5, $1 / cat, $1 / xargs, rate }' "$work/table"
  echo
  local fastest
  fastest=$(awk -F'\t' '$6 ~ /^quorvane-cli -j / { if (best == "" || $1 < best) { best = $1; name = $6 } }
                         END { sub(/ FOLDER$/, "", name); print name }' "$work/table")
  echo "- the folder against xargs: $(ratio "$folder" "$xargs") (goal: at most 0.8, $(verdict "$(ratio "$folder" "$xargs")" 0.8))"
  echo "- the folder against cat: $(ratio "$folder" "$cat") (goal: at most 0.2, $(verdict "$(ratio "$folder" "$cat")" 0.2))"
  echo "- one worker against cat: $(ratio "$single" "$cat") (goal: at most 1.05, $(verdict "$(ratio "$single" "$cat")" 1.05))"
  echo "- the fastest worker count: $fastest"
  rm -rf "$empty" "$empty.list"
}

calls_and_folders() {
  local count dir
  echo
  echo "## Folders of files of 4 MiB, on the disk ($(findmnt -n -o FSTYPE -T "$disk" | tail -n 1))"
  for count in 1 100 400 1600; do
    # One file is measured only for the calls, 100 files only for the times.
    if { [ "$count" = 1 ] && ! wants calls; } || { [ "$count" = 100 ] && ! wants folders; }; then
      continue
    fi
    dir="$disk/library-$count"
    library "$dir" "$count" $((4 * mib))
    if wants calls && [ "$count" != 100 ]; then
      count_calls "$work/calls-$count-1" "$cli" -j 1 "$dir"
      count_calls "$work/calls-$count-$cores" "$cli" "$dir"
    fi
    if wants folders && [ "$count" != 1 ]; then
      folder_table "$dir" "$count"
    fi
    rm -rf "$dir" "$dir.list"
  done
  if wants calls; then
    echo
    echo "## System calls, page faults and heap allocations per file"
    calls_table 1
    calls_table "$cores"
  fi
}

# ---- writes ----------------------------------------------------------------------------

# The fdatasync calls of a run.
syncs_of() {
  strace -f -c -e trace=fdatasync,fsync -o "$work/syncs.out" "$@" >/dev/null 2>&1
  awk '$NF == "total" { print $4 } END { if (NR == 0) print 0 }' "$work/syncs.out"
}

write_table() {
  local place=$1 root=$2 count=$3 dir="$2/edit-$3"
  library "$dir" "$count" 163840
  "$cli" --title Tagged "$dir"  # every file has its tag from now on: each run rewrites it
  local eat="LD_PRELOAD=$eatmydata_lib"
  local log1="$root/undo-1.log" logn="$root/undo-n.log"
  local -a pairs=(
    "-j 1, synced=$cli -j 1 --title T $dir"
    "default, synced=$cli --title T $dir"
    "-j 1, no sync=$eat $cli -j 1 --title T $dir"
    "default, no sync=$eat $cli --title T $dir"
  )
  if [ "$count" -ge 2000 ]; then
    pairs+=("-j 1, --undo-log=$cli -j 1 --undo-log $log1 --title T $dir"
            "default, --undo-log=$cli --undo-log $logn --title T $dir")
  fi
  echo
  echo "### $count files of 160 KiB on $place ($(findmnt -n -o FSTYPE -T "$root" | tail -n 1))"
  echo
  time_table "${pairs[@]}"
  local -a names=("synced" "no sync")
  [ "$count" -ge 2000 ] && names+=("--undo-log")
  echo
  echo "| edit of $count files | -j 1 | default (-j $cores) | default against -j 1 |"
  echo "|---|---:|---:|---:|"
  local name one all
  for name in "${names[@]}"; do
    one=$(median_of "-j 1, $name")
    all=$(median_of "default, $name")
    local shown=$name
    [ "$name" = synced ] && shown="with the sync (fdatasync a file)"
    [ "$name" = "no sync" ] && shown="without it (eatmydata)"
    [ "$name" = "--undo-log" ] && shown="with the sync and --undo-log"
    printf '| %s | %.1f ms | %.1f ms | %.2f |\n' "$shown" "$one" "$all" "$(ratio "$all" "$one")"
  done
  local s1 sn n1 nn
  s1=$(median_of "-j 1, synced"); sn=$(median_of "default, synced")
  n1=$(median_of "-j 1, no sync"); nn=$(median_of "default, no sync")
  awk -v a="$s1" -v b="$n1" -v c="$sn" -v d="$nn" -v n="$count" 'BEGIN {
    printf "| the sync'"'"'s cost | %.1f ms (%.1f µs a file) | %.1f ms (%.1f µs a file) | |\n", a - b, (a - b) * 1000 / n, c - d, (c - d) * 1000 / n }'
  if [ "$count" -ge 2000 ]; then
    local u1 un
    u1=$(median_of "-j 1, --undo-log"); un=$(median_of "default, --undo-log")
    awk -v a="$u1" -v b="$s1" -v c="$un" -v d="$sn" -v n="$count" 'BEGIN {
      printf "| the undo log'"'"'s cost | %.1f ms (%.1f µs a file) | %.1f ms (%.1f µs a file) | |\n", a - b, (a - b) * 1000 / n, c - d, (c - d) * 1000 / n }'
    echo
    echo "fdatasync calls of one run: $(syncs_of "$cli" --title T "$dir") with the sync," \
         "$(syncs_of env LD_PRELOAD="$eatmydata_lib" "$cli" --title T "$dir") under eatmydata," \
         "$(syncs_of "$cli" --undo-log "$logn" --title T "$dir") with --undo-log (-j $cores; its own log's" \
         "group commit) and $(syncs_of "$cli" -j 1 --undo-log "$log1" --title T "$dir") with -j 1."
  fi
  rm -rf "$dir" "$dir.list" "$log1" "$logn"
}

writes() {
  echo
  echo "## Edits: the sync and the workers"
  local place root
  for place in disk tmpfs; do
    root=$disk
    [ "$place" = tmpfs ] && root=$tmpfs
    write_table "the $place" "$root" 2000
    write_table "the $place" "$root" 400
  done
}

# ---- what an edit reads, and its time ----------------------------------------------------

# Bytes and reads of each phase of an edit, from its strace (-j 1, so one trace in order):
# a file's first open is its check's, its second its write's.
edit_reads() {
  local dir=$1 count=$2
  strace -y -e trace=openat,read,pread64 -o "$work/edit.trace" "$cli" -j 1 --title Read "$dir" \
    >/dev/null 2>&1
  awk -v root="$dir/" -v n="$count" '
    function path_of(s,   p) { p = s; sub(/^[^<]*</, "", p); sub(/>.*$/, "", p); return p }
    /^openat\(/ && / = [0-9]+</ {
      ret = $0; sub(/.* = /, "", ret); fd = ret; sub(/<.*/, "", fd); p = path_of(ret)
      if (index(p, root) == 1) { opened[p]++; phase[fd] = opened[p] }
      next
    }
    /^(pread64|read)\(/ {
      p = path_of($0); if (index(p, root) != 1) next
      fd = $0; sub(/^[a-z0-9]+\(/, "", fd); sub(/<.*/, "", fd)
      got = $NF + 0; k = phase[fd]
      bytes[k] += got; reads[k]++; per[k, p] += got
      if (per[k, p] > most[k]) most[k] = per[k, p]
    }
    END {
      printf "| the check (opened for writing, probed, its tag read) | %.0f | %.1f | %d |\n", bytes[1] / n, reads[1] / n, most[1]
      printf "| the write (its tag read again under the lock) | %.0f | %.1f | %d |\n", bytes[2] / n, reads[2] / n, most[2]
      printf "| the edit | %.0f | %.1f | |\n", (bytes[1] + bytes[2]) / n, (reads[1] + reads[2]) / n
    }' "$work/edit.trace"
}

edit_section() {
  local dir="$disk/library-413" count=413 bytes
  library "$dir" "$count" $((4 * mib))
  bytes=$(bytes_of "$dir")
  echo
  echo "## An edit reads only what it needs: $count files of 4 MiB ($((bytes / mib)) MiB) on the disk"
  echo
  echo "| phase of \`quorvane-cli --title X FOLDER\` | bytes read a file | reads a file | most bytes of one file |"
  echo "|---|---:|---:|---:|"
  edit_reads "$dir" "$count"
  echo "| (showing the folder reads every byte) | $((bytes / count)) | | |"
  echo
  strace -f -c -o "$work/strace.out" "$cli" --title Calls "$dir" >/dev/null 2>&1
  echo "System calls a file of the edit (strace -c -f, -j $cores):" \
    "$(awk -v n="$count" '$4 ~ /^[0-9]+$/ && $NF ~ /^[a-z_0-9]+$/ && $4 / n >= 0.5 {
                            printf "%s%s %.2f", sep, $NF, $4 / n; sep = ", " }' "$work/strace.out")."
  echo
  local eat="LD_PRELOAD=$eatmydata_lib"
  time_table "show=$cli $dir" "show, -j 1=$cli -j 1 $dir" \
    "edit=$cli --title T $dir" "edit, -j 1=$cli -j 1 --title T $dir" \
    "edit without the sync=$eat $cli --title T $dir" \
    "edit without the sync, -j 1=$eat $cli -j 1 --title T $dir"
  local show
  show=$(median_of show)
  echo
  echo "| command | median | fastest | slowest | user | system | × show |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
  awk -F'\t' -v show="$show" '{ printf "| %s | %.1f ms | %.1f | %.1f | %.1f | %.1f | %.2f |\n",
                                       $6, $1, $2, $3, $4, $5, $1 / show }' "$work/table"
  rm -rf "$dir" "$dir.list"
}

# ---- memory ------------------------------------------------------------------------------

memory_section() {
  local dir="$tmpfs/small" count=100000
  "$bench" --write-library "$dir" "$count" 4096 >/dev/null
  echo
  echo "## Peak memory: $count files of 4 KiB on tmpfs"
  echo
  echo "  (load before: $(load))"
  echo
  echo "| command | peak resident | time |"
  echo "|---|---:|---:|"
  local label line show="" edit=""
  for label in "show" "edit" "show, -j 1" "edit, -j 1"; do
    local -a command=("$cli")
    [[ $label == *"-j 1"* ]] && command+=(-j 1)
    [[ $label == edit* ]] && command+=(--title T)
    line=$(/usr/bin/time -f '%M %e' "${command[@]}" "$dir" 2>&1 >/dev/null | tail -n 1)
    printf '| %s | %s KiB | %s s |\n' "$label" "${line% *}" "${line#* }"
    [ "$label" = show ] && show=${line% *}
    [ "$label" = edit ] && edit=${line% *}
  done
  echo
  echo "The edit keeps $(((edit - show) * 1024 / count)) bytes a file more than the show."
  rm -rf "$dir"
}

# ---- the run -----------------------------------------------------------------------------

echo "# quorvane-cli over libraries, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
echo "$cores processors ($(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo))," \
     "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), Linux $(uname -r);" \
     "load average at the start: $(load)"
echo "disk: $disk ($(findmnt -n -o FSTYPE -T "$disk" | tail -n 1)), tmpfs: $tmpfs ($(findmnt -n -o FSTYPE -T "$tmpfs" | tail -n 1))"
if wants calls || wants folders; then calls_and_folders; fi
if wants writes; then writes; fi
if wants edit; then edit_section; fi
if wants memory; then memory_section; fi
echo
echo "load average at the end: $(load)"
