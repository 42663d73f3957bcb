#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan), writes their seed corpora with
# the project's own save functions and runs each target for a bounded time.
#   scripts/fuzz.sh                    every target for 6 s (CI)
#   scripts/fuzz.sh 600                every target for 10 minutes
#   scripts/fuzz.sh 3600 fuzz_reply_parser [more libFuzzer flags, e.g. -jobs=8 -workers=8]
# The corpus each target grows stays in build-fuzzers/corpus/<target> between runs;
# an input that breaks a target is kept in build-fuzzers/artifacts/<target>/ and
# the script fails. Replay one with: build-fuzzers/<target> <file>
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-6}
only=${2:-}
shift $(($# > 2 ? 2 : $#))
build=${FUZZ_BUILD:-build-fuzzers}

# FUZZ_NO_SETUP=1 skips the package check (a machine set up already).
[ "${FUZZ_NO_SETUP:-0}" = 1 ] || scripts/setup.sh
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzzers

seeds="$build/seeds"
rm -rf "$seeds"
"$build/fuzz_seeds" "$seeds"

# Longest input worth trying per target: a little over the largest file of its kind.
max_len() {
  case "$1" in
    fuzz_all_presets_file) echo 36000 ;;
    fuzz_preset_file) echo 6000 ;;
    fuzz_json_record) echo 60000 ;;
    fuzz_byte_archive) echo 70000 ;;
    *) echo 4096 ;;
  esac
}

targets=(fuzz_reply_parser fuzz_preset_file fuzz_all_presets_file fuzz_output_map_file fuzz_mode_file
  fuzz_byte_archive fuzz_json_record fuzz_firmware_file fuzz_grid_text fuzz_gbk)
# Words worth trying, per target.
dict_of() {
  case "$1" in
    fuzz_preset_file | fuzz_all_presets_file | fuzz_output_map_file | fuzz_mode_file) echo fuzz/preset-files.dict ;;
    *) echo "" ;;
  esac
}

failed=()
for t in "${targets[@]}"; do
  if [ -n "$only" ] && [ "$t" != "$only" ]; then
    continue
  fi
  corpus="$build/corpus/$t"
  artifacts="$build/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  echo "== $t (${seconds}s)"
  dict=$(dict_of "$t")
  extra=()
  if [ -n "$dict" ]; then
    extra+=("-dict=$dict")
  fi
  # ASan's leak check stays on; UBSan stops at the first report.
  if ! UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp" \
    "$build/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len="$(max_len "$t")" \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "${extra[@]}" "$@" "$corpus" "$seeds/$t" \
      >"$build/$t.log" 2>&1; then
    failed+=("$t")
    tail -n 40 "$build/$t.log"
  else
    grep -E '^stat::number_of_executed_units|^Done ' "$build/$t.log" | tr '\n' ' '
    echo
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $build/artifacts/)"
  exit 1
fi
echo "every fuzz target ran clean"
