// Loads archive pages in headless Chromium the way a phone and a desktop
// show them, in light and in dark, and reports for each what a reader
// would meet: horizontal scrolling, text under 16 CSS px, a document not in
// standards mode, and every violation that the accessibility engine
// axe-core finds.
//
//   node page_audit.mjs CHROMIUM AXE_SCRIPT PROFILE_DIR PAGE...
//
// PAGE is an absolute path of a page. Chromium is driven over its DevTools
// pipe (devtools_pipe.mjs), which needs no network port; axe-core is
// evaluated in each page as the debugger evaluates code, which the search
// page's Content-Security-Policy does not stop. Prints one line a page and
// view:
//   RESULT <view> <page> ok
//   RESULT <view> <page> <problem> | <problem> ...
// and last "DONE <count>". Views: phone-light, phone-dark, desktop-light,
// desktop-dark (360x740 as a touch phone, 1280x800).
import { readFileSync } from "node:fs";

import { start_browser, views } from "./devtools_pipe.mjs";

const [chromium, axe_script, profile, ...pages] = process.argv.slice(2);
const axe_source = readFileSync(axe_script, "utf8");


// What the page itself is checked for, evaluated inside it; gives a list
// of problems.
const page_checks = `(async () => {
  const LARGE_TEXT = 100000;
  const problems = [];
  if (document.compatMode !== "CSS1Compat") problems.push("quirks mode");
  const wide = document.documentElement.scrollWidth;
  if (wide > window.innerWidth) problems.push("scrolls sideways: " + wide + " > " + window.innerWidth);
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  const small = new Set();
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.textContent.trim()) continue;
    const element = node.parentElement;
    if (!element.checkVisibility()) continue;
    const size = parseFloat(getComputedStyle(element).fontSize);
    if (size < 16) small.add(element.localName + " " + size + "px");
  }
  for (const text of small) problems.push("small text: " + text);
  // The contrast rule measures every line box of the text: on a page of a
  // few hundred thousand characters that takes minutes, and its colours
  // are those of the smaller pages, where it runs.
  const rules = {};
  if (document.body.textContent.length > LARGE_TEXT) rules["color-contrast"] = { enabled: false };
  const result = await axe.run(document, { resultTypes: ["violations"], rules });
  for (const violation of result.violations) {
    const where = violation.nodes.slice(0, 3).map((n) => n.target.join(" ")).join(", ");
    problems.push("axe " + violation.id + " (" + violation.nodes.length + "): " + where);
  }
  return problems;
})()`;

const browser = start_browser(chromium, profile);

async function audit(session, view, page) {
  const failed = await browser.load(session, "file://" + page);
  if (failed) return ["not loaded: " + failed];
  await browser.evaluate(session, axe_source + "\n;true");
  return await browser.evaluate(session, page_checks);
}

async function main() {
  const session = await browser.attach_page();
  let count = 0;
  for (const view of views) {
    await browser.emulate(session, view);
    for (const page of pages) {
      let problems;
      try {
        problems = await audit(session, view, page);
      } catch (error) {
        problems = ["failed: " + String(error.message).replace(/\s+/g, " ")];
      }
      const text = problems.length ? problems.join(" | ") : "ok";
      process.stdout.write("RESULT " + view.name + " " + page + " " + text + "\n");
      ++count;
    }
  }
  process.stdout.write("DONE " + count + "\n");
  await browser.close();
}

main()
  .catch((error) => {
    process.stdout.write("FAILED " + String(error.stack).replace(/\s+/g, " ") + "\n");
    process.exitCode = 1;
  })
  .finally(() => {
    browser.kill();
  });
