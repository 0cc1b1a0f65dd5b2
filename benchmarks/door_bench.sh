#!/bin/bash
# What a class PC's window thread spends on the class folder (30 children with a year of
# play over 25 PCs; then 10,000 more PC folders), with the class folder on this PC and
# then on a real Samba share of this machine through smbnetfs and through sshfs (as the
# class tests mount it; run as root, like the tests of the share).
#   benchmarks/door_bench.sh [build-folder [benchmark options]]
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/class_bench.sh" "${1:-$here/../build}" numerella_bench_door "${@:2}"
