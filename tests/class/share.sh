#!/bin/bash
# A class folder on a real file server on this machine, for the tests of many PCs: a Samba
# share and an sshd on 127.0.0.1, the share mounted twice through smbnetfs (two PCs) and
# the same folder once through sshfs.
#   share.sh start <work-folder>   writes <work-folder>/mounts: "smb1 <path>", "smb2 <path>",
#                                  "sshfs <path>", "share <path>", or "skip <reason>"
#   share.sh stop <work-folder>    unmounts and stops everything it started
set -u
verb=${1:?start or stop}
work=${2:?work folder}
work=$(realpath -m "$work")

stop() {
    for m in "$work"/m/smb1 "$work"/m/smb2 "$work"/m/sshfs; do
        mountpoint -q "$m" 2>/dev/null && { fusermount -u "$m" 2>/dev/null || umount -l "$m"; }
    done
    for pidfile in "$work"/run/smbd.pid "$work"/run/sshd.pid; do
        [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null
    done
    pkill -f "smbnetfs $work/m/" 2>/dev/null
    pkill -f "smbd -s $work/" 2>/dev/null
    sleep 0.5
    return 0
}

skip() {
    echo "skip $*" >"$work/mounts"
    stop
    exit 0
}

if [ "$verb" = stop ]; then
    stop
    exit 0
fi

stop
rm -rf "$work"
mkdir -p "$work"/{share,priv/lock,priv/state,priv/cache,priv/private,run,log,home/.smb,m/smb1,m/smb2,m/sshfs,ssh}
chmod 777 "$work/share"
for tool in smbd smbnetfs sshfs /usr/sbin/sshd fusermount; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -e /dev/fuse ] || skip "this machine has no /dev/fuse: FUSE cannot be mounted"

cat >"$work/smb.conf" <<CONF
[global]
  workgroup = WORKGROUP
  server role = standalone server
  interfaces = 127.0.0.1
  bind interfaces only = yes
  smb ports = 445
  lock directory = $work/priv/lock
  state directory = $work/priv/state
  cache directory = $work/priv/cache
  pid directory = $work/run
  private dir = $work/priv/private
  ncalrpc dir = $work/priv/ncalrpc
  log file = $work/log/smbd.log
  map to guest = Bad User
  guest account = root
  disable netbios = yes
  load printers = no
  printing = bsd
  printcap name = /dev/null
[classe]
  path = $work/share
  read only = no
  guest ok = yes
  force user = root
CONF
# In a session of its own: smbd ends its process group when it stops.
setsid smbd -s "$work/smb.conf" -D || skip "smbd did not start"
for _ in $(seq 50); do ss -ltn | grep -q '127.0.0.1:445 ' && break; sleep 0.1; done
ss -ltn | grep -q '127.0.0.1:445 ' || skip "smbd is not listening on 127.0.0.1:445"

printf '[global]\n  client min protocol = SMB2\n' >"$work/home/.smb/smb.conf"
printf 'auth "guest" ""\nsmb_query_browsers "false"\nhost 127.0.0.1 visible=true\n' \
    >"$work/home/.smb/smbnetfs.conf"
chmod 600 "$work/home/.smb/smbnetfs.conf"
for pc in smb1 smb2; do
    HOME="$work/home" smbnetfs "$work/m/$pc" >"$work/log/$pc.log" 2>&1 ||
        skip "smbnetfs could not mount (FUSE refused: $(tail -1 "$work/log/$pc.log"))"
done
for pc in smb1 smb2; do
    for _ in $(seq 100); do [ -d "$work/m/$pc/127.0.0.1/classe" ] && break; sleep 0.1; done
    [ -d "$work/m/$pc/127.0.0.1/classe" ] || skip "the share does not show through smbnetfs"
done

ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/host" && ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/client"
cp "$work/ssh/client.pub" "$work/ssh/authorized_keys"
port=22$((RANDOM % 90 + 10))
mkdir -p /run/sshd
cat >"$work/ssh/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $work/ssh/host
AuthorizedKeysFile $work/ssh/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
StrictModes no
PidFile $work/run/sshd.pid
Subsystem sftp internal-sftp
CONF
/usr/sbin/sshd -f "$work/ssh/sshd_config" -E "$work/log/sshd.log" || skip "sshd did not start"
for _ in $(seq 50); do ss -ltn | grep -q "127.0.0.1:$port " && break; sleep 0.1; done
sshfs -p "$port" -o IdentityFile="$work/ssh/client",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,reconnect \
    "root@127.0.0.1:$work/share" "$work/m/sshfs" >"$work/log/sshfs.log" 2>&1 ||
    skip "sshfs could not mount: $(tail -1 "$work/log/sshfs.log")"

{
    echo "smb1 $work/m/smb1/127.0.0.1/classe"
    echo "smb2 $work/m/smb2/127.0.0.1/classe"
    echo "sshfs $work/m/sshfs"
    echo "share $work/share"
    echo "remount-smb1 HOME=$work/home smbnetfs $work/m/smb1"
} >"$work/mounts"
exit 0
