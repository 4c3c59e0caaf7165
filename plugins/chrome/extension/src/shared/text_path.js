// A path written in a page's text: a share (\\fs01\share\plan.docx), a drive
// (S:\Projects\plan.docx) or a file URL (file://fs01/share/plan.docx),
// found around a position in a string. A path ends at whitespace: text
// cannot say whether "plan 2024.docx" is one name or a name and a word, so
// a path with a space in it is not offered (a link still works for it).
//
// A plain script, as link.js is: the content script loads it before
// content.js, and Node's tests import it for its global.
"use strict";
(() => {
  // What ends a path on either side: whitespace, quotes, angle brackets,
  // and the characters Windows does not allow in a name.
  const stop = /[\s"'`<>|*?\u00a0\u2018\u2019\u201c\u201d\u00ab\u00bb]/;
  // Where a path may begin: two backslashes and a server name, a drive
  // letter, a file URL; never in the middle of a word ("10:30", "a\b").
  const start = /(?<![\w\\/])\\\\(?=[^\\/\s])|(?<![\w])[A-Za-z]:[\\/](?=[^\\/\s])|(?<![\w])file:\/\/(?=\S)/gi;
  // A whole path of each kind: a share needs its server and a share name.
  const whole = /^(?:\\\\[^\\/:]+\\[^\\/]+|[A-Za-z]:[\\/][^\\/].*|file:\/\/.+)/i;
  // Sentence punctuation after a path is not part of it.
  const trailing = /[.,;:!]$/;
  // Beyond this, text around the pointer is not a path: no scan of a long
  // text node.
  const longest = 2048;

  // A closing bracket at the end belongs to the path only when the path
  // opened it: "(see S:\plan.docx)".
  function unbalanced(path, close) {
    const open = close === ")" ? "(" : close === "]" ? "[" : "{";
    return path.split(open).length < path.split(close).length;
  }

  function trimEnd(path) {
    for (;;) {
      const last = path.at(-1);
      if (trailing.test(path)) path = path.slice(0, -1);
      else if (")]}".includes(last) && last !== undefined && unbalanced(path, last)) path = path.slice(0, -1);
      else return path;
    }
  }

  // The path at `offset` (a caret position: between two characters) in
  // `text`: { start, end, path } with text.slice(start, end) === path, or
  // null when no path is there.
  function pathAt(text, offset) {
    if (typeof text !== "string" || !Number.isInteger(offset) || offset < 0 || offset > text.length) return null;
    let from = offset;
    while (from > 0 && !stop.test(text[from - 1])) {
      from -= 1;
      if (offset - from > longest) return null;
    }
    let to = offset;
    while (to < text.length && !stop.test(text[to])) {
      to += 1;
      if (to - offset > longest) return null;
    }
    const word = text.slice(from, to);
    // The first place a path begins: a file URL's "C:/" is part of it.
    start.lastIndex = 0;
    const begin = start.exec(word);
    // Nor inside another URL or path: https://intranet.example/C:/x.
    if (!begin || /[\\/]/.test(word.slice(0, begin.index))) return null;
    const path = trimEnd(word.slice(begin.index));
    if (!whole.test(path)) return null;
    const at = from + begin.index;
    if (offset < at || offset > at + path.length) return null;
    return { start: at, end: at + path.length, path };
  }

  // The path a selection names: the selected text, around its whitespace,
  // is one path (and perhaps the punctuation after it); else null.
  function pathIn(text) {
    if (typeof text !== "string") return null;
    const trimmed = text.trim();
    const found = pathAt(trimmed, 0);
    if (!found || found.start !== 0 || !/^[.,;:!)\]}]*$/.test(trimmed.slice(found.end))) return null;
    return found.path;
  }

  globalThis.docbridgeTextPath = Object.freeze({ pathAt, pathIn });
})();
