#!/bin/bash
# What a class PC's window thread spends on the class folder (30 children with a year of
# play over 25 PCs; then 10,000 more PC folders), with the class folder on this PC and
# then on a real Samba share of this machine through smbnetfs and through sshfs (as the
# class tests mount it; run as root, like the tests of the share).
#   benchmarks/door_bench.sh [build-folder]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build}")
bench="$build/bin/numerella_bench_door"
work=$(mktemp -d)
trap '"$here/tests/class/share.sh" stop "$work/share"; rm -rf "$work"' EXIT

echo "== a class folder on this PC"
"$bench"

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
    NUMERELLA_BENCH_SCRIVI="$server/bench" NUMERELLA_BENCH_LEGGI="$client/bench" "$bench"
done
