#!/usr/bin/env bash
# Checks that the server's rooms include one way: the orbit library knows
# nothing of the answers, the server, the protocol or the client; the
# answers know nothing of the server; nothing under sim/ includes the
# client's rooms. Prints every include that breaks a rule, and fails then.
set -euo pipefail
cd "$(dirname "$0")/.."
broken=0
# Prints the includes of the files under room that name one of the rooms given.
check() {
  local room=$1
  shift
  local pattern
  pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($(IFS='|'; echo "$*"))/"
  if grep -rnE "$pattern" "$room" --include='*.cc' --include='*.h' --include='*.in'; then
    echo "^ $room may not include $*" >&2
    broken=1
  fi
}
check sim/orbit sim/answers sim/server protocol term link console
check sim/answers sim/server term link console
check sim term link console
[ "$broken" -eq 0 ] && echo "include rules hold: sim/orbit -> text; sim/answers -> sim/orbit, protocol; sim/server -> sim/answers"
exit "$broken"
