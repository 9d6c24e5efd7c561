#!/usr/bin/env bash
# Builds one fuzz target (clang-14, libFuzzer + ASan + UBSan) and fuzzes it for SECONDS.
#   fuzz/run.sh TARGET SECONDS [JOBS]     e.g. fuzz/run.sh engine 600
# Targets: engine (the engine's operations), loader (arbitrary bytes as a wav, aiff, flac, ogg or
# mp3 file through the decoder process's decode path), settings (the two settings files),
# session (a session file read, fitted to a wave, written back and kept in the store).
# The corpus lives in fuzz/corpus/TARGET (new finds are added there; minimise with
# fuzz/run.sh TARGET minimise). Crash files land in build-fuzz/findings/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."

TARGET=${1:?usage: fuzz/run.sh TARGET SECONDS [JOBS] | fuzz/run.sh TARGET minimise}
SECONDS_OR_MODE=${2:?usage: fuzz/run.sh TARGET SECONDS [JOBS]}
JOBS=${3:-1}
BUILD_DIR=${VELMAR_FUZZ_BUILD_DIR:-build-fuzz}

command -v clang++-14 >/dev/null || { echo "clang++-14 is needed (apt-get install clang-14)" >&2; exit 2; }
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S fuzz -B "$BUILD_DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
fi
cmake --build "$BUILD_DIR" --target "$TARGET"

# A file of each audio format needs more room than the engine's operations (a Vorbis header
# alone is about 3 KB).
case "$TARGET" in
  loader) MAX_LEN=16384 ;;
  # A session with many loops (and the damage of many) takes room too.
  session) MAX_LEN=16384 ;;
  *) MAX_LEN=4096 ;;
esac

CORPUS=fuzz/corpus/$TARGET
FINDINGS=$BUILD_DIR/findings/$TARGET
WORK=$BUILD_DIR/work/$TARGET
mkdir -p "$CORPUS" "$FINDINGS" "$WORK/corpus"

if [ "$SECONDS_OR_MODE" = minimise ]; then
  # Named inputs (hand-made seeds, mended findings) stay as they are; of the others (named by
  # their hash) and the work corpus, a small set is added that covers every further edge.
  MINIMISED=$BUILD_DIR/minimised/$TARGET
  rm -rf "$MINIMISED" && mkdir -p "$MINIMISED"
  find "$CORPUS" -maxdepth 1 -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' -exec cp {} "$MINIMISED"/ \;
  "$BUILD_DIR/$TARGET" -set_cover_merge=1 -use_counters=0 -max_len="$MAX_LEN" "$MINIMISED" "$CORPUS" "$WORK/corpus"
  rm -f "$CORPUS"/* && cp "$MINIMISED"/* "$CORPUS"/
  exit 0
fi

# New inputs go to a work corpus beside the committed one, so a run never floods it; with
# JOBS > 1 each job logs to $WORK/fuzz-N.log.
cd "$WORK"
PARALLEL=()
[ "$JOBS" -gt 1 ] && PARALLEL=(-jobs="$JOBS" -workers="$JOBS")
exec "../../$TARGET" -max_total_time="$SECONDS_OR_MODE" -timeout=30 -rss_limit_mb=2048 \
  -max_len="$MAX_LEN" -len_control=0 -print_final_stats=1 "${PARALLEL[@]}" \
  -artifact_prefix="../../findings/$TARGET/" corpus "../../../$CORPUS"
