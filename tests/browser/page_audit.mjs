// Loads archive pages in headless Chromium the way a phone and a desktop
// show them, in light and in dark, and reports for each what a reader
// would meet: horizontal scrolling, text under 16 CSS px, a document not in
// standards mode, and every violation that the accessibility engine
// axe-core finds.
//
//   node page_audit.mjs CHROMIUM AXE_SCRIPT PROFILE_DIR PAGE...
//
// PAGE is an absolute path of a page. Chromium is driven over its DevTools
// pipe (file descriptors 3 and 4), which needs no network port; axe-core is
// evaluated in each page as the debugger evaluates code, which the search
// page's Content-Security-Policy does not stop. Prints one line a page and
// view:
//   RESULT <view> <page> ok
//   RESULT <view> <page> <problem> | <problem> ...
// and last "DONE <count>". Views: phone-light, phone-dark, desktop-light,
// desktop-dark (360x740 as a touch phone, 1280x800).
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";

const [chromium, axe_script, profile, ...pages] = process.argv.slice(2);
const axe_source = readFileSync(axe_script, "utf8");

const views = [
  { name: "phone-light", width: 360, height: 740, mobile: true, scheme: "light" },
  { name: "phone-dark", width: 360, height: 740, mobile: true, scheme: "dark" },
  { name: "desktop-light", width: 1280, height: 800, mobile: false, scheme: "light" },
  { name: "desktop-dark", width: 1280, height: 800, mobile: false, scheme: "dark" },
];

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

const browser = spawn(
  chromium,
  [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    "--hide-scrollbars",
    "--allow-file-access-from-files",
    "--remote-debugging-pipe",
    "--user-data-dir=" + profile,
    "about:blank",
  ],
  { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"] },
);

let next_id = 1;
const waiting = new Map();
const listeners = [];
let buffered = "";

browser.stdio[4].on("data", (chunk) => {
  buffered += chunk.toString("utf8");
  let end;
  while ((end = buffered.indexOf("\0")) >= 0) {
    const message = JSON.parse(buffered.slice(0, end));
    buffered = buffered.slice(end + 1);
    if (message.id && waiting.has(message.id)) {
      const { resolve, reject } = waiting.get(message.id);
      waiting.delete(message.id);
      if (message.error) reject(new Error(JSON.stringify(message.error)));
      else resolve(message.result);
    } else {
      for (const listener of listeners.slice()) listener(message);
    }
  }
});

function send(method, params = {}, sessionId = undefined) {
  const id = next_id++;
  const message = { id, method, params };
  if (sessionId) message.sessionId = sessionId;
  browser.stdio[3].write(JSON.stringify(message) + "\0");
  return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
}

function event_once(method, sessionId) {
  return new Promise((resolve) => {
    const listener = (message) => {
      if (message.method !== method || message.sessionId !== sessionId) return;
      listeners.splice(listeners.indexOf(listener), 1);
      resolve(message.params);
    };
    listeners.push(listener);
  });
}

async function evaluate(session, expression) {
  const reply = await send(
    "Runtime.evaluate",
    { expression, awaitPromise: true, returnByValue: true },
    session,
  );
  if (reply.exceptionDetails) throw new Error(JSON.stringify(reply.exceptionDetails).slice(0, 500));
  return reply.result.value;
}

async function audit(session, view, page) {
  const loaded = event_once("Page.loadEventFired", session);
  const navigated = await send("Page.navigate", { url: "file://" + page }, session);
  if (navigated.errorText) return ["not loaded: " + navigated.errorText];
  await loaded;
  await evaluate(session, axe_source + "\n;true");
  return await evaluate(session, page_checks);
}

async function main() {
  const { targetInfos } = await send("Target.getTargets");
  const target = targetInfos.find((t) => t.type === "page");
  const { sessionId: session } = await send("Target.attachToTarget", {
    targetId: target.targetId,
    flatten: true,
  });
  await send("Page.enable", {}, session);
  let count = 0;
  for (const view of views) {
    await send(
      "Emulation.setDeviceMetricsOverride",
      { width: view.width, height: view.height, deviceScaleFactor: 1, mobile: view.mobile },
      session,
    );
    await send("Emulation.setTouchEmulationEnabled", { enabled: view.mobile }, session);
    await send(
      "Emulation.setEmulatedMedia",
      { features: [{ name: "prefers-color-scheme", value: view.scheme }] },
      session,
    );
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
  await send("Browser.close").catch(() => {});
}

main()
  .catch((error) => {
    process.stdout.write("FAILED " + String(error.stack).replace(/\s+/g, " ") + "\n");
    process.exitCode = 1;
  })
  .finally(() => {
    browser.kill();
  });
