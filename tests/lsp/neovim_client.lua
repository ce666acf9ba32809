-- Neovim's own LSP client against `orvelt-fmt --lsp`, run headless by the tests with the README's
-- configuration as its init.lua, which starts the server for Pascal buffers: in the directory
-- ORVELT_WORK it opens a.pas, notes the diagnostics, changes a line (an incremental change with
-- characters of two UTF-16 units before its words), formats the buffer and writes it; fixes all
-- of b.pas with the fix-all code action and writes it; formats line 3 of c.pas and writes it;
-- then stops the server. What it saw goes to results.txt, one note per line; an error ends it
-- with a non-zero status.
local dir = vim.env.ORVELT_WORK
local notes = {}
local function note(line)
  table.insert(notes, line)
end

local function run()
  local client = nil

  -- Opens a file: the configuration attaches the server to its buffer.
  local function open(name)
    vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/' .. name))
    assert(vim.wait(10000, function()
      client = vim.lsp.buf_get_clients(0)[vim.g.orvelt_fmt]
      return client ~= nil and client.initialized
    end, 10), 'the server did not start for ' .. name)
  end

  local function diagnostics_where(predicate, what)
    assert(vim.wait(10000, function()
      for _, diagnostic in ipairs(vim.diagnostic.get(0)) do
        if predicate(diagnostic) then
          return true
        end
      end
      return false
    end, 10), 'no diagnostic ' .. what)
    local all = vim.diagnostic.get(0)
    table.sort(all, function(x, y)
      return x.lnum < y.lnum or (x.lnum == y.lnum and x.col < y.col)
    end)
    return all
  end

  local function request(method, params)
    local responses = vim.lsp.buf_request_sync(0, method, params, 10000)
    assert(responses, 'no answer to ' .. method)
    for _, response in pairs(responses) do
      assert(not response.err, method .. ': ' .. vim.inspect(response.err))
      return response.result
    end
  end

  -- a.pas: diagnostics on open, then after a change; formatting; write.
  open('a.pas')
  for _, d in ipairs(diagnostics_where(function() return true end, 'on open')) do
    note(string.format('a.pas %d:%d %s %s', d.lnum + 1, d.col, d.source, d.message))
  end
  vim.api.nvim_buf_set_lines(0, 2, 2, true, { "  { \240\159\152\128 \195\169 } WRITELN('\240\159\152\128'); HALT" })
  for _, d in ipairs(diagnostics_where(function(d) return d.message:find("'HALT'") end,
      'after the change')) do
    if d.lnum == 2 then
      note(string.format('changed %d:%d %s', d.lnum + 1, d.col, d.message))
    end
  end
  vim.lsp.buf.formatting_sync(nil, 10000)
  vim.cmd('write')

  -- b.pas: the fix-all code action, applied as the client applies a workspace edit.
  open('b.pas')
  diagnostics_where(function() return true end, 'in b.pas')
  local params = vim.lsp.util.make_range_params()
  params.context = { diagnostics = {}, only = { 'source.fixAll' } }
  local actions = request('textDocument/codeAction', params)
  for _, action in ipairs(actions) do
    note('action ' .. action.kind .. ': ' .. action.title)
    vim.lsp.util.apply_workspace_edit(action.edit, 'utf-16')
  end
  vim.cmd('write')

  -- c.pas: only line 3 formatted.
  open('c.pas')
  local line = vim.api.nvim_buf_get_lines(0, 2, 3, true)[1]
  local range = vim.lsp.util.make_given_range_params({ 3, 0 }, { 3, #line })
  range.options = { tabSize = 2, insertSpaces = true }
  local edits = request('textDocument/rangeFormatting', range)
  note('range edits ' .. #edits)
  vim.lsp.util.apply_text_edits(edits, 0, 'utf-16')
  vim.cmd('write')

  vim.lsp.stop_client(client.id)
  assert(vim.wait(10000, function() return client.is_stopped() end, 10), 'the server did not stop')
  note('server stopped')
end

local ok, failure = pcall(run)
if not ok then
  note('error: ' .. tostring(failure))
end
vim.fn.writefile(notes, dir .. '/results.txt')
vim.cmd(ok and 'qall!' or 'cquit! 3')
