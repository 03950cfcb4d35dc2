// Starts a headless Chromium and drives it over its DevTools pipe (file
// descriptors 3 and 4), which needs no network port.
//
//   const browser = start_browser(chromium, profile_dir);
//   const session = await browser.attach_page();
//   await browser.send("Page.navigate", { url }, session);
//   await browser.evaluate(session, "document.title");
//   browser.close();
import { spawn } from "node:child_process";

// The views the theme is checked in: a touch phone of 360x740 and a
// desktop of 1280x800, each light and dark.
export const views = [
  { name: "phone-light", width: 360, height: 740, mobile: true, scheme: "light" },
  { name: "phone-dark", width: 360, height: 740, mobile: true, scheme: "dark" },
  { name: "desktop-light", width: 1280, height: 800, mobile: false, scheme: "light" },
  { name: "desktop-dark", width: 1280, height: 800, mobile: false, scheme: "dark" },
];

export function start_browser(chromium, profile) {
  const child = spawn(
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

  child.stdio[4].on("data", (chunk) => {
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

  // Sends a DevTools command (to the page of `sessionId`, else to the
  // browser); gives its result.
  function send(method, params = {}, sessionId = undefined) {
    const id = next_id++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    child.stdio[3].write(JSON.stringify(message) + "\0");
    return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
  }

  // The parameters of the next event `method` of the session.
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

  // The value of `expression` in the page, promises awaited.
  async function evaluate(session, expression) {
    const reply = await send(
      "Runtime.evaluate",
      { expression, awaitPromise: true, returnByValue: true },
      session,
    );
    if (reply.exceptionDetails) throw new Error(JSON.stringify(reply.exceptionDetails).slice(0, 500));
    return reply.result.value;
  }

  // A session on the browser's page, with page events on.
  async function attach_page() {
    const { targetInfos } = await send("Target.getTargets");
    const target = targetInfos.find((t) => t.type === "page");
    const { sessionId } = await send("Target.attachToTarget", {
      targetId: target.targetId,
      flatten: true,
    });
    await send("Page.enable", {}, sessionId);
    return sessionId;
  }

  // The next load event of the session's page.
  function load_event(session) {
    return event_once("Page.loadEventFired", session);
  }

  // Loads `url` and waits for its load event; gives an error text or "".
  async function load(session, url) {
    const loaded = load_event(session);
    const navigated = await send("Page.navigate", { url }, session);
    if (navigated.errorText) return navigated.errorText;
    await loaded;
    return "";
  }

  // Sets the viewport, touch and colour scheme of a view:
  // { width, height, mobile, scheme }.
  async function emulate(session, view) {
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
  }

  async function close() {
    await send("Browser.close").catch(() => {});
    child.kill();
  }

  return { send, evaluate, attach_page, load, load_event, emulate, close, kill: () => child.kill() };
}
