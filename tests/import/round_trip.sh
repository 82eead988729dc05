#!/usr/bin/env bash
# Deck, export, import, on generated clean decks with comment and skip
# cards: the imported deck's quantities report is the original's byte for
# byte but for the date and time, and so is its listing.
#   round_trip.sh TAKEOFF SOURCE_DIR COUNT
set -euo pipefail
takeoff=$(realpath "$1") src=$(realpath "$2") count=${3:-1000}
command -v python3 >/dev/null || { echo "round_trip: skipped: python3 (for tools/gen-corpus) not found"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/takeoff-round-trip-XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$src/tools/gen-corpus" --clean --skips --seed 24 --count "$count" "$work/decks"
cp "$src"/examples/*.deck "$work/decks/"
clock='s/[0-9][0-9]-[A-Z][A-Z][A-Z]-[0-9][0-9]/dd-mmm-yy/; s/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/hh:mm:ss/'
failed=0 with=0 decks=0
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
  grep -q '^[CK]' a.deck && with=$((with + 1))
  if ! cmp -s a.tbl b.tbl; then
    echo "round_trip: $(basename "$deck"): the listings differ"
    failed=$((failed + 1))
  fi
done
echo "round_trip: $decks clean decks ($with with comment or skip cards), every listing compared, $failed differ"
[ "$decks" -ge $((count / 2)) ] || { echo "round_trip: too few clean decks"; exit 1; }
[ "$with" -ge $((decks / 4)) ] || { echo "round_trip: too few decks with comment or skip cards"; exit 1; }
[ "$failed" -eq 0 ]
