#!/bin/bash
# The class view of 30 children with a year of play each, read from a folder of this PC
# and then through a real Samba share of this machine (smbnetfs, as the class tests mount
# it, and sshfs; run as root, like the tests of the share).
#   benchmarks/class_bench.sh [build-folder [benchmark-program [its options]]]
# (door_bench.sh runs it with the class PC's benchmark.)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build}")
bench="$build/bin/${2:-numerella_bench_class}"
shift $(($# > 2 ? 2 : $#))
work=$(mktemp -d)
trap '"$here/tests/class/share.sh" stop "$work/share"; rm -rf "$work"' EXIT

echo "== a class folder on this PC"
"$bench" "$@"

echo "== the class folder on a Samba share, read through smbnetfs, then through sshfs"
"$here/tests/class/share.sh" start "$work/share"
if grep -q '^skip' "$work/share/mounts"; then
    sed 's/^skip /skipped: /' "$work/share/mounts"
    exit 0
fi
server=$(awk '$1 == "share" { print $2 }' "$work/share/mounts")
mkdir -p "$server/bench" && chmod 777 "$server/bench"
for mount in smb1 sshfs; do
    client=$(awk -v m="$mount" '$1 == m { print $2 }' "$work/share/mounts")
    NUMERELLA_BENCH_SCRIVI="$server/bench" NUMERELLA_BENCH_LEGGI="$client/bench" "$bench" "$@"
done
