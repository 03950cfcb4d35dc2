// Follows the "Messages sorted by" links of article pages in headless
// Chromium, as a phone and a desktop show them, and reports whether each
// lands on its message's row: the page's element of the link's fragment is
// a row that links back to the article, and its link is on the screen once
// the page has settled.
//
//   node index_links.mjs CHROMIUM PROFILE_DIR ARTICLE...
//
// ARTICLE is an absolute path of an article page. Each link is clicked on
// the article page, as a reader does. Prints one line a link and view:
//   RESULT <view> <article> <link> ok
//   RESULT <view> <article> <link> <problem>
// and last "DONE <count>".
import { start_browser, views } from "./devtools_pipe.mjs";

const [chromium, profile, ...articles] = process.argv.slice(2);
const browser = start_browser(chromium, profile);

// The links of the article's "Messages sorted by" line.
const sorted_by_links = `[...document.querySelectorAll("nav li")]
  .filter((item) => item.textContent.trim().startsWith("Messages sorted by"))
  .flatMap((item) => [...item.querySelectorAll("a[href*='#']")].map((a) => a.href))`;

// Where the row of the fragment is, once layout and painting have settled.
function row_check(article_url) {
  return `(async () => {
    for (let frame = 0; frame < 3; ++frame) await new Promise((done) => requestAnimationFrame(done));
    await new Promise((done) => setTimeout(done, 100));
    const id = decodeURIComponent(location.hash.slice(1));
    const row = document.getElementById(id) || document.getElementsByName(id)[0];
    if (!row) return "no element " + id;
    const item = row.closest("li");
    const link = item && item.querySelector("a[href]");
    if (!link || link.href !== ${JSON.stringify(article_url)})
      return "the row of " + id + " links " + (link ? link.href : "nothing");
    const box = link.getBoundingClientRect();
    if (box.top < 0 || box.bottom > innerHeight)
      return "row " + id + " at " + Math.round(box.top) + " to " + Math.round(box.bottom) +
        " of a screen of " + innerHeight + " px";
    return "ok";
  })()`;
}

async function follow(session, article, index) {
  const url = "file://" + article;
  const failed = await browser.load(session, url);
  if (failed) return ["?", "article not loaded: " + failed];
  const links = await browser.evaluate(session, sorted_by_links);
  if (index >= links.length) return [null, null];
  const loaded = browser.load_event(session);
  const link = JSON.stringify(links[index]);
  await browser.evaluate(
    session,
    `[...document.querySelectorAll("nav a")].find((a) => a.href === ${link}).click(), true`,
  );
  await loaded;
  return [links[index], await browser.evaluate(session, row_check(url))];
}

async function main() {
  const session = await browser.attach_page();
  let count = 0;
  for (const view of views.filter((v) => v.scheme === "light")) {
    await browser.emulate(session, view);
    for (const article of articles) {
      for (let index = 0; ; ++index) {
        let link, result;
        try {
          [link, result] = await follow(session, article, index);
        } catch (error) {
          [link, result] = ["?", "failed: " + String(error.message).replace(/\s+/g, " ")];
        }
        if (link === null) break;
        process.stdout.write("RESULT " + view.name + " " + article + " " + link + " " + result + "\n");
        ++count;
        if (link === "?") break;
      }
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
