#!/usr/bin/env bash
# Who the run and test commands build as when started as root: never root in a folder
# that root does not own. Runs the command's own decision ("who") on a copy of it in a
# temporary checkout whose folders are given to other users; needs root to give them.
set -uo pipefail

script="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tools/numerella.sh"
if [ "$(id -u)" -ne 0 ]; then
  echo "Not root: folders cannot be given to other users here; skipped."
  exit 77
fi
user="$(getent passwd 65534 | cut -d: -f1)"  # nobody
[ -n "$user" ] || { echo "No user 65534 here; skipped."; exit 77; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# case NAME EXPECTED-OUTPUT EXPECTED-STATUS SUDO_USER SETUP...
check() {
  local name="$1" want="$2" wantStatus="$3" sudoUser="$4"
  shift 4
  local co="$work/$name"
  mkdir -p "$co/tools"
  cp "$script" "$co/tools/numerella.sh"
  (cd "$co" && "$@")
  local got status
  got="$(cd "$co" && env -u SUDO_USER ${sudoUser:+SUDO_USER="$sudoUser"} \
    bash tools/numerella.sh who 2>"$co.err")"
  status=$?
  if [ "$got" = "$want" ] && [ "$status" -eq "$wantStatus" ] &&
    { [ "$wantStatus" -eq 0 ] || [ -s "$co.err" ]; }; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED $name: got '$got' (status $status), wanted '$want' (status $wantStatus)"
    cat "$co.err"
  fi
}

# A fresh clone of root's, on a fresh machine or in CI: root builds, as always.
check fresh-root-clone "" 0 "" true
# A build folder handed to the user by an earlier sudo run, then a root login.
check root-login-after-sudo "$user" 0 "" chown "$user:" .
check build-folder-of-the-user "$user" 0 "" bash -c "mkdir build && chown $user: build"
check asan-folder-of-the-user "$user" 0 "" bash -c "mkdir build-asan && chown $user: build-asan"
check sudo-user-root "$user" 0 root bash -c "mkdir build && chown $user: build"
check sudo-by-the-owner "$user" 0 "$user" chown -R "$user:" .
# Folders of two different users, or of a user id without a name: refused with a message.
check owner-and-sudo-differ "" 1 daemon chown "$user:" .
check checkout-and-build-differ "" 1 "" bash -c "chown daemon: . && mkdir build && chown $user: build"
check nameless-owner "" 1 "" chown 54321 .

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
