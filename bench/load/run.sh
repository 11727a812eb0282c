#!/usr/bin/env bash
# Load benchmark: `polyvane --info FILE` against `assimp info FILE -r` on closed
# tori of 100k and 1M 3DFACE triangles (CRLF line ends), made by tools/dxfgen.
#
#   bench/load/run.sh [POLYVANE_BINARY]      default: build/src/app/polyvane
#   bench/load/run.sh --assimp-only          time assimp alone
#
# Environment: FACES ("100000 1000000"), RUNS (5), WARMUP (1), WORKDIR (a
# temporary folder, removed at exit; when set, the models are kept there and
# reused).
#
# Times are medians of hyperfine runs (both commands in one hyperfine call per
# model); peak memory is the maximum resident set size that /usr/bin/time -v
# reports for one further run of each.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
gen="$repo/tools/dxfgen/dxfgen.py"

polyvane=""
if [ "${1:-}" = "--assimp-only" ]; then
  shift
else
  polyvane=${1:-$repo/build/src/app/polyvane}
  if [ ! -x "$polyvane" ]; then
    echo "run.sh: no polyvane binary at $polyvane (pass its path as the first argument)" >&2
    exit 2
  fi
  polyvane=$(cd "$(dirname "$polyvane")" && pwd)/$(basename "$polyvane")
fi

faces_list=${FACES:-"100000 1000000"}
runs=${RUNS:-5}
warmup=${WARMUP:-1}

# Tools from Debian packages, installed when missing.
need=()
command -v assimp >/dev/null || need+=(assimp-utils)
command -v hyperfine >/dev/null || need+=(hyperfine)
[ -x /usr/bin/time ] || need+=(time)
command -v python3 >/dev/null || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${need[*]}" >&2
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${need[@]}"
fi

if [ -n "${WORKDIR:-}" ]; then
  work=$WORKDIR
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/polyvane-bench-load.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi

# The viewer's --info needs no window; keep Qt off any display.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

peak_kb() { # command... -> peak RSS in KiB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'
}

echo "polyvane: ${polyvane:-(not run)}"
echo "assimp:   $(command -v assimp) ($(dpkg-query -W -f='${Version}' assimp-utils 2>/dev/null || echo '?'))"
echo "machine:  $(nproc) cores, $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)," \
  "$(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo)"
echo "runs:     $runs (warmup $warmup)"
echo "load:     $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min; other work on the machine skews the times)"
echo

# A tiny model gives each program's fixed memory (libraries, start-up).
cube="$work/cube.dxf"
python3 "$gen" cube -o "$cube" 2>/dev/null
base_a=$(peak_kb assimp info "$cube" -r)
base_p=""
[ -z "$polyvane" ] || base_p=$(peak_kb "$polyvane" --info "$cube")

summary="$work/summary.txt"
: >"$summary"
for n in $faces_list; do
  model="$work/torus-$n.dxf"
  if [ ! -s "$model" ]; then
    python3 "$gen" torus --faces "$n" --eol crlf -o "$model"
  fi
  echo "== $n 3DFACEs: $model ($(du -m "$model" | cut -f1) MB)"

  # Both programs must read the whole model before their times mean anything.
  got=$(assimp info "$model" -r | awk '/^Faces:/ {print $2}')
  if [ "$got" != "$n" ]; then
    echo "run.sh: assimp read $got faces of $n" >&2
    exit 1
  fi
  cmds=(-n assimp "assimp info '$model' -r")
  if [ -n "$polyvane" ]; then
    info=$("$polyvane" --info "$model")
    python3 - "$n" "$info" <<'EOF'
import json, sys
n, info = int(sys.argv[1]), json.loads(sys.argv[2])
if info.get("error") or info.get("faces") != n or info.get("points") != n // 2:
    sys.exit("run.sh: polyvane --info gave %s" % sys.argv[2])
EOF
    cmds=(-n polyvane "'$polyvane' --info '$model'" "${cmds[@]}")
  fi

  json="$work/hyperfine-$n.json"
  hyperfine --style basic --warmup "$warmup" --runs "$runs" --export-json "$json" "${cmds[@]}"

  peak_a=$(peak_kb assimp info "$model" -r)
  peak_p=""
  [ -z "$polyvane" ] || peak_p=$(peak_kb "$polyvane" --info "$model")
  python3 - "$n" "$json" "$peak_p" "$peak_a" "$base_p" "$base_a" >>"$summary" <<'EOF'
import json, sys
n = int(sys.argv[1])
res = {r["command"]: r for r in json.load(open(sys.argv[2]))["results"]}
peak = dict(zip(("polyvane", "assimp"), (int(v) * 1024 if v else None for v in sys.argv[3:5])))
base = dict(zip(("polyvane", "assimp"), (int(v) * 1024 if v else None for v in sys.argv[5:7])))
cpu = {k: r["user"] + r["system"] for k, r in res.items()}
for k in ("polyvane", "assimp"):
    if k in res:
        print("%8d  %-8s  %7.3f s  %7.3f s  %8.1f MB  %6.0f  %6.0f"
              % (n, k, res[k]["median"], cpu[k], peak[k] / 1e6, peak[k] / n, (peak[k] - base[k]) / n))
if "polyvane" in res:
    print("%8d  ratio polyvane / assimp: time %.3f, cpu %.3f, peak memory %.3f"
          % (n, res["polyvane"]["median"] / res["assimp"]["median"], cpu["polyvane"] / cpu["assimp"],
             peak["polyvane"] / peak["assimp"]))
EOF
  echo
done

echo "== summary"
printf '%8s  %-8s  %9s  %9s  %11s  %6s  %6s\n' faces program median cpu "peak RSS" B/face extra
cat "$summary"
echo "median: hyperfine wall-clock median; cpu: mean user + system time; MB = 10^6 bytes;"
echo "B/face: peak RSS / faces; extra: (peak RSS - peak RSS on the 6-face cube) / faces"
if [ -n "$polyvane" ]; then
  echo "targets at 1M 3DFACEs: time ratio <= 0.5, <= 250 B/face"
fi
