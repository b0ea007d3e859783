#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows installer as a user meets it, under Wine in a fresh prefix of its own: a
# silent installation, what it put where, the Start-menu shortcut started as a click
# would start it, the uninstaller run as Add/Remove Programs runs it, and a prefix with
# nothing of Quorvane left in it afterwards. Three rounds: a plain installation, one with
# /ADDTOPATH, and one with /ADDTOPATH on a PATH too long for the installer to change. A
# default program for .mp3 files and another program's "Open with" entry, set before the
# first round, must come through every round untouched.
#
#   CheckInstaller.sh INSTALLER STAGE WINEARCH WINE PREFIX_WINE PROGRAM_FILES VIEW STARTER
#                     VERSION [OSSLSIGNCODE CERT]
#
#   INSTALLER      the installer to check
#   STAGE          the folder of the files it must install, as they were packed
#   WINEARCH       win64 or win32: the Windows of the prefix
#   WINE           the loader that runs the installer's programs (wine64, wine)
#   PREFIX_WINE    the loader that makes a prefix of WINEARCH
#   PROGRAM_FILES  where Windows puts the installer's programs ("C:\Program Files (x86)")
#   VIEW           the registry view the installer writes: 64, or 32 (WOW6432Node on a
#                  64-bit Windows)
#   STARTER        quorvane_start_shortcut.exe of the installer's architecture
#   OSSLSIGNCODE, CERT: when given, every installed program must carry an intact
#                  signature of the certificate CERT
set -euo pipefail

