#!/bin/sh
# ruxmenu-run --check-login against login set-ups made here: a clean one,
# which it passes (exit 0), and each trap that lets a confined user out,
# which it names with its fix (exit 1). It runs in a private mount namespace
# where the test's own /etc/shells, /etc/pam.d and sshd configuration stand
# over the machine's; nothing of them stays when it ends.
# Needs root (it makes a user), unshare and mount. Exits 77 (skipped) with a
# message when it cannot run.
#
# Usage: sh check_login.sh RUXMENU RUXMENU-RUN

here=$(cd "$(dirname "$0")" && pwd)
real=$1
wrapper_build=$2      # a build of ruxmenu-run whose system directory is BIN/../etc
SKIP=77

skip() {
    echo "SKIP login check tests: $*"
    exit "$SKIP"
}

[ "$(id -u)" -eq 0 ] || skip "not root, cannot make a user"
for tool in useradd userdel usermod unshare mount setpriv; do
    command -v "$tool" >/dev/null || skip "no $tool"
done
if [ "${CHECK_LOGIN_INSIDE:-}" != 1 ]; then
    CHECK_LOGIN_INSIDE=1 exec unshare -m --propagation private sh "$0" "$@"
    skip "cannot make a mount namespace"
fi

. "$here/../wrapper/cases.sh"

