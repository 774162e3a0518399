#!/usr/bin/env bash
# bench/progress.sh [N]: what the progress of long work costs. The same COUNT FOR
# over N records (default 8,000,000; the file of bench/compare.sh) runs in kova
# as a filter, where no progress is kept, and in a real terminal (tmux, 80 x 25),
# where the percentage is shown from half a second on, four times a second. The
# terminal time runs from the Enter that starts the command to its answer on the
# screen, polled every 10 ms. RUNS (default 3) runs each; the medians are shown.
#
# `make progress-bench N=...` builds the release kova and the tool and runs this.
# Speed only: nothing in `make test` runs this.
. "$(dirname "$0")/common.sh"

N=${1:-8000000}
require "" "$KOVA" "$TOOL" tmux mawk
work=$(scratch_dir progress) || exit 2
session=kova-progress-$$
trap 'tmux kill-session -t "$session" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 2
echo "making $N records in $work ..." >&2
"$TOOL" make "$N" . > /dev/null || exit 2
rm -f big.csv
command="COUNT FOR (QTY*2+QTY*3+QTY*4+QTY*5+QTY*6+QTY*7+QTY*8+QTY*9+PRICE*2<0)"

now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

stream_run() {
  local start end
  start=$(now_ms)
  printf 'USE BIG\n%s\n' "$command" | "$KOVA" > stream.out
  end=$(now_ms)
  echo $((end - start))
}

# One command typed into kova in tmux; the time until its answer shows. Also
# notes whether the percentage was seen on the way.
terminal_run() {
  local start end screen seen=no
  tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" "$KOVA"
  until tmux capture-pane -p -t "$session" | grep -q "Vornetic presents"; do sleep 0.05; done
  tmux send-keys -t "$session" x
  until tmux capture-pane -p -t "$session" | grep -q "No file in use"; do sleep 0.05; done
  tmux send-keys -t "$session" "USE BIG" Enter
  until tmux capture-pane -p -t "$session" | grep -q "FilePos:1"; do sleep 0.05; done
  tmux send-keys -t "$session" "$command"
  sleep 0.2
  start=$(now_ms)
  tmux send-keys -t "$session" Enter
  while :; do
    screen=$(tmux capture-pane -p -t "$session")
    case $screen in *"% of the records read"*) seen=yes ;; esac
    case $screen in *" records."*) break ;; esac
    sleep 0.01
  done
  end=$(now_ms)
  tmux kill-session -t "$session"
  echo "$((end - start)) $seen"
}

stream_run > /dev/null  # the file into the page cache
stream=(); terminal=(); shown=yes
for _ in $(seq "$RUNS"); do
  stream+=("$(stream_run)")
  read -r ms seen < <(terminal_run)
  terminal+=("$ms")
  [ "$seen" = yes ] || shown=no
done
s=$(printf '%s\n' "${stream[@]}" | median)
t=$(printf '%s\n' "${terminal[@]}" | median)
printf '%s on %s records (median of %s)\n' "$command" "$N" "$RUNS"
printf '  filter, no progress:        %6d ms   (%s)\n' "$s" "$(cat stream.out)"
printf '  terminal, progress shown:   %6d ms   (percentage seen in every run: %s)\n' "$t" "$shown"
mawk -v s="$s" -v t="$t" 'BEGIN {printf "  terminal / filter:          %6.3f\n", t / s}'