if [ $# -ne 9 ] && [ $# -ne 11 ]; then
  sed -n '2,/^set /p' "$0" | sed 's/^# \{0,1\}//;/^set /d' >&2
  exit 2
fi
installer=$1 stage=$2 winearch=$3 wine=$4 prefix_wine=$5 program_files=$6 view=$7
starter=$8 version=$9
osslsigncode=${10:-} cert=${11:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-installer.XXXXXX")
export WINEPREFIX=$work/prefix WINEARCH=$winearch
# Wine would write menu entries and file associations for the shortcut and the types
# into the home folder of whoever runs the test: neither its menu builder runs, nor is
# that home the real one. Nor do Wine's .NET and HTML engines, which the new prefix
# would install from a cache or the network, and which nothing here needs.
export WINEDLLOVERRIDES='winemenubuilder.exe=d;mscoree=d;mshtml=d' HOME=$work/home
export WINEDEBUG=-all LC_ALL=C.UTF-8
unset LANGUAGE DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
server=$(dirname "$prefix_wine")/wineserver
[ -x "$server" ] || server=$(command -v wineserver)
cleanup() {
  "$server" -k 2>/dev/null || true
  "$server" -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED ($winearch, $program_files): $*" >&2
  exit 1
}
# A step that fails without a word of its own (set -e) is named by its line.
trap 'echo "FAILED ($winearch, $program_files): line $LINENO: $BASH_COMMAND" >&2' ERR
# Runs a Windows program and waits until every process it started has ended: the
# uninstaller, for one, copies itself away and returns at once.
run() {
  local status=0
  "$wine" "$@" || status=$?
  "$server" -w
  return $status
}
# reg_add KEY [reg add options...]: sets a value, asking again when reg fails, as a
# query under load now and then does (see reg_answer).
reg_add() {
  local attempt
  for attempt in 1 2 3 4 5; do
    "$wine" reg add "$@" /f >/dev/null 2>&1 && return 0
    sleep 1
  done
  fail "reg add $* failed five times"
}
unix_path() {
  local path=${1/#C:\\/$WINEPREFIX/drive_c/}
  echo "${path//\\//}"
}

# --- a fresh prefix, with the display driver that needs no display (the shortcut's
# program makes a real window)
"$prefix_wine" wineboot --init >"$work/wineboot.log" 2>&1 || {
  cat "$work/wineboot.log"
  fail "wineboot could not make the prefix"
}
reg_add 'HKCU\Software\Wine\Drivers' /v Graphics /d null
"$server" -w

key_dir="$program_files\\Quorvane"
dir=$(unix_path "$key_dir")
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane'
environment_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
shortcut='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Quorvane.lnk'
extensions=(.mp3 .mp2 .mp1 .mpa)
files=(LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt quorvane-cli.exe quorvane.exe)

# reg_answer KEY [reg options...]: what reg query says of the key, or "absent". Under
# load a query has now and then come back without the key's values (the same query a
# moment later shows them), so an answer that is neither the key nor reg's "Unable to
# find" is asked for again.
reg_answer() {
  local key=$1 answer attempt
  shift
  for attempt in 1 2 3 4 5; do
    answer=$("$wine" reg query "$key" /reg:"$view" "$@" 2>/dev/null | tr -d '\r' || true)
    case $answer in
      *"Unable to find"*) echo absent; return ;;
      *HKEY_*) echo "$answer"; return ;;
    esac
    sleep 1
  done
  echo "$answer"
}
# reg_query KEY: the key's values, one "NAME<TAB>TYPE<TAB>DATA" a line; fails when the
# key does not exist.
reg_query() {
  local answer
  answer=$(reg_answer "$1")
  [ "$answer" != absent ] || return 1
  sed -n 's/^    \(.*\)    \(REG_[A-Z_]*\)    \(.*\)$/\1\t\2\t\3/p;s/^    \(.*\)    \(REG_[A-Z_]*\)$/\1\t\2\t/p' \
    <<<"$answer"
}
# value KEY NAME: the data of one value ("(Default)" for the key's own), or fails.
# Names are compared as Windows compares them, without regard to case.
value() {
  local values
  values=$(reg_query "$1") || return 1
  awk -F '\t' -v name="$2" 'tolower($1) == tolower(name) { print $3; found = 1 } END { exit !found }' \
    <<<"$values"
}
expect_value() {
  local key=$1 name=$2 expected=$3 actual
  actual=$(value "$key" "$name") || fail "$key has no value $name:
$("$wine" reg query "$key" /reg:"$view" 2>&1)"
  [ "$actual" = "$expected" ] || fail "$key\\$name is '$actual', not '$expected'"
}
path_value() {
  value "$environment_key" Path
}
# What the extensions' keys hold, whole, for comparing before and after.
extension_keys() {
  local extension
  for extension in "${extensions[@]}"; do
    echo "[$extension]"
    reg_answer "HKLM\\Software\\Classes\\$extension" /s
  done
}
listing() {
  (cd "$WINEPREFIX/drive_c" && find . | LC_ALL=C sort)
}
cli_by_name() {
  "$wine" cmd /c quorvane-cli --version 2>/dev/null | tr -d '\r' || true
}

# --- before: another program is the default for .mp3 and offers to open it too
reg_add 'HKLM\Software\Classes\.mp3' /ve /d OtherPlayer.mp3
reg_add 'HKLM\Software\Classes\.mp3\OpenWithProgids' /v OtherPlayer.mp3 /d ''
reg_add 'HKLM\Software\Classes\OtherPlayer.mp3\shell\open\command' /ve \
  /d '"C:\OtherPlayer\player.exe" "%1"'
"$server" -w
extensions_before=$(extension_keys)
path_before=$(path_value) || fail "the prefix has no system PATH"
listing_before=$(listing)

check_installed() {
  local file kilobytes size bytes=0
  [ -d "$dir" ] || fail "nothing installed in $key_dir"
  for other in "C:\\Program Files" "C:\\Program Files (x86)"; do
    if [ "$other" != "$program_files" ] && [ -e "$(unix_path "$other\\Quorvane")" ]; then
      fail "installed into $other as well as $program_files"
    fi
  done
  local installed expected
  installed=$(cd "$dir" && ls | LC_ALL=C sort)
  expected=$(printf '%s\n' "${files[@]}" uninstall.exe | LC_ALL=C sort)
  [ "$installed" = "$expected" ] || fail "$key_dir holds:"$'\n'"$installed"
  for file in "${files[@]}"; do
    cmp -s "$stage/$file" "$dir/$file" || fail "$file is not the packed file"
  done
  if [ -n "$osslsigncode" ]; then
    for file in quorvane.exe quorvane-cli.exe uninstall.exe; do
      "$osslsigncode" verify -CAfile "$cert" -in "$dir/$file" >"$work/verify.log" 2>&1 \
        || { cat "$work/verify.log"; fail "the signature of the installed $file"; }
    done
  fi
  [ -f "$(unix_path "$shortcut")" ] || fail "no shortcut $shortcut"

  expect_value "$uninstall_key" DisplayName Quorvane
  expect_value "$uninstall_key" DisplayVersion "$version"
  expect_value "$uninstall_key" Publisher "The Quorvane developers"
  expect_value "$uninstall_key" DisplayIcon "$key_dir\\quorvane.exe,0"
  expect_value "$uninstall_key" InstallLocation "$key_dir"
  expect_value "$uninstall_key" UninstallString "\"$key_dir\\uninstall.exe\""
  expect_value "$uninstall_key" QuietUninstallString "\"$key_dir\\uninstall.exe\" /S"
  expect_value "$uninstall_key" NoModify 0x1
  expect_value "$uninstall_key" NoRepair 0x1
  size=$(value "$uninstall_key" EstimatedSize) || fail "no EstimatedSize"
  for file in "$dir"/*; do
    bytes=$((bytes + $(stat -c %s "$file")))
  done
  kilobytes=$((size))
  if [ $((kilobytes * 1024)) -gt $((bytes + 1023)) ] || [ $((kilobytes * 1024 + 1024)) -le "$bytes" ]; then
    fail "EstimatedSize is $kilobytes KiB for $bytes bytes"
  fi
  # Only in the view the installer writes: a 32-bit installer on 64-bit Windows writes
  # the 32-bit view (WOW6432Node), as Windows redirects it.
  if [ "$winearch" = win64 ]; then
    local other_view=$((view == 64 ? 32 : 64))
    [ "$(view=$other_view reg_answer "$uninstall_key")" = absent ] \
      || fail "the uninstall key is in the $other_view-bit registry view too"
  fi

  local command="\"$key_dir\\quorvane.exe\" \"%1\""
  local application='HKLM\Software\Classes\Applications\quorvane.exe'
  expect_value "$application" FriendlyAppName Quorvane
  expect_value "$application\\shell\\open\\command" "(Default)" "$command"
  expect_value 'HKLM\Software\Classes\Quorvane.AudioFile\shell\open\command' "(Default)" "$command"
  local extension
  for extension in "${extensions[@]}"; do
    value "$application\\SupportedTypes" "$extension" >/dev/null \
      || fail "SupportedTypes lacks $extension"
    value "HKLM\\Software\\Classes\\$extension\\OpenWithProgids" Quorvane.AudioFile >/dev/null \
      || fail "$extension does not offer Quorvane.AudioFile"
  done
  check_other_player
}

# The default program of .mp3 and the other program's "Open with" entry.
check_other_player() {
  expect_value 'HKLM\Software\Classes\.mp3' "(Default)" OtherPlayer.mp3
  value 'HKLM\Software\Classes\.mp3\OpenWithProgids' OtherPlayer.mp3 >/dev/null \
    || fail ".mp3 no longer offers OtherPlayer.mp3"
}

start_shortcut() {
  "$wine" "$starter" "$shortcut" Quorvane >"$work/start.log" 2>&1 || true
  "$server" -w
  tr -d '\r' <"$work/start.log" >"$work/start.txt"
  grep -qxF "program: $key_dir\\quorvane.exe" "$work/start.txt" \
    && grep -qi '^common controls: .*\\winsxs\\.*common-controls.*_6\.0\.[^\\]*\\comctl32\.dll$' \
      "$work/start.txt" \
    && grep -qx ended "$work/start.txt" \
    || { cat "$work/start.txt"; fail "the shortcut did not start the installed program with the common controls 6"; }
}

uninstall() {
  local quiet program arguments
  quiet=$(value "$uninstall_key" QuietUninstallString) || fail "no QuietUninstallString"
  # "C:\...\uninstall.exe" /S, as Add/Remove Programs runs it
  program=${quiet#\"}
  program=${program%%\"*}
  arguments=${quiet#\"$program\"}
  # shellcheck disable=SC2086
  run "$program" $arguments || fail "the uninstaller failed"
}

check_nothing_left() {
  local listing_after added
  listing_after=$(listing)
  # The uninstaller runs from a copy of itself in the user's temporary folder, which it
  # leaves to Windows to delete at the next restart (every NSIS uninstaller does): that
  # copy, and nothing else, may be new.
  added=$(comm -13 <(echo "$listing_before") <(echo "$listing_after"))
  while IFS= read -r entry; do
    case $entry in
      "" | ./users/*/Temp/~nsu*.tmp | ./users/*/Temp/~nsu*.tmp/Un.exe) ;;
      *) fail "left in the prefix: $entry" ;;
    esac
  done <<<"$added"
  local removed
  removed=$(comm -23 <(echo "$listing_before") <(echo "$listing_after"))
  [ -z "$removed" ] || fail "gone from the prefix: $removed"
  if grep -il quorvane "$WINEPREFIX"/*.reg; then
    grep -in quorvane "$WINEPREFIX"/*.reg | head -20
    fail "the registry still names Quorvane"
  fi
  [ "$(extension_keys)" = "$extensions_before" ] || fail "the keys of the extensions changed:
$(diff <(echo "$extensions_before") <(extension_keys))"
  [ "$(path_value)" = "$path_before" ] || fail "PATH is '$(path_value)', was '$path_before'"
  if [ -d "$HOME/.local/share/applications" ] || [ -d "$HOME/.config/menus" ]; then
    fail "Wine wrote menu entries into the home folder"
  fi
}

echo "== a plain installation"
run "$installer" /S || fail "the installer failed"
check_installed
[ "$(path_value)" = "$path_before" ] || fail "PATH changed without /ADDTOPATH"
[ -z "$(cli_by_name)" ] || fail "quorvane-cli starts by its name without /ADDTOPATH"
start_shortcut
uninstall
check_nothing_left

echo "== with /ADDTOPATH"
run "$installer" /S /ADDTOPATH || fail "the installer failed"
check_installed
[ "$(path_value)" = "$path_before;$key_dir" ] || fail "PATH is '$(path_value)'"
[ "$(cli_by_name)" = "quorvane-cli $version" ] \
  || fail "a new command prompt does not find quorvane-cli: '$(cli_by_name)'"
uninstall
check_nothing_left

echo "== with /ADDTOPATH on a PATH too long to change"
long_path="$path_before;C:\\$(printf 'x%.0s' $(seq 1100))"
reg_add "$environment_key" /v Path /t REG_EXPAND_SZ /d "$long_path"
"$server" -w
run "$installer" /S /ADDTOPATH || fail "the installer failed"
check_installed
[ "$(path_value)" = "$long_path" ] || fail "the long PATH was changed"
uninstall
[ "$(path_value)" = "$long_path" ] || fail "the uninstaller changed the long PATH"
reg_add "$environment_key" /v Path /t REG_EXPAND_SZ /d "$path_before"
"$server" -w
check_nothing_left
echo "installed, checked and uninstalled"
