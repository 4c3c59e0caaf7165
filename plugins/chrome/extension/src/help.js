// Where users get help, as the administrator set it (managed storage:
// helpUrl, supportContact). The pages show it; the background opens the
// address. Read again here whatever policy.js made of them: an address the
// extension opens is https: or mailto: only, and never comes from a page.

// { url: "https://..." | "mailto:..." | null, contact: text | null }
export function helpOf(policy) {
  return { url: helpUrlOf(policy?.helpUrl ?? null), contact: contactOf(policy?.supportContact ?? null) };
}

function helpUrlOf(value) {
  if (typeof value !== "string") return null;
  let url;
  try {
    url = new URL(value.trim());
  } catch {
    return null;
  }
  if (url.protocol === "https:" && url.hostname) return url.href;
  if (url.protocol === "mailto:" && url.pathname) return url.href;
  return null;
}

// A line of text: controls and bidirectional marks out, at most 200 characters.
function contactOf(value) {
  if (typeof value !== "string") return null;
  const text = value.replace(/[\u0000-\u001f\u007f-\u009f\u200e\u200f\u202a-\u202e\u2066-\u2069]+/g, " ").trim().slice(0, 200);
  return text || null;
}
