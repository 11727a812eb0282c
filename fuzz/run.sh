#!/usr/bin/env bash
# Runs one fuzz target: fuzz/run.sh <dxf_reader|mesh_reader|text_convert> [seconds] [more libFuzzer flags]
# Builds the targets in build-fuzz (clang) when needed. The growing corpus stays in
# build-fuzz/corpus/<target> (or $POLYVANE_FUZZ_CORPUS), crashing inputs land in
# build-fuzz/artifacts/<target>/; copy each one that shows a fault into fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: fuzz/run.sh <dxf_reader|mesh_reader|text_convert> [seconds] [libFuzzer flags]}
seconds=${2:-600}
shift $(($# < 2 ? $# : 2))
dir=${POLYVANE_FUZZ_BUILD:-build-fuzz}
if [ ! -f "$dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPOLYVANE_FUZZ=ON -DPOLYVANE_BUILD_APP=OFF -DPOLYVANE_BUILD_TESTS=OFF
fi
cmake --build "$dir" -j2 --target "${target}_fuzzer"
corpus=${POLYVANE_FUZZ_CORPUS:-$dir/corpus/$target}
mkdir -p "$corpus" "$dir/artifacts/$target"
case $target in
  dxf_reader) dict=fuzz/dxf.dict; seeds=(fuzz/seeds/dxf_reader samples); max_len=16384 ;;
  mesh_reader) dict=fuzz/mesh.dict; seeds=(fuzz/seeds/mesh_reader); max_len=32768 ;;
  text_convert) dict=fuzz/text.dict; seeds=(fuzz/seeds/text_convert); max_len=16384 ;;
  *) echo "unknown target: $target" >&2; exit 2 ;;
esac
exec "$dir/fuzz/${target}_fuzzer" "$corpus" "${seeds[@]}" fuzz/regressions/"$target" \
  -dict="$dict" -max_len="$max_len" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$dir/artifacts/$target/" -print_final_stats=1 "$@"
