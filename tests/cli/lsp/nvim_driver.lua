-- Neovim's own language-server client on one file, headless: starts
-- quiventa-check --lsp with vim.lsp.start_client, waits for the
-- diagnostics, writes them (line:byte-column:code, from 1, as
-- vim.diagnostic.get gives them) to $DIAGNOSTICS, applies the fix-all
-- action with vim.lsp.util.apply_workspace_edit and saves the file.
-- $ENCODING (utf-8 or utf-16) is the one the client offers and uses.
local check = os.getenv("CHECK")
local out = os.getenv("DIAGNOSTICS")
local encoding = os.getenv("ENCODING")

local function fail(message)
  io.stderr:write("nvim driver: " .. message .. "\n")
  vim.cmd("cquit 3")
end

local published = 0
local capabilities = vim.lsp.protocol.make_client_capabilities()
capabilities.general = { positionEncodings = { encoding } }
local client_id = vim.lsp.start_client({
  name = "quiventa",
  cmd = { check, "--lsp" },
  root_dir = vim.fn.getcwd(),
  capabilities = capabilities,
  offset_encoding = encoding,
  handlers = {
    ["textDocument/publishDiagnostics"] = function(err, result, ctx, config)
      vim.lsp.diagnostic.on_publish_diagnostics(err, result, ctx, config)
      published = published + 1
    end,
  },
})
if not client_id then
  fail("the server did not start")
end
vim.lsp.buf_attach_client(0, client_id)
if not vim.wait(60000, function() return published > 0 end, 20) then
  fail("no diagnostics within 60 s")
end
local client = vim.lsp.get_client_by_id(client_id)
if client.server_capabilities.positionEncoding ~= encoding then
  fail("the server chose " .. tostring(client.server_capabilities.positionEncoding))
end

local lines = {}
for _, d in ipairs(vim.diagnostic.get(0)) do
  table.insert(lines, string.format("%d:%d:%s", d.lnum + 1, d.col + 1,
    d.user_data and d.user_data.lsp and d.user_data.lsp.code or "?"))
end
local f = io.open(out, "w")
f:write(table.concat(lines, "\n"), "\n")
f:close()

local last = vim.api.nvim_buf_line_count(0)
local response = client.request_sync("textDocument/codeAction", {
  textDocument = vim.lsp.util.make_text_document_params(0),
  range = { start = { line = 0, character = 0 }, ["end"] = { line = last, character = 0 } },
  context = { diagnostics = {}, only = { "source.fixAll.quiventa" } },
}, 30000, 0)
if not response or response.err then
  fail("no code actions: " .. vim.inspect(response))
end
for _, action in ipairs(response.result or {}) do
  if action.kind == "source.fixAll.quiventa" then
    vim.lsp.util.apply_workspace_edit(action.edit, client.offset_encoding)
  end
end
vim.cmd("silent write")
client.stop()
vim.wait(5000, function() return client.is_stopped() end, 20)
vim.cmd("qall!")
