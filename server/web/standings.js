// Writes every date in the viewer's own time zone, the game's address and the time left; on the
// pub's screen it asks for the table again every 30 s and swaps the new one in without reloading
// the page.
"use strict";
function localise(root) {
  for (const a of root.querySelectorAll("[data-play-address]"))
    a.textContent = location.origin + "/play/";
  for (const t of root.querySelectorAll("time[datetime]"))
    t.textContent = new Date(t.dateTime).toLocaleString([], {dateStyle: "medium", timeStyle: "short"});
  for (const p of root.querySelectorAll("[data-end]")) {
    const m = Math.floor((Date.parse(p.dataset.end) - Date.now()) / 60000);
    p.textContent = m < 0 ? "over" : (m >= 1440 ? Math.floor(m / 1440) + " d " : "") +
        Math.floor(m / 60) % 24 + " h " + m % 60 + " min left";
  }
}
localise(document);
const board = document.querySelector("main[data-refresh]");
if (board) {
  let tag = null;
  setInterval(async () => {
    try {
      const reply = await fetch(location.href, {cache: "no-cache"});
      if (reply.ok && reply.headers.get("ETag") !== tag) {
        tag = reply.headers.get("ETag");
        const next = new DOMParser().parseFromString(await reply.text(), "text/html");
        board.replaceChildren(...next.querySelector("main").childNodes);
      }
    } catch (e) {}  // offline for a moment: the last table stays up
    localise(board);
  }, board.dataset.refresh * 1000);
}
