#!/usr/bin/env bash
# Runs one fuzz target for SECONDS over its corpus and fails on any finding.
# Usage: fuzz/run_fuzzer.sh TARGET_BINARY CORPUS_DIR SECONDS
# New inputs go to a scratch directory: the corpus in the repository changes only by hand.
# A finding is kept in $TARN_FUZZ_FINDINGS (default: findings/ beside the binary) and its
# name printed; add it to the corpus once it is fixed. The two summary lines (executions,
# coverage, what the runs reached) are also appended to $TARN_FUZZ_SUMMARY when it is set.
set -uo pipefail
bin=$1
corpus=$2
seconds=$3
name=$(basename "$bin")
findings=${TARN_FUZZ_FINDINGS:-$(dirname "$bin")/findings}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/new"

# A dictionary of the input's words, when the target has one (fuzz/TARGET.dict).
dict=()
if [ -f "$(dirname "$corpus")/../$name.dict" ]; then
    dict=(-dict="$(dirname "$corpus")/../$name.dict")
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$bin" "${dict[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/new" "$corpus" >"$work/log" 2>&1
status=$?

done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$work/log" | tail -n1)
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n1)
{
    echo "$name: ${runs:-?} runs in ${seconds} s; ${done_line:-no summary}"
    grep -E ' reached:' "$work/log" | tail -n1
} | tee -a "${TARN_FUZZ_SUMMARY:-/dev/null}"

artifacts=$(find "$work" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'slow-unit-*' \) | sort)
if [ "$status" -ne 0 ] || [ -n "$artifacts" ]; then
    echo "--- $name failed (status $status); the end of its log:"
    tail -n 60 "$work/log"
    if [ -n "$artifacts" ]; then
        mkdir -p "$findings/$name"
        for a in $artifacts; do
            cp "$a" "$findings/$name/"
            echo "finding kept: $findings/$name/$(basename "$a")"
        done
    fi
    exit 1
fi
