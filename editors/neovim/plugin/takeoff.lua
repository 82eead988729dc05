-- Takeoff decks in Neovim: the filetype of *.deck and *.dck files and the
-- language server (takeoff --lsp) for them. Neovim 0.7 starts the client
-- with vim.lsp.start_client and attaches it to each buffer; 0.8 and later
-- use vim.lsp.start, which does both and reuses a client per folder.
--
-- Settings (before the first deck is opened):
--   vim.g.takeoff_command = '/path/to/takeoff'   -- default: takeoff on PATH
--   vim.g.takeoff_no_warn = { 'tab', 'number-justify' }  -- or 'all'
if vim.g.loaded_takeoff then
  return
end
vim.g.loaded_takeoff = true

local group = vim.api.nvim_create_augroup('takeoff', { clear = true })

vim.api.nvim_create_autocmd({ 'BufRead', 'BufNewFile' }, {
  group = group,
  pattern = { '*.deck', '*.dck' },
  callback = function() vim.bo.filetype = 'takeoff-deck' end,
})

local client_id = nil

local function config(buf)
  local name = vim.api.nvim_buf_get_name(buf)
  return {
    name = 'takeoff',
    cmd = { vim.g.takeoff_command or 'takeoff', '--lsp' },
    root_dir = vim.fn.fnamemodify(name, ':p:h'),
    init_options = { noWarn = vim.g.takeoff_no_warn or {} },
  }
end

vim.api.nvim_create_autocmd('FileType', {
  group = group,
  pattern = 'takeoff-deck',
  callback = function(args)
    -- A card is 80 columns wide: tabs are blanks, nothing wraps.
    vim.bo[args.buf].expandtab = true
    vim.wo.wrap = false
    vim.wo.colorcolumn = '73,81'
    if vim.lsp.start then
      vim.lsp.start(config(args.buf), { bufnr = args.buf })
    else
      if client_id == nil or vim.lsp.get_client_by_id(client_id) == nil then
        client_id = vim.lsp.start_client(config(args.buf))
      end
      if client_id then vim.lsp.buf_attach_client(args.buf, client_id) end
    end
  end,
})
