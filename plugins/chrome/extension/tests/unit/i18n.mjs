// The browsers' i18n.getMessage over a locale's messages.json, for tests:
// "$NAME$" takes the placeholder's content, whose "$1".."$9" are the
// substitutions (https://developer.chrome.com/docs/extensions/reference/api/i18n).
import { readFileSync } from "node:fs";

export function messagesOf(locale) {
  return JSON.parse(readFileSync(new URL(`../../src/_locales/${locale}/messages.json`, import.meta.url), "utf8"));
}

export function getMessageFor(locale) {
  const messages = messagesOf(locale);
  return (key, substitutions = []) => {
    const entry = messages[key];
    if (!entry) throw new Error(`no message ${key} in ${locale}`);
    const subs = [].concat(substitutions);
    const fill = (text) => text.replace(/\$(\d)/g, (_, n) => subs[Number(n) - 1] ?? "");
    return entry.message.replace(/\$([A-Za-z0-9_]+)\$/g, (_, name) => {
      const placeholder = entry.placeholders?.[name.toLowerCase()];
      if (!placeholder) throw new Error(`${locale}/${key}: no placeholder ${name}`);
      return fill(placeholder.content);
    });
  };
}
