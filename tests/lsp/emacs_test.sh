# Emacs in batch with eglot as a real client of the language server:
# editors/emacs/takeoff-deck.el opens a deck with slips
# (tests/lsp/emacs_client.el). Skipped (77) where eglot is missing.
#   sh emacs_test.sh EMACS TAKEOFF SOURCE_DIR
emacs=$1 takeoff=$2 src=$(cd "$3" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! HOME=$tmp "$emacs" --batch -q --eval "(require 'eglot)" >/dev/null 2>&1; then
  echo "skipped: eglot was not found (built into Emacs 29; Debian: elpa-eglot before)"
  exit 77
fi
cp "$src/tests/lsp/slips.deck" "$tmp/slips.deck"
status=0
(cd "$tmp" && HOME=$tmp TAKEOFF=$takeoff DECK=$tmp/slips.deck SRC=$src \
  timeout 90 "$emacs" --batch -q -l "$src/tests/lsp/emacs_client.el") </dev/null >"$tmp/out" 2>&1 ||
  status=$?
grep -v '^Loading ' "$tmp/out"
exit "$status"
