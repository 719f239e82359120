#!/bin/sh
# scripts/setup as a user who is not root, against fake dpkg-query, id and sudo: with packages
# missing and no password-free sudo it prints one su -c line naming them and exits 77; with
# password-free sudo it installs through it; with everything present it needs neither.
#   setup_as_user.sh SOURCE_DIR WORK_DIR
set -eu
src=$1 work=$2
fail() { echo "setup_as_user: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/bin"
fake() { # name body
  printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
fake id 'echo 1000'
fake apt-get 'echo "apt-get $*" >>"$FAKE_LOG"'
fake sudo 'if [ "$1" = -n ] && [ "$2" = true ]; then exit "$FAKE_SUDO"; fi; echo "sudo $*" >>"$FAKE_LOG"; shift; exec "$@"'
run_setup() { # installed(yes|no) sudo-exit command...
  case $1 in
    yes) fake dpkg-query 'echo "install ok installed"' ;;
    no) fake dpkg-query 'exit 1' ;;
  esac
  sudo_exit=$2
  shift 2
  : >"$work/log"
  set +e
  PATH="$work/bin:$PATH" FAKE_LOG="$work/log" FAKE_SUDO=$sudo_exit "$src/scripts/setup" "$@" >"$work/out" 2>&1
  code=$?
  set -e
}

run_setup no 1 run
[ $code -eq 77 ] || fail "without sudo: exit $code, not 77"
[ "$(wc -l <"$work/out")" -eq 1 ] || fail "without sudo: not one line: $(cat "$work/out")"
grep -q "su -c 'apt-get update && apt-get install -y --no-install-recommends build-essential .*libsdl2-dev" "$work/out" ||
  fail "without sudo: no su -c line naming the packages: $(cat "$work/out")"
! grep -q openjdk "$work/out" || fail "scripts/run's line names the tests' packages"
[ ! -s "$work/log" ] || fail "without sudo, setup still ran: $(cat "$work/log")"

run_setup no 0 test
[ $code -eq 0 ] || fail "with sudo: exit $code: $(cat "$work/out")"
grep -q "^sudo -n env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 .*install .*openjdk-17-jdk-headless" "$work/log" ||
  fail "with sudo: not installed through sudo -n: $(cat "$work/log")"

run_setup yes 1 test
[ $code -eq 0 ] && [ ! -s "$work/out" ] && [ ! -s "$work/log" ] || fail "with everything present: exit $code, $(cat "$work/out" "$work/log")"

run_setup yes 1 --list bench
grep -q "build-essential.* valgrind" "$work/out" || fail "--list bench lacks the run or bench packages: $(cat "$work/out")"
echo "setup_as_user: ok"