work=$(mktemp -d /tmp/check-login.XXXXXX) || exit 1
chmod 755 "$work"
user=rxk$$
cleanup() {
    userdel "$user" 2>/dev/null
    for target in /etc/shells /etc/pam.d /etc/ssh/sshd_config /usr/sbin/sshd; do
        umount "$target" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

install_in_work "$work/pam.d"
useradd -M -d "$home" -s "$bin/ruxmenu-run" "$user" 2>"$work/useradd.err" ||
    skip "useradd failed: $(cat "$work/useradd.err")"

# The machine's own PAM files, for the case of Debian's sshd service.
cp -a /etc/pam.d "$work/machine-pam.d" 2>/dev/null
: >"$work/shells"
: >"$work/sshd_config"
mount --bind "$work/shells" /etc/shells || skip "cannot bind a file over /etc/shells"
mount --bind "$work/pam.d" /etc/pam.d || skip "cannot bind a directory over /etc/pam.d"
sshd=no
if [ -x /usr/sbin/sshd ] && [ -f /etc/ssh/sshd_config ] && command -v ssh-keygen >/dev/null &&
    ssh-keygen -q -t ed25519 -N '' -f "$work/host_key" && mount --bind "$work/sshd_config" /etc/ssh/sshd_config; then
    sshd=yes
    mkdir -p /run/sshd   # sshd -T wants its privilege separation directory
else
    echo "note: no sshd here: its cases are left out"
fi

# The clean set-up: the wrapper as the login shell, the confined flag, a
# menu, PAM and sshd without user files, a home the user cannot change.
clean() {
    usermod -s "$bin/ruxmenu-run" "$user" >/dev/null 2>&1
    printf '# /etc/shells\n/bin/sh\n/bin/bash\n' >/etc/shells
    rm -rf "$etc" "$home" "$work/pam.d"/*
    mkdir -m 755 "$etc" "$home"
    : >"$etc/confined"
    printf ':1 List\nls\n:9 Quit\nexit 99\n' >"$etc/menu.bat"
    chmod 644 "$etc/menu.bat" "$etc/confined"
    chmod 755 "$bin" "$bin/ruxmenu" "$bin/ruxmenu-run"
    printf 'PATH=/usr/bin:/bin\n' >"$home/.profile"
    printf '@include common-auth\nsession required pam_env.so user_readenv=0\n' >/etc/pam.d/sshd
    printf 'auth sufficient pam_rootok.so\n@include common-auth\n' >/etc/pam.d/su
    printf '@include common-session\n' >/etc/pam.d/login
    printf 'auth required pam_unix.so\n' >/etc/pam.d/common-auth
    printf 'session required pam_unix.so\n# session required pam_env.so user_readenv=1\n' >/etc/pam.d/common-session
    [ "$sshd" = no ] || cat >/etc/ssh/sshd_config <<EOF
HostKey $work/host_key
UsePAM yes
AcceptEnv LANG LC_*
PermitUserRC no
DisableForwarding yes
PermitUserEnvironment no
PermitTTY yes
EOF
}

# A bound file keeps its inode: edited in place, never renamed over.
edit() { sed "$1" "$2" >"$work/edited" && cat "$work/edited" >"$2"; }

# check NAME CODE EXPECTED: the check's exit code and a line holding EXPECTED.
check() {
    start_case "$1"
    "$bin/ruxmenu-run" --check-login "$user" >"$work/out" 2>&1
    code=$?
    [ "$code" -eq "$2" ] || fail "exit $code, not $2: $(cat "$work/out")"
    grep -qF -- "$3" "$work/out" || fail "no line with [$3]: $(cat "$work/out")"
}

clean
check "a clean set-up" 0 "$user: nothing found that leads out of the menu"
[ "$sshd" = no ] || ! grep -q sshd "$work/out" || fail "sshd told: $(cat "$work/out")"

# Each trap alone, as a set-up step and the line that names it.
while IFS='|' read -r name setup expected; do
    [ -n "$name" ] || continue
    case $name in ssh:*) [ "$sshd" = yes ] || continue ;; esac
    clean
    eval "$setup"
    check "$name" 1 "$expected"
done <<EOF
login shell not the wrapper|usermod -s /bin/sh $user|/etc/passwd: warning: the login shell of $user is /bin/sh
the wrapper in /etc/shells|echo $bin/ruxmenu-run >>/etc/shells|/etc/shells:4: warning: lists $bin/ruxmenu-run, so su -s
no confined flag|rm $etc/confined|$etc/confined: warning: missing
no menu|rm $etc/menu.bat|$etc/menu.bat: warning: missing
the menu the user's|chown $user $etc/menu.bat|$etc/menu.bat: warning: a user other than root can change it
the system directory writable by all|chmod 777 $etc|$etc: warning: a user other than root can change what lies in it
a file beside the menu writable by all|touch $etc/lib.sh; chmod 666 $etc/lib.sh|$etc/lib.sh: warning: a user other than root
a ..name beside the menu the user's|touch $etc/..lib; chown $user $etc/..lib|$etc/..lib: warning:
the wrapper writable by all|chmod 777 $bin/ruxmenu-run|$bin/ruxmenu-run: warning:
the programs' directory writable by all|chmod 777 $bin|$bin: warning: a user other than root can change what lies in it
pam_env reading user files for sshd|echo 'session required pam_env.so user_readenv=1' >>/etc/pam.d/sshd|/etc/pam.d/sshd:3: warning: pam_env reads
pam_env reading user files in a file login includes|echo 'session required /lib/security/pam_env.so user_readenv=1 envfile=/etc/default/locale' >>/etc/pam.d/common-session|/etc/pam.d/common-session:3: warning: pam_env
the home the user's|chown $user $home|$home: warning: a user other than root can change it
.bashrc the user's|touch $home/.bashrc; chown $user $home/.bashrc|$home/.bashrc: warning: read before the menu
.pam_environment writable by all|touch $home/.pam_environment; chmod 666 $home/.pam_environment|$home/.pam_environment: warning:
.ssh the user's, where rc can be made|mkdir $home/.ssh; chown $user $home/.ssh|$home/.ssh: warning:
ssh: PermitUserRC|edit 's/^PermitUserRC no/PermitUserRC yes/' /etc/ssh/sshd_config|warning: PermitUserRC yes
ssh: DisableForwarding|edit 's/^DisableForwarding yes/DisableForwarding no/' /etc/ssh/sshd_config|warning: DisableForwarding no
ssh: PermitUserEnvironment|edit 's/^PermitUserEnvironment no/PermitUserEnvironment yes/' /etc/ssh/sshd_config|warning: PermitUserEnvironment
ssh: PermitTTY|edit 's/^PermitTTY yes/PermitTTY no/' /etc/ssh/sshd_config|warning: PermitTTY no
ssh: AcceptEnv of a loader variable|echo 'AcceptEnv LD_PRELOAD' >>/etc/ssh/sshd_config|warning: AcceptEnv LD_PRELOAD
ssh: a shell of its own and no ForceCommand|usermod -s /bin/sh $user|warning: no ForceCommand runs the menu
ssh: bash before the ForceCommand|usermod -s /bin/bash $user; printf 'Match User $user\n    ForceCommand $bin/ruxmenu-run --confined\n' >>/etc/ssh/sshd_config|warning: /bin/bash runs the ForceCommand after reading
EOF

# A Match block that gives this user alone what the others may not have.
if [ "$sshd" = yes ]; then
    clean
    printf 'Match User %s\n    PermitUserRC yes\nMatch User nobody\n    PermitTTY no\n' "$user" >>/etc/ssh/sshd_config
    check "ssh: the user's own Match block counts, another user's does not" 1 "warning: PermitUserRC yes"
    ! grep -q PermitTTY "$work/out" || fail "another user's setting told: $(cat "$work/out")"
fi

# Debian's own service file reads the user's file.
if grep -qs '^[^#]*pam_env.so.*user_readenv=1' "$work/machine-pam.d/sshd"; then
    clean
    rm -rf "$work/pam.d"/*
    cp -a "$work/machine-pam.d/." /etc/pam.d/
    line=$(grep -n '^[^#]*pam_env.so.*user_readenv=1' /etc/pam.d/sshd | head -n 1 | cut -d: -f1)
    check "this machine's own /etc/pam.d/sshd" 1 "/etc/pam.d/sshd:$line: warning: pam_env reads"
fi

# Where sshd is missing, the rest is checked and a note says so.
clean
if [ -e /usr/sbin/sshd ]; then
    : >"$work/no-sshd"
    mount --bind "$work/no-sshd" /usr/sbin/sshd || skip "cannot hide sshd"
fi
check "no sshd: a note, and nothing found" 0 "sshd: note: not installed"
umount /usr/sbin/sshd 2>/dev/null

start_case "the check needs root, and a user that exists"
setpriv --reuid=nobody --regid=nogroup --clear-groups "$bin/ruxmenu-run" --check-login "$user" >"$work/out" 2>&1
[ $? -eq 2 ] || fail "not root: $(cat "$work/out")"
grep -qF "needs root" "$work/out" || fail "no message: $(cat "$work/out")"
"$bin/ruxmenu-run" --check-login "no-such-$user" >"$work/out" 2>&1
[ $? -eq 2 ] || fail "no such user: $(cat "$work/out")"
grep -qF "no such user no-such-$user" "$work/out" || fail "no message: $(cat "$work/out")"

echo "$cases cases, $failures failures"
[ "$failures" -eq 0 ]
