// "Recent documents" in the popup: the last few requests of this browser
// session, newest first, each document once. Pure functions; state.js keeps
// the list and the background adds to it.

export const recentLimit = 5;

// An entry: { time, key, href, show, fileName, application, outcome, tone,
// title, detail }. key names the request as the helper gets it (its kind
// and link), so the same document asked for again is the same entry, and
// href and show are what the popup sends to open it again.

// The list with `entry` on top: an earlier entry for the same request
// leaves its place (a second click on a document moves it up rather than
// listing it twice), and the list keeps `limit` entries.
export function withRecent(recent, entry, limit = recentLimit) {
  const others = (Array.isArray(recent) ? recent : []).filter((listed) => !entry.key || listed?.key !== entry.key);
  return [entry, ...others].slice(0, limit);
}

// What an outcome (feedback.js outcomeOf) shows as its icon and the icon's
// text: the application or the shell was started ("started", also while it
// is still starting), the link was not opened by a rule or the user's
// choice ("refused"), or something failed on the way ("failed").
export function recentStatus(outcome) {
  if (outcome === "success" || outcome === "timeout") return "started";
  if (outcome === "refused" || outcome === "server-by-admin" || outcome === "declined") return "refused";
  return "failed";
}

// What an entry says beside its file's name: the notice's title, which
// ends in " · " and the file's name (the list shows the name on its own
// line), without that ending.
export function recentSummary(entry) {
  const title = typeof entry?.title === "string" ? entry.title : "";
  const ending = ` · ${entry?.fileName ?? ""}`;
  return entry?.fileName && title.endsWith(ending) ? title.slice(0, -ending.length) : title;
}
