#!/bin/sh
# The desktop program's command line, with no display: each case gives the arguments, the display
# variables, the exit code and what standard output and standard error must start with ("-": be
# empty). Usage: command_line_test.sh PROGRAM VERSION
set -u
program="$1"
version="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
usage="Usage: kelmora [--capture] [-h | --help] [-V | --version]"
failed=0

# check NAME EXIT STDOUT STDERR DISPLAY WAYLAND_DISPLAY ARG...
check() {
  name=$1 code=$2 out=$3 err=$4 display=$5 wayland=$6
  shift 6
  # An empty data folder of its own: no case may get as far as the data.
  mkdir -p "$work/$name"
  env -u DISPLAY -u WAYLAND_DISPLAY ${display:+DISPLAY="$display"} \
    ${wayland:+WAYLAND_DISPLAY="$wayland"} XDG_DATA_HOME="$work/$name" \
    XDG_RUNTIME_DIR="$work/$name" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    "$program" "$@" >"$work/out" 2>"$work/err"
  got=$?
  ok=1
  [ "$got" = "$code" ] || { echo "$name: exit $got, expected $code"; ok=0; }
  for stream in out err; do
    if [ "$stream" = out ]; then want=$out; else want=$err; fi
    if [ "$want" = - ]; then
      [ -s "$work/$stream" ] && { echo "$name: std$stream not empty:"; cat "$work/$stream"; ok=0; }
    else
      first=$(head -n 1 "$work/$stream")
      [ "$first" = "$want" ] || { echo "$name: std$stream starts with '$first', expected '$want'"; ok=0; }
    fi
  done
  left=$(ls -A "$work/$name")
  [ -z "$left" ] || { echo "$name: wrote into its data folder: $left"; ok=0; }
  [ $ok = 1 ] || failed=1
}

check help-short 0 "$usage" - "" "" -h
check help-long 0 "$usage" - "" "" --help
check version-short 0 "kelmora $version" - "" "" -V
check version-long 0 "kelmora $version" - "" "" --version
check help-first 0 "$usage" - "" "" --help --version
check version-first 0 "kelmora $version" - "" "" --version -h
check unknown-option 2 - "kelmora: unknown option '--bogus'" "" "" --bogus
check stray-argument 2 - "kelmora: unknown option 'notes.txt'" "" "" notes.txt
check unknown-after-help 2 - "kelmora: unknown option '-x'" "" "" --help -x
check no-display 1 - "kelmora: cannot open display '(unset)'" "" ""
check no-such-display 1 - "kelmora: cannot open display ':99999'" ":99999" ""
check no-such-wayland 1 - "kelmora: cannot open display 'wayland-kelmora-none'" "" wayland-kelmora-none
check automation-no-display 1 - "kelmora: cannot open display '(unset)'" "" "" --automation
check capture-no-display 1 - "kelmora: cannot open display '(unset)'" "" "" --capture
check capture-with-help 0 "$usage" - "" "" --capture --help

# The usage follows the unknown option on standard error, whole.
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --bogus 2>"$work/err" >/dev/null
"$program" --help >"$work/help"
if ! { echo "kelmora: unknown option '--bogus'"; cat "$work/help"; } | cmp -s - "$work/err"; then
  echo "unknown-option: standard error is not the message and the usage:"
  cat "$work/err"
  failed=1
fi
# --automation is for tests only: the usage does not list it.
if grep -q automation "$work/help"; then
  echo "the usage lists --automation"
  failed=1
fi

[ $failed = 0 ] && echo "command line: ok"
