// File servers: opening a document on one makes Windows sign in to it with
// the user's account. The helper says which server a link names and whether
// it is the intranet; the user agrees to a server once, by its name in one
// spelling (serverSpelling: "FS01" and "fs01" are one server, "fs01@ssl"
// another), or the administrator decides for everyone. A helper that says
// nothing of servers (one from before plan-link, or from before it named
// them) lowers no bar: the extension's own reading of the link names the
// server, and the user is asked. Pure functions: the background passes in
// what they need.
import { toUnicode } from "../vendor/punycode.js";

// One spelling of a server's name, the desktop helper's: escapes decoded
// (where they are UTF-8), ASCII letters in lower case, a WebDAV suffix kept
// ("FS01@SSL" -> "fs01@ssl", "b%C3%BCcher.example" -> "bücher.example").
// Letters outside ASCII keep their case, as the helper keeps it.
export function serverSpelling(server) {
  let decoded = server;
  try {
    decoded = decodeURIComponent(server);
  } catch {
    // Not an escape: kept as written.
  }
  return decoded.replace(/[A-Z]+/g, (letters) => letters.toLowerCase());
}

// A label of a host name (ASCII or not: letters, digits, "-", "_"), and the
// server forms Windows signs in to as they read: a name, or an IPv4 address
// in four decimal numbers, followed by nothing or "@ssl", "@PORT",
// "@ssl@PORT"; the desktop helper's rule for a server's form.
const nameLabel = /^[\p{L}\p{M}\p{N}_-]+$/u;
const serverSuffix = /^(?:@ssl)?(?:@[0-9]{1,5})?$/;
const byte = /^(?:0|[1-9][0-9]{0,2})$/;

function isServerForm(server) {
  const at = server.indexOf("@");
  const name = at === -1 ? server : server.slice(0, at);
  if (!serverSuffix.test(at === -1 ? "" : server.slice(at))) return false;
  // Full stops outside ASCII end a label as "." does (name lookups map them so).
  const labels = name.split(/[.\u3002\uFF0E\uFF61]/);
  if (!labels.every((label) => nameLabel.test(label))) return false;
  // A last label of digits alone, or one written as a hex number, is an
  // address: only four decimal numbers are read as one everywhere alike.
  if (labels.some((label) => /^0x/i.test(label))) return false;
  if (!/^[0-9]+$/.test(labels.at(-1))) return true;
  return labels.length === 4 && labels.every((label) => byte.test(label) && Number(label) <= 255);
}

