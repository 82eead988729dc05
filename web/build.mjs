// Builds the page into one self-contained HTML file: the engine (the
// WebAssembly module, its wasm inside the script) bundled into the worker's
// script, the worker's script, the example decks and the guide's card
// layouts into the page's script, the script and the styles into the page.
//
//   node build.mjs ENGINE_JS EXAMPLES_DIR GUIDE_MD OUT_HTML
import * as esbuild from 'esbuild';
import fs from 'node:fs';
import path from 'node:path';

const [engineJs, examplesDir, guideMd, outHtml] = process.argv.slice(2);
if (!outHtml) {
  console.error('usage: node build.mjs ENGINE_JS EXAMPLES_DIR GUIDE_MD OUT_HTML');
  process.exit(2);
}
const here = path.dirname(new URL(import.meta.url).pathname);

// The node branches of the engine's loader ask for node's modules; the
// page never takes them.
const noNode = {
  name: 'no-node',
  setup(b) {
    b.onResolve({ filter: /^(fs|path|crypto|ws|worker_threads|url)$/ }, (a) => ({ path: a.path, namespace: 'no-node' }));
    b.onLoad({ filter: /.*/, namespace: 'no-node' }, () => ({ contents: 'module.exports = {};', loader: 'js' }));
  },
};

const virtual = (modules) => ({
  name: 'virtual',
  setup(b) {
    const names = Object.keys(modules);
    b.onResolve({ filter: new RegExp(`^(${names.join('|')})$`) }, (a) => ({ path: a.path, namespace: 'virtual' }));
    b.onLoad({ filter: /.*/, namespace: 'virtual' }, (a) => ({ contents: `export default ${JSON.stringify(modules[a.path])};`, loader: 'js' }));
  },
});

const common = { bundle: true, write: false, minify: true, target: 'es2020', platform: 'browser', logLevel: 'warning', legalComments: 'none' };

const worker = await esbuild.build({
  ...common,
  entryPoints: [path.join(here, 'src/worker.js')],
  format: 'iife',
  alias: { 'takeoff-engine': path.resolve(engineJs) },
  plugins: [noNode],
});

// Decks are bytes, one a column: read as Latin-1 they come back unchanged.
const examples = {};
for (const f of fs.readdirSync(examplesDir).filter((n) => n.endsWith('.deck')).sort()) {
  examples[f] = fs.readFileSync(path.join(examplesDir, f)).toString('latin1');
}

// The layout block of each card kind, as the guide draws it.
function guideLayouts(md) {
  const out = [];
  const start = md.indexOf('\n## Card kinds');
  const end = md.indexOf('\n## ', start + 5);
  const part = md.slice(start, end);
  const re = /\n### ([^\n]+)\n+```\n([\s\S]*?)```/g;
  for (let m; (m = re.exec(part));) out.push([m[1].replace(/`/g, ''), m[2]]);
  return out;
}

const main = await esbuild.build({
  ...common,
  entryPoints: [path.join(here, 'src/main.js')],
  format: 'iife',
  plugins: [virtual({
    'takeoff-worker-source': worker.outputFiles[0].text,
    'takeoff-examples': examples,
    'takeoff-guide-layouts': guideLayouts(fs.readFileSync(guideMd, 'utf8')),
  })],
});

const css = fs.readFileSync(path.join(here, 'src/page.css'), 'utf8');
// The script may hold "</script>" in a string: broken up so the page's
// parser does not end the element there.
const script = main.outputFiles[0].text.replace(/<\/(script)/gi, '<\\/$1');
const html = fs.readFileSync(path.join(here, 'src/page.html'), 'utf8')
  .replace('/*STYLE*/', () => css)
  .replace('/*SCRIPT*/', () => script);
fs.mkdirSync(path.dirname(path.resolve(outHtml)), { recursive: true });
fs.writeFileSync(outHtml, html);
