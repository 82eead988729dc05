-- Neovim as the language server's client, headless: it opens a deck with
-- slips through the plugin of editors/neovim, and must show the check's
-- diagnostics at their lines and columns, and a hover. Exits Neovim with
-- status 0 when all holds, 1 with the reasons on standard error.
local takeoff, deck = vim.env.TAKEOFF, vim.env.DECK
local faults = {}
local function fault(text) table.insert(faults, text) end

vim.g.takeoff_command = takeoff
vim.cmd('edit ' .. vim.fn.fnameescape(deck))
local buf = vim.api.nvim_get_current_buf()
if vim.bo.filetype ~= 'takeoff-deck' then fault('filetype is ' .. vim.bo.filetype) end

-- The check's own diagnostics of the file.
local want = {}
for _, line in ipairs(vim.fn.systemlist({ takeoff, '--check', '--format=json', deck })) do
  table.insert(want, vim.fn.json_decode(line))
end

local ok = vim.wait(20000, function() return #vim.diagnostic.get(buf) >= #want end, 50)
if not ok then fault('no diagnostics came') end
local got = vim.diagnostic.get(buf)
table.sort(got, function(a, b)
  if a.lnum ~= b.lnum then return a.lnum < b.lnum end
  return a.col < b.col
end)
table.sort(want, function(a, b)
  if a.line ~= b.line then return a.line < b.line end
  return a.column < b.column
end)
if #got ~= #want then fault(('%d diagnostics shown, the check has %d'):format(#got, #want)) end
for i = 1, math.min(#got, #want) do
  local g, w = got[i], want[i]
  local sev = w.severity == 'error' and vim.diagnostic.severity.ERROR or vim.diagnostic.severity.WARN
  -- Neovim holds a diagnostic's columns as byte indices, end exclusive.
  local endCol = w.endColumn
  if g.lnum ~= w.line - 1 or g.col ~= w.column - 1 or g.end_col ~= endCol or g.severity ~= sev
      or g.message ~= w.message then
    fault(('shown %d:%d-%d %s, the check has %d:%d-%d %s'):format(
      g.lnum + 1, g.col + 1, g.end_col, g.message, w.line, w.column, w.endColumn, w.message))
  end
  local code = g.code or (g.user_data and g.user_data.lsp and g.user_data.lsp.code)
  if code ~= (w.rule ~= vim.NIL and w.rule or w.error) then fault('code ' .. tostring(code)) end
end

-- A hover over D1 of the bar card on line 3.
local params = { textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = 2, character = 27 } }
local replies = vim.lsp.buf_request_sync(buf, 'textDocument/hover', params, 10000) or {}
local shown = nil
for _, r in pairs(replies) do
  if r.result and r.result.contents then shown = r.result.contents.value end
end
if not shown or not shown:find('**D1**, columns 26-31: 13 ft 4 1/2 in', 1, true) then
  fault('hover: ' .. tostring(shown))
end

if #faults > 0 then
  io.stderr:write(table.concat(faults, '\n') .. '\n')
  vim.cmd('cquit 1')
else
  io.stdout:write(('%d diagnostics and the hover as the check and the model give them\n'):format(#got))
  vim.cmd('qall!')
end
