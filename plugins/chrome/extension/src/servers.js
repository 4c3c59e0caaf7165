// File servers: opening a document on one makes Windows sign in to it with
// the user's account. The helper says which server a link names and whether
// it is the intranet; the user agrees to a server once, by its exact name as
// the helper wrote it ("fs01", "FS01" and "fs01@SSL" are three servers), or
// the administrator decides for everyone. Pure functions: the background
// passes in what they need.
import { toUnicode } from "./vendor/punycode.js";

// What to do with a link, from what the helper answered for it:
//   answer            firstAnswerOf's: { plan } or { olderHelper }
//   allowUserServers  the administrator's setting (policy.js)
//   agreed(server)    whether the user agreed to that server
// and the result:
//   { action: "open", server }    open it; server: the one named, or null
//   { action: "refused" }         the helper refuses it (plan.code says why)
//   { action: "ask", server }     ask the user first
//   { action: "admin", server }   a server only an administrator may allow
//   { action: "unknown" }         an answer this version cannot read: nothing opens
export function linkDecision({ answer, allowUserServers, agreed }) {
  // A helper from before plan-link, or from before it named servers
  // (a plan without "policy"): it decides alone, as it always did.
  if (answer.olderHelper) return { action: "open", server: null };
  const plan = answer.plan;
  if (!plan) return { action: "unknown" };
  if (plan.verdict === "refused") return { action: "refused" };
  if (plan.policy === undefined) return { action: "open", server: null };
  const server = plan.server ?? null;
  // A local file; a server the file-server policy allows (while it is in
  // force, the administrator has chosen the servers); the intranet.
  if (server === null || plan.policy || plan.needsConsent === false) return { action: "open", server };
  if (!allowUserServers) return { action: "admin", server };
  return agreed(server) ? { action: "open", server } : { action: "ask", server };
}

// Characters that could make a name look like another on screen: controls,
// format characters (bidirectional overrides), separators, private use and
// unassigned code points; shown as \u{…} instead.
const hidden = /[\p{C}\p{Z}]/gu;
const visible = (text) => text.replace(hidden, (c) => `\\u{${c.codePointAt(0).toString(16).toUpperCase()}}`);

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

// The user's servers as kept in the store: strings, each once, in order.
export function userServersFrom(stored) {
  if (!Array.isArray(stored)) return [];
  return [...new Set(stored.filter((server) => typeof server === "string" && server !== ""))];
}

// The list after the user agreed to `server` (on) or took it back (off).
export function toggledUserServers(servers, server, on) {
  const others = userServersFrom(servers).filter((entry) => entry !== server);
  return on ? [...others, server] : others;
}
