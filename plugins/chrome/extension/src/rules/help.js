// Where users get help, as the administrator set it (managed storage:
// helpUrl, supportContact). The pages show it; the background opens the
// address. What is shown or opened passes policy.js's rules again here, so
// that nothing but an https: or mailto: address is ever opened, whoever
// built the policy object.
import { contactValue, helpUrlValue } from "./policy.js";

// { url: "https://..." | "mailto:..." | null, contact: text | null }
export function helpOf(policy) {
  return { url: helpUrlValue(policy?.helpUrl ?? null), contact: contactValue(policy?.supportContact ?? null) };
}
