#!/usr/bin/env bash
# Deck, export, import, on generated clean decks: the imported deck's
# quantities report is the original's byte for byte but for the date and
# time, and so is its listing where the deck has no card the export does not
# carry (comments).
#   round_trip.sh TAKEOFF SOURCE_DIR COUNT
set -euo pipefail
takeoff=$(realpath "$1") src=$(realpath "$2") count=${3:-1000}
command -v python3 >/dev/null || { echo "round_trip: skipped: python3 (for tools/gen-corpus) not found"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/takeoff-round-trip-XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$src/tools/gen-corpus" --clean --seed 24 --count "$count" "$work/decks"
cp "$src"/examples/*.deck "$work/decks/"
clock='s/[0-9][0-9]-[A-Z][A-Z][A-Z]-[0-9][0-9]/dd-mmm-yy/; s/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/hh:mm:ss/'
failed=0 listed=0 decks=0
cd "$work"
for deck in decks/*.deck; do
  rm -f a.* b.*
  cp "$deck" a.deck
  printf 'a.deck\na.qty\na.tbl\n' | "$takeoff" --csv=a.csv >/dev/null 2>&1 || true
  # A deck with card errors does not come back whole: its refused cards are
  # in no table.
  if ! "$takeoff" --check --no-warn=all a.deck >/dev/null 2>&1; then continue; fi
  decks=$((decks + 1))
  if ! "$takeoff" --import=a.csv -o b.deck 2>import.err; then
    echo "round_trip: $(basename "$deck"): the import failed: $(head -1 import.err)"
    failed=$((failed + 1))
    continue
  fi
  printf 'b.deck\nb.qty\nb.tbl\n' | "$takeoff" >/dev/null 2>&1 || true
  if ! cmp -s <(sed "$clock" a.qty) <(sed "$clock" b.qty); then
    echo "round_trip: $(basename "$deck"): the quantities reports differ"
    failed=$((failed + 1))
    continue
  fi
  if ! grep -q '^C' a.deck; then
    listed=$((listed + 1))
    if ! cmp -s a.tbl b.tbl; then
      echo "round_trip: $(basename "$deck"): the listings differ"
      failed=$((failed + 1))
    fi
  fi
done
echo "round_trip: $decks clean decks, $listed listings compared, $failed differ"
[ "$decks" -ge $((count / 2)) ] || { echo "round_trip: too few clean decks"; exit 1; }
[ "$failed" -eq 0 ]
