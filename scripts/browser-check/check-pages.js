// Opens every rebuilt page of a folder in headless Chromium (the system's
// own browser, never a downloaded one) and checks that each image of the
// page loaded and that no request left the folder. With --recursive, the
// pages of its subfolders too (an exported mirror).
//   node check-pages.js CHROMIUM FOLDER [--recursive]
'use strict';
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { chromium } = require('playwright-core');

async function main() {
  const [executablePath, folder, mode] = process.argv.slice(2);
  const root = pathToFileURL(path.resolve(folder) + path.sep).href;
  const pages = fs.readdirSync(folder, { recursive: mode === '--recursive' })
    .filter((name) => /\.html?$/i.test(name)).sort();
  const browser = await chromium.launch({
    executablePath,
    headless: true,
    args: ['--no-sandbox', '--allow-file-access-from-files'],
  });
  let failures = 0;
  try {
    for (const name of pages) {
      const context = await browser.newContext({ offline: true, javaScriptEnabled: true });
      const left = new Set();
      await context.route('**/*', (route) => {
        const url = route.request().url();
        if (url.startsWith(root)) return route.continue();
        left.add(url);
        return route.abort();
      });
      const page = await context.newPage();
      // Requests the router does not see (file URLs) are checked here.
      page.on('request', (request) => {
        const url = request.url();
        if (!url.startsWith(root)) left.add(url);
      });
      await page.goto(pathToFileURL(path.join(folder, name)).href, { waitUntil: 'load' });
      const images = await page.evaluate(async () => {
        const found = Array.from(document.images).map((image) => ({
          src: image.getAttribute('src'),
          width: image.naturalWidth,
        }));
        // A body background is an image of the page too.
        const background = document.body && document.body.getAttribute('background');
        if (background) {
          const image = new Image();
          image.src = background;
          await new Promise((done) => {
            image.onload = done;
            image.onerror = done;
          });
          found.push({ src: background, width: image.naturalWidth });
        }
        return found;
      });
      const broken = images.filter((image) => !(image.width > 0));
      const ok = broken.length === 0 && left.size === 0;
      if (!ok) failures++;
      console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}: ${images.length} images` +
                  broken.map((image) => `, not loaded: ${image.src}`).join('') +
                  Array.from(left, (url) => `, left the folder: ${url}`).join(''));
      await context.close();
    }
  } finally {
    await browser.close();
  }
  console.log(`${pages.length - failures} passed, ${failures} failed`);
  process.exit(failures === 0 && pages.length > 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(2);
});
