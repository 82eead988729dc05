// Headless Chromium for the page's tests, driven by puppeteer-core: the
// browser Debian installs, a profile of its own, no network.
import puppeteer from 'puppeteer-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export function chromiumPath() {
  for (const p of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (p && fs.existsSync(p)) return p;
  }
  return null;
}

export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'takeoff-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--window-size=1280,800'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), args, headless: true, userDataDir: profile,
    defaultViewport: { width: 1280, height: 800 } });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); fs.rmSync(profile, { recursive: true, force: true }); };
  return browser;
}

// Opens the built page from the file system and counts every request that
// would leave it.
export async function openPage(browser, file) {
  const page = await browser.newPage();
  const network = [];
  page.on('request', (r) => {
    const u = r.url();
    if (!/^(file|data|blob):/.test(u)) network.push(u);
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  // What the page's content policy refused (an eval in the engine's glue
  // would be one), as errors.
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation', (e) => { (window.refused = window.refused || []).push(`${e.violatedDirective} ${e.blockedURI}`); });
  });
  await page.goto(`file://${path.resolve(file)}`);
  await page.waitForFunction(() => window.takeoff && document.body.dataset.run);
  await page.evaluate(() => window.takeoff.ready);
  return { page, network, errors };
}
