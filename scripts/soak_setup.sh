# Sourced by the soak scripts (soak.sh, unplug.sh, kill_save.sh) after they set RUNS and
# JOBS to their defaults: reads [BUILD_DIR] [--runs N] [--jobs N], finds the programs the
# runs need (tarn-sim, tarn-frame and those $NEEDED names inside BUILD_DIR) and makes a
# scratch folder WORK that is removed at exit.
BUILD_DIR=build
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) RUNS=$2; shift 2 ;;
        --jobs) JOBS=$2; shift 2 ;;
        *) BUILD_DIR=$1; shift ;;
    esac
done
SIM="$PWD/$BUILD_DIR/src/sim/tarn-sim"
TOOL="$PWD/$BUILD_DIR/src/cli/tarn-frame"
needed=("$SIM" "$TOOL")
for n in ${NEEDED:-}; do
    needed+=("$PWD/$BUILD_DIR/$n")
done
for b in "${needed[@]}"; do
    [ -x "$b" ] || { echo "missing $b: build first (scripts/build.sh)" >&2; exit 2; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export SIM TOOL WORK
