# bench/common.sh: the start shared by bench/compare.sh and bench/progress.sh,
# sourced by them. Sets the shell up, RUNS (default 3), KOVA and TOOL (default the
# release build in build-bench), and gives the helpers below.
set -u
export LC_ALL=C

RUNS=${RUNS:-3}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KOVA=${KOVA:-$root/build-bench/kova}
TOOL=${TOOL:-$root/build-bench/compare_tool}

# require HINT PROGRAM...: exit 2, naming the first PROGRAM that cannot be run.
require() {
  local hint=$1 program; shift
  for program; do
    command -v "$program" > /dev/null || { echo "${0##*/}: $program is missing$hint" >&2; exit 2; }
  done
}
# scratch_dir NAME: a new scratch directory kova-NAME-... under WORK (or TMPDIR).
scratch_dir() { mktemp -d "${WORK:-${TMPDIR:-/tmp}}/kova-$1-XXXXXX"; }
# The median of the numbers on standard input, one a line.
median() { sort -g | mawk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
