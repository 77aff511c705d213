// The interactive table. The page carries each column's cells in a block
// of its own, one cell to a line with a few escapes, and each column's sort
// ranks. Only the rows in view are in the document: they are drawn again
// as the view scrolls. Sorting counts ranks, filtering searches each
// column's text as one string, so both take time in proportion to the rows.
//
// This script comes before the blocks: it draws the first rows at once
// from a short block of them, while the browser reads the rest of the
// page; sorting and searching start once it has (DOMContentLoaded).
"use strict";
(function () {
  const table = document.getElementById("grid");
  const view = document.getElementById("view");
  const body = table.tBodies[0];
  const search = document.getElementById("search");
  const status = document.getElementById("status");
  const dialog = document.getElementById("whole");
  const heads = Array.from(table.tHead.rows[0].cells);
  const rowCount = Number(table.getAttribute("aria-rowcount")) - 1;

  // A block's text, its element dropped from the document so that the
  // text is held once.
  function takeText(element) {
    const text = element.textContent;
    element.remove();
    return text;
  }

  const columns = heads.map(function (th) {
    return { name: th.textContent, kind: th.dataset.kind, cells: "", starts: null, known: 0,
             ranks: null, rankText: "", digits: 1 };
  });
  // The first rows: the first lines of every column, one column after another.
  const firstRows = document.getElementById("first-rows");
  let available = Number(firstRows.dataset.rows);
  (function () {
    const lines = takeText(firstRows).split("\n");
    columns.forEach(function (column, c) {
      column.cells = lines.slice(c * available, (c + 1) * available).join("\n") + "\n";
    });
  })();
  let loaded = false;

  // Deleted records (a run that asked for them): their rows, as runs
  // "0-4,7,9-12", hidden until the user asks for them and then marked;
  // without the control (only deleted records) shown from the start.
  const deleted = new Uint8Array(rowCount);
  let deletedCount = 0;
  const deletedRuns = document.getElementById("deleted");
  if (deletedRuns) {
    takeText(deletedRuns).split(",").forEach(function (run) {
      const dash = run.indexOf("-");
      const from = Number(dash < 0 ? run : run.slice(0, dash));
      const to = Math.min(rowCount - 1, dash < 0 ? from : Number(run.slice(dash + 1)));
      for (let row = from; row <= to; ++row) deleted[row] = 1;
      deletedCount += Math.max(0, to - from + 1);
    });
  }
  const showDeletedBox = document.getElementById("show-deleted");
  let showDeleted = !showDeletedBox;

  function takeBlocks() {
    Array.from(document.querySelectorAll("script.cells")).forEach(function (element, i) {
      columns[i].cells = takeText(element);
      columns[i].starts = null;
      columns[i].known = 0;
    });
    Array.from(document.querySelectorAll("script.ranks")).forEach(function (element, i) {
      columns[i].digits = Number(element.dataset.digits);
      columns[i].rankText = takeText(element);
    });
    loaded = true;
    available = rowCount;
  }

  // --- Cells ---------------------------------------------------------------

  const ESCAPES = { "\\": "\\", n: "\n", r: "\r", t: "\t", "0": "\0", l: "<" };
  const NULL_CELL = "\\N";
  // A value longer than this, or of several lines, is cut in its cell and
  // shown whole on demand.
  const LONGEST_SHOWN = 80;

  function unescaped(text) {
    if (text.indexOf("\\") < 0) return text;
    return text.replace(/\\([\s\S])/g, function (match, escape) { return ESCAPES[escape] || escape; });
  }

  // Where each line of `text` starts, for lines [from, to).
  function extendStarts(starts, text, from, to) {
    let at = from === 0 ? 0 : starts[from];
    for (let line = from; line < to; ++line) {
      starts[line] = at;
      at = text.indexOf("\n", at) + 1;
    }
    starts[to] = at;
  }

  // The line starts of a column are found as far as rows are asked for.
  function ensureStarts(column, row) {
    if (!column.starts) column.starts = new Uint32Array(rowCount + 1);
    if (row < column.known) return;
    const to = Math.min(rowCount, Math.max(row + 1, column.known * 2, 256));
    extendStarts(column.starts, column.cells, column.known, to);
    column.known = to;
  }

  // The stored text of a cell as the block holds it, escapes and all.
  function storedCell(column, row) {
    ensureStarts(column, row);
    return column.cells.slice(column.starts[row], column.starts[row + 1] - 1);
  }

  // --- Sorting -------------------------------------------------------------

  const DIGIT = new Uint8Array(128);
  "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_".split("").forEach(function (c, i) {
    DIGIT[c.charCodeAt(0)] = i;
  });

  function ranksOf(column) {
    if (column.ranks) return column.ranks;
    const ranks = new Uint32Array(rowCount);
    const text = column.rankText, digits = column.digits;
    for (let row = 0, at = 0; row < rowCount; ++row) {
      let rank = 0;
      for (let d = 0; d < digits; ++d) rank = rank * 64 + DIGIT[text.charCodeAt(at++)];
      ranks[row] = rank;
    }
    column.ranks = ranks;
    column.rankText = "";
    return ranks;
  }

  // The rows in the order of a column's ranks (counted, so stable: rows of
  // equal values keep the table's order either way).
  function sortedRows(column, descending) {
    const ranks = ranksOf(column);
    let most = 0;
    for (let row = 0; row < rowCount; ++row) if (ranks[row] > most) most = ranks[row];
    const next = new Uint32Array(most + 2);
    for (let row = 0; row < rowCount; ++row) ++next[(descending ? most - ranks[row] : ranks[row]) + 1];
    for (let rank = 1; rank <= most + 1; ++rank) next[rank] += next[rank - 1];
    const rows = new Uint32Array(rowCount);
    for (let row = 0; row < rowCount; ++row) rows[next[descending ? most - ranks[row] : ranks[row]]++] = row;
    return rows;
  }

  // --- Filtering -----------------------------------------------------------

  // A query is looked for in the blocks themselves, case aside (a pattern
  // that ignores case, so no lower-case copy of the table is held), in its
  // escaped form ("<" as "\\l"); a match counts only where it starts a
  // character of its own, not inside an escape: after an even run of
  // backslashes. A null ("\\N", "\\n" case aside) could match only a line
  // break, which no query holds.
  const QUERY_ESCAPES = { "\\": "\\\\", "<": "\\l", "\t": "\\t", "\r": "\\r", "\n": "\\n", "\0": "\\0" };
  function escapedQuery(text) {
    return text.replace(/[\\<\t\r\n\0]/g, function (c) { return QUERY_ESCAPES[c]; });
  }

  // The query as a pattern of its characters alone, case aside: a match of
  // it is as long as the query, whatever the case of either.
  function queryPattern(escaped) {
    return new RegExp(escaped.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"), "gi");
  }

  function startsCharacter(text, at) {
    let backslashes = 0;
    while (at > backslashes && text.charCodeAt(at - backslashes - 1) === 92) ++backslashes;
    return backslashes % 2 === 0;
  }

  // The row whose line holds offset `at`.
  function rowAt(starts, at) {
    let low = 0, high = rowCount - 1;
    while (low < high) {
      const middle = (low + high + 1) >>> 1;
      if (starts[middle] <= at) low = middle; else high = middle - 1;
    }
    return low;
  }

  let generation = 0;
  const hits = new Uint32Array(rowCount);

  // Marks with the generation every row one of whose cells holds `query`,
  // case aside.
  function markMatches(query) {
    ++generation;
    const wanted = escapedQuery(query);
    const pattern = queryPattern(wanted);
    columns.forEach(function (column) {
      ensureStarts(column, rowCount - 1);
      const text = column.cells, starts = column.starts;
      pattern.lastIndex = 0;
      while (pattern.test(text)) {
        const at = pattern.lastIndex - wanted.length;
        if (!startsCharacter(text, at)) {
          pattern.lastIndex = at + 1;
          continue;
        }
        const row = rowAt(starts, at);
        hits[row] = generation;
        pattern.lastIndex = starts[row + 1];
      }
    });
  }

  // Where every row starts found one column at a time while nothing else
  // is going on, so that the first keystroke finds them ready.
  function prepareSearch(next) {
    if (next >= columns.length) return;
    setTimeout(function () {
      ensureStarts(columns[next], rowCount - 1);
      prepareSearch(next + 1);
    }, 0);
  }

  // --- State ---------------------------------------------------------------

  let order = null;   // the rows in the sort chosen; null: the table's order
  let query = "";
  let shown = null;   // the rows matching the query, in order; null: all of them
  let shownCount = available;
  let shownDeleted = 0;  // deleted rows among those shown

  function shownRow(i) {
    const position = shown ? shown[i] : i;
    return order ? order[position] : position;
  }

  // Positions in `order` of the rows that match and are not hidden.
  function refilter() {
    ++shownVersion;
    const hiding = deletedCount > 0 && !showDeleted;
    if (!query && !hiding) {
      shown = null;
      shownCount = available;
      shownDeleted = deletedCount;
      return;
    }
    if (query) markMatches(query);
    const passes = function (row) {
      return (!query || hits[row] === generation) && !(hiding && deleted[row]);
    };
    let count = 0;
    shownDeleted = 0;
    for (let i = 0; i < available; ++i) {
      const row = order ? order[i] : i;
      if (passes(row)) {
        ++count;
        shownDeleted += deleted[row];
      }
    }
    shown = new Uint32Array(count);
    for (let i = 0, j = 0; i < available; ++i) if (passes(order ? order[i] : i)) shown[j++] = i;
    shownCount = count;
  }

  function countText(n) {
    return n.toLocaleString("en-US");
  }

  function showStatus() {
    const rows = rowCount === 1 ? " row" : " rows";
    if (!loaded) {
      status.textContent = "Reading " + countText(rowCount) + rows + "\u2026";
      return;
    }
    if (deletedCount === 0) {
      status.textContent = query ? countText(shownCount) + " of " + countText(rowCount) + rows
                                 : countText(rowCount) + rows;
      return;
    }
    const within = showDeleted ? rowCount : rowCount - deletedCount;
    const of = query ? countText(shownCount) + " of " : "";
    if (!showDeleted) {
      status.textContent = of + countText(within) + (within === 1 ? " row" : " rows") + " (" +
                           countText(deletedCount) + (deletedCount === 1 ? " deleted record" : " deleted records") +
                           " hidden)";
    } else if (deletedCount === rowCount) {
      status.textContent = of + countText(rowCount) + (rowCount === 1 ? " deleted record" : " deleted records");
    } else {
      status.textContent = of + countText(within) + rows + ", " + countText(query ? shownDeleted : deletedCount) +
                           " of them deleted";
    }
  }

  // --- Drawing -------------------------------------------------------------

  // Past this height browsers stop laying out: taller tables scroll in
  // proportion instead of a row to a row's height.
  const MOST_PIXELS = 15000000;
  const topSpace = document.createElement("tr");
  const bottomSpace = document.createElement("tr");
  [topSpace, bottomSpace].forEach(function (space) {
    space.className = "space";
    space.setAttribute("aria-hidden", "true");
    const cell = document.createElement("td");
    cell.colSpan = Math.max(1, columns.length);
    space.appendChild(cell);
  });
  let rowHeight = 0;
  const drawnRows = [];

  function measureRow() {
    const probe = document.createElement("tr");
    const cell = document.createElement("td");
    cell.textContent = "0";
    probe.appendChild(cell);
    body.appendChild(probe);
    rowHeight = probe.getBoundingClientRect().height || 24;
    probe.remove();
  }

  function setCell(td, column, stored) {
    td.className = column.kind;
    td.textContent = "";
    if (stored === NULL_CELL) {
      td.className += " null";
      td.textContent = "null";
      return;
    }
    // A link: its target, TAB, its text. A binary value is one when it was
    // written beside the page as a file, and a picture is shown as well.
    const tab = column.kind === "text" || column.kind === "number" || column.kind === "memo" ? -1
                                                                                              : stored.indexOf("\t");
    if (tab >= 0) {
      const text = unescaped(stored.slice(tab + 1));
      if (tab === 0) {
        td.textContent = text;
        return;
      }
      const link = document.createElement("a");
      link.href = unescaped(stored.slice(0, tab));
      if (column.kind === "picture") {
        const picture = document.createElement("img");
        picture.src = link.href;
        picture.alt = "";
        picture.loading = "lazy";
        link.appendChild(picture);
      }
      link.appendChild(document.createTextNode(text));
      td.appendChild(link);
      return;
    }
    const text = unescaped(stored);
    const firstBreak = text.search(/[\r\n]/);
    if (text.length <= LONGEST_SHOWN && firstBreak < 0) {
      td.textContent = text;
      return;
    }
    td.className += " cut";
    const more = document.createElement("button");
    more.type = "button";
    more.className = "more";
    more.textContent = "\u2026";
    more.setAttribute("aria-label", "The whole value of " + column.name);
    more.addEventListener("click", function () { showWhole(column.name, text); });
    td.appendChild(more);
    td.appendChild(document.createTextNode(firstBreak < 0 ? text.slice(0, 4 * LONGEST_SHOWN)
                                                          : text.slice(0, Math.min(firstBreak, 4 * LONGEST_SHOWN))));
  }

  // A deleted record's row: marked in words at its start, not by its look
  // alone.
  function markDeleted(tr, isDeleted) {
    tr.classList.toggle("deleted", isDeleted);
    if (!isDeleted || tr.cells.length === 0) return;
    const mark = document.createElement("span");
    mark.className = "deleted-mark";
    mark.textContent = "Deleted";
    tr.cells[0].insertBefore(mark, tr.cells[0].firstChild);
  }

  function showWhole(name, text) {
    document.getElementById("whole-name").textContent = name;
    document.getElementById("whole-text").textContent = text;
    dialog.showModal();
  }

  function rowElement(i) {
    while (drawnRows.length <= i) {
      const tr = document.createElement("tr");
      columns.forEach(function () { tr.appendChild(document.createElement("td")); });
      drawnRows.push(tr);
    }
    return drawnRows[i];
  }

  let drawn = false;
  // What the rows drawn show; drawing the same again (a scroll sideways)
  // is skipped, so the elements under the pointer stay.
  let shownVersion = 0, drawnVersion = -1, drawnFirst = -1, drawnCount = -1;
  function draw() {
    const viewHeight = Math.max(view.clientHeight - table.tHead.offsetHeight, rowHeight);
    const fits = Math.ceil(viewHeight / rowHeight) + 1;
    const fullHeight = shownCount * rowHeight;
    const height = Math.min(fullHeight, MOST_PIXELS);
    let first, top;
    if (fullHeight <= MOST_PIXELS) {
      first = Math.floor(view.scrollTop / rowHeight);
      top = first * rowHeight;
    } else {
      const scrollable = Math.max(1, height - viewHeight);
      first = Math.floor(Math.min(1, view.scrollTop / scrollable) * Math.max(0, shownCount - fits + 1));
      top = Math.min(view.scrollTop, height - Math.min(fits, shownCount) * rowHeight);
    }
    first = Math.max(0, Math.min(first, shownCount - 1));
    const count = Math.max(0, Math.min(fits, shownCount - first));
    if (drawnVersion === shownVersion && drawnFirst === first && drawnCount === count) return;
    drawnVersion = shownVersion;
    drawnFirst = first;
    drawnCount = count;
    const fragment = document.createDocumentFragment();
    fragment.appendChild(topSpace);
    for (let i = 0; i < count; ++i) {
      const tr = rowElement(i);
      const row = shownRow(first + i);
      tr.setAttribute("aria-rowindex", String(first + i + 2));
      for (let c = 0; c < columns.length; ++c) setCell(tr.cells[c], columns[c], storedCell(columns[c], row));
      markDeleted(tr, deleted[row] === 1);
      fragment.appendChild(tr);
    }
    fragment.appendChild(bottomSpace);
    topSpace.style.height = top + "px";
    bottomSpace.style.height = Math.max(0, height - top - count * rowHeight) + "px";
    topSpace.hidden = top === 0;
    bottomSpace.hidden = height - top - count * rowHeight <= 0;
    body.replaceChildren(fragment);
    if (!drawn) {
      drawn = true;
      // Once the frame holding them has been drawn.
      requestAnimationFrame(function () {
        setTimeout(function () { performance.mark("grid-first-rows"); }, 0);
      });
    }
  }

  let drawPending = false;
  function drawSoon() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(function () {
      drawPending = false;
      draw();
    });
  }

  // --- Controls ------------------------------------------------------------

  let sortedBy = -1, descending = false;
  function sortBy(index) {
    descending = index === sortedBy ? !descending : false;
    sortedBy = index;
    order = sortedRows(columns[index], descending);
    heads.forEach(function (th, i) {
      if (i === index) th.setAttribute("aria-sort", descending ? "descending" : "ascending");
      else th.removeAttribute("aria-sort");
    });
    refilter();
    showStatus();
    view.scrollTop = 0;
    draw();
  }

  // Columns as wide as their widest text (within limits), fixed, so that
  // scrolling never changes them.
  let tableWidth = 0;
  heads.forEach(function (th, i) {
    // The first column leaves room for the mark of a deleted record.
    const width = Math.min(Math.max(Number(th.dataset.width) || 4, 4), 40) + 3 + (i === 0 && deletedCount > 0 ? 8 : 0);
    th.style.width = width + "ch";
    tableWidth += width;
    th.querySelector("button").addEventListener("click", function () { sortBy(i); });
  });
  table.style.width = tableWidth + "ch";

  search.addEventListener("input", function () {
    query = search.value;
    refilter();
    showStatus();
    view.scrollTop = 0;
    draw();
  });
  if (showDeletedBox) {
    showDeletedBox.addEventListener("change", function () {
      showDeleted = showDeletedBox.checked;
      refilter();
      showStatus();
      view.scrollTop = 0;
      draw();
    });
  }
  view.addEventListener("scroll", drawSoon);
  window.addEventListener("resize", drawSoon);

  // Nothing that needs every row works before they are all read.
  function allowControls(allowed) {
    search.disabled = !allowed;
    if (showDeletedBox) showDeletedBox.disabled = !allowed;
    heads.forEach(function (th) { th.querySelector("button").disabled = !allowed; });
  }

  measureRow();
  allowControls(false);
  refilter();
  showStatus();
  draw();
  document.addEventListener("DOMContentLoaded", function () {
    takeBlocks();
    allowControls(true);
    refilter();
    showStatus();
    draw();
    prepareSearch(0);
  });
})();
