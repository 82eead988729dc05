// The takeoff language server as a VS Code extension: `takeoff --lsp` on
// standard input and output for every takeoff-deck document.
const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

let client;

function activate(context) {
  const settings = vscode.workspace.getConfiguration("takeoff");
  // No transport named: the client talks over the server's standard input
  // and output and adds no argument of its own.
  const server = { command: settings.get("command", "takeoff"), args: ["--lsp"] };
  client = new LanguageClient("takeoff", "Takeoff decks", { run: server, debug: server }, {
    documentSelector: [{ language: "takeoff-deck" }],
    initializationOptions: { noWarn: settings.get("noWarn", []) },
    synchronize: { configurationSection: "takeoff" },
  });
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
