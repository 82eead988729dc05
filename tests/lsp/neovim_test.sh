# Neovim, headless, as a real client of the language server: the plugin of
# editors/neovim opens a deck with slips (tests/lsp/neovim_client.lua).
#   sh neovim_test.sh NVIM TAKEOFF SOURCE_DIR
nvim=$1 takeoff=$2 src=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$src/tests/lsp/slips.deck" "$tmp/slips.deck"
HOME=$tmp XDG_CONFIG_HOME=$tmp XDG_DATA_HOME=$tmp XDG_STATE_HOME=$tmp XDG_CACHE_HOME=$tmp \
  TAKEOFF=$takeoff DECK=$tmp/slips.deck timeout 90 "$nvim" --headless --clean \
  --cmd "set runtimepath^=$src/editors/neovim" \
  -c "luafile $src/tests/lsp/neovim_client.lua" </dev/null
