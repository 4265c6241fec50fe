// Writes every date in the viewer's own time zone and the time left. On the pub's screen it also
// sets the type as large as keeps the top ten rows whole, shows every further row that fits
// whole, asks for the table again every 30 s and swaps the new one in without reloading the page,
// and says so when the server stops answering.
"use strict";
const kScreenRows = 10;
const onScreen = document.body.classList.contains("screen");

function localise(root) {
  const style = onScreen ? {month: "short", day: "numeric", hour: "2-digit", minute: "2-digit",
    hourCycle: "h23"} : {dateStyle: "medium", timeStyle: "short"};
  for (const t of root.querySelectorAll("time[datetime]"))
    t.textContent = new Date(t.dateTime).toLocaleString([], style);
  for (const p of root.querySelectorAll("[data-end]")) {
    const m = Math.floor((Date.parse(p.dataset.end) - Date.now()) / 60000);
    p.textContent = m < 0 ? "over" : (m >= 1440 ? Math.floor(m / 1440) + " d " : "") +
        Math.floor(m / 60) % 24 + " h " + m % 60 + " min left";
  }
}

// Whether, at the type size now set, the first rows lie whole inside the board, every rank,
// score and date shows in full on its line, and the names keep room.
function fits(main, rows, needed) {
  const board = main.querySelector(".board");
  const box = board.getBoundingClientRect();
  if (box.height <= 0 || main.scrollHeight > main.clientHeight + 1) return false;
  if (needed && rows[needed - 1].getBoundingClientRect().bottom > box.bottom + 0.5) return false;
  const em = parseFloat(getComputedStyle(board).fontSize);
  for (const row of [main.querySelector(".standings thead tr"), ...rows.slice(0, needed)]) {
    if (!row) continue;
    for (const cell of row.cells) {
      // A name may end in an ellipsis, but only past eleven letters' width.
      const wanted = cell.classList.contains("alias") ? Math.min(cell.scrollWidth, 11 * em)
                                                       : cell.scrollWidth;
      if (wanted > cell.clientWidth) return false;
    }
  }
  return true;
}

function fit(main) {
  const rows = [...main.querySelectorAll(".standings tbody tr")];
  for (const row of rows) row.hidden = false;
  main.classList.add("fitted");
  const needed = Math.min(kScreenRows, rows.length);
  // Without rows the heading alone would grow to fill the screen.
  let low = 4, high = Math.max(8, Math.min(innerHeight / (rows.length ? 11 : 20), innerWidth / 16));
  while (high - low > 0.25) {
    const size = (low + high) / 2;
    main.style.fontSize = size + "px";
    if (fits(main, rows, needed)) low = size; else high = size;
  }
  main.style.fontSize = low + "px";
  const bottom = main.querySelector(".board").getBoundingClientRect().bottom + 0.5;
  for (const row of rows.slice(needed)) row.hidden = row.getBoundingClientRect().bottom > bottom;
}

function clockTime(date) {
  return date.toLocaleTimeString([], {hour: "2-digit", minute: "2-digit", hourCycle: "h23"});
}

localise(document);
const board = document.querySelector("main[data-refresh]");
if (board) {
  fit(board);
  document.fonts.ready.then(() => fit(board));
  addEventListener("resize", () => fit(board));
  let tag = null;
  let updated = new Date();
  const stale = document.createElement("p");
  stale.className = "stale";
  stale.setAttribute("role", "status");
  stale.hidden = true;
  board.after(stale);
  const answered = (ok) => {
    if (ok) updated = new Date();
    stale.textContent = "updated " + clockTime(updated) + ", the server is not answering";
    if (stale.hidden === ok) return;
    stale.hidden = ok;
    fit(board);
  };
  setInterval(async () => {
    try {
      const reply = await fetch(location.href, {cache: "no-cache"});
      if (!reply.ok) throw new Error(reply.status);
      if (reply.headers.get("ETag") !== tag) {
        tag = reply.headers.get("ETag");
        const next = new DOMParser().parseFromString(await reply.text(), "text/html");
        const main = next.querySelector("main");
        board.className = main.className;
        board.replaceChildren(...main.childNodes);
        localise(board);
        fit(board);
      }
      answered(true);
    } catch (e) {
      answered(false);  // the last table stays up, marked as stale
    }
    localise(board);
  }, board.dataset.refresh * 1000);
}
