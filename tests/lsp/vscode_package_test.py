"""The VS Code extension packages into a .vsix that names the server: npm
installs the locked packages in a copy of editors/vscode, @vscode/vsce packs
it, and the package holds the language, the client, and `takeoff --lsp`.

  python3 vscode_package_test.py SOURCE_DIR     (exit 77: skipped, and why)"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

source = os.path.join(sys.argv[1], "editors", "vscode")
if shutil.which("npm") is None or shutil.which("node") is None:
    print("skipped: npm and node were not found (Debian: npm)")
    sys.exit(77)
work = tempfile.mkdtemp()
try:
    ext = os.path.join(work, "vscode")
    shutil.copytree(source, ext, ignore=shutil.ignore_patterns("node_modules", "*.vsix"))
    npm = subprocess.run(["npm", "ci", "--no-audit", "--no-fund"], cwd=ext, capture_output=True, text=True)
    if npm.returncode != 0:
        print("skipped: npm could not install the locked packages:\n" + npm.stderr[-2000:])
        sys.exit(77)
    pack = subprocess.run(["npm", "run", "package"], cwd=ext, capture_output=True, text=True)
    assert pack.returncode == 0, pack.stdout + pack.stderr
    with zipfile.ZipFile(os.path.join(ext, "takeoff-deck.vsix")) as z:
        names = z.namelist()
        manifest = json.loads(z.read("extension/package.json"))
        main = z.read("extension/extension.js").decode()
    lang = manifest["contributes"]["languages"][0]
    assert lang["id"] == "takeoff-deck" and lang["extensions"] == [".deck", ".dck"], lang
    assert manifest["contributes"]["configuration"]["properties"]["takeoff.command"]["default"] == "takeoff"
    assert 'args: ["--lsp"]' in main, main
    assert "extension/node_modules/vscode-languageclient/node.js" in names
    assert "extension/syntaxes/takeoff-deck.tmLanguage.json" in names
    assert not any(n.startswith("extension/node_modules/@vscode/vsce/") for n in names)
    legend = [t["id"] for t in manifest["contributes"]["semanticTokenTypes"]]
    assert legend == ["cardCode", "size", "mark", "count", "barType", "feet", "inches", "fraction",
                      "hook", "angle", "number", "text", "unread"], legend
    print("packaged %d files; the extension runs %s --lsp" % (len(names), manifest["contributes"]["configuration"]["properties"]["takeoff.command"]["default"]))
finally:
    shutil.rmtree(work, ignore_errors=True)
