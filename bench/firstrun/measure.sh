#!/usr/bin/env bash
# bench/firstrun/measure.sh WORKDIR [MINBASE.tar.gz]: times the README's first command,
# `scripts/run samples/torus.dxf`, on a fresh Debian 12 system until the viewer's window is on
# the screen, and prints where the time went (package lists, download, install, configure,
# build, start of the program).
#
# The fresh system is a `debootstrap --variant=minbase bookworm` root in WORKDIR/root, made
# anew (or unpacked from MINBASE.tar.gz, a tarball of such a root, to save the debootstrap),
# with the repository's files (as in the work tree, tracked files only) copied to /src in it.
# The display is an Xvfb server started here, outside the root; its socket folder
# /tmp/.X11-unix is bound into the root, and DISPLAY names it. The window counts as shown
# when xdotool finds a visible (mapped) window whose title begins with Polyvane; the
# program's own POLYVANE_TIMINGS=1 lines (model read, first frame shown) are in the log too.
# On a machine shared with other work the wall-clock times grow with its load; the processor
# time of the install and the build, printed at the end, does not.
# Needs root (chroot, mount) and the network for apt-get. The log, each line stamped with the
# seconds since the start, is WORKDIR/firstrun.log.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:?usage: bench/firstrun/measure.sh WORKDIR [MINBASE.tar.gz]}
tarball=${2:-}
[ "$(id -u)" -eq 0 ] || { echo "needs root (chroot, mount)" >&2; exit 2; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
  { echo "needs Xvfb and xdotool (packages xvfb, xdotool)" >&2; exit 2; }

mkdir -p "$work"
work=$(cd "$work" && pwd)
root=$work/root
log=$work/firstrun.log
[ ! -e "$root" ] || { echo "$root exists: remove it first" >&2; exit 2; }
mkdir "$root"
if [ -n "$tarball" ]; then
  tar -C "$root" -xzf "$tarball"
else
  command -v debootstrap >/dev/null || { echo "needs debootstrap" >&2; exit 2; }
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
fi
mkdir "$root/src"
git -C "$repo" ls-files -z | tar -C "$repo" --null -T - -cf - | tar -C "$root/src" -xf -
cp /etc/resolv.conf "$root/etc/resolv.conf"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
mounts=()
viewer=""
cleanup() {
  [ -z "$viewer" ] || kill "$viewer" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" || true; done
}
trap cleanup EXIT
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mounts+=("$root/tmp/.X11-unix")
mount -t proc proc "$root/proc" && mounts+=("$root/proc")
mount -t sysfs sysfs "$root/sys" && mounts+=("$root/sys")
mount --bind /dev "$root/dev" && mounts+=("$root/dev")
mount --bind /dev/pts "$root/dev/pts" && mounts+=("$root/dev/pts")
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores" | tee "$log"
# Seconds since the start, to a tenth.
now() { local us=$((${EPOCHREALTIME/./} - start)); printf '%d.%d' $((us / 1000000)) $((us / 100000 % 10)); }
start=${EPOCHREALTIME/./}
stamp() { while IFS= read -r line; do printf '%7s %s\n' "$(now)" "$line"; done; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a - b }'; }
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  DISPLAY="$display" POLYVANE_TIMINGS=1 \
  bash -c 'cd /src && exec scripts/run samples/torus.dxf' > >(stamp >>"$log") 2>&1 &
viewer=$!

shown=""
while kill -0 "$viewer" 2>/dev/null; do
  if DISPLAY=$display xdotool search --onlyvisible --name '^Polyvane' >/dev/null 2>&1; then
    shown=$(now)
    # The processor time of everything before the program (apt-get, dpkg, cmake, the
    # compilers): the script became the program by exec, and a process's children's times
    # are added to it when they end.
    read -r -a stat <"/proc/$viewer/stat"
    cpu=$(((stat[15] + stat[16]) / $(getconf CLK_TCK)))
    break
  fi
  sleep 0.2
done
sleep 2 # the program's timing lines after the window shows
kill "$viewer" 2>/dev/null || true
wait "$viewer" 2>/dev/null || true
viewer=""
sleep 0.5
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$log"
[ -n "$shown" ] || { echo "the window never showed; see $log" >&2; exit 1; }
printf '%7.1f window shown (xdotool: visible)\n' "$shown" | tee -a "$log"

# The phases, from the stamped log: each ends at the stamp of the line that closes it.
at() { grep -m1 -E "$1" "$log" | awk '{print $1}'; }
last() { grep -E "$1" "$log" | tail -1 | awk '{print $1}'; }
lists=$(at '^ *[0-9.]+ Reading package lists')
need=$(at 'Need to get')
fetched=$(awk '/Need to get/ { need = 1 } need && /Fetched .* in / { print $1; exit }' "$log")
installed=$(last 'Setting up|Processing triggers')
configured=$(at 'Build files have been written')
built=$(at 'Linking CXX executable src/app/polyvane$')
frame=$(at 'first frame shown')
{
  echo
  grep -m1 'Need to get' "$log" | cut -c9-
  awk '/Need to get/ { need = 1 } need && /Fetched .* in / { print; exit }' "$log" | cut -c9-
  printf 'phase                                  ends at   takes\n'
  printf 'apt-get update                         %6.1f s  %6.1f s\n' "$lists" "$lists"
  printf 'working out what to install            %6.1f s  %6.1f s\n' "$need" "$(minus "$need" "$lists")"
  printf 'download of the packages               %6.1f s  %6.1f s\n' "$fetched" "$(minus "$fetched" "$need")"
  printf 'unpacking and setting up               %6.1f s  %6.1f s\n' "$installed" "$(minus "$installed" "$fetched")"
  printf 'cmake configure                        %6.1f s  %6.1f s\n' "$configured" "$(minus "$configured" "$installed")"
  printf 'build of polyvane                      %6.1f s  %6.1f s\n' "$built" "$(minus "$built" "$configured")"
  printf 'start until the window is shown        %6.1f s  %6.1f s\n' "$shown" "$(minus "$shown" "$built")"
  [ -z "$frame" ] || printf '(the program: first frame shown at %s s)\n' "$frame"
  printf 'processor time of the install and the build: %d s (%d min %02d s)\n' "$cpu" \
    $((cpu / 60)) $((cpu % 60))
} | tee -a "$log"