// What the extension reads in a file URL of its own plain form (link.js)
// when the helper says nothing of servers:
//   { drive: true }   file:///X:/... or file://localhost/X:/...
//   { server }        file://SERVER/share/..., SERVER in a server form and
//                     in serverSpelling
//   null              any other shape: a query, a fragment, a path segment
//                     "." or "..", an encoded separator or control
//                     character, anything after localhost but a drive
export function ownReadingOf(fileUrl) {
  const parts = /^file:\/\/([^/?#]*)(\/[^?#]*)$/.exec(fileUrl);
  if (!parts) return null;
  let segments;
  try {
    segments = parts[2].split("/").slice(1).map(decodeURIComponent);
  } catch {
    // A broken escape in the path: not a path this reads.
    return null;
  }
  if (segments.some((segment) => segment === "." || segment === ".." || /[\\/\u0000-\u001f\u007f]/.test(segment))) return null;
  const [first, ...rest] = segments;
  if (parts[1] === "" || parts[1].toLowerCase() === "localhost") {
    return /^[A-Za-z]:$/.test(first) && rest.length > 0 ? { drive: true } : null;
  }
  const server = serverSpelling(parts[1]);
  return first !== "" && rest.length > 0 && isServerForm(server) ? { server } : null;
}

// What to do with a link, from what the helper answered for it:
//   answer            firstAnswerOf's: { plan } or { olderHelper }
//   fileUrl           the file URL the link carries, in its plain form
//   allowUserServers  the administrator's setting (policy.js)
//   agreed(server)    whether the user agreed to that server
// and the result:
//   { action: "open", server }    open it; server: the one named, or null
//   { action: "refused" }         the helper refuses it (plan.code says why)
//   { action: "ask", server }     ask the user first
//   { action: "admin", server }   a server only an administrator may allow
//   { action: "outdated" }        a helper that says nothing of servers, and
//                                 a link the extension does not read as a
//                                 drive or a share: nothing opens
//   { action: "unknown" }         an answer this version cannot read: nothing opens
// with outdated: true where the helper said nothing of servers. Servers are
// in serverSpelling.
export function linkDecision({ answer, fileUrl, allowUserServers, agreed }) {
  const plan = answer.plan;
  if (!answer.olderHelper && !plan) return { action: "unknown" };
  if (plan?.verdict === "refused") return { action: "refused" };
  // A helper from before plan-link, or from before it named servers (a plan
  // without "policy"): every server is asked about, by the extension's own
  // reading of the link.
  if (answer.olderHelper || plan.policy === undefined) {
    const reading = ownReadingOf(typeof fileUrl === "string" ? fileUrl : "");
    if (reading === null) return { action: "outdated", outdated: true };
    if (reading.drive) return { action: "open", server: null, outdated: true };
    return { ...serverDecision(reading.server, allowUserServers, agreed), outdated: true };
  }
  const server = plan.server === undefined ? null : serverSpelling(plan.server);
  // A local file; a server the file-server policy allows (while it is in
  // force, the administrator has chosen the servers); the intranet.
  if (server === null || plan.policy || plan.needsConsent === false) return { action: "open", server };
  return serverDecision(server, allowUserServers, agreed);
}

function serverDecision(server, allowUserServers, agreed) {
  if (!allowUserServers) return { action: "admin", server };
  return agreed(server) ? { action: "open", server } : { action: "ask", server };
}

// Characters that could make a name look like another on screen: controls,
// format characters (bidirectional overrides), separators, private use and
// unassigned code points; shown as \u{…} instead. A file's name keeps its
// plain spaces.
const hidden = /[\p{C}\p{Z}]/gu;
const hiddenInFileName = /(?! )[\p{C}\p{Z}]/gu;
const escaped = (c) => `\\u{${c.codePointAt(0).toString(16).toUpperCase()}}`;
const visible = (text) => text.replace(hidden, escaped);

// A file's name as the question window shows it: escaped as a server's name
// is, and a long one shortened in the middle to `limit` characters, its
// start and its end (the file's extension) kept.
export function shownFileName(name, limit = 80) {
  const shown = (text) => text.replace(hiddenInFileName, escaped);
  const characters = Array.from(name);
  if (characters.length <= limit) return shown(name);
  const tail = Math.floor((limit - 1) / 3);
  return `${shown(characters.slice(0, limit - 1 - tail).join(""))}…${shown(characters.slice(-tail).join(""))}`;
}

// The name of a server as the user reads it: in Unicode, and as the
// network reads it (punycode, and an IPv4 address in its usual form, by the
// URL parser: https://developer.mozilla.org/en-US/docs/Web/API/URL/hostname)
// when that differs other than in letter case. "@SSL" and "@port" stay as
// written.
//   { unicode, ascii }   ascii: null when it is the same or the URL parser
//                        cannot read the name
export function serverNames(server) {
  const at = server.indexOf("@");
  const name = at === -1 ? server : server.slice(0, at);
  const suffix = at === -1 ? "" : server.slice(at);
  let decoded = name;
  try {
    decoded = decodeURIComponent(name);
  } catch {
    // Not an escape: shown as written.
  }
  let unicode = decoded;
  try {
    unicode = toUnicode(decoded);
  } catch {
    // A label that is not valid punycode: shown as written.
  }
  let ascii = null;
  // Only a name the URL parser reads as a whole host: no "/", ":" (a port),
  // "@" (a user) and the like.
  if (/^(?:[^/?#\\@:\s[\]]+|\[[0-9a-fA-F:.]+\])$/.test(decoded)) {
    try {
      ascii = new URL(`http://${decoded}/`).hostname;
    } catch {
      // Not a name a URL takes: it has no ASCII form.
      ascii = null;
    }
  }
  const same = ascii === null || ascii.toLowerCase() === unicode.toLowerCase();
  return { unicode: visible(unicode) + visible(suffix), ascii: same ? null : visible(ascii) + visible(suffix) };
}

// One line naming a server: "fs01", "bücher.example (xn--bcher-kva.example)".
export function serverLabel(server) {
  const { unicode, ascii } = serverNames(server);
  return ascii ? `${unicode} (${ascii})` : unicode;
}

// The user's servers as kept in the store: names, each once, in order, in
// serverSpelling. Answers kept by versions that kept a name as the helper
// wrote it ("FS01", "b%C3%BCcher.example") read in that spelling too, so
// they go on counting for the server the helper names now.
export function userServersFrom(stored) {
  if (!Array.isArray(stored)) return [];
  return [...new Set(stored.filter((server) => typeof server === "string" && server !== "").map(serverSpelling))];
}

// The list after the user agreed to `server` (on) or took it back (off).
export function toggledUserServers(servers, server, on) {
  const spelled = serverSpelling(server);
  const others = userServersFrom(servers).filter((entry) => entry !== spelled);
  return on ? [...others, spelled] : others;
}
